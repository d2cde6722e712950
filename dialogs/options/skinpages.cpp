// The interface's pages: event sounds, event helpers, and when message
// windows open by themselves and the icon and title change.
#include <map>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <dlfcn.h>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "telvo/core.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/options.h"

namespace telvo::dialogs {

namespace {

// The event texts are numbered consecutively from here; the first empty one ends the list.
constexpr int kFirstEventString = 6300;
// Longest part of an event's text, taken before its dot, that goes into the key.
constexpr int kEventKeyChars = 7;
// Limit in bytes, not characters, for the text of one event, without the closing zero.
constexpr int kFieldBytes = 255;
constexpr uint32_t kEnablePlay = 5358;  // first: on or off

// A list of the core's events with one text per event stored under a key of
// the event's letter and number.
class EventPage : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(EventPage)

  public:
    EventPage(QWidget* parent, const char* prefix, const QString& eventLabel,
              const QString& fieldLabel)
        : OptionPage(parent), m_prefix(prefix) {
        m_list = makeList(101);
        m_list->setAccessibleName(QCoreApplication::translate("EventPage", "Events"));
        m_form = makeForm();
        m_form->addRow(eventLabel, makeEdit(102, 127, true));
        m_field = makeEdit(103, kFieldBytes);
        m_fieldRow = new QHBoxLayout;
        m_fieldRow->addWidget(m_field, 1);
        m_form->addRow(makeLabelFor(fieldLabel, m_field), m_fieldRow);
        connect(m_list, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    }

  protected:
    // The event key of row n.
    std::string eventKey(int row) const {
        // The argument is an entry of m_rows, that is the offset from string 6300, and not the row
        // in the list. With the prefix "sound:", a text "A12.Name" gives the key "sound:A12";
        // without a dot the prefix alone would remain.
        const QString text = coreText(kFirstEventString + row);
        const int dot = text.indexOf('.');
        return m_prefix + text.left(std::min(dot < 0 ? 0 : dot, kEventKeyChars)).toStdString();
    }
    void fillEvents() {
        m_edited.clear();
        // Clearing the list would otherwise report a row change, and selectionChanged() would put
        // the event still shown back into the m_edited just emptied.
        m_list->blockSignals(true);
        m_list->clear();
        m_rows.clear();
        for (int n = 0;; ++n) {
            const QString text = coreText(kFirstEventString + n);
            if (text.isEmpty())
                break;
            const int dot = text.indexOf('.');
            if (dot < 0)
                continue;
            m_list->addItem(text.mid(dot + 1));
            m_rows.push_back(n);
        }
        m_list->blockSignals(false);
        enableFields(false);
    }
    // Stores the event shown, then shows the selected one.
    void selectionChanged() {
        const int row = m_list->currentRow();
        // Must come first, since it reads fields 102 and 103, which still hold the previous event
        // and are overwritten below.
        storeShown();
        if (row < 0) {
            enableFields(false);
            // With field 102 empty, the next storeShown() knows that no event is shown and stores
            // nothing.
            controls().setText(102, "");
            controls().setText(103, "");
            return;
        }
        controls().setText(102, m_list->item(row)->text().toStdString());
        // Emptied first, so the previous event's text can't remain under the new name if loading
        // leaves the field alone.
        controls().setText(103, "");
        const std::string key = eventKey(m_rows[size_t(row)]);
        // A text waiting in m_edited is newer than the stored one, so it wins when the user
        // returns to an event.
        if (auto edited = m_edited.find(key); edited != m_edited.end())
            controls().setText(103, edited->second);
        else
            ICQLoadDlgText(m_data, handle(), 103, key.c_str());
        // Comes after the text is set, because SoundsPage decides on its Play button from the
        // content of field 103.
        enableFields(true);
    }
    // Edits wait in the page until the notebook saves, so Cancel keeps the
    // stored texts even for events the user moved away from.
    void storeShown() {
        const QString shown = QString::fromStdString(controls().text(102));
        if (shown.isEmpty())
            return;
        // The event is looked up by the name in field 102, because the list's current row has
        // already moved to the next one. The first exact match counts, so the names in the list
        // need to be distinct.
        const auto found = m_list->findItems(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found.isEmpty())
            return;
        const int row = m_list->row(found.first());
        std::string value = controls().text(103);
        // Cuts at 255 bytes without splitting a UTF-8 character. If a 256-byte text ends in a
        // two-byte character, byte 255 is a continuation byte, so n steps back to 254 and the
        // whole character is dropped.
        size_t n = std::min<size_t>(value.size(), kFieldBytes);
        while (n > 0 && n < value.size() && (uint8_t(value[n]) & 0xC0) == 0x80) --n;
        value.resize(n);
        // Entered for each event that was shown, whether its text changed or not, so saving writes
        // those back as well.
        m_edited[eventKey(m_rows[size_t(row)])] = value;
    }
    // Stores the event shown and every edited one.
    void saveEdited() {
        // The event on screen hasn't been left yet, so its text reaches m_edited only through this
        // call.
        storeShown();
        for (const auto& [key, value] : m_edited)
            ICQSaveString(session(), key.c_str(), value.c_str());
        m_edited.clear();
    }
    // Dropping the waiting texts is enough, as nothing was written to the session before saving.
    void discard() override { m_edited.clear(); }
    // Sets which controls can be used, with on telling whether an event is selected. Called
    // whenever the selection changes, after the fields are filled.
    virtual void enableFields(bool on) = 0;

    std::string m_prefix;
    QListWidget* m_list = nullptr;
    QFormLayout* m_form = nullptr;
    QLineEdit* m_field = nullptr;
    QHBoxLayout* m_fieldRow = nullptr;
    // For each list row, the offset of its text from string 6300.
    std::vector<int> m_rows;
    // Texts waiting for the save, under their complete keys with the prefix.
    std::map<std::string, std::string> m_edited;
};

using PlaySound = int(ICQSession*, const char*, int);

class SoundsPage final : public EventPage {
    Q_DECLARE_TR_FUNCTIONS(SoundsPage)

