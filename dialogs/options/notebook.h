// The options notebook "Main settings": a list of tabs beside the page on
// top, the page's status line above it, OK and Cancel below.
#pragma once

#include <vector>

#include <QCoreApplication>

#include "dialogs/dialogwindow.h"

class QListWidget;
class QStackedWidget;
class QLabel;

namespace telvo::dialogs {

class OptionsNotebook final : public DialogWindow {
    Q_DECLARE_TR_FUNCTIONS(OptionsNotebook)

  public:
    explicit OptionsNotebook(ICQSession* session);
    ~OptionsNotebook() override;

    // Adds a built page as the last one; minor and tab-less pages are listed
    // under the major tab before them.
    void addPage(TelvoWindow page, uint32_t style, const QString& tab, const QString& status);
    // Every page, in tab order.
    std::vector<TelvoWindow> pages() const;
    // Tab text of page n as listed.
    QString tabText(int index) const;
    // Makes page n the page on top.
    void showPage(int index);
    // Sends the message to every page (save, discard, the data block).
    void broadcast(uint32_t message, TelvoParam first);

    // Builds every page of every library, in tab order.
    void buildPages();

  protected:
    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override;
    void dataArrived() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void finish(bool save);

    struct Page {
        TelvoWindow window;
        QString status;
    };
    std::vector<Page> m_pages;
    QListWidget* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_status = nullptr;
    bool m_finished = false;
    bool m_closedOnce = false;
};

}  // namespace telvo::dialogs
