#include "gui/contactlist.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "gui/accessibility.h"
#include "gui/artwork.h"
#include "gui/contactfilter.h"
#include "gui/palette.h"
#include "telvo/gui.h"
#include "telvo/kit.h"
#include "telvo/user.h"

namespace telvo::gui {

namespace {
constexpr int kMarkWidth = 10;
constexpr uint32_t kAwaitingAuthorization = UF_WAITAUTH;
constexpr uint32_t kRefusedAuthorization = UF_REFUSED;
constexpr uint32_t kMarkHomepage = 0x200000;
constexpr uint32_t kMarkBirthday = 0x80000;
constexpr uint32_t kMarkOne = 0x40000;
}  // namespace

ContactList::ContactList(QWidget* parent) : QAbstractScrollArea(parent) {
    setControlId(this, ICQ_ID_CONTACTLIST);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    colours::applyClassic(this);
    colours::applyClassic(viewport());
    viewport()->setAutoFillBackground(false);
    installAccessibility();
}

void ContactList::setUnread(const std::vector<std::pair<uint32_t, uint32_t>>& counts) {
    m_unread.clear();
    for (const auto& [uin, count] : counts) m_unread[uin] = count;
    announceChanges();
}

QString ContactList::spokenRow(int index) const {
    if (index < 0 || index >= shownCount())
        return {};
    const Row& row = shownRow(index);
    if (row.user == nullptr)
        return nickOf(row);
    char status[32] = {};
    ICQQueryModeText(session, row.user->mode.load(std::memory_order_relaxed), sizeof status,
                     status);
    QString text = nickOf(row);
    if (status[0] != 0)
        text += ", " + QString::fromUtf8(status);
    if (row.user->flags.load(std::memory_order_relaxed) & kAwaitingAuthorization)
        text += ", " + QCoreApplication::translate("ContactList", "awaiting authorization");
    auto unread = m_unread.find(row.user->uin.load(std::memory_order_relaxed));
    if (unread != m_unread.end() && unread->second > 0)
        text += ", " + QCoreApplication::translate("ContactList", "%n unread", nullptr,
                                                   int(unread->second));
    return text;
}

QRect ContactList::rowRect(int index) const {
    return QRect(0, (index - topIndex()) * kRowHeight, viewport()->width(), kRowHeight);
}

std::vector<int> ContactList::spokenChanges() {
    std::vector<QString> now(static_cast<size_t>(shownCount()));
    for (int i = 0; i < shownCount(); ++i) now[size_t(i)] = spokenRow(i);
    std::vector<int> changed;
    if (now.size() != m_spoken.size()) {
        changed.push_back(-1);
    } else {
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != m_spoken[i])
                changed.push_back(int(i));
    }
    m_spoken.swap(now);
    return changed;
}

void ContactList::announceChanges() {
    // the names are only worth making while a screen reader listens
    if (!QAccessible::isActive() || m_rebuilding)
        return;
    for (int row : spokenChanges()) {
        if (row < 0)
            announceRowsChanged(this);
        else
            announceRowName(this, row);
    }
}

void ContactList::beginRebuild() {
    m_rebuilding = true;
    // Holds back painting until endRebuild(), so a half-filled list is not shown. The scroll range
    // is left alone here, which lets the position survive the rebuild if enough rows come back.
    setUpdatesEnabled(false);
    m_rows.clear();
    m_shown.clear();
    m_selected = -1;
}

void ContactList::appendRow(ICQUser* user, const QString& nick) {
    // a record's nick is read from the record: no copy per row
    m_rows.push_back({user, user != nullptr ? QString() : nick, true});
    if (m_filtered && m_matcher.matches(user, nick))
        m_shown.push_back(int(m_rows.size()) - 1);
}

QString ContactList::nickOf(const Row& row) {
    return row.fromCore && row.user != nullptr ? QString::fromUtf8(row.user->strings) : row.nick;
}

void ContactList::endRebuild() {
    m_rebuilding = false;
    // a list of many contacts keeps no room for a third more
    m_rows.shrink_to_fit();
    updateScroll();
    setUpdatesEnabled(true);
    announceChanges();
}

void ContactList::setFilter(const QString& text) {
    QString wanted = text.trimmed();
    if (wanted == m_filter)
        return;
    // typing on only narrows what is shown: search the shown rows, not all
    bool narrowing = m_filtered && wanted.contains(m_filter, Qt::CaseInsensitive);
    ICQUser* keep = selectedUser();
    m_filter = wanted;
    applyFilter(narrowing);
    m_selected = -1;
    if (keep != nullptr)
        for (int i = 0; i < shownCount(); ++i)
            if (shownRow(i).user == keep) {
                m_selected = i;
                break;
            }
    updateScroll();
    viewport()->update();
    announceChanges();
}

