/*
 * Builds the shared hook table on first use, whatever the initialiser order.
 */
#include "core/session/sessionhooks.h"

namespace telvo {

SessionHooks& sessionHooks() {
    static SessionHooks hooks;
    return hooks;
}

}  // namespace telvo
