// The message window's code-page control and the check before a send: the
// contact's code page is shown and chosen here, a shown message is read again
// from the bytes it arrived as, and a text the code page cannot carry is
// never sent as spaces.
#include <QComboBox>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "gui/codepagechoice.h"
#include "gui/coreapi.h"
#include "gui/msgwindow.h"
#include "gui/texts.h"
#include "telvo/codepage.h"
#include "telvo/gui.h"
#include "telvo/message.h"

namespace telvo::gui {

namespace {

constexpr int kAccountDefault = -1;

// "1252" of "Western (1252)", "Shift-JIS" of "Japanese (Shift-JIS)"; the whole name without one.
QString shortCodepageName(int codepage) {
    const QString name = QString::fromStdString(codepage::shownCodepageName(codepage));
    const qsizetype open = name.lastIndexOf('(');
    if (open < 0 || !name.endsWith(')'))
        return name;
    return name.mid(open + 1, name.size() - open - 2);
}

bool composing(int type) {
    return type == 0xFF01 || type == 0xFF04 || type == 0xFE01;
}

}  // namespace

uint32_t MessageWindow::contactUin() const {
    return m_uin != 0 ? m_uin : fieldText(kFieldUin).left(39).trimmed().toUInt();
}

bool MessageWindow::showsCodepage() const {
    return (m_type & 0xF) == MSG_TEXT || (m_type & 0xF) == MSG_URL;
}

void MessageWindow::createCodepageControl() {
    auto* combo = new QComboBox(this);
    setControlId(combo, kComboCodepage);
    combo->setAccessibleName(coreText(6225, "Code page:"));
    combo->setToolTip(coreText(6225, "Code page:"));
    combo->hide();
    QObject::connect(combo, &QComboBox::activated, this,
                     [this, combo](int index) { chooseCodepage(combo->itemData(index).toInt()); });
}

void MessageWindow::refreshCodepage() {
    auto* combo = dynamic_cast<QComboBox*>(control(kComboCodepage));
    if (combo == nullptr || m_session == nullptr)
        return;
    int own = 0;
    const uint32_t uin = contactUin();
    const int codepage = ICQQueryUserCodepage(m_session, uin, &own);
    const int account = int(m_session->remoteCodepage.load());
    QSignalBlocker block(combo);
    combo->clear();
    // the bottom row is narrow: the account's page goes by its short name ("1252", "UTF-8")
    QString accountText = coreText(6226, "Account default (%s)");
    accountText.replace("%s", shortCodepageName(account));
    combo->addItem(accountText, kAccountDefault);
    for (const codepage::ListedCodepage& entry : codepage::shownCodepages())
        combo->addItem(QString::fromStdString(entry.name), entry.number);
    combo->setCurrentIndex(own != 0 ? std::max(0, combo->findData(codepage)) : 0);
    // a contact is needed to keep the choice
    combo->setEnabled(uin != 0 && ICQQueryUser(m_session, uin) != nullptr);
}

void MessageWindow::chooseCodepage(int codepage) {
    if (m_session == nullptr || contactUin() == 0)
        return;
    ICQSetUserCodepage(m_session, contactUin(), codepage);
    refreshCodepage();
    redecodeShown();
}

void MessageWindow::redecodeShown() {
    if (m_message == nullptr || m_message->originalLength == 0 || composing(m_type))
        return;
    const int codepage = ICQQueryUserCodepage(m_session, contactUin(), nullptr);
    const bool url = (m_type & 0xF) == MSG_URL;
    const std::string text = codepage::decodeAs(
        messageOriginal(m_message), codepage,
        url ? codepage::Separators::KeepLast : codepage::Separators::TranslateAll);
    if (!url) {
        setFieldText(kFieldText, QString::fromStdString(text));
        return;
    }
    // the URL follows the last separator, as the core shows it
    const size_t last = text.rfind('\xFE');
    setFieldText(kFieldText, QString::fromStdString(
                                 last == std::string::npos ? std::string() : text.substr(0, last)));
    setFieldText(kFieldSecond,
                 QString::fromStdString(last == std::string::npos ? text : text.substr(last + 1)));
}

int MessageWindow::codepageWidthNeeded() const {
    auto* combo = dynamic_cast<QComboBox*>(control(kComboCodepage));
    if (combo == nullptr)
        return 0;
    // the current choice's text beside the arrow, not the longest of the list
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QSize text(combo->fontMetrics().horizontalAdvance(combo->currentText()),
                     combo->fontMetrics().height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
}

void MessageWindow::placeCodepage(int x, int width, int height) {
    const bool shown = showsCodepage() && width > 0;
    placeOrHide(this, kComboCodepage, x, 0, shown ? width : 0, shown ? height : 0);
}

bool MessageWindow::askForCodepage(bool server, const QByteArray& body, const QByteArray& second) {
    const std::string whole =
        body.toStdString() + (second.isEmpty() ? "" : "\n" + second.toStdString());
    QPointer<MessageWindow> self(this);
    return askForCarryingCodepage(this, m_session, contactUin(), whole,
                                  [self, server](int codepage) {
                                      if (!self)
                                          return;
                                      self->refreshCodepage();
                                      self->redecodeShown();
                                      self->sendIn(server, codepage);
                                  });
}

}  // namespace telvo::gui
