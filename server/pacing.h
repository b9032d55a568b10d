// The server thread's pace: one tick at each 1/120 s mark of the monotonic
// clock, so that a tick's own duration does not stretch the period.
//
// A tick that ends past the next mark is late: the one after it starts at
// once and the marks count on from there, so a slow stretch never makes the
// thread run ticks back to back to win the lost time back. Between ticks the
// thread sleeps in the kernel until the mark; it never spins. Reads no clock
// of its own: the clock is handed in, so tests drive it by hand.
#pragma once

#include <atomic>
#include <functional>

namespace tlns {

inline constexpr double tick_period = 1.0 / 120.0;

struct TickClock {
    std::function<double()> now;
    // Returns at `until` on `now`'s scale, or soon after.
    std::function<void(double until)> wait_until;
};

// eng::now, and a plain kernel sleep to the mark. The client's frame cap
// keeps eng::sleep_for, whose last millisecond of yielding it needs to hold
// a frame rate; the server thread has no use for that precision.
TickClock system_tick_clock();

// While `running` is set: tick(the clock at the tick's start), then wait for
// the next mark unless the tick was late.
void run_ticks(const std::atomic<bool>& running, const TickClock& clock, double period,
               const std::function<void(double)>& tick);

} // namespace tlns
