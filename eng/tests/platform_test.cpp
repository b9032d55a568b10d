/*
 * Checks how a fatal error reaches the user, how other programs are run, and the memory and region
 * queries. The error box tests put shell scripts in place of the desktop tools and read back which
 * of them ran and with what arguments. The run_command tests use the real sh, whose exit status
 * carries the verdict. Environment, log target and region belong to the whole process, so a test
 * that changes one has to put it back for those after it.
 */
#include "eng/platform.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace {

// Keeps an unset variable apart from an empty one, and copies the text because a later setenv may
// invalidate the pointer getenv gave.
std::optional<std::string> get_env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void restore_env(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// A file that does not exist reads as empty, so a tool that never ran shows up as an empty order
// or argument list.
std::string read_all(const std::string& path) { return eng::fs::read_text(path).value_or(""); }

// PATH holds only a scratch folder of fake desktop tools, so no real dialog
// can appear. Each fake appends its name to "order" and leaves its argv,
// NUL-separated, in "<name>.args".
class FatalErrorBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        saved_path = get_env("PATH");
        saved_display = get_env("DISPLAY");
        saved_wayland = get_env("WAYLAND_DISPLAY");
        setenv("PATH", dir.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // Puts the level in front of the text, so that one comparison covers both.
        eng::set_log_sink([this](int level, const std::string& text) {
            log_lines.push_back(std::to_string(level) + " " + text);
        });
    }

    void TearDown() override {
        eng::set_log_sink(nullptr);
        restore_env("PATH", saved_path);
        restore_env("DISPLAY", saved_display);
        restore_env("WAYLAND_DISPLAY", saved_wayland);
    }

    // Installs a tool as a script. It names /bin/sh in full and otherwise uses only what the shell
    // has built in, because PATH leads to no other programs. "order" is appended to and so records
    // every run, while the .args file is overwritten and holds the last one.
    void fake_tool(const std::string& name, int exit_status) {
        std::string path = dir + "/" + name;
        std::ofstream f(path);
        f << "#!/bin/sh\n"
          << "printf '%s\\n' " << name << " >> '" << dir << "/order'\n"
          << "printf '%s\\0' \"$@\" > '" << dir << "/" << name << ".args'\n"
          << "exit " << exit_status << "\n";
        // Closed before it is run: the text has to be on disk, and Linux refuses to execute a file
        // still open for writing (ETXTBSY).
        f.close();
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }

    std::string order() { return read_all(dir + "/order"); }

    // Every argument ends with a NUL, so spaces and line breaks inside one survive and nothing is
    // left over after the last. A tool run with no arguments gives one empty string, since printf
    // then still uses its format once.
    std::vector<std::string> args_of(const std::string& name) {
        std::string all = read_all(dir + "/" + name + ".args");
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\0') {
                out.push_back(all.substr(start, i - start));
                start = i + 1;
            }
        }
        return out;
    }

    std::string show(std::string_view title, std::string_view message) {
        testing::internal::CaptureStderr();
        eng::show_fatal_error(title, message);
        return testing::internal::GetCapturedStderr();
    }

    // Has to stay above `dir`, which copies its path: members are initialised in the order they
    // are declared.
    engtest::TempFolder folder{"platform"};
    const std::string dir = folder.path;
    std::optional<std::string> saved_path, saved_display, saved_wayland;
    std::vector<std::string> log_lines;
};

TEST_F(FatalErrorBox, WithoutADesktopOnlyLogsAndWritesStderr) {
    fake_tool("zenity", 0);
    fake_tool("kdialog", 0);
    fake_tool("xmessage", 0);
    // All three tools are installed, so it is the missing display, not a missing tool, that keeps
    // the box away.
    EXPECT_EQ(show("Tessaline", "No data folder."), "Tessaline: No data folder.\n");
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_EQ(log_lines[0], "3 Tessaline: No data folder.");
    EXPECT_EQ(order(), "");
}

TEST_F(FatalErrorBox, ZenityGetsTheMessageAsMarkup) {
    fake_tool("zenity", 0);
    fake_tool("kdialog", 0);
    setenv("DISPLAY", ":0", 1);
    EXPECT_EQ(show("Tessaline", "a < b & c > d"), "Tessaline: a < b & c > d\n");
    // kdialog is installed too and must not run once zenity has shown the box.
    EXPECT_EQ(order(), "zenity\n");
    // zenity reads --text as markup, so &, < and > are escaped for it alone; stderr above has the
    // plain text.
    EXPECT_EQ(args_of("zenity"), (std::vector<std::string>{"--error", "--title", "Tessaline", "--text",
                                                           "a &lt; b &amp; c &gt; d"}));
    EXPECT_EQ(log_lines.size(), 1u);
}

TEST_F(FatalErrorBox, WaylandAloneCountsAsADesktop) {
    fake_tool("zenity", 0);
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    show("Tessaline", "x");
    EXPECT_EQ(order(), "zenity\n");
}

