// Every window read as a screen reader reads it: each interactive node has a
// role and a name, and the contact list has named rows.
#include <iostream>

#include "gui/contactlist.h"
#include "tests/access/accessibletree.h"
#include "tests/access/everywindow.h"

namespace telvo::test {
namespace {

using Accessibility = EveryWindowTest;

TEST_F(Accessibility, EveryInteractiveNodeOfEveryWindowHasANameAndARole) {
    int windows = 0;
    visitEveryWindow([&](const std::string& name, QWidget* window) {
        ++windows;
        const AccessReport report = accessReport(window);
        std::cout << "| " << name << " | " << report.named << " | " << report.unnamed.size()
                  << " |\n";
        for (const std::string& node : report.unnamed) ADD_FAILURE() << name << ": " << node;
        // drawn item views read out one named row per shown row
        int rows = -1;
        if (auto* shown = dynamic_cast<gui::MainWindow*>(window))
            rows = shown->list()->shownCount();
        else if (auto* menu = dynamic_cast<gui::PopupMenu*>(window))
            rows = menu->shownCount();
        if (rows >= 0) {
            EXPECT_GT(rows, 0) << name;
            EXPECT_EQ(int(report.rows.size()), rows) << name;
        }
    });
    EXPECT_GE(windows, 19);
}

}  // namespace
}  // namespace telvo::test
