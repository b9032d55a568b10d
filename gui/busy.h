// Stand-ins for content that is not there yet and signs that work is under
// way: shimmering skeleton placeholders and a cross-fade from them to the
// loaded content, a status icon that turns from the busy chase into a
// drawn check mark or cross, a button that becomes such an icon while its
// action runs, a busy region and a busy overlay window that dim what they
// cover under a spinner, and a full-screen splash with a progress bar.
//
// Labels are hashed into ids and never shown. Status memory lives in the
// window's state map under the widget's id (the state last frame at id,
// the last non-zero state at id + 3), the animation in motion-engine slots
// at id + 1 and id + 2. The busy-region and skeleton-swap stacks are
// process-wide: GUI thread only, every begin ended within the frame.
#pragma once

#include <imgui.h>

namespace TlnGui {

// Status states a caller passes each frame.
enum : int { StatusNone = 0, StatusBusy = 1, StatusSuccess = 2, StatusError = 3 /* and above */ };

using SplashLogoFn = void (*)(ImDrawList* list, const ImVec2& min, const ImVec2& max, float alpha, void* user);

struct SplashSpec {
    const char* title = nullptr;    // text after "##" not shown
    const char* subtitle = nullptr;
    const char* status = nullptr;   // under the bar
    float progress = 0.0f;          // 0..1; below 0: indeterminate
    ImU32 background = 0;           // 0: WindowBg made opaque
    ImU32 bar_colour = 0;           // 0: the busy accent
    float fade_time = 0.0f;         // seconds in and out; <= 0: 0.01
    SplashLogoFn logo = nullptr;
    void* user_data = nullptr;
};

// size.x <= 0: the available width; size.y <= 0: the text line height.
void Skeleton(const ImVec2& size = ImVec2(0, 0), float rounding = 0.0f);
// At least one line; the last of several is 60 % wide. line_height <= 0:
// the text line height.
void SkeletonText(int lines, float line_height = 0.0f);
void SkeletonCircle(float radius = 0.0f); // <= 0: the font size

// Returns `loaded`; when true, submit the content and call EndSkeletonSwap.
// While the state changes, skeleton lines and content cross-fade in place.
// Nests 16 deep.
bool BeginSkeletonSwap(const char* label, bool loaded, int lines);
void EndSkeletonSwap(); // nothing open: nothing happens

// colour 0: Text; radius <= 0: half the font size.
void StatusIcon(const char* label, int state, ImU32 colour = 0, float radius = 0.0f);
// The figure alone; `seconds` since the state changed, `presence` 0..1.
void DrawStatusIcon(ImDrawList* list, int state, ImU32 colour, const ImVec2& centre, float radius,
                    float seconds, float presence);
// True when clicked while the state is StatusNone; the label gives way to
// the status icon while the state is not.
bool BusyButton(const char* label, int state, const ImVec2& size = ImVec2(0, 0));

// A group disabled while busy, dimmed under a spinner and the caption (up
// to "##"); true while the overlay shows. Always paired.
bool BeginBusy(const char* label, bool busy);
void EndBusy(const char* caption = nullptr); // nothing open: nothing happens
void DrawBusyOverlay(ImDrawList* list, const char* caption, const ImVec2& min, const ImVec2& max,
                     float alpha, float rounding);
// An overlay window over the current window, catching its mouse; true
// while it shows.
bool BusyOverlay(const char* label, bool busy, const char* caption = nullptr);

// Over the main viewport; true while drawn (it fades in and out).
bool Splash(const char* label, bool show, const SplashSpec& spec);

} // namespace TlnGui
