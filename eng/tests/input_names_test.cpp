/*
 * Checks that key codes and pad button bits turn into names and back again. Names must survive the
 * round trip for codes 1 to 260 and for sixteen pad bits, while parsing answers 0 for text it does
 * not know. Pad labels go one way only and depend on a layout number.
 */
#include "eng/input/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace eng::input;

TEST(KeyName, TableNameElseLetterOrDigitElseNumbered)
{
    struct Case {
        int code;
        const char* name;
    };
    // A code with no name of its own becomes KEY and its decimal number, as 145 does. 97 is NUM1,
    // so codes are not lower-case characters.
    const Case cases[] = {
        {65, "A"},       {90, "Z"},       {48, "0"},           {57, "9"},
        {256, "MOUSE1"}, {257, "MOUSE2"}, {260, "MOUSE5"},     {32, "SPACE"},
        {160, "LSHIFT"}, {17, "CTRL"},    {222, "APOSTROPHE"}, {35, "END"},
        {145, "KEY145"}, {0, "KEY0"},     {261, "KEY261"},     {97, "NUM1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_name(c.code), c.name) << c.code;
}

TEST(ParseKeyName, IgnoresCaseAndReadsNumberedKeys)
{
    struct Case {
        const char* text;
        int code;
    };
    // The number after KEY is not limited: KEY99999 gives 99999, so check the range before using a
    // result as an index.
    const Case cases[] = {
        {"key145", 145}, {"Lshift", 160},     {"F", 70},       {"w", 87},
        {"W", 87},       {"KEY87", 87},       {"mouse2", 257}, {"7", 55},
        {"F13", 0},      {"F1", 112},         {"ab", 0},       {"", 0},
        {"?", 0},        {"KEYX", 0},         {"KEY", 0},      {"banana", 0},
        {"none", 0},     {"KEY99999", 99999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_key_name(c.text), c.code) << c.text;
}

TEST(ParseKeyName, ReversesKeyNameForEveryBindableCode)
{
    // Starts at 1 because 0 is also the answer for unknown text.
    for (int code = 1; code <= 260; ++code)
        EXPECT_EQ(parse_key_name(key_name(code)), code) << key_name(code);
}

TEST(PadButtonName, NamesSingleButtonsOnly)
{
    EXPECT_EQ(pad_button_name(pad_a), "A");
    EXPECT_EQ(pad_button_name(pad_rt), "RT");
    EXPECT_EQ(pad_button_name(pad_dpad_left), "DPAD_LEFT");
    // No bit, two bits at once (0x1001) and bits without a name all give empty text.
    for (uint32_t mask : {0u, 0x1001u, 0x400u, 0x800u, 0x40000u, 0x80000000u})
        EXPECT_EQ(pad_button_name(mask), "") << mask;
}

TEST(ParsePadButton, IgnoresCaseAndKnowsOnlySettingsNames)
{
    EXPECT_EQ(parse_pad_button("rt"), pad_rt);
    EXPECT_EQ(parse_pad_button("Lt"), pad_lt);
    EXPECT_EQ(parse_pad_button("dpad_up"), pad_dpad_up);
    EXPECT_EQ(parse_pad_button("L2"), 0u);
    EXPECT_EQ(parse_pad_button(""), 0u);
    EXPECT_EQ(parse_pad_button("NONE"), 0u);
    for (int i = 0; i < 18; ++i) {
        uint32_t bit = 1u << i;
        // These two bits have no name, so there is nothing to parse back.
        if (bit == 0x400 || bit == 0x800) continue;
        EXPECT_EQ(parse_pad_button(pad_button_name(bit)), bit) << bit;
    }
}

TEST(PadButtonLabel, FollowsTheLayout)
{
    // Where the name would be empty, the label is a dash.
    EXPECT_EQ(pad_button_label(0x400, 1), "-");
    EXPECT_EQ(pad_button_label(0x1001, 1), "-");
    EXPECT_EQ(pad_button_label(pad_back, 3), "Create");
    EXPECT_EQ(pad_button_label(pad_back, 2), "Share");
    EXPECT_EQ(pad_button_label(pad_back, 1), "View");
    EXPECT_EQ(pad_button_label(pad_a, 2), "Cross");
    EXPECT_EQ(pad_button_label(pad_a, 1), "A");
    EXPECT_EQ(pad_button_label(pad_start, 3), "Options");
    EXPECT_EQ(pad_button_label(pad_lt, 3), "L2");
}

} // namespace
