// Messages kept for users who are offline, optionally in a file that outlives the server.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace telvo::server {

struct StoredMessage {
    uint32_t from = 0;
    uint16_t type = 0;
    std::string text;  // without its zero
    std::tm when{};
};

class MessageStore {
  public:
    // Reads what an earlier server left; a missing file is an empty store.
    // Every change is written back to the file from then on.
    bool load(const std::string& path);

    void add(uint32_t to, const StoredMessage& message);
    const std::vector<StoredMessage>& of(uint32_t uin);
    void clear(uint32_t uin);

  private:
    bool save() const;

    std::map<uint32_t, std::vector<StoredMessage>> m_messages;
    std::string m_path;
};

}  // namespace telvo::server
