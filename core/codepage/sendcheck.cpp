// Checks before a text leaves: which characters a code page cannot carry and
// which code pages carry the whole text.
#include <string>

#include "platform/iconvtext.h"
#include "telvo/codepage.h"
#include "telvo/strings.h"

namespace telvo::codepage {

std::vector<std::string> unsendable(std::string_view text, int codepage) {
    if (codepage == 0 || codepage == ICQ_CODEPAGE_UTF8)
        return {};  // the bytes go as they are
    return platform::unmappableCharacters(text, codepage);
}

std::vector<int> codepagesCarrying(std::string_view text) {
    std::vector<int> carrying;
    for (const ListedCodepage& entry : listedCodepages())
        if (entry.number != 0 && entry.number != ICQ_CODEPAGE_UTF8 &&
            platform::isKnownCodepage(entry.number) && unsendable(text, entry.number).empty())
            carrying.push_back(entry.number);
    carrying.push_back(ICQ_CODEPAGE_UTF8);
    return carrying;
}

std::string joinCharacters(const std::vector<std::string>& characters) {
    std::string joined;
    for (const std::string& character : characters) {
        if (!joined.empty())
            joined += ' ';
        joined += character;
    }
    return joined;
}

std::string unsendableMessage(std::string_view text, int codepage) {
    std::vector<std::string> missing = unsendable(text, codepage);
    if (missing.empty())
        return {};
    std::string message = coreString(6227);
    message.replace(message.find("%s"), 2, std::to_string(codepage));
    message.replace(message.find("%s"), 2, joinCharacters(missing));
    return message;
}

}  // namespace telvo::codepage
