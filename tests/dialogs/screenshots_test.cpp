// Writes pictures of every notebook page and of the About box to
// build/screenshots/ for reviewers.
#include <QDialog>
#include <QTimer>

#include "dialogfixture.h"

namespace telvo::test {
namespace {

using Screenshots = DialogTest;

void save(QWidget* widget, const std::string& name) {
    const std::filesystem::path file = screenshotFolder() / name;
    EXPECT_TRUE(widget->grab().save(QString::fromStdString(file.string()), "PNG")) << file;
}

std::string fileName(QString tab) {
    tab.replace('/', '-');
    return "options-" + tab.toLower().toStdString() + ".png";
}

TEST_F(Screenshots, NotebookPagesAndAboutBox) {
    fixture->setUserKey("NICK", "Alice");
    fixture->setUserKey("msg:0001", "Out for lunch, back at two.");
    dialogs::OptionsNotebook* book = openNotebook();
    ASSERT_NE(book, nullptr);
    book->resize(820, 560);
    for (int i = 0; i < int(book->pages().size()); ++i) {
        book->showPage(i);
        pump();
        save(book, fileName(book->tabText(i)));
    }
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
                save(dialog, "about-box.png");
                dialog->accept();
            }
    });
    ICQAboutBox(session(), book->handle());
}

}  // namespace
}  // namespace telvo::test