// Works out m_shown anew from m_filter. Going from "an" to "ann" is narrowing, and only the rows
// in m_shown are tested; going back to "an" has to test all rows. An empty filter just clears
// m_shown, which is not used without one.
void ContactList::applyFilter(bool narrowing) {
    m_matcher = RowMatcher(m_filter);
    const RowMatcher& matcher = m_matcher;
    m_filtered = !matcher.empty();
    if (!m_filtered) {
        m_shown.clear();
        return;
    }
    auto keeps = [&](const Row& row) {
        return matcher.matches(row.fromCore ? row.user : nullptr, row.nick);
    };
    // the records lie all over the heap: ask for the ones a few rows ahead
    // early, so the reads overlap instead of waiting one after the other
    constexpr size_t kAhead = 8;
    auto prefetch = [&](size_t index) {
        if (index < m_rows.size() && m_rows[index].fromCore && m_rows[index].user != nullptr)
            __builtin_prefetch(m_rows[index].user->strings);
    };
    std::vector<int> shown;
    if (narrowing) {
        shown.reserve(m_shown.size());
        for (size_t i = 0; i < m_shown.size(); ++i) {
            // prefetch() checks its argument against m_rows only, so the position in m_shown needs
            // a check of its own.
            if (i + kAhead < m_shown.size())
                prefetch(size_t(m_shown[i + kAhead]));
            if (keeps(m_rows[size_t(m_shown[i])]))
                shown.push_back(m_shown[i]);
        }
    } else {
        shown.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            prefetch(i + kAhead);
            if (keeps(m_rows[i]))
                shown.push_back(int(i));
        }
    }
    // Swapped in at the end because the narrowing loop still reads m_shown while it collects.
    m_shown.swap(shown);
}

ICQUser* ContactList::selectedUser() const {
    if (m_selected < 0 || m_selected >= shownCount())
        return nullptr;
    return shownRow(m_selected).user;
}

int ContactList::topIndex() const {
    return verticalScrollBar()->value();
}

// Selects by UIN without scrolling, unlike select(). Returns the index among the shown rows, or -1
// when the UIN is 0 or no shown row has it.
int ContactList::selectUin(uint32_t uin) {
    m_selected = -1;
    if (uin != 0)
        for (int i = 0; i < shownCount(); ++i)
            if (shownRow(i).user != nullptr && shownRow(i).user->uin.load() == uin) {
                m_selected = i;
                break;
            }
    viewport()->update();
    return m_selected;
}

void ContactList::clearSelection() {
    m_selected = -1;
    viewport()->update();
}

// Returns the new row's index among the shown rows. A result of -1 means the filter hides it; the
// row is stored all the same and appears once the filter lets it through.
int ContactList::insert(const std::string& text, intptr_t value, bool) {
    m_rows.push_back({reinterpret_cast<ICQUser*>(value), QString::fromStdString(text)});
    if (m_filtered) {
        if (!m_matcher.matches(nullptr, m_rows.back().nick))
            return -1;
        m_shown.push_back(int(m_rows.size()) - 1);
    }
    updateScroll();
    viewport()->update();
    return shownCount() - 1;
}

std::string ContactList::textAt(int index) const {
    if (index < 0 || index >= shownCount())
        return {};
    return nickOf(shownRow(index)).toStdString();
}

intptr_t ContactList::valueAt(int index) const {
    if (index < 0 || index >= shownCount())
        return 0;
    return reinterpret_cast<intptr_t>(shownRow(index).user);
}

void ContactList::select(int index) {
    m_selected = (index >= 0 && index < shownCount()) ? index : -1;
    if (m_selected >= 0) {
        int top = topIndex();
        int visible = std::max(1, viewport()->height() / kRowHeight);
        if (m_selected < top)
            verticalScrollBar()->setValue(m_selected);
        else if (m_selected >= top + visible)
            verticalScrollBar()->setValue(m_selected - visible + 1);
    }
    viewport()->update();
    if (hasFocus())
        announceCurrentRow(this, m_selected);
}

void ContactList::clear() {
    m_rows.clear();
    m_shown.clear();
    m_selected = -1;
    updateScroll();
    viewport()->update();
}

void ContactList::updateScroll() {
    // At least 1, so a viewport lower than one row does not give a page of 0. With 30 rows shown
    // and 10 visible the range is 0 to 20.
    int visible = std::max(1, viewport()->height() / kRowHeight);
    verticalScrollBar()->setRange(0, std::max(0, shownCount() - visible));
    verticalScrollBar()->setPageStep(visible);
}

void ContactList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScroll();
}

int ContactList::rowAt(int y) const {
    int row = topIndex() + y / kRowHeight;
    // Division rounds toward zero, so a y just above the viewport would land on the top row; the
    // test of y rejects it.
    return (y >= 0 && row < shownCount()) ? row : -1;
}

