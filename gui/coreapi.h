// The core and tools exports the interface calls (both libraries are linked),
// and the lookup of the dialog library's exports, which load after this one.
#pragma once

#include <dlfcn.h>

#include "telvo/contacts.h"
#include "telvo/core.h"
#include "telvo/events.h"
#include "telvo/kit.h"
#include "telvo/peer.h"
#include "telvo/plugin.h"
#include "telvo/protocol.h"
#include "telvo/scripts.h"
#include "telvo/sound.h"
#include "telvo/strings.h"
#include "telvo/transfer.h"
#include "telvo/windows.h"

namespace telvo::gui {

// An export that no published header declares yet, looked up by name.
template <typename F>
inline F* lookup(const char* name) {
    return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace telvo::gui
