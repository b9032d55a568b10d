/*
 * Checks the settings record in memory: the values it starts with, the tables behind bindings,
 * names and presets, and the functions that apply a preset or recognise one. The preset tests
 * mostly work in pairs, applying a preset to a record and then asking which preset the record
 * holds, where -1 means none. Many lookups are also called with indexes beyond both ends;
 * depending on the table the answer is the nearest end or one fixed row. No test here reads or
 * writes a file.
 */
#include "client/settings/settings.h"

#include <gtest/gtest.h>

#include "eng/input/names.h"

namespace {

using tln::Crosshair;
using tln::FidelityStyle;
using tln::Settings;

// [SECTION] The record's defaults and tables

TEST(SettingsRecord, ConstructionGivesTheDefaults)
{
    Settings s;
    EXPECT_EQ(s.width, 1600);
    EXPECT_EQ(s.height, 900);
    EXPECT_FALSE(s.display);
    EXPECT_EQ(s.max_fps, 144);
    EXPECT_FALSE(s.vsync);
    EXPECT_EQ(s.fov, 80.0f);
    EXPECT_EQ(s.antialiasing, 1);
    EXPECT_EQ(s.texture_filter, 8);
    EXPECT_EQ(s.shadows, 2);
    EXPECT_FALSE(s.fidelity);
    EXPECT_FALSE(s.fidelity_found);
    EXPECT_EQ(s.music_volume, 0.7f);
    EXPECT_EQ(s.master_volume, 1.0f);
    EXPECT_EQ(s.effects_volume, 1.0f);
    EXPECT_EQ(s.ui_volume, 1.0f);
    EXPECT_TRUE(s.remember);
    EXPECT_EQ(s.viewmodel_fov, 56.0f);
    EXPECT_EQ(s.download_ask_mb, 5);
    EXPECT_EQ(s.cache_mb, 512);
    EXPECT_TRUE(s.servers.empty());
    EXPECT_TRUE(s.favourites.empty());
    EXPECT_TRUE(s.account.empty());
    for (const std::string& m : s.macros)
        EXPECT_TRUE(m.empty());
    // A position of -1 means that the control has no place of its own, so a new record has none
    // moved and each scale at 1.
    for (const tln::TouchPlace& t : s.touch_layout) {
        EXPECT_EQ(t.x, -1.0f);
        EXPECT_EQ(t.y, -1.0f);
        EXPECT_EQ(t.scale, 1.0f);
    }
    Crosshair c = s.crosshair;
    EXPECT_TRUE(c.lines && c.top_line && c.outline && c.follow_spread);
    EXPECT_FALSE(c.dot || c.ring);
    EXPECT_EQ(c.red, 120);
    EXPECT_EQ(c.green, 255);
    EXPECT_EQ(c.blue, 90);
    EXPECT_EQ(c.alpha, 230);
}

// Compares the defaults with the table in full, then pins selected rows by number. The arrays in
// the record are addressed by these numbers, so moving a row would give a binding to another
// action.
TEST(SettingsRecord, BindingsFollowTheKeyActionTable)
{
    Settings s;
    for (int i = 0; i < tln::key_action_count; ++i) {
        EXPECT_EQ(s.keys[i], Settings::key_action(i).default_key) << i;
        EXPECT_EQ(s.pad_buttons[i], Settings::key_action(i).default_pad) << i;
    }
    struct Row {
        int index;
        const char* key;
        const char* key_name;
        const char* pad_name;
    };
    // An empty pad name means that no pad button is bound by default. Two actions may share a
    // default: F is both last_weapon and drop_weapon, and the pad's X is both reload and use.
    const Row rows[] = {
        {0, "go", "W", ""},
        {4, "jump", "SPACE", "A"},
        {5, "knee", "LSHIFT", "B"},
        {7, "shoot", "MOUSE1", "RT"},
        {8, "zoom", "MOUSE2", "LT"},
        {9, "reload", "R", "X"},
        {10, "last_weapon", "F", "RB"},
        {16, "scores", "TAB", "BACK"},
        {22, "use", "E", "X"},
        {24, "drop_weapon", "F", ""},
        {29, "center_view", "END", ""},
        {33, "look_down", "DOWN", ""},
        {36, "item_3", "7", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Settings::key_action(r.index).key, r.key);
        EXPECT_EQ(eng::input::key_name(s.keys[r.index]), r.key_name) << r.key;
        EXPECT_EQ(eng::input::pad_button_name(s.pad_buttons[r.index]), r.pad_name) << r.key;
    }
    EXPECT_EQ(s.keys[20], 0); // next_weapon
    EXPECT_EQ(s.keys[21], 0); // prev_weapon
    EXPECT_EQ(s.pad_buttons[20], eng::input::pad_y);
    EXPECT_EQ(Settings::key_action(1).corvane_name, "BACK");
    EXPECT_EQ(Settings::key_action(2).corvane_name, "STRAFT_LEFT");
    EXPECT_EQ(Settings::key_action(15).label, "3rd person (room allowing)");
}

// The tables treat a bad index differently. Key actions go to the nearest end, so -3 gives go and
// 99 gives item_3. Weapon classes fall back to rifle, the first row, from both sides. Touch
// controls fall back to the stick, row 11, even for -1.
TEST(SettingsRecord, TableLookupsClampTheirIndex)
{
    EXPECT_EQ(Settings::key_action(-3).key, "go");
    EXPECT_EQ(Settings::key_action(99).key, "item_3");
    EXPECT_EQ(Settings::weapon_class_name(8), "rifle");
    EXPECT_EQ(Settings::weapon_class_name(-1), "rifle");
    EXPECT_EQ(Settings::weapon_class_name(6), "knife");
    EXPECT_EQ(Settings::touch_control_key(0), "fire");
    EXPECT_EQ(Settings::touch_control_label(1), "Second Fire");
    EXPECT_EQ(Settings::touch_control_key(11), "stick");
    EXPECT_EQ(Settings::touch_control_key(40), "stick");
    EXPECT_EQ(Settings::touch_control_label(-1), "The stick");
}

TEST(SettingsRecord, ViewFramingDefaultsPerClass)
{
    Settings s;
    for (int i = 0; i < tln::weapon_class_count; ++i) {
        const tln::ViewFraming& v = s.view_framings[i];
        std::string_view name = Settings::weapon_class_name(i);
        // In order: arm length, distance of the gun below the eye and to the right of it. The
        // pistol changes the last two, the knife all three.
        float want[3] = {45, 9, 14};
        if (name == "pistol") want[1] = 12, want[2] = 10;
        if (name == "knife") want[0] = 90, want[1] = 12, want[2] = 6;
        EXPECT_EQ(v.arm_length, want[0]) << name;
        EXPECT_EQ(v.gun_below_eye, want[1]) << name;
        EXPECT_EQ(v.gun_right_of_eye, want[2]) << name;
        EXPECT_EQ(v.yaw, 0.0f);
        EXPECT_EQ(v.pitch, 0.0f);
        EXPECT_TRUE(v.own_framing);
    }
    // The view-model tuner resets a scratch copy the same way.
    std::array<tln::ViewFraming, tln::weapon_class_count> scratch{};
    // The scratch copy starts zeroed with one odd value, so the comparison holds only if the reset
    // writes every field that differs from zero in the defaults, and this one too.
    scratch[5].arm_length = 1;
    Settings::default_view_framing(scratch);
    EXPECT_EQ(scratch, s.view_framings);
}

// [SECTION] Presets and display names

TEST(SettingsPresets, DetectAspect)
{
    struct Case {
        int w, h, aspect;
    };
    // The match allows some slack: 1366x768 is about 1.779 against 1.778 for 16:9, and 3440x1440
    // is about 2.389 against 2.333 for 21:9. A square matches nothing, and a zero or negative side
    // also gives 0.
    const Case cases[] = {
        {1920, 1080, 4}, {1680, 1050, 3}, {1024, 768, 1}, {1280, 1024, 2}, {2560, 1080, 5},
        {3440, 1440, 5}, {800, 800, 0},   {0, 600, 0},    {800, -1, 0},    {1366, 768, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Settings::detect_aspect(c.w, c.h), c.aspect) << c.w << "x" << c.h;
}

TEST(SettingsPresets, AspectPresetRows)
{
    EXPECT_EQ(Settings::aspect_preset(0).name, "auto");
    EXPECT_EQ(Settings::aspect_preset(0).label, "Any");
    // Row 0 stands for no particular shape, so its ratio is 0 and must not be used for a division.
    EXPECT_EQ(Settings::aspect_preset(0).ratio_width, 0);
    EXPECT_EQ(Settings::aspect_preset(3).name, "16:10");
    EXPECT_EQ(Settings::aspect_preset(5).ratio_width, 21);
    // Indexes are clamped to the ends: 9 gives the last row and -2 the first.
    EXPECT_EQ(Settings::aspect_preset(9).name, "21:9");
    EXPECT_EQ(Settings::aspect_preset(-2).name, "auto");
}

TEST(SettingsPresets, DefaultCrosshairIsClassicAndCircleKeepsColourAndEdge)
{
    // The base holds values unlike the defaults. If the circle shows them, they were carried over
    // from the base and not taken from a new crosshair.
    Crosshair base;
    base.red = 1;
    base.green = 2;
    base.blue = 3;
    base.alpha = 4;
    base.outline = false;
    base.follow_spread = false;
    EXPECT_EQ(Crosshair{}.preset_of(), 0);
    Crosshair circle;
    Settings::apply_crosshair_preset(circle, 2, base);
    EXPECT_FALSE(circle.lines);
    EXPECT_TRUE(circle.dot && circle.ring);
    EXPECT_EQ(circle.dot_size, 1.4f);
    EXPECT_EQ(circle.ring_radius, 4.0f);
    EXPECT_EQ(circle.red, 1);
    EXPECT_EQ(circle.alpha, 4);
    EXPECT_FALSE(circle.outline || circle.follow_spread);
    EXPECT_EQ(circle.preset_of(), 2);
}

TEST(SettingsPresets, EveryPresetMatchesItselfAndIndexesClamp)
{
    Crosshair base;
    // A radius that the circle preset does not use. A preset that depends on the radius has to set
    // its own, since a ring of 11 left over from the base would no longer be recognised as a
    // circle.
    base.ring_radius = 11;
    for (int i = 0; i < 7; ++i) {
        Crosshair c;
        Settings::apply_crosshair_preset(c, i, base);
        EXPECT_EQ(c.preset_of(), i) << Settings::crosshair_preset_name(i);
    }
    Crosshair c;
    // 40 is clamped to the last preset, 6, and the names below are clamped in the same way.
    Settings::apply_crosshair_preset(c, 40, base);
    EXPECT_EQ(c.preset_of(), 6);
    EXPECT_EQ(Settings::crosshair_preset_name(-1), "Classic");
    EXPECT_EQ(Settings::crosshair_preset_name(4), "Dot");
    EXPECT_EQ(Settings::crosshair_preset_name(7), "Fine");
}

// Each case starts from the default, which is the classic preset, and changes just enough to leave
// every preset.
TEST(SettingsPresets, CrosshairOfNoPreset)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, because none of the lambdas below captures anything.
        void (*change)(Crosshair&);
    };
    // The near misses matter most. A dot alone is a preset, but not with the classic dot size; a
    // circle is one with a radius of 4, but not 5; and the T needs a gap other than 4.
    const Case cases[] = {
        {"classic, longer", [](Crosshair& c) { c.length = 9.5f; }},
        {"lines and a ring", [](Crosshair& c) { c.ring = true; }},
        {"classic with a bigger dot", [](Crosshair& c) { c.dot = true, c.dot_size = 2; }},
        {"nothing drawn", [](Crosshair& c) { c.lines = false; }},
        {"a dot of its own size", [](Crosshair& c) { c.lines = false, c.dot = true; }},
        {"a circle with a wider ring",
         [](Crosshair& c) {
             c.lines = false, c.dot = c.ring = true, c.dot_size = 1.4f, c.ring_radius = 5;
         }},
        {"a T with a gap of 4", [](Crosshair& c) { c.top_line = false, c.gap = 4; }},
    };
    for (const Case& k : cases) {
        Crosshair c;
        k.change(c);
        EXPECT_EQ(c.preset_of(), -1) << k.what;
    }
    // A circle does not look at the length or the upper line.
    Crosshair circle;
    Settings::apply_crosshair_preset(circle, 2, Crosshair{});
    circle.length = 30;
    circle.top_line = false;
    EXPECT_EQ(circle.preset_of(), 2);
}

