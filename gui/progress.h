// Progress widgets: a bar with a tweened fill and a moving sheen, a bar
// with a faint buffered part, a bar of steps, a bar without a value whose
// two segments sweep across it, a ring and a countdown ring that warms to
// the warning and error colours as its time runs out.
//
// Each is one item of the GUI library's layout at the cursor; it draws only
// while visible and keeps nothing but motion-engine slots keyed by its
// label's id (the label is never shown). Fills use the accent of the busy
// style unless a colour is given. Values out of range or NaN are held to
// their range (NaN as 0). GUI thread only, inside a window.
#pragma once

#include <imgui.h>

namespace TlnGui {

struct ProgressRingSpec {
    float radius = 0.0f;       // <= 0: the font size
    float thickness = 0.0f;    // <= 0: max(2, radius / 6)
    ImU32 colour = 0;          // 0: the accent
    ImU32 end_colour = 0;      // the value arc shades toward it; 0: none
    ImU32 track_colour = 0;    // 0: FrameBg
    const char* format = nullptr; // printf format of the percentage (a double), centred
    bool indeterminate = false;
};

// value 0..1; overlay text up to "##" centred (null or empty: none);
// size w <= 0: the available width, h <= 0: the frame height.
void ProgressBar(const char* label, float value, const char* overlay = nullptr, ImU32 colour = 0,
                 const ImVec2& size = ImVec2(0, 0));
// h <= 0: max(4, 0.3 x font size). The buffered part is never shorter
// than the value.
void ProgressBarBuffered(const char* label, ImU32 colour, float value, float buffered,
                         const ImVec2& size = ImVec2(0, 0));
// `count` segments (below 2: one); `value` counts finished steps and may
// be fractional; the partly filled segment breathes.
void ProgressSteps(const char* label, int count, ImU32 colour, float value,
                   const ImVec2& size = ImVec2(0, 0));
// h <= 0: max(3, 0.25 x font size). Keeps sweeping with motion off.
void ProgressIndeterminate(const char* label, ImU32 colour = 0, const ImVec2& size = ImVec2(0, 0));
// value < 0: the chasing arc.
void ProgressRingEx(const char* label, const ProgressRingSpec& spec, float value);
void ProgressRing(const char* label, ImU32 colour, float value, float radius = 0.0f,
                  float thickness = 0.0f);
// Seconds; radius <= 0: 1.1 x font size. Shows the whole seconds left
// ("59", "1:05"); each of the last three starts enlarged and shrinks back.
void Countdown(const char* label, ImU32 colour, float remaining, float total, float radius = 0.0f,
               float thickness = 0.0f);

} // namespace TlnGui
