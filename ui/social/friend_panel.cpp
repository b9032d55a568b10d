// Friends and requests come from the service's list as it stands this
// frame; names, places and servers are the service's texts, drawn as text
// and never made widget ids.
#include "ui/social/friend_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "client/app.h"
#include "client/chat.h"
#include "eng/text.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/menus/chat_box.h"
#include "ui/menus/windows.h"
#include "ui/social/friends.h"

namespace tln {

namespace {

// Packed as ImGui does by default, alpha, blue, green, red from the top byte down: this one is red
// e0, green c4, blue 6e.
constexpr uint32_t gold = 0xff6ec4e0;
constexpr uint32_t grey = 0xff7a8080;

// A request is drawn in gold with a fixed text whether or not the soldier is online, so the
// presence checks matter for friends alone.
void panel_row(App& app, const FriendEntry& f, float x0, float y0, float x1, float y1)
{
    const bool request = f.state == 1;
    const float mid = (y0 + y1) * 0.5f;
    const uint32_t dot = request ? gold : f.online ? 0xff48d060 : 0xff565a5a;
    ImGui::GetWindowDrawList()->AddCircleFilled(ui::classic_to_screen(x0 + 9, mid),
                                                ui::classic_scaled_y(3.5f), dot, 12);
    ui::classic_text(f.name, request ? gold : f.online ? 0xffe2e6e6 : grey, 0, false, x0 + 18, y0,
                     x0 + 150, y1, 12.0f);
    if (request)
        ui::classic_text("asks to be your friend", gold, 2, false, x0 + 150, y0, x1 - 4, y1, 11.0f);
    else if (f.online)
        ui::classic_text(f.where, 0xffc8cece, 2, false, x0 + 150, y0, x1 - 4, y1, 11.0f);
    else
        ui::classic_text("Offline, " + time_ago_text(app, f.last_seen), grey, 2, false, x0 + 150,
                         y0, x1 - 4, y1, 11.0f);
}

} // namespace

std::string friends_button_label(const Session& session)
{
    const int badge = social_badge_count(session);
    return badge > 0 ? eng::format("Friends (%d)", badge) : "Friends";
}

void friend_panel(App& app, const ui::PageHolder& page, int listbox_node)
{
    Session& s = app.session;
    UiState& u = *app.ui;
    static const std::string titles[] = {"Codename", "Location"};
    // The node gives the frame and the title bar only: the rows and buttons
    // drawn over it take the mouse.
    ImGui::PushItemFlag(ImGuiItemFlags_AllowOverlap, true);
    ui::node_listbox(page, listbox_node, nullptr, 0, -1, titles, 2);
    ImGui::PopItemFlag();
    float x0, y0, x1, y1;
    if (!ui::node_rect(page, listbox_node, x0, y0, x1, y1, "LISTBOX")) return;

    // These point into the session's list and hold only until it is replaced, so they are gathered
    // anew each frame. Entries in states other than 0 and 1 are left out, and row numbers count
    // within this shorter list.
    std::vector<const FriendEntry*> shown;
    if (s.friends)
        for (const FriendEntry& f : s.friends->entries)
            if (f.state == 0 || f.state == 1) shown.push_back(&f);
    // The selection is kept by name, so it follows a soldier whose row moves. When the name is no
    // longer listed it stays -1 and the buttons below have nobody to act on.
    int selected = -1;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->name == u.selected_friend) selected = int(i);

    // An empty list and one that has not arrived yet look alike here; s.friends tells which text
    // is right.
    if (shown.empty()) {
        ui::classic_text_fit(s.friends ? "No friends yet. Open Friends below and ask a soldier by "
                                         "code name, or right-click a name in the All list."
                                       : "Asking the server...",
                             grey, x0 + 10, y0 + 42, x1 - 10, y0 + 112, 12.0f);
    } else {
        // Set by the row callback while classic_list runs, so it can be read only after that call.
        // The list ends 34 units above the bottom, which leaves room for the buttons that start at
        // 30.
        int hovered = -1;
        int clicked = ui::classic_list(
            9950, int(shown.size()), selected,
            [&](int row, float l, float t, float r, float b, bool over, bool) {
                if (over) hovered = row;
                panel_row(app, *shown[size_t(row)], l, t, r, b);
            },
            x0 + 2, y0 + 22, x1 - 2, y1 - 34, 24);
        // The list reports a click as the button comes up; a double click
        // is known as it goes down the second time.
        const bool twice = hovered >= 0 && ImGui::IsMouseDoubleClicked(0);
        // Overrides the list's own report, so the second press selects the row under the pointer
        // at once.
        if (twice) clicked = hovered;
        if (clicked >= 0 && size_t(clicked) < shown.size()) {
            selected = clicked;
            u.selected_friend = shown[size_t(clicked)]->name;
            // Only a friend opens a whisper; a double click on a request just selects it.
            if (twice && shown[size_t(clicked)]->state == 0) start_whisper(u, u.selected_friend);
        }
    }

    // A copy: a press below may replace the list.
    const bool has = selected >= 0;
    const FriendEntry e = has ? *shown[size_t(selected)] : FriendEntry{};
    // Three equal buttons with 4 units at each edge and between them, 16 in all. A box 316 wide
    // gives 100 each: 4 to 104, 108 to 208 and 212 to 312.
    const float w = (x1 - x0 - 16) / 3;
    const float top = y1 - 30, bottom = y1 - 6;
    // A selected request swaps the first two buttons for its answers. Both pairs use ids 9951 and
    // 9952, which works because one pair is drawn per frame.
    if (has && e.state == 1) {
        if (ui::classic_text_button(9951, "Accept", true, "Be friends", x0 + 4, top, x0 + 4 + w,
                                    bottom))
            s.friend_action(proto::FriendOp::accept, e.name);
        if (ui::classic_text_button(9952, "Decline", true, nullptr, x0 + 8 + w, top,
                                    x0 + 8 + 2 * w, bottom))
            s.friend_action(proto::FriendOp::decline, e.name);
    } else {
        if (ui::classic_text_button(9951, "Whisper", has,
                                    "Whisper them (left in their inbox if they are away)", x0 + 4,
                                    top, x0 + 4 + w, bottom) &&
            has)
            start_whisper(u, e.name);
        const bool other = has && friend_on_other_server(s, e);
        const bool in_room = s.room.has_value();
        // A friend on another server need not be marked joinable here; on this server the flag is
        // required. Being in a room oneself rules out both.
        const bool may_join = has && e.state == 0 && e.online && (other || e.joinable) && !in_room;
        const char* tip = !has       ? "Pick a friend"
                          : in_room  ? "Leave your room first"
                          : other    ? "Switch servers to join them (you are asked first)"
                                     : "Into their room, beside them";
        if (ui::classic_text_button(9952, "Join", may_join, tip, x0 + 8 + w, top, x0 + 8 + 2 * w,
                                    bottom) &&
            may_join) {
            // The room number is used directly only when server and channel both match. Otherwise
            // the join goes by name through join_friend.
            if (other || e.channel != s.channel)
                s.join_friend(e.name);
            else
                s.join_room(e.room, "", 0);
        }
    }
    if (ui::classic_text_button(9953, friends_button_label(s), true,
                                "Your friends, requests, whom you block, and your inbox",
                                x0 + 12 + 2 * w, top, x1 - 4, bottom))
        u.friends_open = true;
}

} // namespace tln
