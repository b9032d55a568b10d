// One running match of one room: its soldiers (humans and bots), the copy of
// the room's settings and of the mode's row, its own random generator, the
// server map once built, the mode objects, the recording and everything the
// end-of-match report counts.
//
// The room owns the match; the server tick updates it, hands it its players'
// messages and frees it once it is finished. A player entry is never erased
// while the match lives: `left` marks those who went away, and `players`
// iterates in ascending link id, the order every list sent to the players
// follows. Server thread only; the map cache is the one thing it shares,
// through the cache's own lock.
//
// Times are server-clock seconds unless a name says unix. Positions are
// centimetres with y up. Teams: 0 red, 1 blue, 2 none, 3 observer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "eng/json.h"
#include "eng/message.h"
#include "eng/vec3.h"
#include "game/nav/nav_reach.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/room_settings.h"
#include "game/proto/round_score.h"
#include "game/rules/forces.h"
#include "game/rules/modes.h"
#include "game/rules/movement.h"
#include "game/rules/recording.h"
#include "server/match/recorder.h"
#include "server/bots/brain.h"
#include "server/match/shots.h"
#include "server/lobby/room.h"
#include "server/maps/server_map.h"
#include "server/maps/sight.h"

namespace tlns {

class Server;
struct Account;
struct ServerOptions;


// The report's "match_id": the start in unix seconds above the match id's
// low 20 bits.
uint64_t report_match_id(uint64_t started_unix, uint32_t match_id);
// Puts the SHA-256 of the recording file into the report, where its layout
// has it (before "clan_battle" and "players"); nothing when the file does
// not read. Reads the disk: the writer thread's, once the file is closed.
void add_recording_digest(eng::json::Value& report, const std::string& path);

// Kinds of mode objects.
enum : uint8_t {
    object_bomb_site = 0,
    object_bomb = 1,
    object_item = 2,
    object_base = 3,
    object_console = 4,
    object_stronghold = 5,
    object_crate = 6,
    object_girl = 7,
    object_treasure = 8,
    object_tag = 9,
    object_dropped_weapon = 10,
    object_cannon = 11,
};

// Player roles of the modes; "undead" is the host zombie or a zombie.
enum : uint8_t {
    role_none = 0,
    role_captain = 1,
    role_host_zombie = 2,
    role_zombie = 3,
    role_escaped = 4,
};

// Single-use horror items, by their number in the account's stock.
enum : uint8_t {
    item_rebirth = 0,
    item_rescue_kit = 1,
    item_silver_bullet = 2,
    item_blind_cleanse = 3,
    item_blood_sucking = 4,
    item_shout_of_anger = 5,
    item_undead_speed_up = 6,
};

inline constexpr size_t horror_item_count = item_undead_speed_up + 1;
inline constexpr size_t throws_max = 4;
// How far from his eye a soldier's throw may start: the reach of his hand
// and what he moves between two Inputs (cm).
inline constexpr float throw_origin_tolerance = 150.0f;

struct ModeObject {
    uint8_t kind = 0;
    uint8_t state = 0;
    uint8_t team = 2;
    uint8_t index = 0;
    uint32_t holder = 0; // a dropped weapon keeps its weapon id here
    eng::Vec3 position;
    eng::Vec3 home; // a cannon's base aim direction
    eng::Vec3 goal_point;
    float radius = 0;
    float progress = 0;
    double timer = 0;
    double started = 0;
    uint8_t side = 2;
    uint16_t extra = 0;
    uint16_t clip = 0;
    uint16_t reserve = 0;
};

struct CannonBall {
    eng::Vec3 position;
    eng::Vec3 velocity;
    uint32_t shooter = 0;
    uint8_t team = 0;
    double launched = 0;
};

struct AimSample {
    double time = 0;
    float yaw = 0;
    float pitch = 0;
};

struct PendingThrow {
    uint16_t weapon = 0;
    double time = 0;
    eng::Vec3 origin;
    eng::Vec3 velocity; // its blast must lie along this throw
};

struct HeadToHead {
    uint16_t kills = 0;  // of him
    uint16_t deaths = 0; // by him
};

struct Spot {
    eng::Vec3 position;
    float yaw = 0;
};

struct MatchPlayer {
    uint32_t id = 0; // link id; a bot id for bots
    uint64_t account_id = 0;
    std::string name;
    uint8_t team = 2;
    uint8_t force = 0;
    tln::Loadout loadout;       // carried now
    tln::Loadout owned_loadout; // the account's, after the loadout check
    uint8_t loaded = 0;
    uint8_t alive = 0;
    uint8_t left = 0;
    int32_t health = 0;
    eng::Vec3 position; // the feet
    eng::Vec3 velocity;
    float yaw = 0;
    float pitch = 0;
    uint16_t input_flags = 0;
    uint8_t slot = 0;
    uint8_t held = 0;
    uint16_t kills = 0;
    uint16_t deaths = 0;
    uint16_t assists = 0;
    uint16_t score = 0;
    uint16_t headshots = 0;
    uint16_t bot_kills = 0;
    uint16_t bot_deaths = 0;
    std::array<uint16_t, 8> class_kills{};
    uint16_t multi_kills = 0;
    uint16_t team_kills = 0;
    uint16_t missions = 0;
    uint16_t rounds_played = 0;
    uint16_t rounds_survived = 0;
    std::array<uint32_t, 6> weapon_uses{}; // per owned loadout slot
    uint8_t falling = 0;
    float fall_top = 0;
    double respawn_at = -1;
    double last_input_at = 0;
    std::array<double, 4> fired_at{-10, -10, -10, -10};
    double spawned_at = 0;
    double last_kill_at = -10;
    uint32_t kill_streak = 0;
    uint32_t last_killer = 0;
    uint16_t round_kills = 0;
    uint16_t round_pistol_kills = 0;
    uint8_t round_knife_feat = 0;
    uint32_t killed_by = 0;
    double killed_at = -100;
    uint16_t special_sp = 0;
    std::vector<uint16_t> items; // worn parts
    uint8_t grade = 0;
    uint32_t shown_xp = 0;
    uint8_t holy_bless = 0;
    uint8_t team_guard = 0;
    uint16_t spray = 0;
    uint8_t item_set = 0;
    uint16_t bonus_flags = 0;
    uint8_t sprayed = 0;
    std::map<uint32_t, int32_t> damage_taken; // by attacker, since the last spawn
    uint8_t spawn_count = 0;
    uint8_t role = role_none;
    uint8_t horror_class = 0;
    uint8_t chosen_class = 0;
    uint8_t choosing_class = 0;
    double choose_until = 0;
    uint8_t level = 1;
    uint16_t infections = 0;
    int32_t max_health = 100;
    std::array<double, 5> skill_ready_at{};
    uint8_t self_bomb_used = 0;
    double speed_until = 0;
    double jump_until = 0;
    double search_until = 0;
    double spawn_protected_until = 0;
    double damage_boost_until = 0;
    double lifesteal_until = 0;
    double clear_sight_until = 0;
    float damage_boost = 1.0f;
    int32_t death_streak = 0;
    double rage_until = 0;
    std::map<uint32_t, HeadToHead> opponents;
    std::array<uint16_t, 3> mode_counts{};
    uint16_t pirate_points = 0;
    uint16_t horror_wins = 0;
    uint16_t action_flags = 0;
    double use_held_since = 0;
    Spot death_position;
    uint8_t respawn_in_place = 0;
    std::shared_ptr<BotBrain> brain;  // bots only
    tln::MoveState motion;            // bots only
    std::map<uint32_t, double> sight; // enemy id -> seen until
    double fired_last_at = -10;
    std::deque<AimSample> aim_history; // the last second of Inputs
    uint32_t shots = 0;
    uint32_t hits = 0;
    uint32_t snap_headshots = 0;
    uint32_t impossible_moves = 0;
    uint32_t rejected_hits = 0;
    uint16_t wall_kills = 0;
    std::vector<PendingThrow> throws; // at most throws_max
    double prev_input_at = 0;
    uint8_t anticheat_done = 0;
    std::array<uint16_t, horror_item_count> horror_used{};

