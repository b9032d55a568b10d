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

// Opens the log file (truncating it); an empty path or a failed open leaves
// the log without a file.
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
