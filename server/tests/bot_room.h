// A room of server bots watched by one scripted human on the observers'
// side: a server whose tick the test (or benchmark) drives, the test maps'
// data folder, the room made, the match started and loaded, and the
// recording read back once the match is over. Test code.
//
//   botarena   the arena (arena_fixture.h) closed by walls all round, with
//              the red spawns on the ledge above the ramp and in the street
//              south of the bridge, the blue ones in a pocket whose only way
//              out is the crouch tunnel (walled on both sides) and north-east
//              of the wall, so that bots going for the other side's spawns
//              climb the ramp, come down from the ledge and crouch through
//              the tunnel; its two bomb sites A and B make it a destroy map.
//   botlong    the long destroy map of bot_long_map.h, written beside it.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eng/json.h"
#include "eng/log.h"
#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "game/rules/recording.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/bot_long_map.h"
#include "server/tests/temp_folder.h"
#include "server/tests/test_options.h"
#include "server/tests/test_player.h"

namespace tlns::test {

inline cv::CollisionMesh bot_arena_mesh()
{
    ArenaMesh m;
    m.mesh = arena_mesh();
    // Nobody runs off the floor's edge.
    m.wall_z(-1000, -1000, 1000, 300);
    m.wall_z(1000, -1000, 1000, 300);
    m.wall_x(-1000, -1000, 1000, 300);
    m.wall_x(1000, -1000, 1000, 300);
    // The tunnel's sides, up to its ceiling, and the pocket behind it.
    m.wall_z(-900, 700, 900, 150);
    m.wall_z(-700, 700, 900, 150);
    m.wall_z(-900, 900, 1000, 300);
    m.wall_z(-700, 900, 1000, 300);
    return m.mesh;
}

inline const char* bot_arena_script()
{
    return R"(<World mission="destroy">
  <SpawnTeam_Red x="820" y="100" z="-820" yaw="270" name="red_ledge"/>
  <SpawnTeam_Red x="-600" y="0" z="-400" yaw="90" name="red_street"/>
  <SpawnTeam_Blue x="-800" y="0" z="950" yaw="180" name="blue_pocket"/>
  <SpawnTeam_Blue x="400" y="0" z="700" yaw="180" name="blue_north"/>
  <MissionObjectData type="bomb" file="bomb_a" x="-400" y="0" z="-400" sector="A"/>
  <MissionObjectData type="bomb" file="bomb_b" x="400" y="0" z="400" sector="B"/>
</World>
)";
}

// The bot arena with walls its navigation grid knows nothing of, so that
// bots whose paths lead through them run into them: one from the solid
// wall's north end to the glass wall (x 0, z 300..600), across the gap
// between them, and a V whose inner corner lies on the way from the red
// street spawn to the gap (its mouth toward the spawn), where a bot cannot
// slide off the wall it meets.
inline std::shared_ptr<const ServerMap> with_hidden_walls(const ServerMap& map)
{
    auto out = std::make_shared<ServerMap>(map);
    ArenaMesh m;
    m.mesh = bot_arena_mesh();
    m.wall_z(-5, 300, 600, 300);
    m.wall_z(5, 600, 300, 300);
    const auto wall = [&](float x0, float z0, float x1, float z1) {
        m.quad({x0, 0, z0}, {x0, 300, z0}, {x1, 300, z1}, {x1, 0, z1}, 8);
    };
    // Corner at (-420, -180); arms 220 cm long, each 45 degrees off the way.
    wall(-420, -180, -400, -400);
    wall(-420, -180, -640, -200);
    out->world.build(m.mesh.vertices, m.mesh.indices, m.mesh.layers);
    out->opaque.build(m.mesh.vertices, opaque_indices(m.mesh.indices, m.mesh.layers), {});
    return out;
}

// The arena's test folder plus the bot maps, written once per process.
inline const std::string& bot_arena_folder()
{
    static TempFolder folder;
    static const bool written = [] {
        if (!write_arena_folder(folder.path())) return false;
        std::vector<cvtest::FixtureFile> files;
        const std::string collision = bytes_text(cv::write_collision_file(bot_arena_mesh()));
        const std::string base = "cv_m_botarena\\cv_m_botarena";
        files.push_back({base + ".map", "MAP botarena"});
        files.push_back({base + ".xml", bot_arena_script()});
        files.push_back({base + "_c.cft", collision});
        return cvtest::write_plain_archive(folder.path() + "/area/a10.cvf", files) &&
               write_bot_long_map(folder.path());
    }();
    static const std::string path = written ? folder.path() : std::string();
    return path;
}

inline std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

struct BotRoomSetup {
    uint8_t mode = 1; // Team Deathmatch
    uint8_t goal = 40;
    uint8_t time_limit = 10;
    uint8_t bots = 15;
    uint8_t bot_level = 1;
    std::string map = "botarena";
    bool data_folder = true; // false: the server has no maps at all
    int64_t seed = 1234;
    double step_seconds = 0.025;
};

