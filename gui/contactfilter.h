// The filter field above the contact list and the match it applies: a row stays
// when its nick, first or last name contains the text (case-insensitive) or its
// UIN contains the digits.
#pragma once

#include <string>

#include <QCoreApplication>
#include <QLineEdit>
#include <QString>

#include "telvo/types.h"

namespace telvo::gui {

// Control id of the filter field in the main window.
constexpr int kIdFilter = 110;

class ContactFilter : public QLineEdit {
    Q_DECLARE_TR_FUNCTIONS(ContactFilter)

  public:
    explicit ContactFilter(QWidget* parent);

  protected:
    // Esc empties the field (and so shows every row again).
    void keyPressEvent(QKeyEvent* event) override;
};

// A prepared filter text, matched against many rows.
class RowMatcher {
  public:
    explicit RowMatcher(const QString& text);
    bool empty() const { return m_text.isEmpty(); }
    // user is the core's record, or null for a row that only has its text.
    bool matches(const ICQUser* user, const QString& nick) const;

  private:
    QString m_text;
    std::string m_folded;  // lower-case UTF-8, for byte-wise search when ASCII
    bool m_ascii = true;
    bool m_digits = true;
};

}  // namespace telvo::gui
