// Texts with one contact: its own code page, detection of what arrives and
// the streak that makes a detected code page the contact's own.
#include <cstdlib>
#include <string>

#include "platform/charsetdetect.h"
#include "platform/iconvtext.h"
#include "telvo/codepage.h"
#include "telvo/contacts.h"
#include "telvo/kit.h"
#include "telvo/session.h"

namespace telvo::codepage {

namespace {

constexpr char kContactKey[] = "cpg";
// "CODEPAGE COUNT": the last detected code page and how often in a row.
constexpr char kStreakKey[] = "cpg:seen";
constexpr int kValueSize = 32;

struct DetectedName {
    const char* charset;
    int codepage;  // the listed code page it stands for
    int sibling;   // 0: the same; else the charset's own number, to compare with
};

// The detector's names of listed code pages. An ISO sibling is taken for the
// listed Windows page only where the text's letters (bytes 0xA0 and up) read
// the same in both: the detector says ISO-8859-2 for German text, whose
// letters sit where 1252 has them, but also for Czech in 1250, where they do
// not all.
constexpr DetectedName kDetectedNames[] = {
    {"WINDOWS-1251", 1251, 0},   {"KOI8-R", 878, 0},
    {"IBM866", 866, 0},          {"IBM855", 855, 0},
    {"ISO-8859-5", 915, 0},      {"MAC-CYRILLIC", 1283, 0},
    {"WINDOWS-1250", 1250, 0},   {"WINDOWS-1252", 1252, 0},
    {"WINDOWS-1253", 1253, 0},   {"WINDOWS-1254", 1254, 0},
    {"WINDOWS-1255", 1255, 0},   {"WINDOWS-1256", 1256, 0},
    {"WINDOWS-1257", 1257, 0},   {"SHIFT_JIS", 943, 0},
    {"GB18030", 1386, 0},        {"BIG5", 950, 0},
    {"EUC-KR", 949, 0},          {"UHC", 949, 0},
    {"ISO-8859-1", 1252, 28591}, {"ISO-8859-15", 1252, 28605},
    {"ISO-8859-3", 1252, 28593}, {"ISO-8859-2", 1250, 28592},
    {"ISO-8859-7", 1253, 28597}, {"ISO-8859-9", 1254, 28599},
    {"ISO-8859-8", 1255, 28598}, {"ISO-8859-13", 1257, 28603},
};

// Whether every byte from 0xA0 up in text reads the same in both code pages.
bool lettersAgree(std::string_view text, int codepage, int sibling) {
    bool seen[256] = {};
    for (unsigned char c : text) {
        if (c < 0xA0 || seen[c])
            continue;
        seen[c] = true;
        std::string byte(1, static_cast<char>(c));
        auto mine = platform::convertCodepage(byte, codepage, ICQ_CODEPAGE_UTF8);
        auto theirs = platform::convertCodepage(byte, sibling, ICQ_CODEPAGE_UTF8);
        if (!mine || !theirs || *mine != *theirs || *mine == " ")
            return false;
    }
    return true;
}

std::string fieldsJoined(std::string_view raw, Separators keep) {
    std::string text(raw);
    if (keep == Separators::TranslateAll)
        return text;
    size_t last = text.rfind('\xFE');
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\xFE' && (keep == Separators::KeepAll || i == last))
            text[i] = '\n';
    return text;
}

ICQUser* knownUser(ICQSession* session, uint32_t uin) {
    // a null user would read the own user's database
    return session && uin != 0 ? ICQQueryUser(session, uin) : nullptr;
}

std::string userValue(ICQSession* session, ICQUser* user, const char* key) {
    char buffer[kValueSize] = {};
    ICQLoadUserDB(session, user, key, sizeof buffer, buffer);
    return buffer;
}

// Three texts in a row detected as one code page make it the contact's.
void noteDetected(ICQSession* session, ICQUser* user, int codepage) {
    std::string seen = userValue(session, user, kStreakKey);
    char* end = nullptr;
    long last = std::strtol(seen.c_str(), &end, 10);
    long count = last == codepage && end ? std::strtol(end, nullptr, 10) : 0;
    if (++count >= kDetectStreak) {
        ICQSaveUserDB(session, user, kContactKey, std::to_string(codepage).c_str());
        ICQSaveUserDB(session, user, kStreakKey, nullptr);
        return;
    }
    ICQSaveUserDB(session, user, kStreakKey,
                  (std::to_string(codepage) + " " + std::to_string(count)).c_str());
}

bool utf8BeyondAscii(std::string_view text) {
    bool beyond = false;
    for (unsigned char c : text) beyond = beyond || c >= 0x80;
    return beyond && platform::isValidUtf8(text);
}

// The listed pages of more than a byte per character, where UTF-8 can hide.
bool singleByte(int codepage) {
    for (int wide : {0, ICQ_CODEPAGE_UTF8, 943, 932, 1386, 936, 950, 949})
        if (codepage == wide)
            return false;
    return true;
}

int ownCodepage(ICQSession* session, ICQUser* user) {
    if (!user)
        return -1;
    std::string value = userValue(session, user, kContactKey);
    if (value.empty())
        return -1;
    int codepage = std::atoi(value.c_str());
    return codepage == 0 || platform::isKnownCodepage(codepage) ? codepage : -1;
}

}  // namespace

int detectCodepage(std::string_view raw, Separators keep, size_t minimum) {
    std::string text = fieldsJoined(raw, keep);
    size_t nonAscii = 0;
    for (unsigned char c : text) nonAscii += c >= 0x80 ? 1 : 0;
    if (nonAscii == 0)
        return 0;
    if (utf8BeyondAscii(text))
        return ICQ_CODEPAGE_UTF8;
    if (nonAscii < minimum)
        return 0;
    std::string charset = platform::detectCharset(text);
    for (const DetectedName& name : kDetectedNames)
        if (charset == name.charset &&
            (name.sibling == 0 || lettersAgree(text, name.codepage, name.sibling)))
            return name.codepage;
    return 0;
}

int contactCodepage(ICQSession* session, uint32_t uin, bool* own) {
    int codepage = ownCodepage(session, knownUser(session, uin));
    if (own)
        *own = codepage >= 0;
    if (codepage >= 0)
        return codepage;
    return session ? static_cast<int>(session->remoteCodepage.load()) : 0;
}

std::string decodeAs(std::string_view raw, int codepage, Separators keep) {
    return translate(raw, codepage, ICQ_CODEPAGE_UTF8, keep);
}

Decoded decodeFrom(ICQSession* session, uint32_t uin, std::string_view raw, Separators keep,
                   bool remember) {
    ICQUser* user = knownUser(session, uin);
    int own = ownCodepage(session, user);
    // Valid UTF-8 beyond ASCII is no text of a single-byte page: a contact's
    // newer client, or a text of ours that went as UTF-8, reads right too.
    if (own >= 0 && !(singleByte(own) && utf8BeyondAscii(fieldsJoined(raw, keep))))
        return {decodeAs(raw, own, keep), own};
    if (own >= 0)
        return {decodeAs(raw, ICQ_CODEPAGE_UTF8, keep), ICQ_CODEPAGE_UTF8};
    int account = session ? static_cast<int>(session->remoteCodepage.load()) : 0;
    int detected = detectCodepage(raw, keep);
    if (detected == 0)
        return {toLocal(session, raw, keep), account};
    if (user && remember)
        noteDetected(session, user, detected);
    return {decodeAs(raw, detected, keep), detected};
}

std::vector<std::string> decodeFieldsFrom(ICQSession* session, uint32_t uin,
                                          const std::vector<std::string>& fields) {
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            joined += '\xFE';
        // a field's own 0xFE would split it; it has no letter behind it anyway
        for (char c : fields[i]) joined += c == '\xFE' ? ' ' : c;
    }
    std::string text = decodeFrom(session, uin, joined, Separators::KeepAll, false).text;
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\xFE') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    out.resize(fields.size());
    return out;
}

