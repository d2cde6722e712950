/*
 * Turns one idle reading into a mode to switch to, or nothing, with the stage and the earlier mode
 * kept in the caller's IdleState. The caller has to apply a returned mode before the next call,
 * because a different current mode is taken as the user's own choice.
 */
#include "tools/autoidle.h"

namespace telvo::kit {

std::optional<int32_t> idleStep(IdleState& state, uint32_t idleSeconds, int32_t currentMode,
                                bool modeEnabled, const IdleSettings& settings) {
    if (currentMode == -1) {
        state = {};  // offline: nothing to switch, nothing to restore
        return std::nullopt;
    }
    const bool awayDue = settings.awaySeconds != 0 && idleSeconds >= settings.awaySeconds;
    const bool naDue = settings.naSeconds != 0 && idleSeconds >= settings.naSeconds;
    const int32_t ours = state.stage == 1 ? settings.awayMode : kNaMode;
    if (state.stage != 0 && currentMode != ours) {
        state = {};  // the user chose a status meanwhile: it stays
        return std::nullopt;
    }
    // Tested before away: with limits of 600 and 1200 seconds, a reading of 1300 goes from stage 0
    // straight to 2. Coming from stage 1, before keeps the mode saved there.
    if (naDue && state.stage < 2 && (state.stage == 1 || modeEnabled)) {
        if (state.stage == 0)
            state.before = currentMode;
        state.stage = 2;
        return kNaMode;
    }
    if (awayDue && state.stage == 0 && modeEnabled) {
        state.before = currentMode;
        state.stage = 1;
        return settings.awayMode;
    }
    // Needs both limits unmet: at stage 2 with the same limits, a reading of 700 restores nothing
    // yet.
    if (!awayDue && !naDue && state.stage != 0) {
        int32_t before = state.before;
        state = {};
        return before;
    }
    return std::nullopt;
}

}  // namespace telvo::kit
