// The match world: one object per match or per watched recording, owned by
// the application (App::world). It holds the match description, the map and
// the models the loader read, every player's soldier entry, the local
// soldier, his weapons, the effects, the game-mode state and what the frame
// draws. The behaviour lives beside it: loading (client/world/loading.cpp),
// the record, its small queries and the local spawn (client/world/world.cpp),
// the shots (fire.cpp), the draw (scene/draw.cpp, scene/first_person.cpp,
// scene/lights.cpp) and the weapons on the ground (dropped.cpp).
//
// Threads: every member belongs to the main thread, except while the loader
// thread runs: it publishes `status_text` under `load_mutex` and
// `read_progress`, `read_done` and `load_failed` atomically, writes `light`,
// `map_brightness` and `radar_image` directly, and hands its results over
// under `load_mutex` at its end. Until the world is ready the main thread
// touches nothing but finish_loading, which does nothing before `read_done`
// and joins the loader first. Deleting a world waits for its loader.
//
// Matrices are eng::Mat4 (row vectors, translation in the last row, A then
// B = A x B). Times are seconds on the application's frame clock and start
// at -10 (long ago) unless said; angles are degrees; positions centimetres,
// y up.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <imgui.h>

#include "Game/Render/camera.h"
#include "Game/Render/world_renderer.h"
#include "client/app.h"
#include "client/world/hud/kill_effects.h"
#include "client/world/hud/scope.h"
#include "client/world/kill_flags.h"
#include "client/world/scene/effects.h"
#include "client/world/sounds.h"
#include "client/world/touch/controls.h"
#include "data/assets.h"
#include "data/map.h"
#include "data/model.h"
#include "eng/collision.h"
#include "eng/image.h"
#include "eng/mat4.h"
#include "eng/vec3.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/room_settings.h"
#include "game/proto/round_score.h"
#include "game/rules/movement.h"
#include "game/rules/weapons.h"
#include "ui/kit/sheets.h"

namespace tln {

class App;

// The match world's one random generator: seeded 12345 at start-up and
// reseeded by every start of loading with the match seed XOR 0x5F17. The
// fire's spread and the muzzle flashes draw from it.
std::mt19937& world_rng();
inline constexpr uint32_t world_rng_first_seed = 12345;
inline constexpr uint32_t world_rng_match_mix = 0x5F17;

// out = a x b: a point moved by out goes through a first, then b.
void mat4_mul(eng::Mat4& out, const eng::Mat4& a, const eng::Mat4& b);
// p times m with an implied w of 1: x row0 + y row1 + z row2 + row3.
eng::Vec3 mat4_transform_point(const eng::Mat4& m, eng::Vec3 p);

inline constexpr double long_ago = -10.0;

// The game actions of the settings' key table, by index.
namespace action {
inline constexpr int go = 0, back = 1, strafe_left = 2, strafe_right = 3, jump = 4, knee = 5,
                     walk = 6, shoot = 7, zoom = 8, reload = 9, last_weapon = 10, weapon_1 = 11,
                     weapon_4 = 14, camera = 15, scores = 16, radio_command = 17, next_weapon = 20,
                     prev_weapon = 21, use = 22, spray = 23, drop_weapon = 24, pick_up = 25,
                     objective = 26, hide_hud = 27, blood = 28, center_view = 29, turn_left = 30,
                     turn_right = 31, look_up = 32, look_down = 33;
} // namespace action

// The local soldier's fixed movement step and the most steps one frame runs.
inline constexpr float local_step = 1.0f / 64.0f;
inline constexpr int local_steps_per_frame = 8;
// The least time between two Input messages.
inline constexpr double input_interval = 0.0333;
// What the self-test forces (test_move_flags): forward, the trigger, and the
// jump, crouch and walk buttons at their own bits.
inline constexpr uint8_t test_forward = 0x01, test_fire = 0x02;
inline constexpr uint8_t test_buttons = 0x04 | 0x08 | 0x10;
inline constexpr size_t hits_kept = 6;
inline constexpr size_t snapshots_kept = 32;

struct GameWorld {
    // [SECTION] Entry types

    struct HitNote {
        int32_t damage = 0;
        bool headshot = false;
        double time = long_ago;
    };
    struct HitsGiven {
        std::deque<HitNote> hits; // at most hits_kept
        int32_t total = 0;
        double last = long_ago;
        eng::Vec3 anchor; // where his numbers stand, kept while he is unseen
        bool anchored = false; // false until he was seen once
    };

    struct SoldierSnapshot {
        double time = 0;
        eng::Vec3 position, velocity;
        float yaw = 0, pitch = 0;
        uint16_t flags = 0;
    };

    struct Soldier {
        uint32_t id = 0;
        std::string name;
        uint8_t team = 0;
        uint8_t force = 0;
        std::array<uint16_t, 6> loadout{no_weapon, no_weapon, no_weapon,
                                        no_weapon, no_weapon, no_weapon};
        bool alive = false;
        int32_t health = 0;
        eng::Vec3 position, velocity;
        float yaw = 0, pitch = 0;
        uint16_t flags = 0; // of the shown pose
        uint16_t weapon = no_weapon;
        // Set by the Score message: the nine counters of a score row.
        uint16_t kills = 0, deaths = 0, assists = 0, points = 0;
        uint16_t fifth_counter = 0; // written 0 by the server; MatchOver leaves it
        uint16_t goal_a = 0, goal_b = 0, goal_c = 0;
        // From the match description.
        uint32_t xp = 0;
        uint8_t name_colour = 0;
        uint16_t spray = 0;
        std::vector<uint16_t> worn;
        std::string look_key;
        std::deque<SoldierSnapshot> snapshots; // at most snapshots_kept
        double last_snapshot_time = 0;         // 0: none yet
        std::shared_ptr<const cv::Model> model;
        std::vector<eng::Mat4> pose, node_matrices, palette;
        cv::Box box, drawn_box;
        // The animation's state.
        std::string leg_motion, upper_motion;
        float leg_time = 0, upper_time = 0, leg_turn = 0;
        uint16_t ground_and_crouch = 1; // bit 0 on the ground or a ladder, bit 1 crouched, as last seen
        // The action record: the last shot, the burst's start, the weapon of
        // the last change, the jump, crouch and weapon-change times, the shot
        // counter and the death motion's start.
        double last_shot_at = long_ago;
        double burst_started_at = long_ago;
        uint16_t action_weapon = no_weapon;
        double jump_at = long_ago;
        double crouch_changed_at = long_ago;
        double weapon_changed_at = long_ago;
        uint32_t shots_seen = 0;
        std::string death_motion;
        double death_started_at = long_ago;
        // Written by the soldier drawing.
        eng::Vec3 muzzle_point, muzzle_direction;
        double drawn_at = long_ago;
        eng::Vec3 case_point;
        bool has_case_point = false;
        bool hidden = false;      // hidden from this player by the server
        bool mode_mark = false;   // the captain mark of the mode code
        bool out_of_mode = false; // escaped: left out of the picture
        uint32_t score_extra = 0;
        uint16_t head_kills = 0;
        std::array<uint16_t, 6> shown_weapons{no_weapon, no_weapon, no_weapon,
                                              no_weapon, no_weapon, no_weapon};
        std::array<uint16_t, 6> saved_weapons{no_weapon, no_weapon, no_weapon,
                                              no_weapon, no_weapon, no_weapon};
        uint16_t marks = 0; // of the match description
    };

