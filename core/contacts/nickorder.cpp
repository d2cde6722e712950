#include "core/contacts/nickorder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace telvo::contacts {

namespace {

constexpr size_t kKeyBytes = 16;
constexpr size_t kDigits = 256;

// Byte `place` of the key, 0 the last (least significant).
unsigned digit(const NickKey& key, size_t place) {
    uint64_t half = place < 8 ? key.low : key.high;
    return static_cast<unsigned>(half >> (8 * (place % 8)) & 0xFF);
}

// Least significant byte first, each pass stable. Only bytes that differ
// between keys get a pass, so the common beginnings and the zero ends of nicks
// cost nothing.
void radixSort(std::vector<NickKey>& keys) {
    if (keys.empty())
        return;
    uint64_t highAnd = ~0ull, highOr = 0, lowAnd = ~0ull, lowOr = 0;
    for (const NickKey& key : keys) {
        highAnd &= key.high;
        highOr |= key.high;
        lowAnd &= key.low;
        lowOr |= key.low;
    }
    NickKey differing{highAnd ^ highOr, lowAnd ^ lowOr, 0};
    std::vector<NickKey> other(keys.size());
    for (size_t place = 0; place < kKeyBytes; ++place) {
        if (digit(differing, place) == 0)
            continue;
        std::array<uint32_t, kDigits> next{};
        for (const NickKey& key : keys) ++next[digit(key, place)];
        uint32_t start = 0;
        for (uint32_t& n : next) start += std::exchange(n, start);
        for (const NickKey& key : keys) other[next[digit(key, place)]++] = key;
        keys.swap(other);
    }
}

}  // namespace

NickOrder::NickOrder() {
    for (int c = 0; c < 256; ++c)
        m_fold[static_cast<size_t>(c)] = static_cast<unsigned char>(std::tolower(c));
}

NickKey NickOrder::key(std::string_view nick, uint32_t index) const {
    unsigned char bytes[kKeyBytes] = {};  // folded 0 is 0: a short nick ends in zeros
    std::memcpy(bytes, nick.data(), std::min(nick.size(), kKeyBytes));
    uint64_t high = 0;
    uint64_t low = 0;
    for (size_t b = 0; b < 8; ++b) {
        high = high << 8 | m_fold[bytes[b]];
        low = low << 8 | m_fold[bytes[b + 8]];
    }
    return {high, low, index};
}

int NickOrder::compare(std::string_view a, std::string_view b) const {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        int d = m_fold[static_cast<unsigned char>(a[i])] - m_fold[static_cast<unsigned char>(b[i])];
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void NickOrder::sort(std::vector<NickKey>& keys,
                     const std::function<std::string_view(uint32_t)>& nickOf) const {
    // the radix sort is stable: from index order, equal nicks stay in it
    auto byIndex = [](const NickKey& a, const NickKey& b) { return a.index < b.index; };
    if (!std::is_sorted(keys.begin(), keys.end(), byIndex))
        std::sort(keys.begin(), keys.end(), byIndex);
    radixSort(keys);
    // where nicks run past the key, the rest of them decides within the run
    auto sameKey = [](const NickKey& a, const NickKey& b) {
        return a.high == b.high && a.low == b.low;
    };
    for (auto run = keys.begin(); run != keys.end();) {
        auto end = std::find_if_not(run + 1, keys.end(),
                                    [&](const NickKey& k) { return sameKey(*run, k); });
        if (end - run > 1)
            std::stable_sort(run, end, [&](const NickKey& a, const NickKey& b) {
                return compare(nickOf(a.index), nickOf(b.index)) < 0;
            });
        run = end;
    }
}

}  // namespace telvo::contacts
