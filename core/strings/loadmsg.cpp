#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "core/session/sessionwait.h"
#include "telvo/clock.h"
#include "telvo/session.h"
#include "telvo/strings.h"

namespace {

// 400 waits of 10 ms give up after about 4 seconds.
constexpr int kMainWindowWaits = 400;
constexpr int kMainWindowWaitMs = 10;

int copyString(const std::string& text, int size, char* buffer) {
    if (!buffer || size <= 0)
        return 0;
    size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    // a translation is cut at a character boundary
    while (length > 0 && length < text.size() && (uint8_t(text[length]) & 0xC0) == 0x80) --length;
    if (length)
        std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

bool waitForMainWindow(ICQSession* session) {
    if (session->timeSource) {
        // a clock a test moves by hand: its rounds, not real time
        for (int i = 0; i < kMainWindowWaits && !session->mainWindow.load(); ++i)
            session->timeSource->sleepMs(kMainWindowWaitMs);
    } else {
        telvo::session::waitForSessionChange(
            [session] { return session->mainWindow.load() != 0 || session->running.load() == 0; },
            std::chrono::milliseconds(kMainWindowWaits * kMainWindowWaitMs));
    }
    return session->mainWindow.load() != 0;
}

}  // namespace

extern "C" {

int ICQLoadMsg(void* /*anchor*/, int id, int size, char* buffer) {
    return copyString(telvo::translatedCoreString(id), size, buffer);
}

int ICQQueryString(ICQSession* session, int id, int size, char* buffer) {
    try {
        if (!session || !waitForMainWindow(session))
            return copyString({}, size, buffer);
        return copyString(telvo::translatedCoreString(id), size, buffer);
    } catch (...) {
        return copyString({}, size, buffer);
    }
}

}  // extern "C"