    // One entry of the mode objective list and of the mode player list,
    // replaced whole by each ModeState.
    struct ModeObjective {
        uint8_t kind = 0;
        uint8_t state = 0;
        uint8_t side = 0;
        uint8_t index = 0;
        uint32_t player = 0;
        eng::Vec3 position;
        float progress = 0;
        float time_left = 0;
    };
    struct ModePlayer {
        uint32_t player = 0;
        uint8_t role = 0; // 0 ordinary, 1 captain, 2 host zombie, 3 undead, 4 out of the mode
        uint8_t horror_class = 0;
        uint8_t rank = 0;
        uint8_t flags = 0;
    };

    struct EventLine {
        std::string text;
        uint32_t colour = 0; // packed, red in the low byte
        double time = long_ago;
    };

    // A first-person weapon made ready to draw.
    struct ViewModel {
        std::shared_ptr<const cv::CarriedModel> carried;
        RenderHandle render;
        std::vector<eng::Mat4> pose, world, palette;
        cv::Box hands, gun;
    };
    // A third-person weapon made ready to draw.
    struct CarriedWeapon {
        std::shared_ptr<const cv::Model> model;
        RenderHandle render;
        std::vector<eng::Mat4> rest; // every node's rest-pose world matrix
        int32_t flame_node = -1;
        eng::Mat4 flame;
        int32_t cartridge_node = -1;
        eng::Mat4 cartridge;
        float scale = 1;
        eng::Vec3 centre;
        float hand_scale = 0; // of a right hand's pose; 0 until a soldier is posed
    };

    struct SprayMark {
        eng::Vec3 position, normal;
        uint16_t spray = 0;
        uint32_t owner = 0;
        double time = long_ago;
    };
    struct KillFeedLine {
        std::string killer, victim, weapon;
        uint32_t killer_id = 0, victim_id = 0;
        uint8_t killer_team = 0, victim_team = 0;
        uint8_t killer_colour = 0, victim_colour = 0;
        uint16_t weapon_id = no_weapon;
        uint16_t flags = 0;
        double time = long_ago;
    };
    struct Notice {
        std::string title, text;
        double time = long_ago;
    };
    struct CannonBall {
        eng::Vec3 origin, velocity;
        double fired_at = long_ago;
    };
    struct Tracer {
        eng::Vec3 start, end;
        double time = long_ago;
        uint8_t from_own_muzzle = 0;
        uint32_t shooter = 0;
    };
    struct ThrownGrenade {
        eng::Vec3 position, velocity;
        float fuse = 0;
        uint16_t weapon = no_weapon;
        uint8_t own = 0; // 1 thrown by the local player: his throw claims the hits
        double bounced_at = long_ago;
        float spin = 0;
    };
    struct DamageTally {
        int32_t total = 0;
        int32_t hits = 0;
    };
    struct DeathInfo {
        int32_t killer_id = 0;
        std::string killer_name;
        uint8_t killer_team = 0;
        uint8_t killer_extra = 0;
        uint16_t weapon = no_weapon;
        uint16_t flags = 0;
        int32_t killer_health = -1;
        float distance = 0; // metres
        DamageTally from_killer, to_killer;
        uint32_t seen = 0;
    };

    // [SECTION] Hit notes, notices and links
    std::map<uint32_t, HitsGiven> hits_given;
    bool hud_hidden = false;
    std::string toggle_notice;
    double toggle_notice_time = long_ago;
    bool objective_key_held = false;
    App* app = nullptr;

    // [SECTION] The match description
    proto::RoomSettings settings;
    bool watch_only = false;
    uint32_t own_id = 0;
    uint32_t seed = 0;

    // [SECTION] Loading
    std::thread loader;
    std::atomic<float> read_progress{0.0f};
    std::atomic<bool> read_done{false};
    std::atomic<bool> load_failed{false};
    mutable std::mutex load_mutex;
    std::string status_text = "Loading";
    bool upload_started = false;
    bool is_ready = false; // everything loaded and uploaded; see ready()
    bool match_begun = false;
    // Called on the loader thread after each status and progress are
    // published; the tests watch the steps through it. Null in the program.
    std::function<void(const std::string& text, float progress)> on_load_step;

    // [SECTION] Owned parts
    std::unique_ptr<MatchSounds> sounds;
    std::unique_ptr<cv::Map> map;
    // The map's own tree, which the map reader builds with it.
    std::shared_ptr<const eng::CollisionTree> collision;
    WorldRenderer renderer; // with its texture set, renderer.textures
    bool renderer_ok = false;
    LevelDraw level;
    std::shared_ptr<eng::Texture> corona_picture;
    uint32_t corona_counts[3] = {0, 0, 0};
    LightRecord light;
    float map_brightness = -1.0f; // -1: not measured
    // Eye, angles, field of view, near and far, and the frame's view,
    // projection and view-projection matrices.
    Camera camera;
    Camera good_camera; // the last camera that was finite everywhere

