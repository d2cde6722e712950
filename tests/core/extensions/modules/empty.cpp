// Test module: a shared object that is not a plug-in.
extern "C" __attribute__((visibility("default"))) int telvoTestNotAPlugin(void) {
    return 7;
}
