// The logon dialog at the default font and at 16 pt in the language TELVO_TEST_LANGUAGE names: as a
// first start shows it (with the server field) and asked again after a
// refused password.
#include <cstdlib>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include "loader/logondialog.h"
#include "platform/translations.h"
#include "tests/access/layoutcheck.h"

namespace telvo::test {
namespace {

TEST(LogonLayout, FitsItsTexts) {
    application();
    const char* language = std::getenv("TELVO_TEST_LANGUAGE");
    if (language != nullptr && language[0] != 0) {
        ASSERT_TRUE(platform::installTranslations(QString::fromUtf8(language)))
            << "no catalogue for " << language;
    }
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSize(16);
    LayoutFaults faults;
    for (const QFont& font : {normal, large}) {
        QApplication::setFont(font);
        const std::string size = font == normal ? "default font" : "16 pt";
        loader::LogonParameters parameters;
        loader::LogonDialog dialog(&parameters);
        dialog.show();
        faults.collect(&dialog, "Logon (first start, " + size + "): ");
        if (font == normal)
            saveScreenshot(&dialog, "layout-logon-first-start.png");
        parameters.uin = "12345";
        loader::LogonDialog again(&parameters);
        again.askAgain(QCoreApplication::translate("CoreStrings", "Password rejected", "3012"));
        again.show();
        faults.collect(&again, "Logon (again, " + size + "): ");
        if (font == normal)
            saveScreenshot(&again, "layout-logon-again.png");
    }
    QApplication::setFont(normal);
    for (const std::string& fault : faults.faults()) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace telvo::test
