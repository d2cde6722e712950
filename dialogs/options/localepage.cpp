// The core's code-page translation page.
#include <QGroupBox>
#include <QVBoxLayout>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "telvo/codepage.h"
#include "telvo/kit.h"

namespace telvo::dialogs {

namespace {

constexpr int kFirstCodepageString = 6200;
constexpr int kLastCodepageString = 6224;
constexpr int kIdChosen = 104;
constexpr int kNotSet = -1;

class LocalePage final : public OptionPage {
  public:
    explicit LocalePage(QWidget* parent) : OptionPage(parent) {
        auto* page = new QVBoxLayout(this);
        auto* group = new QGroupBox(coreText(6225, "Code page:"), this);
        page->addWidget(group, 1);
        auto* layout = new QVBoxLayout(group);
        QLabel* remote = makeLabel("Remote code page:", 101);
        layout->addWidget(remote);
        m_list = makeList(102);
        remote->setBuddy(m_list);
        layout->addWidget(m_list, 1);
        // what is in use and why: the profile, or the user's language or country
        QLabel* chosen = makeLabel(QString(), kIdChosen);
        chosen->setWordWrap(true);
        layout->addWidget(chosen);
        QCheckBox* dcplus = makeCheck(103, "Use the DCPLUS translation library");
        connect(dcplus, &QCheckBox::toggled, this, [this] { updateList(); });
        layout->addWidget(dcplus);
    }

  protected:
    void load() override {
        m_stored = ICQLoadLong(session(), "cpg:Windows", kNotSet);
        const codepage::DefaultChoice choice = codepage::accountChoice(session());
        const int32_t codepage = m_stored == kNotSet ? choice.codepage : m_stored;
        m_default = choice.codepage;
        controls().setText(kIdChosen, codepage::codepageName(choice.codepage) + ": " +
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
    }
    void save() override {
        // the default stays a default, so a change of language still counts
        if (QListWidgetItem* item = m_list->currentItem();
            item && (m_stored != kNotSet || item->data(Qt::UserRole).toInt() != m_default))
            ICQSaveLong(session(), "cpg:Windows", item->data(Qt::UserRole).toInt());
        ICQSaveLong(session(), "DCPLUS", controls().checked(103) ? 1 : 0);
    }

  private:
    void updateList() {
        controls().setEnabled(101, !controls().checked(103));
        controls().setEnabled(102, !controls().checked(103));
    }
    QListWidget* m_list = nullptr;
    int32_t m_stored = kNotSet;  // "cpg:Windows" as the page found it
    int32_t m_default = 0;
};

}  // namespace

OptionPage* makeLocalePage(QWidget* parent) {
    return new LocalePage(parent);
}

}  // namespace telvo::dialogs
