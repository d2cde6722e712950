// Where the file selection starts and which folder it remembers.
#include "dialogs/selectfile.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogfixture.h"
#include "platform/profile/profilestore.h"

namespace telvo::test {
namespace {

// The fixture builds the least that the file selection needs: a page with one edit field, 103, and
// a data block with the window name "Config". That name is also the key under "FileDLG" where the
// last folder is kept, so the tests can set it or read it back directly.
class SelectFile : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The base class has to be set up first, because the session and the profile used below
        // come from it.
        m_page = std::make_unique<dialogs::DialogWindow>();
        m_edit = new QLineEdit;
        gui::setControlId(m_edit, 103);
        (new QVBoxLayout(m_page.get()))->addWidget(m_edit);
        m_data.session = session();
        m_data.profile = fixture->profile();
        std::strcpy(m_data.windowName, "Config");
    }
    void TearDown() override {
        // The page goes before the session and profile it was set up with. It owns the edit field
        // through its layout, so m_edit must not be used or deleted after this.
        m_page.reset();
        DialogTest::TearDown();
    }
    std::string fileDlg() {
        auto value = platform::profileStore(fixture->profile())->read("FileDLG", "Config");
        return value ? *value : "<unset>";
    }

    std::unique_ptr<dialogs::DialogWindow> m_page;
    QLineEdit* m_edit = nullptr;
    ICQDialogData m_data{};
};

// The three sources are added from the weakest to the strongest: data folder, remembered folder,
// text of the control. Each step leaves the earlier ones in place, so it also shows which source
// wins.
TEST_F(SelectFile, StartsFromTheControlThenTheLastFolderThenTheDataFolder) {
    const std::string data = fixture->folder().path() + "/";
    EXPECT_EQ(dialogs::initialFileName(m_page->handle(), 103, &m_data, "Sounds/*.wav"),
              data + "Sounds/*.wav");
    EXPECT_EQ(dialogs::initialFileName(m_page->handle(), 103, &m_data, nullptr),
              data + "Sounds/*.wav");
    fixture->setKey("FileDLG", "Config", "/music/");
    EXPECT_EQ(dialogs::initialFileName(m_page->handle(), 103, &m_data, "*.wav"), "/music/*.wav");
    m_edit->setText("/snd/ring.wav");
    EXPECT_EQ(dialogs::initialFileName(m_page->handle(), 103, &m_data, "*.wav"), "/snd/ring.wav");
}

TEST_F(SelectFile, RemembersOnlyAPathWithAFolder) {
    // Without a slash there is no folder to keep: the call returns false and the key stays unset.
    EXPECT_FALSE(dialogs::rememberFolder(&m_data, "ring.wav"));
    EXPECT_EQ(fileDlg(), "<unset>");
    EXPECT_TRUE(dialogs::rememberFolder(&m_data, "/home/a/sounds/ring.wav"));
    // What is kept reaches up to and including the last slash, the form that initialFileName()
    // expects.
    EXPECT_EQ(fileDlg(), "/home/a/sounds/");
    m_data.windowName[0] = 0;  // pages of a window without a name remember nothing
    EXPECT_FALSE(dialogs::rememberFolder(&m_data, "/tmp/x.wav"));
}

}  // namespace
}  // namespace telvo::test
