// Weapons on the ground: the reach of a pick-up, the rounds the requests
// carry, who may send them, the blink, the hint's text, and how a weapon is
// laid on its thinnest side at the hand's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <imgui.h>

#include "client/tests/world_play_rig.h"
#include "eng/gui/gui_host.h"
#include "eng/input/names.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "game/rules/weapons.h"

using playtest::Rig;

namespace {

// Puts objectives of kind 10 into a world's list and checks what the world makes of them: the
// nearest in reach, the pick-up and drop requests, the hint and the matrix a weapon is drawn with.
// An objective carries its weapon id in the player field. The tests that need a world build a new
// Ground for each case, so a change made for one case can't leak into the next. The blink and the
// hint's wording are free functions and are called without a world.
constexpr uint16_t rifle_id = 10; // m4a1

// Kind 10 marks the objective as a weapon. The default of 30 seconds left keeps it well clear of
// the blinking under 5 seconds.
tln::GameWorld::ModeObjective dropped(eng::Vec3 at, uint32_t weapon = rifle_id, float left = 30)
{
    tln::GameWorld::ModeObjective o;
    o.kind = 10;
    o.player = weapon;
    o.position = at;
    o.time_left = left;
    return o;
}

// The soldier stands at the origin with a rifle in slot 0, so the length of an objective's
// position is its distance from him. Slot 1 is left unfilled, and the case of the empty slot below
// relies on that.
struct Ground {
    Rig r;
    Ground()
    {
        r.w.move.pos = {0, 0, 0};
        r.w.loadout[0] = rifle_id;
        r.w.slot = 0;
    }
};

TEST(DroppedWeapons, PickedUpWithin140cmTheLaterOfTwoAtTheSameDistance)
{
    struct Case {
        float distance;
        bool reached;
    } const cases[] = {{0, true}, {140.0f, true}, {140.01f, false}, {500, false}};
    // The limit itself still counts: 140.0 is reached and 140.01 is not. The search and the
    // request are both asked, so they have to agree on the reach.
    for (const Case& c : cases) {
        Ground g;
        g.r.w.objectives = {dropped({c.distance, 0, 0})};
        EXPECT_EQ(g.r.w.nearest_dropped_weapon() != nullptr, c.reached) << c.distance;
        EXPECT_EQ(g.r.w.pick_up_request().has_value(), c.reached) << c.distance;
    }
    Ground g;
    tln::GameWorld::ModeObjective other = dropped({0, 0, 100}, 39);
    other.kind = 3; // an objective of another kind is no weapon
    g.r.w.objectives = {dropped({100, 0, 0}, 47), dropped({0, 0, -100}, 39), other, dropped({60, 0, 0}, 54)};
    // Moved from 60 to 120, or it would win as the nearest. It now comes last in the list but
    // farther off than the two at 100, so being later decides only between equal distances.
    g.r.w.objectives[3].position = {0, 0, 120};
    const tln::GameWorld::ModeObjective* nearest = g.r.w.nearest_dropped_weapon();
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->player, 39u);
    // Of the four objectives the one of kind 3 is left out of the count.
    EXPECT_EQ(g.r.w.dropped_weapon_count(), 3u);
}

TEST(DroppedWeapons, RoundsAreHeldToSixteenBits)
{
    Ground g;
    g.r.w.objectives = {dropped({10, 0, 0})};
    // Values outside the range are clamped, not wrapped: 70000 becomes 65535, where a plain cast
    // to sixteen bits would leave 4464, and -4 becomes 0 instead of 65532.
    g.r.w.magazine = {70000, -4, 0, 0, 0, 0};
    g.r.w.reserve = {120, 65535, 0, 0, 0, 0};
    const std::optional<tln::proto::PickUpWeapon> pick = g.r.w.pick_up_request();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->magazine[0], 65535);
    EXPECT_EQ(pick->magazine[1], 0);
    EXPECT_EQ(pick->reserve[0], 120);
    EXPECT_EQ(pick->reserve[1], 65535);
    const std::optional<tln::proto::DropWeapon> drop = g.r.w.drop_request();
    ASSERT_TRUE(drop);
    // The drop carries the slot in hand, 0, and that slot's rounds alone, after the same clamping
    // as the pick-up.
    EXPECT_EQ(*drop, (tln::proto::DropWeapon{0, 65535, 120}));
}

