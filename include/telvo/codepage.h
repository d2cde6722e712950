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

#ifdef __cplusplus
}

#include <string>
#include <string_view>

namespace telvo::codepage {

// Which 0xFE separators stay raw while the rest is translated.
enum class Separators {
    TranslateAll,  // plain messages: every byte
    KeepLast,      // URLs: every byte but the last 0xFE
    KeepAll,       // other structured texts: every 0xFE stays
};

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
