// The soldier menu. The relation to the soldier is read from the friends
// list each frame; every request answers later through the session's
// notices. The soldier's name comes from the server: it is shown with
// "%s" and never becomes a widget id.
#include "ui/menus/soldier_menu.h"

#include <imgui.h>

#include "client/app.h"
#include "eng/text.h"
#include "game/rules/clans.h"
#include "ui/menus/chat_box.h"
#include "ui/social/id_card.h"

namespace tln {

namespace {

enum class Relation { none, friend_, asks_you, you_asked, blocked };

// Without a friends list yet the answer is `none`, so the menu offers to add a friend. The loop
// runs to the end, so the last entry with the name decides, and a state outside 0 to 3 counts as
// `none`.
Relation relation_to(const Session& s, const std::string& name)
{
    Relation r = Relation::none;
    if (!s.friends) return r;
    for (const FriendEntry& e : s.friends->entries) {
        if (!eng::equals(e.name, name)) continue;
        r = e.state == 0   ? Relation::friend_
            : e.state == 1 ? Relation::asks_you
            : e.state == 2 ? Relation::you_asked
            : e.state == 3 ? Relation::blocked
                           : Relation::none;
    }
    return r;
}

// Reads `s.room` unchecked: call it only while the session has a room, as the menu does.
bool sits_in_room(const Session& s, const std::string& name)
{
    for (const proto::SeatInfo& seat : s.room->seats)
        if (eng::equals(seat.name, name)) return true;
    return false;
}

} // namespace

void open_soldier_menu(App& app, uint32_t id, const std::string& code_name,
                       const std::string& clan)
{
    if (code_name.empty()) return;
    if (eng::equals(code_name, own_code_name(app.session))) {
        open_id_card(app, code_name);
        return;
    }
    UiState& u = *app.ui;
    // Kept in the menu state because the popup outlives the click that opened it, and later frames
    // have only these to go by.
    u.soldier_menu_soldier = id;
    u.soldier_menu_name = code_name;
    u.soldier_menu_clan = clan;
    u.soldier_menu_open = true;
}

void soldier_menu(App& app)
{
    if (!ImGui::GetCurrentContext()) return; // drawn only inside a GUI frame
    UiState& u = *app.ui;
    Session& s = app.session;
    // The request becomes `OpenPopup` here, at the ID level where `BeginPopup` looks for it, and
    // is dropped at once so that the popup is opened once and can be closed.
    if (u.soldier_menu_open) {
        ImGui::OpenPopup("##soldier");
        u.soldier_menu_open = false;
    }
    if (!ImGui::BeginPopup("##soldier")) return;
    const std::string name = u.soldier_menu_name;
    if (name.empty()) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    const Relation relation = relation_to(s, name);

    ImGui::TextDisabled("%s", name.c_str());
    ImGui::Separator();
    if (ImGui::MenuItem("ID card")) open_id_card(app, name);
    if (ImGui::MenuItem("Whisper")) start_whisper(u, name);
    // One friend item at most, matching how things stand. A blocked soldier gets none here, only
    // Unblock further down.
    switch (relation) {
    case Relation::none:
        if (ImGui::MenuItem("Add friend")) s.friend_action(proto::FriendOp::add, name);
        break;
    case Relation::friend_:
        if (ImGui::MenuItem("Remove friend")) s.friend_action(proto::FriendOp::remove, name);
        break;
    case Relation::asks_you:
        if (ImGui::MenuItem("Accept friend request")) s.friend_action(proto::FriendOp::accept, name);
        break;
    case Relation::you_asked:
        if (ImGui::MenuItem("Take back friend request"))
            s.friend_action(proto::FriendOp::cancel, name);
        break;
    case Relation::blocked: break;
    }
    // The room test comes before `sits_in_room`, which needs it. For a soldier already seated the
    // item is shown greyed.
    if (relation != Relation::blocked && s.room) {
        if (ImGui::MenuItem("Invite to room", nullptr, false, !sits_in_room(s, name)))
            s.room_invite(name);
    }
    // Shown only to a member whose rank may invite, and greyed when the soldier had a clan at the
    // time the menu was opened.
    if (s.clan && s.clan->member && clan_may_act(s.clan->my_rank, int(ClanOp::invite), 0)) {
        if (ImGui::MenuItem("Ask into clan", nullptr, false, u.soldier_menu_clan.empty()))
            s.clan_invite(name);
    }
    ImGui::Separator();
    if (relation == Relation::blocked) {
        if (ImGui::MenuItem("Unblock")) s.friend_action(proto::FriendOp::unblock, name);
    } else if (ImGui::MenuItem("Block")) {
        s.friend_action(proto::FriendOp::block, name);
    }
    // A report needs the soldier's id, so an id of 0 leaves the item out. Choosing it only fills
    // the menu state for the report window.
    if (u.soldier_menu_soldier != 0 && ImGui::MenuItem("Report...")) {
        u.report_open = true;
        u.report_soldier = u.soldier_menu_soldier;
        u.report_code_name = name;
    }
    ImGui::EndPopup();
}

} // namespace tln
