// The kill feed and the centre kill effect, read from the GUI's draw lists:
// the feed's slide, fade and slots, the centre code by mode and flags, the
// wall-shot title and the built-in fallback, the frames of an animated
// image, and the self-test's samples.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/hud/kill_feed.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/gui/gui_host.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace {

using tln::GameWorld;

// An ImGui frame over a 1600 x 900 UI at scale 1, with the GUI's own font
// in every kit slot.
struct GuiFrame {
    // Created by the member initialiser, so the context already exists when the constructor body
    // calls GetIO.
    ImGuiContext* context = ImGui::CreateContext();
    eng::GuiHost no_fonts;
    GuiFrame()
    {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        // No renderer runs here. The flag tells ImGui that textures are handled on demand, so
        // NewFrame does not insist on a font atlas built beforehand.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.DisplaySize = {1600, 900};
        io.DeltaTime = 1.0f / 60.0f;
        io.Fonts->AddFontDefault();
        tln::ui::set_scale_mode(0);
        // The area fills the whole picture, so one UI unit is one pixel and vertex positions can
        // be compared with UI coordinates directly.
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
        tln::ui::set_sheets(nullptr);
        tln::ui::set_fonts(no_fonts);
    }
    ~GuiFrame() { ImGui::DestroyContext(context); }
};

// The feed's background rectangles: four vertices in black, in order.
struct Rect {
    // Both come from the quad's first vertex, its top left corner; alpha is the top byte of the
    // packed colour.
    float left, top;
    uint32_t alpha;
};

// The member order matters: the world holds on to the app and the drawing needs the ImGui context,
// so they are declared context, app, world and destroyed in reverse. Each helper opens and closes
// its own ImGui frame, so none may be called while another frame is open.
struct KillFeed : testing::Test {
    engtest::TempFolder tmp{"kill-feed"};
    GuiFrame gui;
    tln::App app;
    std::unique_ptr<GameWorld> w;

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        // The clock stands still at 100 s: ages are counted back from it, and later moments are
        // passed to the draw call instead of advancing it.
        app.frame_time = 100.0;
        w = std::make_unique<GameWorld>(app);
        // Differs from the ids 5 and 6 that line() uses, so a line concerns the local player only
        // when a test says so.
        w->own_id = 1;
    }
    // Builds a line that came in age seconds ago: an age of 6.5 gives the time 93.5.
    GameWorld::KillFeedLine line(double age, uint16_t flags = 0)
    {
        GameWorld::KillFeedLine l;
        l.killer = "Harrow";
        l.victim = "Kestrel";
        l.weapon = "fell";
        l.killer_id = 5;
        l.victim_id = 6;
        l.victim_team = 1;
        l.flags = flags;
        l.time = app.frame_time - age;
        return l;
    }
    // Draws the feed in one ImGui frame and picks its backgrounds out of the vertices that this
    // call added to the background list.
    std::vector<Rect> feed_rects()
    {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        const int before = list->VtxBuffer.Size;
        w->draw_kill_feed(app.frame_time);
        std::vector<Rect> rects;
        // A filled rectangle without rounding adds its four corners in a row.
        for (int i = before; i + 3 < list->VtxBuffer.Size; ++i) {
            const ImDrawVert* v = &list->VtxBuffer[i];
            // The low 24 bits hold the colour without its alpha, so a fading rectangle still
            // counts as black as long as its four corners agree.
            const bool black = (v[0].col & 0xFFFFFFu) == 0 && v[0].col == v[1].col && v[0].col == v[2].col &&
                               v[0].col == v[3].col;
            // The corners run clockwise from the top left: the first two share y, the next two
            // share x. The exact height of 30 keeps other black shapes, such as glyph quads, out
            // of the result.
            if (!black || v[0].pos.y != v[1].pos.y || v[2].pos.x != v[1].pos.x || v[2].pos.y - v[0].pos.y != 30.0f)
                continue;
            rects.push_back({v[0].pos.x, v[0].pos.y, v[0].col >> 24});
            // Together with the loop's own step this passes the whole quad. Without a match the
            // scan moves one vertex, so it finds its place again after shapes whose vertex count
            // is no multiple of four.
            i += 3;
        }
        ImGui::EndFrame();
        return rects;
    }
    // Returns how many vertices the centre effect adds to the foreground list at the given time;
    // zero means that nothing was drawn.
    int effect_vertices(double at)
    {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const int before = list->VtxBuffer.Size;
        w->draw_kill_effect(at);
        const int n = list->VtxBuffer.Size - before;
        ImGui::EndFrame();
        return n;
    }
};

