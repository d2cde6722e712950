// The order of the contact list: by nick, as strcasecmp compares them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace telvo::contacts {

// A record's place in nick order: the first 16 bytes of its nick folded as
// strcasecmp folds them, big-endian, so a radix sort orders nearly all records
// without reading a nick again. index says whose key it is.
struct NickKey {
    uint64_t high;
    uint64_t low;
    uint32_t index;
};

class NickOrder {
  public:
    NickOrder();  // folds as the current locale does, as strcasecmp does

    NickKey key(std::string_view nick, uint32_t index) const;
    // By nick, equal nicks by index. nickOf(index) gives the whole nick; it is
    // asked only where the first 16 bytes tie.
    void sort(std::vector<NickKey>& keys,
              const std::function<std::string_view(uint32_t)>& nickOf) const;
    // strcasecmp over views (nicks hold no NUL): negative, zero or positive.
    int compare(std::string_view a, std::string_view b) const;

  private:
    std::array<unsigned char, 256> m_fold;
};

}  // namespace telvo::contacts
