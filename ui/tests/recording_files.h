// Recordings as the game server writes them, made for the tests of the
// pages that list and play them. Test code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/files.h"
#include "game/proto/match_world.h"
#include "game/rules/recording.h"

namespace menutest {

// The bytes of a recording of `players` soldiers in two blocks of one
// entry each; cut short (no end marker) unless `closed`. Made in `folder`
// and removed again.
inline std::vector<uint8_t> recording(const std::string& folder, uint32_t match, int64_t started,
                                      const std::string& server,
                                      const std::string& map = "Shanghai", int players = 2,
                                      bool closed = true)
{
    tln::RecordingHeader h;
    h.version = 24;
    h.match_id = match;
    h.started = started;
    h.server_name = server;
    tln::proto::MatchSetup setup;
    setup.room.map = map;
    setup.room.mode = 1;
    for (int i = 0; i < players; ++i) {
        tln::proto::MatchPlayer p;
        p.id = uint32_t(10 + i);
        p.name = "p" + std::to_string(i);
        setup.players.push_back(p);
    }
    h.setup = tln::proto::encode_match_load(setup);
    const std::string path = folder + "/made-" + std::to_string(match) + ".bin";
    {
        tln::RecordingWriter w;
        if (!w.open(path, h)) return {};
        const uint8_t message[] = {1, 2, 3, 4};
        w.append(100, message, sizeof message);
        w.flush_block();
        w.append(200, message, sizeof message);
        if (closed)
            w.close();
        else
            w.cut();
    }
    std::vector<uint8_t> bytes = eng::fs::read_file(path).value_or(std::vector<uint8_t>{});
    std::filesystem::remove(path);
    return bytes;
}

} // namespace menutest
