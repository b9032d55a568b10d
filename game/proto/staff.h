// Staff, report and replay messages: a player's report of another
// (ReportPlayer), the staff's requests on reports, accounts and recordings
// (StaffListReports .. StaffRequestReplay) with the server's answers
// (StaffResult, StaffReportList, StaffAccountCard, StaffRecordingList), and
// a player's own recordings (ReplayList) with the parts of one recording
// (ReplayChunk). What the server decides on them belongs to its moderation.
//
// Records own their strings and bytes. Writers cut texts and lists to their
// maxima; the decoders are tagged (false unless the id matches, neither
// reader flag is set and every byte was consumed), and the messages of a
// fixed length are refused at any other length. Any thread; no shared state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/proto/framing.h"

namespace tln::proto {

inline constexpr size_t report_name_max = 16;
inline constexpr size_t report_note_max = 200;
inline constexpr size_t staff_target_max = 32;
inline constexpr size_t staff_reason_max = 120;
inline constexpr size_t staff_query_max = 24;
inline constexpr size_t staff_edit_text_max = 24;
inline constexpr size_t staff_result_text_max = 300;
inline constexpr size_t report_list_max = 200;
inline constexpr size_t reporter_max = 64;
inline constexpr size_t recording_list_max = 200;
inline constexpr size_t recording_map_max = 48;
inline constexpr size_t recording_names_max = 400;
inline constexpr size_t replay_list_max = 100;
inline constexpr size_t replay_part_max = 0x6000;
inline constexpr size_t replay_error_max = 200;
// The largest recording a client takes (256 MiB).
inline constexpr uint32_t replay_size_max = 0x10000000;
// Report reasons 0 Cheating .. 5 Other.
inline constexpr uint8_t report_reason_max = 5;

enum class StaffOp : uint8_t {
    kick = 0,
    mute,
    unmute,
    ban,
    unban,
    set_role,
    global_chat_mute, // off the server's global chat
    global_chat_unmute,
};
inline constexpr uint8_t staff_op_count = 8;

enum class AccountField : uint8_t {
    code_name = 0,
    sp,
    xp,
    rank,
    grant_weapon,
    revoke_weapon,
    grant_force,
    revoke_force,
    grant_item,
    revoke_item,
    clear_loadout,
    grant_box,
    coins,
    durability,
};
inline constexpr uint8_t account_field_count = 14;

// Roles 0 Player, 1 Moderator, 2 Game Master, 3 Server Admin, 4 Owner, one
// scale for both: a global Game Master or above counts as Server Admin
// (a global Owner stays Owner, and a higher server role is kept); a global
// Moderator counts as Moderator while his server role is below Game Master;
// otherwise the server role counts.
uint8_t effective_role(uint8_t global_role, uint8_t server_role);

// [SECTION] Requests

struct ReportPlayer {
    uint32_t target = 0; // player id on this server, or 0
    std::string name;    // <= 16, used when target names nobody
    uint8_t reason = 0;
    std::string note; // <= 200

    bool operator==(const ReportPlayer&) const = default;
};

void write_report_player(Bytes& out, const ReportPlayer& report);
Bytes encode_report_player(const ReportPlayer& report);
bool decode_report_player(std::span<const uint8_t> message, ReportPlayer& out);

// Exactly 2 bytes.
Bytes encode_staff_list_reports(bool open_only);
bool decode_staff_list_reports(std::span<const uint8_t> message, bool& open_only);

struct StaffResolveReport {
    uint32_t report = 0;
    uint8_t action = 0; // 1 actioned, 2 dismissed

    bool operator==(const StaffResolveReport&) const = default;
};

// Exactly 6 bytes.
void write_staff_resolve_report(Bytes& out, const StaffResolveReport& resolve);
Bytes encode_staff_resolve_report(const StaffResolveReport& resolve);
bool decode_staff_resolve_report(std::span<const uint8_t> message, StaffResolveReport& out);

struct StaffAction {
    std::string target;   // <= 32: a code name or "#<account id>"
    uint8_t op = 0;       // StaffOp; the server ignores 8 and above
    uint32_t seconds = 0; // 0: the op's default
    uint8_t role = 0;     // for set_role
    std::string reason;   // <= 120

    bool operator==(const StaffAction&) const = default;
};

void write_staff_action(Bytes& out, const StaffAction& action);
Bytes encode_staff_action(const StaffAction& action);
bool decode_staff_action(std::span<const uint8_t> message, StaffAction& out);

// The query cut to 24 bytes.
Bytes encode_staff_find_account(std::string_view query);
bool decode_staff_find_account(std::span<const uint8_t> message, std::string& query);

struct StaffEditAccount {
    std::string target; // <= 32, as StaffAction's
    uint8_t field = 0;  // AccountField
    uint32_t value = 0; // grants: days, 0 for good
    std::string text;   // <= 24: on a game server "x:<pack>:<name>"

    bool operator==(const StaffEditAccount&) const = default;
};

void write_staff_edit_account(Bytes& out, const StaffEditAccount& edit);
Bytes encode_staff_edit_account(const StaffEditAccount& edit);
bool decode_staff_edit_account(std::span<const uint8_t> message, StaffEditAccount& out);

// The id alone: exactly 1 byte.
Bytes encode_staff_list_recordings();
bool decode_staff_list_recordings(std::span<const uint8_t> message);

// Exactly 5 bytes.
Bytes encode_staff_request_replay(uint32_t match);
bool decode_staff_request_replay(std::span<const uint8_t> message, uint32_t& match);

// [SECTION] Answers

struct StaffResult {
    uint8_t result = 0; // 1 done, 0 refused
    std::string text;   // <= 300

