// Outside a clan: the clan directory (also the own clan's "Other clans"
// tab), the joining page with the application banner, and the founding
// form with its mark pieces, picture tiles, emblem and name rule.
//
// [SECTION] The directory
// [SECTION] Joining
// [SECTION] Founding
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "eng/text.h"
#include "game/rules/clans.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/images.h"
#include "ui/social/clans/clans.h"
#include "ui/social/emblems.h"

namespace tln {

// [SECTION] The directory

ClanText clan_summary_record(const ClanSummary& c)
{
    // A clan without a single battle shows its owner instead of an all-zero record. The sum is
    // made in 64 bits so that large counts can't wrap round to zero and look like no battles.
    if (uint64_t(c.wins) + c.losses + c.draws == 0) return {"Owner  " + c.owner, clan_soft};
    return {eng::format("Rank %u   %u-%u-%u   %s pts", unsigned(c.rank), c.wins, c.losses, c.draws,
                        eng::group_thousands(c.points).c_str()),
            clan_gold};
}

namespace {

void directory_row(App& app, const ClanSummary& c, float x0, float y0, float x1, float y1)
{
    draw_emblem(app, c.mark, x0 + 4, y0 + 3, x0 + 34, y0 + 33);
    ui::classic_text(c.name, clan_gold, 0, true, x0 + 42, y0 + 1, x0 + 250, y0 + 19, 13.0f);
    const ClanText record = clan_summary_record(c);
    ui::classic_text(record.text, record.colour, 0, false, x0 + 42, y0 + 18, x0 + 250, y1 - 1,
                     11.0f);
    // The left columns are measured from x0 and the right ones from x1, so the notice takes up any
    // change of width: a row 700 wide leaves it 700 - 250 - 214 = 236.
    ui::classic_text(c.notice, clan_grey, 0, false, x0 + 250, y0, x1 - 214, y1, 11.0f);
    ui::classic_text(eng::format("%u / %d members", unsigned(c.members), clan_member_limit),
                     c.members >= clan_member_limit ? clan_orange : clan_light, 2, true, x1 - 210,
                     y0 + 1, x1 - 80, y0 + 19, 11.0f);
    ui::classic_text(eng::format("%u online", unsigned(c.online)),
                     c.online > 0 ? clan_green : clan_grey, 2, false, x1 - 210, y0 + 18, x1 - 80,
                     y1 - 1, 11.0f);
    ui::classic_text(c.open ? "OPEN" : "CLOSED", c.open ? clan_green : clan_orange, 1, true,
                     x1 - 74, y0, x1 - 6, y1, 11.0f);
}

} // namespace

std::optional<ClanSummary> clans_list(App& app, float left, float top, float right, float bottom)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    const double now = app.frame_time;
    // The time is stored before the request goes out, so a slow or lost answer leads to one
    // request per five seconds rather than one per frame.
    if (now - u.clans_browsed > 5.0) {
        u.clans_browsed = now;
        s.browse_clans();
    }
    // No directory means that no answer has come yet; an empty one means that the server knows no
    // clans. Both end here, so the code below can rely on at least one entry.
    if (!s.clan_directory || s.clan_directory->clans.empty()) {
        ui::classic_panel(left, top, right, bottom);
        ui::classic_text(s.clan_directory ? "There are no clans yet. Found the first one."
                                          : "Asking the server for the clans...",
                         clan_grey, 1, true, left, top + 60, right, top + 80, 12.0f);
        return std::nullopt;
    }
    const std::vector<ClanSummary>& clans = s.clan_directory->clans;
    // The pick is remembered by name and looked up again each frame, because a fresh directory may
    // order its clans differently. If the name is gone, picked stays -1 and nothing is
    // highlighted, though the stored name remains and matches again should the clan return.
    int picked = -1;
    if (!u.clans_list_pick.empty())
        for (size_t i = 0; i < clans.size(); ++i)
            if (clans[i].name == u.clans_list_pick) {
                picked = int(i);
                break;
            }
    const int clicked = ui::classic_list(
        3370, int(std::min<size_t>(clans.size(), INT32_MAX)), picked,
        [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
            directory_row(app, clans[size_t(row)], x0, y0, x1, y1);
        },
        left, top, right, bottom, 36);
    // A click wins over the older pick and is returned in the same frame, so the caller's text and
    // buttons follow at once. The entry is returned as a copy and doesn't depend on the directory
    // staying in place.
    if (clicked >= 0 && size_t(clicked) < clans.size()) {
        u.clans_list_pick = clans[size_t(clicked)].name;
        return clans[size_t(clicked)];
    }
    if (picked >= 0) return clans[size_t(picked)];
    return std::nullopt;
}

