// Themes from twelve semantic colours (a seed): the 63 style colours derived
// from a seed, a seed for each of the seven named presets, switching the
// current style to a seed at once or in a blend (colours in OKLab, the main
// sizes linearly) driven by a tween of the motion engine, colours of a seed
// pushed for a scope, and a watched style file reloaded with the same blend.
//
// GUI thread only. One transition runs at a time; `UpdateThemeTransition`,
// which the GUI host calls once a frame, returns at once while none runs,
// and `PollStyleFile` reads no file while none is watched.
#pragma once

#include <imgui.h>

#include "gui/style/themes.h"

namespace TlnGui {

using ThemeRole = int;

enum : ThemeRole {
    ThemeRoleBackground = 0,
    ThemeRoleSurface = 1,
    ThemeRoleBorder = 2,
    ThemeRolePrimary = 3,
    ThemeRoleSecondary = 4,
    ThemeRoleText = 5,
    ThemeRoleTextDim = 6,
    ThemeRoleError = 7,
    ThemeRoleWarning = 8,
    ThemeRoleSuccess = 9,
    ThemeRoleInfo = 10,
    ThemeRoleOverlay = 11,
    ThemeRoleCount = 12,
};

struct ThemeSeed {
    ImVec4 Colors[ThemeRoleCount]; // by role
};

// [SECTION] Generating and applying

// Writes all 63 colours into `colours` (an array of ImGuiCol_COUNT).
void GenerateThemeColors(const ThemeSeed& seed, ImVec4* colours);
// Straight into the current style; a running transition goes on.
void ApplyThemeSeed(const ThemeSeed& seed);
// The seed the current style's colours stand for; error, success, info and
// overlay, which no slot keeps, are fixed.
ThemeSeed ThemeSeedFromStyle();
// The "dark" seed for 0 and for any number outside 1..6.
ThemeSeed GetThemePresetSeed(ThemePreset preset);

// [SECTION] Switching

// Animated over `milliseconds` when above 0: nothing changes on the call,
// the blend starts from the current style on the next update. 0 or less
// applies the seed at once and drops a running blend where it stands.
void TransitionToThemeSeed(const ThemeSeed& seed, float milliseconds);
void ApplyThemePreset(ThemePreset preset, float milliseconds);
// The seven names ignoring ASCII case; no match (or null) changes nothing.
void ApplyThemePresetByName(const char* name, float milliseconds);
void UpdateThemeTransition();
bool IsThemeTransitionActive();

// [SECTION] Scoped colours

// Each push returns the new depth of a stack of 32 records; a push beyond
// them pushes nothing and returns -1, and its pop pops nothing, so paired
// calls stay balanced.
int PushThemeSeed(const ThemeSeed& seed); // all 63 colours
void PopThemeSeed();
// Only the slots the role stands for, generated from the current style's
// seed with that role replaced. A role with no slots (error, success, info,
// or a number outside 0..11) still takes a record.
int PushThemeRoleColor(ThemeRole role, ImVec4 colour);
void PopThemeRoleColor(int count);

// [SECTION] Watched style file

// With a path: remembers it and its modification time, watches, true. Null
// stops watching and forgets the path: false.
bool WatchStyleFile(const char* path);
// Reloads the watched file when its modification time (whole seconds)
// changed, blending over `milliseconds` when above 0.
void PollStyleFile(float milliseconds);

} // namespace TlnGui
