// The match menu and the view-model tuner as GUI windows, clicked with the
// GUI's own mouse events in a 1600 x 900 UI space: the menu's buttons by
// place and order for staff and other players, the tuner's class by the
// weapon in hand, its reset and copy buttons, and Save writing the file.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/tests/mode_hud_rig.h"
#include "client/tests/world_play_rig.h"
#include "client/ui_state.h"
#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/weapons.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/toasts.h"

namespace {

using modetest::colour_bounds;

// Packed vertex colours with alpha in the high byte. The tests find the panel and its title in the
// window's vertices by these values, so a change of the drawn colours must be made here too.
constexpr uint32_t panel_fill = 0xDB1C1E1E;
constexpr uint32_t panel_title = 0xFF8ED2F3;

// The GUI scale and the toast sink are global, while the fixture is new for each test. The sink's
// lambda holds this fixture, so TearDown takes it away before the object is gone; a later toast
// would otherwise write into a dead vector. A toast is kept as its kind, a space and its text.
struct MatchWindows : testing::Test {
    playtest::Rig r;
    modetest::HudFrame gui;
    std::vector<std::string> toasts;

    void SetUp() override
    {
        tln::ui::set_scale_mode(tln::ui::ScaleFill);
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
        tln::ui::set_toast_sink([this](int kind, const std::string& text) {
            toasts.push_back(std::to_string(kind) + " " + text);
        });
    }
    void TearDown() override
    {
        tln::ui::set_toast_sink(nullptr);
        tln::ui::set_scale_mode(tln::ui::ScaleLetterbox);
    }

    // One GUI frame of `draw`; the vertices of that window's own list.
    std::vector<ImDrawVert> frame(const std::function<void()>& draw, const char* window = nullptr)
    {
        ImGui::NewFrame();
        draw();
        std::vector<ImDrawVert> out;
        if (window)
            if (ImGuiWindow* w = ImGui::FindWindowByName(window))
                out.assign(w->DrawList->VtxBuffer.begin(), w->DrawList->VtxBuffer.end());
        ImGui::EndFrame();
        return out;
    }
    // Moves there, presses and lets go: the GUI reports the click on release.
    void click(float x, float y, const std::function<void()>& draw)
    {
        // Each event gets its own drawn frame: ImGui must see the item hovered before the button
        // goes down, and down before it goes up. The last move, to -1, -1, takes the mouse out of
        // the UI space, so no item stays hovered for the next step.
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(x, y);
        frame(draw);
        io.AddMouseButtonEvent(0, true);
        frame(draw);
        io.AddMouseButtonEvent(0, false);
        frame(draw);
        io.AddMousePosEvent(-1, -1);
        frame(draw);
    }
    // Sweeps the mouse over the window until the item is hovered, then
    // clicks it; false when the window has no such item.
    bool click_item(const char* window, const char* label, const std::function<void()>& draw)
    {
        frame(draw);
        ImGuiWindow* w = ImGui::FindWindowByName(window);
        if (!w) return false;
        // ImGui makes an item's id by hashing its label with the id on top of the window's stack
        // as seed. The window's own id fits items drawn straight into the window, not those under
        // a PushID or in a child window. A changed label therefore makes the search fail.
        const ImGuiID target = ImHashStr(label, 0, w->ID);
        const ImRect box = w->Rect();
        ImGuiIO& io = ImGui::GetIO();
        // The grid is 8 by 16 units, so an item smaller than that could slip between its points.
        // HoveredId still holds the last frame's result after EndFrame, which lets the sweep read
        // it outside the draw call.
        for (float y = box.Min.y + 2; y < box.Max.y; y += 8)
            for (float x = box.Min.x + 2; x < box.Max.x; x += 16) {
                io.AddMousePosEvent(x, y);
                frame(draw);
                if (ImGui::GetCurrentContext()->HoveredId == target) {
                    click(x, y, draw);
                    return true;
                }
            }
        return false;
    }
    void menu() { r.w.match_menu(); }
    void tuner() { r.w.view_model_tuner(); }
    // Puts the class's default weapon into slot 0 and selects it, which is what the tuner goes by.
    // A failed ASSERT here leaves only this helper; the calling test runs on.
    void hold(int weapon_class)
    {
        const tln::WeaponInfo* weapon = tln::weapon_by_code(tln::default_weapon_code(weapon_class));
        ASSERT_NE(weapon, nullptr);
        ASSERT_EQ(weapon->weapon_class, weapon_class);
        r.w.loadout[0] = weapon->id;
        r.w.slot = 0;
    }
};

// [SECTION] Match menu

TEST_F(MatchWindows, MenuPanelHoldsFiveButtonsOrSixForStaff)
{
    struct Case {
        bool staff;
        // The sixth button adds 50 to the height and moves the top up by 25, from 305 to 280, so
        // the panel stays centred.
        float top, height;
    } const cases[] = {{false, 450 - 145, 304}, {true, 450 - 170, 354}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staff);
        r.app.session.profile.role = c.staff ? 1 : 0;
        const std::vector<ImDrawVert> v = frame([&] { menu(); }, "##matchmenu");
        const ImVec4 b = colour_bounds(v, panel_fill);
        EXPECT_FLOAT_EQ(b.x, 800 - 170);
        EXPECT_FLOAT_EQ(b.y, c.top);
        EXPECT_FLOAT_EQ(b.z, 800 + 170);
        EXPECT_FLOAT_EQ(b.w, c.top + c.height);
        // The veil over the whole space, under the panel.
        const ImVec4 veil = colour_bounds(v, 0x5A000000);
        EXPECT_FLOAT_EQ(veil.x, 0);
        EXPECT_FLOAT_EQ(veil.y, 0);
        EXPECT_FLOAT_EQ(veil.z, 1600);
        EXPECT_FLOAT_EQ(veil.w, 900);
    }
}

