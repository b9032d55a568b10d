// The real program on the menus as a player meets them: the built
// "tessaline" as a process of its own on a private X server, outside test
// mode (which would drop its input), on the Corvane fixture data with a
// scratch settings file, and with the stand-in central service as its
// "quas"; This PC's server runs inside it as it does for a player. Input
// goes through the X server's test extension (xdotool), pictures come from
// the X server's root window, and both are addressed in classic units
// (1024 x 768: the program's window is made that size, so one unit is one
// pixel).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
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
#include "tests/quas_standin/standin.h"

namespace uitest {

class MenuRun : public testing::Test {
protected:
    static constexpr int width = 1024, height = 768;

    engtest::TempFolder home{"menu_run"};
    std::unique_ptr<engtest::XvfbDisplay> x;
    tlntest::QuasStandin standin;
    std::string data, settings_file;
    pid_t pid = -1;
    std::string window; // the program's X window id, once shown

    void SetUp() override
    {
        ASSERT_FALSE(home.path.empty());
        x = std::make_unique<engtest::XvfbDisplay>(width, height);
        if (!x->ok()) GTEST_SKIP() << x->error;
        data = home.path + "/corvane";
        settings_file = home.path + "/settings.cfg";
        ASSERT_TRUE(cvtest::write_corvane_fixture(data));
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
        std::vector<std::string> args = {TLN_PROGRAM, "--data", data, "--settings", settings_file,
                                         "--quas", standin.base(), "--size",
                                         std::to_string(width) + "x" + std::to_string(height)};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> env = {"HOME=" + home.path,
                                        "XDG_CONFIG_HOME=" + home.path + "/config",
                                        "XDG_CACHE_HOME=" + home.path + "/cache",
                                        "PATH=/usr/bin:/bin", "DISPLAY=" + x->name,
                                        // Mesa keeps its memory to the end of the process.
                                        "ASAN_OPTIONS=detect_leaks=0"};
        const std::string out = home.path + "/stdout.txt", err = home.path + "/stderr.txt";
        pid = fork();
        if (pid == 0) {
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv, envp;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            for (std::string& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(TLN_PROGRAM, argv.data(), envp.data());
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

    std::string log() const
    {
        return eng::fs::read_text(home.path + "/config/tessaline/game.log").value_or("");
    }
    bool log_has(const std::string& text) const { return log().find(text) != std::string::npos; }
    bool wait_log(const std::string& text, double seconds = 20.0)
    {
        return wait_for([&] { return log_has(text); }, seconds);
    }

    // Input, at classic units.
    bool move(float cx, float cy)
    {
        return run("xdotool mousemove --sync " + std::to_string(int(cx)) + " " +
                   std::to_string(int(cy))).has_value();
    }
    bool click(float cx, float cy)
    {
        if (!move(cx, cy)) return false;
        // The program sees the pointer arrive before the button goes down.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        return run("xdotool click 1").has_value();
    }
    bool key(const std::string& name) { return run("xdotool key --delay 40 " + name).has_value(); }
    // Typed as characters, never read by a shell.
    bool type(const std::string& text)
    {
        std::vector<std::string> args = {"xdotool", "type", "--delay", "30", "--", text};
        return run_args(args);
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

} // namespace uitest
