// Blocks that animate whatever is drawn between their begin and end calls,
// without the content knowing: an appear block slides and fades its content
// in the first time it is shown (or after 30 frames unseen), a page
// transition slides its content sideways when the page index changes, and a
// layout glide lets content that jumped on the screen glide to its new place.
//
// Each remembers where the current window's vertices begin and, at its end,
// moves every vertex drawn since by a whole-pixel offset; the fade is a
// pushed style alpha. Content drawn into another window's draw list stays
// where it is. Memory per block: one record keyed by its id (dropped once
// unused for 240 frames) and a motion-engine tween. Blocks nest 32 deep;
// deeper ones are balanced by their end but not animated.
//
// GUI thread only, inside a frame; every begin is closed within it by the
// end of its own kind. An end with nothing open does nothing.
#pragma once

#include <imgui.h>

#include "gui/easing.h"

namespace TlnGui {

struct AppearSpec {
    float duration = 0.25f;        // seconds, through the motion settings
    Easing easing = EasingCubicOut;
    float dx = 0.0f, dy = 0.0f;    // start offset in pixels; both 0: the block's default
    bool fade = true;
};

// A null spec takes AppearSpec's defaults. The default offset is 8 px down
// for an appear block and 16 px toward the side the page came from for a
// transition.
void BeginAppear(ImGuiID id, const AppearSpec* spec);
void EndAppear();
void BeginPageTransition(ImGuiID id, int page, const AppearSpec* spec);
void EndPageTransition();
// `duration` in seconds; reduced motion stops the glide.
void BeginLayoutGlide(ImGuiID id, float duration);
void EndLayoutGlide();

// The motion engine's update calls this once a frame: it closes every block
// left open, and drops records unused for 240 frames (every 64 frames).
void UpdateBlocks();
// Forgets every record, as the motion engine does its slots.
void ResetBlocks();

} // namespace TlnGui
