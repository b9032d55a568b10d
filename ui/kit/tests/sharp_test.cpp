// The sharp interface on a real GUI frame with the system's fonts: the flag
// and the name index, states from frames, the framed box, line widths, the
// tint, the tab rules, the redraw table, and pictures of all the sprites at
// scales 1 and 2 ("ui_sharp_sprites_1.png" and "ui_sharp_sprites_2a.png" to
// "ui_sharp_sprites_2c.png" in the build folder) checked at a few points.
#include "ui/kit/sharp.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/kit/sharp_text.h"
#include "ui/kit/tests/frame_rig.h"

namespace {

using uitest::Vertex;

// Checks the sharp drawing functions mainly by the vertices they add to a draw list. The fixture
// turns the flag on for its tests, and its helper draws one sprite and hands back what was added.
// A test then builds the vertices it expects with plain GUI calls or the kit's own text calls and
// compares them in order, so a changed drawing order fails as surely as a changed colour. The
// table test needs no frame: it parses a second, hand-written copy of the table and compares the
// two row by row. The last test draws the rows into pictures and samples single pixels.
class Sharp : public uitest::KitFrames {
protected:
    void SetUp() override
    {
        KitFrames::SetUp();
        tln::ui::set_sharp_interface(true);
    }
    // The flag outlives the test that sets it, so it is cleared here. GoogleTest runs this after a
    // failed assertion too, and a flag left on would change what later tests in the same process
    // start from.
    void TearDown() override
    {
        tln::ui::set_sharp_interface(false);
        KitFrames::TearDown();
    }

    // Draws one sprite and returns just the vertices that this call added, in drawing order, so a
    // test can index them from 0. Call it between begin() and end(), as the tests below do. The
    // optional drew receives the function's own answer, for tests that must tell a refused sprite
    // from a drawn one.
    static std::vector<Vertex> sprite(const std::string& name, int frame, int frames, ImVec2 p0,
                                      ImVec2 p1, uint32_t tint = 0xFFFFFFFF, float scale = 1,
                                      bool* drew = nullptr)
    {
        return added([&] {
            bool ok = tln::ui::draw_sharp_sprite(list(), name, frame, frames, p0, p1, tint, scale);
            if (drew) *drew = ok;
        });
    }
};

// [SECTION] Flag and names

TEST_F(Sharp, OnlyTheTableNamesWithTheFlagOnAreRedrawn)
{
    begin();
    struct Case {
        std::string name;
        bool flag;
        bool drawn;
    };
    // Names match byte for byte: another case, a trailing space or a trailing NUL makes a
    // different name. The NUL row gives its length of 8 explicitly, since a plain literal would
    // end at the NUL and become start_1, which is drawn. The second row shows that a known name is
    // not enough while the flag is off.
    const Case cases[] = {
        {"start_1", true, true},
        {"start_1", false, false},
        {"Start_1", true, false},
        {"START_1", true, false},
        {"x_1", true, false}, // the table has X_1
        {"X_1", true, true},
        {"start_1 ", true, false},
        {"", true, false},
        {std::string(1000, 's'), true, false},
        {std::string("start_1\0", 8), true, false},
        {"tab_replay_cvleague", true, true},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, or the 1000-character name would swamp the failure message.
        SCOPED_TRACE(c.name.substr(0, 40));
        tln::ui::set_sharp_interface(c.flag);
        EXPECT_EQ(tln::ui::sharp_interface(), c.flag);
        // Starts as the wrong answer, so the check below passes only if the call's result really
        // reached it.
        bool drew = !c.drawn;
        std::vector<Vertex> v = sprite(c.name, 0, 4, ImVec2(100, 100), ImVec2(220, 140), ~0u, 1, &drew);
        EXPECT_EQ(drew, c.drawn);
        // The answer and the vertices must agree: a refused sprite adds nothing, and a drawn one
        // adds something.
        EXPECT_EQ(v.empty(), !c.drawn);
    }
    // With the flag on and a name from the table, the null list is the sole reason left for the
    // refusal expected next.
    tln::ui::set_sharp_interface(true);
    EXPECT_FALSE(tln::ui::draw_sharp_sprite(nullptr, "start_1", 0, 4, ImVec2(0, 0), ImVec2(9, 9),
                                            ~0u, 1));
    end();
}

TEST_F(Sharp, TheFrameIsClampedToTheSpritesFrames)
{
    begin();
    struct Case {
        int frame, frames, as_frame;
    };
    // The frame is held between 0 and frames - 1, and a count of zero or less acts like a single
    // frame. So 5 of 4 becomes 3, 3 of 1 becomes 0, and 9 of -2 becomes 0 as well.
    const Case cases[] = {{5, 4, 3}, {-1, 4, 0}, {3, 1, 0}, {-7, 0, 0}, {2, 3, 2}, {9, -2, 0}};
    const ImVec2 p0(100, 100), p1(220, 140);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The reference is drawn with four frames whatever the case's count is. Equality therefore
        // also shows that the count only limits the frame and has no effect of its own on the
        // look: frame 2 of 3 equals frame 2 of 4.
        EXPECT_EQ(sprite("char_shop_1", c.frame, c.frames, p0, p1),
                  sprite("char_shop_1", c.as_frame, 4, p0, p1));
    }
    // And the states differ where the rules say: style 0's frame at 2 and 3.
    EXPECT_NE(sprite("char_shop_1", 2, 4, p0, p1), sprite("char_shop_1", 3, 4, p0, p1));
    end();
}

