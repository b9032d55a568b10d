// The horror modes' panels on the GUI's draw lists: the item slots, the
// undead skill bar and the choice panel, each with its text fallbacks (the
// world has no pictures here).
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/tests/mode_hud_rig.h"
#include "client/tests/world_play_rig.h"
#include "ui/kit/space.h"

using modetest::colour_bounds;
using modetest::has_colour;

namespace {

uint32_t palette(int n) { return tln::ui::palette()[size_t(n)].packed(1.0f); }

// The left edges of the boxes of that fill colour drawn (each rounded box
// starts its vertices at its left edge).
std::vector<float> box_lefts(const std::vector<ImDrawVert>& v, uint32_t fill, float width)
{
    std::vector<float> lefts;
    for (const ImDrawVert& p : v)
        if (p.col == fill && std::find_if(lefts.begin(), lefts.end(), [&](float l) {
                return p.pos.x >= l - 0.5f && p.pos.x <= l + width + 0.5f;
            }) == lefts.end())
            lefts.push_back(p.pos.x);
    std::sort(lefts.begin(), lefts.end());
    return lefts;
}

struct UndeadHud : testing::Test {
    playtest::Rig r;
    modetest::HudFrame gui;

    void SetUp() override { r.w.settings.mode = 10; }
    std::vector<ImDrawVert> keys() { return gui.drawn([&] { r.w.draw_horror_keys(); }); }
    std::vector<ImDrawVert> skills() { return gui.drawn([&] { r.w.draw_undead_skills(); }); }
    std::vector<ImDrawVert> choice() { return gui.drawn([&] { r.w.draw_undead_choice(); }, true); }
    void stock(std::initializer_list<uint16_t> counts)
    {
        std::fill(std::begin(r.app.session.horror_items), std::end(r.app.session.horror_items), 0);
        std::copy(counts.begin(), counts.end(), r.app.session.horror_items);
    }
};

TEST_F(UndeadHud, ItemSlotsByRoleAndStock)
{
    struct Case {
        const char* what;
        uint8_t role;
        std::vector<uint16_t> counts;
        size_t slots;
        bool grey_counts;
    } const cases[] = {
        {"a human with only Rebirth items sees four slots", 0, {2}, 4, true},
        {"an undead sees three, no Rebirth", 3, {2, 0, 0, 0, 1}, 3, true},
        {"none of any item: nothing", 0, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.mode_players = {{7, c.role}};
        std::fill(std::begin(r.app.session.horror_items), std::end(r.app.session.horror_items), 0);
        std::copy(c.counts.begin(), c.counts.end(), r.app.session.horror_items);
        const std::vector<ImDrawVert> v = keys();
        const ImVec4 boxes = colour_bounds(v, 0xA0000000u);
        if (c.slots == 0) {
            EXPECT_TRUE(v.empty());
            continue;
        }
        // Slots 52 apart from H / 2 - 104, each 46 high.
        EXPECT_NEAR(boxes.y, 450 - 104, 1.0f);
        EXPECT_NEAR(boxes.w, 450 - 104 + 52 * float(c.slots - 1) + 46, 1.0f);
        EXPECT_NEAR(boxes.x, 1600 - 66, 1.0f);
        EXPECT_EQ(has_colour(v, palette(13)), c.grey_counts);
        EXPECT_TRUE(has_colour(v, palette(12))); // a count above 0
    }
    r.w.settings.mode = 11;
    stock({2});
    EXPECT_TRUE(keys().empty());
}

TEST_F(UndeadHud, SkillBarBySlotsTitleAndCooldown)
{
    // A Boss: skills in slots 0 and 1 only, two boxes, the second at the
    // right edge.
    r.w.mode_players = {{7, 3, 3, 2, 0}};
    std::vector<ImDrawVert> v = skills();
    const std::vector<float> lefts = box_lefts(v, 0xAA000000u, 56);
    ASSERT_EQ(lefts.size(), 2u);
    EXPECT_NEAR(lefts[1], 1600 - 30 - 64, 1.0f);
    EXPECT_NEAR(lefts[0], 1600 - 30 - 128, 1.0f);
    EXPECT_TRUE(has_colour(v, palette(18))); // the title

    // A cooldown: the number in near white, no green outline even with the
    // flags; without a cooldown, skill 1 gets its outline.
    r.w.mode_players = {{7, 3, 3, 2, 0x01}};
    r.w.skill_cooldowns[0] = 0.2f;
    EXPECT_FALSE(has_colour(skills(), palette(17)));
    r.w.skill_cooldowns[0] = 0;
    EXPECT_TRUE(has_colour(skills(), palette(17)));
    r.w.mode_players = {{7, 3, 0, 2, 0}};
    EXPECT_TRUE(skills().empty());
    r.w.mode_players = {{7, 3, 3, 2, 0}};
    r.w.alive = false;
    EXPECT_TRUE(skills().empty());
}

TEST_F(UndeadHud, TitlesAndCooldownTextsAreMeasuredAsTheirOwnText)
{
    // The title's right edge is at W - 30 whatever it says; its width tells
    // the texts apart: "Host Zombie" for any class of a host zombie, the
    // class name with its rank in Horror Mode 2.
    const auto title_width = [&](uint8_t role, uint8_t horror_class, uint8_t mode) {
        r.w.settings.mode = mode;
        r.w.mode_players = {{7, role, horror_class, 2, 0}};
        const ImVec4 b = colour_bounds(skills(), palette(18));
        return b.z - b.x;
    };
    ImGui::NewFrame();
    const float size = 20 * tln::ui::scale();
    const auto width_of = [&](const char* text) {
        return tln::ui::font_condensed()->CalcTextSizeA(size, 1e9f, 0, text).x;
    };
    const float host = width_of("Host Zombie"), hunter_ranked = width_of("Hunter   rank 2"),
                hunter = width_of("Hunter");
    ImGui::EndFrame();
    EXPECT_NEAR(title_width(2, 6, 10), host, 2.0f);
    EXPECT_NEAR(title_width(2, 3, 10), host, 2.0f);
    EXPECT_NEAR(title_width(3, 6, 10), hunter_ranked, 2.0f);
    EXPECT_NEAR(title_width(3, 6, 6), hunter, 2.0f);

    // A cooldown is rounded up: 0.2 s shows the glyph "1", never "0".
    r.w.settings.mode = 10;
    r.w.mode_players = {{7, 3, 6, 2, 0}};
    const auto shows_glyph = [&](float cooldown, char digit) {
        r.w.skill_cooldowns[1] = cooldown;
        bool found = false;
        ImGui::NewFrame();
        ImFont* font = tln::ui::font_condensed();
        const ImFontGlyph* glyph = font->GetFontBaked(22 * tln::ui::scale())->FindGlyph(ImWchar(digit));
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        const int before = list->VtxBuffer.Size;
        r.w.draw_undead_skills();
        for (int i = before; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& p = list->VtxBuffer[i];
            found |= p.col == palette(12) && p.uv.x == glyph->U0 && p.uv.y == glyph->V0;
        }
        ImGui::EndFrame();
        return found;
    };
    EXPECT_TRUE(shows_glyph(0.2f, '1'));
    EXPECT_FALSE(shows_glyph(0.2f, '0'));
    EXPECT_TRUE(shows_glyph(2.2f, '3'));
    EXPECT_FALSE(shows_glyph(0.0f, '0'));
}

TEST_F(UndeadHud, ChoicePanelShowsLocksAndFollowsTheChoice)
{
    r.w.mode_players = {{7, 3, 0, 1, 0x40}};
    r.w.undead_choice = 1; // the Driller, locked at rank 1
    std::vector<ImDrawVert> v = choice();
    ASSERT_FALSE(v.empty());
    EXPECT_TRUE(has_colour(v, 0xE104040Au));
    EXPECT_TRUE(has_colour(v, palette(11))); // the highlighted name
    EXPECT_TRUE(has_colour(v, palette(18))); // the class name without its picture
    // "rank 2" under the locked Driller only (x0 + 235).
    const ImVec4 low = [&] {
        ImVec4 b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const ImDrawVert& p : v)
            if (p.col == palette(13) && p.pos.y > 450 - 230 + 400)
                b.x = std::min(b.x, p.pos.x), b.z = std::max(b.z, p.pos.x);
        return b;
    }();
    EXPECT_NEAR((low.x + low.z) / 2, 800 - 340 + 235, 3.0f);
    // Chosen: gone; the server clearing the flag: gone.
    r.w.undead_chosen = true;
    EXPECT_TRUE(choice().empty());
    r.w.undead_chosen = false;
    r.w.mode_players = {{7, 3, 0, 1, 0}};
    EXPECT_TRUE(choice().empty());
    // The self-test's class shows it highlighted, with or without the panel.
    r.w.mode_players.clear();
    r.w.test_undead_class = 6;
    EXPECT_FALSE(choice().empty());
    EXPECT_EQ(r.w.undead_choice, 3);
    r.w.test_choice_panel = false;
    EXPECT_TRUE(choice().empty());
}

} // namespace
