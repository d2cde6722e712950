// The country field of the user database as a list control with codes attached.
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/controls.h"
#include "telvo/kit.h"
#include "telvo/session.h"
#include "tools/countrylist.h"
#include "tools/kitinternal.h"

using namespace telvo::kit;
namespace controls = telvo::platform;

namespace {

constexpr int kPathSize = 256;
constexpr int kCodeSize = 10;  // at most 9 characters
constexpr int kNameSize = 30;  // at most 29 characters
constexpr size_t kMaxCountryFile = 1 << 20;

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The limit of 1 MiB is applied after reading, so the last line kept may be a partial one.
    if (text.size() > kMaxCountryFile)
        text.resize(kMaxCountryFile);
    return true;
}

// Compares code and name together, so that entries sharing a code are still told apart. Gives -1
// when no item matches both.
int findItem(TelvoWindow window, int id, const Country& country) {
    int count = controls::controlItemCount(window, id);
    for (int index = 0; index < count; ++index) {
        if (controls::controlItemValue(window, id, index) == country.code &&
            controls::controlItemText(window, id, index) == country.name) {
            return index;
        }
    }
    return -1;
}

// Compares byte by byte, folding case with tolower under the current C locale. An empty prefix
// matches every text, so the caller has to rule it out first.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" {

int ICQLoadCtryList(ICQSession* session, int32_t code, TelvoWindow window, int id) {
    return guarded<int>(0, [&] {
        char path[kPathSize];
        // The default must be "" and not null: a null one would become "./" and look like a
        // configured file.
        ICQQueryPrfString(sessionProfile(session), "MAIN", "CtryFile", "", path, sizeof path);
        std::string file = path;
        if (file.empty()) {
            // Only when no file is configured is the path buffer reused for the program folder,
            // from which the default file name is derived.
            ICQQueryPrfString(sessionProfile(session), "MAIN", "ProgramPath", "", path,
                              sizeof path);
            file = defaultCountryFile(path);
        }
        std::string text;
        if (!readFile(file, text))
            return 0;
        std::vector<Country> countries = parseCountryList(text);
        // With a null window the call merely tells whether the country file can be read.
        if (!window)
            return 1;

        // Clearing waits until the file has been read, so a failed read leaves the old items in
        // place.
        controls::deleteAllControlItems(window, id);
        const Country* selected = nullptr;
        for (const Country& country : countries) {
            controls::insertControlItem(window, id, country.name, country.code, true);
            // Setting code to 0 after the first match makes a later line with the same code lose,
            // and also turns off the fallback below. A code of 0 from the caller selects nothing.
            if (code != 0 && country.code == code) {
                selected = &country;
                code = 0;
            }
        }
        // a code that no line carried selects the item inserted last
        if (code != 0 && !countries.empty())
            selected = &countries.back();
        // selected by content: a sorted insert moves earlier items
        if (selected) {
            // The index can only be looked up once all items are inserted.
            int index = findItem(window, id, *selected);
            if (index >= 0)
                controls::selectControlItem(window, id, index);
        }
        return 1;
    });
}

int ICQDlgLoadUserCountry(ICQDialogData* data, TelvoWindow dialog, int id, const char* key) {
    return guarded<int>(0, [&] {
        if (!data || !key)
            return 0;
        ICQLoadUserDB(data->session, data->user, key, kCodeSize, data->buffer);
        // Has to be parsed before the name is loaded, because both go through the same buffer.
        int32_t stored = parseNumber(data->buffer);
        int read = ICQLoadCtryList(data->session, stored, dialog, id);
        // The list is disabled when the country file could not be read.
        controls::setControlEnabled(dialog, id, read != 0);

        std::string nameKey = std::string(key) + ".name";
        ICQLoadUserDB(data->session, data->user, nameKey.c_str(), kNameSize, data->buffer);
        // Copied out of the shared dialog buffer, so the search does not depend on it.
        std::string name = data->buffer;
        if (!name.empty()) {
            int count = controls::controlItemCount(dialog, id);
            for (int index = 0; index < count; ++index) {
                // The stored name may have been cut to 29 bytes when saved, so it is compared as a
                // prefix of the item text. The first match replaces the selection made by code,
                // which lets the name decide between countries sharing a code. Without a match the
                // selection by code stays.
                if (startsWithNoCase(controls::controlItemText(dialog, id, index), name)) {
                    controls::selectControlItem(dialog, id, index);
                    break;
                }
            }
        }
        return read;
    });
}

int32_t ICQDlgSaveUserCountry(ICQDialogData* data, TelvoWindow dialog, int id, const char* key) {
    return guarded<int32_t>(0, [&] {
        if (!data || !key)
            return 0;
        int index = controls::controlSelectedItem(dialog, id);
        if (index < 0) {
            ICQSaveUserDB(data->session, data->user, key, nullptr);
            return 0;
        }
        // The code comes from the value attached to the item, so the sort order of the list does
        // not matter.
        int32_t code = static_cast<int32_t>(controls::controlItemValue(dialog, id, index));
        ICQSaveUserDB(data->session, data->user, key, decimal(code).c_str());
        std::string name = controls::controlItemText(dialog, id, index);
        std::string nameKey = std::string(key) + ".name";
        // 29 bytes and the terminator fill exactly the 30 that loading allows. Cutting at a
        // character boundary keeps the stored name a true prefix of the item text.
        ICQSaveUserDB(data->session, data->user, nameKey.c_str(),
                      std::string(cutUtf8(name, kNameSize - 1)).c_str());
        return code;
    });
}

}  // extern "C"