    bool is_bot() const { return brain != nullptr; }
};

class Match {
public:
    enum class State : uint32_t {
        loading = 0,
        playing = 1,
        round_over = 2,
        over = 3,
        finished = 4,
    };

    // What the match keeps of an account that left it.
    struct Departed {
        uint8_t team = 2;
        uint8_t forfeit = 0;
        std::map<std::string, int32_t> weapon_wear; // by shop code
        std::array<uint16_t, horror_item_count> horror_used{};
        uint8_t force = 0;
    };

    Server* server = nullptr;          // not owned
    Room* room = nullptr;              // not owned: the room owns the match
    tln::proto::RoomSettings settings; // the map is the one picked for this match
    tln::ModeInfo mode_info{};
    State state = State::loading;
    std::map<uint32_t, MatchPlayer> players;
    double state_since = 0;
    double started_at = 0;
    double round_ends_at = 0;
    double last_snapshot_at = 0;
    double last_score_at = 0;
    // ShotFx waiting for the next snapshot, which carries them to each
    // recipient in its own datagram: the message, and (recipient, message)
    // in the order they were fired.
    std::vector<eng::net::Bytes> held_fx;
    std::vector<std::pair<uint32_t, uint32_t>> held_fx_to;
    uint32_t tick = 0;
    uint8_t round = 0;
    uint16_t red_score = 0;
    uint16_t blue_score = 0;
    uint8_t sides_swapped = 0;
    uint32_t seed = 0;
    std::mt19937 rng;
    std::vector<ModeObject> objects;
    std::vector<CannonBall> cannon_balls;
    uint8_t hosts_turned = 0;
    double mode_timer = 0;
    uint16_t escaped = 0;
    uint16_t escapes_needed = 0;
    double mode_state_sent_at = 0;
    uint8_t objects_dirty = 0;
    uint8_t objects_built = 0;
    std::vector<uint8_t> reachable; // one byte per navigation cell
    double treasure_at = 0;
    double mode_ticked_at = 0;
    std::array<uint8_t, 2> captain_turn{}; // red, blue
    double round_started_at = 0;
    uint8_t first_kill_done = 0;
    std::shared_ptr<const ServerMap> map; // null until the map cache has built it
    tln::MoveTuning tuning;
    double bots_updated_at = 0;
    double bots_logged_at = 0;
    uint32_t bot_serial = 0;
    uint32_t id = 0;
    Recorder recording; // closed when the server keeps no recordings
    double recording_started_at = 0;
    double last_flush_at = 0;
    uint64_t started_unix = 0;
    uint8_t over = 0;
    uint8_t winner = 2;
    uint64_t top_account = 0;
    uint8_t recording_closed = 0;
    uint8_t humans_gone = 0;
    std::map<uint64_t, Departed> departed; // by account id

