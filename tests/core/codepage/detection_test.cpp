// Detection on the corpus of everyday sentences: the floor the closing
// numbers promise, so a change of detector or minimum shows.
#include <gtest/gtest.h>

#include "detectioncorpus.h"
#include "telvo/codepage.h"

namespace telvo::test {
namespace {

DetectionScore score(const char* file, int codepage, size_t length) {
    auto sentences = corpusSentences(TELVO_CORPUS_FOLDER, file);
    EXPECT_FALSE(sentences.empty()) << file;
    return scoreDetection(sentences, codepage, length, codepage::kDetectMinimum);
}

TEST(DetectionCorpusTest, SentencesInCyrillicAndEastAsianScriptsAreReadRight) {
    const struct {
        const char* file;
        int codepage;
        size_t fromLength;  // characters from which nine in ten are right
    } cases[] = {{"russian.txt", 1251, 15},
                 {"russian.txt", 878, 15},
                 {"russian.txt", 866, 15},
                 {"greek.txt", 1253, 15},
                 {"hebrew.txt", 1255, 20},
                 {"arabic.txt", 1256, 15},
                 {"japanese.txt", 943, 10},
                 {"chinese-simplified.txt", 1386, 10},
                 {"chinese-traditional.txt", 950, 10},
                 {"korean.txt", 949, 20}};
    for (const auto& c : cases) {
        DetectionScore s = score(c.file, c.codepage, c.fromLength);
        EXPECT_GE(10 * s.right, 9 * s.texts) << c.file << " " << c.codepage;
    }
}

TEST(DetectionCorpusTest, ShortTextsAreLeftToTheAccountsCodePageRatherThanMisread) {
    int texts = 0, wrong = 0;
    for (const CorpusLanguage& language : corpusLanguages())
        for (size_t length : {3, 5, 10, 20, 40}) {
            DetectionScore s = score(language.file, language.codepage, length);
            texts += s.texts;
            wrong += s.wrong;
        }
    EXPECT_LE(100 * wrong, texts) << wrong << " of " << texts << " misread";
    // a word or two is never guessed at, in any script
    for (const CorpusLanguage& language : corpusLanguages())
        EXPECT_EQ(score(language.file, language.codepage, 5).unnamed,
                  score(language.file, language.codepage, 5).texts)
            << language.file;
}

}  // namespace
}  // namespace telvo::test
