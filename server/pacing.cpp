#include "server/pacing.h"

#include <time.h>

#include <cmath>

#include "eng/log.h"

namespace tlns {

namespace {

// A relative sleep each round: a signal may cut one short, and the loop
// sleeps again for what is left.
void sleep_until(double until)
{
    for (;;) {
        const double left = until - eng::now();
        if (!(left > 0.0)) return;
        timespec ts {};
        ts.tv_sec = static_cast<time_t>(left);
        ts.tv_nsec = static_cast<long>((left - std::floor(left)) * 1e9);
        nanosleep(&ts, nullptr);
    }
}

} // namespace

TickClock system_tick_clock()
{
    return {[] { return eng::now(); }, sleep_until};
}

void run_ticks(const std::atomic<bool>& running, const TickClock& clock, double period,
               const std::function<void(double)>& tick)
{
    double due = clock.now();
    while (running) {
        tick(clock.now());
        due += period;
        const double ended = clock.now();
        if (ended >= due) {
            // Late: the next tick now, and the marks from its start.
            due = ended;
            continue;
        }
        clock.wait_until(due);
    }
}

} // namespace tlns
