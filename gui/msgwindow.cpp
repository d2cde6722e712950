#include "gui/msgwindow.h"

#include <new>

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/cascade.h"
#include "gui/conversationview.h"
#include "gui/coreapi.h"
#include "gui/historywindow.h"
#include "gui/palette.h"
#include "gui/shortcutkeys.h"
#include "gui/texts.h"
#include "telvo/gui.h"
#include "telvo/user.h"
#include "telvo/wm.h"

namespace telvo::gui {

namespace {

struct ButtonSpec {
    int id;
    const char* label;
};
const ButtonSpec kButtons[] = {
    {kBtnAddToList, "Add to list"},
    {kBtnAuthorizeMe, "Authorize me"},
    {kBtnReadNext, "Read Next"},
    {kBtnClose, "Close"},
    {kBtnRefuse, "Refuse"},
    {kBtnAuthorize, "Authorize"},
    {kBtnAccept, "Accept"},
    {kBtnReject, "Reject"},
    {kBtnReply, "Reply"},
    {kBtnSendServer, "Send thru server"},
    {kBtnSend, "Send"},
    {kBtnCreateObject, "Create object"},
    {kBtnOpen, "Open"},
    {kBtnSelectFile, "Select file"},
};

const ButtonSpec kLabels[] = {{373, "Nick:"}, {374, "ICQ#"},  {375, "E-Mail:"},
                              {376, "Date:"}, {377, "Time:"}, {378, "Name:"}};

constexpr int kKeyF2 = Qt::Key_F2;
constexpr int kKeyF4 = Qt::Key_F4;
constexpr int kKeyF6 = Qt::Key_F6;
constexpr int kKeyF8 = Qt::Key_F8;  // the contact's history

}  // namespace

MessageWindow::MessageWindow(ICQSession* session, int type)
    : QtWindow(nullptr, Qt::Window), m_type(type & 0xFFFF), m_session(session) {
    setWindowTitle(tr("Telvo Message"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colours::paleGray());
    setPalette(pal);
    setAttribute(Qt::WA_DeleteOnClose);
}

MessageWindow::~MessageWindow() = default;

void MessageWindow::createControls() {
    if (m_controls)
        return;
    m_controls = true;
    ICQSetFont(handle(), m_session, 6250);
    // Boxes first, so the fields drawn over them stay on top.
    for (int id : {kBoxHeader, kBoxBody, kBoxAction}) {
        auto* box = new QGroupBox(this);
        setControlId(box, id);
        box->resize(0, 0);
        box->hide();
    }
    for (const ButtonSpec& spec : kButtons) {
        auto* b = new QPushButton(coreText(spec.id, spec.label), this);
        setControlId(b, spec.id);
        b->setFocusPolicy(Qt::TabFocus);
        b->resize(0, 0);
        b->hide();
        const int id = spec.id;
        QObject::connect(b, &QPushButton::clicked, this, [this, id] {
            command(id);
            platform::postMessage(handle(), kMsgCount, 0, 0);
        });
    }
    for (int id : {kFieldNick, kFieldUin, kFieldEmail, kFieldDate, kFieldTime, kFieldSecond,
                   kFieldSubject, kFieldText}) {
        auto* edit = new QPlainTextEdit(this);
        setControlId(edit, id);
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit->setTabChangesFocus(true);
        if (id != kFieldText) {
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->document()->setDocumentMargin(2);
        } else {
            edit->setFont(settingFont(m_session, 6251));
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            setUpTextField(edit);
        }
        edit->resize(0, 0);
        edit->hide();
        if (id == kFieldText || id == kFieldSecond)
            QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this] { countText(); });
    }
    for (const ButtonSpec& spec : kLabels) {
        auto* label = new QLabel(coreText(spec.id, spec.label), this);
        setControlId(label, spec.id);
        label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        label->resize(0, 0);
        label->hide();
    }
    auto* extra = new QLabel(this);
    setControlId(extra, kLabelExtra);
    extra->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    extra->hide();
    auto* room = new QLabel(this);
    setControlId(room, kLabelRoom);
    room->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    room->hide();
    createCodepageControl();
    auto* conversation = new ConversationView(this);
    setControlId(conversation, kConversation);
    conversation->hide();
    auto* off = new QLabel(
        tr("History is off for this contact: only this session's messages are shown."), this);
    setControlId(off, kLabelHistoryOff);
    off->setWordWrap(true);
    off->hide();
    auto* notDelivered = new QLabel(this);
    setControlId(notDelivered, kLabelNotDelivered);
    notDelivered->setTextFormat(Qt::PlainText);
    notDelivered->hide();
    auto* urgent = new QCheckBox(tr("Urgent"), this);
    setControlId(urgent, kCheckUrgent);
    urgent->hide();
    auto* autoOpen = new QCheckBox(tr("Auto-Open"), this);
    setControlId(autoOpen, kCheckAutoOpen);
    autoOpen->hide();
    QObject::connect(autoOpen, &QCheckBox::clicked, this, [this](bool on) {
        if (m_user == nullptr)
            return;
        uint32_t flags = m_user->flags.load();
        ICQSetUserFlags(m_user, on ? (flags | UF_AUTOOPEN) : (flags & ~UF_AUTOOPEN));
        ICQSaveContactList(m_session);
    });
    if (m_session != nullptr)
        m_nextPluginButton = ICQPAddMsgButtons(m_session, handle(), kFirstPluginButton);
}

