// The client's session: its whole connection state with one game server and
// the central service. Built so far: the link to a game server over
// eng::net::Client, the messages of the join's pack step, the content-pack
// download with its cache, failing and leaving a join. The rest of the
// record (account, server list, lobby, match, social, shop, staff) joins it
// as the session is built; the members the application already reads stand
// in at the end, in the seams' section.
//
// Pack cache (`cache_folder`): one file per pack named by its SHA-256 (64
// lower-case hex digits) + ".tlnpack"; a download is written to the same
// name with ".part" (through the atomic writer, ".part.tmp" first) and
// renamed once its digest checks. A file's last-write time is when a server
// last used it; the cache is trimmed oldest first to `cache_limit`, never
// below the current server's packs. Only names made from a checked digest
// ever reach the file system, so a server cannot name a path.
//
// Main thread only; no lock, no thread. Reads no clock: `now` is handed in.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/seams.h"
#include "eng/json.h"
#include "eng/net/client.h"
#include "game/proto/content.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/rules/channels.h"
#include "game/service/quas_client.h"

namespace tln {

struct Session {
    using State = uint32_t;
    static constexpr State none = 0, connecting = 1, link_up = 2, joined = 3, failed = 4;
    // 1 Hello sent, 2 identity checked and ticket asked, 3 Join sent,
    // 4 manifest pieces arriving, 5 asking the player, 6 downloading,
    // 7 mounting, 8 Ready sent; 0 outside a join.
    using JoinPhase = uint8_t;
    static constexpr JoinPhase phase_none = 0, phase_hello = 1, phase_ticket = 2,
                               phase_join_sent = 3, phase_manifest = 4, phase_asking = 5,
                               phase_downloading = 6, phase_mounting = 7, phase_ready_sent = 8;

    // One pack of the server's manifest.
    struct PackEntry {
        std::string id;
        std::string sha256; // 64 lower-case hex digits
        uint32_t size = 0;  // never 0
        bool cached = false;
    };

    // The packs of one join, from the manifest check until the server is
    // left or welcomes the player.
    struct PackDownload {
        std::vector<PackEntry> entries; // 1..64, in the manifest's order
        uint64_t missing_bytes = 0;     // not cached at the check
        uint64_t received_bytes = 0;
        bool asking = false;
        uint64_t next_index = 0;
        int32_t offset = 0; // asked for in the last ContentRequest
        uint16_t queue_place = 0;
        int32_t failures = 0; // digest mismatches and stall retries of the current pack
        double last_activity = 0.0;
    };

    // Given the cached pack files in manifest order, the manifest and the
    // packs digest; true when mounted. An empty list with a null manifest
    // unmounts.
    using MountPacks =
        std::function<bool(const std::vector<std::string>& files, const eng::json::Value& manifest,
                           const std::string& digest, std::string* error)>;

    static constexpr uint64_t manifest_total_max = 52428800; // 50 MiB

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // [SECTION] Per frame
    void update(double now);
    void flush(double now);

    // [SECTION] Joining and leaving
    // The "/v1/ticket" reply asked for the server `server_id`: used only
    // while the join still waits for it; blocked packs taken, Join sent.
    void on_ticket_reply(const QuReply& reply, uint64_t server_id);
    void join_failed(const std::string& text);
    void leave_server(const std::string& reason);
    void send_message_ready(const std::string& digest, bool reliable);

    // [SECTION] Messages from the game server
    void on_message(std::span<const uint8_t> message, double now);

    // [SECTION] Packs
    void on_manifest_part(const proto::ManifestPart& piece, double now);
    void check_manifest(double now);
    void accept_packs();
    void decline_packs();
    void on_content_chunk(const proto::ContentChunk& chunk, double now);
    void request_next_pack(double now);
    void packs_ready();
    void prune_pack_cache();
    // The cache's pack file and download file of a checked digest.
    std::string pack_file(const std::string& sha256) const;
    std::string part_file(const std::string& sha256) const;

    // [SECTION] The record
    std::optional<proto::ServerInfo> server_info;

    std::optional<PackDownload> download;
    std::string cache_folder;              // empty: no cache
    uint64_t cache_limit = 0x20000000;     // 512 MiB
    uint64_t auto_accept_bytes = 0x500000; // 5 MiB
    double pack_stall_seconds = 30.0;
    MountPacks mount_packs;

    int32_t own_id = 0;
    std::string server_name;
    std::string motd;
    std::string failure_text;

    bool welcomed = false;
    bool failure_pending = false;

    double now = 0.0;
    std::vector<std::string> blocked_packs; // lower-case hex digests

    eng::net::Client link;
    State state = none;
    JoinPhase join_phase = phase_none;
    std::string server_password;
    std::vector<std::vector<uint8_t>> manifest_pieces;
    std::vector<uint8_t> manifest_bytes;
    eng::json::Value manifest;
    std::vector<uint8_t> pack_bytes;

    // [SECTION] Seams: read by the application, filled once the session's
    // lobby, server list and service parts are built.
    bool in_room = false;
    bool in_channel = false;
    int staff_role = 0;
    std::vector<ServerEntry> servers;
    GamesConfig games;
    std::deque<proto::ChatLine> lobby_chat; // chat lines with their time
    std::deque<double> lobby_chat_times;
    bool box_opening = false;
    bool clan_invitation = false;
    bool room_invitation = false;
    bool server_invitation = false;

    void set_chat_prefs(bool global_chat);
    void set_invites(bool room_invites);
    void set_service(const std::string& base_address, const std::string& token_file);
    void qu_status();
    void qu_resume();

private:
    void send(const proto::Bytes& message);
    bool store_pack(const PackEntry& entry);
};

} // namespace tln
