// The make-room modal on a bare application whose session is linked to a
// loopback host: clicks at classic positions, the room read back from the
// message Confirm sends.
#include "ui/menus/make_room.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/tests/linked_app_rig.h"
#include "client/ui_state.h"
#include "data/names.h"
#include "game/proto/lobby.h"
#include "game/rules/modes.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/text.h"
#include "ui/tests/bare_menu_rig.h"

namespace {

// Drives the make-room and room-password modals with synthetic mouse and key input, then checks
// what they leave behind. Tests preset the UI state that the modal itself edits, draw until it
// settles, and click at fixed classic coordinates or press a named button. Results are read from
// that same state, from the status text, from ImGui's draw data, or from the messages that reached
// the linked host. The host link is settled before its messages are read, so a test acts first and
// asks for the sent rooms or joins afterwards.
tln::MapModes plain_map(const char* name)
{
    tln::MapModes m;
    m.name = name;
    m.types.name = name;
    m.types.red_spawns = 1;
    m.types.blue_spawns = 1;
    return m;
}

struct MakeRoom : menutest::BareMenuRig {
    menutest::LinkedApp link;
    std::string status;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        link.join(app);
        // "nervegashorror" is a horror map by its name; offered here in
        // every mode the plain maps are.
        app.map_modes = {plain_map("missile"), plain_map("canyon"), plain_map("nervegashorror")};
        app.ui->make_room = tln::proto::RoomSettings{};
        // With no map preset, the modal has to choose one itself on the first draw; several tests
        // rely on that choice being "canyon".
        app.ui->make_room.map.clear();
        app.ui->make_room_open = true;
        tln::ui::set_status_sink(&status);
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture's string, so it is detached before the fixture
        // is destroyed.
        tln::ui::set_status_sink(nullptr);
        BareMenuRig::TearDown();
    }
    // This is the modal's live state, not a copy: tests write it before a draw and read the
    // modal's corrections from it afterwards.
    tln::proto::RoomSettings& room() { return app.ui->make_room; }
    void draw() { tln::make_room_modal(app); }
    // The texts one frame of the settled modal draws.
    std::vector<tln::ui::DrawnText> drawn_texts()
    {
        // Settling comes before recording, so the list holds the texts of one finished frame and
        // nothing from the frames leading up to it.
        show();
        std::vector<tln::ui::DrawnText> texts;
        tln::ui::record_drawn_texts(&texts);
        frame([this] { draw(); });
        // The recorder points at a local vector and must be detached before the function returns.
        tln::ui::record_drawn_texts(nullptr);
        return texts;
    }
    // The whole string must match, so "Time" is not found in "Round time". A colour of 0 accepts
    // the text in whatever colour it was drawn.
    static bool has_text(const std::vector<tln::ui::DrawnText>& texts, std::string_view text,
                         uint32_t colour = 0)
    {
        for (const tln::ui::DrawnText& t : texts)
            if (t.text == text && (colour == 0 || t.colour == colour)) return true;
        return false;
    }
    void show() { settle([this] { draw(); }); }
    void hover(float x, float y)
    {
        // The classic space is selected first because the conversion on the next line is meant for
        // classic coordinates.
        tln::ui::set_classic_space();
        const ImVec2 at = tln::ui::classic_to_screen(x, y);
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        // Cleared before the two frames, so a text found in status afterwards was written with the
        // pointer at the new position.
        status.clear();
        frame([this] { draw(); });
        frame([this] { draw(); });
    }
    void click(float x, float y)
    {
        hover(x, y);
        // Press and release each get a frame of their own, so the widget under the pointer sees
        // the button go down and then come up.
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        frame([this] { draw(); });
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        frame([this] { draw(); });
        // Parks the pointer outside the modal so that no hover colours later frames. This also
        // clears status, so a test that reads a hint must call hover and not click.
        hover(-50, -50);
    }
    // The selectors' arrows sit at the ends of their rows.
    void left_arrow(float top) { click(584, top + 9); }
    void right_arrow(float top) { click(819, top + 9); }
    void confirm() { click(470, 622); }
    // Goes through everything the host received and keeps the last room that decodes. An empty
    // result means that no room was sent.
    std::optional<tln::proto::RoomSettings> sent()
    {
        link.settle(app);
        std::optional<tln::proto::RoomSettings> out;
        for (const tln::proto::Bytes& m : link.received) {
            tln::proto::RoomSettings r;
            if (m[0] == uint8_t(tln::proto::Msg::CreateRoom) && tln::proto::decode_create_room(m, r)) out = r;
        }
        return out;
    }
};

