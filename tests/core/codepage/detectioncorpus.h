// The detection corpus (everyday sentences, one a line, in corpus/) and how
// often detection reads a sentence's first characters right.
#pragma once

#include <string>
#include <vector>

namespace telvo::test {

struct CorpusLanguage {
    const char* file;  // in corpus/
    int codepage;      // the code page its writers used
};

// Every language of the corpus with the code pages measured for it.
const std::vector<CorpusLanguage>& corpusLanguages();
// The sentences of one file, or empty when it cannot be read.
std::vector<std::string> corpusSentences(const std::string& folder, const char* file);

// The first n characters (code points) of UTF-8 text.
std::string firstCharacters(const std::string& text, size_t n);

struct DetectionScore {
    int texts = 0;
    int right = 0;    // decoded exactly as written
    int wrong = 0;    // another code page named: the text shows wrong
    int unnamed = 0;  // nothing taken: the account's code page applies
};

// Detection of the first length characters of each sentence, written in the
// language's code page, with minimum non-ASCII bytes required.
DetectionScore scoreDetection(const std::vector<std::string>& sentences, int codepage,
                              size_t length, size_t minimum);

}  // namespace telvo::test