    Match(Server& server, Room& room, const std::string& map_name);
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // [SECTION] Match and players (match/match.cpp)
    void start(double now);
    void add_player(uint32_t link_id);
    void remove_player(uint32_t link_id, bool forfeit);
    MatchPlayer* find_player(uint32_t link_id);
    const MatchPlayer* find_player(uint32_t link_id) const;
    bool is_enemy(const MatchPlayer& a, const MatchPlayer& b) const;
    void check_loadout(MatchPlayer& player, const Account& account);
    tln::proto::MatchSetup match_load_for(uint32_t viewer_id) const;
    void send_to(uint32_t link_id, const eng::net::Bytes& bytes, bool reliable);
    // The notes beside the recording, handed to the server's index.
    void write_recording_info(bool in_progress);
    // Loading is over: the recording's file and notes are made now, so that a
    // match dropped while it loads leaves nothing on disk or in the index.
    void begin_recording();
    // The tick that hands this room's full block to the writer, so that the
    // rooms' blocks do not all fall in one tick.
    void hand_over_block();
    // By shop code; resets the player's weapon uses.
    std::map<std::string, int32_t> weapon_wear(MatchPlayer& player, int32_t extra);

    // [SECTION] States and rounds (match/rounds.cpp)
    void update(double now);
    void start_round(double now);
    // For the mode rules: the winner 0 red, 1 blue, anything else nobody;
    // the reason is the one RoundEnd carries.
    void end_round(uint8_t winner, uint8_t reason, double now);
    // While playing; also after deaths and departures. Ends the match at the
    // server clock of the tick.
    void check_goal();
    void swap_sides();
    // Does nothing on a match that has ended, so its several callers may meet
    // in one tick.
    void finish(double now);

