/*
 * Checks the text helpers of eng/text.h byte by byte: trimming, splitting, case, number and bool
 * parsing, formatting, UTF conversion and path text. The tests share no state and can run in any
 * order. The parsers hand back a bool and write through a reference, so those tests seed the
 * output first and check that a refused text leaves it alone. Where a NUL byte matters, the text
 * is a string_view with its length given, since a plain literal would end at the NUL.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "eng/text.h"

namespace {

using Pieces = std::vector<std::string_view>;

TEST(Trim, UsesExactlyTheFiveByteWhitespaceSet)
{
    EXPECT_EQ(eng::trim("\t x \r\n"), "x");
    // With the length given, the view holds NUL, a, b, NUL; NUL counts as whitespace at both ends.
    EXPECT_EQ(eng::trim(std::string_view("\0ab\0", 4)), "ab");
    EXPECT_EQ(eng::trim("\v"), "\v");
    // A form feed is not in the set, so it also shields the space behind it.
    EXPECT_EQ(eng::trim("\f x"), "\f x");
    EXPECT_EQ(eng::trim("  \t "), "");
    EXPECT_EQ(eng::trim(""), "");
}

TEST(Split, TrimsPiecesAndKeepsEmptyOnesUnlessAsked)
{
    struct Case {
        const char* text;
        bool skip;
        Pieces want;
    };
    // n separators make n + 1 pieces, so empty text gives one empty piece. Skipping looks at
    // pieces after trimming: " , " leaves none.
    const Case cases[] = {
        {"a, b ,c", false, {"a", "b", "c"}},
        {"", false, {""}},
        {"", true, {}},
        {"a,", false, {"a", ""}},
        {"a,", true, {"a"}},
        {"a,,b", false, {"a", "", "b"}},
        {"a,,b", true, {"a", "b"}},
        {",", false, {"", ""}},
        {" , ", true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::split(c.text, ',', c.skip), c.want) << c.text;
}

TEST(Case, FoldsAsciiOnly)
{
    // Bytes from 0x80 up pass through unchanged, so a UTF-8 capital such as C3 89 stays a capital.
    EXPECT_EQ(eng::to_lower("AbC-Z\xC3\x89"), "abc-z\xC3\x89");
    EXPECT_EQ(eng::to_upper("abc-z\xC3\xA9"), "ABC-Z\xC3\xA9");
    EXPECT_TRUE(eng::starts_with_nocase("Maps/Town", "maps/"));
    EXPECT_TRUE(eng::starts_with_nocase("x", ""));
    EXPECT_FALSE(eng::starts_with_nocase("ma", "map"));
    EXPECT_TRUE(eng::ends_with_nocase("A.TXT", ".txt"));
    EXPECT_FALSE(eng::ends_with_nocase("a.txt", ".tx"));
    EXPECT_FALSE(eng::starts_with_nocase("\xC3\x89", "\xC3\xA9")); // not ASCII: bytes differ
    EXPECT_TRUE(eng::equals("ab", "ab"));
    EXPECT_FALSE(eng::equals("ab", "aB"));
    EXPECT_FALSE(eng::equals("ab", std::string_view("ab\0", 3)));
    EXPECT_TRUE(eng::equals_nocase("Viper-X", "vIPER-x"));
    EXPECT_TRUE(eng::equals_nocase("", ""));
    EXPECT_FALSE(eng::equals_nocase("ab", "abc"));
    EXPECT_FALSE(eng::equals_nocase("a", ""));
    // 0x5B and 0x7B differ by 0x20 just as A and a do, so flipping that bit without a letter test
    // would match them.
    EXPECT_FALSE(eng::equals_nocase("[", "{")); // only letters fold
}

TEST(ParseInt, AcceptsDecimalHexOctalAndRejectsTrailingJunk)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // A leading 0 means octal, so 010 is 8. 4294967297 is 2^32 + 1 and is accepted with its low 32
    // bits, 1.
    const Case cases[] = {
        {" 42 ", true, 42},   {"-7", true, -7},        {"0x1F", true, 31},  {"010", true, 8},
        {"+5", true, 5},      {"4294967297", true, 1}, {"", false, 0},      {"   ", false, 0},
        {"12abc", false, 0},  {"1.5", false, 0},       {"0x", false, 0},    {"- 1", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -12345, so a refusal that writes to v shows up.
        int v = -12345;
        EXPECT_EQ(eng::parse_int(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -12345) << c.text;
    }
    // A NUL inside the text is junk like any other byte.
    int v = -12345;
    // The literal is in two parts because \03 would be read as one octal escape.
    EXPECT_FALSE(eng::parse_int(std::string_view("12\0" "3", 4), v));
    EXPECT_EQ(v, -12345);
    EXPECT_TRUE(eng::parse_int(std::string_view("12\0", 3), v));  // trimmed away at the end
    EXPECT_EQ(v, 12);
}

TEST(ParseFloat, AcceptsWhatStrtofAcceptsWholly)
{
    float v = 9.0f;
    EXPECT_TRUE(eng::parse_float("1.5", v));
    EXPECT_EQ(v, 1.5f);
    EXPECT_TRUE(eng::parse_float(" -2e3\t", v));
    EXPECT_EQ(v, -2000.0f);
    EXPECT_TRUE(eng::parse_float("inf", v));
    EXPECT_TRUE(std::isinf(v));
    v = 9.0f;
    EXPECT_FALSE(eng::parse_float("1.5f", v));
    EXPECT_FALSE(eng::parse_float("", v));
    EXPECT_FALSE(eng::parse_float("x", v));
    EXPECT_FALSE(eng::parse_float(std::string_view("1.5\0" "7", 5), v));
    EXPECT_EQ(v, 9.0f);
}

TEST(ParseBool, FoldsCaseExceptForNoAndOff)
{
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // The words for true fold case, and so does false, while no and off match in lower case only.
    const Case cases[] = {
        {"1", true, true},     {"true", true, true},   {"TRUE", true, true},  {"Yes", true, true},
        {"On", true, true},    {" on ", true, true},   {"0", true, false},    {"FALSE", true, false},
        {"false", true, false}, {"no", true, false},   {"off", true, false},  {"NO", false, false},
        {"Off", false, false}, {"OFF", false, false},  {"", false, false},    {"2", false, false},
        {"yess", false, false},
    };
    for (const Case& c : cases) {
        // Seeding with the opposite value makes a success that never writes v fail as well.
        bool seeded = !c.value;
        bool v = seeded;
        EXPECT_EQ(eng::parse_bool(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : seeded) << c.text;
    }
}

TEST(GroupThousands, InsertsCommasFromTheRight)
{
    EXPECT_EQ(eng::group_thousands(0), "0");
    EXPECT_EQ(eng::group_thousands(999), "999");
    EXPECT_EQ(eng::group_thousands(1000), "1,000");
    EXPECT_EQ(eng::group_thousands(1234567), "1,234,567");
    EXPECT_EQ(eng::group_thousands(18446744073709551615ull), "18,446,744,073,709,551,615");
}

TEST(Format, FormatsIntoAStringOfExactLength)
{
    EXPECT_EQ(eng::format("%s-%03d", "a", 7), "a-007");
    std::string big(5000, 'q');
    std::string out = eng::format("<%s>", big.c_str());
    EXPECT_EQ(out.size(), 5002u);
    EXPECT_EQ(out.front(), '<');
    EXPECT_EQ(out.back(), '>');
    EXPECT_EQ(eng::format("%s", ""), "");
}

TEST(Utf, ConvertsBothWaysWithoutRejecting)
{
    const char32_t euro[] = {0x20AC};
    EXPECT_EQ(eng::utf32_to_utf8(euro, 1), "\xE2\x82\xAC");
    // The lone surrogate D800 is encoded as three bytes, ED A0 80, and not refused.
    const char32_t mixed[] = {'A', 0xE9, 0x1F600, 0xD800};
    EXPECT_EQ(eng::utf32_to_utf8(mixed, 4), "A\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80");

    EXPECT_EQ(eng::utf8_to_utf32("A\xC3\xA9\xF0\x9F\x98\x80"), (std::u32string{'A', 0xE9, 0x1F600}));
    // A cut sequence yields U+FFFD for its lead byte; the rest stand alone.
    EXPECT_EQ(eng::utf8_to_utf32("\xE2\x82"), (std::u32string{0xFFFD, 0x82}));
    // Stray continuation bytes pass through as their own values.
    EXPECT_EQ(eng::utf8_to_utf32("\x80z"), (std::u32string{0x80, 'z'}));
    // Continuation bytes are not checked: C3 41 is taken as one sequence.
    EXPECT_EQ(eng::utf8_to_utf32("\xC3\x41"), (std::u32string{(0x03u << 6) | 0x01u}));
}

TEST(PathText, NameStemAndParent)
{
    EXPECT_EQ(eng::path_name("a/b.tar.gz"), "b.tar.gz");
    EXPECT_EQ(eng::path_name("a\\b/c\\d.x"), "d.x");
    EXPECT_EQ(eng::path_name("plain"), "plain");
    EXPECT_EQ(eng::path_stem("a/b.tar.gz"), "b.tar");
    // The last dot starts the extension even as the first character, which leaves no stem.
    EXPECT_EQ(eng::path_stem(".cfg"), "");
    EXPECT_EQ(eng::path_stem("dir.d/name"), "name");
    EXPECT_EQ(eng::path_parent("a/b/c.txt"), "a/b");
    // A file in the root and one with no folder both give an empty parent.
    EXPECT_EQ(eng::path_parent("/c.txt"), "");
    EXPECT_EQ(eng::path_parent("c.txt"), "");
    EXPECT_EQ(eng::path_parent("a\\c.txt"), "a");
}

TEST(CleanText, KeepsPrintableAsciiUpToTheMaximumThenTrims)
{
    const std::string dirty = "  H\xC3\xA9llo\x01 World ";
    EXPECT_EQ(eng::clean_text(dirty, 32), "Hllo World");
    // The maximum applies before trimming: two spaces and H fill the 3 places, then the spaces go.
    EXPECT_EQ(eng::clean_text(dirty, 3), "H");
    EXPECT_EQ(eng::clean_text("\x7F\t\n", 16), "");
    EXPECT_EQ(eng::clean_text("abcdef", 4), "abcd");
}

} // namespace
