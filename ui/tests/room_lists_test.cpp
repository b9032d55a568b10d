// The room's player lists drawn on a bare application: which member sits in
// which row (by team or by number, hostile room states included), the
// sprites each row is made of, read back from the draw list by their place
// in a stand-in sheet, the ping and move texts, picking, the soldier menu,
// and the team move as the game server receives it.
#include "ui/menus/room_lists.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "client/tests/linked_app_rig.h"
#include "client/ui_state.h"
#include "data/document.h"
#include "eng/text.h"
#include "gui/motion.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sharp.h"
#include "ui/kit/sheets.h"
#include "ui/tests/bare_menu_rig.h"
#include "ui/tests/room_lists_rig.h"

namespace {

using namespace roomlists;

// The handle 91 is a mark, not a texture on a device: sprites() recognises the sheet's draw
// commands by it.
struct StandInTexture : eng::Texture {
    uint64_t native_handle() const override { return 91; }
};

// One 16 x 16 column of the stand-in sheet each, so a quad's U tells which
// sprite it is.
const std::vector<std::string> sprite_names = {
    "teambar_black_1", "teambar_red_1", "teambar_blue_1", "list_selected_1", "US",
    "Korea",           "china",         "Hongkong",       "psu",             "England",
    "Germany",         "France",        "Russia",         "state_ready_1",   "state_inven_1",
    "state_load_1",    "state_play_1",  "mark_captain"};

// One sprite read back from the draw list. Its corners are turned back from pixels to classic
// units, so they compare directly with row_of whatever the window's scale.
struct Drawn {
    std::string sprite;
    Rect at; // classic units
    uint32_t tint;
};

// Draws both lists and reads the result from ImGui's draw lists, with no renderer. The kit holds
// plain pointers to this fixture's sheets and status text, so SetUp hooks them in and TearDown
// must take them out.
struct RoomLists : menutest::BareMenuRig {
    tln::ui::PageHolder page = cv1::data::TextDocument::parse(page_text);
    // Receives the hover text the rows report while they are drawn.
    std::string status;
    tln::proto::RoomState room;
    bool team_mode = false;
    bool may_act = true;
    TlnGui::MotionSettings motion;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        // The page window would fade in over the first frames.
        motion = *TlnGui::GetMotionSettings();
        TlnGui::GetMotionSettings()->window_animations = false;
        tln::ui::SheetSet& set = app.sheets;
        set.sheets.push_back({"lists", "lists.png"});
        for (size_t i = 0; i < sprite_names.size(); ++i) {
            // Sprite i covers x from 16 * i to 16 * i + 16: "US" is number 4 and lies at 64 to 80.
            // The order of sprite_names is therefore the layout of the sheet.
            const int x = int(i) * 16;
            set.sprites.push_back({sprite_names[i], 0, x, 0, x + 16, 16});
            // The index is keyed by the lower-case name and holds the position in set.sprites,
            // which equals i because the sprites are pushed in the same order.
            set.sprite_index[eng::to_lower(sprite_names[i])].push_back(uint32_t(i));
        }
        auto texture = std::make_shared<StandInTexture>();
        // The width must be the number of names times 16, here 18 * 16 = 288, or the U of a quad
        // would no longer give its column.
        texture->desc.width = int(sprite_names.size()) * 16;
        texture->desc.height = 16;
        set.textures.push_back(texture);
        tln::ui::set_sheets(&set);
        tln::ui::set_status_sink(&status);
        // The sprites are read from the sheet: a whole application run before
        // may have left the sharp redraw on.
        tln::ui::set_sharp_interface(false);
        room.settings.map = "missile";
    }
    void TearDown() override
    {
        // Both pointers are cleared before the fixture's members go away; a later test would
        // otherwise draw through dangling ones.
        tln::ui::set_status_sink(nullptr);
        tln::ui::set_sheets(nullptr);
        *TlnGui::GetMotionSettings() = motion;
        BareMenuRig::TearDown();
    }