// [SECTION] Boxes and line widths

TEST_F(Sharp, StyleZeroBoxFillsTheFlooredInsetRectAndFramesInsideIt)
{
    begin();
    // This style first moves each side in by half the scale, here 0.5, and floors afterwards. In y
    // that gives 200.5 and 239.5, so the fill runs from 200 to 239, one pixel short of the rect
    // passed in.
    const ImVec2 p0(100, 200), p1(220, 240); // 120 x 40 at scale 1
    std::vector<Vertex> v = sprite("inventory_1", 0, 4, p0, p1);
    ASSERT_GE(v.size(), 8u);
    // The gradient's corners: the inset rect 100.5..219.5 floored.
    const Vertex corners[4] = {{100, 200, 0xFF1F2E30},
                               {219, 200, 0xFF1F2E30},
                               {219, 239, 0xFF253739},
                               {100, 239, 0xFF253739}};
    // The gradient comes first in the list, its corners clockwise from the top left: two vertices
    // in the top colour, then two in the bottom colour.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v[size_t(i)], corners[i]) << i;
    // The frame: the outline (100.5, 200.5)-(218.5, 238.5) of width 1.
    std::vector<Vertex> frame = added([&] {
        // The path lies half a line width inside the floored rect, 100 + 0.5 and 219 - 0.5, so
        // that the stroke's outer edge falls on the edge of the fill.
        list()->PathRect(ImVec2(100.5f, 200.5f), ImVec2(218.5f, 238.5f));
        list()->PathStroke(0xFF5E6462, ImDrawFlags_Closed, 1.0f);
    });
    ASSERT_GE(v.size(), 4 + frame.size());
    // The gradient takes four vertices, so the frame begins at index 4. The label follows it and
    // is not looked at here, which is why the size check above asks for at least this many
    // vertices and not for an exact count.
    for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(v[4 + i], frame[i]) << i;
    end();
}

TEST_F(Sharp, BaseLineWidthIsTheScaleRoundedDownFromAQuarterAboveAndAtLeastOne)
{
    struct Case {
        float scale, t;
    };
    // The width is floor(scale + 0.25), but not less than 1. Scale 1.7 gives floor(1.95) = 1 and
    // 1.75 gives floor(2.0) = 2, the two sides of the step; 2.8 gives floor(3.05) = 3. For 0.5 the
    // floor is 0, so the minimum takes over.
    const Case cases[] = {{2, 2}, {1.7f, 1}, {0.5f, 1}, {1, 1}, {1.75f, 2}, {2.8f, 3}};
    begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // The fractions make the flooring visible: 300.3 and 300.6 both become 300. Unlike the
        // buttons, the check box is not moved in by half the scale first; at 2.8 that would start
        // it at floor(301.7) = 301.
        const ImVec2 p0(300.3f, 300.6f), p1(330.3f, 330.6f);
        std::vector<Vertex> box = sprite("checkbox", 0, 2, p0, p1, ~0u, c.scale);
        // Check box: the floored rect filled, its frame inset by t/2, width t.
        std::vector<Vertex> expected = added([&] {
            list()->AddRectFilled(ImVec2(300, 300), ImVec2(330, 330), 0xFF101212);
            list()->PathRect(ImVec2(300 + c.t / 2, 300 + c.t / 2), ImVec2(330 - c.t / 2, 330 - c.t / 2));
            list()->PathStroke(0xFFA4ACAA, ImDrawFlags_Closed, c.t);
        });
        // The whole lists can be compared, as an unticked box consists of its fill and its frame
        // and nothing after them.
        EXPECT_EQ(box, expected);
    }
    end();
}

