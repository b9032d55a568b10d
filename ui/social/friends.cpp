/*
 * Draws the friends window and holds the pieces the lobby shares with it: the test for another
 * server, the two-press confirmation and the social settings. Each frame friends_modal draws the
 * tabs and the add field, then one tab's content, then the whisper row that stays under all tabs.
 * The tabs read the session's friend list through short-lived pointers, so names are copied before
 * an action is sent that might replace the list. What must last between frames, such as the
 * selected name, typed text and an armed confirmation, lives in the menu state.
 */
#include "ui/social/friends.h"

#include <imgui.h>

#include <vector>

#include "client/app.h"
#include "client/chat.h"
#include "eng/text.h"
#include "game/rules/clans.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"

namespace tln {

namespace {

constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t light = 0xffe2e6e6;
constexpr uint32_t soft = 0xffc8cece;
constexpr uint32_t clan_green = 0xffa8e278;
constexpr uint32_t gold = 0xff6ec4e0;
constexpr uint32_t rule_colour = 0xff4e5050;
// Shown in the list's heading; nothing here enforces it.
constexpr size_t friends_max = 100;

// Kept with the armed name, so that arming Remove does not let a press on Block go through, or the
// reverse.
enum Armed { arm_remove = 1, arm_block = 2 };

// Gives the entries of one state in list order: 0 friends, 1 those asking, 2 those asked, 3 those
// blocked. The pointers hold until the session's list is replaced, so take them anew each frame.
// Before the list arrives the result is empty, the same as when nobody is in that state.
std::vector<const FriendEntry*> entries_of_state(const Session& s, uint8_t state)
{
    std::vector<const FriendEntry*> out;
    if (!s.friends) return out;
    for (const FriendEntry& f : s.friends->entries)
        if (f.state == state) out.push_back(&f);
    return out;
}

void centred(const char* text, uint32_t colour, float left, float top, float right, float bottom)
{
    ui::classic_text(text, colour, 1, false, left, top, right, bottom, 12.0f);
}

void icon(App& app, uint32_t xp, float left, float top, float right, float bottom)
{
    ui::classic_image(ui::class_icon(app.sheets, rank_for_xp(xp)), 0xffffffffu, true, left, top,
                      right, bottom);
}

// Hover help also for a disabled button; an empty text shows none.
bool button(int id, const std::string& label, bool enabled, const char* tooltip, float left,
            float top, float right, float bottom)
{
    return ui::classic_text_button(id, label, enabled, tooltip && *tooltip ? tooltip : nullptr,
                                   left, top, right, bottom);
}

// The row is split at fixed offsets from its left edge: name from 44, clan from 190, and from 300
// on the place or, for someone offline, the time last seen.
void friend_row(App& app, const FriendEntry& f, float x0, float y0, float x1, float y1)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float mid = (y0 + y1) * 0.5f;
    list->AddCircleFilled(ui::classic_to_screen(x0 + 10, mid), ui::classic_scaled_y(4),
                          f.online ? 0xff48d060 : 0xff565a5a, 12);
    icon(app, f.xp, x0 + 20, y0 + 4, x0 + 38, y0 + 22);
    ui::classic_text(f.name, f.online ? light : grey, 0, false, x0 + 44, y0, x0 + 190, y1, 12.0f);
    if (f.clan.empty())
        ui::classic_text("--", grey, 0, false, x0 + 190, y0, x0 + 300, y1, 11.0f);
    else
        ui::classic_text(f.clan, clan_green, 0, false, x0 + 190, y0, x0 + 300, y1, 11.0f);
    if (f.online)
        ui::classic_text(f.where, soft, 2, false, x0 + 300, y0, x1 - 6, y1, 11.0f);
    else
        ui::classic_text("Offline, last seen " + time_ago_text(app, f.last_seen), grey, 2, false,
                         x0 + 300, y0, x1 - 6, y1, 11.0f);
}

void friends_list_tab(App& app, float left, float top, float right, float bottom)
{
    (void)top;
    (void)bottom;
    Session& s = app.session;
    UiState& u = *app.ui;
    const double now = app.frame_time;
    const std::vector<const FriendEntry*> friends = entries_of_state(s, 0);
    // Found again by name each frame, because row numbers shift when the list changes. A friend
    // who is gone leaves -1, which disables the buttons that need a selection.
    int selected = -1;
    for (size_t i = 0; i < friends.size(); ++i)
        if (friends[i]->name == u.selected_friend) selected = int(i);
    int online = 0;
    for (const FriendEntry* f : friends) online += f->online ? 1 : 0;
    ui::classic_label(eng::format("FRIENDS  %d online of %zu (up to %zu)", online, friends.size(),
                                  friends_max),
                      left, 166, right);
    social_settings(app, false, 162, 190, 862);

    if (friends.empty()) {
        ui::classic_panel(162, 218, 862, 570);
        centred("No friends yet: ask a soldier by code name above.", grey, 162, 318, 862, 338);
    } else {
        const int clicked = ui::classic_list(
            9960, int(friends.size()), selected,
            [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
                friend_row(app, *friends[size_t(row)], x0, y0, x1, y1);
            },
            162, 218, 862, 570, 26);
        // Setting the local index too lets the buttons below act on the new row in this same
        // frame.
        if (clicked >= 0 && size_t(clicked) < friends.size()) {
            u.selected_friend = friends[size_t(clicked)]->name;
            selected = clicked;
        }
    }

    // A copy: a press below may replace the list.
    const bool has = selected >= 0;
    const FriendEntry f = has ? *friends[size_t(selected)] : FriendEntry{};

    // The press is tested together with has, so the empty entry that stands in for no selection
    // never reaches the whisper field.
    if (button(9961, "Whisper", has, "Write to them below (left in their inbox if they are away)",
               162, 578, 282, 604) &&
        has)
        u.whisper_to = f.name;

    // One button place and id serve two purposes: inviting the friend while in a room, joining
    // them while in none.
    if (s.room) {
        // Room 0 means the friend is in no room; one who already has a room cannot be invited.
        const bool enabled = has && f.online && f.room == 0;
        const char* tip = !has ? "Pick a friend"
                          : !f.online ? "They are away"
                          : f.room == 0 ? "Ask them into your room"
                                        : "They are in a room already";
        if (button(9962, "Invite to room", enabled, tip, 288, 578, 408, 604) && enabled) {
            s.room_invite(f.name);
            // Keeps the time of the latest invitation under the friend's name; inviting again
            // overwrites it.
            u.invited_at[f.name] = now;
        }
    } else {
        const bool other = has && friend_on_other_server(s, f);
        // For a friend on another server the joinable flag is not consulted; on this one it
        // decides.
        const bool enabled = has && f.state == 0 && f.online && (other || f.joinable);
        const char* label = other ? "Join them there" : "Join their room";
        const char* tip = !has ? "Pick a friend"
                          : other ? "On another server: you are asked before the game switches"
                          : f.joinable ? "Into their waiting room"
                                       : "They are in no room you could join";
        if (button(9962, label, enabled, tip, 288, 578, 408, 604) && enabled) {
            // A room number is used directly only within the same server and channel; any other
            // case goes by name through join_friend.
            if (other || f.channel != s.channel)
                s.join_friend(f.name);
            else
                s.join_room(f.room, "", 0);
            // The flag keeps the window from being drawn next frame and the call closes the popup
            // in this one. The rest of the tab still runs, since the caller has yet to end the
            // modal.
            u.friends_open = false;
            ui::close_current_modal();
        }
    }

    // The friend must have no clan, and the player must be a member whose rank may invite. The
    // order matters: s.clan is tested before it is read.
    const bool may_invite = has && s.clan && s.clan->member && f.clan.empty() &&
                            clan_may_act(s.clan->my_rank, int(ClanOp::invite), 0);
    if (button(9963, "Ask into clan", may_invite, "Ask them into your clan (Lieutenant and up)",
               414, 578, 534, 604) &&
        may_invite)
        s.clan_invite(f.name);

    // Read before the button is drawn, since it chooses the label. The first press therefore shows
    // "Sure?" from the next frame on.
    const bool remove_armed = has && confirmation_armed(u, now, arm_remove, f.name);
    // press_armed stands last so that it runs only on a real press; evaluated every frame, it
    // would arm and then confirm by itself.
    if (button(9964, remove_armed ? "Sure? Remove" : "Remove", has, nullptr, 618, 578, 738, 604) &&
        has && press_armed(u, now, arm_remove, f.name))
        s.friend_action(proto::FriendOp::remove, f.name);
    const bool block_armed = has && confirmation_armed(u, now, arm_block, f.name);
    if (button(9965, block_armed ? "Sure? Block" : "Block", has,
               "No requests, whispers, messages or global lines from them", 742, 578, 862, 604) &&
        has && press_armed(u, now, arm_block, f.name))
        s.friend_action(proto::FriendOp::block, f.name);
}

// Lists both directions of open requests, those to answer above and those to wait for or cancel
// below.
void requests_tab(App& app, float left, float top, float right, float bottom)
{
    (void)top;
    (void)bottom;
    Session& s = app.session;
    const std::vector<const FriendEntry*> asking = entries_of_state(s, 1);
    const std::vector<const FriendEntry*> asked = entries_of_state(s, 2);
    // Presses are kept until both lists are drawn: a reply could replace
    // the entries they point into.
    struct Press {
        // The name is held by value, so that it outlives the entry it came from.
        proto::FriendOp op;
        std::string name;
    };
    std::vector<Press> presses;

    ui::classic_label(eng::format("ASKING YOU  %zu", asking.size()), left, 166, right);
    if (asking.empty()) {
        centred("Nobody is asking you right now.", grey, 162, 206, 862, 226);
    } else {
        ui::classic_list(
            9970, int(asking.size()), -1,
            [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
                const FriendEntry& f = *asking[size_t(row)];
                icon(app, f.xp, x0 + 6, y0 + 5, x0 + 24, y0 + 23);
                ui::classic_text(f.name, gold, 0, false, x0 + 30, y0, x0 + 200, y1, 12.0f);
                if (!f.clan.empty())
                    ui::classic_text(f.clan, clan_green, 0, false, x0 + 200, y0, x0 + 320, y1, 11.0f);
                // Placed from the row's right edge with 4 units between them, so they stay in line
                // whatever the name's length.
                const struct {
                    const char* label;
                    proto::FriendOp op;
                    float l, r;
                } buttons[3] = {{"Accept", proto::FriendOp::accept, x1 - 250, x1 - 170},
                                {"Decline", proto::FriendOp::decline, x1 - 166, x1 - 86},
                                {"Block", proto::FriendOp::block, x1 - 82, x1 - 4}};
                for (int b = 0; b < 3; ++b)
                    if (ui::classic_text_button(9971 + 3 * row + b, buttons[b].label, true, nullptr,
                                                buttons[b].l, y0 + 3, buttons[b].r, y1 - 3))
                        presses.push_back({buttons[b].op, f.name});
            },
            162, 188, 862, 376, 28);
    }

    ui::classic_label(eng::format("YOU ASKED  %zu", asked.size()), left, 388, right);
    if (asked.empty()) {
        centred("You are not waiting on anyone.", grey, 162, 428, 862, 448);
    } else {
        ui::classic_list(
            9990, int(asked.size()), -1,
            [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
                const FriendEntry& f = *asked[size_t(row)];
                icon(app, f.xp, x0 + 6, y0 + 5, x0 + 24, y0 + 23);
                ui::classic_text(f.name, light, 0, false, x0 + 30, y0, x0 + 200, y1, 12.0f);
                ui::classic_text("waiting for an answer", grey, 0, false, x0 + 200, y0, x1 - 90, y1,
                                 11.0f);
                if (ui::classic_text_button(9991 + row, "Cancel", true, nullptr, x1 - 82, y0 + 3,
                                            x1 - 4, y1 - 3))
                    presses.push_back({proto::FriendOp::cancel, f.name});
            },
            162, 410, 862, 610, 28);
    }
    // By now both lists are drawn and the entry pointers are no longer used, so a replaced list
    // does no harm.
    for (const Press& p : presses) s.friend_action(p.op, p.name);
}

void blocked_tab(App& app, float left, float top, float right, float bottom)
{
    (void)top;
    (void)bottom;
    Session& s = app.session;
    const std::vector<const FriendEntry*> blocked = entries_of_state(s, 3);
    // Names are copied and sent after the list is drawn, for the same reason as in requests_tab.
    std::vector<std::string> unblock;
    ui::classic_label(eng::format("BLOCKED  %zu", blocked.size()), left, 166, right);
    ui::classic_text("Those you block cannot ask you, whisper you, leave you messages or be heard by "
                     "you on global chat.",
                     grey, 0, false, 162, 186, 862, 202, 11.0f);
    if (blocked.empty()) {
        centred("You block nobody.", grey, 162, 246, 862, 266);
    } else {
        ui::classic_list(
            10010, int(blocked.size()), -1,
            [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
                const FriendEntry& f = *blocked[size_t(row)];
                ui::classic_text(f.name, light, 0, false, x0 + 10, y0, x0 + 240, y1, 12.0f);
                if (ui::classic_text_button(10011 + row, "Unblock", true, nullptr, x1 - 92, y0 + 3,
                                            x1 - 4, y1 - 3))
                    unblock.push_back(f.name);
            },
            162, 208, 862, 610, 28);
    }
    for (const std::string& name : unblock) s.friend_action(proto::FriendOp::unblock, name);
}

// A count of zero leaves the word bare: "Requests" for 0, "Requests (2)" for 2.
std::string counted(const char* word, int count)
{
    return count > 0 ? eng::format("%s (%d)", word, count) : std::string(word);
}

// The recipient field is also filled from elsewhere: by the Whisper button of the friends tab and
// by open_friends.
void whisper_row(App& app)
{
    UiState& u = *app.ui;
    ui::classic_fill(rule_colour, 154, 618, 870, 619);
    ui::classic_text("To", soft, 2, false, 162, 630, 190, 650, 12.0f);
    ui::classic_edit(9940, u.whisper_to, 16, "code name", false, true, 194, 630, 342, 650,
                     0xff1c2020, light);
    const bool enter = ui::classic_edit(9941, u.whisper_text, 120,
                                        "a whisper (left in their inbox if they are away)", false,
                                        true, 350, 630, 672, 650, 0xff1c2020, light);
    // Trimmed copies are judged and sent, while the fields keep what was typed. A text of blanks
    // alone therefore counts as empty and cannot be sent.
    const std::string to(eng::trim(u.whisper_to));
    const std::string text(eng::trim(u.whisper_text));
    const bool ready = !to.empty() && !text.empty();
    const bool send = button(9942, "Send", ready, "Whisper them", 678, 628, 770, 652);
    // The Enter key does not pass through the button's enabled state, so ready is tested here for
    // both ways of sending.
    if ((send || enter) && ready) {
        app.session.chat(proto::ChatScope::whisper, text, to);
        // Only the text is cleared; the name stays for the next whisper to the same soldier.
        u.whisper_text.clear();
    }
}

} // namespace

