#pragma once

#include <mutex>

namespace telvo::platform {

// The process-wide lock in place of the critical section: one lock for the
// whole process, shared by every library that links this layer. Hold it for a
// few instructions only: never across a blocking call, a wait for another
// thread or a callback. It may be taken again by the thread that holds it.
std::recursive_mutex& processMutex();

void enterProcessLock();
void leaveProcessLock();

// RAII form: held from construction to destruction.
class ProcessLock {
  public:
    ProcessLock() { processMutex().lock(); }
    ~ProcessLock() { processMutex().unlock(); }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;
};

}  // namespace telvo::platform
