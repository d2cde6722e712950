#include "gui/codepagechoice.h"

#include <QInputDialog>
#include <QLabel>

#include "gui/coreapi.h"
#include "gui/texts.h"
#include "telvo/codepage.h"

namespace telvo::gui {

void chooseContactCodepage(QWidget* parent, ICQSession* session, uint32_t uin) {
    if (session == nullptr || ICQQueryUser(session, uin) == nullptr)
        return;
    int own = 0;
    const int current = ICQQueryUserCodepage(session, uin, &own);
    QString account = coreText(6226, "Account default (%s)");
    account.replace(
        "%s", QString::fromStdString(codepage::shownCodepageName(int(session->remoteCodepage.load()))));
    QStringList names{account};
    std::vector<int> numbers{-1};
    for (const codepage::ListedCodepage& entry : codepage::shownCodepages()) {
        names << QString::fromStdString(entry.name);
        numbers.push_back(entry.number);
    }
    auto* dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("contactCodepage");
    dialog->setWindowTitle(QString::fromUtf8(ICQQueryUserNick(ICQQueryUser(session, uin))));
    dialog->setLabelText(coreText(6225, "Code page:"));
    dialog->setComboBoxItems(names);
    dialog->setComboBoxEditable(false);
    if (own != 0)
        for (size_t i = 1; i < numbers.size(); ++i)
            if (numbers[i] == current)
                dialog->setTextValue(names[int(i)]);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                     [session, uin, names, numbers](const QString& chosen) {
                         const int at = int(names.indexOf(chosen));
                         if (at >= 0)
                             ICQSetUserCodepage(session, uin, numbers[size_t(at)]);
                     });
    dialog->open();
}

bool askForCarryingCodepage(QWidget* parent, ICQSession* session, uint32_t uin,
                            const std::string& text, std::function<void(int)> chosen) {
    if (session == nullptr)
        return false;
    const int codepage = ICQQueryUserCodepage(session, uin, nullptr);
    const std::vector<std::string> missing = codepage::unsendable(text, codepage);
    if (missing.empty())
        return false;
    QString label = coreText(6228, "These characters cannot be sent in %s: %s");
    label.replace(label.indexOf("%s"), 2,
                  QString::fromStdString(codepage::shownCodepageName(codepage)));
    label.replace(label.indexOf("%s"), 2,
                  QString::fromStdString(codepage::joinCharacters(missing)));
    QStringList names;
    const std::vector<int> numbers = codepage::codepagesCarrying(text);
    for (int number : numbers) names << QString::fromStdString(codepage::shownCodepageName(number));
    auto* dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("codepageChoice");
    dialog->setWindowTitle("Telvo");
    dialog->setLabelText(label + "\n" + coreText(6229, "Send in:"));
    // the characters can run long: the question breaks into lines
    if (auto* question = dialog->findChild<QLabel*>())
        question->setWordWrap(true);
    dialog->setComboBoxItems(names);
    dialog->setComboBoxEditable(false);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QInputDialog::textValueSelected, dialog,
                     [session, uin, names, numbers, chosen](const QString& name) {
                         const int at = int(names.indexOf(name));
                         if (at < 0)
                             return;
                         // the choice stays the contact's, for the answers too
                         if (ICQQueryUser(session, uin) != nullptr)
                             ICQSetUserCodepage(session, uin, numbers[size_t(at)]);
                         chosen(numbers[size_t(at)]);
                     });
    dialog->open();
    return true;
}

}  // namespace telvo::gui
