#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/countrylist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const telvo::kit::Country& country : telvo::kit::parseCountryList(text)) {
        // every entry the parser gives has a name field and a code
        if (country.code == 0 || country.name.find('\t') != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