TEST_F(Sharp, BoxTakesTheAlphaOfItsArgumentOnEveryColour)
{
    begin();
    struct Case {
        float alpha;
        uint32_t byte;
    };
    // The alpha is held between 0 and 1 and then cut to a byte: 0.5 * 255 = 127.5 gives 127, not
    // 128. The values 2 and -1 lie outside the range and act like 1 and 0.
    for (Case c : {Case{1, 255}, Case{0.5f, 127}, Case{2, 255}, Case{-1, 0}}) {
        std::vector<Vertex> v = added([&] {
            // The three colours carry the different alphas FF, 00 and 12 on purpose. The checks
            // below expect the same byte on all of them, so the argument replaces a colour's own
            // alpha and is not multiplied with it.
            tln::ui::draw_sharp_box(list(), 0xFF102030, 0x00405060, 0x12345678, ImVec2(10.9f, 20.2f),
                                    ImVec2(50.5f, 60.7f), 2, c.alpha);
        });
        // At alpha 0 the box adds no vertices, so the indexed checks further down would have
        // nothing to read.
        if (c.byte == 0) {
            EXPECT_TRUE(v.empty());
            continue;
        }
        ASSERT_GE(v.size(), 5u);
        EXPECT_EQ(v[0], (Vertex{10, 20, (c.byte << 24) | 0x102030}));
        EXPECT_EQ(v[2], (Vertex{50, 60, (c.byte << 24) | 0x405060}));
        bool framed = false;
        // One vertex in the full frame colour is enough, because an anti-aliased stroke may also
        // hold vertices faded out at its edges.
        for (size_t i = 4; i < v.size(); ++i) framed |= v[i].colour == ((c.byte << 24) | 0x345678);
        EXPECT_TRUE(framed);
    }
    end();
}

// [SECTION] Tint and tabs

TEST_F(Sharp, TheTrackbarThumbTakesItsTopColourFromTheTint)
{
    begin();
    struct Case {
        uint32_t tint, bottom;
    };
    // The top takes the tint whole, colour and alpha. The bottom keeps its own colour and takes
    // just the alpha, so tint 80FF0000 gives 80929696.
    for (Case c : {Case{0xFFFFFFFF, 0xFF929696}, Case{0x80FF0000, 0x80929696}}) {
        std::vector<Vertex> v = sprite("trackbar", 0, 1, ImVec2(400, 400), ImVec2(412, 424), c.tint, 1);
        ASSERT_GE(v.size(), 4u);
        // The gradient is drawn last, over p0 + (t, t) .. p1 - (t, t).
        const Vertex* g = &v[v.size() - 4];
        // At scale 1 the line width t is 1, so the rect 400..412 by 400..424 leaves 401..411 by
        // 401..423 for the gradient.
        EXPECT_EQ(g[0], (Vertex{401, 401, c.tint}));
        EXPECT_EQ(g[1], (Vertex{411, 401, c.tint}));
        EXPECT_EQ(g[2], (Vertex{411, 423, c.bottom}));
        EXPECT_EQ(g[3], (Vertex{401, 423, c.bottom}));
    }
    end();
}

TEST_F(Sharp, TabsAreActiveOnlyWhenSelectedAndNearlyOpaque)
{
    begin();
    struct Case {
        int frame;
        uint32_t tint_alpha;
        uint32_t gradient_alpha, frame_colour;
        float width;
        uint32_t label;
    };
    // A selected tab gets the bright frame, 1.5 times the line width, once its tint is nearly
    // opaque; among these rows 230 is enough and 200 is not. Below that it takes a paler face and
    // is drawn at full alpha, 255 in place of 200. The other rows pass the tint's alpha through.
    // Frames 1 and 2 both count as selected.
    const Case cases[] = {
        {0, 255, 255, 0x5E6462, 1, 0xC6CACA},
        {1, 255, 255, 0x50E4CA, 1.5f, 0x5EF6D9},
        {1, 200, 255, 0xD6DEDE, 1, 0xF0F4F4}, // selected, but fading in
        {0, 128, 128, 0x5E6462, 1, 0xC6CACA},
        {2, 230, 230, 0x50E4CA, 1.5f, 0x5EF6D9},
    };
    const ImVec2 p0(500, 500), p1(600, 530);
    for (const Case& c : cases) {
        // Packs both inputs into one number: 1200 means frame 1 at alpha 200.
        SCOPED_TRACE(c.frame * 1000 + int(c.tint_alpha));
        // The tint here is an alpha over zero colour bits, yet the colours expected below are not
        // black, so a tab takes nothing but the alpha from its tint.
        std::vector<Vertex> v = sprite("tab_weapon_1", c.frame, 3, p0, p1, c.tint_alpha << 24);
        ASSERT_GT(v.size(), 4u);
        EXPECT_EQ(v[0], (Vertex{500, 500, (c.gradient_alpha << 24) | 0x1F2E30}));
        std::vector<Vertex> frame = added([&] {
            // The floored inset rect is 500..599 by 500..529. At width 1.5 the path runs from
            // 500.75 to 598.25, which keeps the thicker stroke inside the same outer edge.
            list()->PathRect(ImVec2(500 + c.width / 2, 500 + c.width / 2),
                             ImVec2(599 - c.width / 2, 529 - c.width / 2));
            list()->PathStroke((c.gradient_alpha << 24) | c.frame_colour, ImDrawFlags_Closed, c.width);
        });
        for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(v[4 + i], frame[i]) << i;
        // The label's own colour is drawn last.
        EXPECT_EQ(v.back().colour, (c.gradient_alpha << 24) | c.label);
    }
    end();
}

