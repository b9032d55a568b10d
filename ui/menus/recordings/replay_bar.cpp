/*
 * Runs the screen on which a recording is watched. replay_page needs both a world and a replay:
 * until the world is ready it draws the loading view, and after that the HUD, the keys and the
 * bar, in that order. Keys and bar change the same Replay fields for pause and speed, and they
 * hand seeking and leaving to App. Once either has left the replay, the world and replay
 * references must not be used again, so both return at once.
 */
#include "ui/menus/recordings/replay_bar.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/app.h"
#include "client/world/keys.h"
#include "client/world/world.h"
#include "data/names.h"
#include "game/rules/modes.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/status.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"
#include "ui/menus/loading.h"

namespace tln {

namespace {

constexpr int key_space = 0x20, key_escape = 0x1B, key_open_bracket = 0xDB,
              key_close_bracket = 0xDD;
constexpr int last_speed = int(std::size(replay_speeds)) - 1;

void set_speed_index(Replay& replay, int index)
{
    // Clamping the index lets callers step past either end: one step up from 8.0, index 5, stays
    // at 8.0.
    replay.speed = replay_speeds[std::clamp(index, 0, last_speed)];
}

void draw_loading_view(App& app, const GameWorld& world, const Replay& replay)
{
    ui::draw_backdrop(ui::image(app.sheets, int(cv1::data::LibraryId::lobby), "cv.jpg"), 0.4f);
    const float w = ui::width();
    const auto& palette = ui::palette();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    char title[32];
    std::snprintf(title, sizeof title, "MATCH #%u", replay.match);
    ui::draw_text(list, ui::font_black(), palette[10].packed(), title, ui::AlignLeft, 36, 60, 720,
                  true);
    const std::string line =
        std::string(mode_info(world.settings.mode).name) + " on " + app.map_title(replay.map);
    ui::draw_text(list, ui::font_bold(), palette[11].packed(), line, ui::AlignLeft, 18, 60, 770,
                  true);
    // The bar eases towards the reported progress instead of jumping to it.
    const float bar = ui::tween("replayload", world.load_progress(), 0.25f);
    ui::draw_progress_bar(list, "", bar, 60, 846, w - 120, 12);
    ui::draw_text(list, ui::font_regular(), palette[13].packed(), world.load_status(),
                  ui::AlignRight, 14, w - 60, 818, true);
}

// The keys answer only while nothing else has the keyboard. True when the
// page is left.
bool replay_keys(App& app, const GameWorld& world, Replay& replay)
{
    if (ImGui::GetIO().WantTextInput || app.ui->staff_open || app.ui->options_open) return false;
    const eng::input::Input& in = app.window.input;
    // A free camera moves up on Space.
    if (key_went_down(in, key_space) && world.spectator_view != 2) replay.paused = !replay.paused;
    // The present speed is turned into an index first, so x1 at index 2 goes to 0.5. A speed
    // between the steps counts as index 2 and moves on from there.
    if (key_went_down(in, key_open_bracket))
        set_speed_index(replay, replay_speed_index(replay.speed) - 1);
    if (key_went_down(in, key_close_bracket))
        set_speed_index(replay, replay_speed_index(replay.speed) + 1);
    if (key_went_down(in, key_escape)) {
        app.leave_replay();
        // Tells replay_page to stop, since the replay has just been left.
        return true;
    }
    return false;
}

void draw_bar(App& app, const GameWorld& world, Replay& replay)
{
    if (!ui::begin_classic_page("##replaybar")) {
        // The page is ended even when its begin returned false, as on the other path out.
        ui::end_classic_page();
        return;
    }
    ui::classic_fill(0xaa000000u, 0, 706, 1024, 768);
    if (ui::classic_text_button(9701, replay.paused ? "Play" : "Pause", true, nullptr, 12, 712,
                                92, 738))
        replay.paused = !replay.paused;

    char speed[24];
    std::snprintf(speed, sizeof speed, "x%g", double(replay.speed));
    if (const int step = ui::classic_arrow_selector(9702, speed, true, 100, 714, 200, 736))
        set_speed_index(replay, replay_speed_index(replay.speed) + step);

    const double length = replay.end_time();
    // The trackbar works on a float copy. Replay time is not set here: a moved bar asks the
    // application to seek.
    float at = float(replay.time);
    if (ui::classic_trackbar(9703, &at, nullptr, true, 212, 714, 850, 736, 0.0f,
                             float(std::max(length, 1.0))))
        app.replay_seek(double(at));

    const std::string clock = replay_clock_text(replay.time) + " / " + replay_clock_text(length);
    ui::classic_text(clock, 0xffe8ececu, 0, false, 856, 716, 940, 734, 12);

    if (ui::classic_text_button(9704, "Leave", true, nullptr, 944, 712, 1012, 738)) {
        // The page is closed before leaving, and the return keeps the title line below from
        // reading a replay that has been left.
        ui::end_classic_page();
        app.leave_replay();
        return;
    }

    ui::classic_text(replay_title(app, replay, world.settings.mode), 0xff98a0a0u, 0, false, 12, 742, 1012, 756, 11);
    ui::end_classic_page();
}

} // namespace

int replay_speed_index(float speed)
{
    for (int i = 0; i <= last_speed; ++i)
        if (std::fabs(speed - replay_speeds[i]) <= 0.01f) return i;
    // Index 2 is x1, so a speed that matches no step still has a place to move from.
    return 2;
}

std::string replay_clock_text(double ms)
{
    // The replay clock is held to the recording's 32-bit milliseconds.
    const double clamped = std::clamp(std::isfinite(ms) ? ms : 0.0, 0.0, 2147483647.0);
    // Parts of a second are dropped: 125900 ms gives 125 seconds and reads "2:05". A value that is
    // not finite has already become 0.
    const long seconds = long(clamped / 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

std::string replay_title(const App& app, const Replay& replay, uint8_t mode)
{
    return "Match #" + std::to_string(replay.match) + "  -  " + mode_info(mode).name + " on " +
           app.map_title(replay.map) + (replay.complete ? "" : "  (cut short)") +
           ".  Space: pause   [ ]: speed   Esc: leave";
}

void replay_page(App& app)
{
    // Without both objects there is nothing to show, and the references below would have nothing
    // to refer to.
    if (!app.world || !app.replay) {
        app.go(Screen::lobby);
        return;
    }
    if (!ImGui::GetCurrentContext()) return;
    GameWorld& world = *app.world;
    Replay& replay = *app.replay;
    {
        // The block bounds the fill scale to the loading view and the HUD, since the bar is laid
        // out in classic page units.
        FillSpace fill;
        if (!world.ready()) {
            draw_loading_view(app, world, replay);
            // Returning here also means that keys and bar do nothing until the world is ready.
            return;
        }
        world.draw_hud();
    }
    if (replay_keys(app, world, replay)) return;
    draw_bar(app, world, replay);
}

} // namespace tln