    // Team 0 goes to node 50 and team 1 to node 51; without teams both get 2, and the start
    // numbers 0 and 8 split the sixteen seats. The page is ended even when begin_classic_page
    // returns false.
    void draw()
    {
        if (tln::ui::begin_classic_page("##lists")) {
            tln::room_player_list(app, room, page, 50, team_mode ? 0 : 2, 0, team_mode, may_act);
            tln::room_player_list(app, room, page, 51, team_mode ? 1 : 2, 8, team_mode, may_act);
        }
        tln::ui::end_classic_page();
    }
    void show()
    {
        frame([this] { draw(); });
    }
    void move_to(float x, float y)
    {
        // The conversion below depends on the classic space, which is set here because this runs
        // outside a frame.
        tln::ui::set_classic_space();
        const ImVec2 at = tln::ui::classic_to_screen(x, y);
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        // Cleared first, so that a row without a hover text gives an empty string and not the text
        // of the row before.
        status.clear();
        // Two frames are needed: ImGui finds the hovered window at the start of a frame from the
        // windows of the previous one, so in the very first frame there is nothing to hover.
        show();
        show();
    }
    // The hover text of the middle of a row.
    std::string hover(const Rect& list, int i)
    {
        const Rect r = row_of(list, i);
        move_to((r.l + r.r) / 2, (r.t + r.b) / 2);
        return status;
    }
    // Moves the pointer onto the row first, then gives press and release a frame each, so that the
    // row sees a full click. Button 1 is the right one.
    void click(const Rect& list, int i, int button = 0)
    {
        hover(list, i);
        ImGui::GetIO().AddMouseButtonEvent(button, true);
        show();
        ImGui::GetIO().AddMouseButtonEvent(button, false);
        show();
    }

    // The draw lists of the page window and of the lists' own windows in it.
    static std::vector<const ImDrawList*> page_lists()
    {
        // A child window's name contains its parent's, so the search also finds the lists' own
        // windows. Inactive windows are left out because they still hold the drawing of an earlier
        // frame.
        std::vector<const ImDrawList*> out;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->Active && std::string_view(w->Name).find("##lists") != std::string_view::npos)
                out.push_back(w->DrawList);
        return out;
    }
    // The sheet's sprites drawn on the page this frame.
    std::vector<Drawn> sprites()
    {
        std::vector<Drawn> out;
        const ImVec2 s = tln::ui::classic_scale(), o = tln::ui::classic_origin();
        for (const ImDrawList* list : page_lists())
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.TexRef._TexData || cmd.TexRef._TexID != ImTextureID(91)) continue; // the font is never uploaded here
            // A quad is six indices for two triangles over four vertices in a row. The first index
            // gives one corner, and the vertex two further on is the opposite one.
            for (unsigned k = 0; k + 5 < cmd.ElemCount; k += 6) {
                // Indices count from the command's vertex offset, which is not zero once a large
                // draw list has been split.
                const unsigned v = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)];
                const ImDrawVert& a = list->VtxBuffer[int(v)];
                const ImDrawVert& c = list->VtxBuffer[int(v + 2)];
                // U times the number of columns gives the sprite: "US" starts at 64 / 288, and
                // times 18 that is 4. Rounding absorbs the float error.
                const size_t column = size_t(std::lround(a.uv.x * float(sprite_names.size())));
                if (column >= sprite_names.size()) continue;
                out.push_back({sprite_names[column],
                               {(a.pos.x - o.x) / s.x, (a.pos.y - o.y) / s.y, (c.pos.x - o.x) / s.x,
                                (c.pos.y - o.y) / s.y},
                               a.col});
            }
        }
        return out;
    }
    // The sprites drawn over a rect (to a classic unit).
    std::vector<std::string> sprites_at(const Rect& at)
    {
        // The 0.6 unit of slack on each edge allows for rounding to pixels. Sprites with the same
        // rect come back together in drawing order, so a comparison with a one-element list also
        // rules out a second one.
        std::vector<std::string> out;
        for (const Drawn& d : sprites())
            if (std::fabs(d.at.l - at.l) < 0.6f && std::fabs(d.at.t - at.t) < 0.6f &&
                std::fabs(d.at.r - at.r) < 0.6f && std::fabs(d.at.b - at.b) < 0.6f)
                out.push_back(d.sprite);
        return out;
    }
    // The entries all equal the name asked for; the number of them is the useful result.
    std::vector<std::string> sprites_named(const std::string& name)
    {
        std::vector<std::string> out;
        for (const Drawn& d : sprites())
            if (d.sprite == name) out.push_back(d.sprite);
        return out;
    }
};