// Server 0 never counts as another server. While the session has no server_info, any other number
// does, so joining then goes by name.
bool friend_on_other_server(const Session& s, const FriendEntry& f)
{
    return f.server != 0 && (!s.server_info || f.server != s.server_info->id);
}

// True for less than three seconds after arming, and only for the same action on the same name.
// Armed at 10.0, it holds at 12.9 and has lapsed at 13.0.
bool confirmation_armed(const UiState& u, double now, int action, const std::string& key)
{
    return now - u.friends_armed < 3.0 && u.armed_action == action && u.armed_key == key;
}

// The first press arms and returns false; a second one in time returns true, and the caller then
// acts. There is one armed slot, so pressing another action or choosing another name replaces it
// and starts the three seconds again.
bool press_armed(UiState& u, double now, int action, const std::string& key)
{
    if (confirmation_armed(u, now, action, key)) {
        // Far enough back that the confirmation is spent at once: with now at 0 or later the
        // difference is at least 10. A third press has to arm again.
        u.friends_armed = -10.0;
        return true;
    }
    u.friends_armed = now;
    u.armed_key = key;
    u.armed_action = action;
    return false;
}

// The order must match the tab numbers that friends_modal switches on.
std::array<std::string, 5> friends_tab_labels(const Session& s)
{
    // Unread items are split by their system flag, so each message is counted under one of the two
    // tabs.
    int inbox_unread = 0, system_unread = 0;
    if (s.mail)
        for (const MailItem& m : s.mail->items)
            if (!m.read) ++(m.system ? system_unread : inbox_unread);
    return {"Friends", counted("Requests", s.pending_friend_count()),
            counted("Blocked", int(entries_of_state(s, 3).size())), counted("Inbox", inbox_unread),
            counted("System", system_unread)};
}

