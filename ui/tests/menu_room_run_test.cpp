// The room page in the program itself, by real clicks on This PC's server: a
// Training room made from the lobby fills the first list with the player and
// the six targets, the host's free-join bar reads "Free Join ON" and turns
// off and on again as the server answers, and Start goes to the loading
// screen. A shot of the room is kept.
#include "ui/tests/menu_run.h"


namespace {

using uitest::SignedInRun;
using namespace std::chrono_literals;

// The lobby's Make a room button; the make-room modal's game type arrow
// and Confirm.
constexpr float make_room_x = 160, make_room_y = 492;
constexpr float mode_left_x = 584, mode_y = 237, confirm_x = 470, confirm_y = 622;
// The fixture's room page: the first list (node 50, its top raised to 107,
// a header of 22, eight rows), the name column, the free-join bar and Start.
constexpr float list_top = 107 + 22, list_row = (320 - 107 - 22) / 8.0f;
constexpr float name_left = 438, name_right = 588;
constexpr float join_left = 704, join_right = 986, join_top = 418, join_bottom = 434, join_arrow_x = 993;
constexpr float start_x = 910, start_y = 630;

class RoomRun : public SignedInRun {
protected:
    // The rows of the first list whose name is drawn in a light grey (another
    // soldier's) or a light yellow (the player's own): small text reaches
    // its colour only in a few pixels, so the tone is what counts.
    int rows_named(const eng::Image& image, bool own) const
    {
        const auto tone = [own](int r, int g, int b) {
            if (r < 140 || g < 140) return false;
            return own ? b < r - 60 : std::abs(r - b) < 24 && std::abs(r - g) < 24;
        };
        int rows = 0;
        for (int i = 0; i < 8; ++i) {
            const float top = list_top + list_row * float(i);
            rows += classic_count(image, tone, name_left, top + 2, name_right, top + list_row - 2) >= 6;
        }
        return rows;
    }
    // The width of the white text on the free-join bar, in classic units.
    float free_join_width(const eng::Image& image) const
    {
        float first = -1, last = -1;
        for (float x = join_left; x < join_right; x += 0.5f)
            if (near_count(image, 0xffffffff, 8, x, join_top, x + 0.5f, join_bottom) > 0) {
                if (first < 0) first = x;
                last = x;
            }
        return first < 0 ? 0 : last - first;
    }
};

TEST_F(RoomRun, ATrainingRoomSeatsSixTargetsItsFreeJoinBarFollowsTheServerAndStartLoads)
{
    ASSERT_TRUE(in_lobby()) << log();
    // The modal fades in and stands still.
    ASSERT_TRUE(click_draws(make_room_x, make_room_y, 190, 110, 840, 655));
    // Back from the mission mode: 11, 10, 9, 8, then Training, each click's
    // game type shown before the next.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(click_draws(mode_left_x, mode_y, 490, 225, 826, 595));
    click(confirm_x, confirm_y);
    ASSERT_TRUE(wait_log("Screen: lobby -> room", 20)) << log();
    // The room's state drawn (the player and six targets), the modal's fade
    // over.
    eng::Image room;
    EXPECT_TRUE(settled(room, 430, 100, 1000, 440, [&](const eng::Image& i) {
        return rows_named(i, true) == 1 && rows_named(i, false) == 6 && free_join_width(i) > 40;
    }));
    ASSERT_TRUE(keep_shot("room_training"));
    EXPECT_EQ(rows_named(room, true), 1);
    EXPECT_EQ(rows_named(room, false), 6);
    const float on = free_join_width(room);
    EXPECT_GT(on, 40);

    // "Free Join OFF" once the server took the change, "ON" again after a
    // second click: the bar shows the server's state, whole each time.
    click(join_arrow_x, (join_top + join_bottom) / 2);
    eng::Image off_shot;
    ASSERT_TRUE(wait_for(
        [&] { return shot(home.path + "/off.png", &off_shot) && free_join_width(off_shot) != on; },
        30.0));
    EXPECT_GT(free_join_width(off_shot), on);
    click(join_arrow_x, (join_top + join_bottom) / 2);
    eng::Image on_again;
    ASSERT_TRUE(wait_for(
        [&] { return shot(home.path + "/on.png", &on_again) && free_join_width(on_again) == on; },
        30.0));

    click(start_x, start_y);
    EXPECT_TRUE(wait_log("Screen: room -> loading", 20)) << log();
}

} // namespace
