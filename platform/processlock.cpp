#include "platform/processlock.h"

namespace telvo::platform {

namespace detail {
// One object for the process, however many libraries link this layer.
inline std::recursive_mutex& processMutexObject() {
    static std::recursive_mutex mutex;
    return mutex;
}
}  // namespace detail

std::recursive_mutex& processMutex() {
    return detail::processMutexObject();
}

void enterProcessLock() {
    processMutex().lock();
}

void leaveProcessLock() {
    processMutex().unlock();
}

}  // namespace telvo::platform
