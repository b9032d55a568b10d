#include "eng/input/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using eng::input::Input;
using eng::input::key_name;
using eng::input::parse_key_name;

TEST(InputState, PressAndReleaseInsideOneFrameStillCountsAsPressed)
{
    Input in;
    in.set_key(87, true);
    in.set_key(87, false);
    EXPECT_EQ(in.keys[87], 0);
    EXPECT_EQ(in.went_down[87], 1);
    EXPECT_EQ(in.first_pressed(), 87);
    in.end_frame();
    EXPECT_EQ(in.first_pressed(), 0);
    EXPECT_EQ(in.went_down[87], 0);
}

TEST(InputState, HeldKeyIsPressedOnlyInItsFirstFrame)
{
    Input in;
    in.set_key(65, true);
    EXPECT_EQ(in.first_pressed(), 65);
    in.end_frame();
    in.set_key(65, true);  // a repeat
    EXPECT_EQ(in.keys[65], 1);
    EXPECT_EQ(in.went_down[65], 0);
    EXPECT_EQ(in.first_pressed(), 0);
}

TEST(InputState, CodesOutsideTheirRangesChangeNothing)
{
    Input in, untouched;
    in.set_key(300, true);
    in.set_key(256, true);
    in.set_key(-1, true);
    in.set_mouse_button(5, true);
    in.set_mouse_button(-1, true);
    EXPECT_EQ(std::memcmp(&in, &untouched, sizeof in), 0);
    EXPECT_FALSE(in.any_activity());
}

TEST(InputState, FirstPressedTakesKeysBeforeMouseButtonsInAscendingOrder)
{
    Input in;
    in.set_mouse_button(0, true);
    in.set_key(87, true);
    EXPECT_EQ(in.first_pressed(), 87);
    Input mouse;
    mouse.set_mouse_button(3, true);
    mouse.set_mouse_button(1, true);
    EXPECT_EQ(mouse.first_pressed(), 257);
    // Code 0 is no key and never counts.
    Input zero;
    zero.set_key(0, true);
    EXPECT_EQ(zero.first_pressed(), 0);
}

TEST(InputState, ReleaseAllLetsAHeldKeyReadReleasedNextFrame)
{
    Input in;
    in.set_key(87, true);
    in.set_mouse_button(2, true);
    in.wheel = 1;
    in.end_frame();
    in.wheel = 2;
    in.motion_x = 3;
    in.release_all();
    EXPECT_EQ(in.keys[87], 0);
    EXPECT_EQ(in.buttons[2], 0);
    EXPECT_EQ(in.previous_keys[87], 1);  // kept
    EXPECT_EQ(in.wheel, 2);
    EXPECT_EQ(in.motion_x, 3);
    in.end_frame();
    EXPECT_EQ(in.keys[87], 0);
    EXPECT_EQ(in.first_pressed(), 0);
}

TEST(InputState, EndFrameClearsMotionAndWheelAndActivityFollowsThem)
{
    Input in;
    EXPECT_FALSE(in.any_activity());
    in.motion_y = -2;
    EXPECT_TRUE(in.any_activity());
    in.end_frame();
    in.wheel = -1;
    EXPECT_TRUE(in.any_activity());
    in.end_frame();
    EXPECT_EQ(in.wheel, 0);
    EXPECT_EQ(in.motion_y, 0);
    EXPECT_FALSE(in.any_activity());
    in.set_mouse_button(4, true);
    EXPECT_TRUE(in.any_activity());
}

TEST(KeyNames, NamesGoBothWays)
{
    const struct {
        int code;
        const char* name;
    } rows[] = {
        {256, "MOUSE1"},  {257, "MOUSE2"},    {260, "MOUSE5"},   {32, "SPACE"},      {162, "LCTRL"},
        {17, "CTRL"},     {160, "LSHIFT"},    {16, "SHIFT"},     {164, "LALT"},      {18, "ALT"},
        {165, "RALT"},    {9, "TAB"},         {13, "ENTER"},     {27, "ESCAPE"},     {8, "BACKSPACE"},
        {38, "UP"},       {37, "LEFT"},       {112, "F1"},       {123, "F12"},       {20, "CAPSLOCK"},
        {192, "GRAVE"},   {33, "PGUP"},       {34, "PGDN"},      {96, "NUM0"},       {105, "NUM9"},
        {106, "NUMSTAR"}, {107, "NUMPLUS"},   {109, "NUMMINUS"}, {110, "NUMDOT"},    {111, "NUMSLASH"},
        {186, "SEMICOLON"}, {187, "EQUALS"},  {191, "SLASH"},    {222, "APOSTROPHE"}, {65, "A"},
        {90, "Z"},        {48, "0"},          {57, "9"},         {145, "KEY145"},    {1, "KEY1"},
        {255, "KEY255"},  {108, "KEY108"},
    };
    for (auto r : rows) {
        EXPECT_EQ(key_name(r.code), r.name) << r.code;
        EXPECT_EQ(parse_key_name(r.name), r.code) << r.name;
    }
    EXPECT_EQ(key_name(0), "KEY0");
    for (int code = 1; code <= 260; ++code) EXPECT_EQ(parse_key_name(key_name(code)), code) << code;
}

TEST(KeyNames, ParsingFoldsCaseAndAnswersZeroForNothing)
{
    const struct {
        const char* text;
        int code;
    } rows[] = {
        {"key145", 145}, {"Lshift", 160}, {"F", 70},     {"w", 87},      {"W", 87},    {"KEY87", 87},
        {"mouse3", 258}, {"KEY300", 300}, {"KEYX", 0},   {"KEY", 0},     {"KEY-4", -4}, {"F13", 0},
        {"F1", 112},     {"ab", 0},       {"", 0},       {"!", 0},       {"SPACEBAR", 0}, {"KEY12abc", 12},
    };
    for (auto r : rows) EXPECT_EQ(parse_key_name(r.text), r.code) << r.text;
}

} // namespace
