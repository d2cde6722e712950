// The tools library's pages: the web browser and URL objects, and the away
// messages with the switch to away when the desktop is locked.
#include <cstdio>
#include <map>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "gui/awaytextedit.h"
#include "telvo/dialogs.h"
#include "telvo/kit.h"
#include "telvo/options.h"

namespace telvo::dialogs {

namespace {

// Bytes of message text without the closing null. load() reads into a buffer one byte larger and
// keepShown() cuts to this length, so a text kept from the editor fits when it is read back.
constexpr int kAwayTextBytes = 511;
// Id of the first mode box. The boxes are numbered upwards from here, and load() and save() pass
// the same base to the mode flag calls, so the three must agree.
constexpr int kFirstModeBox = 110;

class UrlPage final : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(UrlPage)

  public:
    explicit UrlPage(QWidget* parent) : OptionPage(parent) {
        auto* browser = makeForm();
        browser->addRow(tr("Program:"), makeEdit(101));
        browser->addRow(tr("Arguments:"), makeEdit(102));
        auto* objects = makeForm();
        objects->addRow(tr("Folder:"), makeEdit(103));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeGroup(tr("Default Web Browser"), browser));
        layout->addWidget(makeGroup(tr("URL Objects"), objects));
        layout->addStretch();
    }

  protected:
    void load() override {
        // The tools library's own defaults, so an unset key shows what it uses.
        controls().setText(101, "xdg-open");
        controls().setText(102, "%s");
        controls().setText(103, "");
        // The defaults have to be in the controls before these calls; set afterwards, they would
        // cover the stored values.
        ICQLoadDlgText(m_data, handle(), 101, "url:BROWSER");
        ICQLoadDlgText(m_data, handle(), 102, "url:PARMS");
        ICQLoadDlgText(m_data, handle(), 103, "url:FOLDER");
    }
    void save() override {
        ICQSaveDlgText(m_data, handle(), 101, "url:BROWSER");
        ICQSaveDlgText(m_data, handle(), 102, "url:PARMS");
        ICQSaveDlgText(m_data, handle(), 103, "url:FOLDER");
    }
};

// Builds the key from the low 16 bits as four hex digits, so mode 0x10 gives "msg:0010". The mask
// keeps a negative mode from widening to eight digits, and the eight characters and the null fit
// the buffer.
std::string messageKey(int32_t mode) {
    char key[16];
    std::snprintf(key, sizeof key, "msg:%04x", unsigned(mode) & 0xFFFF);
    return key;
}