TEST_F(RoomLists, EachRowShowsTheSeatOfItsTeamOrNumberAndStrangeSeatsNowhere)
{
    // Hale and Iris share place 3, and the later record wins. Teams 3 and 7, place 200, and Lark's
    // place 8 within a team fit no row. The control characters in the last name must vanish,
    // leaving "Rose"; a letter after a hex escape must not be a hex digit, or the escape would
    // swallow it.
    room.seats = {
        seat("Ash", 2, 0),   seat("Birch", 2, 7), seat("Cedar", 2, 8),   seat("Dune", 2, 15),
        seat("Elm", 3, 1),   seat("Fir", 7, 2),   seat("Gale", 2, 200),  seat("Hale", 2, 3),
        seat("Iris", 2, 3),  seat("Jet", 0, 0),   seat("Kite", 1, 7),    seat("Lark", 0, 8),
        seat("\x1bRo\x07se\n", 0, 4),
    };
    // The ping identifies the record behind a row: Iris is number 8 and shows 18 ms, Rose is
    // number 12 and shows 22 ms.
    for (size_t i = 0; i < room.seats.size(); ++i) room.seats[i].ping = uint16_t(10 + i);
    app.session.own_id = 999; // not in the room: no seat offers a move
    struct Case {
        bool team_mode;
        const Rect* list;
        std::vector<std::string> rows;
    };
    // With teams the place counts within the team, so Kite of team 1 at place 7 is in the last row
    // of the second list. Without them the second list begins at 8, which puts Cedar in its first
    // row.
    const std::vector<Case> cases = {
        {false, &list50, {"Ash  -  10 ms", "", "", "Iris  -  18 ms", "", "", "", "Birch  -  11 ms"}},
        {false, &list51, {"Cedar  -  12 ms", "", "", "", "", "", "", "Dune  -  13 ms"}},
        {true, &list50, {"Jet  -  19 ms", "", "", "", "Rose  -  22 ms", "", "", ""}},
        {true, &list51, {"", "", "", "", "", "", "", "Kite  -  20 ms"}},
    };
    for (const Case& c : cases) {
        team_mode = c.team_mode;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(hover(*c.list, i), c.rows[size_t(i)])
                << (c.team_mode ? "teams" : "numbers") << " list " << (c.list == &list50 ? 50 : 51)
                << " row " << i;
    }
}

