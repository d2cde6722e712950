#include "detectioncorpus.h"

#include <fstream>

#include "telvo/codepage.h"

namespace telvo::test {

const std::vector<CorpusLanguage>& corpusLanguages() {
    static const std::vector<CorpusLanguage> all = {
        {"russian.txt", 1251},
        {"russian.txt", 878},
        {"russian.txt", 866},
        {"ukrainian.txt", 1251},
        {"german.txt", 1252},
        {"french.txt", 1252},
        {"spanish.txt", 1252},
        {"czech.txt", 1250},
        {"polish.txt", 1250},
        {"hungarian.txt", 1250},
        {"greek.txt", 1253},
        {"turkish.txt", 1254},
        {"hebrew.txt", 1255},
        {"arabic.txt", 1256},
        {"lithuanian.txt", 1257},
        {"japanese.txt", 943},
        {"chinese-simplified.txt", 1386},
        {"chinese-traditional.txt", 950},
        {"korean.txt", 949},
    };
    return all;
}

std::vector<std::string> corpusSentences(const std::string& folder, const char* file) {
    std::vector<std::string> sentences;
    std::ifstream in(folder + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            sentences.push_back(line);
    return sentences;
}

std::string firstCharacters(const std::string& text, size_t n) {
    size_t at = 0;
    for (size_t count = 0; at < text.size() && count < n; ++count) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return text.substr(0, at);
}

DetectionScore scoreDetection(const std::vector<std::string>& sentences, int codepage,
                              size_t length, size_t minimum) {
    using codepage::Separators;
    DetectionScore score;
    for (const std::string& sentence : sentences) {
        std::string text = firstCharacters(sentence, length);
        std::string bytes =
            codepage::translate(text, ICQ_CODEPAGE_UTF8, codepage, Separators::TranslateAll);
        ++score.texts;
        int detected = codepage::detectCodepage(bytes, Separators::TranslateAll, minimum);
        if (detected == 0)
            ++score.unnamed;
        else if (codepage::decodeAs(bytes, detected, Separators::TranslateAll) == text)
            ++score.right;
        else
            ++score.wrong;
    }
    return score;
}

}  // namespace telvo::test
