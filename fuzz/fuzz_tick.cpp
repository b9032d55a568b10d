// The server's own tick driven end to end: soldiers on loopback sockets join
// a started server (their peers put straight into the joined state with an
// account each, as the server tests do), leave and come back with the same
// account, and send a stream of lobby, room and match messages, well formed
// and not, while the clock moves on; the test arena is the server's map.
// After every tick the rooms, their seats, the peers and the matches must
// agree, and no room holds more players than its limit.
//
// Input: records of four bytes [op][soldier][a][b]. The op's low nibble
// picks what soldier (0..5) does, its high nibble how far the clock moves
// after the tick (10 ms and up, in steps of 100 ms); a and b are the
// message's arguments. Every record is one tick.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "eng/json.h"
#include "eng/log.h"
#include "eng/net/client.h"
#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"

namespace {

using tln::proto::Msg;

constexpr size_t soldiers_max = 6;
constexpr size_t records_max = 300; // keeps one input to a fraction of a second

void check(bool ok)
{
    if (!ok) abort();
}

void check_agree(const tlns::Server& server)
{
    for (const auto& [number, room] : server.rooms) {
        check(room->number == number);
        check(room->phase <= 2);
        check(room->phase == 0 || room->match != nullptr);
        bool host_seated = room->seats.empty();
        size_t playing = 0;
        for (const tlns::Room::Seat& seat : room->seats) {
            host_seated |= seat.link_id == room->host;
            playing += seat.team != 3;
            check(seat.team <= 3 && seat.slot < (seat.team == 2 ? 16 : 8));
            auto peer = server.peers.find(seat.link_id);
            check(peer != server.peers.end() && peer->second.room == number &&
                  peer->second.state == 5 && peer->second.channel == room->channel);
            for (const tlns::Room::Seat& other : room->seats) {
                if (&other == &seat) continue;
                check(other.link_id != seat.link_id);
                check(other.team != seat.team || other.slot != seat.slot);
            }
        }
        check(host_seated);
        check(playing <= room->settings.max_players);
        if (room->match)
            for (const auto& [id, player] : room->match->players)
                check(player.left || player.is_bot() || room->find_seat(id) != nullptr);
    }
    for (const auto& [id, peer] : server.peers) {
        check(peer.link_id == id && peer.state <= 5);
        if (peer.room) {
            auto room = server.rooms.find(peer.room);
            check(room != server.rooms.end() && room->second->find_seat(id) != nullptr);
        }
        if (peer.channel) check(server.find_channel(peer.channel) != nullptr);
    }
}

struct Soldier {
    std::unique_ptr<eng::net::Client> client;
    uint32_t link = 0;
};

class Rig {
public:
    Rig()
    {
        std::string error;
        check(server.start(tlns::test::test_server_options(dir), &error));
        const std::string& arena = tlns::test::shared_arena_folder();
        check(!arena.empty() && server.maps.set_folder(arena));
        check(server.maps.get_blocking("arena") != nullptr);
    }
    ~Rig() { server.shut_down(); }

    void step(double seconds)
    {
        server.tick(t);
        check_agree(server);
        eng::sleep_for(0.0002); // lets the datagrams cross
        for (Soldier& s : soldiers)
            if (s.client) {
                events.clear();
                s.client->poll(events, t);
                s.client->flush(t);
            }
        t += seconds;
    }

    void join(size_t i)
    {
        Soldier& s = soldiers[i];
        if (s.client) return;
        s.client = std::make_unique<eng::net::Client>();
        if (!s.client->connect({0x7F000001, server.host.socket.local_port},
                               tln::proto::protocol_version, t)) {
            s.client.reset();
            return;
        }
        const uint16_t port = s.client->socket.local_port;
        for (int k = 0; k < 200 && !s.link; ++k) {
            step(0.005);
            for (auto& [id, peer] : server.peers)
                if (peer.state == 0 && server.host.peer_address(id).port == port) s.link = id;
        }
        if (!s.link) {
            s.client.reset();
            return;
        }
        // The same soldier each time he comes back: his account stays his.
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = uint64_t(500 + i);
        doc["code_name"] = "soldier" + std::to_string(i);
        tlns::Peer& peer = server.peers[s.link];
        peer.state = 5;
        peer.account = &server.accounts.apply_profile(doc);
    }

    void leave(size_t i)
    {
        Soldier& s = soldiers[i];
        if (!s.client) return;
        s.client->disconnect("gone");
        s.client.reset();
        // The server hears of it within a few ticks; until then the old peer
        // stays, and a rejoin waits for it.
        for (int k = 0; k < 200 && server.peers.count(s.link); ++k)
            step(0.005);
        s.link = 0;
    }

    void send(size_t i, eng::net::Bytes message)
    {
        Soldier& s = soldiers[i];
        if (!s.client) return;
        s.client->send(std::move(message), true);
        s.client->flush(t);
    }

