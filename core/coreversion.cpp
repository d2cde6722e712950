// Keeps the core library non-empty while its subsystems are added one by one.
extern "C" const char* ICQCoreVersion() {
    return "0.1";
}