TEST_F(MatchWindows, MenuButtonsInTheirOrderDoWhatTheySay)
{
    using Check = std::function<bool(const tln::App&, const tln::GameWorld&)>;
    const Check resume = [](const tln::App&, const tln::GameWorld& w) { return !w.menu_open; };
    const Check settings = [](const tln::App& a, const tln::GameWorld& w) {
        // On the page and tab last used.
        return a.ui->options_open && a.ui->options_page == 2 && a.ui->options_controls_tab == 1 && w.menu_open;
    };
    const Check report = [](const tln::App& a, const tln::GameWorld& w) {
        return a.ui->report_open && a.ui->report_soldier == 0 && w.menu_open;
    };
    const Check vote = [](const tln::App& a, const tln::GameWorld& w) {
        return a.ui->vote_call_open && a.ui->vote_soldier == 0 && w.menu_open;
    };
    const Check staff = [](const tln::App& a, const tln::GameWorld& w) {
        return a.ui->staff_open && a.ui->staff_channel_selected == -1 && w.menu_open;
    };
    // Leaving closes the menu, so the next match starts without it.
    const Check leave = [](const tln::App& a, const tln::GameWorld& w) {
        return !w.menu_open && a.world_teardown_requested && !a.ui->staff_open;
    };
    struct Case {
        bool staff;
        std::vector<Check> buttons;
    } const cases[] = {
        {false, {resume, settings, report, vote, leave}},
        {true, {resume, settings, report, vote, staff, leave}},
    };
    for (const Case& c : cases) {
        const float top = 450 - 25.0f * float(c.buttons.size()) - 20;
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "staff " << c.staff << ", button " << i);
            *r.app.ui = tln::UiState{};
            // Values the buttons have to change or keep: report and vote put the chosen soldier
            // back to 0 and staff the channel to -1, while settings must leave page 2 and tab 1 as
            // they are.
            r.app.ui->report_soldier = r.app.ui->vote_soldier = 9;
            r.app.ui->staff_channel_selected = 3;
            r.app.ui->options_page = 2;
            r.app.ui->options_controls_tab = 1;
            r.app.world_teardown_requested = false;
            r.app.session.profile.role = c.staff ? 1 : 0;
            r.w.menu_open = true;
            // Rows are 50 apart, so with five buttons the clicks fall at y = 367, 417 and on to
            // 567. The menu is drawn only while it is open, because resume and leave close it
            // during the click and the frames after that must not draw it again.
            click(800, top + 40 + 50.0f * float(i) + 22, [&] {
                if (r.w.menu_open) menu();
            });
            EXPECT_TRUE(c.buttons[i](r.app, r.w));
        }
    }
}

// [SECTION] View-model tuner

TEST_F(MatchWindows, TunerTitleNamesTheClassAndTheWeaponInHand)
{
    // The vertices hold no text to read back, so the title's width stands for it: the drawn bounds
    // must match the measured string within 3 units, as glyph edges do not lie exactly on the
    // measured width.
    float bare = 0;
    std::vector<ImDrawVert> v = frame(
        [&] {
            tuner();
            bare = tln::ui::measure_text(tln::ui::font_condensed(), "VIEW MODEL  (F8)  -  Rifle", 17).x;
        },
        "##viewtune");
    ImVec4 b = colour_bounds(v, panel_title);
    EXPECT_NEAR(b.z - b.x, bare, 3.0f);
    EXPECT_FLOAT_EQ(colour_bounds(v, panel_fill).x, 1600 - 500);
    EXPECT_FLOAT_EQ(colour_bounds(v, panel_fill).y, 120);

    hold(tln::class_melee);
    const tln::WeaponInfo* knife = tln::weapon_by_id(r.w.loadout[0]);
    const std::string knife_title = "VIEW MODEL  (F8)  -  Melee  -  " + knife->name;
    float named = 0;
    v = frame(
        [&] {
            tuner();
            named = tln::ui::measure_text(tln::ui::font_condensed(), knife_title, 17).x;
        },
        "##viewtune");
    b = colour_bounds(v, panel_title);
    EXPECT_NEAR(b.z - b.x, named, 3.0f);
}

