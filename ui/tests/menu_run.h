// The real program on the menus as a player meets them: the built
// "tessaline" as a process of its own on a private X server, outside test
// mode (which would drop its input), on the Corvane fixture data with a
// scratch settings file, and with the stand-in central service as its
// "quas"; This PC's server runs inside it as it does for a player. Input
// goes through the X server's test extension (xdotool), pictures come from
// the X server's root window. Input is addressed in classic units (the
// 1024 x 768 space stretched over the program's window) or in UI units
// (the 1600 x 900 space letterboxed in it); `pixel` reads a shot at screen
// pixels, `classic_pixel` and `ui_pixel` at those units.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "game/service/tickets.h"
#include "tests/quas_standin/standin.h"

namespace uitest {

class MenuRun : public testing::Test {
protected:
    static constexpr int width = 1024, height = 768;

    engtest::TempFolder home{"menu_run"};
    std::unique_ptr<engtest::XvfbDisplay> x;
    tlntest::QuasStandin standin;
    std::string data, settings_file;
    std::string program; // the built program, linked into the scratch home
    pid_t pid = -1;
    std::vector<std::string> started_with; // the last start's extra arguments
    std::string window; // the program's X window id, once shown
    // The picture's place and size on the X server: the program draws at
    // the top left (the X window itself may be reported larger).
    int window_x = 0, window_y = 0, window_w = width, window_h = height;
    int pointer_x = -1, pointer_y = -1; // where the last move put the pointer

    void SetUp() override
    {
        ASSERT_FALSE(home.path.empty());
        // The program keeps its window 64 pixels short of the screen's
        // height: the screen is made that much taller, for a window of
        // exactly 1024 x 768.
        x = std::make_unique<engtest::XvfbDisplay>(width, height + 64);
        if (!x->ok()) GTEST_SKIP() << x->error;
        data = home.path + "/corvane";
        settings_file = home.path + "/settings.cfg";
        ASSERT_TRUE(cvtest::write_corvane_fixture(data));
        // From a folder of its own, as the self-test's runs are: a player's
        // This PC files beside the built program are his, and a program
        // run outside test mode would move them into this scratch home.
        namespace fs = std::filesystem;
        const fs::path built(TLN_PROGRAM);
        std::error_code ec;
        fs::create_directories(home.path + "/bin", ec);
        program = home.path + "/bin/" + built.filename().string();
        fs::create_hard_link(built, program, ec);
        if (ec) {
            ASSERT_TRUE(fs::copy_file(built, program, ec)) << ec.message();
        }
        if (fs::exists(built.parent_path() / "Content"))
            fs::create_directory_symlink(built.parent_path() / "Content", home.path + "/bin/Content", ec);
        ASSERT_TRUE(standin.start());
    }

    void TearDown() override
    {
        stop();
        standin.stop();
    }