    // [SECTION] Model caches
    std::map<uint16_t, std::shared_ptr<const cv::CarriedModel>> carried_by_weapon;
    std::map<uint16_t, ViewModel> view_models;
    std::map<std::string, std::shared_ptr<const cv::Model>> soldier_models;
    std::map<std::string, std::shared_ptr<const cv::ModelAnimation>> motions;
    std::map<std::string, RenderHandle> soldier_render_models;
    std::map<std::string, std::shared_ptr<const cv::Model>> attachment_models; // null: failed
    std::map<std::string, CarriedWeapon> carried_weapons;
    std::shared_ptr<eng::Texture> flash_pictures[3];
    std::shared_ptr<eng::Texture> flash_streak_picture, point_flash_picture, tracer_picture;

    // [SECTION] The soldiers
    std::map<uint32_t, Soldier> soldiers;

    // [SECTION] The local soldier
    MoveTuning tuning;
    MoveState move;
    MoveState move_prev;
    float step_time = 0;
    float stair_offset = 0, stair_offset_prev = 0;
    float yaw = 0, pitch = 0;
    bool alive = false;
    // Set by the first spawn: before it the soldier is not yet in play, not
    // down, and the death screen has nothing to say.
    bool spawned_once = false;
    // Set by his own escape (mode event 9): he is out of the round, not down.
    bool escaped_self = false;
    int32_t health = 0;
    uint8_t team = 0;
    std::array<uint16_t, 6> loadout{no_weapon, no_weapon, no_weapon,
                                    no_weapon, no_weapon, no_weapon};
    std::array<int32_t, 6> magazine{};
    std::array<int32_t, 6> reserve{};
    std::array<uint16_t, 6> rearmed{no_weapon, no_weapon, no_weapon,
                                    no_weapon, no_weapon, no_weapon};
    std::array<uint16_t, 6> match_loadout{no_weapon, no_weapon, no_weapon,
                                          no_weapon, no_weapon, no_weapon};
    double switch_hold_since = -1.0; // -1: not held
    bool spray_used = false;
    std::string last_shot_report;
    uint32_t footsteps = 0;
    uint32_t others_footsteps = 0;
    std::vector<std::pair<float, float>> pellet_offsets; // fewer than 4096
    std::vector<SprayMark> sprays;                       // at most 64
    std::map<uint16_t, std::shared_ptr<eng::Texture>> spray_pictures;

    uint32_t step_counter = 0; // movement steps, never reset in a match
    float move_forward = 0, move_side = 0;
    eng::Vec3 shown_position, shown_velocity;
    eng::Vec3 local_eye; // the soldier's own eye, wherever the camera stands
    bool digits_owned = false;
    float test_side = 0;       // the self-test's forced sideways input
    float test_camera_yaw = 0; // the self-test's third-person yaw offset; 0 off

    // [SECTION] Weapon handling of the local soldier
    int32_t slot = 0;
    int32_t previous_slot = 0;
    double drawn_at = long_ago;
    // Draw, fire-delay and reload time left; shot bloom and moving spread;
    // recoil pitch and yaw targets and the shown pitch and yaw offsets.
    float weapon_state[9] = {};
    int32_t recoil_side = 1;
    bool trigger_released = true;
    bool firing = false; // the weapon's action, sent in Input
    uint8_t input_bits = 0;
    uint8_t test_move_flags = 0;
    float test_turn_rate = 0;
    float test_camera_pitch = -12;
    bool scoped = false;
    int32_t zoom_step = 0;
    std::map<std::string, std::shared_ptr<eng::Texture>> scope_pictures;
    bool third_person = false;
    // Third person is on but a wall behind the soldier pulled the camera
    // into his eyes: the picture is his first-person one this frame.
    bool own_camera_at_eyes = false;
    // The local soldier is seen from behind: his body is drawn and his
    // weapon is not posed in first person.
    bool third_person_view() const { return third_person && !own_camera_at_eyes; }

    // [SECTION] The first-person view
    std::string fp_motion = "draw";
    uint32_t fp_variant = 0;
    float fp_time = 0, fp_rate = 1.0f;
    bool fp_loop = false;
    eng::Mat4 fp_matrix;
    bool fp_muzzle_valid = false;
    eng::Vec3 fp_muzzle, fp_forward, fp_tracer_start;
    double last_shot_at = long_ago;
    uint32_t flash_index = 0;

    // [SECTION] Input, life and self-test counters
    double last_input_at = 0;
    uint32_t input_counter = 0;
    double died_at = long_ago;
    uint32_t shots_fired = 0;
    uint32_t tracers_from_muzzle = 0, tracers_from_eye = 0;
    uint32_t nearest_id = 0;
    float barrel_gap = -1;

    // [SECTION] Round, feed and hit feedback
    float round_time_left = 0;
    uint8_t round = 0;
    uint16_t red_score = 0, blue_score = 0;
    std::string banner;
    double banner_at = long_ago;
    std::deque<KillFeedLine> kill_feed; // at most 6
    std::deque<Notice> notices;         // at most 4
    double notice_at = long_ago;
    std::vector<CannonBall> cannon_balls;
    // Tracers the server's shots may hold at once; far above what 16 soldiers
    // firing for 1.5 s leave.
    static constexpr size_t tracers_kept = 512;
    std::vector<Tracer> tracers;
    double hit_given_at = long_ago;
    double hit_taken_at = long_ago;
    eng::Vec3 attacker_position;
    bool input_live = false;
    bool menu_open = false;
    uint8_t input_flags = 0;
    bool view_tuner_open = false;
    int32_t radio_group = -1;
    int32_t radio_line = 0;
    uint32_t pad_latch = 0;
    TouchControls touch;
    bool radio_menu_shown = false, chat_open = false;
    std::string chat_text;
    uint32_t chat_scope = 0; // 0 everyone, 1 team, 2 clan, 3 global

