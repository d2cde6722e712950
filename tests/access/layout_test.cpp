// Every window at large text (16 pt, and the whole screen at the scale the
// environment gives, 2 in its second run) in the language the environment
// names: a widget whose text needs more room than it was given fails.
//
// TELVO_TEST_LANGUAGE=de loads telvo_de.qm from TELVO_TRANSLATIONS_DIR (or
// bin/translations of the build); unset, the windows show their own texts.
#include <cstdlib>
#include <filesystem>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTranslator>

#include "gui/imagebutton.h"
#include "tests/access/everywindow.h"

namespace telvo::test {
namespace {

constexpr int kLargePoints = 16;
// the font settings of the windows (main window, message window, chat, transfers)
constexpr int kFirstFontSetting = 6250;
constexpr int kLastFontSetting = 6255;

// The translation of the language asked for, or a failure naming what is missing.
bool loadLanguage(QTranslator& translator, std::string& problem) {
    const char* language = std::getenv("TELVO_TEST_LANGUAGE");
    if (language == nullptr || language[0] == 0 || std::string(language) == "en")
        return true;
    std::filesystem::path folder;
    if (const char* dir = std::getenv("TELVO_TRANSLATIONS_DIR"))
        folder = dir;
    else if (const char* bin = std::getenv("TELVO_TEST_BIN"))
        folder = std::filesystem::path(bin) / "translations";
    const std::string file = (folder / (std::string("telvo_") + language + ".qm")).string();
    if (!translator.load(QString::fromStdString(file))) {
        problem = "no translation " + file;
        return false;
    }
    QCoreApplication::installTranslator(&translator);
    return true;
}

// What the widget shows as text, empty for one that shows none.
QString shownText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->pixmap().isNull() ? label->text() : QString();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* image = dynamic_cast<const gui::ImageButton*>(w))
        return image->label();
    return {};
}

std::string describe(const QWidget* w) {
    std::string text = w->metaObject()->className();
    const QVariant id = w->property("controlId");
    if (id.isValid())
        text += " #" + std::to_string(id.toInt());
    return text + " '" + shownText(w).toStdString() + "'";
}

// The room the widget's text needs: the text itself with what the style draws
// around it (a check box's box, a button's margins), not the style's taste in
// minimum widths.
QSize textNeed(const QWidget* w, bool& checkWidth) {
    const QFontMetrics metrics(w->font());
    const QString text = shownText(w).remove('&');
    checkWidth = true;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || Qt::mightBeRichText(label->text())) {
            checkWidth = false;
            return {0, label->wordWrap() ? label->heightForWidth(label->width()) : 0};
        }
        const QMargins margins = label->contentsMargins();
        return {metrics.horizontalAdvance(text) + margins.left() + margins.right(),
                metrics.height() + margins.top() + margins.bottom()};
    }
    if (qobject_cast<const QPushButton*>(w) != nullptr) {
        // the text is drawn inside the button's frame
        const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        return {metrics.horizontalAdvance(text) + 2 * frame, metrics.height()};
    }
    // check boxes, radio buttons and the drawn buttons measure just their content
    return w->sizeHint();
}

// Every shown widget with text: its size is at least what its text needs.
void checkFits(const std::string& name, QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window || shownText(w).trimmed().isEmpty())
            continue;
        bool checkWidth = true;
        const QSize need = textNeed(w, checkWidth);
        const QSize has = w->size();
        EXPECT_TRUE((!checkWidth || has.width() >= need.width()) && has.height() >= need.height())
            << name << ": " << describe(w) << " is " << has.width() << "x" << has.height()
            << ", its text needs " << need.width() << "x" << need.height();
        // nor may it stick out of its window
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), has);
        EXPECT_TRUE(window->rect().contains(inWindow))
            << name << ": " << describe(w) << " is cut off by the window edge";
    }
}

class Layout : public EveryWindowTest {
  protected:
    void SetUp() override {
        EveryWindowTest::SetUp();
        m_font = QApplication::font();
        QFont large = m_font;
        large.setPointSize(kLargePoints);
        QApplication::setFont(large);
        // the windows that take their font from the settings get large ones too
        for (int id = kFirstFontSetting; id <= kLastFontSetting; ++id)
            fixture->setUserKey(("font:" + std::to_string(id)).c_str(),
                                std::to_string(kLargePoints) + ".Sans");
    }
    void TearDown() override {
        EveryWindowTest::TearDown();
        QApplication::setFont(m_font);
        QCoreApplication::removeTranslator(&m_translator);
    }

    QTranslator m_translator;
    QFont m_font;
};

TEST_F(Layout, EveryWindowFitsItsTextsAtLargeSizes) {
    std::string problem;
    ASSERT_TRUE(loadLanguage(m_translator, problem)) << problem;
    int windows = 0;
    visitEveryWindow([&](const std::string& name, QWidget* window) {
        ++windows;
        pump();
        checkFits(name, window);
    });
    EXPECT_GE(windows, 19);
}

}  // namespace
}  // namespace telvo::test
