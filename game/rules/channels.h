// A game server's channels (their kinds, the thirteen a server starts with,
// who they admit and the checks an edited channel must pass) and its games
// setting (the modes and maps it does not play).
//
// Plain value types; no shared state, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tln {

const char* channel_kind_name(int kind);

struct ChannelConfig {
    uint8_t id = 0;        // 1..64
    std::string name;
    uint8_t kind = 5;      // 0..7
    int32_t min_rank = 0;  // 0: no lower limit
    int32_t max_rank = 74; // 74: no upper limit
    float min_kd = 0;      // 0: none
    uint16_t capacity = 300;
    uint16_t modes = 0;    // bit i: mode i may be played; 0 means every mode
    std::vector<std::string> maps;
    uint8_t hidden = 0;
    uint8_t order = 0;

    // `below` and `above` are the ranks just outside the channel's limits;
    // negative means no such limit.
    static ChannelConfig make(int id, int kind, int below, int above, float min_kd);
    // On refusal fills `reason` (when given) with the player-facing text.
    bool admits(int rank, std::string* reason, float kd) const;
    std::string limit_text() const;
    bool validate(int max_capacity, std::string* error);
};

std::vector<ChannelConfig> default_channels();

struct GamesConfig {
    uint16_t modes_off = 0;              // bit i: mode i is not played
    std::vector<std::string> maps_off;   // lower case, no repeats

    bool map_enabled(std::string_view name) const;
    void normalise();
    bool operator==(const GamesConfig&) const = default;
};

constexpr size_t channel_name_max = 32;
constexpr size_t channel_maps_max = 64;
constexpr size_t games_maps_max = 256;
constexpr size_t map_name_max = 32;

} // namespace tln
