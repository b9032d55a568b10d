// The client application: one object per process, created by the program's
// entry, run by run() and destroyed by the entry. It owns every long-lived
// part of the client and fixes the order in which they are built, started,
// stopped and destroyed; every screen is a free function taking it.
//
// Sections, by file: construction, init and shut-down (app.cpp); the run
// loop and the frame (app_frame.cpp); screen switching and the overlays
// (app_screens.cpp); the loading thread and the map lists (app_loading.cpp);
// the session's events (app_events.cpp); content packs (app_packs.cpp);
// recordings and entering a match (app_replay.cpp).
//
// Main thread only, except the loading thread's hand-over: the loading text
// under the loading mutex, the progress and the loaded flag atomically, and
// the map list, map names and notice under the loading mutex before the
// loaded flag is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Game/Render/frame_pipe.h"
#include "Game/Render/model_stage.h"
#include "client/screen.h"
#include "client/session/session.h"
#include "client/settings/launch_options.h"
#include "client/settings/settings.h"
#include "client/sound_bank.h"
#include "client/ui_state.h"
#include "data/atlases.h"
#include "data/clan_marks.h"
#include "data/game_data.h"
#include "data/map.h"
#include "data/text_files.h"
#include "eng/audio/mixer.h"
#include "eng/gfx/device.h"
#include "eng/gui/gui_host.h"
#include "eng/image.h"
#include "eng/input/pads.h"
#include "eng/window/window.h"
#include "game/pack/base_index.h"
#include "game/proto/lobby.h"
#include "game/rules/channels.h"
#include "game/rules/maps.h"
#include "game/rules/recording.h"
#include "server/server.h"
#include "ui/kit/sheets.h"

namespace tln {

// The configuration and cache folders ("tessaline" in $XDG_CONFIG_HOME /
// $XDG_CACHE_HOME, else in $HOME/.config / $HOME/.cache, else in ".").
std::string config_dir();
std::string cache_dir();
// The user's data folder: "tessaline" in $XDG_DATA_HOME, else in
// $HOME/.local/share, else in ".". This PC's server keeps its files there.
std::string data_home_dir();

// The built-in address of the central service; "--quas" and the settings'
// `quas` override it.
extern const char* const default_quas_address;

// What the graphics device's description takes from the settings and the
// launch options.
struct DeviceStart {
    bool vsync = false;
    uint8_t flags[2] = {};
    std::string renderer;
};

// A recording being watched: its messages in file order with their times
// (milliseconds from its start, never negative), the replay clock and where
// leaving it goes.
struct Replay {
    std::vector<int32_t> times;
    RecordingMessages messages; // messages[i] is sent at times[i]
    uint64_t next = 0; // the next message to feed
    double time = 0.0; // milliseconds
    float speed = 1.0f;
    bool paused = false;
    bool complete = false; // false: the recording was cut short
    uint32_t match = 0;
    std::string map;
    Screen return_screen = Screen::lobby; // when the session is joined
    bool own_packs = false; // mounted for it, unmounted when it ends

    // The time of the last message; 0 without any.
    double end_time() const { return times.empty() ? 0.0 : double(times.back()); }
};

// The capsule machine's turn, from the press to the closing of its result.
// Idle while not turned or once revealed; the machine shakes between.
struct CapsuleTurn {
    uint16_t capsule = 0;     // the capsule turned, 0 none
    double turned_at = -1.0;  // frame time of the turn, -1 none under way
    std::optional<PrizeReply> result; // held for the reveal
    double revealed_at = -1.0; // -1 before the reveal

