// [SECTION] The gate and the routing
// [SECTION] Loadout, equipment, refresh and the message of the day
// [SECTION] Staff answers, bans and the name check
// [SECTION] Following the ticket
//
// Nothing here answers malformed input: a wrong length, a failed decoder or a
// message outside its state is dropped without a word.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>

#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/proto/content.h"
#include "game/proto/framing.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/server_settings.h"
#include "game/proto/staff.h"
#include "game/rules/weapons.h"
#include "server/server.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// Routes each message by its first byte and the peer's `state`: Hello comes before any state test,
// Join counts in state 1, Ready and ContentRequest in state 4, and the rest need state 5 and an
// account. A joined peer's message first spends its budget, if its kind has one, then goes to the
// handler of its kind; kinds without a case go to the match in the peer's room. The handlers for
// loadout and equipment change the Account, mark it changed, then tell the peer and his room. Ban
// texts and the check for names that claim to be official are helpers for this and other code.
constexpr uint8_t id_of(Msg m)
{
    return uint8_t(m);
}

// The weapon slot that each of the six loadout places accepts; the last three places all take slot
// 3.
constexpr uint8_t loadout_slots[6] = {0, 1, 2, 3, 3, 3};
// Ids from these values up belong to pack content, which the account remembers by its code text
// and not by number.
constexpr uint16_t first_pack_weapon = 0x8000;
constexpr uint16_t first_pack_item = 0xC000;
constexpr uint8_t first_pack_force = 0x80;
constexpr uint8_t equip_pack_kind = 2;

// The budget a joined soldier's message spends, or null for one that has
// none (chat keeps its own limit; match starts have theirs).
Budget* budget_of(Peer& peer, Msg id)
{
    // The room, loadout and equipment messages share one budget, so alternating between them does
    // not allow more. The pointer leads into `peer` and lasts no longer than it.
    switch (id) {
    case Msg::JoinChannel:
    case Msg::LeaveChannel:
    case Msg::CreateRoom:
    case Msg::JoinRoom:
    case Msg::QuickJoin:
    case Msg::LeaveRoom:
    case Msg::ChangeRoom:
    case Msg::SetTeam:
    case Msg::SetReady:
    case Msg::SetLoadout:
    case Msg::Equip:
        return &peer.room_budget;
    case Msg::Radio:
        return &peer.radio_budget;
    case Msg::Throw:
        return &peer.throw_budget;
    default:
        return nullptr;
    }
}

} // namespace

// [SECTION] The gate and the routing

