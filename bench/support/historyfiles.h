// History files for benchmarks: contacts 100000 and on, each a file of
// records whose words follow a Zipf-like choice from a fixed vocabulary.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "telvo/history.h"

namespace telvo::bench {

constexpr int kVocabulary = 20000;

// Words of two to nine letters, the same for every run.
inline std::vector<std::string> vocabulary() {
    std::mt19937 random(7);
    std::vector<std::string> words;
    const char* letters = "etaoinshrdlucmfwypvbgkjqxz";
    while (words.size() < kVocabulary) {
        int length = 2 + static_cast<int>(random() % 8);
        std::string word;
        for (int i = 0; i < length; ++i) word += letters[random() % (i % 2 ? 6 : 26)];
        words.push_back(word);
    }
    return words;
}

// Zipf-like word choice, as in real text: a few words are everywhere.
inline void writeHistoryFiles(const std::string& logs, const std::vector<std::string>& words,
                              int contacts, int recordsPerContact) {
    std::filesystem::create_directories(logs);
    std::mt19937 random(11);
    std::vector<double> weights(words.size());
    for (size_t i = 0; i < words.size(); ++i) weights[i] = 1.0 / static_cast<double>(i + 1);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    for (int contact = 0; contact < contacts; ++contact) {
        std::vector<uint8_t> file = {0, 0, 0, 0};
        for (int n = 0; n < recordsPerContact; ++n) {
            telvo::history::HistoryRecord record;
            record.direction = static_cast<uint8_t>(n % 3);
            record.year = static_cast<uint16_t>(2020 + n / 400);
            record.month = static_cast<uint8_t>(1 + n / 40 % 12);
            record.day = static_cast<uint8_t>(1 + n % 28);
            record.hour = static_cast<uint8_t>(n % 24);
            record.minute = static_cast<uint8_t>(contact % 60);
            record.type = 1;
            int count = 3 + static_cast<int>(random() % 12);
            for (int w = 0; w < count; ++w) record.text += (w ? " " : "") + words[pick(random)];
            std::vector<uint8_t> bytes = telvo::history::encodeRecord(record);
            file.insert(file.end(), bytes.begin(), bytes.end());
        }
        std::ofstream out(logs + telvo::history::historyFileName(100000 + contact),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
    }
}

}  // namespace telvo::bench
