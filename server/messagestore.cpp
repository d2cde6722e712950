/*
 * Holds the waiting messages in memory by recipient and mirrors them in a text file. load sets the
 * path, after which add and clear each rewrite the whole file through save; without a load the
 * store lives in memory only. Nothing here locks, so callers must not overlap.
 */
#include "server/messagestore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace telvo::server {

namespace {

// One message a line: "TO FROM TYPE YEAR MONTH DAY HOUR MINUTE HEXTEXT"; the
// text is hex so that any byte (0xFE separators, line ends) survives.
std::string toHex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(text.size() * 2);
    // unsigned matters: 0xFE must give 15 and 14, "fe", while a signed char would shift to a
    // negative index.
    for (unsigned char c : text) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

bool fromHex(const std::string& hex, std::string& text) {
    if (hex.size() % 2 != 0)
        return false;
    text.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        char pair[3] = {hex[i], hex[i + 1], 0};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        // A character that is not hex stops strtol early, which rejects the text.
        if (end != pair + 2)
            return false;
        text.push_back(static_cast<char>(value));
    }
    return true;
}

}  // namespace

bool MessageStore::load(const std::string& path) {
    // Kept even when the file cannot be read, so the first save creates it.
    m_path = path;
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        uint32_t to = 0;
        StoredMessage message;
        unsigned type = 0;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0;
        std::string hex;
        if (!(fields >> to >> message.from >> type >> year >> month >> day >> hour >> minute))
            continue;
        fields >> hex;  // an empty text leaves nothing to read
        // Recipient 0, a type beyond 16 bits or broken hex costs only this line.
        if (to == 0 || type > 0xFFFF || !fromHex(hex, message.text))
            continue;
        message.type = static_cast<uint16_t>(type);
        // The file holds plain years and months, while std::tm counts from 1900 and from 0; save
        // adds both back.
        message.when.tm_year = year - 1900;
        message.when.tm_mon = month - 1;
        message.when.tm_mday = day;
        message.when.tm_hour = hour;
        message.when.tm_min = minute;
        m_messages[to].push_back(message);
    }
    return true;
}

bool MessageStore::save() const {
    if (m_path.empty())
        return true;
    // Written beside the real file and then renamed over it, so a write that fails half way leaves
    // the old file as it was. The inner block closes the stream before the rename.
    std::string temporary = m_path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return false;
        for (const auto& [to, messages] : m_messages)
            for (const StoredMessage& m : messages)
                out << to << ' ' << m.from << ' ' << m.type << ' ' << m.when.tm_year + 1900 << ' '
                    << m.when.tm_mon + 1 << ' ' << m.when.tm_mday << ' ' << m.when.tm_hour << ' '
                    << m.when.tm_min << ' ' << toHex(m.text) << '\n';
        if (!out.flush())
            return false;
    }
    ::chmod(temporary.c_str(), 0600);
    return std::rename(temporary.c_str(), m_path.c_str()) == 0;
}

void MessageStore::add(uint32_t to, const StoredMessage& message) {
    m_messages[to].push_back(message);
    save();
}

// An unknown uin gets an empty list added, so the reference is valid for it too. It lasts until
// clear removes that uin.
const std::vector<StoredMessage>& MessageStore::of(uint32_t uin) {
    return m_messages[uin];
}

void MessageStore::clear(uint32_t uin) {
    // With nothing to remove, the file is not rewritten.
    if (m_messages.erase(uin) != 0)
        save();
}

}  // namespace telvo::server