QString MessageWindow::fieldText(int id) const {
    return QString::fromStdString(controls().text(id));
}

void MessageWindow::setFieldText(int id, const QString& value) {
    controls().setText(id, value.toStdString());
}

TelvoParam MessageWindow::receive(uint32_t message, TelvoParam first, TelvoParam second) {
    switch (message) {
        case 4106:
            m_type = int(second & 0xFFFF);
            return 0;
        case 4107:
            runCommandFile(reinterpret_cast<const char*>(first), TelvoProfile(second));
            return 0;
        case kMsgScriptOutput: {
            const char* output = reinterpret_cast<const char*>(second);
            if (output != nullptr && output[0] != 0)
                if (auto* edit = dynamic_cast<QPlainTextEdit*>(control(kFieldText)))
                    edit->insertPlainText(QString::fromUtf8(output));
            return 0;
        }
        case kMsgCount:
            countText();
            return 0;
        case UM_FILEREQUEST:
            noFileMatches(int(first));
            return 0;
        case UM_SETSESSION:
            m_session = reinterpret_cast<ICQSession*>(first);
            createControls();
            return 0;
        case UM_HASNEXT:
            m_readNextEnabled = first != 0;
            if (QWidget* w = control(kBtnReadNext))
                w->setEnabled(m_readNextEnabled);
            showBeyondBound(uint64_t(second) & 0xFFFFFFFFu, uint64_t(second) >> 32);
            return 0;
        case UM_ONLINE:
            m_online = first != 0;
            updateButtons();
            return 0;
        case UM_USERSTATUS:
            m_direct = first > 0;
            updateButtons();
            return 0;
        case UM_USERCHANGED:
            m_session = reinterpret_cast<ICQSession*>(first) ? reinterpret_cast<ICQSession*>(first)
                                                             : m_session;
            m_user = reinterpret_cast<ICQUser*>(second);
            if (m_user != nullptr) {
                m_uin = m_user->uin.load();
                ICQPostMessage(m_session, 4111, TelvoParam(m_uin), 0);
            }
            refreshCodepage();
            layout();
            restoreDraft();
            updateNotDelivered();
            return 0;
        case UM_TITLE:
            if (first != 0)
                setWindowTitle(QString::fromUtf8(reinterpret_cast<const char*>(first)));
            ICQPostMessage(m_session, 5255, TelvoParam(handle()), second);
            return 0;
        case UM_SHOWMSG:
            hideTypeControls();
            m_uin = uint32_t(first);
            m_message = reinterpret_cast<ICQMessage*>(second);
            if (m_message != nullptr) {
                m_message->window.store(handle());
                m_type = m_message->type.load();
            }
            refreshCodepage();
            layout();
            updateNotDelivered();
            return 0;
        case UM_NOTDELIVERED:
            noteNotDelivered(uint32_t(first), uint32_t(second));
            return 0;
        case UM_SETTEXT: {
            const int id = int(first);
            QString value =
                second ? QString::fromUtf8(reinterpret_cast<const char*>(second)) : QString();
            if (id == 260 || id == 261) {
                if (id == 260)
                    m_firstName = QString::fromUtf8(boundedUtf8(value, 39));
                else
                    m_lastName = QString::fromUtf8(boundedUtf8(value, 79));
                setFieldText(kFieldSubject,
                             QString::fromUtf8(boundedUtf8(m_firstName + ' ' + m_lastName, 255)));
            } else if (id == kFieldDate || id == kFieldTime) {
                setFieldText(id, localDateOrTime(id, value));
            } else if (controls().hasControl(id)) {
                setFieldText(id, value);
                if (id == kFieldUin)
                    refreshCodepage();
            }
            return 0;
        }
        case UM_ENABLE:
            if (QWidget* w = control(int(first)))
                w->setEnabled(second != 0);
            return 0;
        case UM_AUTHREQUIRED:
            m_authRequired = first != 0;
            return 0;
        case UM_ACTIVATE:
            showWindow(first != 0);
            return 0;
        case UM_DELETED:
            setType(int(first & 0xFFFF));
            return 0;
        case TELVO_WM_CLOSE:
            close();
            return 0;
        case UM_CONFIG:
        case UM_MINUTE:
        case UM_INFOSAVED:
        case UM_USERINFO:
            return 0;
        default:
            return ICQDefMsgProc(m_session, handle(), message, first, second);
    }
}