    // Starts the program and waits for its window.
    bool start(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {program, "--data", data, "--settings", settings_file,
                                         "--quas", standin.base(), "--size",
                                         std::to_string(width) + "x" + std::to_string(height)};
        args.insert(args.end(), extra.begin(), extra.end());
        started_with = extra;
        std::vector<std::string> env = {"HOME=" + home.path,
                                        "XDG_CONFIG_HOME=" + home.path + "/config",
                                        "XDG_CACHE_HOME=" + home.path + "/cache",
                                        "PATH=/usr/bin:/bin", "DISPLAY=" + x->name,
                                        // Mesa keeps its memory to the end of the process.
                                        "ASAN_OPTIONS=detect_leaks=0"};
        const std::string out = home.path + "/stdout.txt", err = home.path + "/stderr.txt";
        const pid_t test = getpid();
        pid = fork();
        if (pid == 0) {
            // A test that dies takes its program with it: one left running
            // keeps This PC's port and its display from the tests after it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != test) _exit(127);
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv, envp;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            for (std::string& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (pid < 0) return false;
        return wait_for([this] {
            // The program's is the only window on this X server.
            std::optional<std::string> found =
                run("xdotool search --onlyvisible --name '' 2>/dev/null | head -n 1");
            if (!found || found->empty()) return false;
            window = found->substr(0, found->find('\n'));
            return true;
        }, 30.0);
    }

    // Ends the program, politely first; its exit status, -1 when killed.
    int stop(double seconds = 1.0)
    {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        int result = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                if (WIFEXITED(status)) result = WEXITSTATUS(status);
                pid = -1;
                return result;
            }
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
        return result;
    }

    // The exit status once the program ends by itself within `seconds`.
    std::optional<int> exited(double seconds)
    {
        int status = 0;
        bool ended = wait_for([&] { return pid > 0 && waitpid(pid, &status, WNOHANG) == pid; },
                              seconds);
        if (!ended) return std::nullopt;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Opens the Options window from the server list before the sign-in
    // question asks by itself, 0.6 s after the list shows. On a loaded
    // machine the clicks can come later than that, and the question then
    // holds the screen: the program is started again, three runs at most.
    bool open_options_before_sign_in(const std::function<bool()>& opened)
    {
        for (int run = 0; run < 3; ++run) {
            if (run > 0) {
                stop();
                std::error_code ignored;
                std::filesystem::remove(home.path + "/config/tessaline/game.log", ignored);
                if (!start(started_with)) return false;
            }
            if (!wait_log("Screen: boot -> servers")) return false;
            for (int click_count = 0; click_count < 2; ++click_count)
                if (click(247, 146) && wait_for(opened, 2.0)) return true;
        }
        return false;
    }

    std::string log() const
    {
        return eng::fs::read_text(home.path + "/config/tessaline/game.log").value_or("");
    }
    bool log_has(const std::string& text) const { return log().find(text) != std::string::npos; }
    bool wait_log(const std::string& text, double seconds = 20.0)
    {
        return wait_for([&] { return log_has(text); }, seconds);
    }

    // Screen pixels of classic and UI points.
    float classic_x(float cx) const { return window_x + cx * window_w / 1024.0f; }
    float classic_y(float cy) const { return window_y + cy * window_h / 768.0f; }
    float ui_scale() const { return std::min(window_w / 1600.0f, window_h / 900.0f); }
    float ui_x(float ux) const
    {
        return window_x + std::floor((window_w - 1600.0f * ui_scale()) / 2.0f) + ux * ui_scale();
    }
    float ui_y(float uy) const
    {
        return window_y + std::floor((window_h - 900.0f * ui_scale()) / 2.0f) + uy * ui_scale();
    }

    // Input at screen pixels.
    bool move_pixel(float px, float py)
    {
        // "--sync" waits for the pointer to move: to where it already is,
        // it would wait for good.
        const int x = int(px), y = int(py);
        const bool there = x == pointer_x && y == pointer_y;
        pointer_x = x;
        pointer_y = y;
        return run(std::string("xdotool mousemove ") + (there ? "" : "--sync ") +
                   std::to_string(x) + " " + std::to_string(y)).has_value();
    }
    // No pause between the pointer's arrival, the press, the release and
    // what comes next: the X server hands them to the program in order
    // ("--sync" has the pointer there first), and the GUI's input queue
    // takes a press on the frame of the position before it, and a release,
    // another press or a key only on a later frame than that press.
    bool click_pixel(float px, float py, int button = 1)
    {
        return move_pixel(px, py) && run("xdotool click " + std::to_string(button)).has_value();
    }
    // Input at classic units.
    bool move(float cx, float cy) { return move_pixel(classic_x(cx), classic_y(cy)); }
    bool click(float cx, float cy, int button = 1)
    {
        return click_pixel(classic_x(cx), classic_y(cy), button);
    }
    bool double_click(float cx, float cy)
    {
        return move(cx, cy) && run("xdotool click --repeat 2 --delay 60 1").has_value();
    }
    // Pressed at one classic place, moved to another in steps and let go
    // once the classic rectangle shows the drag (changed and standing
    // still): the GUI's queue takes the release on the frame of the last
    // move, and a control follows the pointer only while the button is
    // held on a frame of its own.
    bool drag(float cx0, float cy0, float cx1, float cy1, float left, float top, float right,
              float bottom)
    {
        eng::Image before, dragged;
        if (!move(cx0, cy0) || !settled(before, left, top, right, bottom)) return false;
        if (!run("xdotool mousedown 1").has_value()) return false;
        for (int i = 1; i <= 4; ++i)
            if (!move(cx0 + (cx1 - cx0) * float(i) / 4, cy0 + (cy1 - cy0) * float(i) / 4))
                return false;
        const bool shown = settled(dragged, left, top, right, bottom, [&](const eng::Image& i) {
            return classic_changes(before, i, left, top, right, bottom) > 0;
        });
        return run("xdotool mouseup 1").has_value() && shown;
    }
    // Input at UI units.
    bool click_ui(float ux, float uy) { return click_pixel(ui_x(ux), ui_y(uy)); }
    bool key(const std::string& name) { return run("xdotool key --delay 40 " + name).has_value(); }
    // Typed as characters, never read by a shell.
    bool type(const std::string& text)
    {
        std::vector<std::string> args = {"xdotool", "type", "--delay", "30", "--", text};
        return run_args(args);
    }

    // Clicks into the field at a classic point and types there. Typed at
    // once: the GUI's input queue hands characters and keys over only on a
    // frame after the one that took the click's press and release, so the
    // field has the keyboard before the first of them arrives.
    void type_at(float cx, float cy, const std::string& text)
    {
        click(cx, cy);
        type(text);
    }

    // Shots until one passes the test; the last one in `image`.
    bool shot_until(const std::function<bool(const eng::Image&)>& done, eng::Image& image,
                    double seconds = 30.0)
    {
        return wait_for(
            [&] { return shot(home.path + "/shots/polled.png", &image) && done(image); }, seconds);
    }
    // Shots until a modal's panel covers the classic point (judged against
    // the empty list below every modal) or has gone, as `up` asks; a panel
    // that is up must also stand still between two shots, its fade-in (which
    // moves and grows it) over.
    bool modal_up(bool up, double seconds = 30.0, float cx = 380, float cy = 300)
    {
        eng::Image image, last;
        bool first = true;
        return shot_until(
            [&](const eng::Image& i) {
                const bool covered = classic_pixel(i, cx, cy) != classic_pixel(i, cx, 650);
                const bool still =
                    !first && classic_changes(last, i, cx - 80, cy - 60, cx + 260, cy + 140) == 0;
                first = false;
                last = i;
                return up ? covered && still : !covered;
            },
            image, seconds);
    }
    // Shots until the classic rectangle stands still between two of them
    // and the last one passes `ready` (when given); the last in `image`.
    bool settled(eng::Image& image, float left, float top, float right, float bottom,
                 const std::function<bool(const eng::Image&)>& ready = nullptr,
                 double seconds = 30.0)
    {
        eng::Image last;
        bool first = true;
        return shot_until(
            [&](const eng::Image& i) {
                const bool same = !first && classic_changes(last, i, left, top, right, bottom) == 0;
                first = false;
                last = i;
                return same && (!ready || ready(i));
            },
            image, seconds);
    }
    // Clicks at a classic point once the rectangle stands still with the
    // pointer over it (its hover drawn), then waits for what the click
    // draws there: the rectangle changed and standing still again.
    bool click_draws(float cx, float cy, float left, float top, float right, float bottom,
                     eng::Image* drawn = nullptr, int button = 1)
    {
        eng::Image before, after;
        if (!move(cx, cy) || !settled(before, left, top, right, bottom)) return false;
        if (!click(cx, cy, button)) return false;
        return settled(drawn ? *drawn : after, left, top, right, bottom, [&](const eng::Image& i) {
            return classic_changes(before, i, left, top, right, bottom) > 0;
        });
    }
    // Clicks a row of a list once the pointer's light shows on it, judged
    // in the classic rectangle against a shot before the pointer came: a
    // list's rows carry buttons of their own over them, and such a row
    // takes a press only when the pointer was over it on an earlier frame.
    // The pointer comes from outside the list.
    bool click_row(float cx, float cy, float left, float top, float right, float bottom)
    {
        eng::Image before, lit;
        if (!settled(before, left, top, right, bottom) || !move(cx, cy)) return false;
        return settled(lit, left, top, right, bottom,
                       [&](const eng::Image& i) {
                           return classic_changes(before, i, left, top, right, bottom) > 0;
                       }) &&
               click(cx, cy);
    }
    // The channel page with the server's list in it: the first channel's
    // name drawn in its row, the list standing still.
    bool channels_listed()
    {
        eng::Image image;
        return settled(image, 30, 150, 470, 360, [this](const eng::Image& i) {
            return classic_has(i, 0xff5edde0, 124, 177, 250, 190, 24);
        });
    }
    // The lobby page drawn and standing still: its Make a room button in
    // its green.
    bool lobby_shown()
    {
        eng::Image image;
        return settled(image, 30, 150, 670, 510, [this](const eng::Image& i) {
            return classic_has(i, 0xff1e922e, 125, 484, 185, 498, 8);
        });
    }
    // Starts the program, signs in at the sign-in modal and joins This PC's
    // server (the server list's first row): true on the channel page.
    bool on_this_pcs_channels(const std::string& user, const std::string& password)
    {
        if (!start() || !wait_log("Screen: boot -> servers")) return false;
        // The sign-in modal opens by itself and fades in: the typing waits
        // until it stands still. Should a try still land on nothing, it is
        // typed again, a few times at most.
        bool asked = false;
        for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
            if (!modal_up(true)) continue;
            for (const auto& [y, text] : {std::pair{341.0f, &user}, std::pair{387.0f, &password}}) {
                click(510, y);
                key("ctrl+a"); // what an earlier try left in the field goes
                type(*text);
            }
            key("Return");
            asked = wait_for([&] { return standin.count("/v1/session") >= 1; }, 6.0);
        }
        if (!asked) return false;
        // The modal holds the list's input until it has gone.
        if (!modal_up(false)) return false;
        double_click(300, 205);
        return wait_log("Screen: servers -> channels", 30);
    }
    // As above, then in the channel list's first channel: true on the lobby
    // page.
    bool on_this_pcs_lobby(const std::string& user, const std::string& password)
    {
        if (!on_this_pcs_channels(user, password) || !channels_listed()) return false;
        double_click(250, 183);
        return wait_log("Screen: channels -> lobby", 20) && lobby_shown();
    }

    // The whole screen as the player sees it, kept at `path` as a PNG.
    bool shot(const std::string& path, eng::Image* image = nullptr)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::vector<std::string> args = {"import", "-window", "root", path};
        if (!run_args(args)) return false;
        if (!image) return true;
        std::optional<std::vector<uint8_t>> bytes = eng::fs::read_file(path);
        return bytes && eng::decode_image(bytes->data(), bytes->size(), *image, nullptr);
    }
    // 0xAABBGGRR at a classic point of a shot.
    static uint32_t pixel(const eng::Image& image, float cx, float cy)
    {
        int px = int(cx), py = int(cy);
        if (px < 0 || py < 0 || px >= int(image.width) || py >= int(image.height)) return 0;
        const uint8_t* p = &image.pixels[(size_t(py) * image.width + px) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    uint32_t classic_pixel(const eng::Image& image, float cx, float cy) const
    {
        return pixel(image, classic_x(cx), classic_y(cy));
    }
    uint32_t ui_pixel(const eng::Image& image, float ux, float uy) const
    {
        return pixel(image, ui_x(ux), ui_y(uy));
    }
    // Whether any pixel of the classic rectangle is `colour` (0xAABBGGRR,
    // alpha left out), each channel within `within`.
    bool classic_has(const eng::Image& image, uint32_t colour, float left, float top, float right,
                     float bottom, int within = 0) const
    {
        auto near = [&](uint32_t c) {
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(c >> (8 * k) & 0xff) - int(colour >> (8 * k) & 0xff)) > within)
                    return false;
            return true;
        };
        for (float py = classic_y(top); py < classic_y(bottom); py += 1.0f)
            for (float px = classic_x(left); px < classic_x(right); px += 1.0f)
                if (near(pixel(image, px, py))) return true;
        return false;
    }