    bool turning() const { return turned_at >= 0 && revealed_at < 0; }
    bool shown() const { return turned_at >= 0 && revealed_at >= 0; }
    void reset() { *this = CapsuleTurn{}; }
};

// A map that a mounted content pack adds, as the menus and the match HUD
// read it (App::find_pack_map): its id and title, its mission title and the
// objectives of the attacking (red) and defending (blue) sides. A pack's map
// definitions carry no mission texts, so those stay empty.
struct PackMapEntry {
    std::string id, title;
    std::string mission, attack, defend;
};

struct GameWorld;

struct MapModes {
    std::string name;
    MapGameTypes types;
    uint8_t objective = 0; // 0 none, 1..4 the mission kinds
};

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    bool init(const LaunchOptions& options);
    int run(const LaunchOptions& options);
    void frame();
    void update_picture_size();
    // False when the file could not be written (logged); true as well when
    // saving is disabled, since nothing was asked to reach the disk.
    bool save_settings();
    // The error toast for a save_settings that failed, naming the file; the
    // values still hold for this run.
    void tell_settings_unsaved() const;
    void go(Screen screen);
    void draw_screen();

    // [SECTION] Loading thread and map lists
    void load_data();
    // Tells the player, once per file, of the Corvane data files the
    // readers found damaged and skipped. Main thread, every frame.
    void tell_damaged_files();
    std::string loading_text();
    const cv1::data::MapNameRow* find_map_name(const std::string& name) const;
    std::string map_title(const std::string& name) const;
    // The entry of a map a mounted pack adds (names compared reduced to
    // letters and digits), or null.
    const PackMapEntry* find_pack_map(const std::string& name) const;
    uint8_t map_flag(const std::string& name);
    std::vector<std::string> maps_for_mode(int mode, bool all);
    std::vector<std::string> room_map_names();

    // [SECTION] Per-frame input, screenshots and the server list
    void update_input();
    bool save_screenshot(const std::string& path);
    void request_screenshot(const std::string& name) { screenshot_request = name; }
    std::vector<ServerEntry> server_list();

    // [SECTION] Session events (app_events.cpp)
    void handle_session_events();

    // [SECTION] Content packs (app_packs.cpp)
    // An empty list only asks for the unmount, served at the next frame.
    bool mount_packs(const std::vector<std::string>& files, const eng::json::Value& manifest,
                     const std::string& digest, std::string* error);
    void unmount_packs();
    void refresh_map_lists();

    // [SECTION] Recordings and entering a match (app_replay.cpp)
    // The whole file; true when the replay screen is entered.
    bool play_recording(std::span<const uint8_t> bytes);
    void step_replay();
    void replay_seek(double target_ms);
    void leave_replay();
    void begin_match_loading();
    void leave_match();

    // [SECTION] Server list, sign-in and this PC's server (app_servers.cpp)
    void sign_in(bool create);
    void join_server(const ServerEntry& entry, const std::string& password);
    void add_direct_server(const SavedServer& saved);
    void start_local();
    void switch_server(const ServerEntry& entry);
    void set_dev_shop_roll(int32_t value);

    // [SECTION] Menu furniture (ui/menus/furniture.cpp)
    // The bar across the foot of the UI area: the server's name and `text`,
    // the ticker, the ping and the frame rate.
    void draw_status_bar(std::string_view text);

    // [SECTION] The capsule machine (ui/social/shop/capsules.cpp)
    // Turns the picked capsule: refused (false, nothing changes) for a
    // capsule not in the machine or not on, while the machine shakes, or
    // when the coins fall short of its cost.
    bool turn_capsule();

    // [SECTION] Pads and display (app_input.cpp)
    void rumble(float strength, float seconds);
    void apply_display();
    std::vector<std::pair<int32_t, int32_t>> display_modes(bool fullscreen, int aspect);
    void restart_renderer() {}
    void set_pad_test_state(const eng::input::PadState* state);

