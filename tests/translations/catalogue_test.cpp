// The shipped catalogues: every text translated, nothing a translator could
// have broken (placeholders, the key before a full stop), every table entry
// where the tables look for it.
#include <gtest/gtest.h>
#include <map>
#include <set>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include "telvo/strings.h"

namespace {

struct Entry {
    QString context, source, comment;
    QStringList translations;  // one, or one per plural form
    QString type;              // "unfinished", "vanished", "obsolete" or empty
    bool numerus = false;
};

std::vector<Entry> readCatalogue(const QString& path) {
    std::vector<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("name"))
            context = xml.readElementText();
        else if (name == QLatin1String("message"))
            entry = Entry{
                context, {},
                {},      {},
                {},      xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
        else if (name == QLatin1String("source"))
            entry.source = xml.readElementText();
        else if (name == QLatin1String("comment"))
            entry.comment = xml.readElementText();
        else if (name == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // plural forms sit in their own elements; a plain text has none
            QString text;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    entry.translations << xml.readElementText();
                else if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
            }
            if (entry.translations.isEmpty())
                entry.translations << text;
            entries.push_back(entry);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

QString catalogue(const char* language) {
    return QString::fromUtf8(qgetenv("TELVO_SOURCE_DIR")) + "/translations/telvo_" + language +
           ".ts";
}

// %1, %n, %s, %d, %04x, ... in the order-free form a translation may use
std::multiset<QString> placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("%(?:\\d+|n|s|d|0?\\d*x)"));
    std::multiset<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
}

// "S0010.", "866." or "Network." before the first full stop: the caller splits there
QString keyBeforeStop(const Entry& e) {
    static const QRegularExpression coded(QStringLiteral("^(?:[A-Za-z]\\d{4}|\\d+)\\."));
    const auto match = coded.match(e.source);
    return match.hasMatch() ? match.captured() : QString();
}

std::string where(const Entry& e) {
    return (e.context + (e.comment.isEmpty() ? "" : " id " + e.comment) + " \"" + e.source + "\"")
        .toStdString();
}

class Catalogue : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(Catalogue, EveryTextIsTranslatedWhole) {
    const auto [language, pluralForms] = GetParam();
    const std::vector<Entry> entries = readCatalogue(catalogue(language));
    ASSERT_GT(entries.size(), 300u) << "no catalogue read for " << language;
    std::string problems;
    for (const Entry& e : entries) {
        if (!e.type.isEmpty())
            problems += where(e) + ": " + e.type.toStdString() + "\n";
        if (e.numerus && e.translations.size() != pluralForms)
            problems += where(e) + ": wants " + std::to_string(pluralForms) + " plural forms\n";
        for (const QString& t : e.translations) {
            if (t.trimmed().isEmpty()) {
                problems += where(e) + ": not translated\n";
                continue;
            }
            if (placeholders(t) != placeholders(e.source))
                problems += where(e) + ": placeholders differ in \"" + t.toStdString() + "\"\n";
            const QString key = keyBeforeStop(e);
            if (!key.isEmpty() && !t.startsWith(key))
                problems += where(e) + ": must begin with \"" + key.toStdString() + "\"\n";
            // tab texts and captions end at the first full stop ("Tab.Title", not "More...")
            static const QRegularExpression split(QStringLiteral("^[^.]+\\.[^. ]"));
            if (e.context.endsWith(QLatin1String("Strings")) && split.match(e.source).hasMatch() &&
                !t.contains('.'))
                problems += where(e) + ": lost the full stop that splits it\n";
        }
    }
    EXPECT_EQ(problems, "") << language;
}

INSTANTIATE_TEST_SUITE_P(Languages, Catalogue,
                         ::testing::Values(std::pair{"de", 2}, std::pair{"ru", 3}));

TEST(Catalogue, EnglishGivesEveryPluralBothForms) {
    const std::vector<Entry> entries = readCatalogue(catalogue("en"));
    ASSERT_FALSE(entries.empty());
    for (const Entry& e : entries) {
        EXPECT_TRUE(e.type.isEmpty()) << where(e);
        ASSERT_EQ(e.translations.size(), 2) << where(e);
        EXPECT_FALSE(e.translations[0].contains(QLatin1String("(s)"))) << where(e);
    }
}

TEST(Catalogue, EveryCoreStringIsWhereTheTableLooksForIt) {
    std::map<QString, QString> byId;  // id -> source, in the table's context
    for (const Entry& e : readCatalogue(catalogue("de")))
        if (e.context == QLatin1String(telvo::kCoreStringsContext))
            byId[e.comment] = e.source;
    for (const telvo::TableEntry& entry : telvo::coreStringTable()) {
        if (entry.text.id == nullptr)
            continue;  // fonts and paths are not interface text
        auto it = byId.find(QString::fromUtf8(entry.text.id));
        ASSERT_NE(it, byId.end()) << "core string " << entry.id << " is not in the catalogue";
        EXPECT_EQ(it->second.toStdString(), entry.text.source) << "core string " << entry.id;
    }
}

}  // namespace
