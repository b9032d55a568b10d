// The room page in the whole application on This PC's server, with the
// pointer moved and pressed as the GUI receives it: a Training room seats
// the six targets, the host's free-join bar and round time reach the server
// and come back as the room's state, and Start goes to the loading screen.
#include <imgui.h>

#include <set>
#include <string>

#include "game/rules/modes.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/live_match_rig.h"

namespace {

// The fixture's room layout: the free-join and round-time bars' right
// arrows, and Start.
constexpr float bars_right_arrow_x = 993, free_join_y = 426, round_time_y = 382;
constexpr float start_x = 910, start_y = 630;

struct RoomPageLive : uitest::LiveMatch {
    void press(float cx, float cy)
    {
        ASSERT_TRUE(point_at(tln::ui::classic_to_screen(cx, cy)));
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        app->frame();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        app->frame();
    }
};

TEST_F(RoomPageLive, ATrainingRoomSeatsSixTargetsTakesTheHostsChangesAndStartLoads)
{
    tln::Session& s = app->session;
    tln::proto::RoomSettings settings;
    settings.name = "Range";
    settings.mode = tln::training_mode;
    settings.map = "missile";
    ASSERT_TRUE(settings.normalise());
    ASSERT_TRUE(into_room(app->server_list()[0], settings));
    ASSERT_TRUE(frames_until([&] { return s.room && s.room->seats.size() >= 7 && s.my_room_member(); }, 20));

    std::set<std::string> bots;
    for (const tln::proto::SeatInfo& seat : s.room->seats)
        if (seat.id != uint32_t(s.own_id)) bots.insert(seat.name);
    EXPECT_EQ(bots, (std::set<std::string>{"[BOT] Target 1", "[BOT] Target 2", "[BOT] Target 3",
                                           "[BOT] Target 4", "[BOT] Target 5", "[BOT] Target 6"}));
    ASSERT_TRUE(s.my_room_member()->host);

    // Each change goes to the server whole and shows once it comes back.
    const tln::proto::RoomSettings before = s.room->settings;
    ASSERT_EQ(before.join_in_progress, 1);
    press(bars_right_arrow_x, free_join_y);
    ASSERT_TRUE(frames_until([&] { return s.room && s.room->settings.join_in_progress == 0; }, 10));
    press(bars_right_arrow_x, round_time_y);
    ASSERT_TRUE(frames_until([&] { return s.room && s.room->settings.time_limit == before.time_limit + 1; }, 10));
    tln::proto::RoomSettings expected = before;
    expected.join_in_progress = 0;
    expected.time_limit = uint8_t(before.time_limit + 1);
    EXPECT_EQ(s.room->settings, expected);

    press(start_x, start_y);
    EXPECT_TRUE(frames_until([&] { return app->screen == tln::Screen::loading; }, 20));
}

} // namespace