TEST_F(RoomLists, ARowIsMadeOfItsTeamBarFlagStateAndHostSprites)
{
    struct Case {
        const char* what;
        bool team_mode;
        uint8_t team;
        uint8_t force;
        uint8_t ready;
        uint8_t host;
        std::string bar, flag, state;
        bool captain;
    };
    // Values outside the known range have to draw something harmless: ready 9 gives no state and
    // force 99 the flag of Korea. A host gets the captain mark in place of a state, even with
    // ready 2.
    const std::vector<Case> cases = {
        {"not ready", false, 2, 0, 0, 0, "teambar_black_1", "Korea", "", false},
        {"ready", false, 2, 1, 1, 0, "teambar_black_1", "US", "state_ready_1", false},
        {"inventory", true, 0, 8, 2, 0, "teambar_red_1", "Hongkong", "state_inven_1", false},
        {"loading", true, 0, 10, 3, 0, "teambar_red_1", "psu", "state_load_1", false},
        {"playing", false, 2, 11, 4, 0, "teambar_black_1", "china", "state_play_1", false},
        {"unknown state", false, 2, 4, 9, 0, "teambar_black_1", "England", "", false},
        {"host in the inventory", false, 2, 7, 2, 1, "teambar_black_1", "Russia", "", true},
        {"unknown force", false, 2, 99, 1, 0, "teambar_black_1", "Korea", "state_ready_1", false},
    };
    for (const Case& c : cases) {
        team_mode = c.team_mode;
        tln::proto::SeatInfo s = seat("Vex", c.team, 2, 5);
        s.force = c.force;
        s.ready = c.ready;
        s.host = c.host;
        room.seats = {s};
        // Parks the pointer left of and above both lists, so that no row is hovered while the
        // sprites are read.
        move_to(5, 5);
        const Rect r = row_of(list50, 2);
        const float l = r.l, m = (r.t + r.b) / 2;
        // The bar lies across the lower edge of the row, 7 units to either side of it.
        EXPECT_EQ(sprites_at({l, r.b - 7, r.r, r.b + 7}), std::vector<std::string>{c.bar}) << c.what;
        EXPECT_EQ(sprites_at({l + 8, m - 10, l + 44, m + 10}), std::vector<std::string>{c.flag}) << c.what;
        // The state is drawn around the same middle as the flag but in a larger rect, 50 by 21
        // units against 36 by 20. That difference is what lets the two be told apart here.
        const std::vector<std::string> state = sprites_at({l + 1, m - 10, l + 51, m + 11});
        EXPECT_EQ(state, c.state.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.state})
            << c.what;
        EXPECT_EQ(sprites_at({l + 100, m - 13, l + 115, m + 12}).size(), c.captain ? 1u : 0u) << c.what;
        // Nothing else of the sheet is drawn: no selection, no other row.
        EXPECT_EQ(sprites().size(), 2u + !c.state.empty() + c.captain) << c.what;
        // The bar is drawn in its own colours, white tint, at alpha 0xbe, which is 190 of 255 or
        // about three quarters.
        for (const Drawn& d : sprites())
            if (d.sprite.rfind("teambar", 0) == 0) {
                EXPECT_EQ(d.tint, 0xbeffffffu) << c.what;
            }
    }
}

TEST_F(RoomLists, NationFlagsFollowTheForcesCountry)
{
    // Several forces share a country, as 1 and 9 do, and numbers outside the table, negative ones
    // included, fall back to Korea.
    const struct {
        int force;
        const char* sprite;
    } cases[] = {{0, "Korea"},   {1, "US"},      {4, "England"}, {5, "Germany"}, {6, "France"},
                 {7, "Russia"},  {8, "Hongkong"}, {9, "US"},      {10, "psu"},    {11, "china"},
                 {99, "Korea"}, {-1, "Korea"}};
    for (const auto& c : cases) EXPECT_EQ(tln::nation_flag_sprite(c.force), c.sprite) << c.force;
}

