// [SECTION] Hello and the ticket
// [SECTION] The profile request
// [SECTION] Limits, manifest and joining
// [SECTION] Profile and Inventory
//
// A peer goes 0 -> 1 -> 2 -> 4 -> 5. Nothing here blocks: the profile comes
// back through a later tick's poll of the central-service link.
#include <algorithm>
#include <cstdio>

#include "eng/log.h"
#include "game/pack/registry.h"
#include "game/proto/content.h"
#include "game/proto/join.h"
#include "game/rules/forces.h"
#include "game/rules/name_tables.h"
#include "game/rules/ranks.h"
#include "game/rules/weapons.h"
#include "server/server.h"

namespace tlns {
namespace {

// Takes a connecting peer from the server's first answer to a seat in the game. check_ticket vets
// the signed ticket and asks the central service for the profile; the reply lands in
// on_profile_reply, which binds the account to the peer and hands over to admit for bans, limits
// and free seats. on_joined then sends the opening state. The same profile path also serves later
// refreshes, told apart by `first`: a refresh resends the data and runs no admission test.
// peer.state records how far a peer has come.
constexpr double profile_timeout = 15.0;
constexpr int64_t ticket_leeway = 60;
// Must stay longer than ticket_leeway, or a nonce could be forgotten while its ticket still
// passes. With an expiry of 1000 the ticket is refused from 1061 on, and its nonce is erased from
// 1121 on.
constexpr int64_t used_ticket_keep = 120;

// Counts just the peers in state 5, so one still waiting for its profile or in state 4 takes no
// seat here. The result saturates at 0xFFFF instead of wrapping to a small number.
uint16_t joined_count(const std::unordered_map<uint32_t, Peer>& peers)
{
    size_t n = 0;
    for (const auto& [id, p] : peers)
        if (p.state == 5 && p.account) ++n;
    return uint16_t(std::min<size_t>(n, 0xFFFF));
}

bool is_staff(const Account& a)
{
    return a.global_role != 0 || a.server_role != 0;
}

// Seconds left of an expiry: all bits for never, 0 once past.
uint32_t seconds_left(uint64_t expires, int64_t now)
{
    if (expires == 0) return tln::proto::held_for_good;
    if (now < 0 || expires <= uint64_t(now)) return 0;
    // Capped one below all bits, so a very distant expiry cannot read as held for good. An expiry
    // of 1000 at time 940 gives 60.
    return uint32_t(std::min<uint64_t>(expires - uint64_t(now), 0xFFFFFFFEu));
}

} // namespace

// [SECTION] Hello and the ticket

void Server::accept_hello(Peer& peer)
{
    tln::proto::ServerInfo info;
    info.id = options.server_id;
    info.name = options.name;
    info.motd = options.motd;
    // Clamped before the narrowing cast: a tier of 300 is sent as 255, where a bare cast would
    // give 44.
    info.tier = uint8_t(std::clamp(tier, 0, 255));
    info.this_pc = options.this_pc ? 1 : 0;
    info.min_rank = uint8_t(std::clamp(options.min_rank, 0, 255));
    info.max_rank = tln::proto::server_info_max_rank(options.max_rank);
    info.min_kd = options.min_kd;
    info.manifest = packs.digest;
    info.pack_bytes = uint32_t(std::min<uint64_t>(packs.total_bytes(), 0xFFFFFFFFu));
    info.reserved = 1;
    info.players = joined_count(peers);
    info.slots = uint16_t(std::min<uint32_t>(options.slots, 0xFFFF));
    host.send(peer.link_id, tln::proto::encode_server_info(info), true);
    peer.state = 1;
}

void Server::check_ticket(Peer& peer, const tln::proto::Join& join)
{
    const uint32_t link = peer.link_id;
    tln::Ticket ticket;
    std::string reason;
    if (!tln::check_ticket(join.ticket, ticket, &reason)) {
        kick(link, "That ticket is not Quillon's (" + reason + ").");
        return;
    }
    if (ticket.sid != options.server_id) {
        kick(link, "That ticket is for another server.");
        return;
    }
    // The ticket's times are unsigned and may be anything the signer wrote,
    // so the leeway is added only where it cannot wrap.
    const uint64_t wall = uint64_t(std::max<int64_t>(now(), 0));
    // With an expiry of 1000 the ticket still passes at 1060 and is refused at 1061.
    if (ticket.exp < UINT64_MAX - ticket_leeway && wall > ticket.exp + ticket_leeway) {
        kick(link, "That ticket has run out: join again.");
        return;
    }
    if (ticket.iat > wall + ticket_leeway) {
        kick(link, "That ticket is from the future: is this server's clock right?");
        return;
    }
    // A nonce is good for one entry. The lookup comes after the time checks, so a ticket refused
    // by those is never entered in used_tickets.
    if (used_tickets.count(ticket.nonce)) {
        kick(link, "That ticket has been used already.");
        return;
    }
    // Entered before the password test, so a refused ticket is spent too.
    used_tickets.emplace(ticket.nonce, ticket.exp);
    // A ticket with a nonzero grole gets in without the password. Anyone else who mistypes it
    // needs a fresh ticket for the next try.
    if (!options.password.empty() && join.password != options.password && ticket.grole == 0) {
        kick(link, join.password.empty() ? "This server is private: it needs its password."
                                         : "That is not this server's password.");
        return;
    }
    peer.ticket = ticket;
    peer.state = 2;

    // The ids are gathered first and the peers dropped afterwards, so that dropping cannot disturb
    // the walk over peers.
    std::vector<uint32_t> others;
    for (const auto& [id, p] : peers) {
        if (id == link) continue;
        // Two tests, because a peer whose profile is still on its way has no account yet and can
        // be matched by its ticket alone.
        if ((p.account && p.account->id == ticket.aid) || (p.state >= 2 && p.ticket.aid == ticket.aid))
            others.push_back(id);
    }
    // The flush between notice and drop gives the message a chance to leave before the link is
    // gone.
    for (uint32_t id : others) {
        notice(id, 3, "Your account joined this server somewhere else.");
        host.flush(clock);
        host.drop_peer(id, "signed in elsewhere");
    }

    if (central.started() && central.has_identity())
        fetch_profile(link, ticket.aid, true);
    else
        kick(link, "This server cannot reach Quillon's services: try again shortly.");
}

// [SECTION] The profile request

void Server::fetch_profile(uint32_t link_id, uint64_t account_id, bool first)
{
    if (Peer* peer = find_peer(link_id)) peer->profile_asked_at = clock;
    eng::json::Value body(eng::json::Kind::object);
    body["account"] = account_id;
    // The callback carries ids and no Peer pointer, since the peer may be gone by the time the
    // reply arrives.
    central.post(
        "/v1/server/profile", body,
        [this, link_id, account_id, first](const QuasReply& reply) {
            on_profile_reply(link_id, account_id, first, reply);
        },
        profile_timeout);
}

void Server::on_profile_reply(uint32_t link_id, uint64_t account_id, bool first,
                              const QuasReply& reply)
{
    Peer* peer = find_peer(link_id);
    if (!peer) return;
    // A failed refresh leaves the peer playing with the account he has. A failed first request
    // ends the join: statuses 1 to 499 show the service's own error text, 0 and 500 upwards the
    // general one.
    if (!reply.ok()) {
        if (!first) return;
        if (reply.status >= 1 && reply.status <= 499)
            kick(link_id, reply.error);
        else
            kick(link_id, "Quillon's services are down; try again shortly.");
        return;
    }
    // A reply about another soldier, or no document at all, changes nothing.
    if (reply.json.kind != eng::json::Kind::object || account_id == 0 ||
        reply.json.find("id").as_uint(0) != account_id)
        return;
    Account& account = accounts.apply_profile(reply.json);
    // The ticket can raise the role at the first profile, to 3 at most: a grole of 5 on an account
    // with role 0 gives 3.
    if (first && peer->ticket.grole > account.global_role)
        account.global_role = std::min<uint8_t>(peer->ticket.grole, 3);
    // This ban spares nobody, whereas the one tested in admit passes over accounts with a nonzero
    // global_role.
    if (first && reply.json.find("banned").as_bool(false)) {
        kick(link_id, "This account is banned by Tessaline Staff.");
        return;
    }
    // The peer borrows the record held by accounts, so it must stay at this address for as long as
    // the peer points to it.
    peer->account = &account;
    if (first) {
        admit(*peer);
        return;
    }
    send_profile(*peer);
    send_inventory(*peer);
    if (peer->room)
        if (Room* room = find_room(peer->room)) send_room_state(*room);
    if (peer->channel) announce_lobby_user(*peer);
}

// [SECTION] Limits, manifest and joining

std::string Server::admission_refusal(const Account& account) const
{
    // An empty string means admitted. Staff of either kind skip the rank and K/D limits
    // altogether.
    if (is_staff(account)) return {};
    const int rank = tln::rank_for_xp(account.xp);
    char text[160];
    if (rank < options.min_rank) {
        std::snprintf(text, sizeof text, "This server is for soldiers of %s and above.",
                      tln::rank_name(options.min_rank));
        return text;
    }
    if (rank > options.max_rank) {
        std::snprintf(text, sizeof text, "This server is for soldiers up to %s.",
                      tln::rank_name(options.max_rank));
        return text;
    }
    if (options.min_kd > 0) {
        // No deaths count as one, which avoids dividing by zero: 7 kills and 0 deaths make 7.0.
        const float kd = float(account.kills) / float(account.deaths ? account.deaths : 1);
        if (kd < options.min_kd) {
            std::snprintf(text, sizeof text, "This server needs a K/D of %.1f or more.",
                          double(options.min_kd));
            return text;
        }
    }
    return {};
}

void Server::admit(Peer& peer)
{
    Account& account = *peer.account;
    const std::string ban = ban_text(account);
    // Narrower than is_staff: a server_role alone does not lift a ban, though it does pass the
    // limits and the seat count below.
    if (!ban.empty() && account.global_role == 0) {
        kick(peer.link_id, ban);
        return;
    }
    const std::string refusal = admission_refusal(account);
    if (!refusal.empty()) {
        kick(peer.link_id, refusal);
        return;
    }
    // This peer is not in state 5 yet, so the count leaves him out. With 16 slots he gets in while
    // 15 have joined; at 16 only staff do.
    if (joined_count(peers) < options.slots || is_staff(account)) {
        peer.state = 4;
        send_manifest(peer);
    } else {
        kick(peer.link_id, "This server is full.");
    }
}

void Server::on_joined(Peer& peer)
{
    peer.state = 5;
    tln::proto::Welcome welcome;
    welcome.id = int32_t(peer.link_id);
    welcome.server_name = options.name;
    welcome.motd = options.motd;
    host.send(peer.link_id, tln::proto::encode_welcome(welcome), true);
    send_shop_state(peer);
    send_profile(peer);
    send_inventory(peer);
    send_channel_list(peer);
    peer.presence_text.clear();
    peer.presence_sent = false;
    if (peer.account) {
        const Account& a = *peer.account;
        eng::log_message(1, "Server: %s (#%llu, %s) joined from %s", a.code_name.c_str(),
                      (unsigned long long)a.id, tln::global_staff_title(a.global_role),
                      tln::platform_name(peer.platform));
    }
    follow_ticket_intent(peer);
}

void Server::expire_used_tickets()
{
    const int64_t wall = now();
    // The loop header has no increment because erase already returns the next entry.
    for (auto it = used_tickets.begin(); it != used_tickets.end();) {
        // u64 + 120 cannot be compared signed; an expiry that near the top
        // of the range is kept, as it never lies in the past.
        const bool past = it->second < uint64_t(INT64_MAX) - used_ticket_keep &&
                          int64_t(it->second) + used_ticket_keep < wall;
        it = past ? used_tickets.erase(it) : std::next(it);
    }
}

// [SECTION] Profile and Inventory

void Server::send_profile(Peer& peer)
{
    if (!peer.account) return;
    host.send(peer.link_id, tln::proto::encode_profile(peer.account->to_profile()), true);
}

// Expiries go out as seconds left at `now`, not as absolute times, so both calls for one peer may
// differ although the account has not changed.
tln::proto::Inventory inventory_of(const Account& a, int64_t now)
{
    tln::proto::Inventory inv;
    // Ids without an entry in the weapon table are left out of the message but stay in the
    // account.
    for (uint16_t id : a.weapons)
        if (tln::weapon_by_id(id)) inv.weapons.push_back(id);
    for (const tln::ForceInfo& f : tln::forces())
        if (a.owns_force(uint8_t(f.id))) inv.forces.push_back(uint16_t(f.id));
    // Ids from 0x80 up are taken straight from the account's list, with no look at the forces
    // table.
    for (uint8_t id : a.forces)
        if (id >= 0x80) inv.forces.push_back(id);
    for (const Account::Item& item : a.items)
        inv.items.push_back({item.id, seconds_left(item.expires, now), item.uses});
    inv.equipped = a.equipped;
    // State can exist for a weapon that is not owned or not in the table; such entries send no
    // term.
    for (const auto& [id, state] : a.weapon_state)
        if (tln::weapon_by_id(id) && a.owns_weapon(id))
            inv.weapon_terms.push_back({id, seconds_left(state.expires, now), a.item_condition(id)});
    // Pack wares are stored by name and resolved to the registry's id here. Those without an
    // expiry or a registered weapon send no term.
    for (const Account::PackWare& ware : a.pack_wares)
        if (ware.expires != 0)
            if (const tln::WeaponInfo* w = tln::pack::registry_weapon_by_name(ware.name))
                inv.weapon_terms.push_back({w->id, seconds_left(ware.expires, now), 100});
    for (const auto& [id, expires] : a.force_expiry)
        inv.force_terms.push_back({id, seconds_left(expires, now), 0});
    for (const Account::Item& spray : a.sprays)
        inv.sprays.push_back({spray.id, seconds_left(spray.expires, now), 0});
    inv.spray = a.spray;
    inv.coins = a.coins;
    for (const Account::Gift& g : a.gifts)
        inv.gifts.push_back({g.id, uint8_t(g.kind), g.ware, g.days, g.from});
    std::copy(a.horror.begin(), a.horror.end(), inv.horror);
    for (const auto& [id, count] : a.bags)
        if (count != 0) inv.bags.push_back({id, tln::proto::held_for_good, count});
    return inv;
}

void Server::send_inventory(Peer& peer)
{
    if (!peer.account) return;
    host.send(peer.link_id, tln::proto::encode_inventory(inventory_of(*peer.account, now())), true);
}

} // namespace tlns
