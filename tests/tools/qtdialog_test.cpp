// The dialog helpers against real widgets found by their control ids.
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/qtcontrols.h"
#include "tools/kitfixture.h"

namespace {

// The number stands for the page: SetUp registers m_host under it, and the helpers are given this
// handle instead of a widget.
constexpr TelvoWindow kPage = 0x9100;

// Builds a page of real Qt widgets whose control ids match those the tests pass to the helpers.
// The helpers reach them through the registered host, while the tests read and change the same
// widgets through the member pointers.
class QtDialog : public KitFixture {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "tools_qt_test";
        static char* argv[] = {name, nullptr};
        // A process may hold one QApplication, so later suites reuse it. It keeps referring to
        // argc and argv, which is why they are static.
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    void SetUp() override {
        KitFixture::SetUp();
        m_data.session = &m_session;
        auto* layout = new QVBoxLayout(&m_page);
        // Adding a widget to the layout makes m_page its parent, so the page deletes it and the
        // member pointers own nothing.
        auto add = [&](QWidget* widget, int id) {
            telvo::platform::setControlId(widget, id);
            layout->addWidget(widget);
            return widget;
        };
        m_edit = static_cast<QLineEdit*>(add(new QLineEdit("template"), 10));
        // Ids run on from the first one: radio buttons 20 to 22, then check boxes 100 to 106. The
        // helpers get just the first id of a group.
        for (int i = 0; i < 3; ++i)
            m_radios[i] = static_cast<QRadioButton*>(add(new QRadioButton, 20 + i));
        for (int i = 0; i < 7; ++i)
            m_boxes[i] = static_cast<QCheckBox*>(add(new QCheckBox, 100 + i));
        m_offline = static_cast<QCheckBox*>(add(new QCheckBox, 110));
        m_list = static_cast<QListWidget*>(add(new QListWidget, 300));
        telvo::platform::registerControlHost(kPage, &m_host);
    }
    void TearDown() override {
        // The host must be unregistered while m_host still exists; members are destroyed after
        // TearDown.
        telvo::platform::unregisterControlHost(kPage);
        KitFixture::TearDown();
    }

    ICQDialogData m_data{};
    QWidget m_page;
    telvo::platform::QtControlHost m_host{&m_page};
    QLineEdit* m_edit = nullptr;
    QRadioButton* m_radios[3] = {};
    QCheckBox* m_boxes[7] = {};
    QCheckBox* m_offline = nullptr;
    QListWidget* m_list = nullptr;
};

TEST_F(QtDialog, TextAndRadioButtons) {
    ICQLoadDlgText(&m_data, kPage, 10, "SERVER");
    // With no SERVER key stored, the text already in the field stays.
    EXPECT_EQ(m_edit->text(), "template");
    put("12345", "SERVER", "h\xc3\xa9st");
    ICQLoadDlgText(&m_data, kPage, 10, "SERVER");
    EXPECT_EQ(m_edit->text(), QString::fromUtf8("h\xc3\xa9st"));
    m_edit->setText("typed");
    ICQSaveDlgText(&m_data, kPage, 10, "SERVER");
    EXPECT_EQ(get("12345", "SERVER"), "typed");

    // Entry i belongs to the button with id 20 + i, and -1 ends the table. The stored 3 is entry
    // 2, so button 22 is checked.
    const int16_t values[] = {1, 2, 3, -1};
    put("12345", "Radio", "3");
    ICQLoadRadioButton(&m_data, kPage, 20, "Radio", 1, values);
    EXPECT_TRUE(m_radios[2]->isChecked());
    // Radio buttons with the same parent exclude each other, so this also unchecks button 22;
    // entry 1 then gives 2.
    m_radios[1]->setChecked(true);
    EXPECT_EQ(ICQSaveRadioButton(&m_data, kPage, 20, "Radio", values), 2);
}

TEST_F(QtDialog, ModeFlagCheckBoxes) {
    // 0x5 sets bits 0 and 2, which check the first and third boxes; 0x10000000 belongs to the
    // separate offline box.
    put("12345", "SoundModes", std::to_string(0x10000000 | 0x5));
    ICQLoadModeFlags(kPage, 100, 110, "SoundModes", -1, &m_data);
    EXPECT_EQ(m_boxes[0]->text(), "Online");
    EXPECT_EQ(m_boxes[6]->text(), "Free for chat");
    EXPECT_TRUE(m_boxes[0]->isChecked());
    EXPECT_FALSE(m_boxes[1]->isChecked());
    EXPECT_TRUE(m_boxes[2]->isChecked());
    EXPECT_TRUE(m_offline->isChecked());
    m_boxes[0]->setChecked(false);
    EXPECT_EQ(ICQSaveModeFlags(kPage, 100, 110, "SoundModes", &m_data), 0x10000004);
}

TEST_F(QtDialog, CountryListWidget) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // helper reads it.
    std::ofstream(file("c.ini"))
        << "[country]\n\"Germany\" \"49\"\n\"Brazil\" \"55\"\n\"Austria\" \"43\"\n";
    put("MAIN", "CtryFile", file("c.ini"));
    put("db.12345", "Country", "55");
    EXPECT_EQ(ICQDlgLoadUserCountry(&m_data, kPage, 300, "Country"), 1);
    ASSERT_EQ(m_list->count(), 3);
    EXPECT_EQ(m_list->item(0)->text(), "Austria");
    // Sorting gives Austria, Brazil, Germany, so code 55 lands on row 1, which is also its row in
    // the file.
    EXPECT_EQ(m_list->currentRow(), 1);
    EXPECT_TRUE(m_list->isEnabled());
    // Row 2 is Germany after sorting but Austria in the file, so the code must come from the item
    // and not from the file's order.
    m_list->setCurrentRow(2);
    EXPECT_EQ(ICQDlgSaveUserCountry(&m_data, kPage, 300, "Country"), 49);
    EXPECT_EQ(get("db.12345", "Country.name"), "Germany");
}

}  // namespace