TEST(SettingsPresets, CrosshairColours)
{
    EXPECT_EQ(Settings::crosshair_colour(0).name, "Green");
    // Ties the first colour to the default crosshair, so a change to one without the other is
    // noticed.
    EXPECT_EQ(Settings::crosshair_colour(0).red, Crosshair{}.red);
    EXPECT_EQ(Settings::crosshair_colour(1).green, 72);
    EXPECT_EQ(Settings::crosshair_colour(7).name, "Blue");
    // Row 7 is the last, so 8 falls back to it, as -8 does to the first.
    EXPECT_EQ(Settings::crosshair_colour(8).name, "Blue");
    EXPECT_EQ(Settings::crosshair_colour(-8).name, "Green");
}

TEST(SettingsPresets, DefaultsAreTheSubtleLook)
{
    Settings s;
    FidelityStyle subtle;
    // A value no look uses, to show that applying a look overwrites the field.
    subtle.shade = 99;
    Settings::apply_style(subtle, 0);
    EXPECT_EQ(s.fidelity_style, subtle);
    EXPECT_EQ(Settings::style_of(s.fidelity_style), 0);

    // Exposure, dithering, edge smoothing and render scale are not part of a look. Changing them
    // must still give 0.
    FidelityStyle f = s.fidelity_style;
    f.exposure = 1.5f;
    EXPECT_EQ(Settings::style_of(f), 0);
    f.dither = false;
    f.smooth_edges = false;
    f.render_scale = 2;
    EXPECT_EQ(Settings::style_of(f), 0);
    // The vignette does belong to the look, so this one change is enough for -1.
    f.vignette = 0.13f;
    EXPECT_EQ(Settings::style_of(f), -1);
}