TEST_F(Sharp, TextTabFaceFollowsSelectedHoveredAndPressed)
{
    begin();
    struct Case {
        bool selected, hovered, pressed;
        uint32_t frame, label;
        float width;
    };
    // Pressed gives the same face as selected even though the tab is not selected, and it wins
    // over hovered. At scale 2 the normal line is 2 wide and the active one 3, the same 1.5 ratio
    // as for the sprite tabs.
    const Case cases[] = {
        {false, false, false, 0xFF5E6462, 0xFFC6CACA, 2},
        {false, true, false, 0xFFD6DEDE, 0xFFF0F4F4, 2},
        {true, false, false, 0xFF50E4CA, 0xFF5EF6D9, 3},
        {false, true, true, 0xFF50E4CA, 0xFF5EF6D9, 3},
    };
    for (const Case& c : cases) {
        std::vector<Vertex> v = added([&] {
            tln::ui::draw_sharp_tab(list(), ImVec2(100.5f, 600), ImVec2(300.5f, 660), "Clan\nLobby",
                                    c.selected, 2, c.hovered, c.pressed);
        });
        ASSERT_GT(v.size(), 4u);
        // This function floors the rect it is given without moving it in first: 100.5 becomes 100
        // and 300.5 becomes 300. With the sprites' inset of half the scale, here 1, the left edge
        // would be at 101.
        EXPECT_EQ(v[0], (Vertex{100, 600, 0xFF26373B}));
        EXPECT_EQ(v[2], (Vertex{300, 660, 0xFF2D4144}));
        std::vector<Vertex> frame = added([&] {
            list()->PathRect(ImVec2(100 + c.width / 2, 600 + c.width / 2),
                             ImVec2(300 - c.width / 2, 660 - c.width / 2));
            list()->PathStroke(c.frame, ImDrawFlags_Closed, c.width);
        });
        for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(v[4 + i], frame[i]) << i;
        EXPECT_EQ(v.back().colour, c.label);
    }
    end();
}

TEST_F(Sharp, ActionButtonsFollowTheirStateAndTakeASmallerLabelWhenLow)
{
    begin();
    struct Case {
        int frame;
        float height, scale;
        uint32_t frame_colour, label;
        float base;
    };
    // The label's base size depends on the height divided by the scale, not on pixels. At scale 2,
    // 66 pixels count as 33 and give 10.5, while 68 count as 34 and give 11.5. Frames 2 and 3
    // share the active look.
    const Case cases[] = {
        {0, 30, 1, 0xFF5E6462, 0xFFC6CACA, 10.5f},  {1, 30, 1, 0xFFD6DEDE, 0xFFF0F4F4, 10.5f},
        {2, 40, 1, 0xFF50E4CA, 0xFF5EF6D9, 11.5f},  {3, 40, 1, 0xFF50E4CA, 0xFF5EF6D9, 11.5f},
        {0, 66, 2, 0xFF5E6462, 0xFFC6CACA, 10.5f},  {0, 68, 2, 0xFF5E6462, 0xFFC6CACA, 11.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame * 1000 + int(c.height));
        const float s = c.scale;
        const ImVec2 p0(200, 300), p1(200 + 120 * s, 300 + c.height);
        std::vector<Vertex> v = sprite("cancel_1", c.frame, 4, p0, p1, ~0u, s);
        // The box and the label both work from the rect moved in by half the scale. A label
        // centred in the outer rect has the same middle, but the room for its text would differ.
        const ImVec2 q0(p0.x + s / 2, p0.y + s / 2), q1(p1.x - s / 2, p1.y - s / 2);
        std::vector<Vertex> expected = added([&] {
            tln::ui::draw_sharp_box(list(), 0xFF1F2E30, 0xFF253739, c.frame_colour, q0, q1,
                                    std::floor(s + 0.25f), 1);
            // The -1 asks for a label without an icon, as in the table's rows.
            tln::ui::draw_sharp_label(list(), q0, q1, "Cancel", -1, s, c.base, c.label);
        });
        EXPECT_EQ(v, expected);
    }
    end();
}

