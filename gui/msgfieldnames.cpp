// The fields of the message window read out by their labels: the header fields
// by the label beside them, the body fields by what they hold for the type.
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include "gui/msgwindow.h"

namespace telvo::gui {

namespace {

QString labelName(const QWidget* label) {
    auto* text = qobject_cast<const QLabel*>(label);
    if (text == nullptr)
        return {};
    QString name = text->text().trimmed();
    if (name.endsWith(':'))
        name.chop(1);
    return name;
}

bool urlType(int type) {
    return type == 4 || type == 0xFF04;
}

bool fileType(int type) {
    return type == 3 || type == 0xFE03 || type == 0xFF03;
}

}  // namespace

void MessageWindow::nameFields() {
    const std::pair<int, int> besides[] = {{373, kFieldNick},
                                           {374, kFieldUin},
                                           {375, kFieldEmail},
                                           {376, kFieldDate},
                                           {377, kFieldTime}};
    for (const auto& [label, field] : besides)
        if (QWidget* edit = control(field))
            edit->setAccessibleName(labelName(control(label)));
    if (QWidget* subject = control(kFieldSubject)) {
        // the extra label names it where the type shows one, else the name label
        const QString extra = labelName(control(kLabelExtra));
        subject->setAccessibleName(!extra.isEmpty() ? extra : labelName(control(378)));
    }
    if (QWidget* text = control(kFieldText))
        text->setAccessibleName(tr("Message"));
    if (QWidget* second = control(kFieldSecond))
        second->setAccessibleName(urlType(m_type)    ? tr("URL")
                                  : fileType(m_type) ? tr("File")
                                                     : tr("Description"));
}

}  // namespace telvo::gui
