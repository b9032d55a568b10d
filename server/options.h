// The record that configures a game server: who it is towards the central
// service, how it is reached, who may join, where its files lie, how fast it
// serves packs, its timers and its automatic cheat checks.
//
// Built in code from these defaults and a few overrides, never read from a
// file. The server copies it whole at start; every reader uses that copy.
// Plain data: any thread may build and copy one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/service/signing.h"

namespace tlns {

// Switches that damage the pack set and its serving, for the self-test's
// checks of the client's download; the hosting application leaves them 0.
enum ServerFault : uint32_t {
    fault_read_every_pack = 0x01,
    fault_manifest_65_parts = 0x02,
    fault_manifest_flip_bit = 0x04,
    fault_chunk_invert_first = 0x08,
    fault_no_chunks = 0x10,
    fault_pack_size_60_mib = 0x20,
    fault_weapon_damage_499 = 0x40,
};

// The central service's built-in address; the application may set another.
inline constexpr const char* default_central_address = "https://quas.quillon.net/";

struct ServerOptions {
    std::string base_url = default_central_address;
    uint64_t server_id = 0;
    tln::KeyPair key;
    bool identity_required = true;
    std::string name = "Tessaline";
    std::string motd = "Welcome to Tessaline!";
    std::function<void(const std::string&)> on_motd_changed;
    std::string region;
    bool listed = true;
    bool this_pc = false;
    bool loopback_only = false;
    std::string bind_address;
    uint16_t port = 27240;
    std::string public_address;
    uint16_t public_port = 0;
    uint32_t slots = 512;
    uint32_t spare_slots = 4;
    int32_t min_rank = 0;
    int32_t max_rank = 74;
    float min_kd = 0.0f;
    std::string password;
    std::string accounts_dir = "accounts";
    std::string staff_file = "staff.cfg";
    std::string channels_file = "channels.cfg";
    std::string shop_file;
    uint32_t pack_faults = 0;
    std::string packs_dir;
    uint32_t upload_rate = 4000; // units of 128 bytes a second
    uint32_t downloads_per_tick = 4;
    std::string recordings_dir = "recordings";
    uint32_t keep_days = 7;
    std::string data_dir;
    bool data_required = false;
    uint32_t clan_battle_min = 3;
    // The matches one soldier may start at once before the pace of
    // match_start_budget holds him back; the self-test's own server takes
    // more, since its game-modes scenario starts ten in about two minutes.
    double match_starts_at_once = 3;
    float start_within = 30.0f;
    double heartbeat_interval = 30.0;
    double reach_interval = 60.0;
    uint32_t ac_min_kills = 10;
    float ac_head_ratio = 0.8f;
    float ac_hit_ratio = 0.85f;
    uint32_t ac_snaps = 3;
    uint32_t ac_impossible_moves = 6;
    uint32_t ac_unseen_hits = 4;
};

} // namespace tlns