TEST_F(Sharp, StateTagsDrawABigFirstLetterAndTheRestSmallerOnOneLine)
{
    begin();
    for (float s : {1.0f, 1.5f}) {
        const ImVec2 p0(700, 700), p1(700 + 60 * s, 700 + 20 * s);
        const ImVec2 c((p0.x + p1.x) / 2, (p0.y + p1.y) / 2);
        // Faded to half: the accent's alpha scaled by the tint's.
        std::vector<Vertex> v = sprite("state_play_1", 0, 1, p0, p1, 0x80FFFFFF, s);
        // At scale 1 the first letter is 13 * 1.33 = 17.29 pixels high and the others 10 * 1.33 =
        // 13.3.
        const float big = 13 * 1.33f * s, small = 10 * 1.33f * s;
        const float w1 = tln::ui::spaced_width(nullptr, "P", big).width;
        const float w2 = tln::ui::spaced_width(nullptr, "LAY", small).width;
        // The pair is centred as one block: both widths plus one gap of 0.042 of the big size, the
        // spacing used between characters.
        const float left = c.x - (w1 + 0.042f * big + w2) / 2;
        const float top = c.y - 0.547f * big;
        const uint32_t colour = 0x80EFC08E;
        std::vector<Vertex> expected = added([&] {
            tln::ui::draw_spaced_text(list(), nullptr, "P", colour, big, left, top);
            // The smaller letters start lower by 0.82 of the size difference, about 3.3 pixels at
            // scale 1. With equal tops they would hang above the foot of the first letter.
            tln::ui::draw_spaced_text(list(), nullptr, "LAY", colour, small, left + w1 + 0.042f * big,
                                      top + (big - small) * 0.82f);
        });
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v, expected) << s;
    }
    end();
}

// [SECTION] The table

