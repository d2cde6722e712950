// The contact list of the main window (control 106): owner-drawn rows of 19
// pixels with the status cell, the nick and the status marks.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include <QAbstractScrollArea>
#include <QString>

#include "gui/contactfilter.h"
#include "gui/qtwindow.h"
#include "telvo/types.h"

namespace telvo::gui {

class ContactList : public QAbstractScrollArea, public platform::ListControl {
  public:
    static constexpr int kRowHeight = 19;

    struct Row {
        ICQUser* user = nullptr;
        QString nick;           // empty for a record of the core: see nickOf()
        bool fromCore = false;  // user is a record of the core (the filter reads its names)
    };
    // The nick a row shows: a record's own, else the row's text.
    static QString nickOf(const Row& row);

    explicit ContactList(QWidget* parent);

    // Rows come in the order the core sends them.
    void beginRebuild();
    void appendRow(ICQUser* user, const QString& nick);
    void endRebuild();
    // Every row the core sent; the list shows those the filter keeps.
    const std::vector<Row>& rows() const { return m_rows; }
    // Shows only the rows whose nick, name or UIN matches; empty shows all.
    void setFilter(const QString& text);
    int shownCount() const { return m_filtered ? int(m_shown.size()) : int(m_rows.size()); }
    const Row& shownRow(int index) const {
        return m_filtered ? m_rows[size_t(m_shown[size_t(index)])] : m_rows[size_t(index)];
    }
    ICQUser* selectedUser() const;
    int topIndex() const;
    // Selects the first row of the UIN; -1 when none has it (selection cleared).
    int selectUin(uint32_t uin);
    void clearSelection();

    uint32_t unknownMask = 0;
    // Names the statuses in the rows a screen reader reads (null: the built-in names).
    ICQSession* session = nullptr;
    // Unread messages per UIN, read out with the rows.
    void setUnread(const std::vector<std::pair<uint32_t, uint32_t>>& counts);
    // "Nick, status[, N unread]" of a shown row.
    QString spokenRow(int index) const;
    // A shown row in the viewport's coordinates.
    QRect rowRect(int index) const;
    // The rows whose spoken name changed since the last call; -1 alone when
    // the rows themselves changed. A screen reader is told these.
    std::vector<int> spokenChanges();
    // Enter or double click on a row; right button released at a point of the list.
    std::function<void(ICQUser*)> onOpen;
    std::function<void(const QPoint&)> onContextClick;
    // The Menu key or Shift+F10, at the selected row.
    std::function<void(const QPoint&)> onMenuKey;

    // ListControl
    int count() const override { return shownCount(); }
    int insert(const std::string& text, intptr_t value, bool sorted) override;
    std::string textAt(int index) const override;
    intptr_t valueAt(int index) const override;
    int selected() const override { return m_selected; }
    void select(int index) override;
    void clear() override;

    // Paints one row into a painter (used by paintEvent and the benchmarks).
    void paintRow(QPainter& painter, const QRect& rect, const Row& row, bool selected) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    // Tells a screen reader what changed since it last read the rows.
    void announceChanges();
    void updateScroll();
    int rowAt(int y) const;
    void applyFilter(bool narrowing);

    std::vector<Row> m_rows;
    QString m_filter;
    RowMatcher m_matcher{QString()};
    bool m_filtered = false;
    std::vector<int> m_shown;  // indexes into m_rows while filtered
    int m_selected = -1;
    bool m_rebuilding = false;
    uint32_t m_pressedUin = 0;  // under the pointer at the last button-1 press
    std::unordered_map<uint32_t, uint32_t> m_unread;
    std::vector<QString> m_spoken;  // the rows as last announced
};

}  // namespace telvo::gui