    // [SECTION] Effects
    std::vector<ThrownGrenade> grenades;
    double blinded_until = long_ago; // a flash grenade's white-out
    double rebirth_at = long_ago;
    // Ray casts of the frame step and the message handling against the map,
    // counted for the tests of what a seek leaves out.
    uint32_t effect_rays = 0;
    std::vector<MatchEffects::Smoke> smokes;
    bool grenade_held = false;
    double throw_at = -1.0; // -1: none
    std::shared_ptr<eng::Texture> effect_pictures[effect_art::count];
    bool sun_shadows_drawn = false;
    std::shared_ptr<const cv::Model> cartridge_model, shotgun_cartridge_model;
    std::shared_ptr<const cv::Model> cannon_model, cannon_ball_model;
    RenderHandle cannon_render_model, cannon_ball_render_model;
    std::vector<eng::Mat4> cannon_palette, cannon_ball_palette;
    RenderHandle cartridge_render_model, shotgun_cartridge_render_model;
    MatchEffects effects; // spent cases, marks, puffs and blasts
    uint32_t footstep_kinds_seen = 0;

    // [SECTION] Death, damage, the followed soldier and the round's end
    std::optional<DeathInfo> death;
    std::map<uint32_t, DamageTally> damage_taken;
    std::map<uint32_t, DamageTally> damage_given;
    // The soldier the spectator camera follows, 0 for none: the recording's
    // camera in a watched recording, the live spectator's after a death.
    uint32_t followed_id = 0;
    uint8_t round_end_reason = 0;
    // The score the round ended on, as the result panel shows it: the
    // match's score moves on with every Score message while the panel shows.
    uint16_t result_red = 0, result_blue = 0;
    bool forced_result = false;

    // [SECTION] Network line and recording
    std::deque<float> ping_samples, frame_samples;
    double net_line_at = -1;
    bool showing_recording = false;
    std::deque<std::vector<uint8_t>> recording_queue;

    // [SECTION] Spectator camera, first-person case point, feedback, result
    uint32_t spectator_view = 1; // a recording's camera: 0 at the eyes, 1 behind, 2 free
    bool spectator_behind = false; // the live spectator looks from behind
    bool free_camera_set = false;
    eng::Vec3 free_camera_eye;
    float free_camera_yaw = 0, free_camera_pitch = 0;
    bool scores_key_held = false;
    eng::Vec3 fp_case_point;
    bool fp_case_valid = false;
    // The camera shake, 0..1: raised by grenades and the cannon, eased off
    // by the effects' ageing.
    float camera_kick = 0;
    double hit_flash_at = long_ago;
    bool match_over = false;
    double kill_effect_at = long_ago;
    std::string kill_effect;
    std::vector<std::string> kill_effect_lines;
    std::vector<std::string> kill_effect_pictures;
    bool kill_effect_flag = false;
    double hit_marker_at = long_ago;
    uint8_t hit_marker_zone = 0;
    bool hit_marker_kill = false;
    int32_t result = -1; // 0 won, 1 lost, 2 draw, -1 none
    double result_at = long_ago;

    // [SECTION] Game mode and radar
    // The mode state of the last ModeState (kept by on_mode_state).
    uint8_t hosts_turned = 0;
    float hosts_turn_in = 0;
    uint16_t escaped = 0, escape_target = 0;
    uint16_t humans_alive = 0, undead_alive = 0;
    uint16_t mode_values[2] = {0, 0};
    std::vector<ModeObjective> objectives; // at most 96
    std::vector<ModePlayer> mode_players;  // at most 24
    float skill_cooldowns[5] = {0, 0, 0, 0, 0};
    uint8_t rage_points = 0;
    uint8_t mode_bytes[2] = {0, 0};
    double mode_state_at = long_ago;
    std::deque<EventLine> event_lines; // oldest first, at most 4
    KillEffectTable kill_effects;      // read on first use
    int32_t undead_choice = 0;
    bool undead_chosen = false;
    // The last hosts-turned banner and the last side change.
    double mode_event_times[2] = {long_ago, long_ago};
    uint16_t buttons_prev = 0;
    bool test_show_scores = false;
    uint8_t test_undead_class = 0; // 0 off
    bool test_choice_panel = true; // with the self-test class: the choice panel shows
    bool hud_extras = true;
    eng::Image radar_image;
    ui::Picture radar_texture;
    eng::Vec3 radar_origin;             // the smallest x, y and z of the collision vertices
    float radar_world_size[2] = {0, 0}; // the x and z lengths the picture covers

    // [SECTION] Construction and the frame
    explicit GameWorld(App& owner);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    void update(float dt);
    // Places and animates every soldier but the local one from his
    // snapshots, drawn 0.1 s behind their arrival.
    void update_others(float dt);
    // Moves the grenades in flight, then sets off those whose fuse ran out.
    void update_grenades(float dt);
    // The hits a grenade of the local player claims where it went off: the
    // live soldiers (him too) within the radius and in its sight.
    proto::Shoot grenade_claim(const ThrownGrenade& grenade, float radius) const;
    // The frame's 3-D match, between the frame pipeline's begin and end.
    void draw();
    bool ready() const { return is_ready; }
    // Joins a running loader, releases the mouse: the destructor's first
    // steps without destroying anything.
    void stop();

    // [SECTION] Loading (client/world/loading.cpp)
    struct LoaderArgument;
    void start_loading(const proto::MatchSetup& description, bool watch_only);
    static void loader_main(std::unique_ptr<LoaderArgument> argument);
    void load(const proto::MatchSetup& description);
    std::shared_ptr<const cv::Model> load_forces(uint8_t force, const std::vector<uint16_t>& worn);
    // Points every textured "gun:" mesh at a copy of its texture entry that
    // names the skin's picture, when the weapon library holds it.
    static void apply_skin(cv1::data::GameData& data, cv::Model& model, const std::string& skin);
    bool finish_loading(float dt);
    CarriedWeapon* carried_model(uint16_t weapon);
    float load_progress() const;
    std::string load_status() const;
    // The loaded map's own loading picture; empty until the map is read.
    std::string loading_picture_name() const;

