// The logon dialog at 16 pt in the language TELVO_TEST_LANGUAGE names: as a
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

TEST(LogonLayout, FitsItsTextsAtLargeSizes) {
    application();
    const char* language = std::getenv("TELVO_TEST_LANGUAGE");
    if (language != nullptr && language[0] != 0) {
        ASSERT_TRUE(platform::installTranslations(QString::fromUtf8(language)))
            << "no catalogue for " << language;
    }
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSize(16);
    QApplication::setFont(large);
    LayoutFaults faults;
    {
        loader::LogonParameters parameters;
        loader::LogonDialog dialog(&parameters);
        dialog.show();
        faults.collect(&dialog, "Logon (first start): ");
    }
    {
        loader::LogonParameters parameters;
        parameters.uin = "12345";
        loader::LogonDialog dialog(&parameters);
        dialog.askAgain(QCoreApplication::translate("CoreStrings", "Password rejected", "3012"));
        dialog.show();
        faults.collect(&dialog, "Logon (again): ");
    }
    QApplication::setFont(normal);
    for (const std::string& fault : faults.faults()) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace telvo::test
