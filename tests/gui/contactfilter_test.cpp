#include "gui/contactfilter.h"

#include <algorithm>

#include <QTest>

#include "guifixture.h"

namespace telvo::test {
namespace {

std::vector<std::string> shownNicks(gui::ContactList* list) {
    std::vector<std::string> nicks;
    for (int i = 0; i < list->count(); ++i) nicks.push_back(list->textAt(i));
    return nicks;
}

TEST_F(GuiTest, FilterFieldNarrowsTheListByNickNameOrUinAndEscClears) {
    ICQAddUser(fixture->session, 3101, "Anna", "", "Zoë", "Keller", "", UF_CONFIRMED);
    ICQAddUser(fixture->session, 3202, "bert", "", "Carl", "Anders", "", UF_CONFIRMED);
    ICQAddUser(fixture->session, 4303, "Юля", "", "Julia", "Orlova", "", UF_CONFIRMED);
    createMain();
    main->resize(220, 400);
    pump();
    rebuild();
    auto* field = dynamic_cast<gui::ContactFilter*>(gui::controlById(main, gui::kIdFilter));
    ASSERT_NE(field, nullptr);
    gui::ContactList* list = main->list();
    EXPECT_LT(field->geometry().bottom(), list->geometry().top());
    ASSERT_EQ(list->count(), 3);

    struct Case {
        const char* typed;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"an", {"Anna", "bert"}},  // nick, then last name, any case
        {"ANDERS", {"bert"}},      // last name
        {"zoë", {"Anna"}},         // first name beyond ASCII
        {"юл", {"Юля"}},           // nick beyond ASCII, other case
        {"03", {"Юля"}},           // UIN digits
        {"31", {"Anna"}},         {"nobody", {}},
    };
    for (const Case& c : cases) {
        field->clear();
        QString typed = QString::fromUtf8(c.typed);
        bool ascii =
            std::all_of(typed.begin(), typed.end(), [](QChar q) { return q.unicode() < 128; });
        if (ascii)
            QTest::keyClicks(field, typed);  // one change per key, as typed
        else
            field->insert(typed);
        EXPECT_EQ(shownNicks(list), c.shown) << c.typed;
    }

    // a rebuild keeps the filter; the selection follows the user
    field->clear();
    QTest::keyClicks(field, "an");
    list->select(1);
    ASSERT_EQ(list->selectedUser(), ICQQueryUser(fixture->session, 3202));
    rebuild();
    EXPECT_EQ(shownNicks(list), (std::vector<std::string>{"Anna", "bert"}));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->selectedUser(), ICQQueryUser(fixture->session, 3202));
}

}  // namespace
}  // namespace telvo::test
