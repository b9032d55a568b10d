// A whole application for the tests that drive it as the pages will: a
// private X server, the Corvane fixture data, scratch configuration, cache
// and program folders of its own (this PC's server keeps its files beside
// the program), and the stand-in central service as its "quas". In test
// mode (a "--shot" path that no loop ever writes), so it never takes the
// desktop or the pointer unless a test says otherwise.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/app.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "game/service/tickets.h"
#include "gui/notifications.h"
#include "tests/quas_standin/standin.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace apptest {

class SavedEnv {
public:
    explicit SavedEnv(const char* name) : name_(name)
    {
        if (const char* v = getenv(name)) value_ = std::string(v);
    }
    ~SavedEnv()
    {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

struct LiveApp : ::testing::Test {
    SavedEnv config_env{"XDG_CONFIG_HOME"}, cache_env{"XDG_CACHE_HOME"}, data_env{"XDG_DATA_HOME"};
    std::string saved_exe = eng::fs::exe_dir();
    engtest::TempFolder scratch{"app-live"};
    std::unique_ptr<engtest::XvfbDisplay> x;
    tlntest::QuasStandin standin;
    tln::LaunchOptions options;
    std::unique_ptr<tln::App> app;

    // The X screen's size; a test sets it before SetUp through the
    // constructor of its own fixture.
    int screen_width = 1920, screen_height = 1080;
    int window_width = 1280, window_height = 720;
    // False: a player's run, with the window's focus, pointer and modes.
    bool test_run = true;
    // Changes the fixture data folder before the application starts.
    virtual void prepare_data(const std::string&) {}

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path.empty());
#if defined(__SANITIZE_ADDRESS__)
        // Mesa keeps what it allocates for the life of the process, reachable
        // only through the driver; as in the other display tests, what is
        // allocated while the application runs is not counted as leaked.
        __lsan_disable();
        leak_check_off = true;
#endif
        x = std::make_unique<engtest::XvfbDisplay>(screen_width, screen_height);
        ASSERT_TRUE(x->ok()) << x->error;
        setenv("XDG_CONFIG_HOME", (scratch.path + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (scratch.path + "/cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (scratch.path + "/data-home").c_str(), 1);
        std::filesystem::create_directories(scratch.path + "/program");
        eng::fs::set_exe_dir(scratch.path + "/program");
        std::string error;
        ASSERT_TRUE(cvtest::write_corvane_fixture(scratch.path + "/data", &error)) << error;
        prepare_data(scratch.path + "/data");
        // A test's service, as the self-test's is: the self-test's walk
        // makes its account Game Master through the development paths.
        standin.enable_dev_routes();
        ASSERT_TRUE(standin.start());
        standin.add_user("viper", "secret", "token-viper",
                         tlntest::StandinAccount{2001, "Viper", 0, 0, 0, 1, 0});
        options.data_folder = scratch.path + "/data";
        options.quas = standin.base();
        if (test_run) options.shot = scratch.path + "/never.png";
        options.window_width = window_width;
        options.window_height = window_height;
        TlnGui::ClearNotifications();
        app = std::make_unique<tln::App>();
        app->settings.max_fps = 0;
        ASSERT_TRUE(app->init(options));
        app->settings.max_fps = 0;
    }

    void TearDown() override
    {
        app.reset();
        standin.stop();
        tln::forget_ticket_keys();
        TlnGui::ClearNotifications();
        eng::fs::set_exe_dir(saved_exe);
        x.reset();
#if defined(__SANITIZE_ADDRESS__)
        if (leak_check_off) __lsan_enable();
        leak_check_off = false;
#endif
    }
    bool leak_check_off = false;

    // Frames until the condition holds; false after `seconds`.
    bool frames_until(const std::function<bool()>& done, double seconds = 10.0)
    {
        const double end = eng::now() + seconds;
        while (eng::now() < end) {
            app->frame();
            if (done()) return true;
        }
        return done();
    }

    // The pointer put at a screen point; frames until the GUI has it there
    // and has found an item under it on a frame. A press that follows lands
    // on that item: a row with buttons drawn over it takes a press only
    // when the pointer was over it on an earlier frame.
    bool point_at(ImVec2 at, double seconds = 20.0)
    {
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        return frames_until(
            [&] {
                const ImGuiContext& g = *ImGui::GetCurrentContext();
                // The GUI keeps the position in whole pixels.
                return g.IO.MousePos.x == std::floor(at.x) && g.IO.MousePos.y == std::floor(at.y) &&
                       g.HoveredId != 0;
            },
            seconds);
    }
    // Frames until a modal is up past its first frames, on which a new
    // window is laid out unseen and its items take no input.
    bool modal_shown(double seconds = 20.0)
    {
        return frames_until(
            [] {
                const ImGuiWindow* m = ImGui::GetTopMostPopupModal();
                return m && m->Active && !m->Appearing && m->HiddenFramesCanSkipItems == 0 &&
                       m->HiddenFramesCannotSkipItems == 0;
            },
            seconds);
    }

    bool sign_in()
    {
        app->ui->typed_user = "viper";
        app->ui->typed_password = "secret";
        app->sign_in(false);
        return frames_until([this] { return app->session.signed_in; });
    }

    // The texts of the notifications showing, oldest first.
    static std::vector<std::string> notifications()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < TlnGui::GetNotificationCount(); ++i)
            if (const TlnGui::Notification* n = TlnGui::GetNotification(i))
                if (!n->closing) texts.emplace_back(n->text);
        return texts;
    }
    static bool showing(const std::string& text)
    {
        for (const std::string& t : notifications())
            if (t == text) return true;
        return false;
    }
};

} // namespace apptest