    tlns::test::TempFolder dir;
    tlns::Server server;
    Soldier soldiers[soldiers_max];
    std::vector<eng::net::Event> events;
    double t = 100.0;
};

tln::proto::RoomSettings settings_of(uint8_t a, uint8_t b)
{
    tln::proto::RoomSettings s;
    s.mode = uint8_t(a % 12);
    s.map = b & 0x80 ? "arena" : "allrandom";
    s.max_players = uint8_t(b % 17);
    s.observers = b & 1;
    s.join_in_progress = (b >> 1) & 1;
    s.bots = uint8_t((a >> 4) % 4);
    s.time_limit = 1;
    s.goal = 1;
    return s;
}

eng::net::Bytes match_message(uint8_t a, uint8_t b, const tlns::Server& server, uint32_t link)
{
    eng::Vec3 at{float(int(a) * 8 - 1000), float(b % 4) * 50, float(int(b) * 8 - 1000)};
    if (const tlns::Peer* peer = server.peers.count(link) ? &server.peers.at(link) : nullptr) {
        auto room = server.rooms.find(peer->room);
        if (room != server.rooms.end() && room->second->match) {
            auto p = room->second->match->players.find(link);
            if (p != room->second->match->players.end() && (a & 1)) {
                at = p->second.position; // from where he stands, as an honest client
                at.y += 150;
            }
        }
    }
    switch (b % 8) {
    case 0:
    case 1: {
        tln::proto::Input input;
        input.position = {at.x, 0, at.z};
        input.state = tln::proto::soldier_on_ground;
        input.slot = uint8_t(a % 6);
        return tln::proto::encode_input(input);
    }
    case 2: {
        tln::proto::Throw thrown;
        thrown.weapon = int16_t(a & 1 ? 51 : int16_t(a) - 1);
        thrown.start = at;
        thrown.velocity = {float(b) * 4, 300, float(a) * 4};
        return tln::proto::encode_throw(thrown);
    }
    case 3: {
        tln::proto::Shoot shoot;
        shoot.weapon = int16_t(a % 4 == 0 ? 51 : 1 + a % 40);
        shoot.origin = at;
        shoot.direction = {1, 0, 0};
        shoot.end = {at.x + float(b) * 4, 0, at.z};
        return tln::proto::encode_shoot(shoot);
    }
    case 4:
        return tln::proto::encode_radio({uint8_t(a % 4), uint8_t(b % 8)});
    case 5:
        return tln::proto::encode_empty(Msg::LoadDone);
    case 6:
        return tln::proto::encode_empty(Msg::LeaveMatch);
    default:
        return tln::proto::encode_byte_request(Msg::PickClass, a);
    }
}

} // namespace

// The arena's folder is written once, before the first input: under the
// fuzzer's instrumentation writing it takes seconds on a busy machine, which
// the first input's own time would otherwise carry.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    eng::set_log_sink([](int, const std::string&) {});
    check(!tlns::test::shared_arena_folder().empty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        eng::set_log_sink([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    Rig rig;
    for (size_t r = 0; r + 4 <= size && r / 4 < records_max; r += 4) {
        const uint8_t op = data[r], a = data[r + 2], b = data[r + 3];
        const size_t who = data[r + 1] % soldiers_max;
        const uint32_t link = rig.soldiers[who].link;
        switch (op & 0x0F) {
        case 0:
            rig.join(who);
            break;
        case 1:
            rig.leave(who);
            break;
        case 2:
            rig.send(who, {uint8_t(Msg::JoinChannel), uint8_t(a % 3 == 0 ? 11 : a % 14)});
            break;
        case 3:
            rig.send(who, tln::proto::encode_empty(Msg::LeaveChannel));
            break;
        case 4:
            rig.send(who, tln::proto::encode_create_room(settings_of(a, b)));
            break;
        case 5:
            rig.send(who, tln::proto::encode_join_room({uint16_t(1 + a % 4), "", uint8_t(b & 1)}));
            break;
        case 6:
            rig.send(who, tln::proto::encode_empty(Msg::QuickJoin));
            break;
        case 7:
            rig.send(who, tln::proto::encode_empty(Msg::LeaveRoom));
            break;
        case 8:
            rig.send(who, tln::proto::encode_byte_request(Msg::SetTeam, uint8_t(a % 5)));
            break;
        case 9:
            rig.send(who, tln::proto::encode_byte_request(Msg::SetReady, uint8_t(a & 1)));
            break;
        case 10:
            rig.send(who, tln::proto::encode_empty(Msg::StartMatch));
            break;
        case 11:
            rig.send(who, tln::proto::encode_change_room(settings_of(a, b)));
            break;
        case 12:
        case 13:
            rig.send(who, match_message(a, b, rig.server, link));
            break;
        case 14: {
            eng::net::Bytes kick{uint8_t(Msg::KickPlayer), 0, 0, 0, 0};
            const uint32_t target = rig.soldiers[a % soldiers_max].link;
            for (int k = 0; k < 4; ++k)
                kick[1 + k] = uint8_t(target >> (8 * k));
            rig.send(who, b & 1 ? kick : tln::proto::encode_empty(Msg::StartMatch));
            break;
        }
        default: {
            // A message of any id with what follows as its body.
            eng::net::Bytes raw{a};
            for (size_t k = r + 4; k < size && raw.size() < 1u + b % 24; ++k)
                raw.push_back(data[k]);
            rig.send(who, std::move(raw));
            break;
        }
        }
        rig.step(0.01 + 0.1 * (op >> 4));
    }
    return 0;
}