// Written out apart from the kit's table: style, then name=label pairs
// (label "-" for none; "\n" splits; "|alt" adds the alternative label;
// "@icon" and "#accent").
const char* const table_text[] = {
    "0 char_shop_1=Character\\nShop arms_shop_1=Weapon\\nShop item_shop_1=Item\\nShop "
    "inventory_1=Inventory replay_1=Replay replay_2=Replay clan_wait_room_1=Clan_Lobby "
    "environment_1=Options",
    "1 start_1=Start@144 invite_1=Invite@16 kickout_1=Kick@94 record_replay_1=Save@140 "
    "roominven_1=Invent.@2 ready_1=Ready@106 join_1=Enter@6 entrance_1=Enter@6 update_1=Refresh@127 "
    "quickjoin_1=Quick\\nJoin@217 play_replay_1=Play@144 del_replay_1=Delete@113 shop_buy_1=Buy@3 "
    "inv_reset_1=Return@152 make_room_1=New\\nRoom@5 custom_join_1=Customized\\nEnter@76 "
    "spectate_join_1=Observer@107 ladder_application_1=Request\\nLadder@102 research_1=Search@128 "
    "repair_inRoom_1=Repair@244 btn_list_refresh=Refresh@127 btn_download=Download@173",
    "1 ladder_confirm_1=Request recharge_1=Recharge close_1=Close baseValue_1=Default "
    "confirm_1=Confirm s_confirm_1=Confirm cancel_1=Cancel invite_ok_1=Invite invite_cancel_1=Cancel "
    "yes_1=Yes no_1=No newbie_check_btn_1=Duplicates newbie_gameend_btn_1=Exit "
    "btn_replay_memo_modification=Change btn_messenger_invite=Invite btn_messenger=Messenger "
    "invite_clan=Invite invite_clan_off=Delete addfriend=Invite deletefriend=Delete "
    "capsule_coin_charge_btn=Buy_Coins",
    "2 tab_character_1=Character tab_weapon_1=Weapon tab_event_1=Event tab_gift_1=Gift "
    "tab_item_1=Game_Item tab_spray_1=Spray_item capsule_weapon_tap=Weapon capsule_equip_tap=Gear "
    "tab_weaponbomb_1=Bombs tab_change_item_1=Transform\\nCharacter tab_recent_file=Recent_File "
    "tab_replay_cvleague=CV_League system=System controls=Controls macro=Macro "
    "method_key=Basic\\nControls method_radio=Radio\\nMessage idcard_tab_total=Info "
    "idcard_tab_equip=Equip idcard_tab_weapon=Weapon",
    "3 tab_replay_clan=Clan tab_replay_etc=Other tab_messenger_clanlist=Clan\\nMember "
    "tab_messenger_friendlist=Friend tab_sub_char_1=Character tab_sub_head_1=Head "
    "tab_sub_face_1=Face tab_sub_chest_1=Torso tab_sub_arm_1=Arms tab_sub_leg_1=Legs "
    "tab_sub_foot_1=Feet tab_sub_accessory_1=Accessory tab_sub_event_1=Event "
    "tab_sub_primary_1=Primary-\\nRifle tab_sub_sniper_1=Primary-\\nSnipe "
    "tab_sub_mg_1=Primary-\\nMachine_Gun tab_sub_secondary_1=Secondary tab_sub_throw_1=Throwing "
    "tab_sub_knife_1=Melee tab_sub_primary_only_1=Primary userall_1=All servertab_all_1=All "
    "userwait_1=Standby roominfo_1=Info. friend_on_off_1=Friend servertab_normal_1=Normal "
    "servertab_level_1=Rank servertab_clan_1=Clan\\nLobby servertab_convention_1=Tourney "
    "servertab_biscuit_1=PC_Caf\xC3\xA9 servertab_ladder_1=Ladder chattab_normal_1=All "
    "chattab_custom_1=Player1 chattab_custom2_1=Player2",
    "4 buy_1=Buy gift_1=Gift sell_1=Sell enchant_btn_s_resell=Sell using_1=Use repair_1=Repair "
    "enchant_btn_s_repair=Repair view_1=View enchant_btn_s_details=View",
    "5 no_invitation_1=Accept\\nInvites|Block\\nInvites",
    "6 sound_on_off_1=SOUND",
    "7 out_1=-",
    "8 exit_1=-",
    "9 help_1=Help",
    "10 X_1=-",
    "11 scroll_up_button_1=-",
    "12 scroll_down_button_1=-",
    "13 m_left_1=- g_left_1=-#FF327662 s_left_1=-#FF327662 gs_left_1=-#FF327662",
    "14 m_right_1=- g_right_1=-#FF327662 s_right_1=-#FF327662 gs_right_1=-#FF327662",
    "15 radio_btn_1=- RadioButton=-",
    "16 checkbox=-",
    "17 trackbar=-",
    "18 graphic_text=GRAPHICS#FF3CC470 advanced_text=ADVANCED#FF1E96E8 sound_text=SOUND#FFBE3CD6 "
    "weapon_text=WEAPON#FF1E96E8 view_text=VIEW#FFBE3CD6 move_text=MOVE#FF3CC470 "
    "macro_text=MACRO_CHAT#FF3CC470",
    "19 title_option=USER_SETTING clan_notice_title=Notice",
    "20 state_ready_1=READY#FF547AFF state_inven_1=INVEN#FF55E7CF state_play_1=PLAY#FFEFC08E "
    "state_load_1=LOAD#FF6EBEE8 state_wait_1=WAIT#FFAACCA4",
};

// One row parsed from the text above. has_alt is kept apart from alt so that a row without an
// alternative label differs from one whose alternative is empty, just as the kit's table uses a
// null pointer for the first. An icon of -1 and an accent of 0 mean that the row gives none.
struct ExpectedRow {
    std::string name;
    int style = 0;
    std::string label, alt;
    bool has_alt = false;
    int icon = -1;
    uint32_t accent = 0;
};

// Turns the written form of a label into the real one. Items are split at white space, so a label
// writes its spaces as underscores: Clan_Lobby becomes "Clan Lobby". A real underscore in a label
// can therefore not be written.
std::string unescape(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The array holds a backslash and an n as two characters, and both are consumed here. The
        // bounds check keeps a backslash at the very end from reading past the text; it is copied
        // as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i] == '_' ? ' ' : text[i];
        }
    }
    // The dash is recognised only when it is the whole label, so the one in "Primary-" survives.
    return out == "-" ? "" : out;
}

