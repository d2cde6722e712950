#pragma once

// Qt hands events from one thread to another under a lock ThreadSanitizer
// cannot see (Qt is not built for it). Code that passes data through Qt's
// event queue announces the hand-over here, so the sanitizer sees the order.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace telvo::platform {

// On the sending thread, after the data is complete and before it is posted.
inline void handOff([[maybe_unused]] void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(token);
#endif
}

// On the receiving thread, before the data is read.
inline void takeOver([[maybe_unused]] void* token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(token);
#endif
}

}  // namespace telvo::platform
