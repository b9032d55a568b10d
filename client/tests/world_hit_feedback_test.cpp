// The crosshair in the HUD, its hit marker, the hit-zone and hit-direction
// pictures and the damage numbers, read from the background draw list; the
// pictures are looked up in the UI image cache, where a test can see which
// names were asked for and stand in a texture of its own.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/world.h"
#include "data/names.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/movement.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace {

using tln::GameWorld;

// Bounds of the points added. It starts inside out so that the first point sets all four edges;
// with no points the edges mean nothing, so check count before using them.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    int count = 0;
    void add(ImVec2 p)
    {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        ++count;
    }
};

// The tests share one cycle: set the state and the times, as ages back from frame_time, then
// begin(), a draw call, a look at the vertices or the names asked for, and end().
struct HitFeedback : testing::Test {
    engtest::TempFolder tmp{"hit-feedback"};
    modetest::HudFrame frame;
    tln::App app;
    std::unique_ptr<GameWorld> w;
    ImDrawList* list = nullptr;
    int before = 0;
    const std::string menu = cv1::data::library_name(4) ? cv1::data::library_name(4) : "4";

    void SetUp() override
    {
        tln::ui::set_sheets(nullptr);
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        app.frame_time = 100.0;
        app.picture_width = 1600;
        app.picture_height = 900;
        w = std::make_unique<GameWorld>(app);
        w->own_id = 1;
        w->alive = true;
        // The field of view has to be set before the update, which derives the camera's projection
        // from it.
        w->camera.fov = 90;
        tln::Camera::update(w->camera, 16.0f / 9.0f);
        // No crosshair shape: only the marker draws.
        app.settings.crosshair.lines = app.settings.crosshair.ring = app.settings.crosshair.dot = false;
    }

    // Opens a GUI frame and notes where the test's own vertices start, since drawn() and box_of()
    // count from there. Clearing the cache leaves asked() with this frame's names alone; it also
    // means that a test supplying a picture must put it in after begin().
    void begin()
    {
        ImGui::NewFrame();
        list = ImGui::GetBackgroundDrawList();
        list->Flags = ImDrawListFlags_None; // plain strokes: four vertices a segment
        before = list->VtxBuffer.Size;
        app.sheets.images.clear();
    }
    void end() { ImGui::EndFrame(); }
    int drawn() const { return list->VtxBuffer.Size - before; }
    // A lookup leaves its key in the cache even when no picture was found, so the keys tell what
    // was asked for.
    std::set<std::string> asked() const
    {
        std::set<std::string> keys;
        for (const auto& [key, picture] : app.sheets.images) keys.insert(key);
        return keys;
    }
    // Compares the whole packed colour, with alpha in the top byte, so a half-faded total is found
    // under 0x7F60DEFF and not under 0xFF60DEFF.
    Box box_of(uint32_t colour) const
    {
        Box b;
        for (int i = before; i < list->VtxBuffer.Size; ++i)
            if (list->VtxBuffer[i].col == colour) b.add(list->VtxBuffer[i].pos);
        return b;
    }
};

TEST_F(HitFeedback, MarkerSpreadsFadesAndTurnsRedOnAKill)
{
    const struct {
        const char* name;
        double age, kill_age;
        bool scoped, alive;
        int lines;
        uint32_t colour;
        float inner;
    } cases[] = {
        {"plain hit at 0.2 s", 0.2, 10, false, true, 4, 0x33FFFFFFu, 14},
        {"kill at 0.2 s", 0.2, 0.1, false, true, 4, 0x333246FFu, 14},
        {"just hit", 0, 10, false, true, 4, 0xFFFFFFFFu, 8},
        {"gone at 0.25 s", 0.25, 10, false, true, 0, 0, 0},
        {"scoped", 0.1, 10, true, true, 0, 0, 0},
        {"dead", 0.1, 10, false, false, 0, 0, 0},
    };
    // The marker fades evenly over 0.25 s: at 0.2 s, 1 - 0.2 / 0.25 = 0.2 of 255 is 51, the 0x33
    // in the top byte. At exactly 0.25 s it is gone. A recent kill changes the colour but neither
    // the spread nor the fade.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->hit_given_at = app.frame_time - k.age;
        w->kill_effect_at = app.frame_time - k.kill_age;
        w->scoped = k.scoped;
        w->alive = k.alive;
        begin();
        w->draw_crosshair(app.frame_time);
        ASSERT_EQ(drawn(), 4 * k.lines);
        for (int l = 0; l < k.lines; ++l) {
            // A plain stroke's vertices run start, end, end, start, so 0 and 3 are the two corners
            // at its start and their mean is the start point.
            const ImDrawVert* v = &list->VtxBuffer[before + 4 * l];
            EXPECT_EQ(v[0].col, k.colour);
            // The stroke's start (less the GUI's half pixel) lies `inner`
            // units out along both axes from the centre.
            const float sx = (v[0].pos.x + v[3].pos.x) / 2 - 0.5f, sy = (v[0].pos.y + v[3].pos.y) / 2 - 0.5f;
            EXPECT_NEAR(std::fabs(sx - 800), k.inner, 0.01f);
            EXPECT_NEAR(std::fabs(sy - 450), k.inner, 0.01f);
        }
        end();
    }
}

