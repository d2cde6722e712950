// Prints how often detection reads received text right, by code page and
// length: telvo-detection-table [CORPUS-FOLDER] [MINIMUM-NON-ASCII-BYTES].
#include <cstdio>
#include <cstdlib>
#include <string>

#include "detectioncorpus.h"
#include "telvo/codepage.h"

int main(int argc, char** argv) {
    using namespace telvo::test;
    std::string folder = argc > 1 ? argv[1] : TELVO_CORPUS_FOLDER;
    size_t minimum =
        argc > 2 ? std::strtoul(argv[2], nullptr, 10) : telvo::codepage::kDetectMinimum;
    const size_t lengths[] = {5, 10, 15, 20, 30, 40, 60};
    std::printf("right %% (wrong %%) with at least %zu non-ASCII bytes\n", minimum);
    std::printf("%-26s %5s", "corpus", "cp");
    for (size_t length : lengths) std::printf(" %9zu", length);
    std::printf("\n");
    for (const CorpusLanguage& language : corpusLanguages()) {
        auto sentences = corpusSentences(folder, language.file);
        if (sentences.empty()) {
            std::fprintf(stderr, "cannot read %s/%s\n", folder.c_str(), language.file);
            return 1;
        }
        std::printf("%-26s %5d", language.file, language.codepage);
        for (size_t length : lengths) {
            DetectionScore s = scoreDetection(sentences, language.codepage, length, minimum);
            std::printf("  %3d (%2d)", 100 * s.right / s.texts, 100 * s.wrong / s.texts);
        }
        std::printf("\n");
    }
    // how many non-ASCII bytes make the detector's answer worth taking
    std::printf("\nminimum   right %%   wrong %%   (every corpus and length above)\n");
    for (size_t n : {1, 2, 4, 6, 8, 10, 12, 16, 20}) {
        DetectionScore all;
        for (const CorpusLanguage& language : corpusLanguages()) {
            auto sentences = corpusSentences(folder, language.file);
            for (size_t length : lengths) {
                DetectionScore s = scoreDetection(sentences, language.codepage, length, n);
                all.texts += s.texts;
                all.right += s.right;
                all.wrong += s.wrong;
            }
        }
        std::printf("%7zu   %7d   %7d\n", n, 100 * all.right / all.texts,
                    100 * all.wrong / all.texts);
    }
    return 0;
}