// Edited messages are kept in the page until the notebook saves, so a
// discard leaves the stored ones as they were.
class AwayPage final : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(AwayPage)

  public:
    explicit AwayPage(QWidget* parent) : OptionPage(parent) {
        m_modes = widenToItems(makeList(101));
        m_editor = tagged(new gui::AwayTextEdit, 102);
        auto* messages = new QGridLayout;
        messages->addWidget(makeLabelFor(tr("Mode:"), m_modes), 0, 0);
        messages->addWidget(makeLabelFor(tr("Message"), m_editor), 0, 1);
        messages->addWidget(m_modes, 1, 0);
        messages->addWidget(m_editor, 1, 1);
        messages->setColumnStretch(1, 1);

        m_targets = widenToItems(makeList(103));
        auto* boxes = new QVBoxLayout;
        for (int i = 0; i < ICQ_MODE_PAGE_COUNT; ++i)
            boxes->addWidget(makeCheck(kFirstModeBox + i, {}));
        auto* lockup = new QGridLayout;
        lockup->addWidget(makeLabelFor(tr("Change to:"), m_targets), 0, 0);
        lockup->addWidget(m_targets, 1, 0);
        lockup->addWidget(makeGroup(tr("Enabled modes"), boxes), 0, 1, 2, 1);
        lockup->setColumnStretch(1, 1);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeGroup(tr("Away messages"), messages), 1);
        layout->addWidget(makeGroup(tr("On system lock-up"), lockup), 1);
        auto* idle = new QHBoxLayout;
        for (QSpinBox** box : {&m_awayIdle, &m_naIdle}) {
            *box = tagged(new QSpinBox, box == &m_awayIdle ? kIdAwayIdle : kIdNaIdle);
            (*box)->setRange(0, kMaxIdleMinutes);
        }
        idle->addWidget(makeLabelFor(tr("Away after"), m_awayIdle));
        idle->addWidget(m_awayIdle);
        idle->addWidget(makeLabelFor(tr("N/A after"), m_naIdle));
        idle->addWidget(m_naIdle);
        idle->addWidget(new QLabel(tr("minutes (0 never)")));
        idle->addStretch();
        layout->addWidget(makeGroup(tr("When the desktop is idle"), idle));
        connect(m_modes, &QListWidget::currentRowChanged, this, [this] { selectMode(); });
    }

  protected:
    void load() override {
        ICQSession* s = session();
        ICQLoadModeFlags(handle(), kFirstModeBox, 0, "AAwayFlg", 0, m_data);
        const int32_t* modes = ICQQueryModes();
        const int32_t selected = ICQLoadLong(s, "msg:Selected", 1);
        const int32_t target = ICQLoadLong(s, "AAwayMode", 1);
        m_awayIdle->setValue(ICQLoadLong(s, "AAwayIdle", 10));
        m_naIdle->setValue(ICQLoadLong(s, "ANAIdle", 20));
        m_texts.clear();
        m_shown = -1;
        m_modes->blockSignals(true);
        m_modes->clear();
        m_targets->clear();
        int selectRow = -1;
        for (int i = 0; i < ICQ_MODE_PAGE_COUNT && modes[i] != -1; ++i) {
            const int32_t mode = modes[i];
            char name[64];
            ICQQueryModeText(s, mode, sizeof name, name);
            if (mode != 0x0000 && mode != 0x0020) {
                char text[kAwayTextBytes + 1];
                ICQLoadString(s, messageKey(mode).c_str(), sizeof text, text, "");
                m_texts[mode] = text;
                auto* item = new QListWidgetItem(QString::fromUtf8(name));
                item->setData(Qt::UserRole, mode);
                m_modes->addItem(item);
                if (mode == selected)
                    selectRow = m_modes->count() - 1;
            }
            auto* item = new QListWidgetItem(QString::fromUtf8(name));
            item->setData(Qt::UserRole, mode);
            m_targets->addItem(item);
            if (mode == target)
                m_targets->setCurrentItem(item);
        }
        m_modes->blockSignals(false);
        m_modes->setCurrentRow(selectRow);
        selectMode();
    }
    void save() override {
        keepShown();
        ICQSession* s = session();
        ICQSaveModeFlags(handle(), kFirstModeBox, 0, "AAwayFlg", m_data);
        for (const auto& [mode, text] : m_texts)
            ICQSaveString(s, messageKey(mode).c_str(), text.c_str());
        if (QListWidgetItem* item = m_targets->currentItem())
            ICQSaveLong(s, "AAwayMode", item->data(Qt::UserRole).toInt());
        if (QListWidgetItem* item = m_modes->currentItem())
            ICQSaveLong(s, "msg:Selected", item->data(Qt::UserRole).toInt());
        ICQSaveLong(s, "AAwayIdle", m_awayIdle->value());
        ICQSaveLong(s, "ANAIdle", m_naIdle->value());
    }
    void discard() override { m_texts.clear(); }

  private:
    // the switches after idle minutes, same enabled modes as the lock-up one
    static constexpr int kIdAwayIdle = 130;
    static constexpr int kIdNaIdle = 131;
    static constexpr int kMaxIdleMinutes = 999;
    QSpinBox* m_awayIdle = nullptr;
    QSpinBox* m_naIdle = nullptr;
    void keepShown() {
        if (m_shown < 0)
            return;
        QByteArray text = m_editor->toPlainText().toUtf8();
        m_texts[m_shown] = cutUtf8(text, kAwayTextBytes);
    }
    static std::string cutUtf8(const QByteArray& text, int bytes) {
        int n = std::min<int>(int(text.size()), bytes);
        while (n > 0 && n < text.size() && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
        return std::string(text.constData(), size_t(n));
    }
    void selectMode() {
        keepShown();
        QListWidgetItem* item = m_modes->currentItem();
        if (item == nullptr) {
            m_shown = -1;
            m_editor->clear();
            m_editor->setEnabled(false);
            return;
        }
        m_shown = item->data(Qt::UserRole).toInt();
        m_editor->setKeptText(QString::fromStdString(m_texts[m_shown]));
        m_editor->setEnabled(true);
    }

    QListWidget* m_modes = nullptr;
    QListWidget* m_targets = nullptr;
    gui::AwayTextEdit* m_editor = nullptr;
    // Pending texts by mode, filled by load(), changed by keepShown() and written by save().
    std::map<int32_t, std::string> m_texts;
    // Mode whose text is in the editor, or -1 for none. It is kept apart from the list's current
    // row, which has already moved on when selectMode() runs.
    int32_t m_shown = -1;
};

}  // namespace

OptionPage* makeUrlPage(QWidget* parent) {
    return new UrlPage(parent);
}
OptionPage* makeAwayPage(QWidget* parent) {
    return new AwayPage(parent);
}

}  // namespace telvo::dialogs

extern "C" int ICQConfigureTools(ICQSession*, TelvoWindow notebook) {
    try {
        using telvo::dialogs::libraryPage;
        // Both pages go through the same callback and are told apart by their ids, 7510 and 7500.
        ICQMntDialog(notebook, ICQ_TAB_MAJOR, &libraryPage, ICQ_MODULE_KIT, 7510, 7510);
        return ICQMntDialog(notebook, ICQ_TAB_MAJOR, &libraryPage, ICQ_MODULE_KIT, 7500, 7500) != 0;
    } catch (...) {
        // Exceptions must not leave a function with C linkage, so a failure is reported as 0.
        return 0;
    }
}