void MessageWindow::setType(int type) {
    m_type = type & 0xFFFF;
    hideTypeControls();
    alignas(ICQMessage) unsigned char storage[sizeof(ICQMessage) + 1] = {};
    auto* stub = new (storage) ICQMessage();
    stub->type.store(uint16_t(m_type));
    QByteArray name =
        m_user != nullptr ? QByteArray(ICQQueryUserNick(m_user)) : QByteArray::number(m_uin);
    ICQSetWindowTitle(handle(), m_session, stub, name.constData());
    stub->~ICQMessage();
    layout();
    if (QWidget* w = control(kFieldText))
        w->setFocus();
}

void MessageWindow::showWindow(bool activate) {
    // placed once: shown again, the window stays where the user has it
    if (!isVisible()) {
        const bool saved =
            ICQRestoreWindowPos(m_session, handle(), "msg", 90, showsConversation() ? 36 : 23) != 0;
        if (width() < 200 || height() < 150)
            resize(560, showsConversation() ? 600 : 380);
        cascade(this, "msg", saved, QtWindow::fromHandle(m_session->mainWindow.load()));
    }
    updateNotDelivered();
    layout();
    if (auto* box = dynamic_cast<QCheckBox*>(control(kCheckAutoOpen)))
        box->setChecked(m_user != nullptr && (m_user->flags.load() & UF_AUTOOPEN));
    if (activate) {
        if (QWidget* w = control(kFieldText))
            w->setFocus();
        QWidget::show();
        raise();
        activateWindow();
    } else {
        setAttribute(Qt::WA_ShowWithoutActivating);
        QWidget::show();
        raise();
    }
    update();
}

void MessageWindow::resizeEvent(QResizeEvent* event) {
    QtWindow::resizeEvent(event);
    layout();
}

void MessageWindow::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        forgetShownNotDelivered();
        if (m_session != nullptr)
            ICQPostMessage(m_session, 4109, 0, 0);
        if (m_session != nullptr)
            ICQStoreWindowPos(m_session, handle(), "msg");
        releaseHandle();
    }
    event->accept();
}

void MessageWindow::clickFirst(std::initializer_list<int> ids) {
    for (int id : ids) {
        QWidget* w = control(id);
        if (auto* b = qobject_cast<QPushButton*>(w); b && b->isVisible() && b->isEnabled()) {
            b->click();
            return;
        }
    }
}

namespace {
bool isFunctionKey(const QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    return event->key() == kKeyF2 || event->key() == kKeyF4 || event->key() == kKeyF6 ||
           event->key() == kKeyF8;
}
}  // namespace

void MessageWindow::keyPressEvent(QKeyEvent* event) {
    // The function keys act on release only, so that holding one down does not
    // send or toggle again with every repeat.
    if (isFunctionKey(event))
        return;
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier) {
        keepDraft();
        close();
        return;
    }
    QtWindow::keyPressEvent(event);
}

void MessageWindow::functionKey(int key) {
    switch (key) {
        case kKeyF8:
            if (m_user != nullptr)
                HistoryWindow::open(m_session, m_user->uin.load());
            return;
        case kKeyF2:
            clickFirst({kBtnSend, kBtnSendServer, kBtnReply});
            return;
        case kKeyF4:
            if (m_message != nullptr &&
                ICQDeleteMessage(m_session, m_user, handle(), m_message, 0xFF01)) {
                quoteText();
                countText();
            }
            return;
        case kKeyF6:
            if (m_type == 0xFF01 || m_type == 0xFF04) {
                setType(m_type == 0xFF01 ? 0xFF04 : 0xFF01);
                return;
            }
            for (int id : {kBtnOpen, kBtnCreateObject}) {
                QWidget* w = control(id);
                if (w != nullptr && w->isVisible() && w->isEnabled()) {
                    clickFirst({id});
                    return;
                }
            }
            if (ICQDeleteMessage(m_session, m_user, handle(), m_message, 0xFF04)) {
                setFieldText(kFieldSecond, {});
                setFieldText(kFieldText, {});
                countText();
            }
            return;
        default:
            return;
    }
}

void MessageWindow::contextMenuEvent(QContextMenuEvent*) {
    if ((m_type & 0xFF00) && m_session != nullptr)
        ICQPostMessage(m_session, 4108, 8, TelvoParam(handle()));
}

void MessageWindow::keyReleaseEvent(QKeyEvent* event) {
    if (isFunctionKey(event)) {
        if (!event->isAutoRepeat())
            functionKey(event->key());
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        keepDraft();
    if (!checkShortcutKey(m_session, handle(), event))
        QtWindow::keyReleaseEvent(event);
}

QString localDateOrTime(int id, const QString& text) {
    QLocale locale;
    if (id == kFieldDate) {
        const QDate date = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
        return date.isValid() ? locale.toString(date, QLocale::ShortFormat) : text;
    }
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    return time.isValid() ? locale.toString(time, QLocale::ShortFormat) : text;
}

}  // namespace telvo::gui