    // [SECTION] Mode hooks the round rules call (match/spawns.cpp, modes/objectives.cpp,
    // modes/rules.cpp, modes/events.cpp; update_bots in bots/bots.cpp)
    void first_round(double now);
    void reset_round(double now);
    void mode_events(double now);
    void round_timeout(double now);
    void round_goal(double now);
    void send_mode_state(double now);
    void send_mode_event(uint8_t code, uint32_t player, uint8_t team, uint8_t value,
                         const eng::Vec3& position, uint32_t other);
    void update_bots(double now);
    // The end-of-match report to the central service (match/report.cpp).
    void send_report(double now, uint32_t minutes);
    // The report's document at server clock `now`, ended at `ended_unix`;
    // computes the present players' wear, which resets their weapon uses.
    eng::json::Value build_report(double now, uint32_t minutes, int64_t ended_unix);

    // [SECTION] Kills, feats, spawns and dropped weapons (match/kills.cpp)
    void kill(MatchPlayer& attacker, MatchPlayer& victim, uint16_t weapon, uint16_t flags,
              double now);
    void award(MatchPlayer& player, uint8_t feat);
    void spawn(MatchPlayer& player, double now);
    void drop_weapon(MatchPlayer& player, uint8_t slot, uint16_t clip, uint16_t reserve,
                     eng::Vec3 position, double now);
    void pick_up_weapon(MatchPlayer& player, const tln::proto::PickUpWeapon& ammunition,
                        double now);

    // [SECTION] Broadcasts, snapshots and Score (match/broadcast.cpp)
    // To every present human but `except` (0 leaves nobody out), then recorded.
    void broadcast(const eng::net::Bytes& bytes, bool reliable, uint32_t except);
    // Appends to the recording at the server clock, with the timed flush.
    void record(const eng::net::Bytes& bytes);
    tln::proto::SoldierState snapshot_row(const MatchPlayer& player) const;
    void send_snapshots(double now);
    // The held ShotFx of one recipient (all of them for 0), then forgotten
    // once every recipient has had his.
    void send_held_fx(uint32_t recipient);
    // One row per present player, in id order: Score's, and MatchOver's too.
    std::vector<tln::proto::ScoreRow> score_rows() const;
    void send_scores();

    // [SECTION] Messages (match/messages.cpp)
    void on_message(uint32_t link_id, const uint8_t* bytes, size_t size, double now);
    void on_load_done(MatchPlayer& player, double now);
    void on_input(MatchPlayer& player, const tln::proto::Input& input, double now);
    // Fall damage on landing, from the Input just taken over.
    void track_fall(MatchPlayer& player, double now);
    void on_throw(MatchPlayer& player, const tln::proto::Throw& thrown, double now);
    void on_radio(const MatchPlayer& player, const tln::proto::Radio& radio);
    void on_spray(MatchPlayer& player, const tln::proto::Spray& spray);

    // [SECTION] Shots, hits and damage (match/shots.cpp)
    void on_shoot(MatchPlayer& shooter, const tln::proto::Shoot& shoot, double now);
    void send_shot_fx(const MatchPlayer& shooter, const tln::proto::ShotFx& fx, double now);
    void check_hits(MatchPlayer& shooter, const tln::WeaponInfo& weapon,
                    std::span<const tln::proto::ShotHit> hits, double now);
    // The snap check of an accepted head hit.
    void count_snap(MatchPlayer& shooter, double now);
    static float damage_at(const tln::WeaponInfo& weapon, int zone, float distance)
    {
        return tlns::damage_at(weapon, zone, distance);
    }
    int hit_zone(const MatchPlayer& victim, int zone);
    // Process-wide, not the match's generator: 0 to 1.
    static float random_unit();
    // Tests: starts that generator again from `seed`, so that a match of a
    // fixed seed rolls the same glances and armour as the last one did.
    static void seed_random_unit(uint32_t seed);
    void explode(MatchPlayer& thrower, const tln::WeaponInfo& weapon, eng::Vec3 point, double now);
    void trace_unseen(MatchPlayer& shooter, const tln::WeaponInfo& weapon, eng::Vec3 start,
                      eng::Vec3 end, double now);
    // Every kind of damage goes through here. `weapon_hit` marks blasts.
    void apply_damage(MatchPlayer& attacker, MatchPlayer& victim, int32_t amount, int cause,
                      uint16_t weapon, double now, bool weapon_hit, uint16_t flags);

