// The run loop and the frame: the one place where the order of all
// per-frame work is fixed. Main thread only.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "client/app_hooks.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "ui/kit/shades.h"
#include "ui/kit/sharp.h"
#include "ui/kit/space.h"
#include "ui/kit/text_field.h"
#include "ui/kit/timers.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

// Screen::loading is left out on purpose: callers that treat it like a match screen test for it
// separately.
bool is_match_screen(Screen s)
{
    return s == Screen::match || s == Screen::result || s == Screen::replay;
}

} // namespace

// [SECTION] Run loop

int App::run(const LaunchOptions& launch)
{
    // The exit code tells the failures apart: 3 when the graphics device did not start, 1 when any
    // other part of init failed.
    if (!init(launch)) return 1 + 2 * (device_failed ? 1 : 0);
    // Without this the first frame would measure its step from 0 and always get the full 0.1 s
    // cap.
    last_frame_time = eng::now();
    while (!quit) {
        if (!window.pump_events()) break;
        if (device_lost()) {
            eng::show_fatal_error("Tessaline",
                                  "The graphics driver stopped responding, so the game has to close.");
            break;
        }
        // A minimised window runs no frame, but the session is still served about twenty times a
        // second. The flags it raises meanwhile wait for handle_session_events in the next full
        // frame.
        if (window.minimised) {
            eng::sleep_for(0.05);
            session.update(eng::now());
            session.flush(eng::now());
            continue;
        }
        frame();
        shot_countdown_step();
    }
    pads.set_rumble(0, 0);
    window.hide();
    save_settings();
    return 0;
}

void App::shot_countdown_step()
{
    if (options.shot.empty() || !loaded.load() || !sheets_uploaded || screen == Screen::boot)
        return;
    // A negative count means not started, so the first call that passes the test above both loads
    // and decrements it: with shot_frames at 3, the third such call saves the picture and ends the
    // run.
    if (shot_countdown < 0) shot_countdown = options.shot_frames;
    --shot_countdown;
    if (shot_countdown == 0) {
        save_screenshot(options.shot);
        quit = true;
    }
}

bool App::save_settings()
{
    if (test_mode && !options.settings_file_given) return true;
    if (Settings::save(settings)) return true;
    eng::log_message(2, "Could not write %s", Settings::path().c_str());
    return false;
}

void App::tell_settings_unsaved() const
{
    ui::toast(ui::ToastError, "The settings could not be saved to %s; they apply until the game ends.",
              Settings::path().c_str());
}

// [SECTION] One frame

