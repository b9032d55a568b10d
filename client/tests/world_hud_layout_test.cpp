// Where the HUD's elements stand against each other: each is drawn alone in
// a GUI frame in fill mode, as the match screen draws the HUD, at window
// sizes from 800 x 600 to wide and tall ones, and the rectangle of what it
// drew is read back from the two draw lists. The pictures are stand-ins of
// generous widths, so that the lists reach as far as real art would.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/session/session.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/world.h"
#include "data/names.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"
#include "ui/kit/timers.h"

namespace {

using tln::GameWorld;

constexpr uint16_t m4a1 = 10, m67 = 51, m9_knife = 54;
constexpr uint8_t horror_2 = 10;

struct Box {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool empty() const { return !(left < right && top < bottom); }
    bool crosses(const Box& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

struct HudLayout : testing::Test {
    modetest::HudFrame gui;
    engtest::TempFolder tmp{"hud-layout"};
    tln::App app;
    std::unique_ptr<GameWorld> w;
    const std::string menu = cv1::data::library_name(4);

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(cvtest::write_hud_panel_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        tln::ui::set_sheets(&app.sheets);
        tln::ui::set_time(0);
        app.frame_time = 100.0;
        w = std::make_unique<GameWorld>(app);
        w->is_ready = true;
        w->own_id = 1;
        w->alive = true;
        // Wide weapon pictures: the carried weapons' list then reaches 280
        // units in from the right edge.
        for (const char* name : {"inf/weapon/w_m4a1.bmp", "inf/weapon/w_m9.bmp", "inf/weapon/w_m67.bmp"})
            picture(name, 80, 10);
        picture("inf/weapon/m4a1.tga", 260, 110);
        picture("inf/hitzone/hitzone_basic.tga", 96, 146);
    }
    void TearDown() override
    {
        tln::ui::set_sheets(nullptr);
        tln::ui::set_scale_mode(tln::ui::ScaleLetterbox);
    }

    void picture(const std::string& path, float width, float height)
    {
        app.sheets.images[menu + "|" + path] = tln::ui::Picture{nullptr, ImTextureID(intptr_t(50)), width, height};
    }
    void window(float width, float height)
    {
        ImGui::GetIO().DisplaySize = {width, height};
        tln::ui::set_scale_mode(tln::ui::ScaleFill);
        tln::ui::set_area({0, 0, width, height}, width, height);
        app.picture_width = int(width);
        app.picture_height = int(height);
    }
    // What one drawing put on the background list and on the foreground
    // list, in screen pixels: one element may draw a part on each (the
    // ammunition panel's reload bar stands at the centre).
    std::array<Box, 2> drawn(const std::function<void()>& draw)
    {
        std::array<Box, 2> boxes;
        ImGui::NewFrame();
        ImDrawList* lists[2] = {ImGui::GetBackgroundDrawList(), ImGui::GetForegroundDrawList()};
        const int first[2] = {lists[0]->VtxBuffer.Size, lists[1]->VtxBuffer.Size};
        draw();
        for (int k = 0; k < 2; ++k)
            for (int i = first[k]; i < lists[k]->VtxBuffer.Size; ++i) {
                const ImVec2 p = lists[k]->VtxBuffer[i].pos;
                Box& b = boxes[size_t(k)];
                b.left = std::min(b.left, p.x), b.top = std::min(b.top, p.y);
                b.right = std::max(b.right, p.x), b.bottom = std::max(b.bottom, p.y);
            }
        ImGui::EndFrame();
        return boxes;
    }
};

// The network graph (its text line and its box of bars) stands where no
// other element draws: above all clear of the carried weapons' list over the
// ammunition panel, which it once covered.
TEST_F(HudLayout, TheNetworkGraphStandsClearOfEveryOtherHudElement)
{
    app.settings.show_netgraph = true;
    w->ping_samples.assign(60, 400.0f); // full-height bars
    w->frame_samples.assign(60, 60.0f);
    w->net_line_at = app.frame_time;

    // Every slot filled, the rifle in hand and reloading.
    const uint16_t loadout[6] = {m4a1, m4a1, m9_knife, m67, m67, m67};
    for (unsigned k = 0; k < 6; ++k) {
        w->loadout[k] = loadout[k];
        w->magazine[k] = 30;
        w->reserve[k] = 90;
    }
    w->slot = 0;
    w->weapon_state[2] = 1.0f;
    w->health = 100;
    w->soldiers[1].id = 1;
    for (int i = 0; i < 6; ++i) {
        GameWorld::KillFeedLine line;
        line.killer = "A_Rather_Long_Name";
        line.victim = "Another_Long_One";
        line.weapon = "M4A1";
        line.time = app.frame_time;
        w->kill_feed.push_back(line);
    }
    for (int i = 0; i < 6; ++i) {
        tln::Session::ChatEntry entry;
        entry.line.sender = "Somebody";
        entry.line.text = "a chat line of a fair length, as players write them";
        entry.time = app.frame_time;
        app.session.lobby_chat.push_back(entry);
    }
    GameWorld::ModeObjective dropped;
    dropped.kind = 10; // a weapon on the ground, at his feet
    dropped.player = m4a1;
    w->objectives.push_back(dropped);

    const auto as_undead = [&](const std::function<void()>& draw) {
        return [&, draw] {
            w->settings.mode = horror_2;
            w->test_undead_class = 1;
            draw();
            w->test_undead_class = 0;
            w->settings.mode = 0;
        };
    };
    const auto down = [&](bool compact) {
        return [&, compact] {
            w->autotest_sample_kill();
            w->followed_id = compact ? 1 : 0;
            w->died_at = app.frame_time - 3;
            w->draw_death_screen(app.frame_time);
            w->followed_id = 0;
            w->alive = true;
        };
    };
    const double now = app.frame_time;
    const struct {
        const char* what;
        std::function<void()> draw;
    } elements[] = {
        {"the ammunition panel, the reload bar and six carried weapons", [&] { w->draw_ammo_panel(); }},
        {"the player panel", [&] { w->draw_player_panel(); }},
        {"the undead's skill bar", as_undead([&] { w->draw_undead_skills(); })},
        {"the item keys", [&] {
             w->settings.mode = horror_2;
             app.session.horror_items[0] = 1;
             w->draw_horror_keys();
             app.session.horror_items[0] = 0;
             w->settings.mode = 0;
         }},
        {"the kill feed", [&] { w->draw_kill_feed(now); }},
        {"the hit zone", [&] {
             w->hit_marker_at = now;
             w->draw_hit_zone(now);
         }},
        {"the round timer", [&] { w->draw_round_timer(); }},
        {"the weapon bar", [&] {
             w->drawn_at = now - 0.5;
             w->draw_weapon_bar(now);
         }},
        {"the pick-up hint", [&] { w->draw_pickup_hint(); }},
        {"the death screen", down(false)},
        {"the death screen under the spectating header", down(true)},
        {"the round result", [&] {
             w->autotest_force_result();
             w->result_at = now - 1;
             w->draw_round_result(now);
         }},
        {"the chat", [&] { w->draw_chat(); }},
        {"the radio menu", [&] {
             w->radio_group = 0;
             w->radio_menu();
             w->radio_group = -1;
         }},
        {"the mission panel", [&] { w->draw_mission(); }},
        {"the score table at the match's end", [&] {
             w->match_over = true;
             w->draw_scores();
             w->match_over = false;
         }},
    };

    const struct {
        float width, height;
    } windows[] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768},
                   {1600, 900}, {1920, 1080}, {2560, 1080}, {1000, 1000}};
    for (const auto& size : windows) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        window(size.width, size.height);
        const Box graph = drawn([&] { w->draw_net_line(now); })[1];
        ASSERT_FALSE(graph.empty());
        // Within the picture, and fully seen.
        EXPECT_GE(graph.left, 0);
        EXPECT_GE(graph.top, 0);
        EXPECT_LE(graph.right, size.width);
        EXPECT_LE(graph.bottom, size.height);
        for (const auto& element : elements) {
            const std::array<Box, 2> boxes = drawn(element.draw);
            ASSERT_FALSE(boxes[0].empty() && boxes[1].empty()) << element.what << " drew nothing";
            for (const Box& box : boxes) {
                if (box.empty()) continue;
                EXPECT_FALSE(graph.crosses(box)) << element.what << " " << box << " under the graph " << graph;
            }
        }
    }
}

} // namespace