TEST_F(HitFeedback, CrosshairStretchIsClampedToHalfAndTwice)
{
    app.settings.crosshair = tln::Crosshair{};
    // Without the outline an arm is one rectangle of four vertices, so offsets 0 and 8 below find
    // the first and third arms; without the spread the gap stays at 3.
    app.settings.crosshair.outline = false;
    app.settings.crosshair.follow_spread = false;
    app.settings.crosshair.gap = 3;
    const struct {
        float area_width;
        float stretch;
    } cases[] = {{1600, 1}, {2520, 2520.0f / 900 / (16.0f / 9)}, {3600, 2}, {600, 0.5f}};
    // The stretch is the area's shape over 16:9, held between 0.5 and 2: a width of 3600 gives 4 /
    // 1.778 = 2.25, held to 2, and 600 gives 0.375, raised to 0.5. It acts on the sideways gap and
    // not on the one below, and the result is rounded to whole pixels: at a scale of 1, 3 x 1.575
    // = 4.7 becomes 5.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.area_width);
        tln::ui::set_area({0, 0, k.area_width, 900}, k.area_width, 900);
        begin();
        w->draw_crosshair(app.frame_time);
        ASSERT_GE(drawn(), 16);
        const ImVec2 c = tln::ui::to_screen(800, 450);
        const float cx = std::floor(c.x + 0.5f);
        const float g = 3 * tln::ui::scaled(1);
        EXPECT_EQ(list->VtxBuffer[before].pos.x - cx, std::floor(g * k.stretch + 0.5f)); // right arm
        EXPECT_EQ(list->VtxBuffer[before + 8].pos.y - std::floor(c.y + 0.5f), std::floor(g + 0.5f)); // bottom
        end();
    }
}

TEST_F(HitFeedback, HitZonePictureByZoneVariantAndDuration)
{
    const struct {
        const char* name;
        uint8_t zone;
        bool kill;
        double age;
        const char* picture; // null: nothing
    } cases[] = {
        {"headshot kill late", 1, true, 2.1, "inf/hitzone/hitzone_head4.tga"},
        {"headshot kill over", 1, true, 2.3, nullptr},
        {"body hit late", 2, false, 1.3, "inf/hitzone/hitzone_body1.tga"},
        {"body hit over", 3, false, 1.5, nullptr},
        {"leg, third variant", 5, false, 0.15, "inf/hitzone/hitzone_leg3.tga"},
        {"zone 7", 7, false, 0.5, "inf/hitzone/hitzone_basic.tga"},
        {"not yet", 2, false, -0.1, nullptr},
    };
    // A headshot kill still shows at 2.1 s and is gone at 2.3; a plain body hit shows at 1.3 s and
    // is gone at 1.5. A negative age puts hit_marker_at ahead of the frame time, and nothing shows
    // before it is reached.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->hit_marker_at = app.frame_time - k.age;
        w->hit_marker_zone = k.zone;
        w->hit_marker_kill = k.kill;
        begin();
        w->draw_hit_zone(app.frame_time);
        if (!k.picture) {
            EXPECT_EQ(drawn(), 0);
            EXPECT_TRUE(asked().empty());
        } else {
            EXPECT_EQ(asked(), std::set<std::string>{menu + "|" + k.picture});
            // Without the picture the rectangle is filled dark.
            ASSERT_EQ(drawn(), 4);
            // The left edge is 124 in from the right side and the width 96, which leaves a margin
            // of 28; vertex 2 is the corner opposite vertex 0.
            EXPECT_EQ(list->VtxBuffer[before].pos.x, 1600 - 124);
            EXPECT_FLOAT_EQ(list->VtxBuffer[before].pos.y, 0.34f * 900);
            EXPECT_EQ(list->VtxBuffer[before + 2].pos.x, 1600 - 124 + 96);
        }
        end();
    }
}

