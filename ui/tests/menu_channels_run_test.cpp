// The channel page in the program itself, by real clicks on This PC's
// server: the global switch writing the settings file, and a double click
// on an open channel leading to the lobby. A shot of the page is kept.
#include "ui/tests/menu_run.h"

namespace {

using uitest::SignedInRun;
using namespace std::chrono_literals;

// The fixture's channel page: the list's first row, the global switch.
constexpr float first_channel_x = 250, first_channel_y = 183;
constexpr float switch_x = 403, switch_y = 432;

using ChannelRun = SignedInRun;

TEST_F(ChannelRun, TheSwitchSavesTheSettingAndADoubleClickEntersTheLobby)
{
    ASSERT_TRUE(on_channels()) << log();
    ASSERT_TRUE(channels_listed()) << log();
    keep_shot("channels");

    click(switch_x, switch_y);
    ASSERT_TRUE(wait_for(
        [&] { return settings_text().find("global_chat = false") != std::string::npos; }, 30.0))
        << settings_text();
    click(switch_x, switch_y);
    ASSERT_TRUE(wait_for(
        [&] { return settings_text().find("global_chat = true") != std::string::npos; }, 30.0))
        << settings_text();

    double_click(first_channel_x, first_channel_y);
    EXPECT_TRUE(wait_log("Screen: channels -> lobby", 20)) << log();
}

} // namespace