// [SECTION] Joining

void join_clan(App& app)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    // Empty both when there is no clan state yet and when no application is pending; either way
    // the banner is left out.
    const std::string applied = s.clan ? s.clan->applied : std::string();
    float heading = 164;
    if (!applied.empty()) {
        ui::classic_panel(160, 164, 864, 192);
        ui::classic_text("You asked to join " + applied +
                             ". Its officers will answer; you may wait, or take it back.",
                         clan_gold, 0, true, 170, 164, 744, 192, 12.0f);
        if (ui::classic_text_button(3380, "Take it back", true, "Withdraw your application", 752,
                                    167, 861, 189))
            s.clan_action(clan_cancel_apply, "", "");
        // The banner pushes the heading down from 164 to 200. The list then starts at 222 instead
        // of 186 but still ends at 576, so it shrinks and the controls below stay where they are.
        heading = 200;
    }
    ui::classic_label(eng::format("CLANS  %zu", s.clan_directory ? s.clan_directory->clans.size()
                                                                 : size_t(0)),
                      160, heading, 864);
    const std::optional<ClanSummary> pick = clans_list(app, 160, heading + 22, 864, 576);

    std::string line;
    if (!pick)
        line = "Pick a clan. An open clan takes you at once; a closed one's officers answer your "
               "application.";
    else if (pick->open)
        line = pick->name + " is open: join, and you are in at once, as a Recruit.";
    else
        line = pick->name + " is closed: apply, and its Lieutenants, Co-Owners or Owner answer. You "
                            "are told when they do.";
    ui::classic_text_fit(line, clan_grey, 160, 582, 864, 616, 11.0f);

    // Only the clan already asked counts as asked; with an application pending, another clan can
    // still be picked and applied to.
    const bool asked = pick && applied == pick->name;
    const bool full = pick && pick->members >= clan_member_limit;
    // The missing pick has to be tested first, since the later cases read through it. In the
    // tooltip, full comes before asked.
    const char* label = !pick || pick->open ? "Join" : asked ? "Asked" : "Apply";
    const char* tip = !pick  ? "Pick a clan first"
                      : full  ? "That clan is full"
                      : asked ? "You asked already: its officers will answer"
                              : nullptr;
    const bool enabled = pick && !asked && !full;
    // Testing enabled again also guarantees a pick before its name is read. Open and closed clans
    // get the same clan_apply request; only the label differs.
    if (ui::classic_text_button(3381, label, enabled, tip, 160, 634, 290, 658) && enabled)
        s.clan_action(clan_apply, "", pick->name);
    if (ui::classic_text_button(3382, "Refresh", true, "Ask the server for the list again", 296,
                                634, 396, 658))
        u.clans_browsed = -100.0;
}

// [SECTION] Founding

FoundName found_clan_name(const std::string& typed)
{
    FoundName out;
    out.name = std::string(eng::trim(typed));
    // An empty name gets no error, so an untouched form shows no complaint. Callers therefore have
    // to test the name as well as the error before founding.
    if (!out.name.empty()) check_clan_name(out.name, &out.error);
    return out;
}

