/*
 * Draws the two player-picking modals and the kick-vote banner, and turns clicks and key presses
 * into session requests. Both modals rebuild the candidate list each time they are drawn and
 * remember the choice by id, not by row, so a selection survives rows moving as players come and
 * go. The banner is split in two: one function works out the text from the stored vote and the
 * clock, the other draws it, reads the keys and drops the vote from the session once its time has
 * run out.
 */
#include "ui/staff/votes.h"

#include <imgui.h>

#include <algorithm>

#include "client/app.h"
#include "eng/text.h"
#include "game/proto/staff.h"
#include "game/rules/modes.h"
#include "game/rules/name_tables.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"

namespace tln {

namespace {

constexpr int vk_f1 = 0x70, vk_f2 = 0x71;
constexpr uint8_t observers = 3;
// The banner stays this long past the vote's end, and a result this long.
constexpr double vote_grace = 1.0, result_seconds = 5.0;

// True for a fresh press but not for a key merely held since the frame before. The went_down flag
// covers a key pressed and let go between two frames, which comparing the two key states would
// miss.
bool went_down(const App& app, int key)
{
    const eng::input::Input& in = app.window.input;
    return (in.keys[key] && !in.previous_keys[key]) || in.went_down[key];
}

// Id 0 stands for nothing chosen. It gives -1, the same as an id whose player has left the list,
// so callers handle both alike.
int row_of(const std::vector<ReportCandidate>& list, uint64_t id)
{
    if (id == 0) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return int(i);
    return -1;
}

} // namespace

std::vector<ReportCandidate> report_candidates(App& app)
{
    const Session& s = app.session;
    std::vector<ReportCandidate> out;
    if (s.room) {
        // May be null; then no seat is marked as being on the other side.
        const proto::SeatInfo* me = s.my_room_member();
        const bool sides = mode_info(s.room->settings.mode).teams != 0;
        for (const proto::SeatInfo& seat : s.room->seats) {
            if (seat.id == uint32_t(s.own_id)) continue;
            ReportCandidate& c = out.emplace_back();
            c.id = seat.id;
            c.name = seat.name;
            if (seat.team == observers)
                c.note = "observing";
            else if (sides && me && seat.team != me->team)
                c.note = "the other side";
            // Any note blocks a vote. In a mode without teams only observers get one; with teams,
            // an observing seat reads "observing" even when it also differs from the player's own
            // team.
            c.selectable = c.note.empty();
        }
        return out;
    }
    for (const auto& [id, user] : s.lobby_users) {
        if (id == uint32_t(s.own_id)) continue;
        out.push_back({id, user.name, "not in your room", false});
    }
    return out;
}

void report_modal(App& app)
{
    using namespace staff;
    UiState& u = *app.ui;
    if (!ImGui::GetCurrentContext()) return;
    if (!ui::begin_classic_modal("Report", "REPORT A PLAYER", &u.report_open, 262, 150, 762, 600)) {
        u.report_open = false;
        return;
    }
    // The flag went in by address and can come back cleared although the modal has begun, so the
    // end call is still due here, unlike after the failed begin above.
    if (!u.report_open) {
        ui::end_classic_modal();
        return;
    }
    const std::vector<ReportCandidate> list = report_candidates(app);
    staff_text("Who", grey, 0, 278, 186, 678, 204, 12);
    const int clicked = ui::classic_list(
        9660, int(list.size()), row_of(list, u.report_soldier),
        [&](int i, float x0, float y0, float x1, float y1, bool, bool) {
            staff_text(list[size_t(i)].name, light, 0, x0 + 6, y0 + 3, x1 - 6, y1, 12);
        },
        278, 206, 492, 540, 24);
    // Selectable is not looked at: a report may name anyone listed, observers and lobby players
    // included. The name is kept with the id because the player may have left the list by the time
    // the report is sent.
    if (clicked >= 0 && size_t(clicked) < list.size()) {
        u.report_soldier = list[size_t(clicked)].id;
        u.report_code_name = list[size_t(clicked)].name;
    }
    if (list.empty()) staff_text("Nobody else is here.", grey, 1, 278, 230, 492, 250, 12);

    staff_text("Why", grey, 0, 508, 186, 908, 204, 12);
    // Ids run up from 9670 and the note field holds 9680, which leaves room for ten reasons.
    for (int k = 0; k <= proto::report_reason_max; ++k)
        if (ui::classic_radio(9670 + k, report_reason_name(k), u.report_reason == k, true, nullptr,
                              508, 208 + 24.0f * float(k)))
            u.report_reason = uint8_t(k);

    staff_text("What happened (optional)", grey, 0, 508, 362, 908, 380, 12);
    ui::classic_edit(9680, u.report_note, int(proto::report_note_max), "a few words for staff",
                     false, true, 508, 382, 746, 404, field_back, light);
    ui::classic_text_fit("Staff see the report and the match's recording. Reporting someone "
                         "falsely is itself reported.",
                         grey, 508, 412, 746, 452, 11);

    const bool picked = u.report_soldier != 0;
    if (ui::classic_text_button(9681, "Report", picked, picked ? nullptr : "Pick who.", 524, 554,
                                636, 584)) {
        app.session.report_player(uint32_t(u.report_soldier), u.report_code_name, u.report_reason,
                                  u.report_note);
        u.report_open = false;
        u.report_note.clear();
        u.report_soldier = 0;
        ui::close_current_modal();
    }
    if (ui::classic_text_button(9682, "Cancel", true, nullptr, 646, 554, 746, 584)) {
        u.report_open = false;
        ui::close_current_modal();
    }
    ui::end_classic_modal();
}

void vote_call_modal(App& app)
{
    using namespace staff;
    UiState& u = *app.ui;
    if (!ImGui::GetCurrentContext()) return;
    if (!ui::begin_classic_modal("VoteCall", "KICK A PLAYER", &u.vote_call_open, 312, 170, 712,
                                 580)) {
        u.vote_call_open = false;
        return;
    }
    if (!u.vote_call_open) {
        ui::end_classic_modal();
        return;
    }
    const std::vector<ReportCandidate> list = report_candidates(app);
    staff_text("Your side votes; a majority of it puts them out for 10 minutes.", grey, 0, 328, 206,
               728, 224, 12);
    // Taken before this frame's click is handled, so a new pick lights its row and enables the
    // button on the next frame.
    const int target = row_of(list, u.vote_soldier);
    const int clicked = ui::classic_list(
        9690, int(list.size()), target,
        [&](int i, float x0, float y0, float x1, float y1, bool, bool) {
            const ReportCandidate& c = list[size_t(i)];
            staff_text(c.name, c.selectable ? light : grey, 0, x0 + 6, y0 + 4, x1 - 6, y1, 12);
            if (!c.note.empty()) staff_text(c.note, grey, 2, x0 + 6, y0 + 4, x1 - 8, y1, 11);
        },
        328, 228, 696, 520, 26);
    if (clicked >= 0 && size_t(clicked) < list.size() && list[size_t(clicked)].selectable)
        u.vote_soldier = list[size_t(clicked)].id;
    if (list.empty()) staff_text("Nobody else is here.", grey, 1, 328, 260, 696, 280, 12);

    // Worked out afresh on each draw: if the chosen player leaves, changes side or starts
    // observing, the button goes off although the id is still stored.
    const bool may_call = target >= 0 && list[size_t(target)].selectable;
    if (ui::classic_text_button(9691, "Call the vote", may_call, nullptr, 476, 534, 586, 564)) {
        app.session.call_vote(uint32_t(u.vote_soldier));
        u.vote_call_open = false;
        u.vote_soldier = 0;
        ui::close_current_modal();
    }
    if (ui::classic_text_button(9692, "Cancel", true, nullptr, 596, 534, 696, 564)) {
        u.vote_call_open = false;
        ui::close_current_modal();
    }
    ui::end_classic_modal();
}

VoteBannerText vote_banner_text(const App& app, double now)
{
    VoteBannerText out;
    const Session& s = app.session;
    if (!s.vote) {
        out.ended = true;
        return out;
    }
    const proto::VoteState& v = *s.vote;
    // Each vote message restarts the count from the time it brought.
    const double t = now - s.vote_time;
    const double length = v.seconds_left > 0 ? double(v.seconds_left) : 0.0;
    out.voting = v.running != 0;
    // The tests are negated so that a time that is not a number ends the banner as well. With 20 s
    // left on arrival, a running vote's banner stays up to 21 s and its count rests at 0 during
    // the last second; a result goes after 5 s.
    if (out.voting ? !(t <= length + vote_grace) : !(t <= result_seconds)) {
        out.ended = true;
        return out;
    }
    if (!out.voting) {
        out.title = v.text;
        return out;
    }
    out.title = "VOTE: remove " + v.target_name + " from the room?";
    out.count = eng::format("Called by %s.  Yes %u, No %u (%u of %u needed).  %.0f s",
                            v.caller_name.c_str(), unsigned(v.yes), unsigned(v.no),
                            unsigned(v.needed), unsigned(v.voters), std::max(length - t, 0.0));
    if (!v.may_vote)
        out.prompt = v.target == s.own_id ? "This vote is about you." : "You have voted.";
    return out;
}

void vote_banner(App& app)
{
    Session& s = app.session;
    if (!s.vote) return;
    const VoteBannerText text = vote_banner_text(app, app.frame_time);
    if (text.ended) {
        // Dropped before the check for a GUI context, so a vote that is over leaves the session
        // even when nothing can be drawn.
        s.vote.reset();
        return;
    }
    if (!ImGui::GetCurrentContext()) return;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const auto colour = [](int k) { return ui::palette()[size_t(k)].packed(); };
    ui::draw_panel(list, "", false, 540, 92, 520, text.voting ? 74 : 40);
    if (!text.voting) {
        ui::draw_text(list, ui::font_bold(), colour(10), text.title, 1, 15, 800, 103, true);
        return;
    }
    ui::draw_text(list, ui::font_bold(), colour(10), text.title, 0, 15, 554, 100, true);
    ui::draw_text(list, ui::font_regular(), colour(13), text.count, 0, 13, 554, 122, true);
    if (!text.prompt.empty()) {
        ui::draw_text(list, ui::font_regular(), colour(13), text.prompt, 0, 13, 554, 142, true);
        // Leaving here keeps F1 and F2 without effect while the player has no vote to cast.
        return;
    }
    ui::draw_text(list, ui::font_bold(), colour(11), "F1  Yes", 0, 13, 554, 142, true);
    ui::draw_text(list, ui::font_bold(), colour(15), "F2  No", 0, 13, 650, 142, true);
    // F1 wins when both keys went down in the same frame.
    if (went_down(app, vk_f1))
        s.cast_vote(1);
    else if (went_down(app, vk_f2))
        s.cast_vote(0);
}

} // namespace tln