void Server::on_message(uint32_t link_id, const eng::net::Bytes& message, double time)
{
    // The first message of a link creates its record, even when that message is empty; later ones
    // find the same record.
    auto [it, fresh] = peers.try_emplace(link_id);
    Peer& peer = it->second;
    if (fresh) {
        peer.link_id = link_id;
        peer.address = host.peer_address(link_id).ip;
        peer.connected_at = time;
    }
    if (message.empty()) return;
    const uint8_t id = message[0];

    if (id == id_of(Msg::Hello)) {
        tln::proto::Hello hello;
        if (!tln::proto::decode_hello(message, hello)) return;
        if (hello.version != tln::proto::protocol_version) {
            // Flushed first: a link dropped at once would lose the text.
            send_message_refused(link_id, tln::proto::version_refusal(hello.version), true);
            host.flush(clock);
            host.drop_peer(link_id, "version");
            return;
        }
        // Nothing of the Hello is stored until its version has been accepted.
        peer.platform = hello.platform;
        peer.hello_value_1 = hello.client_value_1;
        peer.hello_value_2 = hello.client_value_2;
        accept_hello(peer);
        return;
    }
    // Before a Hello has been accepted, every other message ends here.
    if (peer.state == 0) return;

    if (id == id_of(Msg::Join)) {
        tln::proto::Join join;
        // A Join that comes in another state is dropped, so a ticket is not checked again once the
        // peer has moved on.
        if (tln::proto::decode_join(message, join) && peer.state == 1) check_ticket(peer, join);
        return;
    }

    if (peer.state == 4) {
        if (id == id_of(Msg::Ready)) {
            std::string digest;
            if (!tln::proto::decode_ready(message, digest)) return;
            // Compares the digest of what the client mounted with the server's own, so both sides
            // play with the same packs.
            if (digest == packs.digest)
                on_joined(peer);
            else
                kick(link_id, "Your game mounted another set of packs than this server's.");
        } else if (id == id_of(Msg::ContentRequest)) {
            tln::proto::ContentRequest request;
            if (tln::proto::decode_content_request(message, request))
                on_content_request(peer, request);
        }
        // Ends here for all other kinds too: in state 4 nothing may reach the code below, which
        // needs a joined soldier.
        return;
    }
    // The handlers below dereference `peer.account` without a test of their own; this line is what
    // makes that valid.
    if (peer.state != 5 || !peer.account) return;
    // The budget is spent before decoding, so a malformed message costs as much as a good one.
    if (Budget* budget = budget_of(peer, Msg(id)); budget && !budget->take(action_budget, time)) {
        ++budget_drops;
        return;
    }

    switch (Msg(id)) {
    case Msg::ListChannels:
    case Msg::JoinChannel:
    case Msg::LeaveChannel:
    case Msg::Chat:
        on_lobby_message(peer, id, message);
        return;
    case Msg::CreateRoom:
    case Msg::JoinRoom:
    case Msg::QuickJoin:
    case Msg::LeaveRoom:
    case Msg::ChangeRoom:
    case Msg::SetTeam:
    case Msg::SetReady:
    case Msg::KickPlayer:
    case Msg::StartMatch:
        on_room_message(peer, id, message);
        return;
    case Msg::SetLoadout:
        set_loadout(peer, message);
        return;
    case Msg::Equip:
        equip(peer, message);
        return;
    case Msg::Buy:
    case Msg::Request:
    case Msg::StaffShopSave:
    case Msg::SendGift:
        handle_shop(peer, id, message);
        return;
    case Msg::ReportPlayer:
    case Msg::CallVote:
    case Msg::CastVote:
    case Msg::StaffListReports:
    case Msg::StaffResolveReport:
    case Msg::StaffAction:
    case Msg::StaffFindAccount:
    case Msg::StaffEditAccount:
    case Msg::StaffListRecordings:
    case Msg::StaffRequestReplay:
        on_moderation(peer, id, message);
        return;
    case Msg::ChatPrefs:
    case Msg::RoomInvite:
    case Msg::RoomInviteAnswer:
        on_social(peer, id, message);
        return;
    case Msg::Join:
        return;
    case Msg::Refresh:
        refresh(peer, message, time);
        return;
    case Msg::ChannelEdit: {
        tln::proto::ChannelEdit edit;
        if (tln::proto::decode_channel_edit(message, edit)) apply_channel_edit(peer, edit);
        return;
    }
    case Msg::MotdEdit:
        motd_edit(peer, message);
        return;
    case Msg::GamesEdit: {
        tln::GamesConfig edit;
        if (tln::proto::decode_games_edit(message, edit)) apply_games_edit(peer, edit);
        return;
    }
    default:
        break;
    }
    // Everything else belongs to the match of the peer's room, if it has one.
    if (!peer.room) return;
    Room* room = find_room(peer.room);
    // A message that has no case above is dropped when no match is running in the room.
    if (room && room->match) match_message(*room->match, link_id, message, time);
}

// [SECTION] Loadout, equipment, refresh and the message of the day