// Dialog tools also exit with 1 when the user just closes the window. Taking that for a failure
// would show the same error a second time in kdialog.
TEST_F(FatalErrorBox, ABoxClosedWithAFailureStatusCountsAsShown) {
    fake_tool("zenity", 1);
    fake_tool("kdialog", 0);
    setenv("DISPLAY", ":0", 1);
    show("Tessaline", "x");
    EXPECT_EQ(order(), "zenity\n");
}

TEST_F(FatalErrorBox, FallsBackToKdialogThenXmessage) {
    struct Case {
        int zenity;   // exit status, or -1 when not installed
        int kdialog;
        const char* order;
    };
    // 127 and 255 count as "not shown" and move on to the next tool. In the second row zenity
    // runs, gives 127, and kdialog then shows the box, so both names are in the order.
    const Case cases[] = {
        {-1, 0, "kdialog\n"},
        {127, 0, "zenity\nkdialog\n"},
        {255, 0, "zenity\nkdialog\n"},
        {-1, -1, "xmessage\n"},
        {127, 127, "zenity\nkdialog\nxmessage\n"},
    };
    setenv("DISPLAY", ":0", 1);
    for (const Case& c : cases) {
        // "order" is only ever appended to, so it has to go along with the old tools or each case
        // would see the runs of those before it.
        for (const char* name : {"zenity", "kdialog", "xmessage", "order"})
            unlink((dir + "/" + name).c_str());
        if (c.zenity >= 0)
            fake_tool("zenity", c.zenity);
        if (c.kdialog >= 0)
            fake_tool("kdialog", c.kdialog);
        fake_tool("xmessage", 127); // its result is not looked at
        show("Tessaline", "m");
        EXPECT_EQ(order(), c.order) << "zenity " << c.zenity << " kdialog " << c.kdialog;
    }
}

TEST_F(FatalErrorBox, KdialogAndXmessageGetTheMessageUnchanged) {
    setenv("DISPLAY", ":0", 1);
    const std::string message = "a < b & c > d\nsecond line";
    fake_tool("kdialog", 0);
    show("Tessaline", message);
    EXPECT_EQ(args_of("kdialog"),
              (std::vector<std::string>{"--title", "Tessaline", "--error", message}));
    // xmessage is only tried when the tools before it are missing or fail.
    unlink((dir + "/kdialog").c_str());
    fake_tool("xmessage", 0);
    show("Tessaline", message);
    // The title goes on top of the message, followed by a blank line, instead of in an option of
    // its own.
    EXPECT_EQ(args_of("xmessage"),
              (std::vector<std::string>{"-center", "Tessaline\n\n" + message}));
}

TEST_F(FatalErrorBox, TextsFromOutsideReachTheToolAsPlainArguments) {
    setenv("DISPLAY", ":0", 1);
    fake_tool("kdialog", 0);
    // Holds shell substitutions, both kinds of quote and printf directives. The title has
    // directives too, so using either text as a format string would change the output.
    const std::string hostile = "$(touch " + dir + "/pwned); `touch " + dir + "/pwned` ' \" %s %n";
    std::string err = show("%s%n", hostile);
    EXPECT_EQ(err, "%s%n: " + hostile + "\n");
    EXPECT_EQ(args_of("kdialog"), (std::vector<std::string>{"--title", "%s%n", "--error", hostile}));
    EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_EQ(log_lines[0], "3 %s%n: " + hostile);
}

// [SECTION] Running programs

