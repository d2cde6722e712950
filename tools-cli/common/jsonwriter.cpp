/*
 * Builds JSON by joining strings: texts are quoted and escaped, while object members and array
 * elements are pieces that are already JSON. An object gathers key and value pairs through chained
 * add calls, and str joins them, escaping the keys only then.
 */
#include "tools-cli/common/jsonwriter.h"

#include <cstdio>

namespace telvo::cli {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up don't turn negative and pass for controls where char is
    // signed.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || c == 0xFE || c == 0xFF) {
            // a control, or a byte that is never UTF-8: written as its code
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::add(const std::string& key, const std::string& text) {
    m_members.emplace_back(key, jsonString(text));
    return *this;
}

JsonObject& JsonObject::add(const std::string& key, int64_t number) {
    m_members.emplace_back(key, std::to_string(number));
    return *this;
}

// The json goes in unescaped, so it must be one complete value, such as the result of jsonArray.
JsonObject& JsonObject::addRaw(const std::string& key, const std::string& json) {
    m_members.emplace_back(key, json);
    return *this;
}

std::string JsonObject::str() const {
    std::string out = "{";
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (i != 0)
            out += ", ";
        out += jsonString(m_members[i].first) + ": " + m_members[i].second;
    }
    return out + "}";
}

std::string jsonArray(const std::vector<std::string>& elements) {
    std::string out = "[";
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i != 0)
            out += ", ";
        out += elements[i];
    }
    return out + "]";
}

}  // namespace telvo::cli
