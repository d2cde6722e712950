// Every window at the default font and at large text (16 pt), the whole
// screen at the scale the environment gives (2 in its second run), in the
// language TELVO_TEST_LANGUAGE
// names, loaded the way the program loads it: a text with less room than it
// needs, a control cut off or two on top of each other fails.
#include <cstdlib>

#include <QCheckBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/dialogwindow.h"
#include "gui/awaytextprompt.h"
#include "gui/codepagechoice.h"
#include "gui/connectionline.h"
#include "gui/conversationview.h"
#include "gui/keyboardhelp.h"
#include "gui/msgwindow.h"
#include "platform/translations.h"
#include "telvo/dialogs.h"
#include "tests/access/everywindow.h"
#include "tests/access/layoutcheck.h"

namespace telvo::test {
namespace {

constexpr int kLargePoints = 16;
// the font settings of the windows (main window, message window, chat, transfers)
constexpr int kFirstFontSetting = 6250;
constexpr int kLastFontSetting = 6255;

// The checker itself: each of these windows has the one kind of fault it must name.
TEST(LayoutCheck, FindsCutTextsOverlapsAndTitlesWithoutRoom) {
    application();
    struct Case {
        const char* fault;
        std::function<void(QWidget*)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"label narrower than its text",
         [](QWidget* w) { (new QLabel("A label with a long text", w))->setGeometry(5, 5, 40, 30); },
         "its text needs"},
        {"button narrower than its text",
         [](QWidget* w) { (new QPushButton("Show in folder", w))->setGeometry(5, 5, 30, 30); },
         "its text needs"},
        {"control past the window edge",
         [](QWidget* w) { (new QLineEdit(w))->setGeometry(150, 5, 100, 30); }, "window edge"},
        {"control cut by its frame",
         [](QWidget* w) {
             auto* frame = new QWidget(w);
             frame->setGeometry(0, 0, 60, 60);
             (new QLineEdit(frame))->setGeometry(10, 10, 100, 30);
         },
         "cut off by QWidget"},
        {"two controls on top of each other",
         [](QWidget* w) {
             (new QLabel("Nick:", w))->setGeometry(5, 5, 80, 30);
             (new QLineEdit(w))->setGeometry(50, 5, 100, 30);
         },
         "overlaps"},
        {"group title without room",
         [](QWidget* w) {
             (new QGroupBox("A group with a long title", w))->setGeometry(5, 5, 60, 80);
         },
         "its text needs"},
        {"tabs squeezed",
         [](QWidget* w) {
             auto* tabs = new QTabWidget(w);
             tabs->setElideMode(Qt::ElideRight);
             tabs->setUsesScrollButtons(false);
             for (const char* title : {"Allgemein", "Verbindung", "Erweitert"})
                 tabs->addTab(new QWidget, title);
             tabs->setGeometry(5, 5, 120, 80);
         },
         "has no room"},
        {"column narrower than its title",
         [](QWidget* w) {
             auto* list = new QTreeWidget(w);
             list->setHeaderLabels({"Autorisierung", "E-Mail"});
             list->setColumnWidth(0, 30);
             list->setGeometry(5, 5, 190, 100);
         },
         "column"},
        {"combo box narrower than its choice",
         [](QWidget* w) {
             auto* combo = new QComboBox(w);
             combo->addItem("Systemsprache verwenden");
             combo->setGeometry(5, 5, 60, 30);
         },
         "its text needs"},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(200, 120);
        c.build(&window);
        window.show();
        pump();
        const std::vector<std::string> faults = layoutFaults(&window);
        ASSERT_FALSE(faults.empty()) << c.fault;
        for (const std::string& fault : faults)
            EXPECT_NE(fault.find(c.expected), std::string::npos) << c.fault << ": " << fault;
    }
    // and a window laid out by its layout has none
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("Ein Etikett mit einem langen Text"));
    layout->addWidget(new QPushButton("Im Ordner zeigen"));
    auto* box = new QGroupBox("Eine Gruppe");
    (new QVBoxLayout(box))->addWidget(new QCheckBox("Beim Start anmelden"));
    layout->addWidget(box);
    window.show();
    pump();
    EXPECT_EQ(layoutFaults(&window), std::vector<std::string>{});
}

