// The room's player lists on a real device, read back: the map under each
// list in its team's tint (red, blue, grey without teams), the flag, state,
// host, class and team-bar art of a row, the picked row, the own name's
// colour, both kinds of clan mark, and a clan room's side names. The shots
// are kept in the build folder as "room_lists_*.png".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/app.h"
#include "data/document.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/image.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sharp.h"
#include "ui/menus/room_lists.h"
#include "ui/tests/app_pictures_rig.h"
#include "ui/tests/room_lists_rig.h"

namespace {

using namespace roomlists;

// Each sprite one flat colour (0xAABBGGRR) in a 16-pixel column.
struct Art {
    const char* name;
    uint32_t colour;
};
constexpr Art art[] = {
    {"teambar_red_1", 0xFF1010D0},  {"teambar_blue_1", 0xFFD01010}, {"teambar_black_1", 0xFF101010},
    {"list_selected_1", 0xFF306030}, {"US", 0xFF30C0F0},            {"Korea", 0xFFF030C0},
    {"state_ready_1", 0xFF20F0A0},   {"mark_captain", 0xFF00E0E0},
};

std::string sheet_png()
{
    eng::Image image;
    image.width = uint32_t(std::size(art)) * 16;
    image.height = 16;
    image.pixels.assign(size_t(image.width) * image.height * 4, 0);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                image.pixels[(size_t(y) * image.width + x) * 4 + size_t(c)] =
                    uint8_t(art[x / 16].colour >> (8 * c));
    const std::vector<uint8_t> png = eng::encode_png(image);
    return std::string(png.begin(), png.end());
}

std::string sheet_atlas()
{
    std::string text = "SHEET { NAME room_lists; FILE sheet_room_lists.png }\n";
    for (size_t i = 0; i < std::size(art); ++i)
        text += "SPRITE { NAME " + std::string(art[i].name) + "; SHEET room_lists; RECT " +
                std::to_string(i * 16) + " 0 " + std::to_string(i * 16 + 16) + " 16 }\n";
    return text;
}

float row_top(const Rect& list, int i)
{
    return row_of(list, i).t;
}

// A colour (0xAABBGGRR) with the tint multiplied in, blended over `under`
// at the tint's alpha.
uint32_t blend(uint32_t colour, uint32_t tint, uint32_t under)
{
    const float a = float(tint >> 24) / 255.0f;
    uint32_t out = 0xff000000u;
    for (int c = 0; c < 3; ++c) {
        const float src = float((colour >> (8 * c)) & 0xff) * float((tint >> (8 * c)) & 0xff) / 255.0f;
        const float dst = float((under >> (8 * c)) & 0xff);
        out |= uint32_t(std::lround(src * a + dst * (1 - a))) << (8 * c);
    }
    return out;
}

class RoomListPictures : public uitest::AppPictures {
protected:
    tln::ui::PageHolder page = cv1::data::TextDocument::parse(page_text);
    tln::proto::RoomState room;

    // The lists' art and a grey map picture, in a lobby archive of their own.
    RoomListPictures()
        : AppPictures("room-lists", {{"room_lists.atlas.txt", sheet_atlas()},
                                     {"sheet_room_lists.png", sheet_png()},
                                     {"cv_m_missile.jpg", cvtest::make_png(16, 16, 0xFF808080)}})
    {
    }

    void SetUp() override
    {
        AppPictures::SetUp();
        if (HasFatalFailure()) return;
        app.clan_marks.load(app.data);
        app.sheets.clan_marks = &app.clan_marks;
        // The sprites are read from the sheet: a whole application run before
        // may have left the sharp redraw on.
        tln::ui::set_sharp_interface(false);
        room.settings.map = "missile";
        app.session.own_id = 7;
    }
    void shoot(const char* name, bool team_mode, eng::Image& image)
    {
        app.session.room = room;
        picture(name, [&] {
            if (tln::ui::begin_classic_page("##lists")) {
                tln::room_player_list(app, room, page, 50, team_mode ? 0 : 2, 0, team_mode, true);
                tln::room_player_list(app, room, page, 51, team_mode ? 1 : 2, 8, team_mode, true);
            }
            tln::ui::end_classic_page();
        }, image);
    }
    static uint32_t pixel(const eng::Image& image, float x, float y)
    {
        const ImVec2 at = tln::ui::classic_to_screen(x, y);
        const uint8_t* p = &image.pixels[(size_t(at.y) * image.width + size_t(at.x)) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xff000000u;
    }
    static bool within(uint32_t a, uint32_t b, int tolerance)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int((a >> (8 * c)) & 0xff) - int((b >> (8 * c)) & 0xff)) > tolerance) return false;
        return true;
    }
    static bool near(uint32_t a, uint32_t b) { return within(a, b, 4); }
    // Glyphs of the 12-unit size seldom cover a pixel whole.
    static bool near_text(uint32_t a, uint32_t b) { return within(a, b, 10); }
};

constexpr uint32_t grey_map = 0xff808080, black = 0xff000000;