// Reads each string as a style number followed by items, and keeps their order, because the table
// test compares by index.
std::vector<ExpectedRow> expected_rows()
{
    std::vector<ExpectedRow> rows;
    for (const char* line : table_text) {
        std::istringstream in(line);
        int style = 0;
        in >> style;
        std::string item;
        while (in >> item) {
            ExpectedRow row;
            row.style = style;
            size_t eq = item.find('=');
            // The name is taken as written. Only labels pass through unescape(), or the
            // underscores in the names would be lost.
            row.name = item.substr(0, eq);
            std::string rest = item.substr(eq + 1);
            // The parts are cut off from the right, so an item must have the order label, |alt,
            // @icon, #accent. For "-#FF327662" the accent becomes FF327662 and "-" is left, which
            // ends as an empty label.
            if (size_t hash = rest.find('#'); hash != std::string::npos) {
                row.accent = uint32_t(std::strtoul(rest.c_str() + hash + 1, nullptr, 16));
                rest.resize(hash);
            }
            if (size_t at = rest.find('@'); at != std::string::npos) {
                row.icon = std::atoi(rest.c_str() + at + 1);
                rest.resize(at);
            }
            if (size_t bar = rest.find('|'); bar != std::string::npos) {
                row.alt = unescape(rest.substr(bar + 1));
                row.has_alt = true;
                rest.resize(bar);
            }
            row.label = unescape(rest);
            rows.push_back(row);
        }
    }
    return rows;
}

// Fails on a row that is added, dropped, moved or changed in one table but not in the other, so an
// edit to the kit's table needs the same edit in the text above.
TEST(SharpTable, HoldsTheHundredFortyEightRowsAndFindsEachByName)
{
    std::vector<ExpectedRow> expected = expected_rows();
    ASSERT_EQ(expected.size(), 148u);
    auto rows = tln::ui::sharp_rows();
    // Must be fatal, as the loop indexes both tables with the same i.
    ASSERT_EQ(rows.size(), expected.size());
    std::set<std::string> names;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ExpectedRow& e = expected[i];
        const tln::ui::SharpRow& r = rows[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.style, e.style);
        EXPECT_EQ(r.label, e.label);
        EXPECT_EQ(r.alt_label != nullptr, e.has_alt);
        if (r.alt_label && e.has_alt) {
            EXPECT_EQ(r.alt_label, e.alt);
        }
        EXPECT_EQ(r.icon, e.icon);
        EXPECT_EQ(r.accent, e.accent);
        // A state tag draws its first letter apart from the rest, so its label needs at least one
        // letter.
        if (r.style == 20) {
            EXPECT_FALSE(std::string(r.label).empty());
        }
        EXPECT_TRUE(names.insert(r.name).second) << "twice";
        // Compares addresses: the lookup has to return the table's own row, not a copy or another
        // row with equal contents.
        EXPECT_EQ(tln::ui::find_sharp_row(e.name), &r);
    }
    EXPECT_EQ(tln::ui::find_sharp_row("Checkbox"), nullptr);
    EXPECT_EQ(tln::ui::find_sharp_row(std::string(1000, 'x')), nullptr);
}

// [SECTION] Pictures

// The sprites laid out in a grid; small controls get small cells.
struct Layout {
    float scale;
    // The range is half open: last is one past the final row, so 0 to 60 and 60 to 110 share no
    // row.
    size_t first, last; // rows of the table
    int columns;
};

// The size at scale 1, before place() multiplies it. The largest, 96 x 32, leaves 8 pixels between
// neighbours in a cell of 104 x 40.
ImVec2 classic_size(int style)
{
    if (style >= 10 && style <= 16) return ImVec2(26, 26);
    if (style == 17) return ImVec2(12, 26);
    return ImVec2(96, 32);
}

struct Placed {
    ImVec2 p0, p1;
};

// Returns one rect per table row, so the rect of row i is at index i - first. Cells skipped in the
// grid leave no entry behind.
std::vector<Placed> place(const Layout& l)
{
    std::vector<Placed> out;
    auto rows = tln::ui::sharp_rows();
    const size_t columns = size_t(l.columns);
    size_t k = 0; // the next free cell
    for (size_t i = l.first; i < l.last; ++i) {
        // Headers and titles run past their rect: they get two cells.
        const size_t cells = rows[i].style == 18 || rows[i].style == 19 ? 2 : 1;
        // A sprite of two cells is not split over two lines. With 15 columns and k = 14, 14 + 2 >
        // 15 moves k on to 15, the start of the next line.
        if (k % columns + cells > columns) k += columns - k % columns;
        const float cell_w = 104 * l.scale, cell_h = 40 * l.scale;
        const ImVec2 origin(20 + cell_w * float(k % columns), 20 + cell_h * float(k / columns));
        const ImVec2 size = classic_size(rows[i].style);
        out.push_back({origin, ImVec2(origin.x + size.x * l.scale, origin.y + size.y * l.scale)});
        k += cells;
    }
    return out;
}

