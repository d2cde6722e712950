// IBM and Windows code page numbers and the iconv names that serve them.
#include <array>
#include <mutex>
#include <unordered_map>

#include <iconv.h>

#include "platform/iconvtext.h"

namespace telvo::platform {

namespace {

// Several numbers may share one iconv name, so the pairing works only from number to name.
struct CodepageName {
    int number;
    const char* iconv;
};

// Two numbering schemes are mixed here: 819 and 28591 both lead to ISO-8859-1, 1208 and 65001 both
// to UTF-8. Some pages are served by a related one, such as 943 by CP932. Each number occurs once,
// so the order does not matter; a second row with the same number would never be reached. The
// array takes its size from the rows.
constexpr std::array kCodepages = {
    CodepageName{1208, "UTF-8"},
    CodepageName{65001, "UTF-8"},
    CodepageName{367, "ASCII"},
    CodepageName{20127, "ASCII"},
    CodepageName{437, "CP437"},
    CodepageName{737, "CP737"},
    CodepageName{775, "CP775"},
    CodepageName{850, "CP850"},
    CodepageName{852, "CP852"},
    CodepageName{855, "CP855"},
    CodepageName{857, "CP857"},
    CodepageName{860, "CP860"},
    CodepageName{861, "CP861"},
    CodepageName{862, "CP862"},
    CodepageName{863, "CP863"},
    CodepageName{864, "CP864"},
    CodepageName{865, "CP865"},
    CodepageName{866, "CP866"},
    CodepageName{869, "CP869"},
    CodepageName{874, "CP874"},
    CodepageName{1125, "CP1125"},
    CodepageName{932, "CP932"},
    CodepageName{943, "CP932"},
    CodepageName{936, "CP936"},
    CodepageName{1386, "GBK"},
    CodepageName{949, "CP949"},
    CodepageName{950, "CP950"},
    CodepageName{1250, "CP1250"},
    CodepageName{1251, "CP1251"},
    CodepageName{1252, "CP1252"},
    CodepageName{1253, "CP1253"},
    CodepageName{1254, "CP1254"},
    CodepageName{1255, "CP1255"},
    CodepageName{1256, "CP1256"},
    CodepageName{1257, "CP1257"},
    CodepageName{1258, "CP1258"},
    // IBM's Latin-1 for Windows
    CodepageName{1004, "CP1252"},
    CodepageName{819, "ISO-8859-1"},
    CodepageName{912, "ISO-8859-2"},
    CodepageName{915, "ISO-8859-5"},
    CodepageName{1089, "ISO-8859-6"},
    CodepageName{813, "ISO-8859-7"},
    CodepageName{916, "ISO-8859-8"},
    CodepageName{920, "ISO-8859-9"},
    CodepageName{923, "ISO-8859-15"},
    CodepageName{28591, "ISO-8859-1"},
    CodepageName{28592, "ISO-8859-2"},
    CodepageName{28593, "ISO-8859-3"},
    CodepageName{28594, "ISO-8859-4"},
    CodepageName{28595, "ISO-8859-5"},
    CodepageName{28596, "ISO-8859-6"},
    CodepageName{28597, "ISO-8859-7"},
    CodepageName{28598, "ISO-8859-8"},
    CodepageName{28599, "ISO-8859-9"},
    CodepageName{28603, "ISO-8859-13"},
    CodepageName{28605, "ISO-8859-15"},
    CodepageName{878, "KOI8-R"},
    CodepageName{20866, "KOI8-R"},
    CodepageName{1168, "KOI8-U"},
    CodepageName{21866, "KOI8-U"},
    CodepageName{1283, "MAC-CYRILLIC"},
    CodepageName{10007, "MAC-CYRILLIC"},
    CodepageName{1275, "MACINTOSH"},
    CodepageName{10000, "MACINTOSH"},
    CodepageName{1025, "IBM1025"},
    CodepageName{37, "IBM037"},
    CodepageName{954, "EUC-JP"},
    CodepageName{970, "EUC-KR"},
    CodepageName{1381, "GB2312"},
};

}  // namespace

// Scans the table from the front: 866 gives "CP866", 1004 gives "CP1252". The result is a string
// literal, valid for the whole run and not to be freed. A number not in the table, 0 and negative
// ones included, gives null, so check before use.
const char* iconvCodepageName(int codepage) {
    for (const CodepageName& entry : kCodepages)
        if (entry.number == codepage)
            return entry.iconv;
    return nullptr;
}

// Known means listed in the table. It uses the same lookup, so the two functions cannot disagree,
// but iconv is not asked whether it can open the page.
bool isKnownCodepage(int codepage) {
    return iconvCodepageName(codepage) != nullptr;
}

}  // namespace telvo::platform
