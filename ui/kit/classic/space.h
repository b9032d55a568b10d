// The classic space: Corvane's interface is laid out for a 1024 x 768
// screen, and its window-description pages are reused in those units. A
// classic page is stretched (not letterboxed) over the whole UI area; the
// page window around it covers the whole display.
//
// Module-level state, the identity until the first begin; it keeps the last
// page's (or modal's) values after the end. Main thread only.
#pragma once

#include <imgui.h>

namespace tln::ui {

// Sets the classic space from the UI area: width / 1024 and height / 768
// pixels per classic unit, origin at the area's top-left.
void set_classic_space();

ImVec2 classic_to_screen(float x, float y);
float classic_scaled_x(float length);
float classic_scaled_y(float length);
// The two scales (sx, sy) and the origin (ox, oy).
ImVec2 classic_scale();
ImVec2 classic_origin();

// Sets the classic space and opens a bare, input-transparent window over the
// whole display; the screen draws its page inside it. The result is the
// window's visibility.
bool begin_classic_page(const char* window_name);
void end_classic_page();

} // namespace tln::ui
