// Screen 10, a recording being watched: the loading view while its world
// loads, then the match HUD under a bar that plays, pauses, changes the
// speed, seeks and leaves. The playback itself is the application's; this
// page only sets the replay's speed and pause and calls the application to
// seek and to leave. Main thread only, inside the frame's GUI pass.
#pragma once

#include <cstdint>
#include <string>

namespace tln {

class App;
struct Replay;

void replay_page(App& app);

// The speed steps the bar and the keys move through.
inline constexpr float replay_speeds[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
// The step within 0.01 of `speed`; a speed between steps counts as x1.
int replay_speed_index(float speed);
// Milliseconds as "%d:%02d" of whole minutes and seconds.
std::string replay_clock_text(double ms);
// The bar's last line: the match, its mode and map, whether it was cut
// short, and the keys.
std::string replay_title(const App& app, const Replay& replay, uint8_t mode);

} // namespace tln