TEST_F(Sharp, PicturesOfEverySpriteAtScalesOneAndTwo)
{
    // At scale 1 all 148 rows fit in one picture: 15 columns end at 20 + 15 * 104 = 1580 pixels.
    // At scale 2 a line is 80 pixels high, so the rows are shared out over three pictures whose
    // ranges join without a gap.
    const Layout layouts[] = {{1, 0, 148, 15}, {2, 0, 60, 7}, {2, 60, 110, 7}, {2, 110, 148, 7}};
    const char* names[] = {"ui_sharp_sprites_1.png", "ui_sharp_sprites_2a.png",
                           "ui_sharp_sprites_2b.png", "ui_sharp_sprites_2c.png"};
    auto rows = tln::ui::sharp_rows();
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(names[n]);
        const Layout& l = layouts[n];
        std::vector<Placed> at = place(l);
        eng::Image shot;
        picture(names[n], [&] {
            tln::ui::set_sharp_interface(true);
            for (size_t i = l.first; i < l.last; ++i) {
                const Placed& p = at[i - l.first];
                // Every fourth sprite in its pressed or selected state, and
                // the check box ticked.
                int frame = (i % 4 == 3 || rows[i].style == 16) ? 2 : 0;
                // The state depends on the row's place in the table, not in the picture, so a
                // sprite has the same state at both scales.
                EXPECT_TRUE(tln::ui::draw_sharp_sprite(list(), rows[i].name, frame, 4, p.p0, p.p1,
                                                       0xFFFFFFFF, l.scale));
            }
        }, shot);
        ASSERT_EQ(shot.height, 900u);
        for (size_t i = l.first; i < l.last; ++i) {
            const tln::ui::SharpRow& row = rows[i];
            const Placed& p = at[i - l.first];
            const ImVec2 c((p.p0.x + p.p1.x) / 2, (p.p0.y + p.p1.y) / 2);
            const float j = (p.p1.x - p.p0.x) / 2;
            // Has to repeat the choice made while drawing, or the colours expected below belong to
            // another state.
            const int frame = (i % 4 == 3 || row.style == 16) ? 2 : 0;
            SCOPED_TRACE(row.name);
            if (row.style == 13 || row.style == 14) {
                // An arrow's colour at its centroid.
                const float dir = row.style == 13 ? 1.0f : -1.0f;
                // A triangle's centroid lies off the middle of its rect, towards its base: to the
                // right for style 13 and to the left for style 14. At scale 1, j is 13 and the
                // shift is 0.8 * 13 / 3, about 3.5 pixels.
                const ImVec2 centroid(c.x + dir * 0.8f * j / 3.0f, c.y);
                // An arrow with an accent shows it at rest and has a pressed colour of its own;
                // arrows without one share another pair.
                uint32_t colour = row.accent && frame == 0 ? row.accent
                                  : row.accent            ? 0xFF7CD4C4
                                  : frame == 0            ? 0xFF1E96E8
                                                          : 0xFF3CE2FA;
                EXPECT_TRUE(pixel_is(shot, centroid.x, centroid.y, colour));
            }
            if (row.style == 16) {
                // The tick's bend.
                const float z = std::floor(p.p1.x) - std::floor(p.p0.x);
                // The offsets are fractions of the floored side. For a side of 26 they are about
                // 11.2 across and 18.5 down. The last argument allows for small differences in
                // colour at the tick's edges.
                EXPECT_TRUE(pixel_is(shot, std::floor(p.p0.x) + 0.43f * z,
                                     std::floor(p.p0.y) + 0.71f * z, 0xF0F4F4, 6));
            }
            // At rest the middle of a radio button shows the dark fill; the other state is not
            // sampled.
            if (row.style == 15 && frame == 0) {
                EXPECT_TRUE(pixel_is(shot, c.x, c.y, 0x101212));
            }
            if (row.style == 0 || row.style == 1 || row.style == 4) {
                // The gradient's top row, just inside the frame, left of any label.
                const float t = std::fmax(std::floor(l.scale + 0.25f), 1.0f);
                const float inset = l.scale / 2;
                const uint32_t top = row.style == 4 ? 0x263638 : 0x1F2E30;
                // The gradient changes from row to row, so only its first row has the top colour.
                // With p0 at 20 and scale 1 the frame covers pixel 20, and the point is (22, 21):
                // one row below the frame, and one column further in than its inner edge.
                EXPECT_TRUE(pixel_is(shot, std::floor(p.p0.x + inset) + t + 1,
                                     std::floor(p.p0.y + inset) + t, top, 6));
            }
        }
    }
}

} // namespace
