// The core library's own version, for plug-ins and diagnostics; the subsystems
// are linked in from their OBJECT libraries.
#include "telvo/version.h"

extern "C" const char* ICQCoreVersion() {
    return TELVO_VERSION;
}
