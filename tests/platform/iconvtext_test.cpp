/*
 * Converts byte strings between numbered codepages and compares the exact bytes. Most conversions
 * are rows of one table run through a single parameterized test; the separate tests cover unknown
 * codepages, the choice of bytes kept raw, and cutting UTF-8 text at a length limit. An unknown
 * codepage yields no value, while characters that cannot be converted become spaces in a normal
 * result.
 */
#include "platform/iconvtext.h"

#include <gtest/gtest.h>

namespace telvo::platform {
namespace {

using namespace std::string_literals;

// The texts are std::string and not char pointers because some rows contain a NUL, which would end
// a C string early. Those rows also need the s suffix on their literals.
struct Conversion {
    const char* what;
    std::string from;
    int fromCp;
    int toCp;
    std::string to;
};

class CodepageConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(CodepageConversion, Converts) {
    const Conversion& c = GetParam();
    std::optional<std::string> got = convertCodepage(c.from, c.fromCp, c.toCp);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.to);
}

// Replacement counts characters or bad sequences, not bytes. In the "unmappable" row a two-byte
// and a three-byte character give two spaces. In "invalid UTF-8" the lone C3 gives one space and
// the z after it survives; the cut-off E2 82, the real space and FF then give three.
INSTANTIATE_TEST_SUITE_P(
    Table, CodepageConversion,
    ::testing::Values(
        // "Привет" in 1251 and UTF-8, both ways
        Conversion{"1251 to UTF-8", "\xCF\xF0\xE8\xE2\xE5\xF2", 1251, 1208,
                   "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        Conversion{"UTF-8 to 1251", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 1208, 1251,
                   "\xCF\xF0\xE8\xE2\xE5\xF2"},
        // "café €" in 1252
        Conversion{"1252 to UTF-8", "caf\xE9 \x80", 1252, 1208, "caf\xC3\xA9 \xE2\x82\xAC"},
        Conversion{"UTF-8 to 1252", "caf\xC3\xA9 \xE2\x82\xAC", 1208, 1252, "caf\xE9 \x80"},
        Conversion{"1251 to 866 through UTF-8", "\xCF\xF0", 1251, 866, "\x8F\xE0"},
        Conversion{"KOI8-R by its Windows number", "\xF0", 20866, 1208, "\xD0\x9F"},
        // kept raw: NUL, tab, line breaks and the 0xFE separators, with each
        // run between them converted on its own
        Conversion{"kept bytes", "\xE9\x00\xE9\t\xE9\r\n\xE9\xFE\xE9"s, 1252, 1208,
                   "\xC3\xA9\x00\xC3\xA9\t\xC3\xA9\r\n\xC3\xA9\xFE\xC3\xA9"s},
        Conversion{"separators to 1251", "\xD0\x9F\xFE\xD1\x80\xFE"s, 1208, 1251,
                   "\xCF\xFE\xF0\xFE"s},
        // no equivalent in the target: one space per character
        Conversion{"unmappable", "a\xD0\x96\xE4\xB8\xADz", 1208, 1252, "a  z"},
        // invalid in the source: one space per bad sequence
        Conversion{"undefined 1252 byte", "a\x81z", 1252, 1208, "a z"},
        Conversion{"invalid UTF-8", "a\xC3z\xE2\x82 \xFF!", 1208, 1252, "a z   !"},
        Conversion{"invalid UTF-8 kept UTF-8", "x\xED\xA0\x80y", 1208, 1208, "x y"},
        Conversion{"equal pages pass unchanged", "\x81\xE9", 1252, 1252, "\x81\xE9"},
        Conversion{"65001 is UTF-8", "\xC3\xA9", 65001, 1208, "\xC3\xA9"},
        Conversion{"empty", "", 1251, 1208, ""}),
    [](const ::testing::TestParamInfo<Conversion>& info) {
        std::string name;
        // GoogleTest allows no spaces or punctuation in test names, so "65001 is UTF-8" becomes
        // "65001_is_UTF_8". Two rows must not end up with the same name.
        for (char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
        return name;
    });

TEST(Codepages, UnknownCodepageIsRefused) {
    EXPECT_FALSE(convertCodepage("x", 4242, 1208).has_value());
    EXPECT_FALSE(convertCodepage("x", 1208, 0).has_value());
    EXPECT_EQ(iconvCodepageName(1208), std::string("UTF-8"));
    EXPECT_EQ(iconvCodepageName(878), std::string("KOI8-R"));
    EXPECT_EQ(iconvCodepageName(4242), nullptr);
}

TEST(Codepages, EveryListedCodepageOpensInIconv) {
    // The text is plain ASCII, so the test is about whether the codepage can be opened and not
    // about its character mapping.
    for (int cp :
         {437,  850,  852,  855,  866,  874,  878,  915,  932,  936,  949,   950,   1004, 1025,
          1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 1283, 20866, 28591, 28595})
        EXPECT_TRUE(convertCodepage("abc", 1208, cp).has_value()) << cp;
}

TEST(Codepages, SeparatorIsConvertedWhenNotKept) {
    // 0xFE is "ю" in 1251; with only the control bytes kept it is text
    EXPECT_EQ(*convertCodepage("\xFE", 1251, 1208, KeepBytes::Controls), "\xD1\x8E");
}

TEST(Codepages, Utf8BoundaryNeverSplitsACharacter) {
    std::string text = "a\xC3\xA9\xE2\x82\xAC";  // a, é (2), € (3)
    // Limit 2 falls inside é and drops to 1; limits 4 and 5 fall inside € and drop to 3. Limit 7
    // exceeds the text and yields its full length, 6.
    size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6};
    for (size_t max = 0; max < 8; ++max) EXPECT_EQ(utf8Boundary(text, max), expected[max]) << max;
}

}  // namespace
}  // namespace telvo::platform
