// The message window's text field: the keys that send, the send buttons'
// tooltips naming them, and the field's context menu.
#include <memory>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/coreapi.h"
#include "gui/mainwindow.h"
#include "gui/msgwindow.h"
#include "gui/popupmenu.h"
#include "telvo/session.h"

namespace telvo::gui {

namespace {

constexpr std::initializer_list<int> kSendButtons = {kBtnSend, kBtnSendServer, kBtnReply};

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

bool MessageWindow::enterSends() const {
    return m_session != nullptr && ICQLoadLong(m_session, kEnterSendsKey, 0) != 0;
}

void MessageWindow::setUpTextField(QPlainTextEdit* edit) {
    edit->installEventFilter(this);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, this,
                     [this, edit](const QPoint& at) { showTextMenu(edit, at); });
}

bool MessageWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QPlainTextEdit*>(watched);
    if (edit == nullptr || event->type() != QEvent::KeyPress || edit->isReadOnly())
        return QtWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key))
        return QtWindow::eventFilter(watched, event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || (mods == Qt::NoModifier && enterSends())) {
        if (!key->isAutoRepeat())
            clickFirst(kSendButtons);
        return true;
    }
    if (mods == Qt::ShiftModifier) {
        // a plain new line, never the editor's soft line break
        edit->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    return QtWindow::eventFilter(watched, event);
}

void MessageWindow::updateSendTips() {
    const QString keys = enterSends() ? tr("Enter, Ctrl+Enter or F2") : tr("Ctrl+Enter or F2");
    bool named = false;
    for (int id : kSendButtons) {
        QWidget* w = control(id);
        if (w == nullptr)
            continue;
        // the keys press the first send button that can be pressed
        const bool target = !named && w->isVisibleTo(this) && w->isEnabled();
        w->setToolTip(target ? QStringLiteral("%1 (%2)").arg(fieldButtonText(id), keys)
                             : QString());
        named = named || target;
    }
}

QString MessageWindow::fieldButtonText(int id) const {
    auto* b = qobject_cast<QPushButton*>(control(id));
    return b != nullptr ? b->text() : QString();
}

void MessageWindow::showTextMenu(QPlainTextEdit* edit, const QPoint& at) {
    QMenu* menu = edit->createStandardContextMenu(at);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("textMenu"));
    auto* main = m_session != nullptr
                     ? dynamic_cast<MainWindow*>(QtWindow::fromHandle(m_session->mainWindow.load()))
                     : nullptr;
    PopupMenu* scripts = main != nullptr ? main->menu(kMenuScripts) : nullptr;
    if ((m_type & 0xFF00) && scripts != nullptr && !scripts->items().empty()) {
        menu->addSeparator();
        for (const PopupMenu::Item& item : scripts->items()) {
            const QString name = item.text.section('\n', 0, 0);
            QAction* action = menu->addAction(QIcon(item.normal), name);
            QObject::connect(action, &QAction::triggered, this, [this, name] {
                const QByteArray file = name.toUtf8();
                runCommandFile(file.constData(), m_session->profile);
            });
        }
    }
    menu->popup(edit->viewport()->mapToGlobal(at));
}

}  // namespace telvo::gui
