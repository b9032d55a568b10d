// Screens 7 and 8 around a live match: the loading page (the map's loading
// picture, its title, mode and time of day, the eased bar with the loader's
// status, a spinner and a tip every 5 s) and the match page, which draws the
// match HUD over the frame's 3-D picture once the world is ready. Both draw
// in the fill scale mode and give the previous mode back. Main thread only.
#pragma once

#include <string_view>

#include "ui/kit/space.h"

namespace tln {

class App;

void loading_page(App& app);
void match_page(App& app);
// The fill scale mode while it lives; the mode it found comes back however
// the page returns.
struct FillSpace {
    int previous = ui::scale_mode();
    FillSpace() { ui::set_scale_mode(ui::ScaleFill); }
    ~FillSpace() { ui::set_scale_mode(previous); }
    FillSpace(const FillSpace&) = delete;
    FillSpace& operator=(const FillSpace&) = delete;
};

// The tip shown at App time `now`: each for 5 s, round again after 25 s.
std::string_view loading_tip(double now);

} // namespace tln