    // How many pixels of the classic rectangle pass the test (r, g, b).
    int classic_count(const eng::Image& image, const std::function<bool(int, int, int)>& test,
                      float left, float top, float right, float bottom) const
    {
        int n = 0;
        for (float py = classic_y(top); py < classic_y(bottom); py += 1.0f)
            for (float px = classic_x(left); px < classic_x(right); px += 1.0f) {
                const uint32_t c = pixel(image, px, py);
                n += test(int(c & 0xff), int(c >> 8 & 0xff), int(c >> 16 & 0xff)) ? 1 : 0;
            }
        return n;
    }

    // How many pixels of the classic rectangle are within `within` of the
    // colour (0xAABBGGRR, alpha left out) on each channel.
    int near_count(const eng::Image& image, uint32_t colour, int within, float left, float top,
                   float right, float bottom) const
    {
        return classic_count(
            image,
            [&](int r, int g, int b) {
                return std::abs(r - int(colour & 0xff)) <= within &&
                       std::abs(g - int(colour >> 8 & 0xff)) <= within &&
                       std::abs(b - int(colour >> 16 & 0xff)) <= within;
            },
            left, top, right, bottom);
    }

    // How many pixels of the classic rectangle differ between two shots.
    int classic_changes(const eng::Image& a, const eng::Image& b, float left, float top,
                        float right, float bottom) const
    {
        int n = 0;
        for (float py = classic_y(top); py < classic_y(bottom); py += 1.0f)
            for (float px = classic_x(left); px < classic_x(right); px += 1.0f)
                n += pixel(a, px, py) != pixel(b, px, py) ? 1 : 0;
        return n;
    }