// A negative tab keeps the one last shown, and an empty name leaves the whisper field as it was.
void open_friends(App& app, int tab, const std::string& code_name)
{
    UiState& u = *app.ui;
    u.friends_open = true;
    if (tab >= 0) u.friends_tab = tab;
    if (!code_name.empty()) u.whisper_to = code_name;
}

// Draws the two selectors, one above the other or side by side, and returns the height at which
// the caller can go on below them.
float social_settings(App& app, bool stacked, float left, float top, float right)
{
    Session& s = app.session;
    static const char* const presence[3] = {"Show where I am", "Show only that I'm on",
                                            "Appear offline"};
    static const char* const messages[3] = {"Anyone", "Friends and clanmates", "Friends only"};
    const bool enabled = s.signed_in;
    const uint32_t label = enabled ? soft : grey;
    // Values above 2 are taken as 2, since they index the three-entry name tables below.
    int values[2] = {s.presence > 2 ? 2 : s.presence, s.messages_from > 2 ? 2 : s.messages_from};
    const char* const* names[2] = {presence, messages};
    const char* labels[2] = {"Others see", "Messages from"};
    struct Row {
        float label_left, label_right, selector_right, top;
    } rows[2];
    const float width = right - left;
    if (stacked) {
        rows[0] = {left, left + 104, right, top};
        rows[1] = {left, left + 104, right, top + 26};
    } else {
        // Side by side the second selector starts at 47 percent of the width: from 162 to 862 that
        // is 491, and the first one ends at 479.
        const float second = left + 0.47f * width;
        rows[0] = {left, left + 80, second - 12, top};
        rows[1] = {second, second + 100, right, top};
    }
    bool changed = false;
    for (int i = 0; i < 2; ++i) {
        const Row& r = rows[i];
        ui::classic_text(labels[i], label, 0, false, r.label_left, r.top, r.label_right, r.top + 18,
                         12.0f);
        const int step = ui::classic_arrow_selector(13300 + i, names[i][values[i]], enabled,
                                                    r.label_right, r.top, r.selector_right,
                                                    r.top + 18);
        if (step != 0 && enabled) {
            // Adding 3 before the remainder keeps a step back from going negative: from 0, a step
            // of -1 gives 2, and from 2, a step of 1 gives 0.
            values[i] = (values[i] + step + 3) % 3;
            changed = true;
        }
    }
    // Both values go out together even when one changed, so the unchanged one is sent as it was
    // shown.
    if (changed) s.set_social(uint8_t(values[0]), uint8_t(values[1]));
    return stacked ? top + 52 : top + 26;
}

