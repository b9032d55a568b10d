// Construction, initialisation and shut-down of the application object, and
// the configuration and cache folders.
#include "client/app.h"
#include "client/world/world.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>

#include "eng/files.h"
#include "eng/http.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/text.h"
#include "game/pack/pack_set_load.h"
#include "game/pack/registry.h"
#include "game/rules/name_tables.h"
#include "gui/notifications.h"
#include "ui/kit/sharp.h"
#include "ui/kit/text.h"
#include "ui/kit/toasts.h"
#include "ui/kit/widgets.h"

namespace tln {

const char* const default_quas_address = "https://quas.quillon.net/";

namespace {

std::string user_dir(const char* variable, const char* home_part)
{
    const char* base = getenv(variable);
    if (base && *base) return std::string(base) + "/tessaline";
    const char* home = getenv("HOME");
    return std::string(home ? home : ".") + "/" + home_part + "/tessaline";
}

std::u32string ascii_u32(const char* text)
{
    std::u32string out;
    for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
    return out;
}

} // namespace

std::string config_dir()
{
    return user_dir("XDG_CONFIG_HOME", ".config");
}

std::string cache_dir()
{
    return user_dir("XDG_CACHE_HOME", ".cache");
}

std::string data_home_dir()
{
    return user_dir("XDG_DATA_HOME", ".local/share");
}

// [SECTION] Construction

App::App()
    : device_owner(eng::create_device()), device(device_owner.get()), ui(std::make_unique<UiState>())
{
    // The image cache makes its textures on this device; without it every
    // picture asked for before the sheets are up would stay empty for good.
    sheets.device = device;
}

// [SECTION] Initialisation

bool App::init(const LaunchOptions& launch)
{
    options = launch;
    Settings::load(settings);
    test_mode = !options.shot.empty() || !options.autotest.empty();

    eng::WindowDesc desc;
    desc.title = ascii_u32("Tessaline");
    desc.width = options.window_width > 0 ? options.window_width : settings.width;
    desc.height = options.window_height > 0 ? options.window_height : settings.height;
    desc.fullscreen = settings.display && !test_mode ? 1 : 0;
    desc.test_mode = test_mode;
    if (!window.create(desc)) return false;
    // The window knows the desktop only once it is connected to the display,
    // so a window larger than the usable desktop is cut down right after.
    if (!test_mode && window.fullscreen == 0) {
        auto [usable_w, usable_h] = window.usable_size();
        if (usable_w >= 640 && usable_h >= 480 && (desc.width > usable_w || desc.height > usable_h))
            window.set_fullscreen(0, std::min(desc.width, usable_w), std::min(desc.height, usable_h));
    }

    DeviceStart start;
    start.vsync = settings.vsync;
    start.flags[0] = options.device_flags[0];
    start.flags[1] = options.device_flags[1];
    start.renderer = options.renderer;
    if (!start_device(start)) {
        device_failed = true;
        return false;
    }
    eng::log_message(1, "Renderer: %s on %s", renderer_kind().c_str(), device_description().c_str());
    auto [desktop_w, desktop_h] = window.desktop_size();
    eng::log_message(1, "Screen: %dx%d; the window is %dx%d (%s)", desktop_w, desktop_h,
                     window.width, window.height,
                     window.fullscreen == 1 ? "the whole screen" : "windowed");

    frame_targets_ready = frame_pipe.init(device);
    if (frame_targets_ready)
        frame_pipe.load_sky_art(options.content_folder);
    else
        eng::log_message(3, "The frame's targets could not be set up: the match will not draw");

    if (!create_gui_host()) return false;
    ui::set_fonts(gui_host);
    ui::set_sheets(&sheets);
    TlnGui::SetNotificationCorner(2);
    TlnGui::SetMaxNotifications(6);

    // The X11 window never calls these; they stay for the platforms that do.
    window.on_surface = [this](void* native_window) {
        if (native_window)
            device->attach_window(native_window);
        else
            device->detach_window();
    };
    window.on_focus = [this](bool focused) { mixer.set_paused(!focused); };

    if (!test_mode && !mixer.start_output())
        std::fprintf(stderr, "tessaline: %s; the game runs silent\n", mixer.output_problem.c_str());

    if (!data.set_root(options.data_folder)) {
        eng::show_fatal_error("Tessaline",
                              "The Corvane client data could not be opened.\nSee game.log for details.");
        return false;
    }

    sound_bank.mixer = &mixer;
    sound_bank.data = &data;
    apply_volumes(sound_bank, settings);

    session.set_chat_prefs(settings.global_chat);
    session.set_invites(settings.room_invites);
    std::string quas = !options.quas.empty()  ? options.quas
                       : !settings.quas.empty() ? settings.quas
                                                : std::string(default_quas_address);
    eng::net::set_user_agent(eng::format("Tessaline/%u (%s)", 1u, platform_name(3)));
    session.set_service(quas, config_dir() + (test_mode ? "/session-test.dat" : "/session.dat"));
    session.cache_folder =
        test_mode ? eng::fs::exe_dir() + "/content-cache-test" : cache_dir() + "/content";
    session.cache_limit = static_cast<uint64_t>(std::max(0, settings.cache_mb)) * 1048576u;
    session.auto_accept_bytes =
        static_cast<uint64_t>(std::max(0, settings.download_ask_mb)) * 1048576u;
    session.mount_packs = [this](const std::vector<std::string>& files,
                                 const eng::json::Value& manifest, const std::string& digest,
                                 std::string* error) {
        return mount_packs(files, manifest, digest, error);
    };
    for (const SavedServer& saved : settings.servers)
        session.servers.push_back(ServerEntry::from_saved(saved));
    session.qu_status();
    if (!test_mode && settings.remember) session.qu_resume();

    sound_bank.log_sounds = !options.autotest.empty();
    ui::set_click_hook([this] { sound_bank.play_menu(0); });
    sheets.data = &data;
    sheets.clan_marks = &clan_marks;

    model_stage = std::make_unique<ModelStage>();
    model_stage->start(*this);

    ui->typed_user = settings.account;
    ui->server_selected = 0;
    if (!settings.last_server.empty()) {
        std::vector<ServerEntry> list = server_list();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == settings.last_server) ui->server_selected = static_cast<int>(i);
    }

