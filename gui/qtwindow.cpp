#include "gui/qtwindow.h"

#include <mutex>
#include <unordered_map>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>

#include "platform/qtwindow.h"
#include "telvo/windows.h"

namespace telvo::gui {

namespace {

std::mutex g_mapMutex;
std::unordered_map<TelvoWindow, QtWindow*>& windowMap() {
    static std::unordered_map<TelvoWindow, QtWindow*> map;
    return map;
}

QString toQ(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
std::string fromQ(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

platform::MessageLoop* interfaceLoop() {
    return platform::QtMessageLoop::instance();
}

bool onInterfaceThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void setControlId(QWidget* widget, int id) {
    widget->setProperty("controlId", id);
}

QtWindow::QtWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    m_handle = platform::registerWindow(this, interfaceLoop());
    platform::registerControlHost(m_handle, this);
    std::lock_guard lock(g_mapMutex);
    windowMap()[m_handle] = this;
}

QtWindow::~QtWindow() {
    releaseHandle();
}

void QtWindow::releaseHandle() {
    if (m_handle == 0)
        return;
    TelvoWindow handle = m_handle;
    m_handle = 0;
    platform::unregisterControlHost(handle);
    platform::unregisterWindow(handle);
    {
        std::lock_guard lock(g_mapMutex);
        windowMap().erase(handle);
    }
    // A window the core made runs its job's closing steps now.
    windows::windowDestroyed(handle);
}

QtWindow* QtWindow::fromHandle(TelvoWindow window) {
    std::lock_guard lock(g_mapMutex);
    auto it = windowMap().find(window);
    return it == windowMap().end() ? nullptr : it->second;
}

QWidget* QtWindow::control(int id) const {
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        QVariant value = child->property("controlId");
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

bool QtWindow::hasControl(int id) const {
    return control(id) != nullptr;
}

std::string QtWindow::text(int id) const {
    QWidget* w = control(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return fromQ(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return fromQ(e->toPlainText());
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return fromQ(e->toPlainText());
    if (auto* l = qobject_cast<QLabel*>(w))
        return fromQ(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return fromQ(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return fromQ(g->title());
    if (w != nullptr) {
        QVariant value = w->property("text");
        if (value.isValid())
            return fromQ(value.toString());
    }
    return {};
}

void QtWindow::setText(int id, const std::string& text) {
    QWidget* w = control(id);
    QString value = toQ(text);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(value);
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setPlainText(value);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(value);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(value);
    else if (w != nullptr)
        w->setProperty("text", value);
}

bool QtWindow::enabled(int id) const {
    QWidget* w = control(id);
    return w != nullptr && w->isEnabled();
}

void QtWindow::setEnabled(int id, bool on) {
    if (QWidget* w = control(id))
        w->setEnabled(on);
}

bool QtWindow::checked(int id) const {
    auto* b = qobject_cast<QAbstractButton*>(control(id));
    return b != nullptr && b->isChecked();
}

void QtWindow::setChecked(int id, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(control(id)))
        b->setChecked(on);
    else if (QWidget* w = control(id))
        w->setProperty("checked", on);
}

namespace {
ListControl* asList(QWidget* w) {
    return dynamic_cast<ListControl*>(w);
}
}  // namespace

int QtWindow::itemCount(int id) const {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        return l->count();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->count();
    return 0;
}

int QtWindow::insertItem(int id, const std::string& text, intptr_t value, bool sorted) {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        return l->insert(text, value, sorted);
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        auto* item = new QListWidgetItem(toQ(text));
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(value));
        int row = l->count();
        if (sorted)
            for (row = 0; row < l->count() && l->item(row)->text() < item->text(); ++row) {
            }
        l->insertItem(row, item);
        return row;
    }
    return -1;
}

std::string QtWindow::itemText(int id, int index) const {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        return l->textAt(index);
    if (auto* l = qobject_cast<QListWidget*>(w); l && l->item(index))
        return fromQ(l->item(index)->text());
    return {};
}

intptr_t QtWindow::itemValue(int id, int index) const {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        return l->valueAt(index);
    if (auto* l = qobject_cast<QListWidget*>(w); l && l->item(index))
        return intptr_t(l->item(index)->data(Qt::UserRole).toLongLong());
    return 0;
}

int QtWindow::selectedItem(int id) const {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        return l->selected();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentRow();
    return -1;
}

void QtWindow::selectItem(int id, int index) {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        l->select(index);
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->setCurrentRow(index);
}

void QtWindow::deleteAllItems(int id) {
    QWidget* w = control(id);
    if (ListControl* l = asList(w))
        l->clear();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->clear();
}

int QtWindow::sliderPosition(int id) const {
    auto* s = qobject_cast<QAbstractSlider*>(control(id));
    return s != nullptr ? s->value() : 0;
}

void QtWindow::setSliderPosition(int id, int position) {
    if (auto* s = qobject_cast<QAbstractSlider*>(control(id)))
        s->setValue(position);
}

}  // namespace telvo::gui