std::string encodeFor(ICQSession* session, uint32_t uin, std::string_view text, Separators keep) {
    int own = ownCodepage(session, knownUser(session, uin));
    if (own < 0)
        return toRemote(session, text, keep);
    return translate(text, ICQ_CODEPAGE_UTF8, own, keep);
}

std::string encodeIn(ICQSession* session, uint32_t uin, std::string_view text, int codepage,
                     Separators keep) {
    if (codepage == kContactsCodepage)
        return encodeFor(session, uin, text, keep);
    if (codepage == kCarryingCodepage) {
        bool own = false;
        int contact = contactCodepage(session, uin, &own);
        bool module = session && session->recodeEntry.load() && !own;
        if (!module && !unsendable(text, contact).empty())
            return translate(text, ICQ_CODEPAGE_UTF8, ICQ_CODEPAGE_UTF8, keep);
        return encodeFor(session, uin, text, keep);
    }
    return translate(text, ICQ_CODEPAGE_UTF8, codepage, keep);
}

std::string unsendableFor(ICQSession* session, uint32_t uin, std::string_view text, int codepage) {
    if (codepage == kCarryingCodepage)
        return {};
    if (codepage == kContactsCodepage) {
        bool own = false;
        codepage = contactCodepage(session, uin, &own);
        if (session && session->recodeEntry.load() && !own)
            codepage = 1251;  // what the module writes
    }
    return unsendableMessage(text, codepage);
}

}  // namespace telvo::codepage

using namespace telvo::codepage;

extern "C" int ICQQueryUserCodepage(ICQSession* session, uint32_t uin, int* own) {
    try {
        bool mine = false;
        int codepage = contactCodepage(session, uin, &mine);
        if (own)
            *own = mine ? 1 : 0;
        return codepage;
    } catch (...) {
        return 0;
    }
}

extern "C" int ICQSetUserCodepage(ICQSession* session, uint32_t uin, int codepage) {
    try {
        ICQUser* user = knownUser(session, uin);
        if (!user || codepage < -1 || (codepage > 0 && !telvo::platform::isKnownCodepage(codepage)))
            return 0;
        ICQSaveUserDB(session, user, kContactKey, nullptr);
        ICQSaveUserDB(session, user, kStreakKey, nullptr);
        if (codepage >= 0)
            ICQSaveUserDB(session, user, kContactKey, std::to_string(codepage).c_str());
        return 1;
    } catch (...) {
        return 0;
    }
}