TEST(DroppedWeapons, OnlyAPlayingLiveSoldierAsksAndOnlyForTheFirstTwoSlots)
{
    struct Case {
        const char* what;
        // Changes a fresh world just before it is asked. The weapon lies 10 cm away in all cases,
        // so a refusal comes from the soldier's state and not from the distance.
        std::function<void(tln::GameWorld&)> set;
        bool asks;
    } const cases[] = {
        {"alive, slot 0", [](tln::GameWorld&) {}, true},
        {"slot 1", [](tln::GameWorld& w) { w.loadout[1] = 39; w.slot = 1; }, true},
        {"slot 2", [](tln::GameWorld& w) { w.loadout[2] = 54; w.slot = 2; }, false},
        {"an empty slot 1", [](tln::GameWorld& w) { w.slot = 1; }, false},
        {"dead", [](tln::GameWorld& w) { w.alive = false; }, false},
        {"watching", [](tln::GameWorld& w) { w.watch_only = true; }, false},
        {"a recording", [](tln::GameWorld& w) { w.showing_recording = true; }, false},
        {"undead", [](tln::GameWorld& w) { w.mode_players = {{w.own_id, 3}}; }, false},
    };
    for (const Case& c : cases) {
        Ground g;
        g.r.w.objectives = {dropped({10, 0, 0})};
        c.set(g.r.w);
        EXPECT_EQ(g.r.w.drop_request().has_value(), c.asks) << c.what;
        // The pick-up names no slot: only the slot cases differ.
        const bool slot_case = g.r.w.slot >= 1;
        // With slot 2 in hand the drop is refused, yet the pick-up is still sent. The dead,
        // watching, recording and undead cases stay on slot 0, so there both must be refused.
        EXPECT_EQ(g.r.w.pick_up_request().has_value(), c.asks || slot_case) << c.what;
    }
}

TEST(DroppedWeapons, UnderFiveSecondsLeftTheyBlinkFourTimesASecond)
{
    // The phase comes from the clock, in steps of 0.25 s: at 4.9 s left the weapon is hidden at 0
    // and 0.05 into a step and shown at 0.1 and 0.2. Exactly 5.0 s left is still steady.
    struct Case {
        float left;
        double clock;
        bool shown;
    } const cases[] = {
        {5.0f, 100.0, true},  {5.0f, 100.05, true}, {4.9f, 100.05, false}, {4.9f, 100.1, true},
        {4.9f, 100.25, false}, {0.1f, 100.2, true},  {30.0f, 7.01, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tln::dropped_weapon_shown(c.left, c.clock), c.shown) << c.left << " at " << c.clock;
}

TEST(DroppedWeapons, TheHintNamesTheKeyOrAsksForOne)
{
    // Key 0 stands for no key bound.
    EXPECT_EQ(tln::pickup_hint_text(0, "M4A1"), "Bind a key to Pick up a weapon to take the M4A1");
    EXPECT_EQ(tln::pickup_hint_text('E', "M4A1"), eng::input::key_name('E') + "   Pick up the M4A1");
    EXPECT_EQ(tln::pickup_hint_text('E', "M4A1"), "E   Pick up the M4A1");
}

TEST(DroppedWeapons, TheHintIsDrawnBehindTheWindowsCentredLowInGoldOverItsShadow)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without a file name ImGui writes no settings to disk.
    io.IniFilename = nullptr;
    // Tells ImGui that the renderer handles textures itself, so NewFrame doesn't ask for a font
    // atlas built beforehand. There is no renderer here; only the vertices are read.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.DisplaySize = {1600, 900};
    io.DeltaTime = 1.0f / 60.0f;
    io.Fonts->AddFontDefault();
    tln::ui::set_scale_mode(0);
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    eng::GuiHost no_fonts; // the kit's slots fall back to the GUI's font
    tln::ui::set_fonts(no_fonts);

    // The hint is looser than the request: a recording being shown still gets the hint, though
    // pick_up_request refuses there.
    struct Case {
        const char* what;
        std::function<void(tln::GameWorld&)> set;
        bool drawn;
    } const cases[] = {
        {"in reach", [](tln::GameWorld&) {}, true},
        {"watching still shows it", [](tln::GameWorld& w) { w.showing_recording = true; }, true},
        {"out of reach", [](tln::GameWorld& w) { w.objectives[0].position.x = 141; }, false},
        {"no weapon record", [](tln::GameWorld& w) { w.objectives[0].player = 0x7ABC; }, false},
        {"dead", [](tln::GameWorld& w) { w.alive = false; }, false},
        {"undead", [](tln::GameWorld& w) { w.mode_players = {{w.own_id, 2}}; }, false},
    };
    for (const Case& c : cases) {
        Ground g;
        g.r.w.objectives = {dropped({100, 0, 0})};
        c.set(g.r.w);
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        // The background list may already hold vertices, so only those added after this count are
        // taken as the hint's.
        const int before = list->VtxBuffer.Size;
        g.r.w.draw_pickup_hint();
        float left = 1e9f, right = -1e9f, top = 1e9f;
        bool gold = false, shadow = false;
        for (int i = before; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            left = std::min(left, v.pos.x);
            right = std::max(right, v.pos.x);
            top = std::min(top, v.pos.y);
            // ImGui packs colours as alpha, blue, green, red from the top byte down: this is
            // opaque red 255, green 222, blue 96. The shadow is black at alpha 200.
            gold |= v.col == 0xFF60DEFFu;
            shadow |= v.col == 0xC8000000u;
        }
        EXPECT_EQ(list->VtxBuffer.Size > before, c.drawn) << c.what;
        if (c.drawn) {
            EXPECT_TRUE(gold && shadow) << c.what;
            EXPECT_NEAR((left + right) / 2, 800.0f, 2.0f) << c.what;
            // The top edge belongs at 662 on a screen 900 high.
            EXPECT_NEAR(top, 900.0f - 238.0f, 4.0f) << c.what;
        }
        // ImGui asserts in the next NewFrame if the frame before it was not ended.
        ImGui::EndFrame();
    }
    ImGui::DestroyContext(context);
}