void App::frame()
{
    frame_time = eng::now();
    double step = frame_time - last_frame_time;
    // A stall of two seconds moves the game on by only 0.1 s, and a clock that steps back gives 0
    // rather than a negative step.
    step = std::clamp(step, 0.0, 0.1);
    dt = static_cast<float>(step);
    last_frame_time = frame_time;

    if (fps <= 0.0f)
        fps = 60.0f;
    else
        fps += (1.0f / std::max(dt, 0.0001f) - fps) * 0.05f;
    ++frame_count;

    if (window.take_resized()) resize_device(window.width, window.height);
    update_picture_size();
    update_input();
    // Served here, between frames' drawing, so the packs do not go away while a screen is being
    // drawn.
    if (pack_unmount_requested) unmount_packs();
    session.update(frame_time);
    if (!mixer.output) mixer.advance(dt);
    handle_session_events();
    tell_damaged_files();
    // Tried again each frame until the upload reports success; loaded is set by the loading
    // thread, while the device is used here on the main thread.
    if (loaded.load() && !sheets_uploaded) {
        sheets_uploaded = ui::upload_sheets(sheets, device);
    }
    // The recording is stepped before the world, so what it feeds is in place when the world
    // advances in the same frame.
    if (watching_recording) step_replay();
    if (world) world->update(dt);

    // While the Options window is open its working copy drives these looks, giving a live preview
    // before anything is confirmed; antialiasing below still follows the confirmed settings.
    const Settings& look = ui->options_open ? ui->options_settings : settings;
    ui::set_sharp_interface(look.sharp_ui);
    ui::set_time(frame_time);

    ++sound_bank.frame_count;
    bool want_music = false;
    if (screen != Screen::boot && screen != Screen::loading && !is_match_screen(screen))
        want_music = loaded.load() && settings.lobby_music;
    sound_bank.update_music(want_music);

    ui::Rect area = ui::area();

    // The shades fold into the GUI beneath them only over a black window.
    bool picture_drawn = false;
    // The match's picture is drawn into its own targets before the window's
    // frame begins: asking the window's size and clearing it wait for the
    // display server to take in the last frame's picture, which on the
    // software path it then does while the world is drawn.
    if (world && frame_targets_ready && is_match_screen(screen) && world->ready()) {
        picture_drawn = true;
        FrameDescription description;
        description.picture_width = picture_width;
        description.picture_height = picture_height;
        description.antialiasing = settings.antialiasing;
        description.fidelity = look.fidelity;
        description.fidelity_style = look.fidelity_style;
        description.area_x = area.x;
        description.area_y = area.y;
        description.area_width = area.width;
        description.area_height = area.height;
        // The scale changes only the size the world is drawn at; the area it fills in the window
        // stays the same.
        if (look.fidelity) {
            const float scale = look.fidelity_style.render_scale;
            description.render_scale = scale;
            description.picture_width = scaled_picture_side(picture_width, scale);
            description.picture_height = scaled_picture_side(picture_height, scale);
        }
        const float clear[4] = {0.02f, 0.02f, 0.018f, 1.0f};
        frame_pipe.begin(description, clear);
        world->draw();
    }
    begin_device_frame();
    // Needs the window's frame to be open, and comes before the GUI so that the interface lies
    // over the picture.
    if (picture_drawn) frame_pipe.end();

    gui_new_frame(ui::text_scale());
    if (screen == Screen::loading || is_match_screen(screen)) {
        gui_set_top_inset(0.0f);
    } else {
        gui_set_top_inset(ui::to_screen(0.0f, 80.0f).y);
    }
    draw_screen();
    ui::end_text_input();
    if (!options.autotest.empty()) {
        if (AppFn step = self_test_installed()) step(*this);
    }
    gui_host.draw_data_fn = picture_drawn ? nullptr : ui::fold_shades;
    gui_render();

    // Left until the GUI is rendered, so a screen that asks for the teardown while drawing does
    // not lose the world under it.
    if (world_teardown_requested) {
        world_teardown_requested = false;
        world.reset();
        window.set_mouse_captured(false);
        if (session.state == 3)
            go(session.room ? Screen::room : Screen::lobby);
        else
            go(Screen::servers);
    }
    if (!screenshot_request.empty()) {
        std::string folder = options.autotest.empty() ? std::string(".") : options.autotest;
        save_screenshot(folder + "/" + screenshot_request + ".png");
        screenshot_request.clear();
    }
    present_device();
    session.flush(frame_time);
    window.input.end_frame();

    // With max_fps at 50 the period is 0.02 s, so a frame that took 0.012 s sleeps for 0.008 s. A
    // limit of 0 means none, and vsync replaces this wait.
    if (!settings.vsync && settings.max_fps > 0) {
        double period = 1.0 / settings.max_fps;
        double spent = eng::now() - frame_time;
        if (spent < period) eng::sleep_for(period - spent);
    }
}

// [SECTION] Picture size and UI area

void App::update_picture_size()
{
    float w = std::max(1.0f, static_cast<float>(window.width));
    float h = std::max(1.0f, static_cast<float>(window.height));
    int32_t pw = window.width;
    int32_t ph = window.height;
    bool capable = false;
    bool letterbox = settings.scaling == 1;
    if (window.fullscreen == 1 && settings.full_width > 0 && settings.full_height > 0) {
        pw = settings.full_width;
        ph = settings.full_height;
        capable = true;
    }
    // The launch options come last, so they override both the full-screen size and the letterbox
    // setting.
    if (options.picture_width > 0 && options.picture_height > 0) {
        pw = options.picture_width;
        ph = options.picture_height;
        capable = true;
        letterbox = options.bars;
    }
    pw = std::clamp(pw, 320, 8192);
    ph = std::clamp(ph, 200, 8192);
    ui::Rect area{0.0f, 0.0f, w, h};
    // Bars need a picture size of its own; otherwise the picture follows the window and fills it.
    // A 1600x800 picture has aspect 2: a 2000x800 window gets an area 1600 wide starting at x 200,
    // and a 1600x1000 window one 800 high starting at y 100.
    if (capable && letterbox) {
        float aspect = static_cast<float>(pw) / static_cast<float>(ph);
        float aw, ah;
        if (h < w / aspect) {
            aw = aspect * h;
            ah = h;
        } else {
            aw = w;
            ah = w / aspect;
        }
        area.x = std::floor((w - aw) / 2.0f);
        area.y = std::floor((h - ah) / 2.0f);
        area.width = std::floor(aw);
        area.height = std::floor(ah);
    }
    picture_width = pw;
    picture_height = ph;
    ui::set_area(area, w, h);
}

} // namespace tln
