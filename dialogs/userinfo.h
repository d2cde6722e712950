// The user information notebook: details of one contact on pages, with
// buttons to save, refresh, delete and write to the contact.
#pragma once

#include <map>
#include <vector>

#include <QCoreApplication>

#include "dialogs/dialogwindow.h"

class QPushButton;
class QTabWidget;

namespace telvo::dialogs {

// Page messages of the notebook beyond the options protocol.
enum : uint32_t {
    kPageCanRefresh = 4097,  // 1 when the page's details may be requested
    kPageRefresh = 4098,     // request the details again
    kPageCopyText = 4099,    // control id | size << 16, buffer
    kPageLimitFields = 5497,
};

class UserInfoWindow final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(UserInfoWindow)

  public:
    UserInfoWindow();
    ~UserInfoWindow() override;

    std::vector<TelvoWindow> pages() const { return m_pages; }
    QTabWidget* tabs() const { return m_tabs; }
    // The page with that window id (its string id), 0 when none.
    TelvoWindow page(int pageId) const;
    // A button of the window (Close 108, Refresh 105, Save 125, ...).
    QPushButton* button(int id) const;

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override;
    void dataArrived() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void addPage(QWidget* page, const QString& tab);
    void applyUser();
    void broadcast(uint32_t message, TelvoParam first, TelvoParam second);
    void updateRefresh();
    void enableButton(int id, bool on);

    QTabWidget* m_tabs = nullptr;
    std::vector<TelvoWindow> m_pages;
    std::map<int, QPushButton*> m_buttons;
    bool m_firstLoad = true;
    bool m_pluginPages = false;
};

}  // namespace telvo::dialogs
