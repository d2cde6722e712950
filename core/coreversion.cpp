// The core library's own version, for plug-ins and diagnostics; the subsystems
// are linked in from their OBJECT libraries.
extern "C" const char* ICQCoreVersion() {
    return "0.1";
}
