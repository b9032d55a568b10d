// One room of a channel: the players who wait together and the match they
// play. The match is the match simulation's.
//
// Owned by the server, on the server thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/proto/room_settings.h"
#include "server/budget.h"

namespace tlns {

class Match; // the match simulation, built with it

// Wrong passwords a soldier may give for one room: a few at once, then about
// five a minute.
inline constexpr BudgetRule password_budget{3.0, 5.0 / 60.0};

// A running vote to remove a soldier from a room; kept by the moderation
// handling.
struct Vote {
    uint32_t target = 0;
    uint32_t caller = 0;
    uint8_t side = 2; // the team that votes; 2: everyone but observers
    std::set<uint32_t> yes;
    std::set<uint32_t> no;
    double deadline = 0; // server clock
};

struct Room {
    struct Seat {
        uint32_t link_id = 0;
        uint8_t team = 2; // 0 red, 1 blue, 2 no team, 3 observer
        uint8_t slot = 0;
        uint8_t ready = 0; // 0, 1, 3 loading the match, 4 in the match
    };
    struct Invitation {
        double valid_until = 0; // server clock
        std::string inviter;    // code name
    };

    uint16_t number = 0;
    uint8_t channel = 0;
    tln::proto::RoomSettings settings;
    uint32_t host = 0;
    uint8_t phase = 0; // 0 waiting, 1 starting, 2 playing
    bool closing = false;
    std::vector<Seat> seats;
    // Account id -> server clock until which that account may not join.
    std::map<uint64_t, double> removals;
    // Null while the room waits. Shared only because the match type is not
    // complete here; the room is its one owner.
    std::shared_ptr<Match> match;
    // The ready countdown that makes the host start once every waiting
    // soldier is ready: when it began (server clock, 0 for none), the host it
    // counts for, and whether the ten-second warning went out.
    double all_ready_since = 0;
    uint32_t counted_host = 0;
    bool warning_sent = false;
    std::optional<Vote> current_vote;
    // Invited account id -> the invitation.
    std::map<uint64_t, Invitation> invitations;
    // The account's entry, added (until 0, no inviter) when it has none.
    Invitation& invitation_for(uint64_t account);
    // Account id -> its wrong guesses at the password (password_budget).
    std::map<uint64_t, Budget> password_guesses;

    Seat* find_seat(uint32_t link_id)
    {
        for (Seat& s : seats)
            if (s.link_id == link_id) return &s;
        return nullptr;
    }
    size_t count_team(uint8_t team) const;
    // Gives the seat the lowest slot of the team no other seat of it holds;
    // false, the seat unchanged, when the team is full.
    bool place_in_team(Seat& seat, uint8_t team);
    void settle_clan_sides();
};

} // namespace tlns
