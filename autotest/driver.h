// The self-test's driver frame. With "--autotest <folder>" the application
// walks itself through its screens, a match and a recording, or through
// one scenario group, as a player would: each frame the driver runs the
// code of its current stage, which sets the state a screen, the session or
// the match world sets when the player acts, and judges what it sees in
// lines of the log that begin "autotest: " (a missed check ends in
// "  <-- FAILED") and in named screenshots in the folder. A stage that
// lasts more than 40 s is stuck: the watchdog names it, takes the
// screenshot "stuck" and ends the run. The run always ends by asking the
// application to quit, so the process exits 0 whatever was found.
//
// The stage is the App's `autotest_step`, the App clock at which it was
// entered `autotest_time`, and `autotest_switches[0]` is set whenever a
// stage is entered and cleared at the start of every step, so a stage's
// code sees it set exactly once. Main thread only, inside App::frame.
#pragma once

#include <cstdint>
#include <string>

namespace tln {

class App;

namespace autotest {

inline constexpr int32_t last_stage = 1504;    // numbers above it have no code
inline constexpr double watchdog_seconds = 40.0; // a stage lasting longer is stuck

// What a stage's code sees in one step.
struct Step {
    App& app;
    double elapsed = 0; // seconds since the stage was entered, taken before its code
    bool entered = false; // the stage's first step
    // Cleared by a stage that restarted its clock to act again later: the
    // step then ends without the watchdog's look.
    bool watchdog = true;

    // A wait of `seconds`: strictly more has passed.
    bool waited(double seconds) const { return elapsed > seconds; }
};

using StageCode = void (*)(Step&);
// The code of a stage number 0..last_stage; null for a number that has none.
using StageTable = StageCode (*)(int32_t stage);

// One step of the self-test over the walk's and the scenarios' stages.
void run(App& app);
// One step over the stages of `table`: the frame itself, whatever the stages.
void step(App& app, StageTable table);
// The walk's and the scenarios' stage table.
StageCode stage_code(int32_t stage);

// The operations every stage is written in.
void advance(App& app, int32_t stage);
void next_stage(App& app);
// Extends the current stage while something it waits for is in progress.
void restart_clock(App& app);
// An info line "autotest: " + the text, ending in "  <-- FAILED" when the
// check missed.
void check(bool held, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An info line "autotest: " + the text.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An error line "autotest: " + the text.
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void take_screenshot(App& app, const std::string& name);
// The application quits after this frame; a screenshot asked for in the
// same step is still written.
void finish(App& app);

} // namespace autotest
} // namespace tln
