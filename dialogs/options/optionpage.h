// A page of the options notebook: loads on the data block, saves or discards
// when the notebook tells it to.
#pragma once

#include "dialogs/dialogwindow.h"

namespace telvo::dialogs {

class OptionPage : public DialogWindow {
  public:
    explicit OptionPage(QWidget* parent) : DialogWindow(parent) {}

  protected:
    virtual void load() = 0;
    virtual void save() = 0;
    virtual void discard() {}

    bool onMessage(uint32_t message, TelvoParam first, TelvoParam second,
                   TelvoParam& result) override;
    void dataArrived() override;
};

// Makes the page of this library with that dialog id as a child of the
// notebook; its handle, 0 for an unknown id. An ICQPageFunction.
TelvoWindow libraryPage(TelvoWindow notebook, int dialogId);

// The page classes, each in its own file.
OptionPage* makeServerPage(QWidget* parent);     // 600
OptionPage* makeNatPage(QWidget* parent);        // 601
OptionPage* makeLocalePage(QWidget* parent);     // 607
OptionPage* makeUrlPage(QWidget* parent);        // 7500
OptionPage* makeAwayPage(QWidget* parent);       // 7510
OptionPage* makeSoundsPage(QWidget* parent);     // 623
OptionPage* makeHelpersPage(QWidget* parent);    // 625
OptionPage* makeAutoOpenPage(QWidget* parent);   // 626
OptionPage* makeUserFlagsPage(QWidget* parent);  // 501

}  // namespace telvo::dialogs
