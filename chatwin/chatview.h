// The chat's text view: the lines of both sides, newest at the bottom, each
// with the speaker's nick, in the speaker's colours and font.
#pragma once

#include <vector>

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "telvo/chatwin.h"

class QScrollBar;

namespace telvo::chatwin {

class ChatView : public QWidget {
  public:
    enum Kind : uint8_t { Own = 0, Peer = 1, Notice = 2 };
    static constexpr int kCapacity = 100;
    static constexpr int kMaxLine = 255;
    static constexpr int kMaxNick = 20;
    // Scroll commands of the view.
    enum Command { LineUp = 1, LineDown = 2, PageUp = 3, PageDown = 4 };

    ChatView(QWidget* parent, QScrollBar* scrollBar);

    // Attaches the record (null detaches) and the line capacity.
    void attach(ICQChatSession* chat, int capacity = kCapacity);
    // Reads the colours and the peer's font from the record again; repaints.
    void reloadColours();
    void addLine(Kind kind, const QString& text);
    // Slider position p (not 0), else the command.
    void scroll(int position, int command);

    // The line as shown (prefix, nick, suffix, text) and its pieces at the
    // view's width.
    QString shownText(int index) const;
    QStringList pieces(int index) const;
    int count() const { return int(m_lines.size()); }
    int bottom() const { return m_bottom; }
    int firstHidden() const { return m_firstHidden; }
    Kind kind(int index) const { return m_lines[size_t(index)].kind; }
    QColor textColour(int index) const;
    QColor backgroundColour(int index) const;
    QFont lineFont(int index) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    struct Line {
        Kind kind;
        QString text;
    };
    QString nickOf(Kind kind) const;
    void updateScrollBar(int position);

    ICQChatSession* m_chat = nullptr;
    QScrollBar* m_scrollBar;
    std::vector<Line> m_lines;
    int m_capacity = kCapacity;
    int m_bottom = 0;
    int m_firstHidden = 0;
    QColor m_colours[4];  // own text, own background, peer text, peer background
    QFont m_peerFont;
};

// A stream colour (red in the low byte) as a Qt colour and back.
QColor streamColour(uint32_t value);
uint32_t streamValue(const QColor& colour);
// The peer's font from the stream's name and style bits, at the base's size
// (the announced size is not used, so both sides' lines are the same size).
QFont streamFont(const QFont& base, const char* name, uint32_t face);

}  // namespace telvo::chatwin
