// One row of the server list: what the central service's signed list, a
// saved server or this PC's own says of a game server, and what its last
// status answer measured. The list itself is the session's
// (client/session/session.h); from_json is read with it
// (client/session/servers.cpp), from_saved and address_text with the
// application's roads onto a server (client/app_servers.cpp).
// Plain data; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "client/settings/settings.h"

namespace eng::json {
struct Value;
} // namespace eng::json

namespace tln {

struct ServerEntry {
    uint64_t id = 0;
    std::string name;
    std::string region;
    std::string description;
    std::string owner;
    std::string motd;
    std::string address;
    uint16_t port = 27240;
    uint8_t tier = 0;
    bool official = false;
    bool this_pc = false;
    bool saved = false; // added by the player: kept through refreshes and sign-out
    // From the last status answer.
    bool online = false;
    double answered_at = -1.0; // session time of that answer; -1 none
    // An entry the player added: the name its server answers with. The
    // player's own name for it stands beside it, and is what removes it.
    std::string answered_name;
    int32_t ping_ms = -1; // -1: not measured
    uint16_t players = 0;
    uint16_t slots = 0;
    uint8_t min_rank = 0;
    uint32_t pack_bytes = 0;
    bool locked = false;
    uint32_t build = 0;
    std::string current_map; // the map of the busiest room
    std::string manifest;    // the packs digest

    static ServerEntry from_saved(const SavedServer& saved);
    // One entry of the service's list; numbers capped at their field's
    // maximum, texts cleaned, anything missing or of another kind left at
    // its default.
    static ServerEntry from_json(const eng::json::Value& document);
    // "host:port".
    std::string address_text() const;
};

} // namespace tln
