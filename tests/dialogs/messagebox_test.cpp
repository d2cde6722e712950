// Message boxes take caption and text from one string split at its first ".".
#include <QMessageBox>
#include <QTimer>

#include "dialogfixture.h"

namespace telvo::test {
namespace {

// The table pins the edge cases: "a.b.c" splits into "a" and "b.c", since later points stay in the
// text. A string without a point becomes all caption, and a trailing point leaves the text empty.
TEST(SplitTitle, CaptionBeforeTheFirstPointTextAfter) {
    struct Case {
        const char* title;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"Network.Server/Connection Configuration", "Network", "Server/Connection Configuration"},
        {"Address.", "Address", ""},
        {"Homepage", "Homepage", ""},
        {"a.b.c", "a", "b.c"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string caption, text;
        dialogs::splitTitle(c.title, caption, text);
        EXPECT_EQ(caption, c.caption) << c.title;
        EXPECT_EQ(text, c.text) << c.title;
    }
}

using MessageBoxTest = DialogTest;

TEST_F(MessageBoxTest, ShowsCaptionAndTextAndReturnsThePressedButton) {
    QString caption, text;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                caption = box->windowTitle();
                text = box->text();
                box->button(QMessageBox::No)->click();
            }
    });
    const int pressed =
        ICQMessageBox(session(), 0, ICQ_MODULE_KIT, 7510, ICQ_MB_YESNO | ICQ_MB_QUERY);
    EXPECT_EQ(pressed, ICQ_MBID_NO);
    EXPECT_EQ(caption, "Away");
    EXPECT_EQ(text, "Away messages/Away on lock-up");
}

}  // namespace
}  // namespace telvo::test