void friends_modal(App& app)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    if (!u.friends_open) return;
    // When the modal does not begin, the flag is cleared and the function leaves without reaching
    // end_classic_modal, which belongs to a successful begin.
    if (!ui::begin_classic_modal("Friends", "FRIENDS", &u.friends_open, 142, 92, 882, 676)) {
        u.friends_open = false;
        return;
    }

    const std::array<std::string, 5> labels = friends_tab_labels(s);
    for (int t = 0; t < 5; ++t) {
        // Tabs are 82 wide at a spacing of 86: tab 3 runs from 416 to 498.
        const float l = 158 + 86 * t;
        if (ui::classic_tab_text(9930 + t, labels[t], u.friends_tab == t, l, 124, l + 82, 150))
            u.friends_tab = t;
    }

    const bool enter = ui::classic_edit(9935, u.add_friend_name, 16, "a code name", false, true,
                                        596, 126, 770, 148, 0xff1c2020, light);
    const bool typed = !u.add_friend_name.empty();
    const bool add = button(9936, "Add friend", typed, "Ask them to be your friend", 776, 124, 866,
                            150);
    if ((add || enter) && typed) {
        s.friend_action(proto::FriendOp::add, std::string(eng::trim(u.add_friend_name)));
        u.add_friend_name.clear();
    }

    ui::classic_fill(rule_colour, 154, 154, 870, 155);
    // Until the list arrives a notice replaces the tab's content, while the tabs, the add field
    // and the whisper row keep working.
    if (!s.friends) {
        centred("Asking the server...", grey, 142, 352, 882, 382);
    } else {
        // Any number outside 1 to 4 shows the friends list, so a stray tab value still gives a
        // usable window.
        switch (u.friends_tab) {
        case 1: requests_tab(app, 162, 166, 862, 610); break;
        case 2: blocked_tab(app, 162, 166, 862, 610); break;
        case 3: inbox_tab(app, 162, 166, 862, 610, false); break;
        case 4: inbox_tab(app, 162, 166, 862, 610, true); break;
        default: friends_list_tab(app, 162, 166, 862, 610); break;
        }
    }

    whisper_row(app);

    // Closing does not return early, because end_classic_modal must still run for the modal begun
    // above.
    if (ui::classic_kit_button(9943, "close_1", true, nullptr, 3, 791, 626, 864, 667)) {
        u.friends_open = false;
        ui::close_current_modal();
    }
    ui::end_classic_modal();
}

} // namespace tln
