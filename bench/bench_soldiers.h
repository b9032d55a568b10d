// A started server with n scripted soldiers joined to channel 11, each
// dressed in five worn parts of his force, for the benchmarks of what the
// server sends a room or a lobby. Clients are real loopback links; `settle`
// lets them acknowledge, outside the timing, so the reliable queues stay as
// short as in play.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_server.h"
#include "eng/net/client.h"
#include "game/rules/items.h"
#include "server/server.h"

namespace benchrig {

inline constexpr uint32_t kLoopback = 0x7F000001;

struct SoldierRig {
    std::string folder;
    tlns::Server server;
    std::vector<std::unique_ptr<eng::net::Client>> clients;
    std::deque<tlns::Account> accounts;
    std::vector<uint32_t> links;
    double t = 100.0;

    ~SoldierRig()
    {
        server.shut_down();
        std::filesystem::remove_all(folder);
    }

    // Starts the server and joins n soldiers to channel 11; false when that
    // failed. `name` names the server's folder.
    bool start(size_t n, const std::string& name)
    {
        if (!server.start(bench_server_options(name + std::to_string(n) + "-", folder)))
            return false;
        const uint16_t port = server.host.socket.local_port;
        for (size_t i = 0; i < n; ++i) {
            clients.push_back(std::make_unique<eng::net::Client>());
            clients.back()->connect({kLoopback, port}, tln::proto::protocol_version, t);
        }
        for (int round = 0; round < 4000 && server.peers.size() < n; ++round) {
            t += 0.01;
            pump();
            server.tick(t);
        }
        if (server.peers.size() != n) return false;
        for (auto& [id, peer] : server.peers) {
            tlns::Account& a = accounts.emplace_back();
            a.id = 7000 + accounts.size();
            a.code_name = "Soldier" + std::to_string(accounts.size());
            a.clan_name = "Clan" + std::to_string(accounts.size() % 7);
            a.xp = 50000;
            a.force = 1;
            // Five worn parts of the soldier's force, as a dressed soldier has.
            for (const tln::ItemInfo& item : tln::items()) {
                if (item.usable || item.force != a.force || a.equipped.size() == 5) continue;
                a.items.push_back({item.id, 0, 0});
                a.equipped.push_back(item.id);
            }
            peer.state = 5;
            peer.account = &a;
            peer.channel = 11;
            links.push_back(id);
        }
        return true;
    }
    void pump()
    {
        std::vector<eng::net::Event> events;
        for (auto& c : clients) {
            events.clear();
            c->poll(events, t);
            c->flush(t);
        }
    }
    // Sends what the server queued and lets the clients acknowledge it.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            t += 0.005;
            server.host.flush(t);
            pump();
            std::vector<eng::net::Event> events;
            server.host.poll(events, t);
        }
    }
    tlns::Room& full_room()
    {
        tln::proto::RoomSettings settings;
        settings.mode = 1;
        settings.max_players = 16;
        auto room = std::make_unique<tlns::Room>();
        room->number = 1;
        room->channel = 11;
        room->settings = settings;
        room->host = links[0];
        for (uint32_t id : links) {
            room->seats.push_back({id, 0, 0, 1});
            room->place_in_team(room->seats.back(), room->count_team(1) < room->count_team(0) ? 1 : 0);
            server.peers[id].room = 1;
        }
        tlns::Room& made = *room;
        server.rooms.emplace(1, std::move(room));
        return made;
    }
};

} // namespace benchrig