TEST(RunCommand, ExitStatusDecidesWhetherItRan) {
    struct Case {
        const char* script;
        bool ran;
    };
    // Any ordinary status counts as having run, even 1 or 126. 127 and 255 do not, nor does death
    // by a signal; $$ is the shell's own number, so it kills itself.
    const Case cases[] = {
        {"exit 0", true},    {"exit 1", true},    {"exit 2", true},    {"exit 126", true},
        {"exit 127", false}, {"exit 128", true},  {"exit 254", true},  {"exit 255", false},
        {"kill -KILL $$", false}, {"kill -TERM $$", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::run_command({"sh", "-c", c.script}), c.ran) << c.script;
}

TEST(RunCommand, MissingProgramOrNoArgumentsFail) {
    EXPECT_FALSE(eng::run_command({"tln-no-such-program-here"}));
    // An empty list has no program to name and must give false.
    EXPECT_FALSE(eng::run_command({}));
    EXPECT_FALSE(eng::run_command({"/nonexistent/dir/tool", "x"}));
}

TEST(RunCommand, PassesArgumentsAndEnvironment) {
    setenv("TLN_RUN_COMMAND_TEST", "from parent", 1);
    // The "sh" after the script becomes $0 and "two words" becomes $1, so the space must not split
    // it. A failed test alone would exit with 1, which counts as having run, so the script turns
    // it into 127.
    EXPECT_TRUE(eng::run_command(
        {"sh", "-c", "[ \"$1\" = 'two words' ] && [ \"$TLN_RUN_COMMAND_TEST\" = 'from parent' ] || exit 127",
         "sh", "two words"}));
    // The same script with a wrong expectation must give false; otherwise the check above could
    // not fail.
    EXPECT_FALSE(eng::run_command(
        {"sh", "-c", "[ \"$1\" = 'other' ] || exit 127", "sh", "two words"}));
    unsetenv("TLN_RUN_COMMAND_TEST");
}

// Whether the descriptor open on a path ending in `name` is close-on-exec,
// read from /proc; nullopt when none is open.
std::optional<bool> close_on_exec(const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // An entry may be gone by the time it is read; with the error code it is skipped instead
        // of throwing.
        std::error_code ec;
        std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (ec || !target.ends_with(name)) continue;
        // /proc files give no size, so they are read as a stream.
        std::ifstream in("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = info.find("flags:");
        if (at == std::string::npos) return std::nullopt;
        // The kernel writes the flags in octal, hence base 8; the 6 skips "flags:" and strtoul
        // skips the blanks after it.
        unsigned long flags = std::strtoul(info.c_str() + at + 6, nullptr, 8);
        return (flags & O_CLOEXEC) != 0;
    }
    return std::nullopt;
}

// A child holding the log (or any file of ours) would keep it, and a
// grandchild would outlive the program with it. Besides what run_command
// hands on, the descriptors themselves are close-on-exec, for any other way
// a program may be started.
TEST(RunCommand, ChildInheritsNoDescriptorOfTheEngine) {
    engtest::TempFolder folder{"fds"};
    ASSERT_FALSE(folder.path.empty());
    const std::string log = folder.path + "/game.log";
    const std::string data = folder.path + "/data.bin";
    ASSERT_TRUE(eng::fs::write_text_atomic(data, "bytes"));
    eng::set_log_file(log);
    eng::fs::FileHandle handle;
    ASSERT_TRUE(handle.open(data));
    // Comparing with an optional also fails when the file is not open at all, which a plain bool
    // could not tell apart.
    EXPECT_EQ(close_on_exec("/game.log"), std::optional<bool>(true));
    EXPECT_EQ(close_on_exec("/data.bin"), std::optional<bool>(true));
    const std::string listing = folder.path + "/fds.txt";
    // The shell lists its own descriptors through $$, with the output of the whole loop sent to
    // the file.
    ASSERT_TRUE(eng::run_command(
        {"sh", "-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + listing + "'"}));
    eng::set_log_file("");
    std::string open_in_child = read_all(listing);
    // The listing itself is open in the shell and must appear; without this, an empty listing
    // would pass the two checks below.
    EXPECT_NE(open_in_child.find("fds.txt"), std::string::npos) << open_in_child;
    EXPECT_EQ(open_in_child.find("game.log"), std::string::npos) << open_in_child;
    EXPECT_EQ(open_in_child.find("data.bin"), std::string::npos) << open_in_child;
}

// [SECTION] Memory and region

TEST(ResidentMemory, GrowsWhenPagesAreTouched) {
    int64_t before = eng::resident_memory_bytes();
    ASSERT_GT(before, 0);
    // The figure is made up of whole pages.
    EXPECT_EQ(before % sysconf(_SC_PAGESIZE), 0);
    const size_t size = 64u << 20;
    char* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    // Volatile stores, one a page: the block never leaves this function, so
    // the optimiser may drop plain stores to it (it did drop a memset).
    volatile char* touch = block;
    // Fresh memory from malloc takes up no room until it is written, and one byte brings in a
    // whole page: with 4096-byte pages, 16384 stores cover the 64 MiB.
    for (size_t i = 0; i < size; i += size_t(sysconf(_SC_PAGESIZE))) touch[i] = 1;
    int64_t after = eng::resident_memory_bytes();
    std::free(block);
    // Half is enough, since other pages of the process may leave memory in the meantime.
    EXPECT_GE(after - before, int64_t(size / 2));
}

TEST(Region, CodeIsUpperCasedAndPicksUnits) {
    struct Case {
        const char* code;
        const char* stored;
        bool imperial;
    };
    // "USA" is stored but is not one of the two-letter codes that pick imperial units. In the last
    // row only the ASCII u changes; the two bytes of the accented letter stay as they are.
    const Case cases[] = {
        {"us", "US", true}, {"Lr", "LR", true}, {"MM", "MM", true}, {"USA", "USA", false},
        {"", "", false},    {"de", "DE", false}, {"u\xC3\xA9", "U\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        eng::set_region(c.code);
        EXPECT_EQ(eng::region_code(), c.stored) << c.code;
        EXPECT_EQ(eng::region_uses_imperial(), c.imperial) << c.code;
    }
    // The region is shared by the whole process, so it is cleared for later tests.
    eng::set_region("");
}

} // namespace
