// The program as a player starts it: a real process of the built
// "tessaline", with its own configuration folder, on a private X server
// where it needs a display. Its exit status, its standard streams, its
// "game.log", its "settings.cfg" and its screenshot are checked.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"

namespace {

struct Ran {
    int status = -1; // the exit status; -1 when it did not end by itself
    std::string out;
    std::string err;
};

// Starts the program with the arguments and an environment of its own
// (HOME and XDG_CONFIG_HOME under `home`, DISPLAY only when given), waits
// at most `seconds` and kills it after that.
Ran run_program(const std::vector<std::string>& args, const std::string& home,
                const std::string& display, int seconds = 60, const char* path = "/usr/bin:/bin",
                const std::vector<std::string>& extra_env = {})
{
    Ran result;
    std::string out_path = home + "/stdout.txt";
    std::string err_path = home + "/stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                        "XDG_CACHE_HOME=" + home + "/cache", std::string("PATH=") + path};
        if (!display.empty()) env.push_back("DISPLAY=" + display);
        // For sanitizer builds: Mesa's EGL driver keeps memory to the end of
        // the process, and its stacks cannot be told from ours without the
        // slow unwinder, which deadlocks inside the driver's shader compiler.
        // Runs with a display therefore check memory use but not leaks.
        if (!display.empty()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        std::vector<char*> argv{const_cast<char*>(TLN_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(TLN_PROGRAM, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    for (int i = 0; i < seconds * 20; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
            pid = -1;
            break;
        }
        usleep(50000);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    result.out = eng::fs::read_text(out_path).value_or("");
    result.err = eng::fs::read_text(err_path).value_or("");
    return result;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Launch, HelpPrintsTheUsageLineAndEndsWithZeroWithoutALog)
{
    engtest::TempFolder home("launch");
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--help"}, {"--data", "/nowhere", "-h"}, {"--size", "800x600", "--help", "--data"}}) {
        Ran r = run_program(args, home.path, "");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "tessaline [--data <Corvane data folder>] [--size WxH] [--settings <file>] "
                         "[--console]\n");
        EXPECT_EQ(r.err, "");
    }
    // The configuration folder was made before the command line was read;
    // the log was never opened.
    EXPECT_TRUE(std::filesystem::is_directory(home.path + "/config/tessaline"));
    EXPECT_FALSE(std::filesystem::exists(home.path + "/config/tessaline/game.log"));
}

TEST(Launch, WithoutCorvaneDataItEndsWithOneAndSaysSo)
{
    engtest::TempFolder home("launch");
    Ran r = run_program({}, home.path, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Tessaline: The Corvane game data was not found (a data folder "
                                "holding area, lobby, weapon, ...).\n"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "or start it with --data <folder>."));
    std::string log = eng::fs::read_text(home.path + "/config/tessaline/game.log").value_or("");
    EXPECT_TRUE(contains(log, "[info ] Tessaline, build ")) << log;
    EXPECT_TRUE(contains(log, "[error] Tessaline: The Corvane game data was not found"));
    EXPECT_FALSE(contains(log, "Corvane data: "));
}

TEST(Launch, AGivenDataFolderThatIsNoneSaysWhichOfTheThreeWithItsPath)
{
    engtest::TempFolder home("launch");
    // A given folder is only tested, never searched: data inside it does
    // not count.
    ASSERT_TRUE(cvtest::write_corvane_fixture(home.path + "/given/data"));
    ASSERT_TRUE(eng::fs::write_text_atomic(home.path + "/a-file", "x"));
    struct Case {
        std::string path;
        const char* text;
        const char* then; // after the path: what the folder must be
    } cases[] = {
        {home.path + "/missing", "The folder given with --data does not exist:\n",
         "\nGive Corvane's data folder, the one that holds the area and lobby folders.\n"},
        {home.path + "/a-file", "The path given with --data is a file, not a folder:\n", "\n"},
        {home.path + "/given",
         "The folder given with --data holds no Corvane game data (no area and lobby folders):\n", "\n"},
    };
    for (const Case& c : cases) {
        Ran r = run_program({"--data", c.path}, home.path, "");
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_TRUE(contains(r.err, std::string("Tessaline: ") + c.text + c.path + c.then)) << r.err;
        std::string log = eng::fs::read_text(home.path + "/config/tessaline/game.log").value_or("");
        EXPECT_TRUE(contains(log, std::string("[error] Tessaline: ") + c.text + c.path + c.then)) << log;
        EXPECT_FALSE(contains(log, "Corvane data: "));
    }
}

TEST(Launch, AnArgumentThatMatchesNoOptionIsNamedOnStandardErrorAndInTheLog)
{
    engtest::TempFolder home("launch");
    Ran r = run_program({"--fulscreen", "--data", home.path + "/missing", "%s%n"}, home.path, "");
    EXPECT_EQ(r.status, 1);
    for (const char* arg : {"--fulscreen", "%s%n"}) {
        const std::string line =
            std::string("ignored the argument \"") + arg + "\": no option has that name";
        EXPECT_TRUE(contains(r.err, "tessaline: " + line + "\n")) << r.err;
        std::string log = eng::fs::read_text(home.path + "/config/tessaline/game.log").value_or("");
        EXPECT_TRUE(contains(log, "[warn ] I" + line.substr(1))) << log;
    }
    EXPECT_FALSE(contains(r.err, home.path + "/missing\"")) << "a value is not an unknown argument";
}

TEST(Launch, TheAutotestFolderIsMadeAndHoldsTheLog)
{
    engtest::TempFolder home("launch");
    std::string folder = home.path + "/run/a/b";
    Ran r = run_program({"--autotest", folder, "--data", home.path + "/missing"}, home.path, "");
    EXPECT_EQ(r.status, 1);
    std::string log = eng::fs::read_text(folder + "/game.log").value_or("");
    EXPECT_TRUE(contains(log, "Tessaline, build ")) << log;
    EXPECT_FALSE(std::filesystem::exists(home.path + "/config/tessaline/game.log"));
}

} // namespace

namespace {

// [SECTION] On a private X server with the fixture data


struct OnDisplay : testing::Test {
    engtest::TempFolder home{"launch"};
    std::string data;
    std::unique_ptr<engtest::XvfbDisplay> x;

    void SetUp() override
    {
        x = std::make_unique<engtest::XvfbDisplay>(1280, 800);
        if (!x->ok()) GTEST_SKIP() << x->error;
        data = home.path + "/corvane";
        ASSERT_TRUE(cvtest::write_corvane_fixture(data));
    }
    std::string log() { return eng::fs::read_text(home.path + "/config/tessaline/game.log").value_or(""); }
};

// A picture counts as drawn when it is not one colour all over.
bool has_two_colours(const std::string& path)
{
    std::optional<std::vector<uint8_t>> bytes = eng::fs::read_file(path);
    if (!bytes) return false;
    eng::Image image;
    if (!eng::decode_image(bytes->data(), bytes->size(), image, nullptr)) return false;
    for (size_t i = 4; i + 4 <= image.pixels.size(); i += 4)
        if (memcmp(&image.pixels[i], &image.pixels[0], 4) != 0) return true;
    return false;
}

TEST_F(OnDisplay, AShotRunLoadsSwitchesScreensWritesThePictureAndEndsWithZero)
{
    std::string shot = home.path + "/shots/first.png";
    Ran r = run_program({"--data", data, "--shot", shot, "--shot-frames", "5", "--size", "960x600"},
                        home.path, x->name);
    std::string text = log();
    EXPECT_EQ(r.status, 0) << r.err << text;
    EXPECT_TRUE(contains(text, "[info ] Tessaline, build ")) << text;
    EXPECT_TRUE(contains(text, "[info ] Corvane data: " + data));
    EXPECT_TRUE(contains(text, "[info ] Renderer: "));
    // The frame pipeline's targets are made, so matches can be drawn.
    EXPECT_FALSE(contains(text, "could not be set up")) << text;
    EXPECT_TRUE(contains(text, "Sounds: 10 of 10 menu sounds"));
    EXPECT_TRUE(contains(text, "[info ] Screen: boot -> servers"));
    EXPECT_TRUE(contains(text, "[info ] Screenshot: " + shot));
    std::error_code ec;
    EXPECT_TRUE(has_two_colours(shot));
    // Test mode without "--settings" writes no settings.
    EXPECT_FALSE(std::filesystem::exists(home.path + "/config/tessaline/settings.cfg"));
    // The picture is kept for a look by hand.
    std::filesystem::copy_file(shot, std::string(TLN_ARTEFACT_DIR) + "/launch_shot.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
}

TEST_F(OnDisplay, ANamedSettingsFileIsReadAndWrittenBackInTestMode)
{
    // A file from a later version: keys this one does not know are dropped
    // on the rewrite, the known ones kept.
    std::string settings = home.path + "/mine.cfg";
    ASSERT_TRUE(cvtest::write_file(settings, "format_version = 99\nwidth = 1024\nhologram_mode = 3\n"
                                             "lobby_music = false\n"));
    Ran r = run_program({"--data", data, "--settings", settings, "--shot", home.path + "/s.png",
                         "--shot-frames", "2"},
                        home.path, x->name);
    EXPECT_EQ(r.status, 0) << r.err << log();
    std::string written = eng::fs::read_text(settings).value_or("");
    EXPECT_TRUE(contains(written, "width = 1024")) << written;
    EXPECT_TRUE(contains(written, "lobby_music = false")) << written;
    EXPECT_FALSE(contains(written, "hologram_mode"));
    EXPECT_TRUE(contains(log(), "the window is 1024x"));
}

TEST_F(OnDisplay, TwoInstancesAtOnceBothRunToTheirEnd)
{
    std::string settings = home.path + "/shared.cfg";
    ASSERT_TRUE(cvtest::write_file(settings, "width = 800\nheight = 600\n"));
    pid_t second = fork();
    if (second == 0) {
        std::string other = home.path + "/second";
        std::error_code ec;
        std::filesystem::create_directories(other, ec);
        Ran r = run_program({"--data", data, "--settings", settings, "--shot", other + "/b.png",
                             "--shot-frames", "3"},
                            other, x->name);
        _exit(r.status == 0 ? 0 : 1);
    }
    Ran r = run_program({"--data", data, "--settings", settings, "--shot", home.path + "/a.png",
                         "--shot-frames", "3"},
                        home.path, x->name);
    int status = 0;
    waitpid(second, &status, 0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Each wrote the whole file atomically: it is one complete settings file.
    std::string written = eng::fs::read_text(settings).value_or("");
    EXPECT_TRUE(contains(written, "width = 800"));
    EXPECT_TRUE(contains(written, "height = 600"));
}

TEST_F(OnDisplay, AnEmptyDataFolderStillReachesTheMenusAndNamesWhatIsMissing)
{
    std::string odd = home.path + "/odd";
    std::error_code ec;
    std::filesystem::create_directories(odd + "/area", ec);
    std::filesystem::create_directories(odd + "/lobby", ec);
    Ran r = run_program({"--data", odd, "--shot", home.path + "/x.png", "--shot-frames", "2"},
                        home.path, x->name, 30);
    std::string text = log();
    EXPECT_EQ(r.status, 0) << text;
    EXPECT_TRUE(contains(text, "CV: library lobby: no archives or files of it in ")) << text;
    EXPECT_TRUE(contains(text, "[info ] Screen: boot -> servers"));
}

TEST_F(OnDisplay, AGraphicsDeviceThatCannotStartEndsWithOneAndTheGraphicsText)
{
    // No EGL vendor library can be found, so the device cannot start; no
    // desktop box program on the PATH, so the box cannot wait for a click.
    Ran r = run_program({"--data", data, "--shot", home.path + "/s.png"}, home.path, x->name, 30,
                        "/nonexistent", {"__EGL_VENDOR_LIBRARY_DIRS=/nonexistent"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "Tessaline: OpenGL ES 3 could not start on this graphics card (see "
                                "game.log).\n"))
        << r.err;
    std::string text = log();
    EXPECT_TRUE(contains(text, "[info ] Window: X11, ")) << text;
    EXPECT_FALSE(contains(text, "Renderer: "));
    EXPECT_FALSE(contains(text, "Screen: boot"));
}

} // namespace