// Tops of the rows in classic units. The arrow helpers add 9 to reach the arrow, so the win row at
// 252 is clicked at y = 261.
constexpr float win_row = 252, time_row = 276, players_row = 300, mode_row = 228, map_row = 340;

TEST_F(MakeRoom, APlayerWhoIsNotStaffMakesAnOpenRoomAndAnEmptyNameIsSentAsLetsPlay)
{
    app.session.profile.role = 1;
    room().mode = 1;
    room().password = "secret";
    room().name = "";
    show();
    // Drawing alone has already emptied the password, before Confirm is pressed.
    EXPECT_TRUE(room().password.empty());
    hover(700, 187);
    EXPECT_EQ(status, "Only staff can lock a room with a password.");
    confirm();
    EXPECT_FALSE(app.ui->make_room_open);
    const auto r = sent();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "Let's play!");
    EXPECT_TRUE(r->password.empty());
    EXPECT_EQ(r->map, "canyon"); // the first map that is not a random choice
    EXPECT_EQ(r->bots, 0);
}

TEST_F(MakeRoom, StaffKeepTheirPasswordAndCancelSendsNothing)
{
    app.session.profile.role = 2;
    room().mode = 1;
    room().password = "secret";
    show();
    EXPECT_EQ(room().password, "secret");
    click(553, 622); // cancel
    EXPECT_FALSE(app.ui->make_room_open);
    EXPECT_FALSE(sent());
    // Only the open flag is set again. The password typed before Cancel is still in the state, and
    // that is what the second Confirm sends.
    app.ui->make_room_open = true;
    show();
    confirm();
    const auto r = sent();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->password, "secret");
}

TEST_F(MakeRoom, WinRoundTimeAndPlayersStepAndClamp)
{
    // Team Deathmatch: 100 points, step 25, 50..250; Single Battle kills.
    const int team_deathmatch = 1;
    room().mode = team_deathmatch;
    room().goal = 100;
    room().time_limit = 2;
    room().max_players = 4;
    show();
    // The last three fields are the values expected after the step. All three are checked on every
    // row, so an arrow that disturbed a neighbouring setting would show up too.
    struct Step {
        const char* what;
        float row;
        int direction, times;
        int goal, minutes, players;
    };
    // The steps build on each other. The goal goes 100, 75, 50 (with two clicks spent at the
    // limit), then back to 100. Time falls from 2 to 1, and 31 clicks up reach 30 with two to
    // spare. Six clicks from 6 players would give 18 but stop at 16, and nine clicks down stop at
    // 2.
    const Step steps[] = {
        {"win down", win_row, -1, 1, 75, 2, 4},       {"win stops at 50", win_row, -1, 3, 50, 2, 4},
        {"win up", win_row, +1, 2, 100, 2, 4},        {"time stops at 1", time_row, -1, 3, 100, 1, 4},
        {"time stops at 30", time_row, +1, 31, 100, 30, 4}, {"teams by two", players_row, +1, 1, 100, 30, 6},
        {"teams stop at 16", players_row, +1, 6, 100, 30, 16}, {"teams down to 2", players_row, -1, 9, 100, 30, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < s.times; ++i) s.direction < 0 ? left_arrow(s.row) : right_arrow(s.row);
        EXPECT_EQ(room().goal, s.goal);
        EXPECT_EQ(room().time_limit, s.minutes);
        EXPECT_EQ(room().max_players, s.players);
    }
    // Single Battle: players one by one, goal and time its defaults.
    const int single_battle = 2;
    // The row also passes through the no-sniper form of each mode, so reaching Single Battle takes
    // more than one click. The bound of 12 ends the loop if the mode never comes up.
    for (int i = 0; i < 12 && room().mode != single_battle; ++i) right_arrow(mode_row);
    ASSERT_EQ(room().mode, single_battle);
    const tln::ModeInfo& single = tln::mode_info(single_battle);
    // The literal pins the number itself, while the next line ties it to the mode table; changing
    // the table's default means changing this line too.
    EXPECT_EQ(room().goal, 30);
    EXPECT_EQ(room().goal, single.goal_default);
    EXPECT_EQ(room().time_limit, single.time_default);
    // Read after the mode change, so the check does not depend on the player count that change
    // left behind.
    const int before = room().max_players;
    right_arrow(players_row);
    EXPECT_EQ(room().max_players, before + 1);
}

