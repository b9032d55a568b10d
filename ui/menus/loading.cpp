/*
 * Draws the page shown while a match loads and the page of the running match, and switches screens
 * by looking at the world again each frame. loading_page draws first, then acts: a failed load
 * leaves the match with a toast, a ready world moves on to the match screen. match_page goes back
 * to the room or server list when there is no world, and hands the frame to loading_page while the
 * world is not ready. Without an ImGui context nothing is drawn, but those screen changes still
 * happen.
 */
#include "ui/menus/loading.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include "client/app.h"
#include "client/world/world.h"
#include "data/names.h"
#include "game/rules/modes.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/status.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/toasts.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr std::string_view tips[] = {
    "Crouch in the air as you jump to climb onto ledges (the K-jump).",
    "Headshots and knife kills score extra in Team Deathmatch.",
    "Press Tab for the scores, Enter to talk, Y for team chat.",
    "Z, X and C send radio messages to your team.",
    "The guns you buy wear with use: mend them in the inventory before they break.",
};

void draw_loading(App& app)
{
    // Null when there is no world: the page then shows only a backdrop and the tip.
    GameWorld* world = app.world.get();
    const std::string map = world ? world->settings.map : std::string();
    ui::Picture picture =
        ui::loading_picture(app.sheets, world ? world->loading_picture_name() : std::string(), map);
    if (!picture.id) picture = ui::image(app.sheets, int(cv1::data::LibraryId::lobby), "cv.jpg");
    ui::draw_backdrop(picture, 0.1f);

    const float w = ui::width();
    const auto& palette = ui::palette();
    const ImVec2 top = ui::to_screen(0, 700), bottom = ui::to_screen(w, ui::height());
    // Transparent at the top edge, about 90% black (alpha 0xe6, 230 of 255) at the bottom, so the
    // text over it stays readable on a bright picture.
    ImGui::GetBackgroundDrawList()->AddRectFilledMultiColor(top, bottom, 0, 0, 0xe6000000u,
                                                            0xe6000000u);

    // The foreground list lies above the background list that holds the backdrop and the gradient.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    ui::draw_text(list, ui::font_black(), palette[10].packed(), world ? app.map_title(map) : "",
                  ui::AlignLeft, 40, 60, 730, true);
    if (world) {
        const std::string line = std::string(mode_info(world->settings.mode).name) + "  \xC2\xB7  " +
                                 time_of_day_name(world->settings.night);
        ui::draw_text(list, ui::font_bold(), palette[11].packed(), line, ui::AlignLeft, 18, 60, 782,
                      true);
        if (const PackMapEntry* pack = app.find_pack_map(map))
            ui::draw_text(list, ui::font_regular(), palette[13].packed(),
                          pack->mission + ": " + pack->attack, ui::AlignLeft, 16, 60, 808, true);
        const float bar = ui::tween("loadbar", world->load_progress(), 0.25f);
        ui::draw_progress_bar(list, "", bar, 60, 846, w - 120, 12);
        ui::draw_text(list, ui::font_regular(), palette[13].packed(), world->load_status(),
                      ui::AlignRight, 14, w - 60, 818, true);
        ui::spinner_window("##loadspin", palette[9], w - 76, 760, 16);
    }
    ui::draw_text(list, ui::font_regular(), palette[13].packed(0.8f), loading_tip(app.frame_time),
                  ui::AlignCentre, 15, w / 2, 875, true);
}

// A match this PC cannot load would never become ready, and nothing on the
// loading screen leads anywhere else: the player goes back to the room (or
// the server list) with the reason, and the server is told he left, so it
// neither waits for him nor starts the match with a seat that never plays.
void leave_failed_load(App& app)
{
    // The caller has checked that there is a world. The reason is held in a string of its own,
    // read before leave_match.
    GameWorld& world = *app.world;
    // A device that refused the renderer leaves the status at its last step,
    // which names no reason.
    const std::string reason = world.upload_started && !world.renderer_ok
                                   ? std::string("The graphics device could not be set up to draw the match.")
                                   : world.load_status();
    // Passed through "%s" so that a percent sign in the status is not read as a format.
    ui::toast(ui::ToastError, "%s", reason.c_str());
    app.leave_match();
}

} // namespace

std::string_view loading_tip(double now)
{
    const double turn = std::floor(now / 5.0);
    // At 27 s the turn is 5 and the index 5 - 5 * 1 = 0, the first tip again; at -3 s the turn is
    // -1 and the index -1 + 5 = 4.
    const double index = turn - 5.0 * std::floor(turn / 5.0); // never negative
    return tips[int(index) % 5];
}

void loading_page(App& app)
{
    if (ImGui::GetCurrentContext()) {
        FillSpace fill;
        draw_loading(app);
    }
    if (!app.world) return;
    // Worlds that are only watched stay, and one whose teardown is already requested is passed
    // over, so it gets no second toast.
    if (app.world->load_failed.load() && !app.world->watch_only && !app.world_teardown_requested) {
        leave_failed_load(app);
        // app.world is not touched again after leave_match.
        return;
    }
    if (app.world->ready()) app.go(Screen::match);
}

void match_page(App& app)
{
    if (!app.world) {
        app.go(app.session.room ? Screen::room : Screen::servers);
        return;
    }
    if (!app.world->ready()) {
        loading_page(app);
        return;
    }
    if (!ImGui::GetCurrentContext()) return;
    FillSpace fill;
    app.world->draw_hud();
}

} // namespace tln
