// The core's code-page translation page.
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "platform/profile/profilestore.h"
#include "platform/translations.h"
#include "telvo/core.h"
#include "telvo/kit.h"

namespace telvo::dialogs {

namespace {

constexpr int kFirstCodepageString = 6200;
constexpr int kLastCodepageString = 6210;
constexpr int kLanguageLabel = 104, kLanguageBox = 105, kLanguageNote = 106;

// The remote code page a country's users mostly write in, when none is set.
int32_t countryDefault() {
    switch (QLocale::system().territory()) {
        case QLocale::Brazil:
            return 1004;
        case QLocale::Russia:
            return 1251;
        case QLocale::Poland:
            return 1250;
        default:
            return 0;
    }
}

class LocalePage final : public OptionPage {
    Q_DECLARE_TR_FUNCTIONS(LocalePage)

  public:
    explicit LocalePage(QWidget* parent) : OptionPage(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeLabel(tr("Remote code page:"), 101));
        m_list = makeList(102);
        layout->addWidget(m_list, 1);
        QCheckBox* dcplus = makeCheck(103, tr("Use the DCPLUS translation library"));
        connect(dcplus, &QCheckBox::toggled, this, [this] { updateList(); });
        layout->addWidget(dcplus);
        addLanguageChoice(layout);
    }

  protected:
    void load() override {
        int32_t codepage = ICQLoadLong(session(), "cpg:Windows", -1);
        if (codepage == -1)
            codepage = countryDefault();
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
        if (QListWidgetItem* item = m_list->currentItem())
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
};

}  // namespace

OptionPage* makeLocalePage(QWidget* parent) {
    return new LocalePage(parent);
}

}  // namespace telvo::dialogs