class BotRoom {
public:
    TempFolder dir;
    Server server;
    ServerRig rig{server};
    TestPlayer human;
    Room* room = nullptr;
    Match* match = nullptr; // null once the server has freed the finished match
    uint32_t human_id = 0;
    uint32_t match_id = 0;
    std::string error; // why open() failed

    ~BotRoom() { server.shut_down(); }

    // Up to the match being created, before the human has loaded; `before_load`
    // may change the match first (its map, say).
    bool open(const BotRoomSetup& setup, const std::function<void(Match&)>& before_load = {})
    {
        ServerOptions options = test_server_options(dir);
        options.recordings_dir = dir / "recordings";
        if (!server.start(options, &error)) return false;
        server.forced_match_seed = setup.seed;
        if (setup.data_folder) {
            if (bot_arena_folder().empty()) return fail("the test maps were not written");
            if (!server.maps.set_folder(bot_arena_folder())) return fail("no data folder");
            // Built before the match asks, so that every run gets its map in
            // the same tick.
            if (!server.maps.get_blocking(setup.map)) return fail("the map did not build");
        }
        rig.step_seconds = 0.01;
        if (!rig.hello(human)) return fail("no hello");
        Peer* peer = rig.peer_of(human);
        if (!peer) return fail("no peer");
        eng::json::Value doc(eng::json::Kind::object);
        doc["id"] = uint64_t(7001);
        doc["code_name"] = std::string("Watcher");
        peer->state = 5;
        peer->account = &server.accounts.apply_profile(doc);
        human_id = peer->link_id;
        server.enter_channel(*peer, 11);

        tln::proto::RoomSettings settings;
        settings.mode = setup.mode;
        settings.map = setup.map;
        settings.goal = setup.goal;
        settings.time_limit = setup.time_limit;
        settings.max_players = 16;
        settings.bots = setup.bots;
        settings.bot_level = setup.bot_level;
        settings.observers = 1;
        room = &server.make_room(*peer, settings);
        human.send(tln::proto::encode_byte_request(tln::proto::Msg::SetTeam, 3), rig.t);
        if (!rig.run_until([&] { return room->seats.size() == 1 && room->seats[0].team == 3; }))
            return fail("the human is no observer");
        human.send(tln::proto::encode_empty(tln::proto::Msg::StartMatch), rig.t);
        if (!rig.run_until([&] { return room->match != nullptr; })) return fail("no match");
        match = room->match.get();
        match_id = match->id;
        if (before_load) before_load(*match);
        human.send(tln::proto::encode_empty(tln::proto::Msg::LoadDone), rig.t);
        if (!rig.run_until([&] { return match->state == Match::State::playing; }))
            return fail("the match did not begin");
        rig.step_seconds = setup.step_seconds;
        return true;
    }

    // Steps `seconds` of the rig's clock, calling `each` after every step
    // while the match lives.
    void pass(double seconds, const std::function<void()>& each = {})
    {
        const double end = rig.t + seconds;
        while (rig.t < end) {
            step();
            if (each && match) each();
        }
    }
    // Steps until the match is over (at most `limit` s of the rig's clock),
    // then until the server has freed it, which closes the recording.
    bool play_out(double limit, const std::function<void()>& each = {})
    {
        const double end = rig.t + limit;
        while (match && match->state < Match::State::over && rig.t < end) {
            step();
            if (each && match) each();
        }
        if (!match || match->state < Match::State::over) return false;
        const double wait_end = rig.t + 30;
        while (match && rig.t < wait_end)
            step();
        return match == nullptr;
    }
    void step()
    {
        rig.step();
        if (room && !room->match) match = nullptr;
    }

    // Once the writer thread has written everything handed to it.
    std::vector<uint8_t> recording_bytes()
    {
        server.disk.finish();
        return file_bytes(server.replay_path(match_id));
    }
    bool recording(tln::RecordingHeader& header, std::vector<tln::RecordingEntry>& entries)
    {
        const std::vector<uint8_t> bytes = recording_bytes();
        bool complete = false;
        return tln::RecordingReader::load(bytes.data(), bytes.size(), header, entries, complete) &&
               complete;
    }

private:
    bool fail(const char* why)
    {
        error = why;
        return false;
    }
};

// A one-minute match of three bots on the fixture's "missile", as the
// server recorded it; empty when the room did not open or the match did
// not end within two minutes of play.
inline std::vector<uint8_t> missile_bots_recording()
{
    BotRoomSetup setup;
    setup.map = "missile";
    setup.bots = 3;
    setup.time_limit = 1;
    setup.goal = 200;
    BotRoom room;
    if (!room.open(setup) || !room.play_out(120.0)) return {};
    return room.recording_bytes();
}

} // namespace tlns::test
