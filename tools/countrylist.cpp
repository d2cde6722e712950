#include "tools/countrylist.h"

#include <cctype>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/texttranslator.h"
#include "tools/kitinternal.h"

namespace telvo::kit {
namespace {

constexpr std::string_view kHeader = "[country]";

//: the country list file of the user details; a language with its own file names it here
constexpr TableText kLocalCountryFile =
    QT_TRANSLATE_NOOP3("KitStrings", "countries.ini", "country list file");

bool isHeader(std::string_view line) {
    if (line.size() < kHeader.size())
        return false;
    for (size_t i = 0; i < kHeader.size(); ++i) {
        // Only the line is lowered, so kHeader itself has to stay in lower case.
        if (std::tolower(static_cast<unsigned char>(line[i])) != kHeader[i])
            return false;
    }
    return true;
}

// The quoted fields of one line, each closed by a tab. The quote state
// carries over, so an unbalanced line affects the next one.
std::string quotedFields(std::string_view line, bool& inside) {
    // Text outside quotes is dropped: "Brasil" = "55!x" gives Brasil, tab, 55!x, tab.
    std::string fields;
    for (char c : line) {
        if (c == '\r' || c == '\n')
            break;
        if (c == '"') {
            if (inside)
                fields += '\t';
            inside = !inside;
        } else if (inside) {
            fields += c;
        }
    }
    return fields;
}

// Asks the dynamic loader which file the address was loaded from. The result keeps its trailing
// slash and is empty when the file name has none.
std::string folderOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::vector<Country> parseCountryList(std::string_view text) {
    std::vector<Country> countries;
    bool seenHeader = false;
    bool inside = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!seenHeader) {
            // The header line itself is used up here; everything before it is ignored.
            seenHeader = isHeader(line);
            continue;
        }
        std::string fields = quotedFields(line, inside);
        // No tab means no quote was closed on this line, as on a blank line.
        size_t tab = fields.find('\t');
        if (tab == std::string::npos)
            continue;
        // Holds all that follows the name, closing tabs included; for "55!more" the cut at the
        // exclamation mark leaves 55.
        std::string codeText = fields.substr(tab + 1);
        size_t bang = codeText.find('!');
        if (bang != std::string::npos)
            codeText.resize(bang);
        int32_t code = parseNumber(codeText.c_str());
        if (code == 0)
            continue;
        countries.push_back({fields.substr(0, tab), code});
    }
    return countries;
}

std::string defaultCountryFile(const std::string& programPath) {
    // the names come in a file per language, which the catalogue names
    std::vector<std::string> names{platform::translatedText("KitStrings", kLocalCountryFile)};
    if (names.front().empty() || names.front() == kCountryFileName ||
        names.front().find('/') != std::string::npos)
        names.clear();
    names.push_back(kCountryFileName);
    std::vector<std::string> folders;
    if (!programPath.empty()) {
        std::string folder = programPath;
        if (folder.back() != '/')
            folder += '/';
        folders.push_back(folder);
    }
    std::string library = folderOf(reinterpret_cast<const void*>(&defaultCountryFile));
    if (!library.empty()) {
        folders.push_back(library);
        folders.push_back(library + "../../share/telvo/");
    }
    std::vector<std::string> candidates;
    for (const std::string& name : names)
        for (const std::string& folder : folders) candidates.push_back(folder + name);
    for (const std::string& path : candidates) {
        if (access(path.c_str(), R_OK) == 0)
            return path;
    }
    return candidates.empty() ? std::string(kCountryFileName) : candidates.back();
}

}  // namespace telvo::kit