void Server::set_loadout(Peer& peer, const eng::net::Bytes& message)
{
    tln::proto::SetLoadout set;
    // Defaults set before decoding, so any place the decoder leaves alone reads as empty and not
    // as an arbitrary id.
    set.force = 0;
    set.loadout.weapons.fill(tln::Loadout::empty);
    if (!tln::proto::decode_set_loadout(message, set)) return;
    Account& account = *peer.account;
    // The state before the change, kept to tell further down whether anything really differs.
    const std::array<std::string, 6> pack_loadout_was = account.pack_loadout;
    const std::string pack_force_was = account.pack_force;
    const tln::Loadout loadout_was = account.loadout;
    const uint8_t force_was = account.force;
    for (size_t i = 0; i < 6; ++i) {
        const uint16_t weapon = set.loadout.weapons[i];
        // A pack weapon is stored only if it is known, fits the place and is owned; 0x8003 in the
        // fifth place must be a slot 3 weapon. When a test fails, the earlier choice stays. A
        // lower id or the empty mark clears the place.
        if (weapon >= first_pack_weapon && weapon != tln::Loadout::empty) {
            const tln::WeaponInfo* w = tln::weapon_by_id(weapon);
            if (w && w->slot == loadout_slots[i] && account.owns_weapon(weapon))
                account.pack_loadout[i] = w->item_code;
        } else {
            account.pack_loadout[i].clear();
        }
    }
    // 0x81 is looked up as a pack force, while 0x05 and 0xFF both clear the choice. An unknown
    // force, or one not owned, leaves the earlier one.
    if (set.force >= first_pack_force && set.force != 0xFF) {
        const tln::pack::PackForce* f = tln::pack::registry_force(set.force);
        if (f && account.owns_force(set.force)) account.pack_force = f->code;
    } else {
        account.pack_force.clear();
    }
    // Must come before the comparison: `loadout` and `force` are compared too, and nothing above
    // writes them.
    account.refresh_pack_loadout(now());
    if (account.pack_loadout == pack_loadout_was && account.pack_force == pack_force_was &&
        account.loadout == loadout_was && account.force == force_was) {
        // Only the sender hears back: the room saw this loadout already.
        send_profile(peer);
        return;
    }
    accounts.mark_changed(account.id);
    send_profile(peer);
    if (Room* room = peer.room ? find_room(peer.room) : nullptr) send_room_state(*room);
}

void Server::equip(Peer& peer, const eng::net::Bytes& message)
{
    // Four bytes: message id, kind, then the item id with its low byte first, so 05 C0 is item
    // 0xC005.
    if (message.size() != 4 || message[1] != equip_pack_kind) return;
    const uint16_t item_id = uint16_t(message[2] | (message[3] << 8));
    if (item_id < first_pack_item) return;
    const tln::pack::PackItem* item = tln::pack::registry_item(item_id);
    Account& account = *peer.account;
    // The item must be known to the registry and be in the soldier's own inventory.
    if (!item || !account.find_item(item_id)) return;

    // Works as a switch: equipping an item already worn takes it off.
    auto worn = std::find(account.pack_parts.begin(), account.pack_parts.end(), item->code);
    if (worn != account.pack_parts.end()) {
        account.pack_parts.erase(worn);
    } else {
        // Empties the slot first, so that two items never share one.
        account.drop_equipped_in_slot(*item);
        account.pack_parts.push_back(item->code);
    }
    // The names in `pack_parts` are the record and the ids are rebuilt from them. A name the
    // registry does not know gives no id but stays in the list.
    account.drop_pack_item_ids();
    for (const std::string& name : account.pack_parts)
        if (const tln::pack::PackItem* p = tln::pack::registry_item_by_name(name))
            account.equipped.push_back(p->info.id);

    accounts.mark_changed(account.id);
    send_inventory(peer);
    if (Room* room = peer.room ? find_room(peer.room) : nullptr) send_room_state(*room);
}

void Server::refresh(Peer& peer, const eng::net::Bytes& message, double time)
{
    uint32_t revision = 0;
    if (!tln::proto::decode_refresh(message, revision)) return;
    // One refresh a second for each peer, unless the server is loopback only. A refused one does
    // not restart the wait: after one accepted at 10.0, 10.6 is dropped and 11.0 passes.
    if (time - peer.last_refresh_at < 1.0 && !options.loopback_only) return;
    peer.last_refresh_at = time;
    // Revision 0 always fetches; otherwise only a revision newer than the held one does. With 7
    // held, 8 fetches and 7 does not.
    if (revision == 0 || revision > peer.account->rev)
        fetch_profile(peer.link_id, peer.account->id, false);
}