TEST_F(RoomLists, AClickPicksAndARightClickAlsoOpensTheSoldierMenu)
{
    tln::proto::SeatInfo vex = seat("Vex", 2, 1, 41);
    vex.clan = "Wolves";
    // Place 9 is row 1 of the second list, since that list starts at 8, so both soldiers are
    // clicked at the same row index.
    room.seats = {vex, seat("Quill", 2, 9, 42)};
    click(list50, 1);
    EXPECT_EQ(app.ui->picked_soldier, 41u);
    EXPECT_FALSE(app.ui->soldier_menu_open);
    move_to(5, 5);
    const Rect r = row_of(list50, 1);
    // The selection is 2 units short of the row at top and bottom. With the pointer parked, it can
    // come from the pick alone.
    EXPECT_EQ(sprites_at({r.l, r.t + 2, r.r, r.b - 2}), std::vector<std::string>{"list_selected_1"});

    click(list51, 1, 1);
    EXPECT_EQ(app.ui->picked_soldier, 42u);
    EXPECT_TRUE(app.ui->soldier_menu_open);
    EXPECT_EQ(app.ui->soldier_menu_soldier, 42u);
    EXPECT_EQ(app.ui->soldier_menu_name, "Quill");
    move_to(5, 5);
    EXPECT_TRUE(sprites_at({r.l, r.t + 2, r.r, r.b - 2}).empty()); // Vex no longer picked
    EXPECT_EQ(sprites_named("list_selected_1").size(), 1u);

    // An empty seat picks nobody and opens nothing.
    app.ui->soldier_menu_open = false;
    // Row 5 gets a right click and row 6 a left one. Both are empty, and the earlier pick of 42
    // must survive them.
    click(list50, 5, 1);
    click(list50, 6);
    EXPECT_EQ(app.ui->picked_soldier, 42u);
    EXPECT_FALSE(app.ui->soldier_menu_open);
}

TEST_F(RoomLists, AClanMembersEmblemShowsBesideTheClanNameAndAMarkWithoutClanDoesNot)
{
    tln::EmblemLayer layer;
    layer.shape = 255; // as a server may send it: drawn as the Circle
    layer.width = layer.height = 200;
    layer.across = layer.down = 100;
    layer.red = 0x12;
    layer.green = 0x34;
    layer.blue = 0x56;
    // Packed in the same way as a vertex colour, so the emblem's vertices can be found by an exact
    // comparison.
    const uint32_t colour = IM_COL32(0x12, 0x34, 0x56, 255);
    struct Case {
        const char* clan;
        bool shown;
    };
    // The mark is the same both times; the clan name alone decides whether it is drawn.
    for (const Case c : {Case{"Wolves", true}, Case{"", false}}) {
        tln::proto::SeatInfo s = seat("Vex", 2, 4, 3);
        s.clan = c.clan;
        s.mark.layers.assign(24, layer);
        room.seats = {s};
        move_to(5, 5);
        const Rect r = row_of(list50, 4);
        const float m = (r.t + r.b) / 2;
        // The emblem's box is 16 by 16 units, from 252 to 268 right of the list's edge and centred
        // on the row.
        const ImVec2 a = tln::ui::classic_to_screen(r.l + 252, m - 8);
        const ImVec2 z = tln::ui::classic_to_screen(r.l + 268, m + 8);
        int inside = 0, outside = 0;
        for (const ImDrawList* list : page_lists())
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col != colour) continue;
            // The hundredth of a pixel forgives float error at the edges; a vertex any further out
            // counts as spilled.
            const bool in = v.pos.x >= a.x - 0.01f && v.pos.x <= z.x + 0.01f && v.pos.y >= a.y - 0.01f &&
                            v.pos.y <= z.y + 0.01f;
            ++(in ? inside : outside);
        }
        EXPECT_EQ(inside > 0, c.shown) << c.clan;
        EXPECT_EQ(outside, 0) << c.clan;
    }
}

