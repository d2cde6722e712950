/*
 * Exercises the free functions that read and change controls by window handle and control id, with
 * an in-memory host behind them. The fixture ties the host to a recording window's handle, and the
 * free functions find it through that handle. Some checks ask the host directly, which shows what
 * arrived there independently of the lookup.
 */
#include "platform/controls.h"

#include <cstring>
#include <gtest/gtest.h>

#include "platform/headlesscontrols.h"
#include "platform/recordingwindow.h"

namespace telvo::platform {
namespace {

constexpr int kEdit = 101, kCheck = 102, kList = 103, kSlider = 104, kMissing = 999;

class HeadlessControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // kMissing is left out on purpose, so it serves as an id the host does not know.
        for (int id : {kEdit, kCheck, kList, kSlider}) m_controls.addControl(id);
    }
    TelvoWindow w() const { return m_window.handle(); }

    RecordingWindow m_window;
    // Must stay below m_window: members are built in order of declaration, and this one needs the
    // window's handle.
    HeadlessControls m_controls{m_window.handle()};
};

TEST_F(HeadlessControlsTest, TextEnabledAndCheckedRoundTrip) {
    setControlText(w(), kEdit, "h\xC3\xA9llo");
    EXPECT_EQ(controlText(w(), kEdit), "h\xC3\xA9llo");
    EXPECT_EQ(m_controls.setTextCount(kEdit), 1);
    EXPECT_TRUE(controlEnabled(w(), kEdit));
    setControlEnabled(w(), kEdit, false);
    EXPECT_FALSE(controlEnabled(w(), kEdit));
    setControlChecked(w(), kCheck, true);
    EXPECT_TRUE(controlChecked(w(), kCheck));
    EXPECT_TRUE(hasControl(w(), kEdit));
}

TEST_F(HeadlessControlsTest, MissingControlOrHostAnswersEmpty) {
    setControlText(w(), kMissing, "x");
    EXPECT_EQ(controlText(w(), kMissing), "");
    EXPECT_FALSE(controlEnabled(w(), kMissing));
    EXPECT_EQ(controlSelectedItem(w(), kMissing), -1);
    EXPECT_EQ(insertControlItem(w(), kMissing, "a", 1, false), -1);
    // Neither 0 nor 12345678 is the handle of the fixture's window, so these calls find no host,
    // whereas the ones above find the host but not the control.
    EXPECT_EQ(controlText(0, kEdit), "");
    EXPECT_EQ(controlItemCount(12345678, kList), 0);
    EXPECT_FALSE(hasControl(w(), kMissing));
}

TEST_F(HeadlessControlsTest, SortedInsertKeepsValuesAndInsertionOrderOfEqualTexts) {
    // The result is the index where the item landed: "m" goes into an empty list at 0, "c" before
    // it at 0, and "x" behind both at 2.
    EXPECT_EQ(insertControlItem(w(), kList, "m", 1, true), 0);
    EXPECT_EQ(insertControlItem(w(), kList, "c", 2, true), 0);
    EXPECT_EQ(insertControlItem(w(), kList, "x", 3, true), 2);
    EXPECT_EQ(insertControlItem(w(), kList, "m", 4, true), 2);   // after the first "m"
    EXPECT_EQ(insertControlItem(w(), kList, "a", 5, false), 4);  // unsorted: at the end
    const char* texts[] = {"c", "m", "m", "x", "a"};
    intptr_t values[] = {2, 1, 4, 3, 5};
    ASSERT_EQ(controlItemCount(w(), kList), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(controlItemText(w(), kList, i), texts[i]);
        EXPECT_EQ(controlItemValue(w(), kList, i), values[i]);
    }
    // One past the end and one before the start: both are answered with an empty value and do not
    // fail.
    EXPECT_EQ(controlItemText(w(), kList, 5), "");
    EXPECT_EQ(controlItemValue(w(), kList, -1), 0);
}

TEST_F(HeadlessControlsTest, SelectionFollowsItsItemAndClears) {
    insertControlItem(w(), kList, "b", 1, true);
    insertControlItem(w(), kList, "d", 2, true);
    EXPECT_EQ(controlSelectedItem(w(), kList), -1);
    selectControlItem(w(), kList, 1);
    // The list becomes a, b, d, so the selected item moves from index 1 to 2 and the selection has
    // to move with it.
    insertControlItem(w(), kList, "a", 3, true);  // goes before the selected "d"
    EXPECT_EQ(controlSelectedItem(w(), kList), 2);
    // An index outside the list clears the selection; it does not leave the old one standing.
    selectControlItem(w(), kList, 7);
    EXPECT_EQ(controlSelectedItem(w(), kList), -1);
    // Selects a real item first, so that the -1 below comes from the deletion and not from the
    // clearing above.
    selectControlItem(w(), kList, 0);
    deleteAllControlItems(w(), kList);
    EXPECT_EQ(controlItemCount(w(), kList), 0);
    EXPECT_EQ(controlSelectedItem(w(), kList), -1);
}

TEST_F(HeadlessControlsTest, SliderClampsToItsRange) {
    m_controls.setSliderRange(kSlider, 0, 10);
    setControlSliderPosition(w(), kSlider, 7);
    EXPECT_EQ(controlSliderPosition(w(), kSlider), 7);
    setControlSliderPosition(w(), kSlider, 70);
    EXPECT_EQ(controlSliderPosition(w(), kSlider), 10);
}

TEST_F(HeadlessControlsTest, CopiedTextIsCutAtACharacterBoundaryAndTerminated) {
    setControlText(w(), kEdit,
                   "ab\xC3\xA9"
                   "cd");  // "abécd": é is two bytes
    // The size includes the terminator. Size 4 leaves room for three bytes, which would end in the
    // first half of é, so the copy falls back to "ab"; size 5 has room for both halves.
    struct Case {
        size_t size;
        const char* expected;
    } cases[] = {{1, ""},
                 {3, "ab"},
                 {4, "ab"},
                 {5, "ab\xC3\xA9"},
                 {64,
                  "ab\xC3\xA9"
                  "cd"}};
    for (const Case& c : cases) {
        char buffer[64];
        // Without this fill, a missing terminator could go unnoticed because the buffer might
        // happen to hold a zero there.
        std::memset(buffer, 'Z', sizeof buffer);
        size_t copied = copyControlText(w(), kEdit, buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
        EXPECT_EQ(copied, std::strlen(c.expected));
    }
    char untouched = 'Z';
    // With size 0 there is no room even for the terminator, so nothing may be written.
    EXPECT_EQ(copyControlText(w(), kEdit, &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'Z');
}

TEST_F(HeadlessControlsTest, UnregisteredHostIsNoLongerReached) {
    setControlText(w(), kEdit, "before");
    unregisterControlHost(w());
    EXPECT_EQ(controlHost(w()), nullptr);
    setControlText(w(), kEdit, "after");
    // Asks the host object itself, since the free functions can no longer reach it.
    EXPECT_EQ(m_controls.text(kEdit), "before");
}

}  // namespace
}  // namespace telvo::platform
