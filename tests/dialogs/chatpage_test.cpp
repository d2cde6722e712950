// With the chat window library in the process, its page joins the notebook
// between the interface's pages and the user options, titled from its strings.
#include <QLabel>
#include <dlfcn.h>

#include "dialogfixture.h"

namespace telvo::test {
namespace {

using ChatPage = DialogTest;

TEST_F(ChatPage, JoinsTheNotebookWithItsOwnTitle) {
    const std::string library = std::string(std::getenv("TELVO_TEST_BIN")) + "/libtelvocht.so";
    ASSERT_NE(dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
    dialogs::OptionsNotebook* book = openNotebook();
    ASSERT_NE(book, nullptr);
    QStringList tabs;
    for (int i = 0; i < int(book->pages().size()); ++i) tabs << book->tabText(i);
    const int chat = int(tabs.indexOf("Chat"));
    ASSERT_GE(chat, 0) << tabs.join(",").toStdString();
    EXPECT_EQ(tabs[chat - 1], "Helpers");
    EXPECT_EQ(tabs[chat + 1], "Options");
    book->showPage(chat);
    EXPECT_EQ(book->findChild<QLabel*>("status")->text(), "Chat system configuration");
}

}  // namespace
}  // namespace telvo::test