TEST_F(KillFeed, ALineSlidesInFromTheRightAndFadesInItsLastSecond)
{
    // The slide fits 60 * (1 - age / 0.25) squared: at 0.125 s half the time is left, and a
    // quarter of 60 is 15. The alpha falls from 120 over the last second before 7 s, so at 6.5 s
    // it is 60.
    struct Case {
        double age;
        float slide;
        uint32_t alpha;
    } cases[] = {{0.0, 60.0f, 120}, {0.125, 15.0f, 120}, {0.25, 0.0f, 120}, {3.0, 0.0f, 120}, {6.5, 0.0f, 60}};
    // The left edge at rest depends on the width of the texts, so it is measured from the 3 s line
    // rather than written down.
    float resting = 0;
    for (const Case& c : cases) {
        w->kill_feed = {line(c.age)};
        const std::vector<Rect> rects = feed_rects();
        ASSERT_EQ(rects.size(), 1u) << c.age;
        if (c.age == 3.0) resting = rects[0].left;
        EXPECT_EQ(rects[0].top, 11.0f);
        EXPECT_EQ(rects[0].alpha, c.alpha) << c.age;
    }
    // A second pass, because the resting edge is known only once the first has reached the 3 s
    // case.
    for (const Case& c : cases) {
        w->kill_feed = {line(c.age)};
        EXPECT_NEAR(feed_rects()[0].left - resting, c.slide, 1e-3f) << c.age;
    }
}

TEST_F(KillFeed, ALineOlderThanSevenSecondsGivesUpItsSlot)
{
    // The last line in the vector is drawn at the top, as the alphas show: 120 belongs to the 1.0
    // s line and 60 to the 6.5 s one. Slots are 32 apart, so 11 is followed by 43; had the 7.2 s
    // line kept its slot, the oldest shown would stand at 75.
    w->kill_feed = {line(6.5), line(7.2), line(1.0)};
    const std::vector<Rect> rects = feed_rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].top, 11.0f);
    EXPECT_EQ(rects[0].alpha, 120u);
    EXPECT_EQ(rects[1].top, 43.0f);
    EXPECT_EQ(rects[1].alpha, 60u);
}

TEST_F(KillFeed, TheLocalPlayersLinesAreOutlinedInGold)
{
    GameWorld::KillFeedLine mine = line(1.0);
    // Being the victim is enough for the outline; the killer stays a stranger.
    mine.victim_id = w->own_id;
    for (const GameWorld::KillFeedLine& l : {line(1.0), mine}) {
        w->kill_feed = {l};
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        const int before = list->VtxBuffer.Size;
        w->draw_kill_feed(app.frame_time);
        const uint32_t gold = tln::ui::palette()[9].packed(0.7f);
        bool outlined = false;
        for (int i = before; i < list->VtxBuffer.Size; ++i) outlined |= list->VtxBuffer[i].col == gold;
        ImGui::EndFrame();
        EXPECT_EQ(outlined, l.victim_id == w->own_id);
    }
}

TEST_F(KillFeed, ASeventhLineDropsTheOldest)
{
    // The feed holds six lines, so the seventh push removes Killer0 from the front.
    for (int i = 0; i < 7; ++i) w->push_sample_kill("Killer" + std::to_string(i), "Victim", "A013", 0, 0, 1, false);
    ASSERT_EQ(w->kill_feed.size(), 6u);
    EXPECT_EQ(w->kill_feed.front().killer, "Killer1");
    EXPECT_EQ(w->kill_feed.back().killer, "Killer6");
    const tln::WeaponInfo* rifle = tln::weapon_by_code("m4a1");
    ASSERT_NE(rifle, nullptr);
    // Sample ids are negative numbers wrapped to unsigned: -16 becomes 4294967280, far from the
    // local player's id of 1.
    EXPECT_EQ(w->kill_feed.back().killer_id, uint32_t(-16));
    EXPECT_EQ(w->kill_feed.back().victim_id, uint32_t(-15));
    // The last argument makes the local player the killer. An unknown item code still adds the
    // line, with no weapon id and an empty weapon name.
    w->push_sample_kill("Me", "Victim", "no such item", 0x1, 0, 1, true);
    EXPECT_EQ(w->kill_feed.back().killer_id, w->own_id);
    EXPECT_EQ(w->kill_feed.back().weapon_id, tln::no_weapon);
    EXPECT_TRUE(w->kill_feed.back().weapon.empty());
}