  public:
    explicit SoundsPage(QWidget* parent)
        : EventPage(parent, "sound:", tr("Event:"), tr("File/Macro:")) {
        m_browse = makeButton(104, tr("Browse"));
        m_play = makeButton(105, tr("Play"));
        m_fieldRow->addWidget(m_browse);
        m_fieldRow->addWidget(m_play);
        m_form->addRow(
            "", new QLabel(
                    tr("(For speaker sounds use %frequency1,duration1,frequency2,duration2,...)")));
        auto* modes = new QGridLayout;
        for (int i = 0; i < ICQ_MODE_PAGE_COUNT; ++i)
            modes->addWidget(makeCheck(108 + i, {}), i / 4, i % 4);
        modes->addWidget(makeCheck(106, tr("Offline")), 1, 3);
        auto* events = new QVBoxLayout;
        events->addWidget(m_list);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeGroup(tr("Events"), events), 1);
        layout->addLayout(m_form);
        layout->addWidget(makeGroup(tr("Enable sounds when"), modes));
        layout->addWidget(makeCheck(107, tr("The sound device is shareable")));
        connect(m_field, &QLineEdit::textEdited, this, [this] { enableFields(true); });
        connect(m_browse, &QPushButton::clicked, this, [this] {
            m_browse->setEnabled(false);
            ICQSelectFile(handle(), 103, m_data, "Sounds/*.wav", "Select sound");
            enableFields(true);
        });
        connect(m_play, &QPushButton::clicked, this, [this] { play(); });
    }

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override {
        // Lets a sender switch the Play button by message. Other messages must go on to the base
        // class, or the page would miss save and discard.
        if (message == kEnablePlay) {
            controls().setEnabled(105, first != 0);
            return true;
        }
        return EventPage::onMessage(message, first, second, result);
    }
    void load() override {
        fillEvents();
        ICQLoadModeFlags(handle(), 108, 106, "SoundModes", -1, m_data);
        const bool loaded = ICQMMLoaded(session()) != 0;
        controls().setEnabled(104, loaded);
        controls().setEnabled(107, loaded);
        // Shown even while disabled: saving then writes back what was stored.
        controls().setChecked(107, ICQLoadLong(session(), "SNDShare", 1) != 0);
    }
    void save() override {
        saveEdited();
        ICQSaveModeFlags(handle(), 108, 106, "SoundModes", m_data);
        ICQSaveLong(session(), "SNDShare", controls().checked(107) ? 1 : 0);
    }
    // With multimedia loaded, Browse follows the selection and Play needs some text. Otherwise
    // Browse is off and Play is left for speaker sounds: "%440,200" can be played, "ding.wav"
    // can't. Before the data block arrives the second case applies.
    void enableFields(bool on) override {
        controls().setEnabled(103, on);
        const std::string sound = controls().text(103);
        if (m_data != nullptr && ICQMMLoaded(session()) != 0) {
            controls().setEnabled(104, on);
            controls().setEnabled(105, on && !sound.empty());
        } else {
            controls().setEnabled(104, false);
            controls().setEnabled(105, on && !sound.empty() && sound[0] == '%');
        }
    }