    // [SECTION] Small queries and the local spawn
    const WeaponInfo* slot_weapon(unsigned slot_index) const;
    static std::string look_key(uint8_t force, const std::vector<uint16_t>& worn);
    eng::Vec3 spawn_point(uint8_t side, uint8_t number) const;
    void spawn_local(const proto::Spawn& message);
    void select_weapon(int32_t slot_index);

    // [SECTION] The local soldier (client/world/local.cpp)
    // One frame of the local soldier: view, movement steps, camera, Input.
    void update_local(float dt);
    bool input_blocked() const;
    bool action_held(int action_index) const;
    bool action_pressed(int action_index) const;
    void turn_keys(float dt);
    void show_status(const std::string& text);
    // Whether the match takes the player's keys this frame.
    bool takes_input() const;
    // Whether the digit keys belonged to the radio menu or the chat macros
    // this frame (digits_owned, set by update_local).
    bool digits_taken() const { return digits_owned; }

    // [SECTION] Weapon handling (client/world/weapons.cpp)
    void update_weapon(float dt);
    void cycle_throwables();
    void throw_grenade();
    void reload();
    void say_radio(int group, int line);
    float crosshair_spread(float bloom_weight) const;
    float zoom_magnification() const;
    const cv::CarriedModel* carried_entry(uint16_t weapon) const;
    bool slot_usable(int32_t slot_index) const;
    // Starts that first-person motion once from its start; above 0.05 s of
    // `fit_to` the carried model's motion of that name is paced to it.
    void start_fp_motion(const char* name, float fit_to);
    // One shot of the held weapon; nothing without a weapon in the slot.
    void fire();
    // The pellets of one shot from the camera eye with their spread, and
    // what they show at once; gives the Shoot that claims their hits.
    proto::Shoot cast_pellets(const WeaponInfo& weapon, double now);
    // The nearest live, shown soldier on the ray other than the local one
    // (and, in team modes, not of his side); without a hit the distance is
    // the range.
    bool trace_soldiers(eng::Vec3 origin, eng::Vec3 direction, uint32_t& target, int& zone,
                        float& distance, float range) const;

    // [SECTION] Mode list, mode messages and the followed soldier
    const ModePlayer* find_player(uint32_t id) const;
    // Appends with the time now; beyond 4 lines the oldest goes.
    void push_event_line(const std::string& text, uint32_t colour);
    // Watching only, or the own mode entry in state 2 or 3 (out of play).
    bool local_player_out() const;
    // State 2 or 3; false for an id the mode list lacks.
    bool is_player_out(uint32_t id) const;

    // [SECTION] HUD helpers (client/world/hud/hud.cpp)
    // The weapon's HUD picture: kind 'w' for lists and the feed, 'h', any
    // other letter the plain one; the lobby art when the menu library has
    // none of the candidates.
    ui::Picture hud_texture(const WeaponInfo& weapon, char kind);
    uint32_t followed_player() const;

    // [SECTION] Game-mode state and events (client/world/modes.cpp)
    // Keeps the ModeState whole and applies its roles to the soldiers.
    void on_mode_state(const proto::ModeState& state);
    // One event: its feed line, banner, effect or change of local state.
    void on_mode_event(const proto::ModeEvent& event);
    // The mode's object on that map ("objective" on maps without one).
    static std::string objective_item_name(std::string_view map_name);
    // The goal line of the mode, map and side; empty for modes without one.
    std::string mode_goal_text() const;
    // "You" for the local player, else the soldier's name, else "Someone".
    std::string mode_subject_name(uint32_t player) const;
    // Slots 0 to 3 that hold a known weapon get its full reserve.
    void refill_reserves();

    // [SECTION] Match messages and recordings (client/world/messages.cpp)
    // Hands every queued message to on_message, oldest first: the world's
    // own queue while a recording is shown, else the session's match queue.
    void drain_messages();
    // One whole message from the server (its first byte the id). Anything
    // malformed is dropped whole; nothing is logged.
    void on_message(const uint8_t* data, size_t size);
    void note_hit_given(uint32_t victim, int damage, bool headshot, double now);
    // Marks the world as showing a recording, then loads as for a match.
    void start_loading_replay(const proto::MatchSetup& description);
    // One recorded message: queued for the next frame, or while seeking
    // handled at once without the shot, grenade, damage, chat and radio
    // effects.
    void feed(const uint8_t* data, size_t size, bool seeking);
    // Back to the start of a recording before it is fed again from its
    // first message.
    void reset_for_seek();

    // [SECTION] Soldier animation (client/world/scene/animation.cpp)
    // Poses the entry for this frame; nothing when it has no model.
    void animate_soldier(Soldier& entry, float dt);
    // The motion `name` of the look's model, null when it has none.
    const cv::ModelAnimation* motion(std::string_view name, std::string_view look) const;

    // [SECTION] Drawing the match (client/world/scene/draw.cpp, first_person.cpp)
    // One soldier and the weapon in his hand; outside the shadow pass his
    // muzzle and case points for the flashes, lights and spent cases.
    void draw_soldier(Soldier& entry, uint32_t id, bool shadow_pass, double now);
    void draw_tracers(double now);
    void draw_muzzle_flashes(double now);
    // "12 25 = 37" for the local player's hits on him; empty when none is
    // recorded or the last is more than 3 s old.
    std::string damage_numbers_text(uint32_t id) const;
    // Poses the view model for the frame and leaves its muzzle, tracer
    // start and case point; false when it is not to be drawn.
    bool draw_first_person();
    // Where a view model stands in front of the camera, by the player's
    // framing for that weapon's class.
    eng::Mat4 view_model_place(const ViewModel& entry, uint16_t weapon_id) const;
    // The weapon of the live soldier whose eyes the camera uses, posed in
    // first person, and its place; null when there is none to draw.
    const ViewModel* followed_view_model(eng::Mat4& place);
    // Starts a first-person motion from its start at rate 1.
    void play_fp_motion(const char* name, bool loop);

