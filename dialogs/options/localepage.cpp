// The core's code-page translation page.
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "platform/profile/profilestore.h"
#include "platform/translations.h"
#include "telvo/codepage.h"
#include "telvo/core.h"
#include "telvo/kit.h"

namespace telvo::dialogs {

namespace {

constexpr int kFirstCodepageString = 6200;
constexpr int kLastCodepageString = 6224;
constexpr int kIdChosen = 104;
constexpr int kLanguageLabel = 105, kLanguageBox = 106, kLanguageNote = 107;
constexpr int kNotSet = -1;

class LocalePage final : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(LocalePage)

  public:
    explicit LocalePage(QWidget* parent) : OptionPage(parent) {
        auto* page = new QVBoxLayout(this);
        auto* group = new QGroupBox(coreText(6225, "Code page:"), this);
        page->addWidget(group, 1);
        auto* layout = new QVBoxLayout(group);
        QLabel* remote = makeLabel(tr("Remote code page:"), 101);
        layout->addWidget(remote);
        m_list = makeList(102);
        remote->setBuddy(m_list);
        layout->addWidget(m_list, 1);
        // what is in use and why: the profile, or the user's language or country
        QLabel* chosen = makeLabel(QString(), kIdChosen);
        chosen->setWordWrap(true);
        layout->addWidget(chosen);
        QCheckBox* dcplus = makeCheck(103, tr("Use the DCPLUS translation library"));
        connect(dcplus, &QCheckBox::toggled, this, [this] { updateList(); });
        layout->addWidget(dcplus);
        addLanguageChoice(page);
    }

  protected:
    void load() override {
        m_stored = ICQLoadLong(session(), "cpg:Windows", kNotSet);
        const codepage::DefaultChoice choice = codepage::accountChoice(session());
        const int32_t codepage = m_stored == kNotSet ? choice.codepage : m_stored;
        m_default = choice.codepage;
        controls().setText(kIdChosen, codepage::shownCodepageName(choice.codepage) + ": " +
                                          codepage::choiceReason(choice));
        m_list->clear();
        int selected = 0;
        for (int id = kFirstCodepageString; id <= kLastCodepageString; ++id) {
            const QString text = coreText(id);
            if (text.isEmpty())
                break;
            const int dot = text.indexOf('.');
            const int32_t number = text.left(dot < 0 ? text.size() : dot).trimmed().toInt();
            auto* item = new QListWidgetItem(dot < 0 ? text : text.mid(dot + 1).trimmed());
            item->setData(Qt::UserRole, number);
            m_list->addItem(item);
            if (number == codepage)
                selected = m_list->count() - 1;
        }
        if (m_list->count() > 0)
            m_list->setCurrentRow(selected);
        controls().setChecked(103, ICQLoadLong(session(), "DCPLUS", 0) != 0);
        updateList();
        loadLanguage();
    }
    void save() override {
        // the default stays a default, so a change of language still counts
        if (QListWidgetItem* item = m_list->currentItem();
            item && (m_stored != kNotSet || item->data(Qt::UserRole).toInt() != m_default))
            ICQSaveLong(session(), "cpg:Windows", item->data(Qt::UserRole).toInt());
        ICQSaveLong(session(), "DCPLUS", controls().checked(103) ? 1 : 0);
        saveLanguage();
    }

  private:
    void updateList() {
        controls().setEnabled(101, !controls().checked(103));
        controls().setEnabled(102, !controls().checked(103));
    }
    // The interface language, for every UIN of the profile; read once at start.
    void addLanguageChoice(QVBoxLayout* layout) {
        m_language = new QComboBox;
        gui::setControlId(m_language, kLanguageBox);
        // each language is named in itself, so a user who cannot read the current one finds it
        m_language->addItem(tr("System language"), QString::fromLatin1(platform::kSystemLanguage));
        m_language->addItem(QStringLiteral("English"), QStringLiteral("en"));
        m_language->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
        m_language->addItem(QStringLiteral("Русский"), QStringLiteral("ru"));
        auto* row = new QHBoxLayout;
        QLabel* label = makeLabel(tr("Language:"), kLanguageLabel);
        label->setBuddy(m_language);
        row->addWidget(label);
        row->addWidget(m_language, 1);
        layout->addLayout(row);
        QLabel* note =
            makeLabel(tr("A new language takes effect at the next start."), kLanguageNote);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    void loadLanguage() {
        char value[16] = {};
        ICQQueryPrfString(ICQQueryInifile(session()), platform::kLanguageApplication,
                          platform::kLanguageKey, platform::kSystemLanguage, value, sizeof value);
        const int row = m_language->findData(QString::fromUtf8(value).trimmed().toLower());
        m_language->setCurrentIndex(row < 0 ? 0 : row);
    }
    void saveLanguage() {
        platform::ProfileStore* store = platform::profileStore(ICQQueryInifile(session()));
        if (store == nullptr)
            return;
        const std::string value = m_language->currentData().toString().toStdString();
        store->write(platform::kLanguageApplication, platform::kLanguageKey, value.data(),
                     value.size());
    }

    QListWidget* m_list = nullptr;
    QComboBox* m_language = nullptr;
    int32_t m_stored = kNotSet;  // "cpg:Windows" as the page found it
    int32_t m_default = 0;
};

}  // namespace

OptionPage* makeLocalePage(QWidget* parent) {
    return new LocalePage(parent);
}

}  // namespace telvo::dialogs