    // [SECTION] Members, in the order of construction
    std::unique_ptr<eng::Device> device_owner; // made first, destroyed last
    eng::Device* device = nullptr;             // what every other part uses
    eng::Window window;
    eng::GuiHost gui_host;
    eng::audio::Mixer mixer;
    eng::input::Pads pads;
    bool pad_active = false;
    bool pad_keys[4] = {};
    float pad_cursor_x = -1.0f, pad_cursor_y = -1.0f;
    double rumble_until = -1.0;
    float rumble_strength = 0.0f;
    float rumble_sent = 0.0f;
    FramePipe frame_pipe;
    bool frame_targets_ready = false;
    int32_t picture_width = 1600, picture_height = 900;
    bool test_mode = false;
    SoundBank sound_bank;
    Settings settings;
    Session session;
    cv1::data::GameData data;
    cv1::data::ClanMarks clan_marks;
    ui::SheetSet sheets;
    std::unique_ptr<ModelStage> model_stage;
    std::unique_ptr<GameWorld> world;
    std::unique_ptr<UiState> ui;
    // Outlives the machine's page and the shop screen: a turn left running
    // is shown when the page is back.
    CapsuleTurn capsule_turn;
    std::unique_ptr<tlns::Server> local_server;
    uint64_t local_server_id = 0;
    bool local_start_pending = false;
    LaunchOptions options;
    bool device_failed = false;
    Screen screen = Screen::boot;
    double screen_entered = 0.0;
    double frame_time = 0.0;
    double last_frame_time = 0.0;
    float dt = 0.0f;
    float fps = 0.0f;
    uint32_t frame_count = 0;
    bool quit = false;
    std::thread loading_thread;
    std::atomic<bool> loaded{false};
    std::atomic<float> loading_progress{0.0f};
    std::mutex loading_mutex;
    std::string loading_text_value = "Starting";
    bool sheets_uploaded = false;
    size_t damaged_files_told = 0; // named in a toast so far
    std::vector<cv1::data::MapNameRow> map_names;
    std::vector<MapModes> map_modes;
    bool map_modes_stale = false;
    std::vector<cv::MapListEntry> map_list;
    // find_pack_map's entries, one per map of the registry install they
    // were built from.
    mutable std::vector<PackMapEntry> pack_map_entries;
    mutable uint64_t pack_map_generation = 0;
    std::string packs_folder;
    pack::BaseIndex base_index;
    bool base_index_built = false;
    bool pack_unmount_requested = false;
    std::atomic<uint32_t> pack_generation{0};
    // The registry install the last mount made, 0 when none: a game server in
    // this process may hold the registry instead, and is not ours to clear.
    uint64_t mounted_registry = 0;
    std::string notice;
    bool world_teardown_requested = false;
    bool watching_recording = false; // exactly while `replay` is present
    std::optional<Replay> replay;
    ServerEntry pending_server;
    std::string screenshot_request;
    int32_t autotest_step = 0;
    double autotest_time = 0.0;
    bool autotest_switches[3] = {true, false, false};
    int32_t shot_countdown = -1;

    // Called on the loading thread after each step's text and progress are
    // published; the tests watch the steps through it. Null in the program.
    std::function<void(const std::string& text, float progress)> on_loading_step;

    // The "--shot" countdown, after each frame that ran.
    void shot_countdown_step();

private:
    // Drops the replay, asking for its packs' unmount when it mounted them.
    void close_replay();
    // The match world and any recording it showed.
    void close_world();
    void restart_model_stage();
    void stop_model_stage();
    void set_loading_step(const char* text, float progress);
    void on_local_identity(const QuReply& reply, const KeyPair& key);
    void connect_local();
    void report_local_failure(const std::string& text);
    void sort_by_title(std::vector<std::string>& names) const;

    // The graphics device and the GUI host as the application drives them
    // (app_platform.cpp).
    bool start_device(const DeviceStart& desc);
    std::string renderer_kind() const;
    std::string device_description() const;
    void resize_device(int32_t width, int32_t height);
    void begin_device_frame();
    void present_device();
    bool device_lost() const;
    bool read_back(eng::Image& image);
    bool create_gui_host();
    void gui_new_frame(float scale);
    void gui_set_top_inset(float inset);
    void gui_render();
    bool gui_wants_text_input() const;
    void shutdown_gui_and_device();
};

// The news text built from "Notice.txt": version lines dropped, a trailing
// "endl" cut, every other line trimmed and ended with a line feed.
std::string build_notice(std::string_view text);

// Opens the Options window, from the menus and the match menu alike: copies
// the live settings over the working copy (dropping changes not yet
// confirmed), then moves to `page` and `tab` when they are 0 or more; below
// 0 each keeps the one last used.
void open_options(App& app, int page, int tab);

} // namespace tln
