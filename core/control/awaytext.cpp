// away-text: the away message of the current status, as the away page keeps it.
#include <cstdio>
#include <string>

#include "core/control/controlrequests.h"
#include "core/control/requestblock.h"
#include "telvo/kit.h"
#include "telvo/session.h"

namespace telvo::control {

namespace {
constexpr size_t kMaxAwayText = 511;
}

// Fields: 1 to set the text first, and the text. Answer: the status mode and
// its away text.
int awayText(ICQSession* session, std::vector<uint8_t>& block) {
    uint8_t set = 0;
    std::string text;
    BlockReader reader(block);
    reader.u8(set);
    reader.text(text, kMaxAwayText);
    if (!reader.ok() || set > 1)
        return -1;
    int32_t mode = session->mode.load();
    if (mode == -1)
        mode = session->wantedMode.load();
    char key[16];
    std::snprintf(key, sizeof key, "msg:%04x", static_cast<unsigned>(mode) & 0x1FF);
    if (set == 1)
        ICQSaveString(session, key, text.c_str());
    char stored[kMaxAwayText + 1] = {};
    ICQLoadString(session, key, sizeof stored, stored, "");
    AnswerWriter answer(block);
    answer.u16(static_cast<uint16_t>(mode & 0x1FF));
    answer.text(stored);
    return 0;
}

}  // namespace telvo::control
