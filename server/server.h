// The game server that runs inside the program when the player hosts: its
// options, UDP host, peers, channels and rooms, accounts, shops, packs, map
// cache, central-service link, random generator, and the two queues through
// which the main thread reaches it.
//
// Threads: the main thread calls run, stop, the destructor and the two queue
// operations; everything else runs on the server thread (the tick). While
// `running` is set the server state is the server thread's; the main thread
// touches only `running` and, under `queue_mutex`, the two queues.
//
// Two clocks: `clock` is the monotonic time handed to each tick (every
// interval and rate limit); `now()` is wall-clock Unix seconds, only for
// what is stored or compared with the central service.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "eng/json.h"
#include "eng/net/host.h"
#include "game/proto/lobby.h"
#include "game/rules/channels.h"
#include "game/rules/shop.h"
#include "game/service/quas_link.h"
#include "game/service/tickets.h"
#include "game/proto/content.h"
#include "game/proto/join.h"
#include "game/proto/server_settings.h"
#include "game/proto/shop.h"
#include "game/proto/staff.h"
#include "game/proto/status.h"
#include "server/accounts/accounts.h"
#include "server/budget.h"
#include "server/disk_writer.h"
#include "server/maps/cache.h"
#include "server/options.h"
#include "server/pacing.h"
#include "server/packs/set.h"
#include "server/match/recorder.h"
#include "server/match/recordings.h"
#include "server/lobby/room.h"

namespace tlns {

struct Peer {
    // A recording being sent in parts. The file's bytes are shared by every
    // peer that downloads the same recording, and are null while the writer
    // thread still reads them.
    struct ReplaySend {
        uint32_t match = 0;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        uint64_t sent = 0;
        uint32_t size = 0; // the file's size when it was asked for, then as read
    };

    uint32_t link_id = 0;
    uint8_t state = 0; // 0 connected, 1 hello, 2 ticket, 4 admitted, 5 joined
    Account* account = nullptr;
    uint8_t platform = 0;
    uint32_t hello_value_1 = 0, hello_value_2 = 0;
    tln::Ticket ticket;
    double profile_asked_at = 0;
    uint8_t channel = 0;
    uint16_t room = 0;
    double last_chat_at = 0;
    int32_t chat_burst = 0;
    uint32_t address = 0;
    double connected_at = 0;
    double last_moderation_at = -1000;
    bool global_chat_on = true, invites_on = true;
    double last_invite_at = -1000;
    double last_global_chat_at = -1000;
    double last_refresh_at = -1000;
    double last_vote_call = -1000; // server clock of the last vote he called
    std::string presence_text;
    bool presence_sent = false;
    std::optional<PackDownload> pack_download;
    std::shared_ptr<ReplaySend> replay_send;
    uint32_t match_id = 0; // the match the peer plays or last played, 0 none
    // What the soldier may still send of the messages that make the server
    // tell others (action_budget each).
    Budget room_budget;  // channel and room changes, team, ready, loadout
    Budget radio_budget;
    Budget throw_budget;
    Budget start_budget; // the matches he starts (match_start_budget)
    Budget replay_budget; // the recordings he has read for him (replay_request_budget)
};

struct ReachProbe {
    uint64_t server_id = 0;
    eng::net::Address address;
    double sent_at = 0;
    uint64_t nonce = 0; // random, kept until the probe is reported
    bool answered = false;
};

inline constexpr double join_time_limit = 300.0;
// At most this many staff log entries, and as many results of the
// service's staff commands, wait for the service to acknowledge them; past
// it the oldest goes.
inline constexpr size_t staff_waiting_max = 500;
// The staff commands one heartbeat reply may have the server run; the rest
// are refused (no result, so the service may send them again) with one log
// line. Staff send these by hand, a few between two heartbeats; 32 leaves
// room for a burst (a kick for each of a team of cheaters, the rooms of a
// channel closed) while a reply's cost stays that of 32 commands, each at
// most a notice to every player, and stays well within the results that
// may wait.
inline constexpr size_t central_commands_per_reply = 32;
inline constexpr double save_interval = 20.0;
inline constexpr const char* joining_too_long = "Joining took too long.";

// Each kind of message that a soldier sends and the server passes on to
// others (room and channel changes, ready, team, loadout, room making; radio;
// throws): a burst as an honest player sends one, then one a second. Past it
// the message is dropped and counted, and the count logged at most once a
// budget_log_interval.
inline constexpr BudgetRule action_budget{7.0, 1.0};
inline constexpr double budget_log_interval = 60.0;
// The matches one soldier may start: three at once, then one each 20 s. Each
// start makes a match with its recording and, once it ends, its report; the
// loop make, start, leave would otherwise start one a second.
inline constexpr BudgetRule match_start_budget{3.0, 3.0 / 60.0};
// The burst this PC's server allows while the self-test runs on it: the
// game-modes scenario's ten rows, each its own match, and two to spare.
inline constexpr double self_test_match_starts = 12.0;
// The recordings one soldier may have read from disk for him: a few at once
// as he looks through his list, then one each 15 s. Each read may take up to
// 256 MiB from the disk and into memory.
inline constexpr BudgetRule replay_request_budget{4.0, 1.0 / 15.0};
// What the downloads under way may hold in memory together (each recording
// once, however many download it): four of the largest.
inline constexpr uint64_t replay_bytes_held_max = uint64_t(4) << 28;

// Entries that wait for the service, oldest first: a deque, so that a full
// list drops its oldest entry at the cost of one entry. `gone` counts the
// entries that have left the front, acknowledged or pushed out: the entry
// kept n-th in the run is at index n - gone while it waits. `dropped`
// counts those pushed out since the log last said so.
struct WaitingList {
    std::deque<eng::json::Value> items;
    uint64_t gone = 0;
    uint64_t dropped = 0;

