// The Accounts tab: one account found, its card, and what staff do to it,
// either on the joined game server (its bans, mutes, staff and own items,
// by game messages) or at the central service (the account itself, by the
// service's staff requests).
//
// [SECTION] Rules of the typed values
// [SECTION] The card
// [SECTION] Actions
// [SECTION] Game master tools
// [SECTION] The tab
#include <charconv>
#include <cstdio>

#include <imgui.h>

#include "client/app.h"
#include "client/ui_state.h"
#include "game/proto/staff.h"
#include "game/rules/name_tables.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace tln {

namespace {

// A length of 0 seconds is the ban without end, "For good"; the list of mutes has no such entry.
struct Length {
    const char* label;
    uint32_t seconds;
};
// draw_actions holds its index to 0..3 and wraps it by 4 with plain numbers, so a row added or
// taken out here needs both of those changed too.
constexpr Length mute_lengths[] = {
    {"10 minutes", 600}, {"1 hour", 3600}, {"1 day", 86400}, {"7 days", 604800}};
// As with the mutes, draw_actions uses plain numbers for this table: the clamp to 0..4 and the
// wrap by 5 must follow its size.
constexpr Length ban_lengths[] = {
    {"1 hour", 3600}, {"1 day", 86400}, {"7 days", 604800}, {"30 days", 2592000}, {"For good", 0}};

// The field number is what goes out in the request, and it is read by scope: 6 grants a force at
// the service but a character on the joined server. The place in the table is only the order
// shown, and is what staff_edit_field holds.
struct EditField {
    int field;
    const char* label;
    const char* hint; // null: no value field
    bool number;
};
// Sent as proto::AccountField, so a number must not be changed to tidy the order. read_staff_edit
// also goes by these numbers: 4, 6, 8, 11 and 13 take a word and a count, and the rows marked as
// numbers are read whole as one.
constexpr EditField service_fields[] = {
    {1, "Set SP", "SP", true},
    {12, "Set Coins", "capsule coins", true},
    {2, "Set XP", "experience", true},
    {3, "Set rank", "rank number (0 = Trainee)", true},
    {0, "Rename", "new code name", false},
    {4, "Grant weapon", "weapon code and days: A009 30", false},
    {5, "Revoke weapon", "weapon code", false},
    {6, "Grant force", "force name and days: Delta 0", false},
    {7, "Revoke force", "force name", false},
    {8, "Grant item", "item code and days: E1010 30", false},
    {9, "Revoke item", "item code", false},
    {10, "Clear loadout", nullptr, false},
    {11, "Grant box", "duffle_a..d, gift...; how many after", false},
    {13, "Gun's wear", "weapon code and what is left: A006 40", false},
};
// No row here is marked as a number, so a value can come only from the second word of fields 4, 6
// and 8. The other fields send what was typed as text.
constexpr EditField server_fields[] = {
    {4, "Grant weapon", "x:<pack>:<name> and days (0: for good)", false},
    {5, "Revoke weapon", "x:<pack>:<name>", false},
    {6, "Grant character", "x:<pack>:<name> and days", false},
    {7, "Revoke character", "x:<pack>:<name>", false},
    {8, "Grant item", "x:<pack>:<name> and days", false},
    {9, "Revoke item", "x:<pack>:<name>", false},
    {10, "Clear overrides", nullptr, false},
};

constexpr float caption_size = 12.0f;

int wrap(int index, int step, int count)
{
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder: stepping back from 0 of 4 gives -1, then 3.
    return ((index + step) % count + count) % count;
}

void caption(std::string_view text, float left, float top, float right, float bottom)
{
    ui::classic_text(text, staff::grey, 0, false, left, top, right, bottom, caption_size);
}

// A whole decimal number, or none for anything else (a sign alone, other
// characters, more than 64 bits).
bool read_integer(std::string_view text, long long& out)
{
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" both fail; a caller that
    // allows blanks must trim them first.
    const std::from_chars_result r = std::from_chars(text.data(), end, out);
    // The whole text must be used up. For "12x" this returns false although out already holds 12,
    // so callers may use out only after true.
    return r.ec == std::errc() && r.ptr == end;
}

// Holds a typed number to what the 32-bit request field can carry, instead of letting it wrap: -5
// becomes 0 and 5000000000 becomes 4294967295.
uint32_t held_to_request(long long value)
{
    if (value < 1) return 0;
    return value > (long long)UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

} // namespace

// [SECTION] Rules of the typed values

std::string staff_account_key(std::string_view account, bool service_scope)
{
    // Only a service reference that starts with '#' is cut down to its number; a server reference,
    // or one in another form, is the key as it stands.
    if (!service_scope || account.empty() || account[0] != '#') return std::string(account);
    size_t end = 1;
    while (end < account.size() && account[end] >= '0' && account[end] <= '9')
        ++end;
    // Takes the digits between '#' and the first other character: "#42 Name" gives "42".
    return std::string(account.substr(1, end - 1));
}

// Turns the one typed line into the text and number of an edit request. The field's number picks
// between two readings: a word followed by a count, or the whole line.
StaffEdit read_staff_edit(int field, bool number, std::string_view typed)
{
    StaffEdit edit;
    // These numbers serve both tables, as a grant has the same form in either scope. A new field
    // that takes a word and a count must be added here, or its count stays inside the text.
    if (field == 4 || field == 6 || field == 8 || field == 11 || field == 13) {
        std::vector<std::string_view> pieces;
        size_t at = 0;
        // Stops after two words, and what follows is ignored: "A009  30 x" gives the text "A009"
        // and the value 30.
        while (at < typed.size() && pieces.size() < 2) {
            while (at < typed.size() && typed[at] == ' ')
                ++at;
            size_t end = at;
            while (end < typed.size() && typed[end] != ' ')
                ++end;
            // Blanks at the end leave end equal to at, and no empty word is added for them.
            if (end > at) pieces.push_back(typed.substr(at, end - at));
            at = end;
        }
        if (!pieces.empty()) edit.text = std::string(pieces[0]);
        long long value = 0;
        // Without a second word, or with one that is not a whole number, the value stays as
        // StaffEdit starts it.
        if (pieces.size() > 1 && read_integer(pieces[1], value))
            edit.value = held_to_request(value);
        return edit;
    }
    // The text is kept whole, inner blanks too, so a new code name of two words is not cut at the
    // first.
    edit.text = std::string(typed);
    long long value = 0;
    if (number && read_integer(trim_blanks(typed), value)) edit.value = held_to_request(value);
    return edit;
}

namespace {

// [SECTION] The card

struct CardRow {
    // Held as a bare pointer, so it must outlive the row; card_rows gives it string literals only.
    const char* caption;
    std::string value;
    uint32_t colour;
};

// Builds the rows as text and colour in the order they are shown, leaving the drawing to
// draw_card. The scope decides which role titles are used and whether the global chat row is
// there.
std::vector<CardRow> card_rows(const proto::AccountCard& card, bool service, uint64_t now)
{
    std::vector<CardRow> rows;
    rows.push_back({"Account", one_line(card.ref), staff::light});
    if (service) {
        if (card.role == 0)
            rows.push_back({"Staff", "no", staff::grey});
        else
            rows.push_back({"Staff", global_staff_title(card.role), staff::attention});
    } else {
        rows.push_back({"Here",
                        std::string(global_role_name(card.role)) +
                            (card.online ? "   (online)" : "   (offline)"),
                        card.role != 0 ? staff::attention : staff::light});
    }
    // One buffer serves three rows: each row copies it into its own string before the next
    // snprintf writes over it.
    char text[160];
    std::snprintf(text, sizeof text, "%s, %u XP", rank_name(rank_for_xp(card.xp)), card.xp);
    rows.push_back({"Soldier", text, staff::light});
    rows.push_back({"SP", std::to_string(card.sp), staff::light});
    std::snprintf(text, sizeof text, "%u kills, %u deaths, %u wins, %u losses, %u games",
                  card.kills, card.deaths, card.wins, card.losses, card.games);
    rows.push_back({"Record", text, staff::light});
    std::snprintf(text, sizeof text, "%u weapons, %u forces, %u items", unsigned(card.weapons),
                  unsigned(card.forces), unsigned(card.items));
    rows.push_back({"Owns", text, staff::light});
    if (!card.clan.empty()) rows.push_back({"Clan", one_line(card.clan), staff::light});
    rows.push_back({"Since", staff_local_time(card.since), staff::light});
    // The times are unsigned, so the subtraction below is made only once the end is known to lie
    // ahead; otherwise it would wrap to a huge time left.
    if (card.muted_until > now)
        rows.push_back(
            {"Muted", "for " + staff_time_left(card.muted_until - now), staff::attention});
    else
        rows.push_back({"Muted", "no", staff::grey});
    if (!service) {
        if (card.chat_off_until > now)
            rows.push_back({"Global chat",
                            "off it for " + staff_time_left(card.chat_off_until - now),
                            staff::attention});
        else
            rows.push_back({"Global chat", "on it", staff::grey});
    }
    std::string banned = "no";
    // Tested before the comparison with now, which this largest value would also pass, and a ban
    // for good would then be shown as a very long time left.
    if (card.banned_until == UINT64_MAX)
        banned = "for good";
    else if (card.banned_until > now)
        banned = "for " + staff_time_left(card.banned_until - now);
    rows.push_back({service ? "Banned everywhere" : "Banned here", banned,
                    card.banned_until != 0 ? staff::danger : staff::grey});
    if (card.banned_until != 0 && !card.ban_reason.empty())
        rows.push_back({"Ban reason", one_line(card.ban_reason), staff::danger});
    return rows;
}

// Draws the left column, a row every 19 units from y0 + 56. With the clan, global chat and ban
// reason rows a server card has twelve, so from y0 = 158 the last one starts at 423.
void draw_card(const proto::AccountCard& card, bool service, uint64_t now, float y0)
{
    // An account without a code name is headed by its reference, so the heading is not left blank.
    const std::string heading = one_line(card.code_name.empty() ? card.ref : card.code_name);
    ui::classic_label(heading, 108, y0 + 34, 426);
    float y = y0 + 56;
    for (const CardRow& row : card_rows(card, service, now)) {
        caption(row.caption, 108, y, 508, y + 18);
        // Ends at 426, short of the actions column that starts at 438.
        ui::classic_text(row.value, row.colour, 0, false, 204, y, 426, y + 18, caption_size);
        y += 19;
    }
}

// [SECTION] Actions

struct Target {
    // A Target lives for one drawing of the tab and borrows the session and the reason. The reason
    // is the field's own text in UiState, so an action pressed in the same frame already carries
    // what was just typed.
    Session& session;
    bool service;
    std::string key;
    const std::string& reason;

