// The texts of a contact's record, read within its string block.
#pragma once

#include <string>

#include "telvo/user.h"

namespace telvo::control {

// USER_NICK ... USER_SOUND; empty when the block is shorter.
inline std::string userString(const ICQUser* user, int index) {
    size_t at = 0;
    for (int i = 0; i < index; ++i) {
        while (at < user->stringsLength && user->strings[at] != 0) ++at;
        ++at;
    }
    size_t end = at;
    while (end < user->stringsLength && user->strings[end] != 0) ++end;
    return at < user->stringsLength ? std::string(user->strings + at, end - at) : std::string();
}

}  // namespace telvo::control