    void push_back(eng::json::Value entry) { items.push_back(std::move(entry)); }
    const eng::json::Value& at(size_t index) const { return items.at(index); }
    // The entries as the heartbeat sends them.
    eng::json::Value array() const;
};

// How far into the server's two waiting lists (done_commands, staff_log) a
// heartbeat reached: the count of entries kept in the run before it was
// built, gone ones included.
struct HeartbeatCarried {
    uint64_t done_commands_end = 0;
    uint64_t staff_log_end = 0;
};

class Server {
public:
    std::unordered_map<std::string, uint64_t> used_tickets;
    uint32_t channels_revision = 1;
    tln::GamesConfig games;
    double last_heartbeat_at = -1000;
    double last_reach_at = -1000;
    bool heartbeat_in_flight = false;
    // What waits for the service: every heartbeat carries both lists whole,
    // and a 2xx answer to it drops the entries it carried (staff_waiting_max
    // each at most; what was pushed out is logged once with the next
    // heartbeat).
    WaitingList done_commands;
    WaitingList staff_log;
    std::vector<std::string> dropped_items;
    uint16_t sp_percent = 100;
    uint16_t xp_percent = 100;
    int32_t tier = 0;
    bool listed = false;
    std::string not_listed_why;
    std::vector<ReachProbe> reach_probes;
    double last_presence_at = -1000;
    double query_window_at = 0;
    std::unordered_map<eng::net::Address, uint32_t, eng::net::AddressHash> query_counts;
    tln::ShopConfig shop;
    tln::ShopConfig central_shop;
    uint32_t central_shop_revision = 0;
    std::string shop_path;
    std::mt19937 random;
    // Written by the hosting application's main thread while the server runs.
    std::atomic<int32_t> forced_roll{-1};
    // Tests: at or above 0, every new match's seed instead of a drawn one,
    // so that the same inputs give the same recording.
    int64_t forced_match_seed = -1;
    PackSet packs;
    ServerOptions options;
    eng::net::Host host;
    Accounts accounts;
    QuasLink central;
    std::vector<tln::ChannelConfig> channels;
    std::unordered_map<uint32_t, Peer> peers;
    std::map<uint16_t, std::unique_ptr<Room>> rooms;
    double clock = 0;
    double started_at = 0;
    double last_save_at = 0;
    MapCache maps;
    // The next match number; the name next_match_id() belongs to the
    // operation that hands it out.
    uint32_t match_counter = 1;
    std::map<uint32_t, RecordingInfo> recordings;
    // The bound of what downloads of recordings hold together; tests lower it.
    uint64_t replay_bytes_max = replay_bytes_held_max;
    // Declared after everything its done steps touch, so it ends first.
    DiskWriter disk;
    std::thread thread;
    std::atomic<bool> running{false};
    // What the server thread paces its ticks by; tests hand in their own.
    TickClock tick_clock = system_tick_clock();
    std::mutex queue_mutex;
    std::vector<std::pair<int32_t, float>> bots_in_front_queue;
    std::vector<std::pair<int32_t, int32_t>> bot_mode_queue;
    // Messages dropped past their sender's budget since the last log line
    // about them, and when that line was written.
    uint64_t budget_drops = 0;
    double budget_log_at = -1000;

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // [SECTION] Lifecycle (main thread)
    bool run(const ServerOptions& options, std::string* error = nullptr);
    void stop();
    void queue_bots_in_front(int32_t link_id, float distance);
    void queue_bot_mode(int32_t link_id, int32_t mode);