    // The one place where an action picks its scope. The two session calls take the same facts in
    // a different order, the service with the reason before the role and the server with the role
    // before the reason, so keep them apart when changing either.
    void act(proto::StaffOp op, uint32_t seconds, uint8_t role) const
    {
        if (service)
            session.global_staff_action(key, op, seconds, reason, role);
        else
            session.staff_action(key, uint8_t(op), seconds, role, reason);
    }
};

// The bottom of the last action row.
float draw_actions(UiState& u, const proto::AccountCard& card, const Target& target, uint64_t now,
                   float y0)
{
    const bool service = target.service;
    // Level with the card's heading: at the find row itself it would cross the field.
    ui::classic_label(service ? "Actions on every server" : "Actions on this server", 438, y0 + 34,
                      916);
    const float y1 = y0 + 56;
    caption("Reason", 438, y1, 838, y1 + 18);
    // The text stays in UiState after an action is sent, so the same reason goes with the next one
    // until it is edited.
    ui::classic_edit(9622, u.staff_reason, 120, "shown to them, and logged", false, true, 508,
                     y1 - 2, 916, y1 + 20, staff::field_back, staff::light);
    const bool muted = card.muted_until > now;
    const bool chat_off = card.chat_off_until > now;
    // Both indexes are used on the tables below without further checks, so they are held to range
    // before the first selector reads them.
    u.staff_mute_length = std::clamp(u.staff_mute_length, 0, 3);
    u.staff_ban_length = std::clamp(u.staff_ban_length, 0, 4);

    float y = y1 + 28;
    // For a service account Kick can be pressed whatever card.online says; on the joined server it
    // needs the soldier to be online.
    const bool can_kick = card.online || service;
    if (ui::classic_text_button(9623, "Kick", can_kick,
                                can_kick ? "Put them off the server now." : "They are not online.",
                                438, y, 558, y + 24))
        target.act(proto::StaffOp::kick, 0, 0);

    y += 30;
    const int mute_step = ui::classic_arrow_selector(9624, mute_lengths[u.staff_mute_length].label,
                                                     true, 566, y, 916, y + 22);
    // Applied before mute_seconds is read, so a button handled later in this frame uses the new
    // length. The selector has already drawn the old label and shows the new one next frame.
    if (mute_step != 0) u.staff_mute_length = wrap(u.staff_mute_length, mute_step, 4);
    // Shared by Mute and "Off global chat", which have no length selector of their own.
    const uint32_t mute_seconds = mute_lengths[u.staff_mute_length].seconds;
    if (ui::classic_text_button(9625, "Mute", true, nullptr, 438, y, 558, y + 24))
        target.act(proto::StaffOp::mute, mute_seconds, 0);

    y += 30;
    if (ui::classic_text_button(9626, "Unmute", muted, nullptr, 438, y, 558, y + 24))
        target.act(proto::StaffOp::unmute, 0, 0);
    // Global chat can be taken away only through the joined server, which is also why card_rows
    // shows its state on a server card alone.
    if (!service) {
        if (ui::classic_text_button(9637, "Off global chat", true,
                                    "Take them off global chat alone, for the length picked above",
                                    566, y, 738, y + 24))
            target.act(proto::StaffOp::global_chat_mute, mute_seconds, 0);
        if (ui::classic_text_button(9638, "Back on it", chat_off,
                                    chat_off ? "Let them talk on global chat again"
                                             : "They are on global chat",
                                    744, y, 916, y + 24))
            target.act(proto::StaffOp::global_chat_unmute, 0, 0);
    }

    y += 30;
    const int ban_step = ui::classic_arrow_selector(9627, ban_lengths[u.staff_ban_length].label,
                                                    true, 566, y, 916, y + 22);
    // Stepped before the Ban button looks the length up; "For good" sends 0 seconds.
    if (ban_step != 0) u.staff_ban_length = wrap(u.staff_ban_length, ban_step, 5);
    if (ui::classic_text_button(9628, "Ban", true,
                                service ? "From every server: no tickets anywhere (EN-1)"
                                        : "From this server",
                                438, y, 558, y + 24))
        target.act(proto::StaffOp::ban, ban_lengths[u.staff_ban_length].seconds, 0);

    y += 30;
    if (ui::classic_text_button(9629, "Unban", card.banned_until != 0, nullptr, 438, y, 558,
                                y + 24))
        target.act(proto::StaffOp::unban, 0, 0);
    // This is the top of the Unban row, not its lower edge: y0 + 204 after the five rows. The
    // button is 24 high, so the 36 that accounts_tab adds leaves a gap of 12.
    return y;
}

// [SECTION] Game master tools

void draw_roles(App& app, const Target& target, int tier, float y)
{
    UiState& u = *app.ui;
    if (target.service) {
        // The place in this list is the role number sent with set_role, so the order matters: 0 is
        // Player, 2 is TLN GM.
        static const char* const names[] = {"Player", "TLN Mod", "TLN GM"};
        const float xs[] = {438, 530, 622};
        for (int r = 0; r < 3; ++r)
            if (ui::classic_radio(9630 + r, names[r], u.staff_role_choice == r, true, nullptr,
                                  xs[r], y))
                u.staff_role_choice = r;
        if (ui::classic_text_button(9633, "Set role", true,
                                    "Tessaline Admins name Moderators and Game Masters", 816, y - 3,
                                    916, y + 21))
            target.act(proto::StaffOp::set_role, 0,
                       uint8_t(std::clamp(u.staff_role_choice, 0, 255)));
        return;
    }
    // The choice is shared with the service's shorter list, and here it runs over four roles.
    u.staff_role_choice = std::clamp(u.staff_role_choice, 0, 3);
    static const char* const names[] = {"Player", "Moderator", "Game Master", "Admin"};
    const float xs[] = {438, 522, 606, 690};
    // Opens the Admin choice to a server role above 3 or to service staff of tier 2 and up; the
    // other three choices are open to whoever sees these tools.
    const bool may_name_admins = app.session.profile.server_role > 3 || tier >= 2;
    // The fourth id stands apart because 9633, the next in line, is the Set button's, and the ids
    // after it belong to the edit row and password reset.
    const int ids[] = {9630, 9631, 9632, 9643};
    for (int r = 0; r < 4; ++r)
        if (ui::classic_radio(ids[r], names[r], u.staff_role_choice == r, r < 3 || may_name_admins,
                              nullptr, xs[r], y))
            u.staff_role_choice = r;
    if (ui::classic_text_button(9633, "Set", true,
                                "This server's staff: the Owner names Admins, an Admin those below",
                                840, y - 3, 916, y + 21))
        target.act(proto::StaffOp::set_role, 0, uint8_t(u.staff_role_choice));
}

void draw_edit(UiState& u, const Target& target, float y)
{
    const EditField* table = target.service ? service_fields : server_fields;
    const int count =
        target.service ? int(std::size(service_fields)) : int(std::size(server_fields));
    // One index serves both tables, of 14 and 7 rows, so it may be too high after a change of
    // scope: 13 becomes 6, the last server row.
    u.staff_edit_field = std::clamp(u.staff_edit_field, 0, count - 1);
    const int step = ui::classic_arrow_selector(9634, table[u.staff_edit_field].label, true, 438, y,
                                                628, y + 22);
    if (step != 0) {
        u.staff_edit_field = wrap(u.staff_edit_field, step, count);
        // What was typed for one field must not be applied to the next: "A009 30" left over from a
        // weapon grant would otherwise stand ready for another field.
        u.staff_edit_value.clear();
    }
    // Looked up after the step, so that the hint, the value field and Apply all belong to the
    // field just picked.
    const EditField& field = table[u.staff_edit_field];
    // The clearing edits have a null hint: they take no value, so no text field is drawn for them.
    if (field.hint)
        ui::classic_edit(9635, u.staff_edit_value, 40, field.hint, false, true, 636, y - 1, 836,
                         y + 21, staff::field_back, staff::light);
    if (ui::classic_text_button(9636, "Apply", true, nullptr, 844, y - 2, 916, y + 22)) {
        // Both calls below get the value and the text together, whichever of the two the field was
        // typed as.
        const StaffEdit edit = read_staff_edit(field.field, field.number, u.staff_edit_value);
        if (target.service)
            target.session.global_staff_edit(target.key, proto::AccountField(field.field),
                                             edit.value, edit.text);
        else
            target.session.staff_edit_account(target.key, uint8_t(field.field), edit.value,
                                              edit.text);
    }
}

void draw_password_reset(App& app, const Target& target, float y)
{
    UiState& u = *app.ui;
    ui::classic_label("Forgotten password", 438, y, 916);
    y += 22;
    ui::classic_edit(9639, u.staff_password_note, 300,
                     "what you checked: code names, clan, friends, when made", false, true, 438,
                     y - 1, 786, y + 21, staff::field_back, staff::light);
    // Trimmed before it is measured, so blanks around the note do not count towards its length.
    const std::string note = trim_blanks(u.staff_password_note);
    // At least 10 bytes are needed before the button can be pressed at all.
    const bool written = note.size() > 9;
    if (staff_confirm_button(app, 9617, "Reset password", "Sure? Reset", written,
                             written
                                 ? "Every session ends; they get a system mail; the reset is logged"
                                 : "Write down what you checked first",
                             792, y - 2, 916, y + 22)) {
        target.session.global_staff_reset_password(target.key, note);
        // Emptied so that the next reset needs a note of its own; the request was made from the
        // trimmed copy.
        u.staff_password_note.clear();
    }
}

} // namespace

// [SECTION] The tab

// Drawn at the panel's tab area, (108, 158, 916, 674).
void accounts_tab(App& app, float, float, float, float)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    const int tier = global_staff_tier(s);
    float y0 = 158;
    if (tier != 0) {
        // The second condition lets only a real change of scope through, so a click on the scope
        // already chosen keeps the card on screen.
        if (ui::classic_radio(9619, "This server", !u.staff_account_global, true,
                              "Its own bans and mutes, its staff, its custom items", 108, 158) &&
            u.staff_account_global) {
            u.staff_account_global = false;
            // A card belongs to the scope it was found in. Kept over the change, its reference
            // would be turned into a key by the other scope's rule and acted on in the wrong
            // place.
            s.account_card.reset();
        }
        if (ui::classic_radio(9618, "Quillon (every server)", u.staff_account_global, true,
                              "The account itself: global bans, rank, SP, items, password", 238,
                              158) &&
            !u.staff_account_global) {
            u.staff_account_global = true;
            s.account_card.reset();
        }
        // Makes room for the row of scope choices; the rest of the tab is placed from y0 or from
        // what draw_actions returns.
        y0 = 186;
    } else {
        // Set in each frame without a service tier, so a choice made while there was one cannot
        // keep the service's tools on screen.
        u.staff_account_global = false;
    }
    const bool service = u.staff_account_global;