void ContactList::paintRow(QPainter& p, const QRect& item, const Row& row, bool selected) const {
    QRect r = item;
    const QPalette& pal = viewport()->palette();
    const QColor fill = pal.color(selected ? QPalette::Highlight : QPalette::Window);
    p.fillRect(r, fill);
    if (row.user == nullptr)
        return;
    const int32_t mode = row.user->mode.load(std::memory_order_relaxed);
    const uint32_t flags = row.user->flags.load(std::memory_order_relaxed);
    const bool online = mode != -1;
    QColor text = selected                           ? pal.color(QPalette::HighlightedText)
                  : (flags & kAwaitingAuthorization) ? colours::yellow()
                  : online                           ? colours::onlineText()
                                                     : colours::red();
    // the status colours stay readable on a dark or high-contrast background
    if (!selected && fill.lightness() < 128)
        text = QColor::fromHsl(text.hslHue(), text.hslSaturation(), 190);
    const int bottom = r.bottom();
    drawCell(p, selected ? ICQ_BMP_STATUS_HILITE : ICQ_BMP_STATUS,
             row.user->shownIcon.load(std::memory_order_relaxed), r.left() + 2, bottom - 1);
    int right = r.right();
    if (online) {
        const int marks = selected ? ICQ_BMP_MARKS_HILITE : ICQ_BMP_MARKS;
        const uint32_t status = uint32_t(mode);
        auto markAt = [&](int n) {
            right -= kMarkWidth;
            drawCell(p, marks, n, right, bottom - 1);
        };
        if (status & unknownMask)
            markAt(4);
        if ((status & kMarkHomepage) && right > kMarkWidth)
            markAt(3);
        if ((status & kMarkBirthday) && right > kMarkWidth)
            markAt(2);
        if ((status & kMarkOne) && right > kMarkWidth)
            markAt(1);
    }
    const QString nick = nickOf(row);
    if (!nick.isEmpty()) {
        QRect textRect(r.left() + 20, r.top(), right - r.left() - 20, r.height());
        if (textRect.width() > 0) {
            p.save();
            p.setPen(text);
            // a contact who refused authorization stays listed, struck through
            if (flags & kRefusedAuthorization) {
                QFont struck = p.font();
                struck.setStrikeOut(true);
                p.setFont(struck);
            }
            QString shown = p.fontMetrics().elidedText(nick, Qt::ElideRight, textRect.width());
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
            p.restore();
        }
    }
}

void ContactList::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int width = viewport()->width();
    p.fillRect(viewport()->rect(), viewport()->palette().color(QPalette::Window));
    const int top = topIndex();
    for (int i = top; i < shownCount(); ++i) {
        const int y = (i - top) * kRowHeight;
        if (y > viewport()->height())
            break;
        // The row's top is lowered by one so neighbouring rows keep a seam.
        paintRow(p, QRect(0, y + 1, width, kRowHeight - 1), shownRow(i), i == m_selected);
        if (i == m_selected && hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
            p.drawRect(QRect(0, y + 1, width - 1, kRowHeight - 2));
        }
    }
}

void ContactList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        int row = rowAt(int(event->position().y()));
        m_pressedUin = row >= 0 && m_rows[size_t(row)].user != nullptr
                           ? m_rows[size_t(row)].user->uin.load()
                           : 0;
        if (row >= 0)
            select(row);
    }
}

void ContactList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The contact clicked first, wherever a rebuild between the clicks moved it.
    int row = m_pressedUin != 0 ? selectUin(m_pressedUin) : -1;
    if (row < 0)
        row = rowAt(int(event->position().y()));
    if (row >= 0) {
        select(row);
        if (onOpen)
            onOpen(selectedUser());
    }
}

void ContactList::mouseReleaseEvent(QMouseEvent* event) {
    // Reports the point in viewport coordinates and leaves the selection as it is.
    if (event->button() == Qt::RightButton && onContextClick)
        onContextClick(event->position().toPoint());
}

void ContactList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (m_selected < 0 && shownCount() > 0)
        select(0);
    else
        announceCurrentRow(this, m_selected);
}

void ContactList::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey) {
        if (m_selected >= 0 && onMenuKey)
            onMenuKey(rowRect(m_selected).center());
        return;
    }
    switch (event->key()) {
        case Qt::Key_Home:
            select(0);
            return;
        case Qt::Key_End:
            select(shownCount() - 1);
            return;
        case Qt::Key_PageUp:
            select(std::max(0, m_selected - std::max(1, viewport()->height() / kRowHeight)));
            return;
        case Qt::Key_PageDown:
            select(std::min(shownCount() - 1,
                            m_selected + std::max(1, viewport()->height() / kRowHeight)));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (selectedUser() && onOpen)
                onOpen(selectedUser());
            return;
        case Qt::Key_Up:
            if (m_selected > 0)
                select(m_selected - 1);
            return;
        case Qt::Key_Down:
            if (m_selected + 1 < shownCount())
                select(m_selected + 1);
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

}  // namespace telvo::gui
