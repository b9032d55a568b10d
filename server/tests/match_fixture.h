// A match of a server that is not started, for the rules of kills, spawns,
// broadcasts and the recording: players are put into the record by hand,
// the server clock is set by the test, and what the match broadcast is read
// back from its recording. Messages to players go nowhere (no peer has a
// link), which the tests of delivery cover over loopback instead.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "eng/files.h"
#include "game/proto/framing.h"
#include "game/rules/recording.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/server.h"
#include "server/tests/temp_folder.h"

namespace tlns::test {

inline uint16_t weapon_id(const char* code)
{
    const tln::WeaponInfo* w = tln::weapon_by_code(code);
    return w ? w->id : tln::no_weapon;
}

// Every message of the recording file at `path`, as far as it could be read.
inline std::vector<tln::RecordingEntry> read_recording(const std::string& path)
{
    const std::vector<uint8_t> bytes = eng::fs::read_file(path).value_or(std::vector<uint8_t>{});
    std::vector<tln::RecordingEntry> entries;
    tln::RecordingHeader header;
    bool complete = false;
    tln::RecordingReader::load(bytes.data(), bytes.size(), header, entries, complete);
    return entries;
}

class MatchRig {
public:
    TempFolder dir;
    Server server;
    Room room;
    std::unique_ptr<Match> match;
    std::string recording_path;

    explicit MatchRig(uint8_t mode)
    {
        server.options.recordings_dir = dir / "recordings";
        room.number = 1;
        room.settings.mode = mode;
        match = std::make_unique<Match>(server, room, "arena");
        server.clock = 100.0;
        recording_path = dir / "match.replay";
        tln::RecordingHeader header;
        header.version = 24;
        header.match_id = match->id;
        match->recording.open(&server.disk, match->id, recording_path, header);
        match->recording.begin();
        match->recording_started_at = 100.0;
        match->last_flush_at = 100.0;
        match->state = Match::State::playing;
    }

    // A loaded, living soldier carrying the default weapons.
    MatchPlayer& add(uint32_t id, uint8_t team)
    {
        MatchPlayer& p = match->players[id];
        p.id = id;
        p.account_id = 5000 + id;
        p.name = "soldier" + std::to_string(id);
        p.team = team;
        p.loaded = 1;
        p.alive = 1;
        p.health = 100;
        p.owned_loadout = tln::Loadout::unpack(tln::default_loadout());
        p.loadout = p.owned_loadout;
        return p;
    }

    // Closes the recording and reads back every message it got.
    std::vector<tln::RecordingEntry> recorded()
    {
        match->recording.close();
        server.disk.finish();
        return read_recording(recording_path);
    }
    std::vector<std::vector<uint8_t>> recorded(tln::proto::Msg id)
    {
        std::vector<std::vector<uint8_t>> out;
        for (tln::RecordingEntry& e : recorded())
            if (!e.message.empty() && e.message[0] == uint8_t(id)) out.push_back(e.message);
        return out;
    }
};

} // namespace tlns::test