    // [SECTION] Mode hooks of kills and spawns, sight, the bots' respawn
    // (modes/rules.cpp, match/spawns.cpp, match/sight.cpp, bots/bots.cpp)
    void on_kill(MatchPlayer& killer, MatchPlayer& victim, uint16_t weapon, uint16_t flags,
                 double now);
    void place_spawn(MatchPlayer& player, tln::proto::Spawn& record, double now);
    // Sight memory and who sees whom: these two live in match/sight.cpp.
    void update_sight(double now);
    bool sees(const MatchPlayer& viewer, const MatchPlayer& target, double now) const;
    eng::Vec3 place_bot(MatchPlayer& bot, uint32_t spawn_index);
    // Whether the bot's brain is in the state whose bots come back after 1 s.
    bool bot_respawns_soon(const MatchPlayer& bot) const;
    // A respawned bot's brain: path, replan time and target cleared, the
    // magazine refilled, the reload ended, a new yaw.
    void respawn_brain(MatchPlayer& bot, const tln::proto::Spawn& record);

    // Mode hooks of damage, and the horror and pirate messages (modes/rules.cpp,
    // modes/horror.cpp, modes/horror_items.cpp, modes/cannons.cpp)
    // The mode rules' share of every damage but the unchanged kind.
    int32_t adjust_damage(MatchPlayer& attacker, MatchPlayer& victim, int32_t amount,
                          uint16_t weapon, bool weapon_hit, double now);
    void use_skill(MatchPlayer& player, uint8_t skill, eng::Vec3 aim, double now);
    void pick_class(MatchPlayer& player, uint8_t horror_class, double now);
    void use_horror_item(MatchPlayer& player, uint8_t item, double now);
    void use_cannon(MatchPlayer& player, const tln::proto::CannonUse& use, double now);

    // [SECTION] Round reset and spawns (match/spawns.cpp)
    // first_round, reset_round and place_spawn above are defined there too.
    // One output of the match's generator.
    uint32_t draw_random();
    // The item to bring home: the map's first object that is neither a bomb
    // nor a screen; at most one.
    void add_map_item();
    // HOR, from the mode tick: the host zombies once their time has come.
    void turn_horror_hosts(double now);
    // From the mode tick: the round's objects once the map arrives after the
    // round began; roles, teams, spawn health, class choices and pending
    // respawns stay as they were.
    void rebuild_late_map(double now);

    // [SECTION] Mode objectives (modes/objectives.cpp)
    // Area damage to the attacker's enemies around `centre`: full at the
    // centre, falling to a fifth at `radius`, halved behind cover.
    void blast(MatchPlayer& attacker, eng::Vec3 centre, float damage, uint16_t weapon,
               float radius, double now);
    // The first object of the kind whose index matches (below 0: any).
    ModeObject* find_object(uint8_t kind, int index);
    // The first base of the team; zero with `found` false when none.
    eng::Vec3 base_position(uint8_t team, bool& found) const;
    // The item on the ground at `position`, back home in 40 s if nobody
    // touches it.
    void drop_item(ModeObject& item, eng::Vec3 position, double now);
    // One item from the owner's account stock; false for bots, players
    // without an account and an empty stock.
    bool consume_horror_item(MatchPlayer& player, uint8_t item);

    // The pirate step of the mode tick calls it (modes/cannons.cpp).
    void update_cannons(double now, double dt);

    // [SECTION] Kills, damage and round outcomes per mode (modes/rules.cpp)
    // on_kill, adjust_damage, round_timeout and round_goal above are defined
    // there too.
    // Ends a round won by the mode rules (only while playing), counting the
    // horror wins first, then sends the mode state.
    void end_round_for(uint8_t winner, uint8_t reason, double now);
    // Players who have not left, are loaded, of that team and, when asked,
    // alive.
    size_t count_players(uint8_t team, bool alive_only) const;
    // That role and class on the red side, the skill times, Self Bomb and
    // the speed, jump and search boosts cleared.
    void make_zombie(MatchPlayer& player, uint8_t role, uint8_t horror_class);