TEST_F(MakeRoom, TheTimeRowSaysRoundTimeOnlyInARoundsMode)
{
    const struct {
        int mode;
        const char* label;
        const char* not_label;
    } cases[] = {
        {0, "Round time", "Time"}, // Team Battle
        {1, "Time", "Round time"}, // Team Deathmatch
    };
    for (const auto& c : cases) {
        room().mode = uint8_t(c.mode);
        // The same open modal is redrawn for each mode, so the label has to follow the mode
        // without the modal being reopened.
        const auto texts = drawn_texts();
        EXPECT_TRUE(has_text(texts, c.label)) << c.mode;
        EXPECT_FALSE(has_text(texts, c.not_label)) << c.mode;
    }
}

TEST_F(MakeRoom, TheMapPictureNamesNightInBlueAndDayInYellow)
{
    // Packed with red in the lowest byte: 0xffffbeaa is red 170, green 190, blue 255, and
    // 0xff82deff is red 255, green 222, blue 130.
    const uint32_t night_blue = 0xffffbeaa, day_yellow = 0xff82deff;
    room().mode = 1;
    show();
    ASSERT_EQ(room().map, "canyon");
    click(674, 335); // Night
    ASSERT_EQ(room().night, 1);
    auto texts = drawn_texts();
    EXPECT_TRUE(has_text(texts, "Night", night_blue));
    // The word may also be drawn elsewhere in the modal, so the check is on text and colour
    // together.
    EXPECT_FALSE(has_text(texts, "Night", day_yellow));
    click(590, 335); // Day
    ASSERT_EQ(room().night, 0);
    texts = drawn_texts();
    EXPECT_TRUE(has_text(texts, "Day", day_yellow));
    EXPECT_FALSE(has_text(texts, "Day", night_blue));
}

TEST_F(MakeRoom, GameTypeGoesThroughTheNoSniperForms)
{
    show();
    ASSERT_EQ(room().mode, 0);
    const struct {
        int mode;
        int no_sniper;
    } expected[] = {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (const auto& e : expected) {
        // Each click moves one form on: the plain mode, then the same mode without snipers, then
        // the next mode with the flag back at 0.
        right_arrow(mode_row);
        EXPECT_EQ(room().mode, e.mode);
        EXPECT_EQ(room().no_sniper, e.no_sniper);
    }
    left_arrow(mode_row);
    EXPECT_EQ(room().mode, 2);
    EXPECT_EQ(room().no_sniper, 0);
}

TEST_F(MakeRoom, TimeOfDayFollowsTheMapUntilPicked)
{
    room().mode = 1;
    show();
    ASSERT_EQ(room().map, "canyon");
    EXPECT_EQ(room().night, 0);
    // The list: allrandom, hotrandom, then the maps by title.
    for (int i = 0; i < 8 && room().map != "nervegashorror"; ++i) click(463, map_row + 9);
    ASSERT_EQ(room().map, "nervegashorror");
    // Nothing has been picked yet, so the change of map alone turned night on.
    EXPECT_EQ(room().night, 1);
    hover(590, 335);
    EXPECT_EQ(status, "Daylight over the map's night");
    click(590, 335); // Day
    EXPECT_EQ(room().night, 0);
    // From here on the time of day belongs to the player, and later map changes leave it alone.
    EXPECT_TRUE(app.ui->daytime_picked);
    for (int i = 0; i < 8 && room().map != "canyon"; ++i) click(463, map_row + 9);
    ASSERT_EQ(room().map, "canyon");
    EXPECT_EQ(room().night, 0);
    click(674, 335); // Night: moonlight over a plain map
    EXPECT_EQ(room().night, 1);
    for (int i = 0; i < 8 && room().map != "nervegashorror"; ++i) click(205, map_row + 9);
    ASSERT_EQ(room().map, "nervegashorror");
    EXPECT_EQ(room().night, 1);
}

// The map picture's vertices in the drawn frame: their colours.
std::vector<uint32_t> picture_colours(ImTextureID texture)
{
    std::vector<uint32_t> out;
    // ImGui's draw data describes the last rendered frame, so a frame must have been drawn before
    // this is called.
    const ImDrawData* data = ImGui::GetDrawData();
    for (const ImDrawList* list : data->CmdLists)
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // ImGui starts a new draw command when the texture changes, so filtering by texture
            // leaves just the picture's own triangles.
            if (cmd.TexRef.GetTexID() != texture) continue;
            // Walks indices rather than vertices, so shared corners repeat: a plain quad gives six
            // colours from four vertices.
            for (unsigned i = 0; i < cmd.ElemCount; ++i)
                out.push_back(list->VtxBuffer[list->IdxBuffer[int(cmd.IdxOffset + i)]].col);
        }
    return out;
}

