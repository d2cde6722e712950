// The tools library's own string table.
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/texttranslator.h"
#include "telvo/kit.h"
#include "tools/kitinternal.h"

namespace {

using telvo::TableEntry;
using telvo::platform::findEntry;
using telvo::platform::translatedText;

constexpr char kKitStringsContext[] = "KitStrings";

constexpr TableEntry kStrings[] = {
    //: options notebook: tab text, full stop, page title
    {7500, QT_TRANSLATE_NOOP3("KitStrings", "URL.URL Messages", "7500")},
    //: options notebook: tab text, full stop, page title
    {7510, QT_TRANSLATE_NOOP3("KitStrings", "Away.Away messages/Away on lock-up", "7510")},
    //: status name in the status menu
    {7600, QT_TRANSLATE_NOOP3("KitStrings", "Online", "7600")},
    //: status name in the status menu
    {7601, QT_TRANSLATE_NOOP3("KitStrings", "Invisible", "7601")},
    //: status name in the status menu
    {7602, QT_TRANSLATE_NOOP3("KitStrings", "DND", "7602")},
    //: status name in the status menu
    {7603, QT_TRANSLATE_NOOP3("KitStrings", "Busy", "7603")},
    //: status name in the status menu
    {7604, QT_TRANSLATE_NOOP3("KitStrings", "N/A", "7604")},
    //: status name in the status menu
    {7605, QT_TRANSLATE_NOOP3("KitStrings", "Away", "7605")},
    //: status name in the status menu
    {7606, QT_TRANSLATE_NOOP3("KitStrings", "Free for chat", "7606")},
    //: status name in the status menu
    {7607, QT_TRANSLATE_NOOP3("KitStrings", "Coffee break", "7607")},
    //: status name in the status menu
    {7608, QT_TRANSLATE_NOOP3("KitStrings", "Working", "7608")},
    //: status name in the status menu
    {7609, QT_TRANSLATE_NOOP3("KitStrings", "Extra DND", "7609")},
    //: status name in the status menu
    {7610, QT_TRANSLATE_NOOP3("KitStrings", "Offline", "7610")},
};
static_assert(telvo::wellFormedTable(kStrings), "string ids must ascend and match their entries");

}  // namespace

extern "C" int ICQLoadKitString(int id, int size, char* buffer) {
    return telvo::kit::guarded<int>(0, [&] {
        if (!buffer || size <= 0)
            return 0;
        buffer[0] = 0;
        const TableEntry* entry = findEntry(std::begin(kStrings), std::end(kStrings), id);
        if (entry == nullptr)
            return 0;
        const std::string text = translatedText(kKitStringsContext, entry->text);
        telvo::kit::copyText(telvo::kit::cutUtf8(text, size_t(size - 1)), buffer, size);
        return static_cast<int>(std::strlen(buffer));
    });
}
