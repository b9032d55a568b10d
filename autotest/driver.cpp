/*
 * Each call of step runs the current stage's code at most once, then lets the watchdog judge the
 * time that code saw. Stage position lives wholly in the App, so a stage moves the run on by
 * calling advance, and its successor first runs in the next step. The printf-style reporters share
 * one formatter and differ in log level and failure mark.
 */
#include "autotest/driver.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "autotest/stages.h"
#include "client/app.h"
#include "client/screen.h"
#include "eng/log.h"

namespace tln::autotest {

namespace {

constexpr const char* failed_mark = "  <-- FAILED";

// Log lines are formatted here once, whole: vsnprintf sizes the text first,
// so a long name never cuts a line short.
std::string formatted(const char* format, va_list args)
{
    // Sizing consumes a va_list, so it works on a copy and leaves args intact for the real
    // formatting pass.
    va_list sizing;
    va_copy(sizing, args);
    const int size = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (size <= 0) return {};
    // The extra byte holds the terminator vsnprintf writes; the resize below takes it off again.
    std::string text(size_t(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(size));
    return text;
}

} // namespace

void step(App& app, StageTable table)
{
    const double elapsed = app.frame_time - app.autotest_time;
    const bool entered = app.autotest_switches[0];
    // Cleared before the stage's code runs, so that an advance made by that code leaves the flag
    // set for the next step.
    app.autotest_switches[0] = false;
    const int32_t stage = app.autotest_step;
    Step s{app, elapsed, entered};
    if (stage >= 0 && stage <= last_stage) {
        // A number without code, or a null table, does nothing here, yet the watchdog still
        // counts, so such a stage ends the run after 40 s.
        if (const StageCode code = table ? table(stage) : nullptr) code(s);
    }
    // The elapsed time is the one the stage's code saw: a stage that advanced
    // after its own 40 s hands the watchdog the stage it went to.
    if (s.watchdog && elapsed > watchdog_seconds) {
        eng::log_message(3, "autotest: stuck at stage %d on %s", app.autotest_step,
                         screen_name(app.screen));
        take_screenshot(app, "stuck");
        finish(app);
    }
}

void run(App& app) { step(app, stage_code); }

StageCode stage_code(int32_t stage)
{
    // The groups are asked in this order and the first to return code wins, so a number claimed by
    // two groups would go to the earlier one.
    static constexpr StageTable groups[] = {
        walk_start_stage, walk_match_stage, pad_stage,    modes_stage,  movement_stage,
        social_stage,     killmarks_stage,  shop_stage,   wear_stage,   cannon_stage,
        knife_stage,      throws_stage,     games_stage,
    };
    for (StageTable group : groups)
        if (const StageCode code = group(stage)) return code;
    return nullptr;
}

void advance(App& app, int32_t stage)
{
    // Number, clock and entry flag change together; advancing to the current number therefore
    // enters that stage afresh.
    app.autotest_step = stage;
    app.autotest_time = app.frame_time;
    app.autotest_switches[0] = true;
}

void next_stage(App& app) { advance(app, app.autotest_step + 1); }

// The entry flag stays as it is, and the running step keeps its old elapsed time: a restart at 41
// s still trips the watchdog unless the stage also clears Step::watchdog.
void restart_clock(App& app) { app.autotest_time = app.frame_time; }

void check(bool held, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    // A missed check is only marked in the log; the stage carries on and no result is returned.
    eng::log_message(1, "autotest: %s%s", text.c_str(), held ? "" : failed_mark);
}

void report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    eng::log_message(1, "autotest: %s", text.c_str());
}

void error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    eng::log_message(3, "autotest: %s", text.c_str());
}

void take_screenshot(App& app, const std::string& name) { app.request_screenshot(name); }

void finish(App& app) { app.quit = true; }

} // namespace tln::autotest