TEST_F(MakeRoom, MoonlightTintsOnlyAPlainMapAtNight)
{
    const std::string lobby = cv1::data::library_name(3);
    // The numbers 55 and 56 are only markers for finding each picture's draw commands again; no
    // real texture stands behind them.
    app.sheets.images[lobby + "|cv_m_canyon.jpg"] = tln::ui::Picture{nullptr, ImTextureID(intptr_t(55)), 64, 64};
    app.sheets.images[lobby + "|cv_m_nervegashorror.jpg"] =
        tln::ui::Picture{nullptr, ImTextureID(intptr_t(56)), 64, 64};
    // White leaves a picture as it is. The tint 0xffb27660 is red 96, green 118, blue 178, and is
    // expected only for the plain map at night.
    const struct {
        const char* map;
        uint8_t night;
        intptr_t texture;
        uint32_t colour;
    } cases[] = {
        {"canyon", 0, 55, 0xffffffff},
        {"canyon", 1, 55, 0xffb27660},
        {"nervegashorror", 1, 56, 0xffffffff},
        {"nervegashorror", 0, 56, 0xffffffff},
    };
    room().mode = 1;
    // Marks the time of day as picked, so that the night value set by each case is not replaced by
    // the map's own.
    app.ui->daytime_picked = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + (c.night ? " night" : " day"));
        room().map = c.map;
        room().night = c.night;
        show();
        const std::vector<uint32_t> colours = picture_colours(ImTextureID(c.texture));
        // Without this, a picture that was not drawn at all would pass, since the loop below would
        // have nothing to compare.
        ASSERT_FALSE(colours.empty());
        for (uint32_t colour : colours) EXPECT_EQ(colour, c.colour);
    }
}

// Looks for the exact packed colour, alpha included, in the vertices of the whole last frame,
// wherever on screen they lie.
bool drawn_in(uint32_t colour)
{
    const ImDrawData* data = ImGui::GetDrawData();
    for (const ImDrawList* list : data->CmdLists)
        for (const ImDrawVert& v : list->VtxBuffer)
            if (v.col == colour) return true;
    return false;
}