    caption("Account or code name", 108, y0, 508, y0 + 18);
    const bool entered = ui::classic_edit(9620, u.staff_find_text, int(proto::staff_query_max),
                                          "type the start of one", false, true, 268, y0 - 2, 816,
                                          y0 + 20, staff::field_back, staff::light);
    const bool find =
        ui::classic_text_button(9621, "Find", true, nullptr, 826, y0 - 3, 916, y0 + 21);
    // Enter and the button do the same, and an empty field sends nothing. The answer is not waited
    // for here: the tab draws whatever account_card holds in each frame.
    if ((entered || find) && !u.staff_find_text.empty()) {
        if (service)
            s.global_staff_find(u.staff_find_text);
        else
            s.staff_find_account(u.staff_find_text);
    }

    if (!s.account_card) {
        ui::classic_text(service ? "Find a Quillon account to see it."
                                 : "Find a soldier of this server to see it.",
                         staff::grey, 1, false, 108, y0 + 80, 916, y0 + 100, caption_size);
        return;
    }
    // Copied: a button below may replace the session's card.
    const proto::AccountCard card = *s.account_card;
    const int64_t wall = now_seconds(s);
    // A clock below zero is held to 0 before the conversion. As an unsigned number it would be
    // enormous, and each timed mute or ban would look long over.
    const uint64_t now = wall > 0 ? uint64_t(wall) : 0;
    draw_card(card, service, now, y0);

    const Target target{s, service, staff_account_key(card.ref, service), u.staff_reason};
    const float unban = draw_actions(u, card, target, now, y0);

    const float y2 = unban + 36;
    // The two scopes have separate ranks: the tier at the service, or the role on the joined
    // server. Either needs 2 or more for the tools below.
    const bool master = service ? tier >= 2 : s.profile.role >= 2;
    if (!master) {
        ui::draw_classic_text(ImGui::GetWindowDrawList(),
                              service ? "Tessaline Game Masters and Admins also edit the account "
                                        "and reset passwords."
                                      : "A Game Master can also give and take this server's own "
                                        "items.",
                              staff::grey, 0, false, 438, y2, 916, y2 + 40, 11.0f, true, true);
        return;
    }
    ui::classic_label(service ? "Tessaline Game Master" : "Game Master", 438, y2, 916);
    float y = y2 + 22;
    draw_roles(app, target, tier, y);
    y += 30;
    draw_edit(u, target, y);
    // A password belongs to the account itself, so its reset is offered in the service scope only.
    if (service) draw_password_reset(app, target, y + 32);
}

} // namespace tln
