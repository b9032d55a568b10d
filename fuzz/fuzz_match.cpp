// A match fed random messages by random players, without sockets, with or
// without a map of one wall:
// no message may crash it, grow it without bound or break what a player's
// record promises (a held slot of at most 5, at most 4 pending throws, an
// aim history of one second).
//
// Input: a head byte (mode in the low nibble, teams of the six soldiers in
// the bits above), then records of [player][state][length][length bytes];
// players 1..6 are seated, 7 and 8 are not. The state byte sets the match's
// state (low 2 bits), whether the sender lives (bit 2), whether he spawned
// long ago (bit 3), whether a server map stands (bit 4: one wall) and how
// far the clock moves (the high 3 bits).
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "eng/json.h"
#include "eng/vec3.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/maps/server_map.h"

namespace {

void check(bool ok)
{
    if (!ok) abort();
}

std::shared_ptr<const tlns::ServerMap> one_wall()
{
    auto map = std::make_shared<tlns::ServerMap>();
    const eng::Vec3 v[] = {{100, 0, -500}, {100, 400, -500}, {100, 400, 500},  {100, 0, 500},
                           {130, 0, 500},  {130, 400, 500},  {130, 400, -500}, {130, 0, -500}};
    const uint32_t idx[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    map->world.build(v, idx, {});
    map->opaque.build(v, idx, {});
    return map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tlns::Server* server = new tlns::Server();
    static const std::shared_ptr<const tlns::ServerMap> wall = one_wall();
    if (size < 1) return 0;
    server->peers.clear();
    server->rooms.clear();
    server->accounts.records.clear();

    auto room = std::make_unique<tlns::Room>();
    room->number = 1;
    room->settings.mode = uint8_t(data[0] & 0x0F);
    room->settings.map = "fuzz";
    for (uint32_t link = 1; link <= 8; ++link) {
        tlns::Peer& peer = server->peers[link];
        peer.link_id = link;
        peer.state = 5;
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = 100 + link;
        doc["code_name"] = "p" + std::to_string(link);
        peer.account = &server->accounts.apply_profile(doc);
        if (link > 6) continue;
        peer.room = 1;
        tlns::Room::Seat seat;
        seat.link_id = link;
        seat.team = uint8_t((data[0] >> (4 + link % 4)) & 1) | (link == 6 ? 2 : 0);
        seat.slot = uint8_t(link);
        room->seats.push_back(seat);
    }
    tlns::Room& r = *room;
    server->rooms[1] = std::move(room);
    r.match = std::make_shared<tlns::Match>(*server, r, "fuzz");
    tlns::Match& match = *r.match;
    const size_t players = match.players.size();
    check(players == 6);

    double t = 100.0;
    size_t i = 1;
    while (i + 3 <= size) {
        const uint32_t link = 1 + data[i] % 8;
        const uint8_t state = data[i + 1];
        const size_t length = data[i + 2];
        i += 3;
        if (i + length > size) break;
        match.state = tlns::Match::State(state & 3);
        match.map = (state & 0x10) ? wall : nullptr;
        if (tlns::MatchPlayer* p = match.find_player(link)) {
            p->alive = (state >> 2) & 1;
            if (p->alive && p->health <= 0) p->health = 100;
            p->spawned_at = (state & 8) ? t - 10 : t;
        }
        t += double(state >> 5) * 0.05;
        match.on_message(link, data + i, length, t);
        i += length;

        check(match.players.size() == players);
        for (const auto& [id, p] : match.players) {
            check(p.id == id);
            check(p.held <= 5);
            check(p.throws.size() <= tlns::throws_max);
            check(p.aim_history.empty() ||
                  p.aim_history.back().time - p.aim_history.front().time <= 1.0);
        }
    }
    r.match.reset();
    return 0;
}
