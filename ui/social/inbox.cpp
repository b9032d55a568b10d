// The Inbox and System tabs of the friends window: what other soldiers left
// and what Quillon sent, kept by the central service 7 days unless saved.
#include <imgui.h>

#include <vector>

#include "client/app.h"
#include "client/chat.h"
#include "eng/text.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/social/friends.h"

namespace tln {

namespace {

// Packed in ImGui's default order: alpha in the top byte, then blue, green, red. Orange,
// 0xff2692ec, is thus red 0xec, green 0x92, blue 0x26; read as ARGB it would be a blue.
constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t gold = 0xff6ec4e0;
constexpr uint32_t orange = 0xff2692ec;
constexpr int arm_report = 3;

// Draws one row for inbox_tab's list. The box comes in the classic layout's units, so the unread
// dot, which goes straight onto ImGui's draw list, must be converted to screen units first.
void mail_row(App& app, const MailItem& m, int64_t now, float x0, float y0, float x1, float y1)
{
    if (!m.read)
        ImGui::GetWindowDrawList()->AddCircleFilled(ui::classic_to_screen(x0 + 8, y0 + 11),
                                                    ui::classic_scaled_y(3.5f), gold, 12);
    ui::classic_text(m.from.empty() ? std::string_view("Quillon") : std::string_view(m.from),
                     m.read ? 0xffc8cece : gold, 0, false, x0 + 16, y0 + 2, x0 + 200, y0 + 20, 12.0f);
    const KeepingText keeping = mail_keeping(m, now);
    if (!keeping.text.empty())
        ui::classic_text(keeping.text, keeping.colour, 2, false, x0 + 200, y0 + 2, x1 - 150, y0 + 20,
                         11.0f);
    ui::classic_text(time_ago_text(app, m.time), grey, 2, false, x1 - 140, y0 + 2, x1 - 6, y0 + 20,
                     11.0f);
    ui::draw_classic_text(ImGui::GetWindowDrawList(), m.text, m.read ? grey : 0xffe2e6e6, 0, false,
                          x0 + 16, y0 + 19, x1 - 6, y1 - 2, 12.0f, true, true);
}

} // namespace

// Works out the keeping text from the saved flag and the seconds left. Saved wins over an expiry
// time; an expiry of 0 gives an empty text, which mail_row does not draw.
KeepingText mail_keeping(const MailItem& m, int64_t now)
{
    if (m.saved) return {"Saved", 0xff50e4ca};
    if (m.expires == 0) return {};
    // Both steps guard unsigned arithmetic: a negative clock counts as 0, and a mail whose time
    // has passed has 0 left instead of wrapping round to a huge number of days.
    const uint64_t t = now > 0 ? uint64_t(now) : 0;
    const uint64_t left = m.expires > t ? m.expires - t : 0;
    KeepingText out;
    // Days are rounded up, hours down: 90000 seconds left read as 2 days, 86399 as 23 h, and
    // anything under 3600 as within the hour. The colour turns orange where days give way to
    // hours.
    if (left >= 86400)
        out.text = eng::format("Deleted in %llu days", (unsigned long long)(left / 86400 + (left % 86400 != 0)));
    else if (left >= 3600)
        out.text = eng::format("Deleted in %llu h", (unsigned long long)(left / 3600));
    else
        out.text = "Deleted within the hour";
    out.colour = left < 86400 ? orange : grey;
    return out;
}

void inbox_tab(App& app, float left, float top, float right, float bottom, bool system)
{
    (void)top;
    (void)bottom;
    Session& s = app.session;
    UiState& u = *app.ui;
    const int64_t now = now_seconds(s);

    std::vector<const MailItem*> shown;
    // unread counts this tab's mails alone; the other two run over the whole mailbox. saved spans
    // both tabs, kept takes the unsaved mails that are not system ones.
    int unread = 0, saved = 0, kept = 0;
    uint16_t saved_max = 50, unsaved_max = 30;
    if (s.mail) {
        saved_max = s.mail->saved_max;
        unsaved_max = s.mail->unsaved_max;
        for (const MailItem& m : s.mail->items) {
            if (m.system == system) {
                shown.push_back(&m);
                if (!m.read) ++unread;
            }
            if (m.saved) ++saved;
            if (!m.saved && !m.system) ++kept;
        }
    }

    if (system) {
        ui::classic_label(eng::format("FROM QUILLON  %d unread", unread), left, 166, right);
        ui::classic_text("Refunds, a server's closing, a reset password, staff: these always reach "
                         "you. Kept 7 days unless you save them.",
                         grey, 0, false, 162, 186, 862, 202, 11.0f);
    } else {
        ui::classic_label(eng::format("INBOX  %d unread, %d of %u kept, %d of %u saved", unread, kept,
                                      unsigned(unsaved_max), saved, unsigned(saved_max)),
                          left, 166, right);
        ui::classic_text("Messages are kept 7 days unless you save them. A message you report goes "
                         "to Tessaline Staff with its words.",
                         grey, 0, false, 162, 186, 862, 202, 11.0f);
    }

    // The selection is remembered as a mail id and turned into a row again each frame, so it stays
    // on its mail when rows move. An id no longer listed leaves -1, nothing selected.
    int selected = -1;
    for (size_t i = 0; i < shown.size(); ++i)
        if (u.selected_mail != 0 && shown[i]->id == u.selected_mail) selected = int(i);
    const int clicked = ui::classic_list(
        system ? 13320 : 10030, int(shown.size()), selected,
        [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
            mail_row(app, *shown[size_t(row)], now, x0, y0, x1, y1);
        },
        162, 208, 862, 570, 40);
    if (shown.empty())
        ui::classic_text(system ? "Nothing from Quillon."
                                : "Nothing here. A whisper to you while you are away waits here.",
                         grey, 1, false, 162, 296, 862, 316, 12.0f);

    // Copies: a request below may be answered while this frame still runs.
    bool has = false;
    MailItem m;
    // A click comes before the old selection, so the buttons below already act on the clicked mail
    // in this frame. Only an unread mail sends the read request.
    if (clicked >= 0 && size_t(clicked) < shown.size()) {
        m = *shown[size_t(clicked)];
        has = true;
        u.selected_mail = m.id;
        if (!m.read) s.mail_action(proto::MailOp::read, m.id);
    } else if (selected >= 0) {
        m = *shown[size_t(selected)];
        has = true;
    }
    const bool any_unread = unread > 0;
    const bool any_shown = !shown.empty();
    const double app_now = app.frame_time;

    // System's buttons sit one place further left: it has no Reply.
    const float shift = system ? -90.0f : 0.0f;
    if (!system && ui::classic_text_button(10031, "Reply", has, nullptr, 162, 578, 246, 604) && has)
        u.whisper_to = m.from;
    if (has && m.saved) {
        if (ui::classic_text_button(13310, "Unsave", true, "Back on the 7 days, counted from now",
                                    252 + shift, 578, 336 + shift, 604))
            s.mail_action(proto::MailOp::unsave, m.id);
    } else {
        // saved covers both tabs, so a full store blocks Save in either: with 50 saved and a
        // maximum of 50 the button is off.
        const bool room = saved < int(saved_max);
        const bool enabled = has && room;
        if (ui::classic_text_button(13310, "Save", enabled,
                                    room ? "Keep it until you delete it"
                                         : "50 saved already: delete one first",
                                    252 + shift, 578, 336 + shift, 604) &&
            enabled)
            s.mail_action(proto::MailOp::save, m.id);
    }
    if (ui::classic_text_button(10032, "Delete", has, nullptr, 342 + shift, 578, 426 + shift, 604) &&
        has) {
        s.mail_action(proto::MailOp::remove, m.id);
        u.selected_mail = 0;
    }
    if (!system) {
        // The message id is the key of the confirmation, which ties the question to this one
        // message. confirmation_armed only picks the label; press_armed decides whether the press
        // sends the report.
        const std::string key = std::to_string(m.id);
        const bool armed = has && confirmation_armed(u, app_now, arm_report, key);
        if (ui::classic_text_button(13311, armed ? "Sure? Report" : "Report", has,
                                    "Send this message to Tessaline Staff", 432, 578, 528, 604) &&
            has && press_armed(u, app_now, arm_report, key))
            s.mail_action(proto::MailOp::report, m.id);
    }
    if (ui::classic_text_button(10033, "Mark all read", any_unread, nullptr, 626, 578, 742, 604) &&
        any_unread)
        s.mail_action(proto::MailOp::read_all, 0);
    if (ui::classic_text_button(10034, "Delete read", any_shown, "Every message read and not saved",
                                748, 578, 862, 604) &&
        any_shown) {
        // No single message is meant, so the id is 0. The selected mail may be among those
        // deleted, hence the selection is dropped too.
        s.mail_action(proto::MailOp::delete_read, 0);
        u.selected_mail = 0;
    }
}

} // namespace tln
