// The server's message dispatcher fed random messages from random peers in
// random admission states, without sockets or the central service: no
// message may crash it, peers keep a state the admission defines, rooms
// keep their seats, slots and host consistent, and a pack download always
// names an offered pack within its size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "eng/json.h"
#include "game/rules/channels.h"
#include "server/server.h"

namespace {

void check(bool ok)
{
    if (!ok) abort();
}

void check_rooms(const tlns::Server& server)
{
    for (const auto& [number, room] : server.rooms) {
        check(room->number == number);
        bool host_seated = room->seats.empty();
        for (const tlns::Room::Seat& seat : room->seats) {
            host_seated |= seat.link_id == room->host;
            check(seat.team <= 3 && seat.slot < (seat.team == 2 ? 16 : 8));
            auto peer = server.peers.find(seat.link_id);
            check(peer != server.peers.end() && peer->second.room == number);
            for (const tlns::Room::Seat& other : room->seats) {
                if (&other == &seat) continue;
                check(other.link_id != seat.link_id);
                check(other.team != seat.team || other.slot != seat.slot);
            }
        }
        check(host_seated);
    }
    for (const auto& [id, peer] : server.peers)
        if (peer.room) {
            auto room = server.rooms.find(peer.room);
            check(room != server.rooms.end() && room->second->find_seat(id) != nullptr);
        }
}

} // namespace

// Records of [peer][state][length][length bytes of message]; a state byte
// below 6 puts the peer in that state first (5 with an account named "p"
// and the link).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tlns::Server* server = [] {
        auto* s = new tlns::Server();
        s->options.loopback_only = false;
        s->options.recordings_dir.clear(); // the matches it starts write no files
        // One offered pack, so that requests can start downloads for the
        // sending pass to cut; its digest is 64 'a's.
        tlns::PackEntry pack;
        pack.id = "fuzz";
        pack.sha256 = std::string(64, 'a');
        pack.size = 100000;
        pack.bytes.assign(pack.size, 1);
        s->packs.entries.push_back(std::move(pack));
        return s;
    }();
    server->rooms.clear();
    server->peers.clear();
    // The thirteen channels, so that peers can enter them and make rooms.
    if (server->channels.empty()) server->channels = tln::default_channels();
    server->accounts.records.clear();
    server->accounts.reports.clear();
    server->staff_log.items.clear();
    server->used_tickets.clear();
    server->options.motd = "m";
    double t = 10.0;
    size_t i = 0;
    while (i + 3 <= size) {
        const uint32_t link = 1 + data[i] % 8;
        const uint8_t state = data[i + 1];
        const size_t length = data[i + 2];
        i += 3;
        if (i + length > size) break;
        if (state < 6 && state != 3) {
            tlns::Peer& peer = server->peers[link];
            peer.link_id = link;
            peer.state = state;
            if (state == 5 && !peer.account) {
                eng::json::Value doc(eng::json::Kind::object);
                doc["id"] = 100 + link;
                doc["code_name"] = "p" + std::to_string(link);
                peer.account = &server->accounts.apply_profile(doc);
                // Links 1 and 5 play, the others hold each server role in
                // turn, so that reports and staff messages are reached too.
                peer.account->server_role = uint8_t((link - 1) % 4);
            }
        }
        server->clock = t;
        server->on_message(link, eng::net::Bytes(data + i, data + i + length), t);
        i += length;
        server->pump_pack_downloads(t);
        t += 0.25;
        for (const auto& [id, peer] : server->peers) {
            check(peer.state <= 5 && peer.state != 3 && peer.link_id == id);
            if (peer.pack_download) {
                const tlns::PackEntry* entry = server->packs.find(peer.pack_download->pack);
                check(entry && peer.pack_download->offset <= entry->size);
            }
        }
        check_rooms(*server);
    }
    return 0;
}