namespace {

uint8_t& piece_of(ClanMark& mark, int piece)
{
    // Returns a reference, so writing to it changes the mark itself. The numbers 0, 1 and 2 are
    // also the picture rows; any other number falls to the background.
    return piece == 1 ? mark.frame : piece == 2 ? mark.symbol : mark.background;
}

// Pieces at most 255: a picture row longer than that cannot be named.
int pictures_in(const App& app, int row) { return std::min(app.clan_marks.count(row), 255); }

void surprise(App& app, ClanMark& mark)
{
    // One wrapping 32-bit product feeds all three choices, shifted by 0, 8 and 16 bits. With s =
    // 0x00050307, 10 backgrounds, 4 frames and 3 symbols: 328455 % 10 + 1 gives background 6, 1283
    // % 5 gives frame 3, and 5 % 3 + 1 gives symbol 3.
    const uint32_t s = frame_seed(app.frame_time) * 2654435761u;
    // At least 1, because a row without pictures would otherwise mean a division by zero below.
    // Frames need no such floor: their divisor is nf + 1, the extra value being 0 for no frame.
    const uint32_t nb = uint32_t(std::max(pictures_in(app, 0), 1));
    const uint32_t nf = uint32_t(pictures_in(app, 1));
    const uint32_t ns = uint32_t(std::max(pictures_in(app, 2), 1));
    mark.background = uint8_t(s % nb + 1);
    mark.frame = nf == 0 ? 0 : uint8_t((s >> 8) % (nf + 1));
    mark.symbol = uint8_t((s >> 16) % ns + 1);
    // Layers mark an emblem as the player's own, so they must go for the chosen pieces to count.
    mark.layers.clear();
}

void piece_tiles(App& app, ClanMark& mark, int piece)
{
    static const char* const names[3] = {"Background", "Frame", "Symbol"};
    const int pictures = pictures_in(app, piece);
    ui::classic_label(eng::format("%s  (%d)", names[piece], pictures), 326, 160, 864);
    // Frames and symbols offer "none" first.
    const int first = piece == 0 ? 1 : 0;
    // Tile and picture numbers differ by first. With 12 pictures, backgrounds have 12 tiles and
    // tile 0 is picture 1; frames have 13, where tile 0 is "none" and tile 12 is picture 12. A
    // background value of 0 selects tile -1, which is none.
    const int count = piece == 0 ? pictures : pictures + 1;
    uint8_t& value = piece_of(mark, piece);
    const uint8_t background = mark.background;
    const int clicked = ui::classic_tiles(
        200 + piece, count, int(value) - first,
        [&](int tile, float l, float t, float r, float b) {
            const int number = tile + first;
            if (number == 0) {
                ui::classic_text("none", clan_grey, 1, true, l, t, r, b, 11.0f);
                return;
            }
            // Frames and symbols are previewed over the chosen background, drawn faintly (alpha
            // 0x5a of 0xff, about 35%).
            if (piece != 0)
                ui::classic_image(ui::clan_mark(app.sheets, 0, background), 0x5affffffu, false, l,
                                  t, r, b);
            ui::classic_image(ui::clan_mark(app.sheets, piece, number), 0xffffffffu, false, l, t, r,
                              b);
        },
        326, 180, 864, 410, 44);
    // The narrowing is lossless: pictures_in stops at 255, so the highest tile gives 255 at most.
    if (clicked >= 0 && clicked < count) value = uint8_t(clicked + first);
}

} // namespace

