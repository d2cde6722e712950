// Automatic away and N/A after the desktop has been idle: the decision, kept
// apart from the table and the bus so it reads (and is tested) on its own.
#pragma once

#include <cstdint>
#include <optional>

namespace telvo::kit {

// Minutes of idle time before each switch (0 = never), from "AAwayIdle" and
// "ANAIdle"; the away target is "AAwayMode".
inline constexpr int32_t kDefaultAwayIdleMinutes = 10;
inline constexpr int32_t kDefaultNaIdleMinutes = 20;
inline constexpr int32_t kNaMode = 5;

struct IdleSettings {
    uint32_t awaySeconds = 0;
    uint32_t naSeconds = 0;
    int32_t awayMode = 1;
};

// Per session: which switch the idle time made and the mode before it.
struct IdleState {
    int stage = 0;  // 0 none, 1 away, 2 N/A
    int32_t before = -1;
};

// The mode to switch to for this idle time, if any. modeEnabled: the
// current mode is one the user enabled for automatic switching ("AAwayFlg").
// When the user is back, the mode from before returns, unless the user has
// changed the status in between.
std::optional<int32_t> idleStep(IdleState& state, uint32_t idleSeconds, int32_t currentMode,
                                bool modeEnabled, const IdleSettings& settings);

}  // namespace telvo::kit