    bool operator==(const StaffResult&) const = default;
};

Bytes encode_staff_result(const StaffResult& result);
bool decode_staff_result(std::span<const uint8_t> message, StaffResult& out);

struct ReportEntry {
    uint32_t id = 0;
    std::string reporter;   // <= 64: "<name> (#<id>)" or "System"
    std::string target_ref; // <= 32: "#<account id>"
    std::string target;     // <= 16
    uint8_t reason = 0;
    uint8_t status = 0; // 0 open, 1 actioned, 2 dismissed
    uint64_t time = 0;
    std::string note;       // <= 200
    uint32_t recording = 0; // the match id while its recording is kept

    bool operator==(const ReportEntry&) const = default;
};

void write_report_entry(Bytes& out, const ReportEntry& entry);
void read_report_entry(ReportEntry& entry, Reader& in);
void write_report_list(Bytes& out, std::span<const ReportEntry> entries);
void read_report_list(std::vector<ReportEntry>& entries, Reader& in);
// Empty when 200 full entries would pass the connection layer's message
// limit: the list replaces the client's whole list, so it is not split and
// nothing is sent rather than a list the layer would refuse.
Bytes encode_report_list(std::span<const ReportEntry> entries);
bool decode_report_list(std::span<const uint8_t> message, std::vector<ReportEntry>& out);

struct AccountCard {
    std::string ref;       // <= 32: "#<account id>"
    std::string code_name; // <= 16
    std::string clan;      // <= 24
    uint8_t role = 0;      // effective role on this server
    uint32_t xp = 0, sp = 0, kills = 0, deaths = 0, wins = 0, losses = 0, games = 0;
    uint64_t since = 0; // a game server sends 0
    uint64_t muted_until = 0;
    uint64_t banned_until = 0; // 0xFFFFFFFFFFFFFFFF for good
    std::string ban_reason;    // <= 120
    bool online = false;
    uint16_t weapons = 0, forces = 0, items = 0;
    uint64_t chat_off_until = 0;

    bool operator==(const AccountCard&) const = default;
};

void write_account_card(Bytes& out, const AccountCard& card);
void read_account_card(AccountCard& card, Reader& in);
Bytes encode_account_card(const AccountCard& card);
bool decode_account_card(std::span<const uint8_t> message, AccountCard& out);

struct RecordingEntry {
    uint32_t match = 0;
    uint64_t started = 0;
    std::string map; // <= 48
    uint8_t mode = 0;
    uint16_t seconds = 0; // 65,535 for longer
    uint8_t players = 0;  // 255 for more
    uint32_t bytes = 0;
    uint16_t reports = 0;
    bool live = false;
    std::string names; // <= 400, joined with ", "

    bool operator==(const RecordingEntry&) const = default;
};

void write_recording_entry(Bytes& out, const RecordingEntry& entry);
void read_recording_entry(RecordingEntry& entry, Reader& in);
void write_recording_entries(Bytes& out, std::span<const RecordingEntry> entries);
void read_recording_entries(std::vector<RecordingEntry>& entries, Reader& in);
// Empty when the list would pass the message limit, as encode_report_list.
Bytes encode_recording_list(std::span<const RecordingEntry> entries);
bool decode_recording_list(std::span<const uint8_t> message, std::vector<RecordingEntry>& out);

struct ReplayEntry {
    uint32_t match = 0;
    uint64_t started = 0;
    std::string map; // <= 48
    uint8_t mode = 0;
    uint16_t seconds = 0;
    uint8_t players = 0;
    uint32_t bytes = 0;
    uint8_t team = 2;    // the asking player's team; 2 none
    uint8_t outcome = 3; // 0 lost, 1 won, 2 draw, 3 no result

    bool operator==(const ReplayEntry&) const = default;
};

void write_replay_entry(Bytes& out, const ReplayEntry& entry);
void read_replay_entry(ReplayEntry& entry, Reader& in);
// 100 entries at their largest take about 7 KB: always one message.
void write_replay_list(Bytes& out, std::span<const ReplayEntry> entries);
void read_replay_list(std::vector<ReplayEntry>& entries, Reader& in);
Bytes encode_replay_list(std::span<const ReplayEntry> entries);
bool decode_replay_list(std::span<const uint8_t> message, std::vector<ReplayEntry>& out);

struct ReplayChunk {
    uint32_t match = 0;
    uint32_t size = 0;         // the recording's whole size
    uint32_t offset = 0;       // where data begins
    std::vector<uint8_t> data; // <= 0x6000
    std::string error;         // <= 200

    bool operator==(const ReplayChunk&) const = default;
};

void write_replay_chunk(Bytes& out, const ReplayChunk& chunk);
Bytes encode_replay_chunk(const ReplayChunk& chunk);
// The part of `file` that starts at `offset`: min(0x6000, size - offset)
// bytes (none at or past the end).
Bytes encode_replay_part(uint32_t match, std::span<const uint8_t> file, uint32_t offset);
bool decode_replay_chunk(std::span<const uint8_t> message, ReplayChunk& out);

} // namespace tln::proto
