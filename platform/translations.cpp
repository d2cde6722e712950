#include "platform/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/texttranslator.h"
#include "telvo/installlayout.h"

namespace telvo::platform {

namespace {

QTranslator* g_telvo = nullptr;
QTranslator* g_qt = nullptr;

// "de_DE.UTF-8", "ru_RU@euro" or "de" give the language code before any of "_.@".
QString languageCode(const QString& locale) {
    QString code = locale.section(QLatin1Char('_'), 0, 0)
                       .section(QLatin1Char('.'), 0, 0)
                       .section(QLatin1Char('@'), 0, 0);
    return code.toLower();
}

std::string fromQt(const char* context, const char* source, const char* id) {
    // no catalogue for this text gives back the source; the caller keeps its own copy then
    const QString text = QCoreApplication::translate(context, source, id);
    if (text == QLatin1String(source))
        return {};
    return text.toStdString();
}

void removeTranslator(QTranslator*& translator) {
    if (translator == nullptr)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

// Until a language is chosen, English is: its catalogue gives the plural forms.
void installEnglish() {
    installTranslations(shippedLanguages().first());
}
Q_COREAPP_STARTUP_FUNCTION(installEnglish)

}  // namespace

const QStringList& shippedLanguages() {
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("de"),
                                       QStringLiteral("ru")};
    return languages;
}

QString chooseLanguage(const QString& setting,
                       const std::function<std::string(const char*)>& environment) {
    const QString wanted = setting.trimmed().toLower();
    if (shippedLanguages().contains(wanted))
        return wanted;
    // LANGUAGE is a list of preferences; the first shipped one wins, and a
    // list without one leaves the choice to the locale variables
    for (const QString& entry :
         QString::fromStdString(environment("LANGUAGE")).split(QLatin1Char(':'))) {
        const QString code = languageCode(entry);
        if (shippedLanguages().contains(code))
            return code;
    }
    // the first locale variable that is set decides, as the C library does
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = environment(name);
        if (value.empty())
            continue;
        const QString code = languageCode(QString::fromStdString(value));
        return shippedLanguages().contains(code) ? code : shippedLanguages().first();
    }
    return shippedLanguages().first();
}

QString translationsFolder() {
    const QString programs = QCoreApplication::applicationDirPath();
    const QString beside = programs + QStringLiteral("/translations");
    if (QDir(beside).exists())
        return beside;
    return QDir::cleanPath(programs + QStringLiteral("/" TELVO_BIN_TO_DATA "/translations"));
}

bool installTranslations(const QString& language, const QString& folder) {
    setTextTranslator(nullptr);
    removeTranslator(g_telvo);
    removeTranslator(g_qt);
    // English is the source; its catalogue only holds the plural forms
    const bool english = language == shippedLanguages().first();

    g_telvo = new QTranslator;
    if (!g_telvo->load(QStringLiteral("telvo_") + language, folder)) {
        removeTranslator(g_telvo);
        // half a language is worse than none: Qt's buttons stay English too
        if (!english)
            installTranslations(shippedLanguages().first(), folder);
        return false;
    }
    QCoreApplication::installTranslator(g_telvo);
    if (english)
        return true;
    g_qt = new QTranslator;
    if (g_qt->load(QStringLiteral("qtbase_") + language,
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(g_qt);
    else
        removeTranslator(g_qt);
    setTextTranslator(&fromQt);
    return true;
}

}  // namespace telvo::platform
