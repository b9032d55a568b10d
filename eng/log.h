// The process-wide log, the monotonic clock, the precise sleep and the crash
// report.
//
// Any thread may log; lines are written whole under one mutex and flushed at
// once, so the file holds every line written before a crash. The clock's
// epoch is taken during static initialisation, before main runs.
#pragma once

#include <signal.h>

#include <functional>
#include <string>

namespace eng {

using LogSink = std::function<void(int level, const std::string& text)>;

// A second copy of the program finds the log held by the first and logs
// beside it to the first of these numbered names no running copy holds
// ("game-2.log" to "game-9.log"), so the names are reused as copies end and
// a folder never gathers more than nine logs. Eight covers what one machine
// runs at once (a host's server and a few clients to try it); a copy that
// finds all of them held logs to standard error only, and says so there.
inline constexpr int log_fallback_files = 8;

// Opens the log file (truncating it), or the first free numbered name beside
// it while other copies hold it; an empty path or a failed open leaves the
// log without a file.
void set_log_file(const std::string& path);
void close_log();
void set_log_sink(LogSink sink);

// level: 0 debug, 1 info, 2 warn, 3 error. The text begins with its area
// ("Audio: ", "Server: "); the logger adds none.
void log_message(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

void clock_init();
double now();
void sleep_for(double seconds);

// Held by the entry point for its whole run; nothing to do on Linux.
struct PlatformScope {
    PlatformScope() {}
    ~PlatformScope() {}
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;
};

void install_crash_handler();
void crash_handler(int sig, siginfo_t* info, void* context);

std::string build_stamp();

} // namespace eng
