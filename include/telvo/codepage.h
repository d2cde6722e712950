/* Code-page translation between the network's text and the local text (UTF-8). */
#pragma once

#include <stdint.h>

#include "telvo/types.h"

/* IBM number of the local code page: UTF-8. */
#define ICQ_CODEPAGE_UTF8 1208

#ifdef __cplusplus
extern "C" {
#endif

/* Translates the NUL-terminated text in place: toRemote set = local to remote
   (outgoing), clear = remote to local (incoming). The result may be longer or
   shorter than the input; it is cut at a character boundary to size - 1 bytes
   and always terminated. The result length, or -1 for bad arguments. */
int ICQConvertCpg(ICQSession* session, char* text, int size, int toRemote);

/* The code page texts with a contact are in: its own ("cpg" in its user
   database) or, when it has none, the account's. *own (may be null) is set to
   1 when the contact has its own. */
int ICQQueryUserCodepage(ICQSession* session, uint32_t uin, int* own);
/* Gives a known contact its own code page (0: no translation); -1 removes
   it, so the account's applies. 1 done, 0 for an unknown code page or contact. */
int ICQSetUserCodepage(ICQSession* session, uint32_t uin, int codepage);

#ifdef __cplusplus
}

#include <string>
#include <string_view>
#include <vector>

namespace telvo::codepage {

// Which 0xFE separators stay raw while the rest is translated.
enum class Separators {
    TranslateAll,  // plain messages: every byte
    KeepLast,      // URLs: every byte but the last 0xFE
    KeepAll,       // other structured texts: every 0xFE stays
};

// ---- the listed code pages (the Locale page's list, strings 6200 onwards)
struct ListedCodepage {
    int number;
    std::string name;  // "Western (1252)"
};
std::vector<ListedCodepage> listedCodepages();
// The same in the interface language, for display.
std::vector<ListedCodepage> shownCodepages();
// The listed name, else the number as text.
std::string codepageName(int codepage);
std::string shownCodepageName(int codepage);
// A number, a listed name or a charset name ("1251", "KOI8-R", "utf-8",
// "windows-1250", "Shift-JIS"); -1 when none is known.
int parseCodepage(std::string_view text);

// ---- the account's code page when the profile names none
struct DefaultChoice {
    int codepage = 1252;
    int reason = 0;      // string id with one %s for detail
    std::string detail;  // the language or country it came from
};
DefaultChoice defaultCodepage();
// "cpg:Windows" when set, else defaultCodepage().
DefaultChoice accountChoice(ICQSession* session);
std::string choiceReason(const DefaultChoice& choice);

// ---- texts with one contact
// Non-ASCII bytes a text needs before the detector's answer is taken.
constexpr size_t kDetectMinimum = 11;
// How many texts in a row detected as one code page make it the contact's.
constexpr int kDetectStreak = 3;

struct Decoded {
    std::string text;  // local UTF-8, kept separators raw
    int codepage = 0;  // what it was decoded as
};
// The code page of received bytes: 0 for pure ASCII, 1208 for valid UTF-8,
// the detector's when it names a listed code page on at least minimum
// non-ASCII bytes, else 0. Kept 0xFE separators split the fields first.
int detectCodepage(std::string_view raw, Separators keep = Separators::TranslateAll,
                   size_t minimum = kDetectMinimum);
// Decodes text received from uin: the contact's own code page (a single-byte
// one yields to valid UTF-8), else what detection names (three messages in a
// row become the contact's, when remember), else the account's.
Decoded decodeFrom(ICQSession* session, uint32_t uin, std::string_view raw,
                   Separators keep = Separators::TranslateAll, bool remember = true);
// Fields of one reply (user details) decoded together: detection sees them all.
std::vector<std::string> decodeFieldsFrom(ICQSession* session, uint32_t uin,
                                          const std::vector<std::string>& fields);
// The same bytes read as a given code page (re-decoding what was kept).
std::string decodeAs(std::string_view raw, int codepage, Separators keep);
std::string encodeFor(ICQSession* session, uint32_t uin, std::string_view text,
                      Separators keep = Separators::TranslateAll);
// The code page to send in: the contact's, or for texts nobody checks before
// they leave (away texts, reasons, names), UTF-8 when the contact's lacks a
// character of it, so nothing turns into spaces.
constexpr int kContactsCodepage = -1;
constexpr int kCarryingCodepage = -2;
std::string encodeIn(ICQSession* session, uint32_t uin, std::string_view text, int codepage,
                     Separators keep = Separators::TranslateAll);
// "cannot be sent in 1252: п р и" for the code page a send would use, empty
// when it carries the whole text.
std::string unsendableFor(ICQSession* session, uint32_t uin, std::string_view text, int codepage);
int contactCodepage(ICQSession* session, uint32_t uin, bool* own = nullptr);

// ---- checks before sending
// The distinct characters of local text that the code page cannot carry.
std::vector<std::string> unsendable(std::string_view text, int codepage);
// The listed code pages that carry the whole text, UTF-8 always among them.
std::vector<int> codepagesCarrying(std::string_view text);
// "п р и": the characters with spaces between.
std::string joinCharacters(const std::vector<std::string>& characters);
// "cannot be sent in 1252: п р и", empty when everything can be sent.
std::string unsendableMessage(std::string_view text, int codepage);

// Remote (network) text to local UTF-8 and back. 0x00, 0x09, 0x0A and 0x0D
// stay; a byte or character without an equivalent becomes a space. With the
// "DCPLUS" module loaded it does the translation.
std::string toLocal(ICQSession* session, std::string_view text,
                    Separators keep = Separators::TranslateAll);
std::string toRemote(ICQSession* session, std::string_view text,
                     Separators keep = Separators::TranslateAll);

// Between two IBM code page numbers (0 or equal: unchanged).
std::string translate(std::string_view text, int fromCodepage, int toCodepage, Separators keep);

// iconv name of an IBM code page number; null when unknown.
const char* iconvName(int codepage);

// Settings "cpg:Windows", "cpg:Local", "DCPLUS": each time the configuration loads.
void loadCodepageSettings(ICQSession* session);
// At ICQStop: the "DCPLUS" module stays loaded until then.
void unloadCodepageModule(ICQSession* session);

}  // namespace telvo::codepage

#endif /* __cplusplus */
