// How scripts start processes: through the platform's spawn by default;
// tests may put their own in place.
#pragma once

#include <cstddef>
#include <string>

namespace telvo::extensions {

class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;
    // Starts "shell -c command" detached (empty shell: /bin/sh), output to
    // /dev/null. 0 when started, else an error number and a readable reason.
    virtual int startDetached(const std::string& command, const std::string& shell,
                              std::string* reason) = 0;
    // Runs it to its end and keeps at most limit bytes of what it printed.
    virtual int runCaptured(const std::string& command, const std::string& shell,
                            std::string* output, size_t limit, std::string* reason) = 0;
};

ProcessRunner& processRunner();
// Null puts the platform's runner back.
void setProcessRunner(ProcessRunner* runner);

}  // namespace telvo::extensions