    // A shot kept beside the build's other pictures, for a person to look at.
    bool keep_shot(const std::string& name, eng::Image* image = nullptr)
    {
        const std::string path = home.path + "/shots/" + name + ".png";
        if (!shot(path, image)) return false;
        std::error_code ec;
        std::filesystem::copy_file(path, std::string(TLN_ARTEFACT_DIR) + "/menu_" + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        return true;
    }

    std::string settings_text() const
    {
        return eng::fs::read_text(settings_file).value_or("");
    }

    static bool wait_for(const std::function<bool()>& done, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

private:
    // A fixed command line of the test's own; its standard output.
    std::optional<std::string> run(const std::string& command)
    {
        std::string line = "DISPLAY=" + x->name + " " + command;
        FILE* pipe = popen(line.c_str(), "r");
        if (!pipe) return std::nullopt;
        std::string out;
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        int status = pclose(pipe);
        if (status != 0) return std::nullopt;
        return out;
    }
    // Without a shell, for arguments that hold the test's texts.
    bool run_args(std::vector<std::string> args)
    {
        pid_t child = fork();
        if (child == 0) {
            setenv("DISPLAY", x->name.c_str(), 1);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (child < 0) return false;
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// The program run by the player "vip" of the stand-in service, signed in
// on This PC's server. The service's ticket keys the program's run leaves
// in this process are forgotten after each test.
class SignedInRun : public MenuRun {
protected:
    void SetUp() override
    {
        MenuRun::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        standin.add_user("vip", "right-password", "vip-token", account());
    }
    void TearDown() override
    {
        MenuRun::TearDown();
        tln::forget_ticket_keys();
    }
    // The service's record of the player; a staff test names a role.
    virtual tlntest::StandinAccount account() const { return {2001, "Vip", 0, 0, 0, 1, 0}; }
    bool on_channels() { return on_this_pcs_channels("vip", "right-password"); }
    bool in_lobby() { return on_this_pcs_lobby("vip", "right-password"); }
};

} // namespace uitest
