// The interface language: chosen from the setting or the locale, and its
// catalogues (Telvo's and Qt's own) installed for the whole process.
#pragma once

#include <functional>
#include <string>

#include <QString>

namespace telvo::platform {

inline constexpr char kLanguageApplication[] = "MAIN";
inline constexpr char kLanguageKey[] = "Language";
inline constexpr char kSystemLanguage[] = "system";

// The languages Telvo ships, English (the source) first.
const QStringList& shippedLanguages();

// The language for a setting of "system", "en", "de" or "ru": a shipped
// language as it stands, otherwise the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that names one (English when none does).
QString chooseLanguage(const QString& setting,
                       const std::function<std::string(const char*)>& environment);

// The folder of the .qm files: beside the program in a build, under the
// share folder when installed.
QString translationsFolder();

// Loads Telvo's and Qt's catalogues for language (replacing earlier ones) and
// routes the id tables through them. False when Telvo's catalogue is missing.
bool installTranslations(const QString& language, const QString& folder = translationsFolder());

}  // namespace telvo::platform
