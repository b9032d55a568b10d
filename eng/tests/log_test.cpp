/*
 * Checks the engine's log, clock, build stamp and crash report against real files, child processes
 * and signals. The log tests write through log_message and read the file back while the log is
 * often still open, or catch the text in a sink. Copies of the program are played by forked
 * children that call set_log_file on a path the parent may still hold; because the log is state of
 * the whole process, each child changes just its own. The crash tests start a separate helper
 * program, then judge its wait status, log and standard output.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/text.h"
#include "eng/tests/temp_folder.h"

namespace {

// A file that can't be read gives an empty list, the same as an empty file, so a size of 0 doesn't
// prove that the file exists. The last line's newline must not add an empty piece, since callers
// compare the size with the number of messages.
std::vector<std::string> lines_of(const std::string& path)
{
    std::vector<std::string> out;
    auto text = eng::fs::read_text(path);
    if (!text) return out;
    for (auto piece : eng::split(*text, '\n', true)) out.emplace_back(piece);
    return out;
}

// Each test gets its own log file and leaves the process without one.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override { eng::set_log_file(path_); }
    void TearDown() override { eng::close_log(); }
    // Declared first because dir_ and path_ are built from it, in this order. TearDown runs before
    // members are destroyed, so the log is closed while the folder object still exists.
    engtest::TempFolder folder_{"log"};
    const std::string dir_ = folder_.path;
    const std::string path_ = dir_ + "/game.log";
};

TEST_F(LogFile, LineHasTimeLevelAndText)
{
    eng::log_message(1, "Audio: %s %d", "opened", 48000);
    eng::log_message(3, "Server: failed");
    // The log is still open here, so a line must have reached the file by the time log_message
    // returns.
    auto lines = lines_of(path_);
    ASSERT_EQ(lines.size(), 2u);
    // The level is padded to five characters, which keeps the texts aligned. The seconds may start
    // with 6 to allow a leap second.
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9] \\[info \\] Audio: opened 48000"));
    EXPECT_THAT(lines[1], ::testing::EndsWith(" [error] Server: failed"));
}

TEST_F(LogFile, LevelNames)
{
    // Both loops walk the map in key order, so -1 is logged and checked first and line i belongs
    // to the i-th entry. The keys 7 and -1 stand for levels outside 0 to 3.
    const std::map<int, std::string> names = {
        {0, "[debug]"}, {1, "[info ]"}, {2, "[warn ]"}, {3, "[error]"}, {7, "[?]"}, {-1, "[?]"}};
    for (const auto& [level, name] : names) eng::log_message(level, "x");
    auto lines = lines_of(path_);
    ASSERT_EQ(lines.size(), names.size());
    size_t i = 0;
    for (const auto& [level, name] : names) {
        // Skips the time and its space: "HH:MM:SS " is 9 characters.
        EXPECT_EQ(lines[i].substr(9), name + " x") << "level " << level;
        ++i;
    }
}

TEST_F(LogFile, LongMessageIsCutTo2047BytesForFileAndSink)
{
    std::string seen;
    eng::set_log_sink([&](int, const std::string& text) { seen = text; });
    std::string big(3000, 'a');
    // Index 2046 is the last byte kept, since bytes 0 to 2046 make 2047. A cut one byte shorter
    // would lose the Z, and one byte longer would fail the size check.
    big[2046] = 'Z';
    eng::log_message(1, "%s", big.c_str());
    auto text = eng::fs::read_text(path_);
    ASSERT_TRUE(text);
    // The first "] " closes the level, even in "[info ]", where the space comes before the
    // bracket. The message starts two characters after it.
    size_t open = text->find("] ");
    ASSERT_NE(open, std::string::npos);
    std::string message = text->substr(open + 2);
    ASSERT_EQ(message.size(), 2048u); // 2047 bytes and the newline
    EXPECT_EQ(message[2046], 'Z');
    EXPECT_EQ(message.back(), '\n');
    EXPECT_EQ(seen.size(), 2047u);
    EXPECT_EQ(seen, message.substr(0, 2047));
}

TEST_F(LogFile, SinkSeesLevelAndTextWithoutTime)
{
    std::vector<std::pair<int, std::string>> seen;
    eng::set_log_sink([&](int level, const std::string& text) { seen.emplace_back(level, text); });
    eng::log_message(2, "Pad: %u", 3u);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 2);
    EXPECT_EQ(seen[0].second, "Pad: 3");
}

TEST_F(LogFile, SetLogFileTruncatesAndEmptyPathClosesIt)
{
    eng::log_message(1, "first");
    // Naming the file this process already logs to must reopen that same path, not treat the
    // process's own hold on it as another copy and move to a numbered name.
    eng::set_log_file(path_);
    eng::log_message(1, "second");
    auto lines = lines_of(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("second"));

    eng::set_log_file("");
    eng::log_message(1, "nowhere");
    EXPECT_EQ(lines_of(path_).size(), 1u);
}

// Runs `body` in a child process, as a second copy of the program would,
// and gives the child's process number once it has ended.
template <class Body>
pid_t in_second_process(Body body)
{
    // The child inherits the parent's open log. A flock lock belongs to the open file that both
    // share after fork, so the child closing its descriptor doesn't free the parent's lock.
    pid_t child = fork();
    if (child == 0) {
        body();
        // _exit flushes no stdio buffers, so the log is closed first. It also keeps the child from
        // returning into the test, where it would run the remaining checks and destroy its copy of
        // the fixture. A failed expectation inside `body` would be lost with the child; just the
        // exit status reaches the parent.
        eng::close_log();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return child;
}

TEST_F(LogFile, ASecondCopyKeepsTheFirstOnesLogAndSaysSo)
{
    eng::log_message(1, "First: before");
    in_second_process([this] {
        eng::set_log_file(path_);
        eng::log_message(1, "Second: hello");
    });
    // Written after the child has ended, to show that the first log is still usable and was
    // neither truncated nor added to.
    eng::log_message(1, "First: after");

    auto first_lines = lines_of(path_);
    ASSERT_EQ(first_lines.size(), 2u);
    EXPECT_THAT(first_lines[0], ::testing::EndsWith("First: before"));
    EXPECT_THAT(first_lines[1], ::testing::EndsWith("First: after"));

    const std::string own = dir_ + "/game-2.log";
    auto second_lines = lines_of(own);
    // The warning comes first because set_log_file writes it to the new file before the copy logs
    // anything itself.
    ASSERT_EQ(second_lines.size(), 2u);
    EXPECT_THAT(second_lines[0], ::testing::EndsWith(" [warn ] Log: another copy of the program is running and writes " +
                                                     path_ + "; this copy logs to " + own));
    EXPECT_THAT(second_lines[1], ::testing::EndsWith("Second: hello"));
}

TEST_F(LogFile, AClosedLogIsTakenAndTruncatedByTheNextCopy)
{
    eng::log_message(1, "First: old run");
    // Gives the path up, so the child takes game.log itself instead of game-2.log. One line
    // afterwards means the old run's line was truncated away.
    eng::close_log();
    in_second_process([this] {
        eng::set_log_file(path_);
        eng::log_message(1, "Second: new run");
    });
    auto lines = lines_of(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("Second: new run"));
}

TEST(LogLock, TheSecondCopysLogIsNamedWithTheFirstFreeNumber)
{
    // The number goes before the last dot of the file name, and dots in folder names don't count:
    // "old.d/log" gets it at the end, while "game.v2.log" becomes "game.v2-2.log".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"game.log", "game-2.log"},
        {"log", "log-2"},
        {"old.d/log", "old.d/log-2"},
        {"old.d/game.v2.log", "old.d/game.v2-2.log"},
    };
    for (const auto& [name, own_name] : cases) {
        SCOPED_TRACE(name);
        engtest::TempFolder folder{"log-lock"};
        std::filesystem::create_directories(folder.path + "/old.d");
        const std::string path = folder.path + "/" + name;
        eng::set_log_file(path);
        in_second_process([&] {
            eng::set_log_file(path);
            eng::log_message(1, "Second: here");
        });
        // There is no fixture to do this: the parent has to hold `path` while the child runs and
        // let go before the next case.
        eng::close_log();
        const std::string own = folder.path + "/" + own_name;
        auto lines = lines_of(own);
        ASSERT_EQ(lines.size(), 2u) << own;
        EXPECT_THAT(lines[1], ::testing::EndsWith("Second: here"));
        EXPECT_TRUE(lines_of(path).empty());
    }
}

// A copy of the program that has taken its log and logged `line`, and runs
// until end() is called.
class RunningCopy {
public:
    RunningCopy(const std::string& path, const std::string& line)
    {
        // `ready` carries a byte from child to parent once the log is taken, and `release` carries
        // one back to let the child end. The constructor waits for the first, so copies made one
        // after another take their names in that order.
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            eng::set_log_file(path);
            eng::log_message(1, "%s", line.c_str());
            char c = 1;
            if (write(ready[1], &c, 1) != 1) _exit(1);
            // A byte, not the end of the pipe: later copies hold its write end too.
            if (read(release[0], &c, 1) != 1) _exit(1);
            eng::close_log();
            _exit(0);
        }
        // With the parent's write end closed, a child that dies early makes the read below return
        // 0 and fail the check instead of blocking for good.
        close(ready[1]);
        close(release[0]);
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1) << "the copy took its log";
        close(ready[0]);
        release_ = release[1];
    }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;
    ~RunningCopy() { end(); }

    // Safe to call twice: release_ is -1 after the first call, and also when the pipes could not
    // be made. The byte must go out before waitpid, because the child blocks until it arrives. On
    // return the child is gone and its log name is free.
    void end()
    {
        if (release_ < 0) return;
        const char c = 1;
        EXPECT_EQ(write(release_, &c, 1), 1);
        close(release_);
        release_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

std::set<std::string> names_in(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// Copies running at once each log to a name of their own; the names are
// taken again once their copies have ended, so the folder does not fill up
// with the logs of copies long gone.
TEST_F(LogFile, SecondCopiesShareAFewNamesNoneAtOnce)
{
    auto own = [this](int n) { return dir_ + "/game-" + std::to_string(n) + ".log"; };
    {
        // The fixture holds game.log, so copies 0, 1 and 2 get game-2.log, game-3.log and
        // game-4.log. They are held by pointer because a RunningCopy can't be copied or moved.
        std::vector<std::unique_ptr<RunningCopy>> copies;
        for (int i = 0; i < 3; ++i)
            copies.push_back(std::make_unique<RunningCopy>(path_, "Copy: " + std::to_string(i)));
        for (int i = 0; i < 3; ++i) {
            auto lines = lines_of(own(2 + i));
            ASSERT_EQ(lines.size(), 2u) << own(2 + i);
            EXPECT_THAT(lines[1], ::testing::EndsWith("Copy: " + std::to_string(i)));
        }
        // The first of them ends: the next copy takes its name, the others keep theirs.
        copies[0]->end();
        RunningCopy next(path_, "Copy: next");
        auto lines = lines_of(own(2));
        // Two lines, not four: a name taken again is truncated first.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_THAT(lines[1], ::testing::EndsWith("Copy: next"));
        EXPECT_THAT(lines_of(own(3)).back(), ::testing::EndsWith("Copy: 1"));
    }
    // With all of them ended, copy after copy takes the first name again.
    for (int i = 0; i < 6; ++i)
        in_second_process([&] {
            eng::set_log_file(path_);
            eng::log_message(1, "Later: %d", i);
        });
    auto lines = lines_of(own(2));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[1], ::testing::EndsWith("Later: 5"));
    // Six more runs made no game-5.log. The parent still holds game.log, so each run fell back to
    // game-2.log.
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"game.log", "game-2.log", "game-3.log", "game-4.log"}));
}

TEST_F(LogFile, WithEveryNameHeldACopyLogsToStandardErrorOnlyAndSaysSo)
{
    std::vector<int> held;
    std::set<std::string> names = {"game.log"};
    for (int n = 2; n < 2 + eng::log_fallback_files; ++n) {
        const std::string name = "game-" + std::to_string(n) + ".log";
        names.insert(name);
        const int fd = open((dir_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        // A lock taken through a separate open counts as another holder, even within one process,
        // so these descriptors stand in for running copies. They stay open until the child has
        // ended.
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        held.push_back(fd);
    }
    EXPECT_EQ(names.size(), 9u) << "game.log and game-2.log to game-9.log";
    // Lies beside the folder, not in it, so that the folder listing below holds log files alone.
    // It is therefore removed by hand, before the first assertion that could leave the test.
    const std::string errors = folder_.path + "-stderr.txt";
    in_second_process([&] {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // Standard error is redirected before set_log_file, which is where the warning is written.
        if (fd < 0 || dup2(fd, 2) < 0) _exit(1);
        eng::set_log_file(path_);
        eng::log_message(1, "Second: here");
    });
    for (int fd : held) close(fd);
    auto lines = lines_of(errors);
    std::filesystem::remove(errors);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::EndsWith(" [warn ] Log: other copies of the program are running and write " + path_ +
                                              " and " + dir_ + "/game-2.log to " + dir_ +
                                              "/game-9.log; this copy logs to standard error only"));
    EXPECT_THAT(lines[1], ::testing::EndsWith("Second: here"));
    EXPECT_EQ(names_in(dir_), names) << "no other file is made";
    for (const std::string& name : names) EXPECT_TRUE(lines_of(dir_ + "/" + name).empty()) << name;
}

TEST_F(LogFile, WithoutFileOnlyTheSinkIsReached)
{
    eng::close_log();
    int calls = 0;
    // Set after close_log, which would have dropped it.
    eng::set_log_sink([&](int, const std::string&) { ++calls; });
    eng::log_message(1, "Frame: x");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lines_of(path_).size(), 0u);
}

TEST_F(LogFile, OpenFailureLeavesNoFile)
{
    // The folder doesn't exist, so the open fails; messages must still reach the sink.
    eng::set_log_file(dir_ + "/no/such/folder/game.log");
    int calls = 0;
    eng::set_log_sink([&](int, const std::string&) { ++calls; });
    eng::log_message(1, "x");
    EXPECT_EQ(calls, 1);
}

TEST_F(LogFile, CloseLogDropsTheSink)
{
    int calls = 0;
    eng::set_log_sink([&](int, const std::string&) { ++calls; });
    eng::close_log();
    eng::log_message(1, "x");
    EXPECT_EQ(calls, 0);
}

TEST_F(LogFile, ConcurrentLinesNeverInterleave)
{
    constexpr int kThreads = 8, kLines = 1500;
    std::atomic<int> sink_calls{0};
    eng::set_log_sink([&](int, const std::string&) { sink_calls.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread has its own letter and length, from 40 times 'a' for thread 0 to 299
            // times 'h' for thread 7. A line mixed from two threads would show the wrong letter or
            // length.
            std::string pad(40 + t * 37, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) eng::log_message(1, "T%d %d %s", t, i, pad.c_str());
        });
    }
    for (auto& th : threads) th.join();
    auto lines = lines_of(path_);
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    std::set<std::pair<int, int>> seen;
    std::regex shape("[0-9]{2}:[0-9]{2}:[0-9]{2} \\[info \\] T([0-9]) ([0-9]+) ([a-h]+)");
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        int t = std::stoi(m[1]);
        EXPECT_EQ(m[3].str(), std::string(40 + t * 37, static_cast<char>('a' + t)));
        seen.insert({t, std::stoi(m[2])});
    }
    // 12000 lines and 12000 different pairs together mean that no line was lost or written twice.
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
    EXPECT_EQ(sink_calls.load(), kThreads * kLines);
}

// [SECTION] Clock and sleep

TEST(Clock, IsMonotonicAndCountsFromStartUp)
{
    double a = eng::now();
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 3600.0); // counted from this process's start, not the boot
    double prev = a;
    for (int i = 0; i < 100000; ++i) {
        double t = eng::now();
        // Equal readings are allowed, since two calls may fall within one tick of the clock.
        ASSERT_GE(t, prev);
        prev = t;
    }
}

TEST(Clock, SleepReachesItsDeadline)
{
    for (double d : {0.0005, 0.001, 0.002, 0.02}) {
        double start = eng::now();
        eng::sleep_for(d);
        double took = eng::now() - start;
        // Waking early is a failure however small the gap, while waking late depends on the
        // machine's load.
        EXPECT_GE(took, d) << d;
        EXPECT_LT(took, d + 1.0) << d; // coarse sanity only
    }
}

TEST(Clock, NonPositiveSleepReturnsAtOnce)
{
    double start = eng::now();
    for (int i = 0; i < 1000; ++i) {
        eng::sleep_for(0.0);
        eng::sleep_for(-5.0);
    }
    // 2000 calls within a second leave half a millisecond for each, so even a short real sleep per
    // call would show.
    EXPECT_LT(eng::now() - start, 1.0);
}

TEST(BuildStamp, HasDateAndTimeShape)
{
    EXPECT_THAT(eng::build_stamp(),
                ::testing::MatchesRegex("[A-Z][a-z][a-z] [ 1-3][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

// [SECTION] Crash report, from a helper process that really crashes

struct CrashRun {
    // The raw value from waitpid, to be read with WIFSIGNALED, WIFEXITED and their companions.
    int status = 0;
    std::string log;
    std::string out;
};

CrashRun run_crash_helper(const std::string& dir, const char* mode)
{
    CrashRun run;
    std::string log = dir + "/" + mode + ".log";
    std::string out = dir + "/" + mode + ".out";
    std::string helper = std::string(TLN_TEST_HELPER_DIR) + "/eng_crash_helper";
    pid_t pid = fork();
    if (pid == 0) {
        // Under the sanitizers, let the signals reach the handler under test.
        setenv("ASAN_OPTIONS",
               "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0:"
               "detect_leaks=0",
               1);
        FILE* f = freopen(out.c_str(), "w", stdout);
        (void)f;
        execl(helper.c_str(), helper.c_str(), log.c_str(), mode, static_cast<char*>(nullptr));
        // Reached if execl fails. No test expects 127 or accepts it as death by a signal, so a
        // missing helper fails the test.
        _exit(127);
    }
    waitpid(pid, &run.status, 0);
    run.log = eng::fs::read_text(log).value_or("");
    run.out = eng::fs::read_text(out).value_or("");
    return run;
}

class CrashReport : public ::testing::Test {
protected:
    engtest::TempFolder folder_{"crash"};
    const std::string dir_ = folder_.path;
};

TEST_F(CrashReport, SegfaultIsReportedWithFramesAndDiesBySignal)
{
    CrashRun run = run_crash_helper(dir_, "segv");
    // Reporting must not swallow the crash: the parent still has to see death by the original
    // signal.
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
    EXPECT_THAT(run.log, ::testing::HasSubstr("[info ] Tessaline, build "));
    EXPECT_THAT(run.log, ::testing::HasSubstr("[error] CRASH: signal 11 at address 0x10\n"));
    EXPECT_THAT(run.log, ::testing::ContainsRegex("\\[error\\]   #00 eng_crash_helper\\+0x[0-9a-f]+ "));
    // A frame ending in main shows that the stack was followed up to the program's entry, not just
    // at the faulting function.
    EXPECT_THAT(run.log, ::testing::HasSubstr("main\n"));
}

TEST_F(CrashReport, AbortIsReportedAndDiesBySignal)
{
    CrashRun run = run_crash_helper(dir_, "abort");
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    EXPECT_THAT(run.log, ::testing::HasSubstr("CRASH: signal 6 at address "));
    EXPECT_THAT(run.log, ::testing::HasSubstr("  #01 "));
}

TEST_F(CrashReport, DeepStackLogsFirst48FramesOnly)
{
    CrashRun run = run_crash_helper(dir_, "deep");
    ASSERT_TRUE(WIFSIGNALED(run.status));
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    // Frames count from #00, so 48 of them end at #47.
    EXPECT_THAT(run.log, ::testing::HasSubstr("  #47 "));
    EXPECT_THAT(run.log, ::testing::Not(::testing::HasSubstr("  #48 ")));
}

TEST_F(CrashReport, IgnoredSignalIsRaisedAgainAndIgnored)
{
    CrashRun run = run_crash_helper(dir_, "ignored");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_THAT(run.log, ::testing::HasSubstr("CRASH: signal 8 at address "));
    // Logged after the report, so the process went on running and its log still worked.
    EXPECT_THAT(run.log, ::testing::HasSubstr("Crash test: survived"));
}

TEST_F(CrashReport, PreviousSiginfoHandlerIsCalledAfterTheReport)
{
    CrashRun run = run_crash_helper(dir_, "chained");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    // An exit status, unrelated to the signal number 7 in the log. The process ended by exiting,
    // not by the signal.
    EXPECT_EQ(WEXITSTATUS(run.status), 7);
    EXPECT_EQ(run.out, "previous handler ran\n");
    EXPECT_THAT(run.log, ::testing::HasSubstr("CRASH: signal 7 at address "));
}

} // namespace