TEST_F(HitFeedback, HitZoneFadesInFromThreeTenths)
{
    w->hit_marker_zone = 2;
    w->hit_marker_kill = false;
    w->hit_marker_at = app.frame_time - 0.02;
    begin();
    const std::string key = menu + "|inf/hitzone/hitzone_body1.tga";
    // The key must match the one the draw asks for, or the dark rectangle is drawn instead of this
    // picture. Its alpha is then 0.55 x 0.95 x 255 = 133.2, cut to 133.
    app.sheets.images[key] = tln::ui::Picture{nullptr, ImTextureID(77), 96, 146};
    w->draw_hit_zone(app.frame_time);
    ASSERT_EQ(drawn(), 4);
    // min(0.02 / 0.08 + 0.3, 1) x 1 x 0.95 of 255.
    EXPECT_EQ(list->VtxBuffer[before].col >> 24, 133u);
    end();
}

TEST_F(HitFeedback, HitDirectionPictureBySide)
{
    const struct {
        float angle, yaw, distance;
        const char* picture; // null: nothing
    } cases[] = {
        {180, 0, 500, "down"},     {22.4f, 0, 500, "up"},      {22.6f, 0, 500, "up_right"},
        {-90, 0, 500, "left"},     {135, 90, 500, "up_right"}, {0, 45, 800, "up_left"},
        {45, 0, 0.5f, nullptr},
    };
    // The angle runs from +z towards +x and the yaw is taken off it: 135 - 90 = 45 is up_right, 0
    // - 45 = -45 is up_left. A sector is 45 degrees wide about its direction, so up ends at 22.5,
    // between the second and third cases.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.angle);
        const float r = k.angle * 3.14159265f / 180;
        w->move.pos = {100, 0, -40};
        // The attacker is 30 cm higher. In the last case he is thus 30 cm away in space but 0.5 cm
        // in the plane, and nothing is drawn: the distance that counts is the horizontal one.
        w->attacker_position = {100 + std::sin(r) * k.distance, 30, -40 + std::cos(r) * k.distance};
        w->yaw = k.yaw;
        w->hit_taken_at = app.frame_time - 0.3;
        begin();
        w->draw_hit_direction(app.frame_time);
        if (!k.picture) {
            EXPECT_EQ(drawn(), 0);
        } else {
            EXPECT_EQ(asked(), std::set<std::string>{menu + "|glow|inf/" + k.picture + ".jpg"});
        }
        end();
    }
}

TEST_F(HitFeedback, HitDirectionSizeAndFade)
{
    w->move.pos = {0, 0, 0};
    w->attacker_position = {0, 0, 500};
    const struct {
        double age;
        uint32_t alpha; // 0: nothing
    } cases[] = {{0.3, 255}, {0.9, 127}, {1.3, 0}};
    // Full at 0.3 s, half at 0.9 (127.5 cut to 127), gone by 1.3. The rectangle is 840 by 420
    // about the centre (800, 450), in the 2:1 shape of the 200 by 100 picture.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.age);
        w->hit_taken_at = app.frame_time - k.age;
        begin();
        app.sheets.images[menu + "|glow|inf/up.jpg"] = tln::ui::Picture{nullptr, ImTextureID(78), 200, 100};
        w->draw_hit_direction(app.frame_time);
        if (k.alpha == 0) {
            EXPECT_EQ(drawn(), 0);
        } else {
            ASSERT_EQ(drawn(), 4);
            EXPECT_EQ(list->VtxBuffer[before].col >> 24, k.alpha);
            EXPECT_FLOAT_EQ(list->VtxBuffer[before].pos.x, 800 - 420);
            EXPECT_FLOAT_EQ(list->VtxBuffer[before].pos.y, 450 - 210);
            EXPECT_FLOAT_EQ(list->VtxBuffer[before + 2].pos.x, 800 + 420);
        }
        end();
    }
    // Dead: nothing.
    w->alive = false;
    // At this age the picture was at full strength above, so being dead is the one reason left for
    // drawing nothing.
    w->hit_taken_at = app.frame_time - 0.3;
    begin();
    w->draw_hit_direction(app.frame_time);
    EXPECT_EQ(drawn(), 0);
    end();
}