    // [SECTION] Mode events and mode state (modes/events.cpp)
    // send_mode_event and send_mode_state above are defined there.
    // The ModeState a viewer gets; the recording's copy for none.
    tln::proto::ModeState mode_state_for(const MatchPlayer* viewer, double now) const;
    // The part every viewer shares: header, team scores and objects.
    void fill_mode_picture(tln::proto::ModeState& out, double now) const;
    // The player entries and the viewer's own values (none for the recording).
    void fill_mode_viewer(tln::proto::ModeState& out, const MatchPlayer* viewer,
                          double now) const;

    // [SECTION] Anticheat (match/anticheat.cpp)
    // Once per player and match: files the server's own report, logs it and
    // tells the staff when his statistics pass a threshold. Bots, players
    // without a peer or account, and Training are never reported.
    void report_anticheat(MatchPlayer& player);
    // The findings of the player's statistics against the thresholds,
    // joined with "; "; empty when he passes none.
    static std::string anticheat_findings(const MatchPlayer& player, const ServerOptions& options);
    static void append_finding(std::string& findings, const std::string& text);

    // [SECTION] Bots: creation, update, spawn position, self-test hooks (bots/bots.cpp)
    // add_bots, update_bots, place_bot, bot_respawns_soon and respawn_brain
    // above are defined there too.
    void add_bots();
    void set_bot_mode(uint8_t mode);
    // Every living bot becomes a Target-level dummy facing the player.
    void put_bots_in_front(uint32_t player_id, float distance);

    // [SECTION] Bot decisions (bots/think.cpp)
    // One decision step of a living bot of a playing match with a server map.
    void think_bot(MatchPlayer& bot, double dt, double now);
    // The goal cell of the bot's next path search, or -1.
    int32_t choose_bot_goal(MatchPlayer& bot, double now);
    // Whether a path leads from one cell of the map's grid to the other: the
    // answer of a path search, without searching a whole region first.
    bool bot_can_reach(int32_t from, int32_t to);
    // The grid's reachability, built at the first question on this map.
    tln::NavReach bot_reach;
    std::shared_ptr<const ServerMap> bot_reach_map;

    // [SECTION] Bot shooting (bots/shots.cpp)
    // At most one shot of the bot's first carried weapon.
    void bot_fire(MatchPlayer& bot, double now);
    // The nearest soldier box the ray enters closer than `max_distance`.
    bool bot_hit_test(const MatchPlayer& shooter, eng::Vec3 origin, eng::Vec3 direction,
                      uint32_t& victim, int& zone, float max_distance, float& distance) const;

    // [SECTION] Bot objectives (bots/objectives.cpp)
    // Whether the mode gives the bot an objective: where to go and whether
    // to hold the use key now (`use` is false when there is none).
    bool bot_objective(const MatchPlayer& bot, eng::Vec3& target, bool& use) const;

    // [SECTION] Horror skills, items and class choice (modes/horror.cpp)
    // use_skill above is defined there; use_horror_item and pick_class in
    // modes/horror_items.cpp.
    // The nearest enemy within range and cone whom no wall hides; null when none.
    MatchPlayer* nearest_enemy_in_cone(const MatchPlayer& user, eng::Vec3 eye,
                                       eng::Vec3 direction, float range, float half_angle);

    // [SECTION] Cannons (modes/cannons.cpp)
    // use_cannon and update_cannons above are defined there.
    void explode_cannon_ball(const CannonBall& ball, double now);

    // [SECTION] Sight (match/sight.cpp)
    // Whether the viewer's eye reaches the target's body now; visible when
    // there is no server map.
    SightResult line_of_sight(const MatchPlayer& viewer, const MatchPlayer& target,
                              double now) const;
    // The mode rules' targets everyone knows of.
    bool always_seen(const MatchPlayer& viewer, const MatchPlayer& target, double now) const;

private:
    void reset_round_with(double now, bool keep_roles);
    MatchPlayer make_player(uint32_t link_id, const Account& account, const Room::Seat* seat) const;
};

} // namespace tlns
