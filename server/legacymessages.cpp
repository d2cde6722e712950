/*
 * Reads the older line format and adds each usable line to the database as a message, counting
 * only those the database accepted. A bad line is dropped by itself and reading goes on.
 */
#include "server/legacymessages.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace telvo::server {

namespace {

bool fromHex(const std::string& hex, std::string& text) {
    if (hex.size() % 2 != 0)
        return false;
    text.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        char pair[3] = {hex[i], hex[i + 1], 0};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        // Catches a pair that is not hex: for "7g" strtol stops after one character, and the whole
        // line is rejected.
        if (end != pair + 2)
            return false;
        text.push_back(static_cast<char>(value));
    }
    return true;
}

}  // namespace

int importLegacyMessages(const std::string& path, Database& database) {
    std::ifstream in(path);
    if (!in)
        return -1;
    int taken = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        StoredMessage message;
        unsigned type = 0;
        std::tm when{};
        if (!(fields >> message.to >> message.from >> type >> when.tm_year >> when.tm_mon >>
              when.tm_mday >> when.tm_hour >> when.tm_min))
            continue;
        std::string hex;
        fields >> hex;  // an empty text leaves nothing to read
        if (message.to == 0 || type > 0xFFFF || !fromHex(hex, message.text))
            continue;
        message.type = static_cast<uint16_t>(type);
        // std::tm counts years from 1900 and months from 0, so 2003 5 becomes 103 and 4. timegm
        // then reads the fields as UTC.
        when.tm_year -= 1900;
        when.tm_mon -= 1;
        message.sent = ::timegm(&when);
        if (database.addMessage(message) > 0)
            ++taken;
    }
    return taken;
}

}  // namespace telvo::server