void found_clan(App& app, float left, float top, float right, float bottom)
{
    (void)left, (void)top, (void)right, (void)bottom;
    UiState& u = *app.ui;
    Session& s = app.session;
    // A reference into the menu state: edits to the mark last from frame to frame until the clan
    // is founded.
    ClanMark& mark = u.found_mark;

    ui::classic_label("MARK", 160, 160, 306);
    ui::classic_panel(160, 180, 306, 326);
    draw_emblem(app, mark, 169, 189, 297, 317);
    static const char* const pieces[3] = {"Background", "Frame", "Symbol"};
    // The part indexes three-entry tables here and in piece_tiles, so a stray value is put back to
    // the background before any use.
    if (u.clan_mark_part < 0 || u.clan_mark_part > 2) u.clan_mark_part = 0;
    for (int p = 0; p < 3; ++p) {
        const float y = 338.0f + 24.0f * float(p);
        if (ui::classic_radio(3507 + p, pieces[p], u.clan_mark_part == p, true, nullptr, 160, y))
            u.clan_mark_part = p;
        const int value = piece_of(mark, p);
        ui::classic_text(value == 0 ? std::string("none")
                                    : eng::format("%d/%d", value, app.clan_marks.count(p)),
                         clan_grey, 2, true, 252, y, 306, y + 18, 11.0f);
    }
    if (ui::classic_text_button(3500, "Surprise me", true, nullptr, 160, 416, 306, 438))
        surprise(app, mark);
    // Read after "Surprise me", so its clearing of the layers switches to the tiles in this same
    // frame. The clearing button further down comes after this line and shows its effect on the
    // next frame.
    const bool own = !mark.layers.empty();
    if (ui::classic_text_button(3501, own ? "Change your own emblem" : "Make your own emblem", true,
                                "The emblem maker: shapes you place, size, turn and colour "
                                "yourself",
                                326, 416, 526, 438))
        open_emblem_maker(app, mark, false);
    if (own) {
        if (ui::classic_text_button(3502, "Use Corvane's", true,
                                    "Back to the pieces of Corvane's own mark builder", 534, 416,
                                    864, 438))
            mark.layers.clear();
        ui::classic_label("YOUR OWN EMBLEM", 326, 160, 864);
        ui::classic_panel(326, 180, 864, 410);
        const size_t n = mark.layers.size();
        ui::classic_text(eng::format("Made of %zu shape%s.", n, n == 1 ? "" : "s"), clan_light, 1,
                         true, 326, 276, 864, 296, 12.0f);
        ui::classic_text("It is the clan's mark everywhere a mark is shown.", clan_grey, 1, true,
                         326, 298, 864, 316, 11.0f);
    } else {
        piece_tiles(app, mark, u.clan_mark_part);
    }

    ui::classic_label("CLAN", 160, 452, 864);
    ui::classic_text("Clan name", clan_soft, 0, true, 160, 472, 252, 491, 12.0f);
    const bool enter = ui::classic_edit(3503, u.found_name_text, 12, "2 to 12 letters, digits, spaces",
                                        false, true, 252, 472, 864, 491, 0xff1c2020, clan_light);
    ui::classic_text("Notice", clan_soft, 0, true, 160, 496, 252, 515, 12.0f);
    ui::classic_edit(3504, u.found_notice_text, 80, "a line for the members (optional)", false, true,
                     252, 496, 864, 515, 0xff1c2020, clan_light);
    // Checked after the field is drawn, so the verdict covers what was typed in this frame.
    const FoundName name = found_clan_name(u.found_name_text);
    // Both tests are needed, because found_clan_name reports no error for an empty name.
    const bool passes = !name.name.empty() && name.error.empty();
    if (!name.error.empty())
        ui::classic_text(name.error, clan_orange, 0, true, 160, 522, 864, 540, 11.0f);
    else
        ui::classic_text("You become the clan's Owner. It is founded closed (soldiers apply); you "
                         "can open it. Its name is kept for good.",
                         clan_grey, 0, true, 160, 522, 864, 540, 11.0f);

    const bool confirm =
        ui::classic_kit_button(3505, "confirm_1", passes, "Found the clan", 3, 434, 626, 507, 667);
    // The field's own result doesn't pass through the button's enabled state, so passes is tested
    // again here. The trimmed name is sent, the notice as typed. The window isn't closed at this
    // point.
    if ((confirm || enter) && passes) s.clan_create(name.name, u.found_notice_text, mark);
    // Only closes the window; the typed name, notice and mark stay in the menu state.
    if (ui::classic_kit_button(3506, "cancel_1", true, nullptr, 3, 517, 626, 590, 667))
        u.clans_open = false;
}

} // namespace tln