    // [SECTION] Lifecycle (the thread that starts or stops the server)
    bool start(const ServerOptions& options, std::string* error = nullptr);
    void shut_down();
    void thread_main();

    // [SECTION] Server thread
    void tick(double time);
    Peer* find_peer(uint32_t link_id);
    Peer* find_peer_of_account(const Account* account);
    Room* find_room(uint16_t number);
    static int64_t now();
    void notice(uint32_t link_id, uint8_t kind, const std::string& text);
    // A Notice of kind 0 to every joined peer whose account is staff.
    void notify_staff(const std::string& text);
    void kick(uint32_t link_id, const std::string& text);
    uint32_t next_match_id();
    // Empty when the server keeps no recordings.
    std::string replay_path(uint32_t match) const;
    // Indexes the notes and hands their file to the writer thread, which
    // takes `bytes` from the recording's file when one is given; true once
    // handed over (a failed write is logged there, the index keeps the
    // notes). Notes of a recording whose file could not be made are not
    // written, and leave the index.
    bool write_recording_info(const RecordingInfo& info,
                              std::shared_ptr<RecordingFile> file = nullptr);
    // The central service's reply to a match's report; `players` maps each
    // account of the match to the link id it had.
    void apply_report_reply(uint32_t match_id, const std::map<uint64_t, uint32_t>& players,
                            const QuasReply& reply);

    void send_message_notice(uint32_t link_id, const tln::proto::Notice& notice, bool reliable);
    void send_message_refused(uint32_t link_id, const std::string& text, bool reliable);

    // [SECTION] Message dispatch (dispatch.cpp)
    void on_message(uint32_t link_id, const eng::net::Bytes& message, double now);
    void set_loadout(Peer& peer, const eng::net::Bytes& message);
    void equip(Peer& peer, const eng::net::Bytes& message);
    void refresh(Peer& peer, const eng::net::Bytes& message, double now);
    void motd_edit(Peer& peer, const eng::net::Bytes& message);
    void staff_result(uint32_t link_id, bool ok, const std::string& text);
    // Empty when the account may play here; a ban that ran out is cleared.
    std::string ban_text(Account& account);

    // A joined soldier's message for the match of his room (match/messages.cpp).
    void match_message(Match& match, uint32_t link_id, const eng::net::Bytes& message,
                       double now);

    // [SECTION] Admission (admission.cpp)
    void accept_hello(Peer& peer);
    void check_ticket(Peer& peer, const tln::proto::Join& join);
    void fetch_profile(uint32_t link_id, uint64_t account_id, bool first);
    void on_profile_reply(uint32_t link_id, uint64_t account_id, bool first,
                          const QuasReply& reply);
    std::string admission_refusal(const Account& account) const;
    void admit(Peer& peer);
    void on_joined(Peer& peer);
    void expire_used_tickets();
    void send_profile(Peer& peer);
    void send_inventory(Peer& peer);

    // [SECTION] Serving packs (packs/serving.cpp)
    // The manifest in parts, from admission.
    void send_manifest(Peer& peer);
    // A ContentRequest of an admitted peer: starts, moves or cancels its
    // download, or answers with a refusal.
    void on_content_request(Peer& peer, const tln::proto::ContentRequest& request);
    // One sending pass, once a tick with the tick's clock.
    void pump_pack_downloads(double now);
    // A served download's progress after a pass: its place given up, or the
    // download refused and the peer disconnected.
    void judge_download(Peer& peer, uint32_t size, double least_rate, double now);
    void send_manifest_part(uint32_t link_id, const tln::proto::ManifestPart& part, bool reliable);
    void send_content_chunk(uint32_t link_id, const tln::proto::ContentChunk& chunk,
                            bool reliable);