// A weapon model of one mesh with a box of these extents about the origin.
std::shared_ptr<const cv::Model> boxed(eng::Vec3 extent)
{
    // Two opposite corners are enough to span the box: an extent of {10, 2, 30} gives (-5, -1,
    // -15) and (5, 1, 15).
    auto m = std::make_shared<cv::Model>();
    cv::ModelMesh mesh;
    cv::ModelVertex a, b;
    a.position = {-extent.x / 2, -extent.y / 2, -extent.z / 2};
    b.position = {extent.x / 2, extent.y / 2, extent.z / 2};
    mesh.vertices = {a, b};
    mesh.box.add(a.position);
    mesh.box.add(b.position);
    m->meshes.push_back(mesh);
    m->grip = eng::Mat4::scale({2, 2, 2});
    return m;
}

TEST(DroppedWeapons, LaidOnTheThinnestSideAtTheHandsScaleAndNotBeforeAHandIsPosed)
{
    struct Case {
        eng::Vec3 extent;
        float height; // the laid box's height, unscaled
    } const cases[] = {
        {{10, 2, 30}, 2},  // y thinnest: as it is
        {{10, 30, 2}, 2},  // z thinnest
        {{2, 30, 10}, 2},  // x thinnest
        {{10, 10, 10}, 10}, // a cube stays a cube
    };
    for (const Case& c : cases) {
        Ground g;
        tln::GameWorld::CarriedWeapon entry;
        entry.model = boxed(c.extent);
        const tln::GameWorld::ModeObjective o = dropped({300, 20, -40});
        eng::Mat4 world;
        // The scale is taken from a posed soldier's hand, so with no soldier in the world there is
        // no matrix to give.
        EXPECT_FALSE(g.r.w.dropped_weapon_matrix(o, entry, world)); // no soldier posed yet

        auto hand = std::make_shared<cv::Model>();
        hand->nodes.resize(2);
        hand->nodes[1].name = "Bip01 R Hand";
        tln::GameWorld::Soldier s;
        s.id = 3;
        s.model = hand;
        // Matrices go by node index, so the hand is the second. The first is left at scale 1,
        // which would show up as 2 instead of 3 below if the wrong node were read.
        s.node_matrices = {eng::Mat4{}, eng::Mat4::scale({1.5f, 1.5f, 1.5f})};
        g.r.w.soldiers[3] = s;
        ASSERT_TRUE(g.r.w.dropped_weapon_matrix(o, entry, world));
        // The grip's scale of 2 times the hand's 1.5, kept in the entry.
        EXPECT_FLOAT_EQ(entry.hand_scale, 3.0f);

        cv::Box laid;
        // Turns all eight corners and measures the box around them, so the check holds whichever
        // way the weapon was rolled. For {2, 30, 10} the height must come out as 2 * 3 = 6.
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f})
                    laid.add(world.transform_point({x * c.extent.x, y * c.extent.y, z * c.extent.z}));
        EXPECT_NEAR(laid.max.y - laid.min.y, c.height * 3, 1e-2) << c.extent.x << c.extent.y;
        // It rests on the ground half a centimetre up, centred on its place.
        EXPECT_NEAR(laid.min.y, 20.5f, 1e-2);
        EXPECT_NEAR((laid.min.x + laid.max.x) / 2, 300, 1e-2);
        EXPECT_NEAR((laid.min.z + laid.max.z) / 2, -40, 1e-2);
    }
}

} // namespace
