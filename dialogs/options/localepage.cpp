// The core's code-page translation page.
#include <QCoreApplication>
#include <QLocale>
#include <QVBoxLayout>

#include "dialogs/options/optionpage.h"
#include "dialogs/widgets.h"
#include "telvo/kit.h"

namespace telvo::dialogs {

namespace {

constexpr int kFirstCodepageString = 6200;
constexpr int kLastCodepageString = 6210;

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
    }
    void save() override {
        if (QListWidgetItem* item = m_list->currentItem())
            ICQSaveLong(session(), "cpg:Windows", item->data(Qt::UserRole).toInt());
        ICQSaveLong(session(), "DCPLUS", controls().checked(103) ? 1 : 0);
    }

  private:
    void updateList() {
        controls().setEnabled(101, !controls().checked(103));
        controls().setEnabled(102, !controls().checked(103));
    }
    QListWidget* m_list = nullptr;
};

}  // namespace

OptionPage* makeLocalePage(QWidget* parent) {
    return new LocalePage(parent);
}

}  // namespace telvo::dialogs