    // What the soldier's ticket asked for once he has joined (dispatch.cpp).
    void follow_ticket_intent(Peer& peer);

    // [SECTION] Moderation (moderation.cpp)
    // Messages 35 to 44 of a joined soldier: reports and votes from anyone,
    // the rest from staff only.
    void on_moderation(Peer& peer, uint8_t id, const eng::net::Bytes& message);
    // A staff member's StaffAction, op below 8 (staff_actions.cpp).
    void staff_action(Peer& peer, const tln::proto::StaffAction& action);
    void report_player(Peer& peer, const tln::proto::ReportPlayer& report);
    // The reporter's last match when its recording is kept and the target
    // played in it, else 0.
    uint32_t report_match(const Peer& reporter, const Account& target) const;
    void send_report_list(Peer& peer, bool open_only);
    void resolve_report(Peer& peer, const tln::proto::StaffResolveReport& resolve);
    tln::proto::AccountCard account_card(const Account& account);
    void find_account(Peer& peer, const std::string& text);
    void edit_account(Peer& peer, const tln::proto::StaffEditAccount& edit);
    void send_staff_recording_list(Peer& peer);
    // A recording sent to a staff member, or refused with one chunk.
    void watch_recording(Peer& peer, uint32_t match);

    // [SECTION] Purchases settled by the central service (shop/purchases.cpp)
    void buy(Peer& peer, const tln::proto::Buy& buy);
    void send_gift(Peer& peer, const tln::proto::SendGift& gift);
    // A turn of one of the server's own capsules (id 1000 and up).
    void custom_capsule(Peer& peer, uint16_t capsule, const std::string& approval);
    // A pack ware sold back to the server.
    void custom_sell(Peer& peer, uint8_t kind, uint16_t item);
    // The capsule's prize for the dev roll when one is set, else a drawn one.
    tln::CapsulePrize draw_prize(const tln::ShopCapsule& capsule);
    // The peer of that link while it still plays that account, else null.
    Peer* buyer_still_here(uint32_t link_id, uint64_t account_id);
    void send_message_shop_result(uint32_t link_id, const tln::proto::ShopResult& result,
                                  bool reliable);
    void send_message_capsule_result(uint32_t link_id, const tln::PrizeReply& result,
                                     bool reliable);
    void send_message_service_result(uint32_t link_id, const tln::ServiceReply& result,
                                     bool reliable);

    // [SECTION] The shop (shop/config.cpp)
    // At start: the shop file, or the catalog when there is none (then
    // written) or it cannot be read (then never written).
    void load_shop();
    // Hands the shop's text to the writer thread; true also when there is
    // no file to write (a failed write is logged there).
    bool save_shop();
    // Brings a shop that is not Official's into line with the central one:
    // no price under the service's, no length it does not sell, no capsule
    // of the service's, no bags. Writes and sends only what changed.
    void merge_central_shop();
    // The merge's rules applied to `shop` in memory; true when they changed
    // something that the file and the players should see.
    bool bring_shop_in_line();
    // Buy, Request, StaffShopSave and SendGift of a joined soldier.
    void handle_shop(Peer& peer, uint8_t id, const eng::net::Bytes& message);
    void staff_shop_save(Peer& peer, tln::ShopConfig config);
    void send_shop_state(Peer& peer);
    // ShopState, encoded once, to every joined soldier.
    void send_shop_to_joined();
    // The pack's name of a ware a content pack added; empty for the game's
    // own wares and for ids no pack holds.
    std::string pack_ware_name(uint8_t kind, uint16_t id) const;

