// The small part of JSON the command-line tools write: strings escaped,
// objects of strings and numbers, one object or array per line.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace telvo::cli {

std::string jsonString(const std::string& text);

// Keeps insertion order; values are already JSON (use jsonString for texts).
class JsonObject {
  public:
    JsonObject& add(const std::string& key, const std::string& text);
    JsonObject& add(const std::string& key, int64_t number);
    JsonObject& addRaw(const std::string& key, const std::string& json);
    std::string str() const;

  private:
    std::vector<std::pair<std::string, std::string>> m_members;
};

std::string jsonArray(const std::vector<std::string>& elements);

}  // namespace telvo::cli