TEST_F(RoomLists, SixteenRichEmblemsStayWithinTheWindowsListAndLeaveRoomForThePage)
{
    tln::EmblemLayer flake;
    flake.shape = 24; // the Snowflake needs the most vertices
    flake.width = flake.height = 200;
    flake.across = flake.down = 100;
    flake.red = 255;
    // Places 0 to 15 fill both lists, eight rows each, all with 24 layers: the heaviest drawing
    // the two lists can be given here.
    for (uint8_t place = 0; place < 16; ++place) {
        tln::proto::SeatInfo s = seat("Vex", 2, place, 100u + place);
        s.clan = "Wolves";
        s.mark.layers.assign(24, flake);
        room.seats.push_back(s);
    }
    int text_vertices = 0;
    frame([&] {
        if (tln::ui::begin_classic_page("##lists")) {
            tln::room_player_list(app, room, page, 50, 2, 0, false, true);
            tln::room_player_list(app, room, page, 51, 2, 8, false, true);
            // What the room page draws after the lists.
            ImDrawList* list = ImGui::GetWindowDrawList();
            // The growth of the vertex buffer shows whether the text was really drawn after the
            // lists had taken their share.
            const int before = list->VtxBuffer.Size;
            tln::ui::classic_text("Start the game", 0xffffffff, 0, false, 10, 700, 300, 720, 12);
            text_vertices = list->VtxBuffer.Size - before;
        }
        tln::ui::end_classic_page();
    });
    const std::vector<const ImDrawList*> lists = page_lists();
    EXPECT_EQ(lists.size(), 3u); // the page's and one for each list
    // ImGui's indices are 16 bits wide by default, so a draw list can't address more than 65536
    // vertices from one offset. Giving the lists windows of their own spreads the emblems over
    // several draw lists.
    for (const ImDrawList* list : lists) EXPECT_LT(size_t(list->_VtxCurrentIdx), size_t(65536));
    EXPECT_GT(text_vertices, 0);
}

// Adds a linked server to the lists, so that a click can be followed to the message it causes. The
// player is id 7, and a seat with that id is what makes him a member of the room.
struct RoomListMoves : RoomLists {
    menutest::LinkedApp link;

    void SetUp() override
    {
        RoomLists::SetUp();
        link.join(app);
        app.session.own_id = 7;
    }
};

TEST_F(RoomListMoves, AnEmptySeatOfTheOtherTeamMovesThePlayerThereWhileTheRoomWaits)
{
    struct Case {
        const char* what;
        bool team_mode, may_act, in_room;
        uint8_t my_team;
        const Rect* list;
        std::string hover;
        std::vector<uint8_t> sent;
    };
    const std::vector<Case> cases = {
        {"red to blue", true, true, true, 0, &list51, "Move to Blue", {1}},
        {"blue to red", true, true, true, 1, &list50, "Move to Red", {0}},
        {"own team", true, true, true, 0, &list50, "", {}},
        {"while playing", true, false, true, 0, &list51, "", {}},
        {"no teams", false, true, true, 2, &list51, "", {}},
        {"not in the room", true, true, false, 0, &list51, "", {}},
    };
    for (const Case& c : cases) {
        team_mode = c.team_mode;
        may_act = c.may_act;
        // Id 8 instead of 7 turns the first seat into a stranger's, which leaves the player
        // outside the room. Wren at place 6 keeps row 3 empty in both lists, and that is the row
        // pressed.
        room.seats = {seat("Me", c.my_team, 0, c.in_room ? 7 : 8), seat("Wren", 1, 6, 9)};
        // The session's room is set to the same state as the one handed to the lists, so that the
        // two can't disagree about the player's seat.
        app.session.room = room;
        // Dropping what came before makes the comparison below cover this case's requests alone.
        link.received.clear();
        EXPECT_EQ(hover(*c.list, 3), c.hover) << c.what;
        click(*c.list, 3);
        link.settle(app);
        // The request carries the team as its one byte: moving from red to blue sends 1, and the
        // refused cases send nothing at all.
        EXPECT_EQ(link.byte_requests(tln::proto::Msg::SetTeam), c.sent) << c.what;
    }
    // A seat somebody holds is no way across.
    team_mode = true;
    room.seats = {seat("Me", 0, 0, 7), seat("Wren", 1, 6, 9)};
    app.session.room = room;
    link.received.clear();
    // Row 6 is Wren's. The click picks her, id 9, where a click on an empty row of the same list
    // would have asked for the move.
    click(list51, 6);
    link.settle(app);
    EXPECT_TRUE(link.byte_requests(tln::proto::Msg::SetTeam).empty());
    EXPECT_EQ(app.ui->picked_soldier, 9u);
}

} // namespace