    // [SECTION] Channels and games setting (lobby/channels.cpp)
    void load_channels();
    void load_games();
    bool save_channels();
    bool save_games();
    // Beside the channels file; empty when that has no name.
    std::string games_path() const;
    const tln::ChannelConfig* find_channel(uint8_t number) const;
    // ChannelEdit and GamesEdit of a joined soldier (lobby/settings_edit.cpp).
    void apply_channel_edit(Peer& peer, const tln::proto::ChannelEdit& edit);
    void apply_games_edit(Peer& peer, const tln::GamesConfig& edit);
    // A saved change: the revision raised, the file handed to the writer
    // thread, the players sent the new list.
    void channels_changed();
    void send_channel_list_to_joined();
    bool is_clan_war_channel(uint8_t number) const;

    // [SECTION] Lobby and chat (lobby/lobby.cpp)
    tln::proto::LobbyUser lobby_user(const Peer& peer) const;
    tln::proto::RoomSummary room_summary(const Room& room) const;
    void send_lobby(const Peer& peer);
    void announce_lobby_user(const Peer& peer);
    void remove_room(uint16_t number);
    // A room of no channel and no host whose match starts at once, for
    // matches the server holds itself; its number, 0 when the settings are
    // not acceptable or no map plays them.
    uint16_t start_server_room(tln::proto::RoomSettings settings);
    // The room of that number (null when none) and whether it has a match.
    std::pair<Room*, bool> room_with_match(uint16_t number);
    // One encoded message to every seated soldier but `except`.
    void send_to_room(const Room& room, const eng::net::Bytes& bytes, bool reliable,
                      uint32_t except);
    void send_games_state(const Peer& peer);
    // Clears a mute that has run out (and marks the account changed).
    bool is_muted(Account& account);
    // `limit_texts`, when given, are the channels' limit texts in list order,
    // made once for a list sent to many.
    void send_channel_list(const Peer& peer, std::span<const std::string> limit_texts = {});
    void enter_channel(Peer& peer, uint8_t number);
    void leave_channel(Peer& peer);
    void lobby_chat(Peer& peer, const tln::proto::Chat& chat, double now_clock);
    // ListChannels, JoinChannel, LeaveChannel and Chat of a joined soldier.
    void on_lobby_message(Peer& peer, uint8_t id, const eng::net::Bytes& message);
    // [SECTION] Social features (lobby/social.cpp)
    // ChatPrefs, RoomInvite and RoomInviteAnswer of a joined soldier.
    void on_social(Peer& peer, uint8_t id, const eng::net::Bytes& message);
    void invite(Peer& peer, const std::string& name);
    void answer_invite(Peer& peer, uint16_t room, bool accept);
    void send_message_room_invited(uint32_t link_id, const tln::proto::RoomInvited& record);
    // Into the friend's room, or his channel, once the soldier has joined.
    void join_friend(Peer& peer, uint64_t friend_id);
    // A line of the global scope, its mute and limits checked here.
    void global_chat(Peer& peer, const tln::proto::ChatLine& line, double now_clock);
    // [SECTION] Rooms (lobby/rooms.cpp)
    Room& make_room(Peer& peer, const tln::proto::RoomSettings& settings);
    bool join_room(Peer& peer, Room& room, bool observer, std::string* text);
    void leave_room(Peer& peer, const std::string& text);
    void send_room_summary(const Room& room);
    // StartMatch of the room's host: the checks, the map choice, the start.
    void start_match_request(Peer& peer, Room& room);
    void start_room_match(Room& room, const std::string& map);
    // The room as its members see it: seats, then the bots that fill it.
    tln::proto::RoomState room_state(const Room& room) const;
    void send_room_state(Room& room);
    // ChangeRoom and SetTeam of a seated soldier; the message's own checks
    // passed.
    void change_room(Peer& peer, Room& room, tln::proto::RoomSettings settings);
    void set_team(Peer& peer, Room& room, uint8_t wanted);
    // The room messages of a joined soldier.
    void on_room_message(Peer& peer, uint8_t id, const eng::net::Bytes& message);
    // [SECTION] Votes to remove a soldier (lobby/votes.cpp)
    // CallVote and CastVote of a joined soldier.
    void on_vote_message(Peer& peer, uint8_t id, const eng::net::Bytes& message);
    void call_vote(Peer& peer, uint32_t target);
    void cast_vote(Peer& peer, bool yes);
    // Decides the room's vote when it can be decided: `final` once its
    // deadline passed. May take the target out of the room.
    void resolve_vote(Room& room, bool final);
    // The vote's state to every seat of its side; a text ends it.
    void send_vote_state(Room& room, const std::string& text);
    // Once per tick: votes past their deadline, removals that ran out.
    void expire_votes();

