// The tools library's own string table.
#include <cstring>
#include <string_view>

#include "telvo/kit.h"
#include "tools/kitinternal.h"

namespace {

// The id is matched exactly, so entries need not be consecutive or sorted. The names from 7600 on
// must still follow the order of the mode table, because ICQQueryModeText adds a position to that
// base.
struct KitString {
    int id;
    const char* text;
};

constexpr KitString kStrings[] = {
    {7500, "URL.URL Messages"},
    {7510, "Away.Away messages/Away on lockup"},
    {7600, "Online"},
    {7601, "Invisible"},
    {7602, "DND"},
    {7603, "Busy"},
    {7604, "N/A"},
    {7605, "Away"},
    {7606, "Free for chat"},
    {7607, "Cofee-break"},
    {7608, "Working"},
    {7609, "Extra DND"},
    {7610, "Offline"},
};

}  // namespace

extern "C" int ICQLoadKitString(int id, int size, char* buffer) {
    return telvo::kit::guarded<int>(0, [&] {
        if (!buffer || size <= 0)
            return 0;
        // An unknown id leaves an empty text and returns 0.
        buffer[0] = 0;
        for (const KitString& entry : kStrings) {
            if (entry.id == id) {
                telvo::kit::copyText(entry.text, buffer, size);
                // Counts the copied bytes, not the full entry: "Invisible" with size 4 gives "Inv"
                // and 3.
                return static_cast<int>(std::strlen(buffer));
            }
        }
        return 0;
    });
}