    // The boot screen is shown from here, not entered through go().
    screen_entered = eng::now();
    loading_thread = std::thread([this] { load_data(); });
    return true;
}

// [SECTION] Shut-down

App::~App()
{
    // A "/v1/thispc" reply that comes during the session's last drain
    // finds no start waiting and starts no server on a half-gone object.
    local_start_pending = false;
    if (loading_thread.joinable()) loading_thread.join();
    world.reset();
    if (model_stage) {
        model_stage->stop();
        model_stage.reset();
    }
    session.leave_server("closed");
    // Only the set this application mounted: a server in this process
    // clears its own when it stops.
    pack::clear_registry(mounted_registry);
    data.set_patch_folder("");
    pack::remove_folder(packs_folder);
    if (local_server) local_server->stop();
    ui::set_sheets(nullptr);
    // The kit's hook and sink reach into this object, its fonts into the
    // GUI host's atlas, and its sharp drawing follows this object's
    // settings; they go with it.
    ui::set_click_hook(nullptr);
    ui::set_toast_sink(nullptr);
    if (gui_host.font_regular && ui::font_regular() == gui_host.font_regular) {
        eng::GuiHost no_host;
        ui::set_fonts(no_host);
    }
    if (frame_count > 0) ui::set_sharp_interface(false);
    shutdown_gui_and_device();
    // The members go in reverse order; the mixer's destructor joins the
    // audio output thread.
}

} // namespace tln