TEST_F(RoomListPictures, ATeamRoomShowsEachSideInItsTintWithItsSeatsAndClans)
{
    room.settings.clan_match = 1;
    room.settings.clan_names[0] = "MMMMMM";
    tln::proto::SeatInfo me = seat("MMMMMM", 0, 0, 7);
    me.host = 1;
    me.ready = 2; // the host shows no state, whatever it is
    me.force = 1; // USA
    me.clan = "Wolves";
    me.mark.background = 1; // Corvane's pieces: the fixture's red background alone
    me.mark.frame = 0;
    me.mark.symbol = 0;
    tln::proto::SeatInfo vex = seat("MMMMMM", 0, 1, 9);
    vex.ready = 1;
    vex.force = 0;
    vex.clan = "MMMMMM";
    tln::EmblemLayer green;
    green.width = green.height = 200;
    green.across = green.down = 100;
    green.green = 255;
    vex.mark.layers = {green};
    room.seats = {me, vex, seat("Wren", 1, 2, 11)};
    app.ui->picked_soldier = 9;
    eng::Image image;
    shoot("room_lists_teams.png", true, image);

    const float l = list50.l, m0 = row_middle(list50, 0), m1 = row_middle(list50, 1);
    // An empty row: the grey map in the red tint (or the blue one), over black.
    EXPECT_PRED2(near, pixel(image, l + 150, row_middle(list50, 4)), blend(grey_map, 0x786e78ff, black));
    EXPECT_PRED2(near, pixel(image, list51.l + 150, row_middle(list51, 4)),
                 blend(grey_map, 0x78ff9678, black));
    // The host: the flag (no state over it), the captain mark, the class
    // icon of rank 0 (white), the red clan background; the own name.
    EXPECT_EQ(pixel(image, l + 26, m0), 0xFF30C0F0u);
    EXPECT_EQ(pixel(image, l + 107, m0), 0xFF00E0E0u);
    EXPECT_EQ(pixel(image, l + 75, m0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(image, l + 260, m0), 0xFF0000FFu);
    EXPECT_PRED2(near_text, brightest(image, l + 116, row_top(list50, 0), l + 248, row_top(list50, 1)), 0xff5edde0u);
    // The picked guest: the selection under the row, the ready state over
    // the flag, the emblem of its own layers, the others' name colour and
    // the clan name's grey.
    EXPECT_EQ(pixel(image, l + 240, row_top(list50, 1) + 5), 0xFF306030u);
    EXPECT_EQ(pixel(image, l + 26, m1), 0xFF20F0A0u);
    EXPECT_EQ(pixel(image, l + 260, m1), 0xFF00FF00u);
    EXPECT_PRED2(near_text, brightest(image, l + 98, row_top(list50, 1) + 3, l + 248, row_top(list50, 2) - 3),
                 0xffe8ececu);
    EXPECT_PRED2(near_text, brightest(image, l + 270, row_top(list50, 1) + 3, list50.r - 4, row_top(list50, 2) - 3),
                 0xffc2c8c8u);
    // The red team bar across the lower edge of the host's row.
    EXPECT_PRED2(near, pixel(image, l + 200, row_top(list50, 1) - 3),
                 blend(0xFF1010D0, 0xbeffffff, blend(grey_map, 0x786e78ff, black)));
    // The sides' clans, behind the rows: the red side's name, the blue side
    // still waiting.
    EXPECT_PRED2(near, brightest(image, l, list50.b - 44, list50.r - 10, list50.b - 6),
                 blend(0xffffffff, 0x96a0aaff, blend(grey_map, 0x786e78ff, black)));
    EXPECT_PRED2(near, brightest(image, list51.l, list51.b - 44, list51.r - 10, list51.b - 6),
                 blend(0xffffffff, 0x46ffffff, blend(grey_map, 0x78ff9678, black)));
}

TEST_F(RoomListPictures, WithoutTeamsBothListsAreGreyAndSeatedByNumber)
{
    tln::proto::SeatInfo ninth = seat("MMMMMM", 2, 9, 12);
    ninth.force = 3; // Korea
    room.seats = {ninth};
    eng::Image image;
    shoot("room_lists_numbers.png", false, image);
    EXPECT_PRED2(near, pixel(image, list50.l + 150, row_middle(list50, 1)), blend(grey_map, 0x78aaaaaa, black));
    EXPECT_PRED2(near, pixel(image, list51.l + 150, row_middle(list51, 4)), blend(grey_map, 0x78aaaaaa, black));
    // Seat 9 is the second row of the second list.
    EXPECT_EQ(pixel(image, list51.l + 26, row_middle(list51, 1)), 0xFFF030C0u);
    EXPECT_PRED2(near, pixel(image, list51.l + 200, row_top(list51, 2) + 3),
                 blend(0xFF101010, 0xbeffffff, blend(grey_map, 0x78aaaaaa, black)));
    EXPECT_NE(pixel(image, list50.l + 26, row_middle(list50, 1)), 0xFFF030C0u);
}

} // namespace
