// File packets decode without a fault, and a received name never leaves the
// received folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/peer/codec/filepackets.h"

using namespace telvo::peer;

namespace {

// A refused name passes. One that is returned must be a single path component: "a..b" is fine,
// while "..", "a/b" or "c:x" aborts.
void checkName(std::string_view raw) {
    auto name = receivedFileName(raw);
    if (!name)
        return;
    if (name->empty() || *name == "." || *name == ".." ||
        name->find_first_of("/\\:") != std::string::npos)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // These results are dropped, as the calls only have to survive the bytes.
    decodeFileStart(data, size);
    decodeFileStartAnswer(data, size);
    decodeFileResume(data, size);
    decodeFileSkip(data, size);
    decodeFileSpeed(data, size);
    if (auto info = decodeFileInfo(data, size))
        checkName(info->name);
    // The whole input also serves as a name, so the check runs even when no file information
    // decodes.
    checkName(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
