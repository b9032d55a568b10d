// Server settings messages: the channel list and the games setting that a
// game server sends its players (ChannelList, GamesState), and the staff
// edits of a channel, the message of the day and the games setting
// (ChannelEdit, MotdEdit, GamesEdit).
//
// Records own their strings and lists. Writers cut texts and lists to their
// maxima; readers leave the reader's flags set on failure; the decoders are
// tagged (false unless the id matches, neither flag is set and every byte
// was consumed). What the fields mean and how they are checked belongs to
// the channel and games-setting rules. Any thread; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/proto/framing.h"
#include "game/rules/channels.h"

namespace tln::proto {

inline constexpr size_t channel_info_name_max = 48;
inline constexpr size_t channel_limit_text_max = 32;
inline constexpr size_t channel_list_max = 64;
inline constexpr size_t channel_list_server_name_max = 64;
inline constexpr size_t motd_edit_max = 512;

// One channel as the players see it.
struct ChannelInfo {
    uint8_t id = 0; // 1..64
    std::string name;
    uint8_t kind = 0; // 0..7
    std::string limit_text;
    int16_t players = 0;
    int16_t capacity = 0;
    uint8_t may_enter = 0;
    uint8_t min_rank = 0;
    uint8_t max_rank = 74;
    float min_kd = 0; // finite
    uint16_t modes = 0; // bit i: mode i
    uint8_t hidden = 0;
    uint8_t order = 0; // 1 = first
    std::vector<std::string> maps; // only for players who may edit channels

    bool operator==(const ChannelInfo&) const = default;
};

// The `may_edit` of ChannelList: a global role of Game Master or above, or a
// server role of Server Admin or above (roles 0 Player .. 4 Owner).
bool may_edit_channels(uint8_t global_role, uint8_t server_role);
// The `may_edit` of GamesState: either role Game Master or above.
bool may_edit_games(uint8_t global_role, uint8_t server_role);

void write_channel_info(Bytes& out, const ChannelInfo& channel);
// The map list reads min(count, 64) names; bytes of any further names are
// left over, so the message they are in is refused.
void read_channel_info(ChannelInfo& channel, Reader& in);
void write_channel_infos(Bytes& out, std::span<const ChannelInfo> channels, size_t max);

struct ChannelList {
    std::string server_name;
    std::vector<ChannelInfo> channels; // at most 64
    uint32_t revision = 0;
    uint8_t may_edit = 0;

    bool operator==(const ChannelList&) const = default;
};

void write_channel_list(Bytes& out, const ChannelList& list);
void read_channel_list(ChannelList& list, Reader& in);
Bytes encode_channel_list(const ChannelList& list);
bool decode_channel_list(std::span<const uint8_t> message, ChannelList& out);

enum class ChannelEditOp : uint8_t { save = 0, remove = 1, move = 2 };

// The staff log's name of an edit: "channel.save", "channel.delete",
// "channel.move"; "" for another op.
const char* channel_edit_log_name(uint8_t op);

struct ChannelEdit {
    uint8_t op = 0; // ChannelEditOp
    ChannelInfo channel; // for a move, `order` is the wanted place
    uint32_t revision = 0; // of the last ChannelList this client received

    bool operator==(const ChannelEdit&) const = default;
};

void write_channel_edit(Bytes& out, const ChannelEdit& edit);
Bytes encode_channel_edit(const ChannelEdit& edit);
// Also refuses an op above 2, which the server ignores without an answer.
bool decode_channel_edit(std::span<const uint8_t> message, ChannelEdit& out);

Bytes encode_motd_edit(std::string_view text);
bool decode_motd_edit(std::span<const uint8_t> message, std::string& text);

// [SECTION] Games setting

// The map list reads min(count, 256) names, as the channel's maps do.
void write_games_config(Bytes& out, const GamesConfig& config);
void read_games_config(GamesConfig& config, Reader& in);

Bytes encode_games_edit(const GamesConfig& config);
bool decode_games_edit(std::span<const uint8_t> message, GamesConfig& out);

struct GamesState {
    GamesConfig config;
    uint8_t may_edit = 0;

    bool operator==(const GamesState&) const = default;
};

Bytes encode_games_state(const GamesConfig& config, bool may_edit);
void read_games_state(GamesState& state, Reader& in);
bool decode_games_state(std::span<const uint8_t> message, GamesState& out);

} // namespace tln::proto