TEST(KillCodes, TheFirstMatchingRowOfTheModeWins)
{
    // Cases with several bits pin down the order of the rows. 0x6 sets both 0x2 and 0x4: mode 10
    // answers with the knife, mode 1 with the grenade. 0x31 holds the bits of a headshot, a double
    // and a multiple kill, and the multiple kill wins. No match gives an empty string, not null.
    struct Case {
        uint8_t mode;
        uint16_t flags;
        bool out;
        const char* code;
    } cases[] = {
        // Modes 6 and 10 with the local player out of play.
        {10, 0x1, true, "Z_HEADSHOT"},
        {10, 0x40, true, "H_DIE"},
        // Modes 6 and 10 otherwise.
        {10, 0x41, false, "Z_TASKMERE"},
        {10, 0x21, false, "Z_MULTI"},
        {10, 0x11, false, "Z_DOUBLE"},
        {10, 0x5, false, "H_HEADSHOT"},
        {10, 0x6, false, "Z_KNIFE"},
        {6, 0x2, false, "Z_GRANADE"},
        {10, 0x100, false, "Z_DIE"},
        // Mode 11.
        {11, 0x41, false, "P_TASKMERE"},
        {11, 0x21, false, "P_MULTIKILL"},
        {11, 0x11, false, "P_DOUBLEKILL"},
        {11, 0x5, false, "P_HEADSHOT"},
        {11, 0x4, false, "P_KNIFE"},
        {11, 0x2, true, "P_NORMAL"},
        // Every other mode.
        {1, 0x7F, false, "TASKMERE"},
        {1, 0x31, false, "MULTIKILL"},
        {1, 0x411, false, "DOUBLEKILL"},
        {1, 0x481, false, "CAPTAINKILL"},
        {1, 0x281, false, "REVENGEKILL_CENTERIMAGE"},
        {1, 0x201, false, "RAGEKILL_CENTERIMAGE"},
        {1, 0x103, false, "HEADSHOT"},
        {1, 0x6, false, "GRENADEKILL"},
        {1, 0x804, false, "KNIFEKILL"},
        {1, 0x900, false, "C4BOMB"},
        {1, 0x100, true, "WALLSHOT"},
        {1, 0x1000, false, ""},
        {1, 0, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(tln::centre_kill_code(c.mode, c.flags, c.out), c.code)
            << int(c.mode) << " " << std::hex << c.flags << " " << c.out;
}

TEST_F(KillFeed, AWallHeadshotShowsTheHeadshotWithTheWallTitleUnderIt)
{
    w->settings.mode = 1;
    // 0x101 is the headshot bit 0x1 with the wall bit 0x100. The headshot supplies the code, and
    // the wall shot is kept in the flag that adds the title.
    w->show_kill_effect(0x101);
    EXPECT_EQ(w->kill_effect, "HEADSHOT");
    EXPECT_TRUE(w->kill_effect_flag);
    // This first draw also loads the effect table, which is why the loaded check comes after it.
    const int with_title = effect_vertices(app.frame_time + 0.5);
    ASSERT_TRUE(w->kill_effects.loaded);
    // Only the flag changes between the two draws at the same moment, so the difference in
    // vertices is the title.
    w->kill_effect_flag = false;
    const int without = effect_vertices(app.frame_time + 0.5);
    EXPECT_GT(with_title, without);
    // Once the layers have faded (2.0 s shown, 0.1 s fade) the title goes too.
    w->kill_effect_flag = true;
    EXPECT_EQ(effect_vertices(app.frame_time + 2.2), 0);
}

TEST_F(KillFeed, APlainKillShowsNothingButStartsTheEffect)
{
    w->settings.mode = 1;
    // A leftover code shows that a plain kill overwrites the old effect instead of leaving it on
    // screen.
    w->kill_effect = "HEADSHOT";
    w->show_kill_effect(0);
    EXPECT_EQ(w->kill_effect, "");
    EXPECT_EQ(w->kill_effect_at, app.frame_time);
    EXPECT_EQ(effect_vertices(app.frame_time + 0.1), 0);
}

TEST_F(KillFeed, TheBuiltInWallShotEndsAtOnePointNineSeconds)
{
    // Marked as loaded while still empty, the table is not filled by the draw, which leaves the
    // built-in version to answer.
    w->kill_effects.loaded = true; // a table without "WALLSHOT"
    w->show_mode_effect("WALLSHOT", 0);
    EXPECT_GT(effect_vertices(app.frame_time + 0.5), 0);
    // Half faded at 1.85 s: the title's white copy at alpha 127.
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const int before = list->VtxBuffer.Size;
    w->draw_kill_effect(app.frame_time + 1.85);
    bool half_white = false;
    // The top byte 0x7F is 127, half of 255 rounded down, over full white in the other three
    // bytes.
    for (int i = before; i < list->VtxBuffer.Size; ++i) half_white |= list->VtxBuffer[i].col == 0x7FFFFFFFu;
    ImGui::EndFrame();
    EXPECT_TRUE(half_white);
    EXPECT_EQ(effect_vertices(app.frame_time + 1.95), 0);
    // An unknown code has no built-in version to fall back on, so nothing is drawn.
    w->show_mode_effect("NO_SUCH_CODE", 0);
    EXPECT_EQ(effect_vertices(app.frame_time + 0.5), 0);
}

// Each texture lasts 0.1 s, so 0.25 s falls in index 2 and the five end at 0.5 s, after which
// index 0 is returned. The later samples lie between the switching points, where float rounding
// cannot move them to a neighbour.
TEST(KillImages, FadeStateSevenStepsThroughItsTexturesOnce)
{
    tln::KillImage image;
    image.fade_state = 7;
    image.textures = {"a", "b", "c", "d", "e"};
    struct Case {
        float t;
        size_t frame;
    } cases[] = {{0.0f, 0}, {0.05f, 0}, {0.15f, 1}, {0.25f, 2}, {0.35f, 3}, {0.45f, 4}, {0.55f, 0}, {1.5f, 0}};
    for (const Case& c : cases) EXPECT_EQ(tln::kill_image_frame(image, c.t), c.frame) << c.t;
    // Another fade state stays on the first texture at 0.25 s, where state 7 had reached index 2.
    image.fade_state = 2;
    EXPECT_EQ(tln::kill_image_frame(image, 0.25f), 0u);
}

TEST_F(KillFeed, TheSelfTestShowsEachRowAndNothingPastTheLast)
{
    // A line already in the feed shows that rows out of range return null and leave the feed
    // untouched.
    w->kill_feed = {line(1.0)};
    EXPECT_EQ(w->autotest_kill_effects(31), nullptr);
    EXPECT_EQ(w->autotest_kill_effects(-1), nullptr);
    ASSERT_EQ(w->kill_feed.size(), 1u);
    EXPECT_EQ(w->kill_feed[0].killer, "Harrow");

    // The sample victim is put on the other side, so own team 0 makes the victim's team 1.
    w->team = 0;
    EXPECT_STREQ(w->autotest_kill_effects(4), "HEADSHOT");
    EXPECT_TRUE(w->kill_effect_flag);
    ASSERT_EQ(w->kill_feed.size(), 1u);
    EXPECT_EQ(w->kill_feed[0].killer, "You");
    EXPECT_EQ(w->kill_feed[0].flags, 0x101);
    EXPECT_EQ(w->kill_feed[0].victim_team, 1);
    // Half a second old, the line has finished its slide and is not yet fading.
    EXPECT_EQ(w->kill_feed[0].time, app.frame_time - 0.5);
    EXPECT_EQ(w->kill_feed[0].weapon_id, tln::weapon_by_code("psg1")->id);

    // This row is no kill, so it must also clear the feed line and the wall flag that row 4 left
    // behind.
    EXPECT_STREQ(w->autotest_kill_effects(11), "SPECIALPOINT");
    EXPECT_FALSE(w->kill_effect_flag);
    EXPECT_TRUE(w->kill_feed.empty());
    EXPECT_EQ(w->kill_effect, "SPECIALPOINT");
    EXPECT_EQ(w->kill_effect_at, app.frame_time);
}

TEST_F(KillFeed, TheFeedsSelfTestSetsShowTheirLinesEffectAndHitFeedback)
{
    w->autotest_kill_feed(0);
    ASSERT_EQ(w->kill_feed.size(), 3u);
    EXPECT_EQ(w->kill_feed[0].flags, 0);
    EXPECT_EQ(w->kill_feed[0].killer_team, 0);
    EXPECT_EQ(w->kill_feed[1].flags, tln::kill_headshot);
    EXPECT_EQ(w->kill_feed[1].killer_team, 1);
    EXPECT_EQ(w->kill_feed[2].killer_id, w->own_id);
    EXPECT_EQ(w->kill_effect, "HEADSHOT");
    EXPECT_EQ(w->hit_marker_at, app.frame_time);
    EXPECT_EQ(w->hit_marker_zone, 1);
    EXPECT_TRUE(w->hit_marker_kill);

    // Emptied so that the count below covers the second set alone.
    w->kill_feed.clear();
    // Set before the call, because the sample attacker is placed relative to the camera: 800 units
    // away on the ground plane, with the height left out of the distance.
    w->camera.eye = {100, 150, 100};
    w->autotest_kill_feed(1);
    ASSERT_EQ(w->kill_feed.size(), 1u);
    EXPECT_EQ(w->kill_feed[0].flags, tln::kill_taskmere);
    EXPECT_EQ(w->kill_effect, "TASKMERE");
    const eng::Vec3 d{w->attacker_position.x - 100, 0, w->attacker_position.z - 100};
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), 800.0f, 1e-2f);
    EXPECT_EQ(w->hit_taken_at, app.frame_time);
}

} // namespace