    // [SECTION] Frame lights and coronas (client/world/scene/lights.cpp)
    // What the frame pipeline offers the lights this frame.
    struct FrameLightPasses {
        bool finishing = false;   // the finishing passes are on and have their targets
        bool lamps_bound = false; // its surface targets are bound this frame
        std::vector<FrameLamp>* lamps = nullptr;
        std::shared_ptr<eng::Texture> corona;
    };
    void add_frame_lights(double now);
    void add_frame_lights(double now, const FrameLightPasses& passes);
    // The match world's sight test: nothing of the map between the eye and
    // a point 20 cm short of it; a point within 40 cm of the eye, or a world
    // without collision, always passes.
    bool in_sight(eng::Vec3 point) const;

    // [SECTION] Dropped weapons (client/world/dropped.cpp)
    // Alive, playing (not watching, no recording) and not an undead.
    bool may_handle_weapons() const;
    void drop_weapon();
    void pick_up_weapon();
    // What the two send: none when the soldier may not, for a slot other
    // than 0 and 1 or an empty one, or with nothing within reach; rounds
    // held to 0..65535.
    std::optional<proto::DropWeapon> drop_request() const;
    std::optional<proto::PickUpWeapon> pick_up_request() const;
    // Within 140 cm of the local soldier; on equal distances the later one.
    const ModeObjective* nearest_dropped_weapon() const;
    size_t dropped_weapon_count() const;
    // False until a soldier with a right hand gives the hand scale, or for
    // a model without a valid box.
    bool dropped_weapon_matrix(const ModeObjective& objective, CarriedWeapon& entry, eng::Mat4& out);
    void draw_dropped_weapons();
    void draw_pickup_hint();

    // [SECTION] Mode input and the cannon (client/world/mode_input.cpp)
    // The mode controls of this frame: cannon, horror items, the undead
    // choice and skills, each a request the server answers.
    void mode_input();
    // The self-test's choice: sends PickClass whatever the rank.
    void choose_undead(uint8_t horror_class);
    bool mans_cannon() const;
    // The last cannon the local player mans, and the first free one within
    // reach of him; null for none.
    const ModeObjective* manned_cannon() const;
    const ModeObjective* free_cannon_in_reach() const;
    // Watching a match or a recording rather than playing.
    bool spectating() const;
    // The cannons and the balls in flight, in the 3-D pass.
    void draw_cannon();
    // Drops balls older than 10 s, draws the rest as dots without their
    // model, and the cannon hint line.
    void draw_cannon_hud(float dt);
    std::string describe_cannon_ball() const;
    // The UI point of a world point; false behind the eye (clip w below 5)
    // or beyond 1.1 of the picture's half-size.
    bool project_to_screen(eng::Vec3 point, float& x, float& y) const;

    // [SECTION] Objective panels and markers (client/world/hud/mode_panels.cpp)
    // The radar's mapping of a world point to an offset from its centre,
    // in screen units.
    using RadarMapping = std::function<ImVec2(eng::Vec3)>;
    // The top panel: goal line, action bars, bomb countdown, strongholds,
    // the mode message feed; and the rage meter.
    void draw_objective_progress(double now) const;
    // One bar at the running y, which moves down by 34.
    void draw_progress_bar(ImDrawList* list, const std::string& label, uint32_t colour, float progress,
                           float& y) const;
    void draw_objective_markers() const;
    // A picture (when it loads) or a ringed disc, the label and the
    // distance, over the point raised by `raise` cm.
    void draw_marker(ImDrawList* list, eng::Vec3 point, const std::string& label, uint32_t colour,
                     const char* picture_name, float raise) const;
    void draw_radar_marks(ImDrawList* list, ImVec2 centre, const RadarMapping& mapping, float radius) const;
    void draw_radar_mark(ImDrawList* list, ImVec2 centre, const RadarMapping& mapping, float radius,
                         eng::Vec3 point, uint32_t colour, const char* letter) const;
    // "You" for the local player, else the soldier's name, else empty.
    std::string objective_player_name(uint32_t player) const;
    // The local entry's role is 2 or 3, or the self-test's class is set.
    bool sees_as_undead() const;

    // [SECTION] Undead HUD (client/world/hud/undead.cpp)
    bool in_horror_mode() const;
    // The item slots at the right edge: Rebirth first for a human, then the
    // three of his side.
    void draw_horror_keys() const;
    // One slot at (x, y); y moves down by 52.
    void draw_horror_item_slot(ImDrawList* list, uint8_t item, const std::string& label, float x,
                               float& y) const;
    void draw_undead_skills() const;
    // On the foreground list, over windows; with the self-test's class it
    // also highlights that class.
    void draw_undead_choice();

    // [SECTION] Name tags (client/world/hud/name_tags.cpp)
    // A teammate's code name is shown up to name_tag_reach cm from the eye,
    // fading out over the last name_tag_fade cm of it.
    static constexpr float name_tag_reach = 2500.0f, name_tag_fade = 1000.0f;
    static constexpr float name_tag_size = 13.0f; // UI units
    struct NameTag {
        uint32_t player = 0;
        std::string_view name; // the soldier's own text: valid while the soldiers are unchanged
        float x = 0, y = 0;    // UI point of the text's top centre
        float distance = 0;    // cm from the eye
        uint32_t colour = 0;   // the team's colour, packed; its alpha is the fade
    };
    // Filled by draw_name_tags each frame; kept so an idle frame allocates
    // nothing.
    std::vector<NameTag> name_tag_buffer;
    // The tags of this frame into `out`, farthest first so the nearer ones
    // lie on top: in a team mode, over each live teammate the server shows
    // (not the local soldier), in sight of the eye and within reach; none
    // while scoped.
    void name_tags(std::vector<NameTag>& out) const;
    // On the background list.
    void draw_name_tags();

