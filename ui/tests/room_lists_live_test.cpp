// The room's player lists in the whole application on This PC's server,
// with the pointer moved and pressed as the GUI receives it: a click on an
// empty seat of the other team moves the player to that team once the
// server agrees, and a right click on a bot's row opens the soldier menu for it.
#include <imgui.h>

#include <optional>

#include "game/rules/modes.h"
#include "ui/kit/classic/space.h"
#include "ui/tests/live_match_rig.h"

namespace {

// The fixture's room layout: the second list's node.
constexpr float list51_left = 340, list51_top = 330, list51_bottom = 550;
constexpr float list50_left = 340, list50_top = 107, list50_bottom = 320; // its top raised to 107

float row_middle(float top, float bottom, int row)
{
    const float h = (bottom - top - 22) / 8;
    return top + 22 + (float(row) + 0.5f) * h;
}

struct RoomListsLive : uitest::LiveMatch {
    void point(float cx, float cy) { ASSERT_TRUE(point_at(tln::ui::classic_to_screen(cx, cy))); }
    void press(float cx, float cy, int button)
    {
        point(cx, cy);
        ImGui::GetIO().AddMouseButtonEvent(button, true);
        app->frame();
        ImGui::GetIO().AddMouseButtonEvent(button, false);
        app->frame();
    }
    // A place of the team nobody holds.
    std::optional<int> free_place(uint8_t team) const
    {
        for (int p = 0; p < 8; ++p) {
            bool held = false;
            for (const tln::proto::SeatInfo& s : app->session.room->seats) held |= s.team == team && s.place == p;
            if (!held) return p;
        }
        return std::nullopt;
    }
};

TEST_F(RoomListsLive, AnEmptyBlueSeatTakesThePlayerAcrossAndABotsRowOpensItsMenu)
{
    tln::Session& s = app->session;
    tln::proto::RoomSettings settings;
    settings.name = "Lists";
    settings.map = "missile";
    settings.mode = 1; // Team Deathmatch
    settings.bots = 3;
    ASSERT_TRUE(into_room(app->server_list()[0], settings));
    ASSERT_TRUE(frames_until([&] { return s.room && s.room->seats.size() >= 4 && s.my_room_member(); }, 20));
    ASSERT_EQ(s.my_room_member()->team, 0);

    const std::optional<int> place = free_place(1);
    ASSERT_TRUE(place);
    press(list51_left + 150, row_middle(list51_top, list51_bottom, *place), 0);
    ASSERT_TRUE(frames_until([&] { return s.my_room_member() && s.my_room_member()->team == 1; }, 10))
        << "still on team " << int(s.my_room_member() ? s.my_room_member()->team : 255);
    // The request names only the team: the server chooses the seat.

    const tln::proto::SeatInfo* bot = nullptr;
    for (const tln::proto::SeatInfo& seat : s.room->seats)
        if (seat.id != uint32_t(s.own_id) && seat.team < 2 && seat.place < 8) bot = &seat;
    ASSERT_NE(bot, nullptr);
    const std::string name = bot->name;
    const uint32_t id = bot->id;
    const float top = bot->team == 0 ? list50_top : list51_top;
    const float bottom = bot->team == 0 ? list50_bottom : list51_bottom;
    press(list50_left + 150, row_middle(top, bottom, bot->place), 1);
    EXPECT_TRUE(frames_until([&] { return app->ui->soldier_menu_name == name; }, 5));
    EXPECT_EQ(app->ui->picked_soldier, id);
    EXPECT_EQ(app->ui->soldier_menu_soldier, id);
}

} // namespace