TEST_F(MakeRoom, MissionPanelShowsBothSidesInTeamBattleElseTheModesDescription)
{
    const uint32_t attack = 0xff5a6eec, defend = 0xffff966e, body = 0xffe2e6e6;
    const struct {
        uint8_t mode;
        bool sides;
    } cases[] = {{0, true}, {1, false}, {6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        room().mode = c.mode;
        show();
        EXPECT_EQ(drawn_in(attack), c.sides);
        EXPECT_EQ(drawn_in(defend), c.sides);
        EXPECT_TRUE(drawn_in(body));
    }
}

TEST_F(MakeRoom, AModeTheChannelDoesNotAllowMovesToTheLowestAllowed)
{
    room().mode = 0;
    room().no_sniper = 1;
    room().max_players = 7;
    // Bit n switches mode n off, so 0x0F leaves mode 4 as the lowest one allowed.
    app.session.modes_off = 0x0F; // modes 0..3 off
    show();
    EXPECT_EQ(room().mode, 4);
    // The move resets more than the mode: the no-sniper flag is dropped, and goal and time take
    // the new mode's defaults.
    EXPECT_EQ(room().no_sniper, 0);
    EXPECT_EQ(room().goal, tln::mode_info(4).goal_default);
    EXPECT_EQ(room().time_limit, tln::mode_info(4).time_default);
}

TEST_F(MakeRoom, WithoutMapsConfirmStaysDisabled)
{
    room().mode = 1;
    // These are all the maps the fixture offers, so none is left to choose.
    app.session.maps_off = {"missile", "canyon", "nervegashorror"};
    show();
    confirm();
    EXPECT_TRUE(app.ui->make_room_open);
    EXPECT_FALSE(sent());
}

} // namespace

namespace {

struct RoomPassword : menutest::BareMenuRig {
    menutest::LinkedApp link;
    void SetUp() override
    {
        BareMenuRig::SetUp();
        link.join(app);
    }
    void draw() { tln::room_password_modal(app); }
    // Opens the modal for a locked room, as the lobby does, and presses a
    // button in it; the modal is gone afterwards.
    void press(uint16_t room, const char* button)
    {
        // The local has the same name as the member function, so the lambda needs this-> to reach
        // the member.
        const auto draw = [this] { this->draw(); };
        app.ui->password_room = room;
        app.ui->room_password_open = true;
        settle(draw);
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_TRUE(shown("Room password"));
        ASSERT_TRUE(click("Room password", button, draw));
        settle(draw);
        EXPECT_FALSE(app.ui->room_password_open);
        EXPECT_FALSE(shown("Room password"));
    }
    // Returns the join requests in the order they arrived, so the tests can check how many were
    // sent as well as what they held.
    std::vector<tln::proto::JoinRoom> joins()
    {
        link.settle(app);
        std::vector<tln::proto::JoinRoom> out;
        for (const tln::proto::Bytes& m : link.received) {
            tln::proto::JoinRoom j;
            if (m[0] == uint8_t(tln::proto::Msg::JoinRoom) && tln::proto::decode_join_room(m, j)) out.push_back(j);
        }
        return out;
    }
};

TEST_F(RoomPassword, JoinSendsAndEmptiesTheTextCancelKeepsItForTheNextRoom)
{
    tln::UiState& u = *app.ui;
    u.room_password = "hunter2"; // typed earlier
    press(41, "Cancel");
    EXPECT_EQ(u.room_password, "hunter2");
    EXPECT_TRUE(joins().empty());

    press(42, "Join");
    EXPECT_TRUE(u.room_password.empty());
    const std::vector<tln::proto::JoinRoom> sent = joins();
    // Exactly one join, for room 42, also shows that cancelling room 41 sent nothing late.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].room, 42);
    EXPECT_EQ(sent[0].password, "hunter2");
    EXPECT_EQ(sent[0].watch, 0);
}

TEST_F(RoomPassword, EnterInTheFieldJoins)
{
    tln::UiState& u = *app.ui;
    const auto draw = [this] { this->draw(); };
    u.password_room = 7;
    u.room_password_open = true;
    settle(draw);
    ImGuiWindow* w = open_window("Room password");
    ASSERT_NE(w, nullptr);
    // Into the field, type, then Enter.
    ImGui::ActivateItemByID(ImGui::GetIDWithSeed("##rpw", nullptr, w->ID));
    // The activation takes effect during this frame. The characters are queued only afterwards,
    // when the field is ready to receive them.
    frame(draw);
    ImGui::GetIO().AddInputCharactersUTF8("abc");
    frame(draw);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
    frame(draw);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
    settle(draw);
    EXPECT_FALSE(u.room_password_open);
    const std::vector<tln::proto::JoinRoom> sent = joins();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].room, 7);
    EXPECT_EQ(sent[0].password, "abc");
}

} // namespace