    // [SECTION] Self-test probes (client/world/probes.cpp)
    // On the ground below the point, still, off any ladder, with that view;
    // nothing without collision.
    void place_soldier(eng::Vec3 point, float yaw_degrees, float pitch_degrees);
    // place_soldier without touching the stair offsets: the other probes'
    // placement.
    void settle_at(eng::Vec3 point, float yaw_degrees, float pitch_degrees);
    // The view from the standing eye toward the point.
    void aim_at(eng::Vec3 target);
    // At his side's spawn of that number (below 0 the first) with that yaw;
    // optionally turned to the view nearest the sun (its line once), and
    // with a wall distance above 0 moved up to that distance short of the
    // first wall ahead within 60 m.
    void autotest_face_sun(int spawn_number, bool toward_sun, float yaw_degrees, float wall_distance);
    void autotest_face_away_from_sun();
    // The longest of 24 level rays of 40 m from the eye.
    void autotest_look_around();
    // The nearest other live soldier becomes the probed one (nearest_id, 0
    // for none) and is aimed at 110 cm above his feet.
    bool nearest_soldier(float& aim_pitch);
    // At offset.x from the nearest soldier along his yaw plus the offset
    // (short of a wall between), aimed at him; needs the local soldier alive.
    bool autotest_aim_at_nearest(eng::Vec3 offset, float yaw_offset, float& aim_pitch);
    // At the spawn nearest the largest active zone (one that sees it before
    // one that does not), aimed at its centre; recoil cleared.
    bool autotest_largest_zone();
    // Beside the first mode object of that kind with a clear line to it,
    // aimed at it.
    bool autotest_probe_item(uint8_t kind, float& aim_pitch);
    // 320 cm from the nearest shown undead with a clear line, aimed at him;
    // with `undead` false, from the nearest shown soldier of no undead class.
    bool nearest_enemy(bool undead = true);
    // Out along the freest of 16 rays around that spawn, looking back at it;
    // false for an index past the map's spawns.
    bool autotest_probe_spawn(size_t index);
    // The probed soldier in one line, "nobody" without one.
    std::string describe_soldier() const;
    std::string autotest_lamps() const;
    bool sun_reported[2] = {false, false}; // each sun line once

    // [SECTION] Match chat and radio menu (client/world/hud/chat.cpp)
    // The session's newest lines at the left edge, fading out in their
    // tenth second unless the field is open; the field under them sends on
    // Enter and drops its text on Escape.
    void draw_chat();
    // On the foreground list while a radio group is open.
    void radio_menu();

    // [SECTION] Match menu and view-model tuner (client/world/hud/menu.cpp)
    // Both GUI windows over the match; the menu's buttons open the windows
    // the screen code draws, the tuner edits the live settings in place.
    void match_menu();
    void view_model_tuner();

    // [SECTION] Kill feed and kill effects (client/world/hud/kill_feed.cpp)
    // On the background list, newest line first at the top right.
    void draw_kill_feed(double now);
    // The centre effect and call of a kill by the local player.
    void show_kill_effect(uint16_t kill_flags);
    // Starts that centre effect now; `wall` adds the wall-shot title.
    void show_mode_effect(const std::string& code, int32_t wall);
    // On the foreground list, for 4 s after its start.
    void draw_kill_effect(double now);
    // One picture layer of the running effect, `t` seconds in; raises
    // `peak` to its alpha.
    void draw_kill_image(int32_t index, float t, float& peak);
    // The self-test's samples: the code shown (null past the last row), a
    // sample line, and the feed's two sample sets.
    const char* autotest_kill_effects(int n);
    void push_sample_kill(const std::string& killer, const std::string& victim, const std::string& weapon_name,
                          uint16_t flags, uint8_t killer_team, uint8_t victim_team, bool mine);
    void autotest_kill_feed(int variant);

    // [SECTION] Crosshair and hit feedback (client/world/hud/hit_feedback.cpp)
    // On the background list; none while dead or scoped.
    void draw_crosshair(double now);
    void draw_hit_zone(double now);
    void draw_hit_direction(double now);
    // Also drops victims last hit more than 3 s ago.
    void draw_damage_numbers(double now);

    // [SECTION] Round timer and fixed panels (client/world/hud/panels.cpp)
    // On the background list: the time, the team marks and scores or the
    // mode's name, and the round.
    void draw_round_timer();
    // The force's picture, HP in digit pictures and the HP bar with its
    // ghost of the damage just taken.
    void draw_player_panel();
    // Rounds, the held weapon's picture, the reload bar (foreground) and the
    // carried weapons; nothing with an empty held slot.
    void draw_ammo_panel();
    // On the foreground list for two seconds after a weapon switch.
    void draw_weapon_bar(double now);
    // One cell of the weapon bar at the bar's alpha `a`; key 0 draws none.
    void draw_weapon_cell(int slot_index, int key, bool selected, float x, float y, float w, float h, float a);

    // [SECTION] Announcements and mission panel (client/world/hud/announcements.cpp)
    // On the foreground list: the round result picture alone while it
    // shows, else the rebirth picture, the item messages (dropping those
    // older than 5 s) and the centre text.
    void draw_announcements(double now);
    void draw_mission();
    // The mode's description, else a pack map's text for the player's side,
    // else for mode 0 "Wipe out the other side.".
    std::string mission_text() const;

    // [SECTION] Scope overlay and score table (client/world/hud/scope.cpp, scores.cpp)
    // The prepared scope art by picture name; an unreadable name keeps an
    // entry without texture, so its warning comes once per match world.
    std::map<std::string, ScopeArt> scope_art;
    // The held weapon's scope art, or the round fallback, over the picture
    // area on the background list; nothing without a weapon in the slot.
    void draw_scope();
    void draw_scope_art(const std::string& name);
    // Prepares a name on its first use.
    const ScopeArt& scope_art_for(const std::string& name);
    // On the background list once the match is over, else the foreground.
    void draw_scores();
    void draw_score_row(const Soldier& soldier, float board_y);

    // [SECTION] Match effects: pools and drawing (client/world/scene/effects.cpp)
    // The effect pictures, the cartridge models' copies and the carried
    // sprays' pictures; a missing one leaves its slot empty.
    void load_effect_art();
    // Ages the spent cases, puffs, blasts and the shake; smokes end in the
    // frame step.
    void update_effects(float dt, double now);
    void draw_blob_shadows(bool sun_shadows, double now);
    void draw_thrown_grenades();
    void draw_effects(double now);
    // The spray loop of draw_effects alone.
    void draw_sprays();
    bool hit_flash_active() const;
    std::string effects_report() const;

