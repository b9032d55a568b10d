// One room of a channel: the players who wait together and the match they
// play. The seats and settings come with the rooms themselves; the match is
// the match simulation's.
//
// Owned by the server, on the server thread.
#pragma once

#include <cstdint>
#include <memory>

namespace tlns {

class Match; // the match simulation, built with it

struct Room {
    uint16_t number = 0;
    uint8_t channel = 0;
    // Null while the room waits. Shared only because the match type is not
    // complete here; the room is its one owner.
    std::shared_ptr<Match> match;
};

} // namespace tlns