  private:
    void play() {
        if (m_data == nullptr || session() == nullptr)
            return;
        // Plays what the field holds now, saved or not. The text goes through the data block's
        // shared buffer, which must have room for 256 bytes: 255 of text and the closing zero.
        copyText(103, m_data->buffer, kFieldBytes + 1);
        if (m_data->buffer[0] == 0)
            return;
        // The player is looked up by name at each click; if no loaded library offers it, the click
        // does nothing.
        if (auto* sound = reinterpret_cast<PlaySound*>(dlsym(RTLD_DEFAULT, "TelvoSndSound")))
            sound(session(), m_data->buffer, 0);
    }
    // Copies at most size - 1 bytes and adds the zero itself, because std::string::copy doesn't.
    // size must be at least 1, as 0 - 1 would wrap to a huge number.
    void copyText(int id, char* buffer, size_t size) {
        const std::string value = controls().text(id);
        const size_t n = std::min(value.size(), size - 1);
        value.copy(buffer, n);
        buffer[n] = 0;
    }

    QPushButton* m_browse = nullptr;
    QPushButton* m_play = nullptr;
};

class HelpersPage final : public EventPage {
    Q_DECLARE_TR_FUNCTIONS(HelpersPage)

  public:
    explicit HelpersPage(QWidget* parent)
        : EventPage(parent, "Rexx:", tr("Event name:"), tr("Execute:")) {
        m_browse = makeButton(105, tr("Browse"));
        m_fieldRow->addWidget(m_browse);
        auto* events = new QVBoxLayout;
        events->addWidget(m_list);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeGroup(tr("Events"), events), 1);
        auto* details = makeGroup(tr("Details"), m_form);
        layout->addWidget(details);
        connect(m_browse, &QPushButton::clicked, this, [this] {
            m_browse->setEnabled(false);
            ICQSelectFile(handle(), 103, m_data, "Scripts/*.cmd", "Select event helper");
            m_browse->setEnabled(true);
        });
    }

  protected:
    void load() override { fillEvents(); }
    void save() override { saveEdited(); }
    void enableFields(bool on) override {
        controls().setEnabled(103, on);
        controls().setEnabled(105, on);
    }

  private:
    QPushButton* m_browse = nullptr;
};