// Applying a look and asking for it again must give the same index. This fails if two looks agree
// in the fields that are compared, or if a look leaves one of its fields unset.
TEST(SettingsPresets, EachLookIsFoundAgainAndIndexesClamp)
{
    for (int i = 0; i < 4; ++i) {
        FidelityStyle f;
        Settings::apply_style(f, i);
        EXPECT_EQ(Settings::style_of(f), i) << Settings::style_name(i);
    }
    FidelityStyle rich, clean, low, high;
    Settings::apply_style(rich, 1);
    EXPECT_EQ(rich.shade, 3);
    EXPECT_TRUE(rich.shafts);
    EXPECT_EQ(rich.glow_threshold, 0.72f);
    Settings::apply_style(clean, 3);
    EXPECT_FALSE(clean.glow || clean.lights || clean.sun);
    EXPECT_EQ(clean.vignette, 0.0f);
    Settings::apply_style(low, -5);
    EXPECT_EQ(Settings::style_of(low), 0);
    Settings::apply_style(high, 9);
    // Index 9 is clamped to the last look, 3. Both records were default before the call, so they
    // must agree in the fields a look does not set as well.
    EXPECT_EQ(high, clean);
    EXPECT_EQ(Settings::style_name(7), "Clean");
    EXPECT_EQ(Settings::style_name(-1), "Subtle");
    EXPECT_EQ(Settings::style_name(2), "Cinematic");
}

// A bad index is handled per table. Renderers fall back to row 0, auto, from both sides. Languages
// go to the nearest end, so 12 gives spa and -4 gives eng. Shadows fall back to sun, which is
// index 2 and the default, even for -1.
TEST(SettingsPresets, NamesAndLabels)
{
    EXPECT_EQ(Settings::renderer_label(9), "Automatic");
    EXPECT_EQ(Settings::renderer_name(0), "auto");
    EXPECT_EQ(Settings::renderer_name(-1), "auto");
    EXPECT_EQ(Settings::renderer_name(3), "opengl");
    EXPECT_EQ(Settings::renderer_label(1), "DirectX 12");
    EXPECT_EQ(Settings::language_code(12), "spa");
    EXPECT_EQ(Settings::language_code(-4), "eng");
    EXPECT_EQ(Settings::language_name(1), "german");
    EXPECT_EQ(Settings::language_label(2), "Korean");
    EXPECT_EQ(Settings::shadow_name(5), "sun");
    EXPECT_EQ(Settings::shadow_name(-1), "sun");
    EXPECT_EQ(Settings::shadow_name(0), "off");
    EXPECT_EQ(Settings::shadow_name(1), "feet");
}

} // namespace
