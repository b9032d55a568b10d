// The client's session: its whole connection state with one game server and
// the central service: the account signed in, the server list, the link to
// one game server with everything that server sent, the content-pack
// download of a join, and the queues that carry events to the screens and
// the match world. The application owns one, updates it at the start of a
// frame and flushes it at the end.
//
// Pack cache (`cache_folder`): one file per pack named by its SHA-256 (64
// lower-case hex digits) + ".tlnpack"; a download is written to the same
// name with ".part" (through the atomic writer, ".part.tmp" first) and
// renamed once its digest checks. A file's last-write time is when a server
// last used it; the cache is trimmed oldest first to `cache_limit`, never
// below the current server's packs. Only names made from a checked digest
// ever reach the file system, so a server cannot name a path.
//
// Main thread only; no lock, no thread: the service client's workers only
// deliver finished replies, whose callbacks run inside update. Reads no
// monotonic clock (`now` is handed in); wall_time reads the wall clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/session/servers.h"
#include "client/settings/settings.h"
#include "eng/json.h"
#include "eng/net/client.h"
#include "eng/net/socket.h"
#include "game/proto/content.h"
#include "game/proto/join.h"
#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/proto/server_settings.h"
#include "game/proto/shop.h"
#include "game/proto/staff.h"
#include "game/rules/channels.h"
#include "game/rules/rewards.h"
#include "game/rules/shop.h"
#include "game/service/account_documents.h"
#include "game/service/quas_client.h"
#include "game/service/rewards_state.h"
#include "game/service/social_documents.h"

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
        double last_activity = 0.0; // the last request, queue notice, or chunk that fitted it
        double asked_at = 0.0;      // when the player was asked to accept the download
    };

    // Given the cached pack files in manifest order, the manifest and the
    // packs digest; true when mounted. An empty list with a null manifest
    // unmounts.
    using MountPacks =
        std::function<bool(const std::vector<std::string>& files, const eng::json::Value& manifest,
                           const std::string& digest, std::string* error)>;

    // 0 chat, 1 menu, 2 match: the index into `poll_intervals`.
    using PollMode = uint8_t;
    static constexpr PollMode poll_chat = 0, poll_menu = 1, poll_match = 2;

    // Kind 1 success, 2 warning, 3 error, any other information: shown as a
    // toast of the same kind.
    struct Notice {
        uint8_t kind = 0;
        std::string text;
    };

    struct ChatEntry {
        proto::ChatLine line;
        double time = 0.0; // session time it was added
    };

    // A game server as the service lists it to its own staff.
    struct StaffServer {
        uint64_t id = 0;
        std::string name;
        std::string owner;
        std::string address; // "host:port"
        std::string reach_note;
        uint8_t tier = 0;
        uint8_t state = 0;
        uint16_t players = 0;
        uint64_t last_beat = 0; // as the service gives it
        bool reachable = false;
        bool operator==(const StaffServer&) const = default;
    };

    // One status query sent to a listed server, not yet answered.
    struct StatusQuery {
        eng::net::Address address;
        uint64_t nonce = 0;
        double sent = 0.0;
        uint64_t server_id = 0; // 0: the entry has none
        std::string address_text;
    };

    // An invitation into a room on another server.
    struct ServerInvitation {
        ServerEntry server;
        std::string inviter;
        uint8_t channel = 0;
        uint16_t room = 0;
        bool valid = false;
        bool invited = true; // false: the answer to the player's own join-a-friend request
    };

    static constexpr uint64_t manifest_total_max = 52428800; // 50 MiB
    static constexpr uint16_t default_port = 27240;
    static constexpr size_t chat_lines_max = 200;
    static constexpr size_t match_queue_max = 4096;
    static constexpr uint32_t replay_total_max = 0x10000000; // 256 MiB
    // A server has at most this many slots, so no more soldiers can stand
    // in its lobby; a LobbyUser past it is dropped.
    static constexpr size_t lobby_users_max = 65535;
    static constexpr double status_query_life = 3.0;
    static constexpr double refresh_interval = 1.25;
    static constexpr const char* join_took_too_long = "The server took too long to let you join.";
    static constexpr const char* replay_stalled = "The server stopped sending the recording.";
    static constexpr const char* replay_left =
        "The recording's download ended when you left the server.";

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // Leaves the server, tells the service the player is away and waits a
    // moment for the requests in flight; those still unanswered then are
    // abandoned.
    ~Session();

    // [SECTION] Per frame
    void update(double now);
    void flush(double now);
    // The service poll: asks "/v1/poll" for the events since the cursor,
    // no sooner than the interval of the current poll mode.
    void qu_poll(double now);

    // [SECTION] Status queries of listed servers
    void query_server(const ServerEntry& entry, double now);
    // Forgets every pending query and queries the entries in order, a
    // bounded number now and the rest at the following updates.
    void query_servers(double now);
    // One datagram from the status socket; true when it answered a query.
    bool read_status_answer(const eng::net::Address& from, std::span<const uint8_t> datagram,
                            double now);

    // [SECTION] Joining and leaving
    // True when the link was opened and Hello queued; otherwise `state` is
    // failed with the reason in `failure_text`.
    bool connect(const std::string& address, uint64_t listed_id, const std::string& password,
                 double now);
    void ask_ticket();
    // The "/v1/ticket" reply asked for the server `server_id`: used only
    // while the join still waits for it; blocked packs taken, Join sent.
    void on_ticket_reply(const QuReply& reply, uint64_t server_id);
    void join_failed(const std::string& text);
    void leave_server(const std::string& reason);
    void send_message_ready(const std::string& digest, bool reliable);

    // [SECTION] Messages from the game server
    void on_message(std::span<const uint8_t> message, double now);
    void add_chat_line(const proto::ChatLine& line, double now);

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

    // [SECTION] Account requests at the central service
    void set_service(const std::string& base_address, const std::string& token_file);
    void qu_status();
    // A null document goes as "{}". A "signed_out" reply ends the sign-in
    // before the callback runs.
    void qu_post(const std::string& path, const eng::json::Value& document,
                 QuasClient::Callback callback, double timeout = quas_timeout);
    void qu_sign_in(const std::string& username, const std::string& password, bool create,
                    bool remember);
    // False when no token is remembered, or a sign-in or resume is in
    // flight.
    bool qu_resume();
    void request_friends();
    void request_mail();
    void request_clan();
    void post_away(double drain = quas_leave_drain);
    void sign_out();
    void qu_change_password(const std::string& old_password, const std::string& new_password);
    void set_code_name(const std::string& name, uint8_t force);
    void set_social(uint8_t presence, uint8_t messages_from);
    void set_invites(bool accept);
    // True when ticket keys of a service on this machine were taken.
    bool read_status(const eng::json::Value& document);
    void read_me(const eng::json::Value& document);
    void read_me_member(const eng::json::Value& document);
    // GET "/v1/me": a good reply is the profile, a failed one is ignored.
    void request_me();
    void raise_service_rev(uint32_t revision);
    // Chat, menu and match seconds, each held to its range.
    void read_poll_intervals(const eng::json::Value& intervals);
    // A non-zero integer service time: the service's clock minus ours.
    void take_service_clock(const eng::json::Value& time);

    // [SECTION] Requests to the game server
    // Each queues one message reliably; false when the link takes none.
    bool request_channels();
    bool enter_channel(uint8_t number);
    bool leave_channel();
    bool create_room(const proto::RoomSettings& settings);
    bool join_room(uint16_t number, const std::string& password, uint8_t flag);
    bool quick_join();
    bool leave_room();
    bool change_room(const proto::RoomSettings& settings);
    bool choose_team(uint8_t team);
    bool set_ready(uint8_t ready);
    bool kick_from_room(uint32_t id);
    bool start_game();
    bool send_load_done();
    bool leave_match();
    bool report_player(uint32_t target, const std::string& name, uint8_t reason,
                       const std::string& note);
    bool call_vote(uint32_t id);
    bool cast_vote(uint8_t choice);
    bool staff_list_reports(uint8_t which);
    bool staff_resolve_report(uint32_t id, uint8_t action);
    bool staff_action(const std::string& name, uint8_t op, uint32_t value, uint8_t flag,
                      const std::string& reason);
    bool staff_find_account(const std::string& text);
    bool staff_edit_account(const std::string& name, uint8_t field, uint32_t value,
                            const std::string& text);
    bool staff_list_recordings();
    bool request_replay(uint32_t match);
    // Stores the preference; sends ChatPrefs only when joined.
    bool set_chat_prefs(bool global);
    bool answer_room_invite(uint16_t number, bool accept);
    bool request_server_shop();
    bool request_recordings();
    bool request_recording(uint32_t match);
    bool save_server_shop(const ShopConfig& config);
    bool send_cannon_use(const proto::CannonUse& use, bool reliable);
    // The mode controls' skill, and their one-byte horror item and undead
    // class requests (reliably).
    bool send_use_skill(uint8_t skill, eng::Vec3 direction, bool reliable);
    bool send_mode_byte(proto::Msg id, uint8_t value);
    // Unreliable: a lost sample is replaced by the next.
    bool send_input(const proto::Input& input);
    bool send_throw(const proto::Throw& thrown);
    bool send_radio(uint8_t group, uint8_t line);
    // Reliably; the server answers with SprayFx to everyone in the match.
    bool send_spray(const proto::Spray& spray);
    // Shots and grenade hit claims, reliably.
    bool send_shoot(const proto::Shoot& shoot);
    // Reliably; the server answers with the mode state and a re-arming.
    bool send_drop_weapon(const proto::DropWeapon& drop);
    bool send_pick_up_weapon(const proto::PickUpWeapon& pick);
    bool edit_channel(uint8_t op, const proto::ChannelInfo& info);
    bool edit_motd(const std::string& text);
    bool edit_games(const GamesConfig& games);

    // [SECTION] Chat, friends and mail
    // Whispers and clan chat go to the central service, every other scope
    // to the game server as Chat; `to` is the addressee where the scope has
    // one. Clan chat brings the next poll to about 0.5 s from now.
    void chat(proto::ChatScope scope, const std::string& text, const std::string& to);
    void friend_action(proto::FriendOp op, const std::string& name);
    void mail_action(proto::MailOp op, uint32_t id);
    void send_mail(const std::string& to, const std::string& text);
    // A friend on the joined server is joined at once (channel, then room);
    // one elsewhere becomes `server_invitation`.
    void join_friend(const std::string& name);
    // Through the service only for an online friend on another server while
    // the player is in a room; otherwise RoomInvite to the game server.
    void room_invite(const std::string& name);
    // The replies of a whisper (with the addressee and text as typed) and
    // of a join-friend request.
    void on_whisper_reply(const QuReply& reply, const std::string& to, const std::string& text);
    void on_join_friend_reply(const QuReply& reply);

    // [SECTION] Clans
    // Every clan action is one object, "op" first, posted to "/v1/clan".
    void clan_post(const eng::json::Value& body);
    void clan_create(const std::string& name, const std::string& text, const ClanMark& mark);
    void clan_mark(const ClanMark& mark);
    void clan_leave();
    void clan_invite(const std::string& name);
    // The clan's invitations leave the queue before the answer goes out.
    void clan_answer(const std::string& clan_name, bool accept);
    void clan_kick(const std::string& name);
    // An operation past the ten clan words sends "op" as "".
    void clan_action(uint8_t op, const std::string& name, const std::string& text);
    void browse_clans();
    // The document of GET "/v1/clan" or an action's "state"; anything but
    // an object changes nothing.
    void apply_clan_document(const eng::json::Value& document);
    void on_clan_reply(const QuReply& reply);

    // [SECTION] ID cards
    void request_id_card(const std::string& name);
    void set_card_message(const std::string& text);
    // A failed request still shows a card: not found, under the asked name.
    void on_id_card_reply(const QuReply& reply, const std::string& asked);
    void on_card_text_reply(const QuReply& reply);

    // [SECTION] Rewards and boxes
    void request_rewards();
    // A kind past "all" sends "kind" as "".
    void claim_reward(proto::ClaimKind kind, uint8_t index);
    void open_box(uint8_t box);
    void staff_request_rewards();
    void staff_save_rewards(const RewardsConfig& config);
    void on_rewards_reply(const QuReply& reply);
    void on_claim_reply(const QuReply& reply);
    void on_box_reply(const QuReply& reply, uint8_t box);
    // `saved`: the reply of a save, which says so whatever its "config".
    void on_staff_rewards_reply(const QuReply& reply, bool saved);

    // [SECTION] Global staff requests
    void global_staff_find(const std::string& query);
    void global_staff_action(const std::string& account, proto::StaffOp op, uint32_t seconds,
                             const std::string& reason, uint8_t role);
    // A field past the last account field sends nothing.
    void global_staff_edit(const std::string& account, proto::AccountField field, uint32_t value,
                           const std::string& text);
    void global_staff_reset_password(const std::string& account, const std::string& checked);
    void global_staff_servers();
    void global_staff_server(uint64_t server, const std::string& op, const std::string& reason,
                             uint32_t tier);
    void global_staff_command(uint64_t server, const std::string& cmd, const std::string& text,
                              uint64_t account, uint16_t room);
    void on_staff_find_reply(const QuReply& reply);
    // The action's and the edit's.
    void on_staff_account_reply(const QuReply& reply);
    void on_staff_password_reply(const QuReply& reply);
    void on_staff_servers_reply(const QuReply& reply);
    void on_staff_server_reply(const QuReply& reply);
    void on_staff_command_reply(const QuReply& reply);

    // [SECTION] The server list
    // Refused while a list request is in flight.
    void request_servers(double now);
    void on_server_list(const QuReply& reply);

    // [SECTION] The service poll and its events
    void on_poll_reply(const QuReply& reply);
    void on_service_event(const std::string& kind, const eng::json::Value& data, double now);

    // [SECTION] Purchases, shop services and the kit
    using Approved = std::function<void(const std::string& approval)>;
    using Refused = std::function<void(const std::string& text)>;
    // Asks the service to approve paying `amount` (currency 0 SP, 1 coins)
    // for the sale described; exactly one callback runs: at once when not
    // joined to a server, else with the reply.
    void approve_then(const eng::json::Value& sale, uint32_t amount, uint8_t currency,
                      Approved on_approved, Refused on_refused);
    // Approved by the service, then sent to the game server, which settles
    // the sale and answers with a ShopResult; a refusal on the way becomes
    // one here.
    void buy(ShopKind kind, uint16_t id, uint8_t offer);
    void send_gift(ShopKind kind, uint16_t id, uint8_t offer, const std::string& to);
    // Posts the body; the reply becomes one entry of `service_results`.
    void simple_service(proto::RequestOp op, const std::string& path,
                        const eng::json::Value& body);
    void on_service_reply(const QuReply& reply, proto::RequestOp op);
    // The carried spray changes at once.
    void set_spray(uint16_t id);
    void buy_coins(uint32_t count);
    void repair_weapon(uint16_t id);
    // A pack ware is sold back to the game server that owns it.
    void sell_item(ShopKind kind, uint16_t id);
    void open_gift(int32_t id);
    void shop_horror(uint16_t item, uint32_t count);
    void buy_crate(uint16_t days);
    void buy_bag(uint16_t id, uint32_t count);
    // At most once a minute, only when signed in. A failed fetch keeps the
    // shop the service sent before.
    void refresh_qu_shop();
    void on_qu_shop_reply(const QuReply& reply);
    // The service shop's bags, else an Official server's own; else none.
    const std::vector<ShopCapsule>& duffle_bags() const;
    const ShopCapsule* duffle_bag_by_id(uint16_t id) const;
    // The service's capsules below 1000, then the server's from 1000 (all
    // of an Official server's when the service sent no shop). The pointers
    // live until either shop is replaced.
    std::vector<const ShopCapsule*> capsule_list() const;
    const ShopCapsule* capsule_by_id(uint16_t id) const;
    // Below 1000 through the service; from 1000 approved by the service and
    // turned by the game server. Either way the prize lands in
    // `capsule_results`.
    void turn_capsule(uint16_t id);
    void open_bag(uint16_t id);
    void on_prize_reply(const QuReply& reply, uint16_t id);
    // Taken on or off at once; a pack item (0xC000 and up) through the game
    // server only.
    void equip_item(uint16_t id);
    void use_item(uint16_t id, uint8_t value, const std::string& text);
    void recharge_sp();
    // Stored in `profile` at once; the game server hears it after the
    // service answered.
    void set_loadout(uint8_t force, const Loadout& loadout);

    // [SECTION] Queries
    uint16_t allowed_modes() const;
    int32_t ping_ms() const;
    int pending_friend_count() const;
    int unread_mail_count() const;
    const ShopConfig& shop_config() const;
    uint8_t weapon_condition(uint16_t id) const;
    uint32_t repair_price(uint16_t id) const;
    uint32_t item_price(uint8_t kind, uint16_t id) const;
    bool owns_item(uint16_t id) const;
    int64_t item_time_left(uint16_t id, double now) const;
    int64_t force_state(uint16_t id, double now) const;
    bool owns_force(uint16_t id) const;
    int64_t spray_time_left(uint16_t id, double now) const;
    const proto::TimedEntry* find_item_time(uint16_t id) const;
    int64_t timed_item_left(uint16_t id, double now) const;
    bool wears_item(uint16_t id) const;
    std::vector<uint16_t> items_of_kind(int16_t slot) const;
    bool weapon_item_active(uint8_t weapon_slot, double now) const;
    const proto::SeatInfo* my_room_member() const;
    uint8_t is_room_host() const;
    // The central service's clock: the local wall clock plus `clock_offset`.
    int64_t wall_time() const;

    // [SECTION] The record

    // 1. Account, from the service's profile document.
    bool signed_in = false;
    bool sign_in_pending = false;
    uint64_t account_id = 0;
    std::string username;
    std::string code_name;
    bool free_rename = false;
    bool must_change_password = false;
    uint8_t global_role = 0;
    uint32_t xp = 0, sp = 0, coins = 0;
    uint32_t profile_rev = 0;
    uint32_t read_rev = 0; // of the last profile document read
    uint8_t xp_levels_left = 25;
    bool xp_limit_reached = false;
    uint64_t xp_limit_resets = 0;
    uint8_t presence = 0;
    uint8_t messages_from = 0;
    bool invites = true;

    // 2. Service status.
    bool status_known = false;
    bool service_down = false;
    bool registration_open = true;
    uint32_t min_build = 0;
    std::string forgot_password;
    std::string news;
    int64_t clock_offset = 0; // service time minus local wall time, seconds

    // 3. Account events, read and cleared by the application.
    bool signed_in_event = false;
    bool account_failed_event = false;
    bool signed_out_event = false;
    bool password_changed_event = false;
    std::string account_message;
    bool code_name_set_event = false;

    // 4. Server list: official servers, the other listed ones in the
    // service's order, then the player's own.
    std::vector<ServerEntry> servers;
    // Entries of the service's list kept; the rest are dropped. Far more
    // servers than a list screen can show, few enough that a refresh and
    // its queries stay within a frame.
    static constexpr size_t listed_servers_max = 4096;
    bool servers_pending = false;
    std::string servers_error;
    double servers_asked_at = -1000.0;

    // 5. The identity the server being joined gave.
    std::optional<proto::ServerInfo> server_info;

    // 6. Packs.
    std::optional<PackDownload> download;
    std::string cache_folder;              // empty: no cache
    uint64_t cache_limit = 0x20000000;     // 512 MiB
    uint64_t auto_accept_bytes = 0x500000; // 5 MiB
    double pack_stall_seconds = 30.0;
    // From the connect to Welcome, whatever the phase, less the time the
    // player is asked; a pack chunk that fits or a queue notice starts it
    // again, so a moving download or a waiting player is never cut short
    // while a stalled or silent server is.
    double join_deadline_seconds = 60.0;
    double join_started_at = 0.0;
    MountPacks mount_packs;

    // 7. The last room invitation that needs a switch to another server.
    std::optional<ServerInvitation> server_invitation;

    // 8. Game servers for the global staff tools.
    std::optional<std::vector<StaffServer>> staff_servers;

    // 9. The joined server's state.
    int32_t own_id = 0;
    std::string server_name;
    std::string motd;
    std::string failure_text;
    bool profile_loaded = false;
    proto::Profile profile;
    std::vector<uint16_t> owned_weapons;
    std::vector<uint16_t> owned_forces;
    std::vector<proto::TimedEntry> item_times; // seconds left 0xFFFFFFFF: for good
    double inventory_time = 0.0;
    std::vector<uint16_t> worn_items;
    std::vector<proto::ChannelInfo> channels;
    int32_t channel_rev = 0;
    bool staff_here = false;
    uint16_t modes_off = 0;
    std::vector<std::string> maps_off;
    uint8_t games_flag = 0;
    uint8_t channel = 0;
    std::string channel_name;
    std::map<uint16_t, proto::RoomSummary> rooms;
    std::map<uint32_t, proto::LobbyUser> lobby_users;
    std::optional<proto::RoomState> room;
    std::deque<ChatEntry> lobby_chat;
    std::deque<ChatEntry> room_chat;
    std::optional<proto::MatchSetup> match_load;
    std::deque<std::vector<uint8_t>> match_queue; // whole messages, oldest first
    std::optional<proto::MatchOver> match_over;
    std::optional<proto::MatchRewards> match_rewards;

    // 10. Lobby events, read and cleared by the application.
    bool welcomed = false;
    bool failure_pending = false;
    bool channels_changed = false;
    bool channel_joined = false;
    bool room_changed = false;
    bool room_left = false;
    bool link_lost = false;
    std::string room_left_reason;
    std::string link_lost_reason;

    // 11. Queues the application empties.
    std::deque<Notice> notices;
    std::deque<proto::ShopResult> shop_results;

    // 12. Social.
    std::optional<proto::ClanState> clan;
    std::deque<ClanRef> clan_invitations;
    std::optional<ClanDirectory> clan_directory;
    std::optional<FriendList> friends;
    std::optional<Mailbox> mail;
    std::string last_whisperer;
    std::deque<proto::RoomInvited> room_invitations;

    // 13. Staff and recordings. The recording download is present while
    // `replay_active`.
    std::deque<proto::StaffResult> staff_results;
    std::optional<std::vector<proto::ReportEntry>> report_list;
    std::optional<proto::AccountCard> account_card;
    std::optional<std::vector<proto::RecordingEntry>> recording_entries;
    bool replay_active = false;
    uint32_t replay_match = 0;
    uint32_t replay_total = 0;
    uint32_t replay_received = 0;
    std::vector<uint8_t> replay_bytes; // the bytes received, in order
    bool replay_done = false;
    std::string replay_error;
    // A download that gains nothing for this long fails: a server that
    // never answers would otherwise hold it, and every later one, for ever.
    double replay_stall_seconds = 30.0;
    double replay_progress_at = 0.0; // the request, or the last part that brought bytes
    std::optional<proto::VoteState> vote;
    double vote_time = 0.0;

    // 14. Rewards.
    std::optional<RewardsState> rewards;
    double rewards_time = 0.0;
    std::optional<OpenBoxReply> box_result;
    std::optional<RewardsConfig> staff_rewards;
    uint64_t staff_rewards_now = 0; // the service's time sent with it
    double staff_rewards_time = 0.0;

    // 15. Shop and the rest of the Inventory.
    std::optional<ShopConfig> server_shop;
    std::vector<proto::WeaponTerm> weapon_states;
    std::vector<proto::TimedEntry> force_times;
    std::vector<proto::TimedEntry> spray_times;
    int16_t carried_spray = 0;
    int32_t inventory_coins = 0;
    std::vector<proto::Gift> gifts;
    uint16_t horror_items[7] = {0, 0, 0, 0, 0, 0, 0};
    std::vector<proto::TimedEntry> inventory_last;
    std::deque<ServiceReply> service_results;
    std::optional<IdCard> id_card;
    std::deque<PrizeReply> capsule_results;
    std::optional<std::vector<proto::ReplayEntry>> replay_list;
    double replay_list_time = 0.0;
    std::optional<ShopConfig> service_shop;

    // 16. The central service.
    QuasClient quas;
    std::string token_file;
    PollMode poll_mode = poll_menu;
    double poll_intervals[3] = {3.0, 6.0, 15.0};
    double last_poll = -1000.0;
    double now = 0.0;
    double service_shop_asked_at = -1000.0;
    bool poll_pending = false;
    uint64_t poll_cursor = 0;
    bool poll_first = true;
    uint32_t service_rev = 0;
    double last_refresh = -1000.0;
    std::vector<std::string> blocked_packs; // lower-case hex digests

    // 17. The game-server link.
    eng::net::Client link;
    eng::net::UdpSocket status_socket;
    // Datagrams read from the status socket by one update (a list's answers
    // fit many times over); the rest wait in the socket for the next.
    int status_answers_per_update = 1024;
    // Status queries sent by one update: a list of thousands is asked over
    // a couple of seconds rather than resolved and sent within one frame.
    size_t status_queries_per_update = 32;
    // The entries of `servers` that query_servers still has to ask: from
    // `status_next` up to (not including) `status_end`.
    size_t status_next = 0;
    size_t status_end = 0;
    std::vector<StatusQuery> status_queries;
    State state = none;
    JoinPhase join_phase = phase_none;
    std::string server_address;
    uint64_t listed_server_id = 0;
    std::string server_password;
    std::vector<std::vector<uint8_t>> manifest_pieces;
    std::vector<uint8_t> manifest_bytes;
    eng::json::Value manifest;
    std::vector<uint8_t> pack_bytes;
    uint8_t global_chat = 1;
    uint8_t accept_room_invites = 1;