    // [SECTION] Match effects: emitters (client/world/scene/emitters.cpp)
    // A spent case from the point; axes: forward, right, up.
    void eject_case(eng::Vec3 point, const eng::Vec3 axes[3], eng::Vec3 velocity, uint16_t weapon);
    void add_bullet_mark(eng::Vec3 point, eng::Vec3 normal);
    // The blood of a body hit at the point, shot along the direction.
    void add_blood_mark(eng::Vec3 point, eng::Vec3 direction, bool show);
    // Dust, grass, snow or water where a soldier steps or lands.
    void footstep_effect(eng::Vec3 position, uint8_t surface, bool landing);
    void add_footstep_puff(uint8_t picture, eng::Vec3 foot, eng::Vec3 velocity, uint32_t colour,
                           float life, float start_size, float end_size, float lift);
    // A grenade of that weapon going off at the point (0xFFFF: a blast).
    void grenade_effect(eng::Vec3 point, uint16_t weapon);
    // Sprays the carried spray on the wall ahead, or says he carries none;
    // true when a spray was placed or sent.
    bool use_spray();
    bool send_spray(eng::Vec3 point, eng::Vec3 normal);
    // The self-test's hooks: true when they did their work.
    bool select_grenade();
    bool autotest_throw(uint8_t grenade_kind);
    bool autotest_mark_ahead();

    // [SECTION] HUD frame (client/world/hud/frame.cpp)
    // Everything over the 3-D picture, once a frame inside the GUI frame,
    // in its fixed order; nothing before the world is ready.
    void draw_hud();
    // The notice line for 4 s after its time, fading over its last second.
    void draw_notice(double now);
    // The score table's result bar once the match is over; false, with the
    // outputs untouched, before.
    bool result_panel_rect(float& left, float& top, float& right, float& bottom) const;
    // Tab held, the match over or the self-test's scores.
    bool scores_shown() const;
    // The undead choice comes before the death screen.
    bool death_screen_held_back() const;
    // The match menu when open, then the view-model tuner when open.
    void draw_menus();

    // [SECTION] Spectator view and death screen (client/world/spectator.cpp)
    // A watched recording: keeps the followed soldier valid, takes the
    // switches and places the eyes, chase or free camera.
    void update_spectator(float dt);
    // A recording's next (+1) or previous (-1) soldier with a model and a
    // side, the first alive from there on.
    void spectator_step(int direction);
    // At the soldier's eyes (view 0, while he lives) or behind him, pulled in
    // by the map, and at his eyes again when that would bring the camera up
    // to a live soldier's head; false when he is not in the match.
    bool place_spectator_camera(uint32_t id, int view);
    // The camera's view from its eye, angles and field of view; a view that
    // is not finite everywhere gives way to the last one that was, so the
    // draw never meets it. The listener follows.
    void show_camera(float aspect);
    // Before the local soldier's first placing: at eye height over the
    // map's first spawn point, facing its way (unchanged without one).
    void pre_spawn_view(eng::Vec3& eye, float& view_yaw, float& view_pitch) const;
    // The eye point of his stance, where the watching cameras look from.
    eng::Vec3 spectator_eye(const Soldier& s) const;
    // A camera wanted at `wanted` behind the eye, pulled in by the map so
    // that it stops short of what it hit by the near plane and a soldier's
    // radius: false when it then stands nearer the eye than a chase camera
    // may (in the head: it belongs at the eyes) or a point is not finite.
    // `placed` takes the pulled-in point whenever both points are finite.
    bool chase_camera_point(eng::Vec3 eye, eng::Vec3 wanted, eng::Vec3& placed) const;
    // The camera is so near that live soldier's eye that it is in his head.
    bool camera_in_head(uint32_t id) const;
    // The local soldier is down: next or previous live soldier, the view
    // switch and the camera.
    void spectator_input();
    // The next or previous other live soldier (a teammate in team modes);
    // 0 when there is none.
    void follow_step(int direction);
    // The camera's vectors from the "fov" setting, and the listener.
    void settle_camera();
    void draw_spectator_hud(double now);
    void draw_death_screen(double now);
    // The death screen's bottom line, t seconds after the death.
    std::string death_bottom_text(double t) const;
    // Not yet in play in a round that is under way, in a mode that spawns
    // nobody during a round: the server keeps him out until the next one.
    bool sitting_out() const;
    void draw_round_result(double now);
    // Samples every 0.05 s while the setting shows it.
    void draw_net_line(double now);
    void autotest_sample_kill();
    void autotest_force_result();

    // [SECTION] Radar (client/world/hud/radar.cpp)
    // The round map at the HUD's top left, on the background draw list;
    // nothing before the floorplan's texture exists.
    void draw_radar(double now) const;
    // A world point's pixel offset from the radar centre at k pixels a
    // centimetre, turned so the player's view points up; y is ignored.
    ImVec2 radar_offset(eng::Vec3 point, float k) const;
};

// [SECTION] Death screen lines (client/world/spectator.cpp)
// "They had %d HP left", the distance, the wall and the headshot, each after
// a separator only when text precedes it.
std::string death_detail_text(const GameWorld::DeathInfo& death);
std::string death_exchange_text(const GameWorld::DeathInfo& death);
// The title without a killer; null: no death recorded.
const char* death_title_text(const GameWorld::DeathInfo* death, bool escaped = false);

// [SECTION] Radar (client/world/hud/radar.cpp)
// Replaces the world's floorplan with one drawn from the map's collision
// triangles, at most 512 x 512 texels; on the loader thread.
void build_radar_floorplan(GameWorld& world, const cv::Map& map);

// The part of a tracer drawn at that age: a 260 cm streak leaving 91 cm from
// its start at 16000 cm/s and stopping at its end; false when nothing shows.
bool tracer_streak(eng::Vec3 start, eng::Vec3 end, double age, eng::Vec3& from, eng::Vec3& to);
// A map lamp's 0xRRGGBB as the light's colour.
eng::Vec3 lamp_colour(uint32_t colour);
std::string pickup_hint_text(int key, const std::string& weapon_name);
// Whether a dropped weapon with that time left shows at that clock.
bool dropped_weapon_shown(float time_left, double clock);

} // namespace tln
