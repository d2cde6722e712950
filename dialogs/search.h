// The search and add window "Search/Add Users".
#pragma once

#include <QCoreApplication>

#include "dialogs/dialogwindow.h"

class QTreeWidget;

namespace telvo::dialogs {

// Window flags of the search window (the block's windowFlags).
inline constexpr uint32_t kSearchLoggedOn = 0x1;
inline constexpr uint32_t kSearchNoAuth = 0x2;
inline constexpr uint32_t kSearchAuthorizing = 0x4;

// One result: the UIN, nick, names and e-mail, and whether anyone may add the person.
struct SearchResult {
    uint32_t uin = 0;
    std::string nick, firstName, lastName, email;
    bool open = false;  // "1": no authorization needed
    bool valid = false;
};
// Reads a result text (lines split by line feeds, the last a single "0"/"1").
SearchResult parseResult(const std::string& text);

class SearchWindow final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(SearchWindow)

  public:
    SearchWindow();
    ~SearchWindow() override;

    QTreeWidget* results() const { return m_results; }
    // Field and button states from the typed criteria and the logon state.
    void updateStates();
    // Button states for the selected result.
    void selectionChanged();

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override;
    void dataArrived() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void startSearch();
    void addUser();
    void message();
    void authorize();
    void closeWindow() { close(); }
    SearchResult selected() const;
    uint32_t flags() const;
    void setFlag(uint32_t flag, bool on);

    QTreeWidget* m_results = nullptr;
    bool m_closed = false;
};

}  // namespace telvo::dialogs