    // One update of the room's match (match/rounds.cpp); true once it has
    // finished, for the tick to free it and reopen the room.
    bool update_match(Room& room);

    // [SECTION] Departure, reopening and the ready countdown (departure.cpp)
    void on_peer_left(uint32_t link_id);
    // After the room's finished match was taken out and destroyed.
    void reopen_room(Room& room);
    void ready_countdown(); // once per tick

    // [SECTION] Recordings (match/recordings.cpp)
    // Rebuilds the index from the ".info" notes on disk, at start.
    void scan_recordings();
    // Drops what is past the days kept, its files included.
    void prune_recordings();
    // The newest 100 finished recordings the soldier played in.
    void send_recording_list(Peer& peer);
    // A soldier's own recording: sent in parts, or refused with one chunk.
    void request_recording(Peer& peer, uint32_t match);
    // Starts reading the recording for the peer, replacing any download it
    // had; false with the refusal's text.
    bool send_recording(Peer& peer, uint32_t match, std::string* error);
    // A few parts for each download, once per tick.
    void pump_replay_downloads();
    void send_message_replay_list(const Peer& peer,
                                  std::span<const tln::proto::ReplayEntry> entries);
    void send_message_replay_chunk(uint32_t link_id, const tln::proto::ReplayChunk& chunk);

    // [SECTION] The self-test's hooks, taken from the main thread's queues
    void put_bots_in_front(Match& match, int32_t link_id, float distance);
    void set_bot_mode(Match& match, int32_t link_id, uint8_t mode);

    // [SECTION] Status queries (status.cpp)
    // Every datagram without the connection magic: queries are answered,
    // at most 5 to one address a second; answers go to the reach probes.
    void answer_query(const eng::net::Address& sender, std::span<const uint8_t> bytes);
    tln::proto::StatusAnswer status_answer(uint64_t nonce) const;
    // Joined players with an account.
    uint32_t joined_players() const;

    // [SECTION] The central service (central.cpp)
    eng::json::Value heartbeat_body() const;
    void heartbeat(bool forced);
    HeartbeatCarried heartbeat_carried() const;
    // The reply of a heartbeat that carried `carried`: a 2xx one drops what
    // it carried from the waiting lists before the rest is applied.
    void on_heartbeat(const QuasReply& reply, const HeartbeatCarried& carried = {});
    // Where the soldier is, as the presence report tells it.
    std::string presence_text(const Peer& peer) const;
    void report_presence();
    void reach_checks();
    void on_reach_jobs(const QuasReply& reply);
    // The central shop, asked for when the heartbeat names a new revision;
    // a good reply is kept under `rev` and merged into the server's shop.
    void fetch_central_shop(uint32_t rev);
    // One staff command of a heartbeat reply; fills the result's "result".
    void run_central_command(const eng::json::Value& command, eng::json::Value& result);
    // Logs a staff action and keeps it for the heartbeats until the service
    // acknowledges it (staff_waiting_max at most wait; the oldest goes).
    void log_staff_action(const Account& actor, const Account* target, const char* action,
                          const std::string& why, const std::string& detail);
    // An account a service reply carries, applied to its known record and
    // resent to its player.
    void refresh_account(const eng::json::Value& json);
    // The recording's report is no longer waiting: its notes are rewritten.
    void settle_report(uint32_t match_id);
    // An answer datagram ("QCVA") that may answer one of the reach probes.
    void mark_reach_answer(const eng::net::Address& sender, std::span<const uint8_t> bytes);

private:
    bool fail(std::string text, std::string* error);
    std::vector<eng::net::Event> events_; // reused by every tick
    std::vector<uint32_t> to_kick_;       // reused by every tick
    std::vector<Peer*> download_order_;   // reused by every sending pass
};

// The name check of texts shown to every player: true when, folded to lower
// case without blanks, '-', '.' and '_', it names the game or its makers.
bool name_claims_official(std::string_view text);
std::string duration_text(uint64_t seconds);
tln::proto::Inventory inventory_of(const Account& account, int64_t now);

} // namespace tlns