void Server::motd_edit(Peer& peer, const eng::net::Bytes& message)
{
    std::string text;
    if (!tln::proto::decode_motd_edit(message, text)) return;
    const Account& account = *peer.account;
    // Either role is enough: a server role of 3 or more, or a global role of 2 or more.
    if (account.server_role < 3 && account.global_role < 2) {
        staff_result(peer.link_id, false,
                     "Only the Owner and Server Admins change the message of the day.");
        return;
    }
    const std::string cleaned = eng::clean_text(text, tln::proto::motd_max);
    // Checks the cleaned text, which is the one that will be shown. Accounts with a global role
    // may use the official words.
    if (name_claims_official(cleaned) && account.global_role == 0) {
        staff_result(peer.link_id, false, "The message of the day may not claim to be official.");
        return;
    }
    options.motd = cleaned;
    if (options.on_motd_changed) options.on_motd_changed(cleaned);
    log_staff_action(account, nullptr, "motd", "", cleaned);
    // Sent after the option is set and the action logged, so this heartbeat carries both the new
    // text and the log entry.
    heartbeat(true);
    staff_result(peer.link_id, true, "The message of the day is changed.");
}

// [SECTION] Staff answers, bans and the name check

void Server::staff_result(uint32_t link_id, bool ok, const std::string& text)
{
    tln::proto::StaffResult result{uint8_t(ok ? 1 : 0),
                                   text.substr(0, tln::proto::staff_result_text_max)};
    host.send(link_id, tln::proto::encode_staff_result(result), true);
}

std::string duration_text(uint64_t seconds)
{
    char text[48];
    // Whole units, rounded down: 90000 seconds give "1 day(s)" and 7199 give "1 hour(s)". Anything
    // under a minute still reads as 1 minute.
    if (seconds >= 86400)
        std::snprintf(text, sizeof text, "%llu day(s)", (unsigned long long)(seconds / 86400));
    else if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu hour(s)", (unsigned long long)(seconds / 3600));
    else
        std::snprintf(text, sizeof text, "%llu minute(s)",
                      (unsigned long long)std::max<uint64_t>(seconds / 60, 1));
    return text;
}

std::string Server::ban_text(Account& account)
{
    // An empty answer means not banned. Zero stands for no ban, and the largest 64-bit value for
    // one without end.
    if (account.banned_until == 0) return {};
    const int64_t wall = now();
    const bool forever = account.banned_until == UINT64_MAX;
    // A negative time keeps the ban in force: cast to unsigned it would be huge and make every
    // timed ban look expired.
    if (forever || (wall < 0 || account.banned_until > uint64_t(wall))) {
        std::string text = "You are banned from this server ";
        text += forever ? std::string("for good")
                        : "for another " + duration_text(account.banned_until - uint64_t(wall));
        text += account.ban_reason.empty() ? std::string(".") : ": " + account.ban_reason;
        return text;
    }
    // A ban that has run out is lifted here, when it is asked about, and the account marked as
    // changed; that is why the account is not const.
    account.banned_until = 0;
    account.ban_reason.clear();
    accounts.mark_changed(account.id);
    return {};
}

bool name_claims_official(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (char c : text) {
        // Separators are skipped and case is folded, so "Of-Fi cial" becomes "official" before the
        // search.
        if (c == ' ' || c == '\t' || c == '-' || c == '.' || c == '_') continue;
        // The cast matters: tolower is undefined for the negative values a plain char can hold.
        folded.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    // Matches inside longer words as well, so "unofficial" counts as a claim too.
    for (const char* word : {"official", "quillon", "tessaline"})
        if (folded.find(word) != std::string::npos) return true;
    return false;
}

// [SECTION] Following the ticket

void Server::follow_ticket_intent(Peer& peer)
{
    // A friend id of 0 means the ticket names nobody to follow.
    if (peer.ticket.friend_id) join_friend(peer, peer.ticket.friend_id);
}

} // namespace tlns
