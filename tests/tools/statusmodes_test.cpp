/*
 * Checks how a status mode is turned into a name, an icon number and a bit in a flag value. The
 * link between them is the table from ICQQueryModes: a mode's position there is its bit number,
 * and the first seven positions are also the order of the check boxes. The dialog part runs on
 * headless controls, which need no real window.
 */
#include "platform/headlesscontrols.h"
#include "tools/kitfixture.h"

namespace {

constexpr TelvoWindow kPage = 0x7600;

using StatusModes = KitFixture;

TEST(StatusModesTable, OrderAndEnd) {
    // The order matters to stored settings, since moving an entry would give its bit to another
    // mode. The closing -1 is also the value of the offline mode.
    const int32_t expected[] = {0, 0x100, 0x13, 0x11, 5, 1, 0x20, 4, 0x10, 2, -1};
    const int32_t* modes = ICQQueryModes();
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(modes[i], expected[i]) << i;
}

TEST_F(StatusModes, FlagEnablesCurrentMode) {
    struct Case {
        int32_t mode;
        int32_t flags;
        int enabled;
    };
    // Mode 0x13 is at position 2, so it needs bit 2 (0x4); mode 4 is at position 7, so 0x80
    // enables it and 0x7F does not. The upper half of 0x10013 is ignored. Offline has its own bit,
    // 0x10000000, and the unknown 0x0777 stays disabled even with all bits set.
    const Case cases[] = {
        {0x13, 0x4, 1}, {0x13, 0x3, 0},  {0x10013, 0x4, 1}, {-1, 0x10000000, 1},
        {-1, 0xFFF, 0}, {0x100, -1, 1},  {-1, -1, 1},       {4, 0x7F, 0},
        {4, 0x80, 1},   {0x0777, -1, 0}, {0, 1, 1},
    };
    for (const Case& c : cases) {
        m_session.mode = c.mode;
        EXPECT_EQ(ICQQueryModeFlag(&m_session, c.flags), c.enabled)
            << std::hex << c.mode << " " << c.flags;
    }
    EXPECT_EQ(ICQQueryModeFlag(nullptr, ICQ_MODE_OFFLINE_BIT), 1);  // no session: offline
}

TEST_F(StatusModes, CurrentModeNameAndIcon) {
    char name[32];
    m_session.mode = 0x10013;
    EXPECT_EQ(ICQQueryModeName(&m_session, sizeof name, name), 42);
    EXPECT_STREQ(name, "DND");

    m_session.mode = -1;
    EXPECT_EQ(ICQQueryModeName(&m_session, sizeof name, name), 7);
    EXPECT_STREQ(name, "Offline");

    m_session.mode = 0x0777;
    // An unknown mode leaves the name empty here, whereas ICQQueryModeText answers "Offline" for
    // one.
    EXPECT_EQ(ICQQueryModeName(&m_session, sizeof name, name), 39);
    EXPECT_STREQ(name, "");

    m_session.mode = 1;
    put("Interface", "mode:0001", "Out to lunch");
    EXPECT_EQ(ICQQueryModeName(&m_session, sizeof name, name), 6);
    EXPECT_STREQ(name, "Out to lunch");

    // The connecting flag takes precedence over both the mode and its custom name.
    m_session.flags = SF_CONNECTING;
    EXPECT_EQ(ICQQueryModeName(&m_session, sizeof name, name), 7);
    EXPECT_STREQ(name, "Connecting");
}

TEST_F(StatusModes, PageNamesComeFromInterfaceOrTheToolsTable) {
    char name[64];
    EXPECT_STREQ(ICQQueryModeText(&m_session, 0x20, sizeof name, name), "Free for chat");
    EXPECT_STREQ(ICQQueryModeText(&m_session, 0x777, sizeof name, name), "Offline");
    put("Interface", "mode:0013", "Do not disturb me please now");
    // The text is cut to 19 characters although the buffer has room for 63.
    EXPECT_STREQ(ICQQueryModeText(&m_session, 0x13, sizeof name, name), "Do not disturb me p");
}

TEST_F(StatusModes, LoadAndSaveFlagsThroughCheckBoxes) {
    telvo::platform::HeadlessControls controls(kPage);
    for (int id = 100; id < 107; ++id) controls.addControl(id);
    controls.addControl(110);
    put("Interface", "mode:0001", "Lunch");
    ICQDialogData data{};
    data.session = &m_session;

    put("12345", "SoundModes", std::to_string(0x10000000 | 0x80 | 0x21));
    ICQLoadModeFlags(kPage, 100, 110, "SoundModes", -1, &data);
    const char* names[] = {"Online", "Invisible", "DND", "Busy", "N/A", "Lunch", "Free for chat"};
    for (int position = 0; position < 7; ++position) {
        EXPECT_EQ(controls.text(100 + position), names[position]);
        // 0x21 is bits 0 and 5, so the boxes for Online and mode 1, here named "Lunch", are
        // checked.
        EXPECT_EQ(controls.checked(100 + position), position == 0 || position == 5) << position;
    }
    EXPECT_TRUE(controls.checked(110));

    // the extra modes' bits are not offered, so saving drops bit 7
    EXPECT_EQ(ICQSaveModeFlags(kPage, 100, 110, "SoundModes", &data), 0x10000021);
    EXPECT_EQ(get("12345", "SoundModes"), std::to_string(0x10000021));

    // The offline box is checked, but passing 0 as its id keeps it out of the result.
    controls.setChecked(110, true);
    EXPECT_EQ(ICQSaveModeFlags(kPage, 100, 0, "AUTOOPEN", &data), 0x21);  // no offline box

    // Without a stored value the default 0 applies, and loading must clear the boxes left checked
    // above.
    store().deleteKey("12345", "AAwayFlg");
    ICQLoadModeFlags(kPage, 100, 0, "AAwayFlg", 0, &data);
    for (int id = 100; id < 107; ++id) EXPECT_FALSE(controls.checked(id));
}

}  // namespace
