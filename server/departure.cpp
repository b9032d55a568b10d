// What the tick does for the server's own bookkeeping: a peer whose link
// ended, a room whose match has just finished, and the countdown that makes
// a room's host start once every other soldier is ready.
//
// Server thread only.
#include <vector>

#include "eng/log.h"
#include "eng/text.h"
#include "server/server.h"

namespace tlns {
namespace {

constexpr double presence_timeout = 15.0;
constexpr double warning_before = 10.0;
// A limit this short leaves no room for a separate warning.
constexpr double warning_needs_limit_over = 12.0;

} // namespace

void Server::on_peer_left(uint32_t link_id)
{
    Peer* peer = find_peer(link_id);
    if (!peer) return;
    // The room first, so that a departing host hands the room on while his
    // record still exists.
    if (peer->room) leave_room(*peer, "");
    if (peer->channel) leave_channel(*peer);
    const Account* account = peer->account;
    if (!account) {
        peers.erase(link_id);
        return;
    }
    const uint64_t account_id = account->id;
    const std::string name = account->code_name;
    if (central.has_identity() && central.started()) {
        eng::json::Value entry(eng::json::Kind::object);
        entry["account"] = account_id;
        entry["gone"] = true;
        eng::json::Value players(eng::json::Kind::array);
        players.push_back(std::move(entry));
        eng::json::Value body(eng::json::Kind::object);
        body["players"] = std::move(players);
        central.post("/v1/server/presence", body, nullptr, presence_timeout);
    }
    peers.erase(link_id);
    eng::log_message(1, "Server: %s (#%llu) left", name.c_str(), (unsigned long long)account_id);
    // A second login of the same soldier still needs the record.
    if (!find_peer_of_account(account)) accounts.unload(account_id);
}

void Server::reopen_room(Room& room)
{
    const uint16_t number = room.number;
    room.phase = 0;
    if (room.seats.empty()) {
        if (find_room(number)) remove_room(number);
        return;
    }
    for (Room::Seat& seat : room.seats)
        seat.ready = 0;
    if (!room.closing) {
        send_room_state(room);
        send_room_summary(room);
        // The match changed every soldier's record.
        for (const Room::Seat& seat : room.seats)
            if (Peer* peer = find_peer(seat.link_id)) send_profile(*peer);
        return;
    }
    // Leaving may remove the room, so the walk goes over a copy and the room
    // is looked up again by its number.
    const std::vector<Room::Seat> seats = room.seats;
    for (const Room::Seat& seat : seats) {
        Peer* peer = find_peer(seat.link_id);
        if (!peer) continue;
        leave_room(*peer, "The channel was closed.");
        peer->channel = 0;
        send_channel_list(*peer);
    }
    if (find_room(number)) remove_room(number);
}

void Server::ready_countdown()
{
    const double limit = options.start_within;
    std::vector<uint32_t> too_slow;
    for (auto& [number, owned] : rooms) {
        Room& room = *owned;
        if (room.phase != 0 || room.seats.empty()) {
            room.all_ready_since = 0;
            continue;
        }
        size_t waiting = 0, ready = 0;
        for (const Room::Seat& seat : room.seats) {
            if (seat.link_id == room.host || seat.team == 3) continue;
            ++waiting;
            if (seat.ready == 1) ++ready;
        }
        if (waiting == 0 || ready != waiting) {
            room.all_ready_since = 0;
            continue;
        }
        if (room.all_ready_since == 0 || room.counted_host != room.host) {
            room.all_ready_since = clock;
            room.counted_host = room.host;
            room.warning_sent = false;
            notice(room.host, 0,
                   eng::format("Everyone is ready: start the game within %.0f seconds.", limit));
            continue;
        }
        const double left = limit - (clock - room.all_ready_since);
        if (left <= warning_before && limit > warning_needs_limit_over && !room.warning_sent) {
            room.warning_sent = true;
            notice(room.host, 2, "Ten seconds to start the game, or the room is handed on.");
        }
        if (left <= 0) too_slow.push_back(room.host);
    }
    if (too_slow.empty()) return;
    const std::string text = eng::format(
        "You have been kicked for failing to start the game within %.0f seconds after all Users "
        "were ready.",
        limit);
    for (uint32_t link_id : too_slow)
        if (Peer* peer = find_peer(link_id)) leave_room(*peer, text);
}

} // namespace tlns
