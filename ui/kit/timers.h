// The UI clock and the named timed effects: screens slide panels in, fade
// modals up and blink warnings without keeping animation state of their
// own. They name an effect and ask how far along it is; an effect starts the
// first time its name is asked for and lives until a prefix of its name is
// forgotten. Easing and tweening come from the GUI layer's motion engine.
//
// Main thread only. The clock moves only when the application sets it.
#pragma once

#include <string_view>

namespace tln::ui {

void set_time(double seconds);
double time();

// Eased (CubicOut) progress 0..1 of the named effect, which starts now when
// new; it waits `delay` seconds first. A duration below 0.01 s counts as 0.01.
float fade_progress(std::string_view name, float duration, float delay = 0.0f);
// The distance still to slide: distance x (1 - fade_progress).
float slide_offset(std::string_view name, float distance, float duration, float delay = 0.0f);
// Forgets every effect whose name begins with `prefix` (bytes, case
// sensitive), so that it starts again when next asked for.
void forget_timers(const char* prefix);
// floor..1, `frequency` cycles a second on the UI clock.
float pulse(float frequency, float floor);
// A tween toward `target`, keyed by the GUI item id of `name` in the current
// id scope: the same name in two windows is two tweens.
float tween(std::string_view name, float target, float duration);

// How many named effects are kept.
size_t timer_count();

} // namespace tln::ui
