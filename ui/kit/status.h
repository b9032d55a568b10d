// The kit's progress and status widgets: the progress bar of the boot,
// loading and replay screens with its moving shine, a progress strip at the
// GUI cursor, the scrolling status ticker, the busy spinner in a window of
// its own and a fade of the whole display to black.
//
// Positions and sizes are UI units, colours packed 0xAABBGGRR. Main thread
// only, inside a GUI frame. Nothing is kept between frames: the shine and
// the ticker move with the UI clock.
#pragma once

#include <imgui.h>

#include <string_view>

#include "ui/kit/space.h"

namespace tln::ui {

// The server list's name for a game on this PC.
const char* this_pc_label();

// `fraction` clamped to 0..1; the label, when not empty, sits under the bar.
void draw_progress_bar(ImDrawList* list, std::string_view label, float fraction, float x, float y,
                       float w, float h);
// At the GUI cursor, reserving w x h; the label centred in it.
void progress_strip(const Colour& colour, std::string_view label, float fraction, float w,
                    float h);
// Scrolls right to left through the box (x, y, width, 1.4 x size) at 70 UI
// units a second and comes round again once it has left it.
void draw_ticker(ImDrawList* list, std::string_view text, float x, float y, float width,
                 float size);
// The default busy spinner centred on (x, y) in a bare window of its own
// that takes no input.
void spinner_window(const char* name, const Colour& colour, float x, float y, float radius);
// Black over the whole display at `alpha` (clamped to 0..1), in front of
// every window.
void draw_fade(float alpha);

} // namespace tln::ui
