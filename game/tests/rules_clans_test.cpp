/*
 * Tests clan marks, clan name and rank rules, and the fixed text tables for radio, feats, roles,
 * platforms and grades. The mark tests share one sample layer whose text form is
 * 0564643232005aff0000ff00, so writing, reading and normalising are checked against the same
 * values. Rules with several outcomes run through local case tables that stream the input on
 * failure, so a broken row can be told from its neighbours. The lookup tests also probe indexes
 * past the end, because each table has its own fallback there.
 */
#include "game/rules/clans.h"
#include "game/rules/name_tables.h"
#include "game/rules/radio.h"

#include <gtest/gtest.h>

#include <string>

namespace tln {
namespace {

// [SECTION] Clan marks

EmblemLayer rounded_square() {
    // The fields are set in the order in which the text holds them: 05 64 64 32 32 005a ff 00 00
    // ff 00. Turn alone takes four digits, the other ten fields two each, which makes 24.
    EmblemLayer l;
    l.shape = 5;
    l.across = 100;
    l.down = 100;
    l.width = 50;
    l.height = 50;
    l.turn = 90;
    l.red = 255;
    l.green = 0;
    l.blue = 0;
    l.opacity = 255;
    l.flags = 0;
    return l;
}

TEST(ClanMark, WritesTwentyFourLowerCaseDigitsPerLayer) {
    ClanMark mark;
    EXPECT_EQ(mark.layers_to_hex(), "");
    mark.layers.push_back(rounded_square());
    EXPECT_EQ(mark.layers_to_hex(), "0564643232005aff0000ff00");
    // Only turn and red are set, so the expected text also pins the defaults: width and height 2,
    // opacity 255, and 0 for the rest. A turn of 0x1AB needs both of its bytes, written high byte
    // first.
    EmblemLayer l;
    l.turn = 0x1AB;
    l.red = 0xCD;
    mark.layers.push_back(l);
    EXPECT_EQ(mark.layers_to_hex().substr(24), "0000000202" "01ab" "cd0000ff00");
}

// A layer counts only when all its 24 digits are there and valid: 23 digits give none, and 47 give
// one.
TEST(ClanMark, ReadsWholeLayersOnly) {
    const std::string one = "0564643232005aff0000ff00";
    struct Case {
        std::string text;
        size_t layers;
    } cases[] = {
        {one.substr(0, 23), 0},
        {one + one, 2},
        {one + one.substr(0, 23), 1},
        {"zz" + one.substr(2), 0},
        {one + "0564643232005aff0000ff0g" + one, 1}, // a bad digit ends the reading
        {"0564643232005AFF0000FF00", 1},
    };
    for (const Case& c : cases) {
        ClanMark mark;
        // Three stale layers are put in first, so reading has to replace the list. The rows that
        // expect 0 would fail if old layers survived a text without a valid layer.
        mark.layers.resize(3);
        mark.layers_from_hex(c.text);
        EXPECT_EQ(mark.layers.size(), c.layers) << c.text;
        if (!mark.layers.empty()) {
            EXPECT_EQ(mark.layers[0], rounded_square());
        }
    }
    // Thirty valid layers are offered and 24 are kept, the most a mark holds.
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += one;
    ClanMark mark;
    mark.layers_from_hex(thirty);
    EXPECT_EQ(mark.layers.size(), 24u);
}

TEST(ClanMark, RoundTripsThroughTheLayerText) {
    ClanMark mark;
    for (int i = 0; i < 24; ++i) {
        EmblemLayer l = rounded_square();
        // The values differ from layer to layer, so mixed-up fields or layers would show. Turn
        // passes 255 from i = 18 (270), which brings its high byte into use.
        l.shape = uint8_t(i * 2);
        l.turn = uint16_t(i * 15);
        l.blue = uint8_t(i * 10);
        l.flags = uint8_t(i & 0x1F);
        mark.layers.push_back(l);
    }
    ClanMark back;
    back.layers_from_hex(mark.layers_to_hex());
    EXPECT_EQ(back.layers, mark.layers);
}

TEST(ClanMark, NormaliseBringsEveryFieldIntoRange) {
    ClanMark mark;
    mark.background = 0;
    // Fields are repaired in different ways. Sizes, positions and opacity go to the nearest limit,
    // turn wraps (725 - 2 * 360 = 5), flags lose their upper three bits, and an unknown shape
    // becomes 0 and not the last shape.
    EmblemLayer l;
    l.shape = 60;
    l.across = 201;
    l.down = 255;
    l.width = 1;
    l.height = 251;
    l.turn = 725;
    l.opacity = 3;
    l.flags = 0xFF;
    mark.layers.assign(30, l);
    mark.normalise();
    EXPECT_EQ(mark.background, 1);
    ASSERT_EQ(mark.layers.size(), 24u);
    const EmblemLayer& n = mark.layers[0];
    EXPECT_EQ(n.shape, 0);
    EXPECT_EQ(n.across, 200);
    EXPECT_EQ(n.down, 200);
    EXPECT_EQ(n.width, 2);
    EXPECT_EQ(n.height, 250);
    EXPECT_EQ(n.turn, 5);
    EXPECT_EQ(n.opacity, 16);
    EXPECT_EQ(n.flags, 0x1F);
    EXPECT_EQ(emblem_outline_weight(n.flags), 7);

    // Shape 59 is the last valid one, so this layer is in range throughout and normalising must
    // leave it alone.
    EmblemLayer keep = rounded_square();
    keep.shape = 59;
    EmblemLayer copy = keep;
    copy.normalise();
    EXPECT_EQ(copy, keep);
}

TEST(ClanMark, ShapeNames) {
    EXPECT_STREQ(emblem_shape_name(0), "Circle");
    EXPECT_STREQ(emblem_shape_name(5), "Rounded square");
    EXPECT_STREQ(emblem_shape_name(40), "C4");
    EXPECT_STREQ(emblem_shape_name(59), "Compass");
    EXPECT_STREQ(emblem_shape_name(60), "?");
}

// [SECTION] Clan names and ranks

TEST(ClanName, RuleInOrder) {
    // One error is reported for each name, and length is tested first: "!" is both too short and
    // made of a forbidden character, yet gives the length message.
    const std::string length = "A clan name is 2 to 12 characters.";
    const std::string spaces = "Spaces go between words in a clan name.";
    const std::string chars = "Use letters, digits, spaces, _ and - in a clan name.";
    struct Case {
        std::string name;
        std::string error; // empty: allowed
    } cases[] = {
        {"A", length},
        {"Abcdefghijklm", length},
        {"Abcdefghijkl", ""},
        {"Red-Team_1", ""},
        {"Ab", ""},
        {"Red Team", ""},
        {" Red", spaces},
        {"Red ", spaces},
        {"Red  Team", spaces},
        {"Red!", chars},
        {"Rot\xc3\xa4", chars},
        {"!", length},
    };
    for (const Case& c : cases) {
        // The marker text shows that the error string is written on refusal only; an allowed name
        // leaves it as it was.
        std::string error = "untouched";
        const bool ok = check_clan_name(c.name, &error);
        EXPECT_EQ(ok, c.error.empty()) << c.name;
        EXPECT_EQ(error, c.error.empty() ? "untouched" : c.error) << c.name;
    }
    // The error argument may be left out when just the verdict matters.
    EXPECT_FALSE(check_clan_name("x"));
}

TEST(ClanRanks, NamesAndWhoMayAct) {
    EXPECT_STREQ(clan_rank_name(0), "Recruit");
    EXPECT_STREQ(clan_rank_name(3), "Co-Owner");
    EXPECT_STREQ(clan_rank_name(4), "Owner");
    EXPECT_STREQ(clan_rank_name(5), "Recruit");
    EXPECT_STREQ(clan_rank_name(-1), "Recruit");

    // The target's rank matters for some operations only. Rank 2 may do operation 0 even with
    // target 4, but operation 2 on rank 1 and not on its own rank 2. Operation 3 is stricter: rank
    // 3 may act on 1 but not on 2.
    struct Case {
        int actor, op, target;
        bool may;
    } cases[] = {
        {3, 3, 1, true},  {3, 3, 2, false}, {4, 4, 0, false}, {2, 5, 0, false}, {3, 5, 0, true},
        {1, 0, 0, false}, {2, 0, 4, true},  {2, 2, 1, true},  {2, 2, 2, false}, {4, 4, 3, true},
        {3, 4, 3, false}, {3, 7, 0, true},  {2, 7, 0, false}, {4, 7, 0, true},  {3, 9, 0, false}, {4, 8, 0, true},
        {2, 1, 0, true},  {3, 6, 0, true},  {2, 6, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clan_may_act(c.actor, c.op, c.target), c.may) << c.actor << " " << c.op << " " << c.target;
    EXPECT_EQ(clan_min_rank(0), 2);
    EXPECT_EQ(clan_min_rank(6), 3);
    EXPECT_EQ(clan_min_rank(7), 3);
    EXPECT_EQ(clan_min_rank(8), 4);
    EXPECT_EQ(clan_min_rank(9), 4);
    // Operation 10 gets 2, the same least rank as operation 0, and not the 4 of its neighbour 9.
    EXPECT_EQ(clan_min_rank(10), 2);
}

// [SECTION] Radio and feats

TEST(Radio, GroupsAndLines) {
    const int sizes[] = {7, 6, 6, 1};
    for (int g = 0; g < 4; ++g) EXPECT_EQ(radio_group_size(g), sizes[g]);
    EXPECT_EQ(radio_group_size(4), 0);
    EXPECT_EQ(radio_group_size(-1), 0);
    EXPECT_STREQ(radio_group_name(0), "Command");
    EXPECT_STREQ(radio_group_name(3), "Auto");
    EXPECT_STREQ(radio_group_name(4), "");
    EXPECT_STREQ(radio_message_text(0, 6), "Follow me.");
    EXPECT_STREQ(radio_message_sound(0, 0), "RadioMessage_MoveOut");
    EXPECT_STREQ(radio_message_sound(1, 4), "RadioMessage_TargetAccquierd");
    EXPECT_STREQ(radio_message_text(2, 5), "Sorry.");
    EXPECT_STREQ(radio_message_text(3, 0), "Fire in the hole!");
    // Group 3 has a single line, so index 1 is the first one past its end. Bad groups and bad
    // lines both give an empty string, not null.
    EXPECT_STREQ(radio_message_text(3, 1), "");
    EXPECT_STREQ(radio_message_sound(0, 7), "");
    EXPECT_STREQ(radio_message_text(4, 0), "");
    EXPECT_STREQ(radio_message_text(0, -1), "");
}

TEST(Feats, RowsAndOutOfRange) {
    EXPECT_STREQ(special_point_feat(0).text, "Be the first to kill an enemy");
    EXPECT_EQ(special_point_feat(0).points, 30u);
    EXPECT_EQ(special_point_feat(4).points, 100u);
    EXPECT_STREQ(special_point_feat(8).text, "Make round score 7:7");
    EXPECT_EQ(special_point_feat(8).points, 50u);
    // A feat index past the last row falls back to row 0, unlike the radio texts, which turn
    // empty.
    EXPECT_STREQ(special_point_feat(9).text, "Be the first to kill an enemy");
}

// [SECTION] Name tables

TEST(NameTables, RolesPlatformsReasonsAndGrades) {
    EXPECT_STREQ(global_role_name(0), "Player");
    EXPECT_STREQ(global_role_name(2), "Game Master");
    EXPECT_STREQ(global_role_name(4), "Owner");
    EXPECT_STREQ(global_role_name(5), "Player");
    EXPECT_STREQ(global_staff_title(3), "Tessaline Admin");
    // Role names and staff titles are separate tables: 4 is "Owner" in the first but falls back to
    // "Player" here.
    EXPECT_STREQ(global_staff_title(4), "Player");
    EXPECT_STREQ(platform_name(3), "Linux");
    EXPECT_STREQ(platform_name(4), "?");
    EXPECT_STREQ(report_reason_name(2), "Team killing / griefing");
    EXPECT_STREQ(report_reason_name(5), "Other");
    // The pairs 60/59 and 25/24 sit on either side of a grade's lower limit. Negative scores still
    // get the lowest letter.
    struct Case {
        int score;
        const char* letter;
    } cases[] = {{60, "S"}, {59, "A+"}, {45, "A+"}, {35, "A"}, {25, "B+"}, {24, "B"}, {18, "B"},
                 {12, "C"}, {7, "D"},   {3, "E"},   {2, "F"},  {-5, "F"}};
    for (const Case& c : cases) EXPECT_STREQ(grade_letter(c.score), c.letter) << c.score;
}

} // namespace
} // namespace tln