struct DamageNumbers : HitFeedback {
    void SetUp() override
    {
        HitFeedback::SetUp();
        // A victim straight ahead, his anchor at eye height 10 m off.
        GameWorld::Soldier& s = w->soldiers[7];
        s.id = 7;
        s.flags = 0;
        // The anchor is the stance height plus 26 above his position; setting him that far below 0
        // brings it level with the eye, so it projects to the centre, (800, 450).
        s.position = {0, -(tln::stance_height(w->tuning, 0) + 26), 1000};
    }
};

TEST_F(DamageNumbers, ThreeHitsShowTheTotalAndTheNewestLowest)
{
    const double now = app.frame_time;
    // Given oldest first; the three gather in one entry for victim 7, with a total of 10 + 12 + 25
    // = 47.
    w->note_hit_given(7, 10, false, now - 0.1);
    w->note_hit_given(7, 12, false, now - 0.05);
    w->note_hit_given(7, 25, true, now);
    begin();
    w->draw_damage_numbers(now);
    const Box total = box_of(0xFF60DEFFu), body = box_of(0xFFECF0F0u), head = box_of(0xFF3CC4FFu);
    ASSERT_GT(total.count, 0);
    ASSERT_GT(body.count, 0);
    ASSERT_GT(head.count, 0);
    // The total centred over the anchor, under the rule at y - 30.
    EXPECT_NEAR((total.x0 + total.x1) / 2, 800, 3);
    EXPECT_GE(total.y0, 450 - 30 - 2);
    EXPECT_LE(total.y1, 450 + 2);
    // The newest (the headshot) lowest, just above the rule, and largest.
    EXPECT_GE(head.y0, 450 - 52 - 1);
    EXPECT_LE(head.y1, 450 - 52 + 27); // popped to 27 units
    EXPECT_LT(body.y0, head.y0 - 30);
    EXPECT_GT(head.x1 - head.x0, 0);
    EXPECT_EQ(w->hits_given.count(7), 1u);
    end();
}

TEST_F(DamageNumbers, StaleEntriesGoAndUnseenVictimsKeepTheirPlace)
{
    const double now = app.frame_time;
    w->note_hit_given(7, 30, false, now - 0.5);
    w->note_hit_given(9, 30, false, now - 3.1); // never seen, and stale
    w->note_hit_given(11, 30, false, now - 0.5); // never seen: nowhere to stand
    begin();
    // Drawing also clears out: an entry more than 3 s old goes, whether or not its victim was ever
    // seen. Victim 11's is young enough to stay, though with no known position it draws nothing.
    w->draw_damage_numbers(now);
    EXPECT_EQ(w->hits_given.count(9), 0u);
    EXPECT_EQ(w->hits_given.count(11), 1u);
    const Box first = box_of(0xFF60DEFFu);
    ASSERT_GT(first.count, 0);
    end();

    // Marked absent and moved: the numbers stay where he was last seen.
    w->soldiers[7].flags = 0x80;
    w->soldiers[7].position.x += 300;
    // Drawn with the same now as the first frame, so age changes neither size nor fade and the two
    // boxes can be compared exactly.
    begin();
    w->draw_damage_numbers(now);
    const Box second = box_of(0xFF60DEFFu);
    EXPECT_FLOAT_EQ(second.x0, first.x0);
    EXPECT_FLOAT_EQ(second.y0, first.y0);
    end();

    // Behind the eye: nothing drawn, the entry kept.
    w->soldiers[7].flags = 0;
    w->soldiers[7].position.z = -1000;
    begin();
    w->draw_damage_numbers(now);
    EXPECT_EQ(drawn(), 0);
    EXPECT_EQ(w->hits_given.count(7), 1u);
    end();

    // Fading over the last half second: alpha 255 x (3 - 2.75) x 2.
    w->soldiers[7].position.z = 1000;
    // The fade is reckoned from the entry's last hit, and 127.5 is cut to 0x7F. He still stands
    // 300 cm to the side, so the colour is checked and not the place.
    w->hits_given[7].last = now - 2.75;
    begin();
    w->draw_damage_numbers(now);
    EXPECT_GT(box_of(0x7F60DEFFu).count, 0);
    end();
}

} // namespace
