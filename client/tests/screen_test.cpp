/*
 * Checks that the screen values 0 to 11 give their names in order, and that the values just
 * outside that range, 12 and -1, give a question mark.
 */
#include <gtest/gtest.h>

#include "client/screen.h"
#include "client/ui_state.h"

namespace {

TEST(Screens, NamesAreTheTablesAndAnyOtherValueIsAQuestionMark)
{
    const char* names[] = {"boot",    "servers", "codename", "channels", "lobby",  "room",
                           "shop",    "loading", "match",    "result",   "replay", "recordings"};
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(tln::screen_name(static_cast<tln::Screen>(i)), names[i]);
    EXPECT_STREQ(tln::screen_name(static_cast<tln::Screen>(12)), "?");
    EXPECT_STREQ(tln::screen_name(static_cast<tln::Screen>(-1)), "?");
}

} // namespace