private:
    // Queues a reliable message; false when the link takes none (idle,
    // closed): the engine's send says nothing, so its state is asked.
    bool send(proto::Bytes message, bool reliable = true);
    // Both preferences as they stand; only while joined.
    bool send_chat_prefs();
    bool store_pack(const PackEntry& entry);
    void signed_in_from(const eng::json::Value& document, bool remember);
    void after_sign_in();
    void sign_in_ran_out();
    void forget_social();
    void read_status_socket(double now);
    // Sends the queries due from `status_next`, at most
    // `status_queries_per_update` of them.
    void query_due_servers(double now);
    // The entries a status query names, found by id or by "host:port"
    // without walking the list for every answer: built from `servers` at
    // the first answer of an update and dropped at its end, so nothing that
    // changes the list between updates leaves it stale.
    struct StatusIndex {
        std::vector<std::pair<uint64_t, uint32_t>> by_id;         // sorted
        std::vector<std::pair<std::string, uint32_t>> by_address; // sorted
        bool id_built = false;
        bool address_built = false;
    };
    StatusIndex status_index;
    bool reading_status_socket = false;
    // Calls `each` on every entry of `servers` the query names, through
    // `status_index` (built when missing; the caller drops it once the
    // list may change).
    template <typename Each> void for_each_named(const StatusQuery& query, Each&& each);
    // Marks what a query names as not answering: its time ran out.
    void status_query_lost(const StatusQuery& query);
    void reset_replay(uint32_t match);
    void release_replay_bytes();
    // A download neither whole nor failed fails with this text.
    void fail_replay(const char* text);
    static constexpr uint8_t list_mail = 1, list_clan = 2, list_friends = 4;
    void ask_list(uint8_t list);
    // Replaces any older invitation of the same clan, at the back.
    void queue_clan_invitation(ClanRef invitation);
    bool batching_lists = false;
    uint8_t batched_lists = 0;
    void fetch_server_list();
    void on_server_info(const proto::ServerInfo& info);
    void on_welcome(const proto::Welcome& welcome, double now);
    void queue_match_message(std::span<const uint8_t> message);
    void log_chat_line(const proto::ChatLine& line, double now);
    void on_lobby_message(std::span<const uint8_t> message, double now);
    void on_replay_chunk(std::span<const uint8_t> message, double now);
    void on_match_rewards(std::span<const uint8_t> message);
    // A failed reply as a warning; a good one's "text", kind 1 when "ok".
    void notice_of_reply(const QuReply& reply);
    QuasClient::Callback list_action_reply(std::function<void(const eng::json::Value&)> replace);
};

// The central service's clock for a session.
int64_t now_seconds(const Session& session);

// The staff level the game server gave (0 not staff).
uint8_t staff_level(const Session& session);

} // namespace tln