class AutoOpenPage final : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(AutoOpenPage)

  public:
    explicit AutoOpenPage(QWidget* parent) : OptionPage(parent) {
        auto radios = [](int first) {
            auto* box = new QVBoxLayout;
            box->addWidget(makeRadio(first, tr("Never")));
            box->addWidget(makeRadio(first + 1, tr("Only on mode change")));
            box->addWidget(makeRadio(first + 2, tr("Always")));
            return box;
        };
        auto* modes = new QGridLayout;
        for (int i = 0; i < ICQ_MODE_PAGE_COUNT; ++i)
            modes->addWidget(makeCheck(108 + i, {}), i / 4, i % 4);
        QCheckBox* urgent = makeCheck(104, tr("Urgent Messages"));
        urgent->setEnabled(false);
        modes->addWidget(urgent, 1, 3);
        auto* top = new QHBoxLayout;
        top->addWidget(makeGroup(tr("Change tasklist icon"), radios(101)));
        top->addWidget(makeGroup(tr("Change Window title"), radios(105)));
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(makeGroup(tr("Enable auto-open"), modes));
        auto* desktop = new QVBoxLayout;
        desktop->addWidget(makeCheck(kIdNotify, tr("Show desktop notifications")));
        desktop->addWidget(makeCheck(kIdNotifyText, tr("Show the message text")));
        desktop->addWidget(makeCheck(kIdNotifyQuiet, tr("Silent in DND and Occupied modes")));
        layout->addWidget(makeGroup(tr("Desktop notifications"), desktop));
        layout->addStretch();
    }

  protected:
    void load() override {
        // The 0 stands where SoundsPage passes its "Offline" box, which this page doesn't have.
        ICQLoadModeFlags(handle(), 108, 0, "AUTOOPEN", -1, m_data);
        ICQLoadRadioButton(m_data, handle(), 101, "TaskIcon", 0, kTaskIcon);
        ICQLoadRadioButton(m_data, handle(), 105, "swlFlags", 0, kTitle);
        // A missing key counts as 1, so the notification boxes start out ticked.
        for (const Setting& setting : kNotifySettings)
            controls().setChecked(setting.id, ICQLoadLong(session(), setting.key, 1) != 0);
    }
    void save() override {
        ICQSaveModeFlags(handle(), 108, 0, "AUTOOPEN", m_data);
        ICQSaveRadioButton(m_data, handle(), 101, "TaskIcon", kTaskIcon);
        ICQSaveRadioButton(m_data, handle(), 105, "swlFlags", kTitle);
        for (const Setting& setting : kNotifySettings)
            ICQSaveLong(session(), setting.key, controls().checked(setting.id) ? 1 : 0);
    }

  private:
    // the interface's notifier reads these keys (all default 1)
    static constexpr int kIdNotify = 140;
    static constexpr int kIdNotifyText = 141;
    static constexpr int kIdNotifyQuiet = 142;
    // Pairs a check box with its key. load() and save() both run through the table below, so a new
    // entry there needs just its box in the constructor.
    struct Setting {
        int id;
        const char* key;
    };
    static constexpr Setting kNotifySettings[] = {
        {kIdNotify, "Notify"}, {kIdNotifyText, "NotifyText"}, {kIdNotifyQuiet, "NotifyQuiet"}};
    // Stored values by button position: choosing "Always", the third button, writes 7 for TaskIcon
    // here and 3 for swlFlags below. Loading and saving share the tables, which keeps both
    // directions in step; -1 marks the end.
    static constexpr int16_t kTaskIcon[] = {0, 1, 7, -1};
    static constexpr int16_t kTitle[] = {0, 1, 3, -1};
};

}  // namespace

// The page classes are local to this file, so libraryPage() reaches them through these functions.
OptionPage* makeSoundsPage(QWidget* parent) {
    return new SoundsPage(parent);
}
OptionPage* makeHelpersPage(QWidget* parent) {
    return new HelpersPage(parent);
}
OptionPage* makeAutoOpenPage(QWidget* parent) {
    return new AutoOpenPage(parent);
}

}  // namespace telvo::dialogs

extern "C" {

// Adds the sounds page and then the helpers page, each as a major tab. The result reports on the
// second one.
int ICQConfigureSkinManager(ICQSession*, TelvoWindow notebook) {
    try {
        using telvo::dialogs::libraryPage;
        ICQMntDialog(notebook, ICQ_TAB_MAJOR, &libraryPage, ICQ_MODULE_DIALOGS, 623, 623);
        return ICQMntDialog(notebook, ICQ_TAB_MAJOR, &libraryPage, ICQ_MODULE_DIALOGS, 625, 625) !=
               0;
    } catch (...) {
        return 0;
    }
}

// Adds the auto-open page as a minor tab, so it is listed under whichever major tab was added
// before this call.
int ICQSkinManagerOptions(ICQSession*, TelvoWindow notebook) {
    try {
        return ICQMntDialog(notebook, ICQ_TAB_MINOR, &telvo::dialogs::libraryPage,
                            ICQ_MODULE_DIALOGS, 626, 626) != 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