// "Options [Network]: " as options-network.
std::string pictureName(const std::string& where) {
    QString name = QString::fromStdString(where).toLower();
    name.replace(QRegularExpression("[^\\w]+", QRegularExpression::UseUnicodePropertiesOption),
                 "-");
    while (name.endsWith('-')) name.chop(1);
    return name.toStdString();
}

// The parameter is the font size, 0 for the default font.
class Layout : public EveryWindowTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        EveryWindowTest::SetUp();
        // dates and numbers as a user of the language sees them
        m_locale = QLocale();
        if (const char* language = std::getenv("TELVO_TEST_LANGUAGE"); language && language[0])
            QLocale::setDefault(QLocale(QString::fromUtf8(language)));
        m_font = QApplication::font();
        // at the default font, a picture of every window and page for reviewers
        if (GetParam() == 0)
            m_faults.onShown = [](QWidget* window, const std::string& where) {
                saveScreenshot(window, "layout-" + pictureName(where) + ".png");
            };
        if (GetParam() == 0)
            return;
        QFont large = m_font;
        large.setPointSize(GetParam());
        QApplication::setFont(large);
        // the windows that take their font from the settings get large ones too
        for (int id = kFirstFontSetting; id <= kLastFontSetting; ++id)
            fixture->setUserKey(("font:" + std::to_string(id)).c_str(),
                                std::to_string(GetParam()) + ".Sans");
    }
    void TearDown() override {
        QLocale::setDefault(m_locale);  // before the fixture puts back its own
        EveryWindowTest::TearDown();
        QApplication::setFont(m_font);
    }

    // Every page of the window, its notebook pages included.
    void check(const std::string& name, QWidget* window) {
        ++m_windows;
        if (auto* message = dynamic_cast<gui::MessageWindow*>(window))
            pumpUntil([&] {
                return message->conversationView() == nullptr ||
                       message->conversationView()->loaded();
            });
        if (auto* menu = dynamic_cast<gui::PopupMenu*>(window)) {
            // a drawn menu: each row holds its whole text
            const QFontMetrics metrics(menu->font());
            for (int i = 0; i < menu->shownCount(); ++i) {
                const gui::PopupMenu::Item* item = menu->shownItem(i);
                const QRect row = menu->itemRect(item);
                const int need = metrics.horizontalAdvance(item->visible);
                if (row.width() < need || !menu->rect().contains(row))
                    ADD_FAILURE() << name << ": row '" << item->visible.toStdString() << "' is "
                                  << row.width() << " wide, its text needs " << need;
            }
        }
        if (auto* book = dynamic_cast<dialogs::OptionsNotebook*>(window)) {
            for (int i = 0; i < int(book->pages().size()); ++i) {
                book->showPage(i);
                m_faults.collectEveryTab(window,
                                         name + " [" + book->tabText(i).toStdString() + "]: ");
            }
            return;
        }
        m_faults.collectEveryTab(window, name + ": ");
    }
    WindowVisitor checker() {
        return [this](const std::string& name, QWidget* window) { check(name, window); };
    }

    // The window of type W that open() shows, checked and closed.
    template <typename W>
    void checkOpened(
        const std::string& name, const std::function<void()>& open,
        const std::function<bool(W*)>& wanted = [](W*) { return true; }) {
        open();
        W* found = nullptr;
        pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = dynamic_cast<W*>(w); m && m->isVisible() && wanted(m))
                    found = m;
            return found != nullptr;
        });
        ASSERT_NE(found, nullptr) << name;
        show(checker(), name, found);
    }

    // The windows beyond the ones every accessibility test opens: prompts,
    // questions and the smaller dialogs.
    void checkTheOtherWindows() {
        checkOpened<gui::AwayTextPrompt>("Away text prompt",
                                         [&] { main->menuCommand(6, nullptr); });
        static const char tag[] = "CONTACT";
        checkOpened<QMessageBox>(
            "Alert box",
            [&] {
                platform::postMessage(main->handle(), UM_WARNING, (158 << 16) | 6,
                                      reinterpret_cast<TelvoParam>(tag));
            },
            [](QMessageBox* box) { return box->detailedText().contains("CONTACT"); });
        checkOpened<QDialog>(
            "Keyboard", [&] { gui::showKeyboardHelp(main); },
            [](QDialog* d) { return d->objectName() == "keyboardHelp"; });
        checkOpened<QInputDialog>("Code page of contact", [&] {
            gui::chooseContactCodepage(main, fixture->session, 3001);
        });
        checkOpened<QInputDialog>("Code page that carries the text", [&] {
            EXPECT_TRUE(gui::askForCarryingCodepage(main, fixture->session, 3001,
                                                    "Привет, как дела?", [](int) {}));
        });
        checkOpened<QMessageBox>(
            "Delete contact",
            [&] {
                main->list()->select(0);
                main->menuCommand(1017, nullptr);
            },
            [](QMessageBox* box) { return box->property("telvoConfirm").toInt() == 1017; });
        checkOpened<dialogs::DialogWindow>("Debug modes",
                                           [&] { ICQChkKbrd(fixture->session, 0, 0x1C00); });
        checkOpened<dialogs::DialogWindow>(
            "Colour", [&] { ICQSelectColor(main->handle(), fixture->session, CHATWIN_BGCOLOUR); });

        // a receiving transfer that meets a file of that name
        auto transfer = transferRecord(FILE_RECEIVING, "holiday-photos.tar", 3, 7'340'032);
        TelvoWindow handle = ICQOpenTransferWin(fixture->session, transfer.get());
        auto* files = dynamic_cast<chatwin::TransferWindow*>(gui::QtWindow::fromHandle(handle));
        ASSERT_NE(files, nullptr);
        postText(handle, UM_FILENAME, transfer.get(), "holiday-photos.tar");
        platform::postMessage(handle, UM_FILEEXISTS, reinterpret_cast<TelvoParam>(transfer.get()),
                              0);
        ASSERT_TRUE(pumpUntil([&] { return files->question() != nullptr; }));
        check("File exists", files->question());
        files->close();
        pump();

        // the main window while it connects: the line under the list and the mode button
        fixture->session->flags.fetch_and(~uint32_t(SF_LOGGED_ON));
        fixture->session->flags.fetch_or(SF_CONNECTING);
        main->show();
        main->connectionLine()->setSession(fixture->session);
        main->connectionLine()->refresh();
        pump();
        ASSERT_TRUE(main->connectionLine()->isVisible());
        check("Main window (connecting)", main);
    }

    QFont m_font;
    QLocale m_locale;
    LayoutFaults m_faults;
    int m_windows = 0;
};

TEST_P(Layout, EveryWindowFitsItsTexts) {
    const char* language = std::getenv("TELVO_TEST_LANGUAGE");
    if (language != nullptr && language[0] != 0) {
        ASSERT_TRUE(platform::installTranslations(QString::fromUtf8(language)))
            << "no catalogue for " << language << " in "
            << platform::translationsFolder().toStdString();
    }
    visitEveryWindow(checker());
    checkTheOtherWindows();
    EXPECT_GE(m_windows, 28);
    for (const std::string& fault : m_faults.faults()) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Fonts, Layout, ::testing::Values(0, kLargePoints),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("DefaultFont")
                                                    : std::to_string(info.param) + "pt";
                         });

}  // namespace
}  // namespace telvo::test
