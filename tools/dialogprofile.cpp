// Dialog controls bound to per-user profile keys, addressed by control id.
#include "platform/controls.h"
#include "telvo/kit.h"
#include "tools/kitinternal.h"

using namespace telvo::kit;
namespace controls = telvo::platform;

namespace {

// Size with the terminating zero; data->buffer has to hold at least this much. kDlgTextMax is the
// same limit without the zero.
constexpr int kDlgTextSize = 255;
constexpr size_t kDlgTextMax = 254;

}  // namespace

extern "C" {

void ICQLoadDlgText(ICQDialogData* data, TelvoWindow dialog, int id, const char* key) {
    guardedVoid([&] {
        if (!data)
            return;
        // data->buffer is shared working space: each load or save of a text overwrites what the
        // previous one left there.
        ICQLoadString(data->session, key, kDlgTextSize, data->buffer, "");
        // an unset key keeps the control's template text
        if (data->buffer[0])
            controls::setControlText(dialog, id, data->buffer);
    });
}

const char* ICQSaveDlgText(ICQDialogData* data, TelvoWindow dialog, int id, const char* key) {
    return guarded<const char*>("", [&]() -> const char* {
        if (!data)
            return "";
        std::string text = controls::controlText(dialog, id);
        // Cut to the length that ICQLoadDlgText can read back, so a saved text returns whole.
        copyText(cutUtf8(text, kDlgTextMax), data->buffer, sizeof data->buffer);
        ICQSaveString(data->session, key, data->buffer);
        // Points into data->buffer, so it holds only until the next text call with the same data
        // and must not be freed.
        return data->buffer;
    });
}

// values runs parallel to the buttons, whose ids must be consecutive, and ends with -1, which
// therefore cannot be a choice. With firstId 200 and values 0, 5, -1, a stored 5 checks control
// 201. A stored value that is not in the list checks nothing.
void ICQLoadRadioButton(ICQDialogData* data, TelvoWindow dialog, int firstId, const char* key,
                        int32_t defaultValue, const int16_t* values) {
    guardedVoid([&] {
        if (!data || !values)
            return;
        // Narrowed to the type of the table before comparing, so a stored 65537 matches 1.
        int16_t stored = static_cast<int16_t>(ICQLoadLong(data->session, key, defaultValue));
        for (int position = 0; values[position] != -1; ++position) {
            if (values[position] == stored) {
                controls::setControlChecked(dialog, firstId + position, true);
                return;
            }
        }
    });
}

int32_t ICQSaveRadioButton(ICQDialogData* data, TelvoWindow dialog, int firstId, const char* key,
                           const int16_t* values) {
    return guarded<int32_t>(-1, [&] {
        if (!data || !values)
            return -1;
        for (int position = 0; values[position] != -1; ++position) {
            // The first checked button wins; with none checked the profile is left alone.
            if (controls::controlChecked(dialog, firstId + position)) {
                return ICQSaveLong(data->session, key, values[position]);
            }
        }
        return -1;
    });
}

}  // extern "C"