TEST_F(MatchWindows, WithoutAWeaponTheTunerEditsTheRifle)
{
    // Index 0 is the rifle's framing. The value 20 differs from its default of 45, so finding it
    // in each class shows that the copy came from there.
    r.app.settings.view_framings[0].arm_length = 20;
    ASSERT_TRUE(click_item("##viewtune", "All classes", [&] { tuner(); }));
    for (const tln::ViewFraming& v : r.app.settings.view_framings)
        EXPECT_FLOAT_EQ(v.arm_length, 20);
}

TEST_F(MatchWindows, AllClassesCopiesTheHeldClassAndResetRestoresOnlyIt)
{
    hold(tln::class_melee);
    tln::ViewFraming& knife = r.app.settings.view_framings[tln::class_melee];
    ASSERT_FLOAT_EQ(knife.arm_length, 90);
    knife.gun_below_eye = 30;
    ASSERT_TRUE(click_item("##viewtune", "All classes", [&] { tuner(); }));
    for (const tln::ViewFraming& v : r.app.settings.view_framings) {
        EXPECT_FLOAT_EQ(v.arm_length, 90);
        EXPECT_FLOAT_EQ(v.gun_below_eye, 30);
    }
    ASSERT_TRUE(click_item("##viewtune", "Reset class", [&] { tuner(); }));
    // Compares whole framings: the reset brings back the melee class's defaults, while the loop
    // below finds the copied 90 and 30 still in the other classes.
    EXPECT_EQ(knife, (tln::ViewFraming{90, 12, 6, 0, 0, true}));
    for (int c = 0; c < tln::weapon_class_count; ++c) {
        if (c == tln::class_melee) continue;
        EXPECT_FLOAT_EQ(r.app.settings.view_framings[size_t(c)].arm_length, 90) << c;
        EXPECT_FLOAT_EQ(r.app.settings.view_framings[size_t(c)].gun_below_eye, 30) << c;
    }
}

TEST_F(MatchWindows, SlidersEditTheSettingsAndOnlySaveWritesThem)
{
    engtest::TempFolder tmp{"view-tuner"};
    const std::string file = tmp.path + "/settings.cfg";
    // The path belongs to the class and not to one Settings object, so it outlasts this test
    // unless it is set again, which is done before the file's content is asserted.
    tln::Settings::set_path(file);
    hold(tln::class_pistol);
    // The first slider's left end: the smallest arm length.
    frame([&] { tuner(); });
    // The tuner's panel starts at x = 1100 and its sliders 20 further in; 2 units past the left
    // end gives the smallest value, 15.
    click(1600 - 480 + 2, 160 + 6, [&] { tuner(); });
    EXPECT_FLOAT_EQ(r.app.settings.view_framings[tln::class_pistol].arm_length, 15);
    EXPECT_FALSE(eng::fs::read_text(file));

    ASSERT_TRUE(click_item("##viewtune", "Save", [&] { tuner(); }));
    ASSERT_TRUE(click_item("##viewtune", "Save", [&] { tuner(); }));
    tln::Settings::set_path("");
    const std::optional<std::string> text = eng::fs::read_text(file);
    ASSERT_TRUE(text);
    // The line break in front makes the name match only at a line's start. Only the pistol's arm
    // length was dragged; the rest of its row and the rifle's row are defaults.
    EXPECT_NE(text->find("\nview_pistol = 15.0 12.0 10.0 0.000 0.000 1"), std::string::npos) << *text;
    EXPECT_NE(text->find("\nview_rifle = 45.0 9.0 14.0 0.000 0.000 1"), std::string::npos);
    // Each save says so.
    EXPECT_EQ(toasts, (std::vector<std::string>{"1 View model framing saved.", "1 View model framing saved."}));

    tln::Settings read;
    tln::Settings::load_text(read, *text);
    EXPECT_EQ(read.view_framings, r.app.settings.view_framings);
}

// A settings file that cannot be written: Save says so and names the file,
// and the framing dragged still holds in memory.
TEST_F(MatchWindows, SaveThatCannotWriteTheFileSaysSoAndNamesIt)
{
    engtest::TempFolder tmp{"view-tuner-unwritable"};
    // A plain file where the settings file's folder should be.
    const std::string blocker = tmp.path + "/not-a-folder";
    // A plain file cannot serve as a folder, so writing to a path below it fails even for a user
    // with full rights, whom a read-only flag would not stop.
    ASSERT_TRUE(eng::fs::write_text_atomic(blocker, "x"));
    const std::string file = blocker + "/settings.cfg";
    tln::Settings::set_path(file);
    hold(tln::class_pistol);
    frame([&] { tuner(); });
    click(1600 - 480 + 2, 160 + 6, [&] { tuner(); });
    ASSERT_TRUE(click_item("##viewtune", "Save", [&] { tuner(); }));
    tln::Settings::set_path("");
    EXPECT_FALSE(eng::fs::read_text(file));
    EXPECT_EQ(toasts, (std::vector<std::string>{"3 The settings could not be saved to " + file +
                                                "; they apply until the game ends."}));
    EXPECT_FLOAT_EQ(r.app.settings.view_framings[tln::class_pistol].arm_length, 15);
}

} // namespace
