/*
 * Shows what a finished match paid and takes the player back to the room. result_page draws the
 * HUD, waits for the session's match_over, finds the player's own reward row and runs the
 * countdown. The row's wording comes from result_extras and result_status, which only read it. The
 * button and the end of the countdown both go through end_result, which clears the session's
 * results before leaving the match.
 */
#include "ui/menus/result.h"

#include <imgui.h>

#include <algorithm>

#include "client/app.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/rules/boxes.h"
#include "game/rules/items.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"
#include "ui/menus/loading.h"

namespace tln {

namespace {

constexpr double countdown_seconds = 12.0;

// The pay as the panel writes it: a negative amount from the server pays
// nothing rather than billions.
uint32_t paid(int32_t amount) { return amount > 0 ? uint32_t(amount) : 0; }

void draw_own_row(ImDrawList* list, const proto::RewardRow& row, float x, float y)
{
    const auto& palette = ui::palette();
    ui::draw_text(list, ui::font_condensed(), palette[11].packed(),
                  eng::format("+%u XP", paid(row.xp)), ui::AlignLeft, 24, x, y + 36, true);
    ui::draw_text(list, ui::font_condensed(), palette[10].packed(),
                  eng::format("+%u SP", paid(row.sp)), ui::AlignLeft, 24, x + 150, y + 36, true);
    // Promotion and the status flags are compared with 1 exactly, so another non-zero value shows
    // nothing.
    if (row.ranked_up == 1)
        ui::draw_text(list, ui::font_condensed(), palette[19].packed(), "PROMOTED!", ui::AlignLeft,
                      24, x + 300, y + 36, true);
    const std::string extras = result_extras(row);
    if (!extras.empty())
        ui::draw_text(list, ui::font_regular(), palette[10].packed(), extras, ui::AlignLeft, 14, x,
                      y + 68, true);
    const ResultStatus status = result_status(row);
    // The status takes the extras' place at 68 when there are none, and otherwise sits 20 units
    // lower.
    if (!status.text.empty())
        ui::draw_text(list, ui::font_regular(), palette[size_t(status.palette)].packed(),
                      status.text, ui::AlignLeft, 13, x, y + (extras.empty() ? 68 : 88), true);
}

void end_result(App& app)
{
    // Both results are dropped before leaving, so the next result page waits for its own instead
    // of showing these.
    app.session.match_over.reset();
    app.session.match_rewards.reset();
    app.leave_match();
}

} // namespace

std::string result_extras(const proto::RewardRow& row)
{
    std::string out;
    // Rates are percentages, and 100 or less is not mentioned. 150 reads "x1.5".
    if (row.sp_pct > 100) out += eng::format("Event SP x%.2g   ", row.sp_pct / 100.0);
    if (row.xp_pct > 100) out += eng::format("Event XP x%.2g   ", row.xp_pct / 100.0);
    if (row.clan_points != 0) out += eng::format("Clan Point : +%u   ", unsigned(uint16_t(row.clan_points)));
    if (row.special != 0) out += eng::format("Special points +%u SP   ", unsigned(uint16_t(row.special)));
    const SetInfo& set = set_info(row.set);
    if (set.xp_bonus > 0) out += eng::format("%s set: XP +%d%%   ", set.name, int(set.xp_bonus));
    if (row.bags != 0) out += eng::format("%u Duffle Bag%s   ", unsigned(row.bags), row.bags == 1 ? "" : "s");
    // Values 0 to 9 are taken as box kinds. A larger value means no box was found.
    if (row.dropped <= 9) out += std::string("Found: ") + box_kind_info(row.dropped).display_name;
    return out;
}

ResultStatus result_status(const proto::RewardRow& row)
{
    // The first case that fits wins, so pay still being counted hides the limit and the levels
    // left.
    if (row.pending == 1) return {"Quillon is counting this match's pay...", 13};
    if (row.xp_capped == 1)
        return {"Daily experience limit reached: SP still counts; resets at 00:00 UTC", 19};
    // With 24 or fewer left the count is shown. At 25 nothing has been used yet, so no line is
    // needed.
    if (row.levels_left <= 24)
        return {eng::format("%u of today's 25 levels left", unsigned(row.levels_left)), 13};
    return {};
}

void result_page(App& app)
{
    UiState& u = *app.ui;
    const double now = app.frame_time;
    // The start is set again during the first 0.05 s on the screen, which replaces the value left
    // by an earlier result. It comes before the GUI check so that it does not depend on drawing.
    if (now - app.screen_entered < 0.05) u.result_started = now;
    if (!ImGui::GetCurrentContext()) return;
    FillSpace fill;
    if (app.world) app.world->draw_hud();

    if (!app.session.match_over) {
        // If no result has come, the page waits until 2 seconds after it was entered and then
        // leaves the match.
        if (now - app.screen_entered >= 2.0) app.leave_match();
        return;
    }

    // These values place the panel when there is no world to ask for its rectangle.
    float x0 = ui::width() / 2 - 322, y0 = 657, x1 = x0 + 645, y1 = 797;
    if (app.world) app.world->result_panel_rect(x0, y0, x1, y1);
    const float top = y0 - 4;
    const float s = ui::slide_offset("result.panel", 30, 0.4f);
    // Offsets are given for a panel 576 wide and scaled to the real one. At the default 645, k is
    // about 1.12 and the 152 offset becomes about 170.
    const float k = (x1 - x0) / 576;
    const float x = x0 + 152 * k;
    ImDrawList* list = ImGui::GetBackgroundDrawList();

    for (const proto::RewardRow& row : app.session.match_over->rewards)
        if (row.id == app.session.own_id) {
            draw_own_row(list, row, x, top + s);
            break;
        }

    // Five seconds after the start this gives 7, and it stops at 0.
    const double left = std::max(0.0, countdown_seconds - (now - u.result_started));
    ui::draw_text(list, ui::font_regular(), ui::palette()[13].packed(),
                  eng::format("Back to the room in %.0f s", left), ui::AlignLeft, 13, x0 + 16 * k,
                  y1 - 30, true);
    const bool pressed =
        ui::overlay_button("##backroom", "Back to the room", 1, true, x1 - 236, y1 - 52, 220, 40);
    // Kept as the last step because end_result clears the match_over that is read above.
    if (pressed || left <= 0) end_result(app);
}

} // namespace tln
