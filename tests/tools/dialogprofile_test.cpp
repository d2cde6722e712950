/*
 * Checks the helpers that move dialog controls to and from the profile, for text fields and for
 * groups of radio buttons. Each test adds controls to a headless window, calls a load or save
 * helper with that window's handle, and then looks at the controls or at the profile. The helpers
 * find the session through m_data and the controls through kDialog, so both are set up first.
 */
#include "platform/headlesscontrols.h"
#include "tools/kitfixture.h"

namespace {

constexpr TelvoWindow kDialog = 0x5100;

class DialogProfile : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_data.session = &m_session;
    }
    ICQDialogData m_data{};
    telvo::platform::HeadlessControls m_controls{kDialog};
};

TEST_F(DialogProfile, LoadTextKeepsTemplateWhileUnset) {
    m_controls.addControl(10, "template");
    ICQLoadDlgText(&m_data, kDialog, 10, "SERVER");
    EXPECT_EQ(m_controls.text(10), "template");
    put("12345", "SERVER", "login.example");
    ICQLoadDlgText(&m_data, kDialog, 10, "SERVER");
    EXPECT_EQ(m_controls.text(10), "login.example");
}

TEST_F(DialogProfile, SaveTextTakesAtMost254BytesWholeCharacters) {
    // The two bytes of the accented letter are bytes 254 and 255. A plain cut at 254 would keep
    // half of it, so the stored text ends at 253.
    m_controls.addControl(10, std::string(253, 'a') + "\xc3\xa9" + "tail");  // é across the limit
    const char* written = ICQSaveDlgText(&m_data, kDialog, 10, "Text");
    EXPECT_EQ(written, m_data.buffer);
    EXPECT_EQ(get("12345", "Text"), std::string(253, 'a'));

    m_controls.setText(10, "");
    ICQSaveDlgText(&m_data, kDialog, 10, "Text");
    EXPECT_EQ(get("12345", "Text"), "");  // emptied control stores the empty text
}

TEST_F(DialogProfile, RadioButtonsMapValuesToConsecutiveIds) {
    // Values pair with control ids by position and -1 ends the list: id 20 stands for 4, id 21 for
    // 0x13 (stored as "19") and id 22 for 300.
    const int16_t values[] = {4, 0x13, 300, -1};
    for (int id = 20; id < 23; ++id) m_controls.addControl(id);

    ICQLoadRadioButton(&m_data, kDialog, 20, "Radio", 300, values);  // absent: the default
    EXPECT_TRUE(m_controls.checked(22));
    // Unchecked by hand, because the loop below expects all three buttons to be off when no value
    // matches.
    m_controls.setChecked(22, false);

    put("12345", "Radio", "19");
    ICQLoadRadioButton(&m_data, kDialog, 20, "Radio", 4, values);
    EXPECT_TRUE(m_controls.checked(21));

    m_controls.setChecked(21, false);
    put("12345", "Radio", "7");  // matches nothing: no button touched
    ICQLoadRadioButton(&m_data, kDialog, 20, "Radio", 4, values);
    for (int id = 20; id < 23; ++id) EXPECT_FALSE(m_controls.checked(id));

    EXPECT_EQ(ICQSaveRadioButton(&m_data, kDialog, 20, "Radio", values), -1);
    EXPECT_EQ(get("12345", "Radio"), "7");  // unchanged

    m_controls.setChecked(22, true);
    EXPECT_EQ(ICQSaveRadioButton(&m_data, kDialog, 20, "Radio", values), 300);
    EXPECT_EQ(get("12345", "Radio"), "300");
}

TEST_F(DialogProfile, NullBlockOrUnknownControlIsHarmless) {
    ICQLoadDlgText(nullptr, kDialog, 10, "X");
    EXPECT_STREQ(ICQSaveDlgText(nullptr, kDialog, 10, "X"), "");
    put("12345", "X", "v");
    ICQLoadDlgText(&m_data, kDialog, 99, "X");  // no such control
    EXPECT_STREQ(ICQSaveDlgText(&m_data, kDialog, 99, "X"), "");
    EXPECT_EQ(ICQSaveRadioButton(&m_data, kDialog, 20, "X", nullptr), -1);
}

}  // namespace
