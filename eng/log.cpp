// Log, clock, precise sleep and crash report.
#include "eng/log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace eng {

// [SECTION] Log state

namespace {

struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    LogSink sink;
};

// Never destroyed: threads may still log while the process exits.
LogState& log_state()
{
    static LogState* state = new LogState;
    return *state;
}

// Made before main so that the first log call never races its construction.
[[maybe_unused]] LogState& g_log_state_early = log_state();

const char* level_name(int level)
{
    switch (level) {
    case 0: return "debug";
    case 1: return "info ";
    case 2: return "warn ";
    case 3: return "error";
    default: return "?";
    }
}

constexpr size_t kMessageBytes = 2048;
constexpr size_t kLineBytes = 2200;

void format_message(char* message, const char* fmt, va_list args)
{
    if (vsnprintf(message, kMessageBytes, fmt, args) < 0) message[0] = '\0';
}

// Formats the timed line; returns its length.
size_t build_line(char* line, int level, const char* message)
{
    time_t t = time(nullptr);
    struct tm local {};
    localtime_r(&t, &local);
    int n = snprintf(line, kLineBytes, "%02d:%02d:%02d [%s] %s\n", local.tm_hour, local.tm_min,
                     local.tm_sec, level_name(level), message);
    if (n < 0) return 0;
    return static_cast<size_t>(n) < kLineBytes ? static_cast<size_t>(n) : kLineBytes - 1;
}

// Opens the log without truncating it first, so that a second copy of the
// program started on the same folder can see the first one's lock and leave
// its log whole. The lock lives as long as the descriptor. Close-on-exec: a
// program we start must not hold the log, nor its lock. Where the file
// system has no locks, the log is taken as before.
FILE* open_locked_log(const std::string& path, bool* held_elsewhere)
{
    *held_elsewhere = false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        *held_elsewhere = true;
        close(fd);
        return nullptr;
    }
    FILE* file = ftruncate(fd, 0) == 0 ? fdopen(fd, "w") : nullptr;
    if (!file) close(fd);
    return file;
}

// "game.log" becomes "game-2.log"; a name without an extension gets the
// number at its end.
std::string numbered_path(const std::string& path, int number)
{
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(number) + path.substr(dot);
}

void close_file(LogState& s)
{
    if (s.file && s.file != stderr) fclose(s.file);
    s.file = nullptr;
}

} // namespace

void set_log_file(const std::string& path)
{
    LogState& s = log_state();
    std::string own_path;
    bool all_held = false;
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        close_file(s);
        if (path.empty()) return;
        bool held_elsewhere = false;
        s.file = open_locked_log(path, &held_elsewhere);
        // The lock ends with the copy that held it, so a name is taken
        // again, and truncated, by the next copy that finds it free.
        for (int n = 2; held_elsewhere && n < 2 + log_fallback_files; ++n) {
            own_path = numbered_path(path, n);
            s.file = open_locked_log(own_path, &held_elsewhere);
        }
        if (held_elsewhere) {
            all_held = true;
            s.file = stderr;
        }
        opened = s.file != nullptr;
    }
    if (all_held)
        log_message(2,
                    "Log: other copies of the program are running and write %s and %s to %s; "
                    "this copy logs to standard error only",
                    path.c_str(), numbered_path(path, 2).c_str(),
                    numbered_path(path, 1 + log_fallback_files).c_str());
    else if (!own_path.empty() && opened)
        log_message(2, "Log: another copy of the program is running and writes %s; this copy logs to %s",
                    path.c_str(), own_path.c_str());
}

void close_log()
{
    LogState& s = log_state();
    std::lock_guard<std::mutex> lock(s.mutex);
    close_file(s);
    s.sink = nullptr;
}

void set_log_sink(LogSink sink)
{
    LogState& s = log_state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

void log_message(int level, const char* fmt, ...)
{
    char message[kMessageBytes];
    va_list args;
    va_start(args, fmt);
    format_message(message, fmt, args);
    va_end(args);

    char line[kLineBytes];
    build_line(line, level, message);

    LogState& s = log_state();
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.file) {
            fputs(line, s.file);
            fflush(s.file);
        }
        if (s.sink) sink = s.sink;
    }
    // Outside the mutex: a sink may take its time or log elsewhere.
    if (sink) sink(level, std::string(message));
}

// [SECTION] Clock and sleep

namespace {

double g_epoch = 0.0;

double monotonic_seconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct ClockInit {
    ClockInit() { clock_init(); }
} g_clock_init;

} // namespace

void clock_init() { g_epoch = monotonic_seconds(); }

double now() { return monotonic_seconds() - g_epoch; }

void sleep_for(double seconds)
{
    if (!(seconds > 0.0)) return;
    const double deadline = now() + seconds;
    if (seconds > 0.0015) {
        double coarse = seconds - 0.001;
        timespec ts {};
        ts.tv_sec = static_cast<time_t>(coarse);
        ts.tv_nsec = static_cast<long>((coarse - static_cast<double>(ts.tv_sec)) * 1e9);
        nanosleep(&ts, nullptr);
    }
    while (now() < deadline) sched_yield();
}

// [SECTION] Crash report
//
// The report goes through the log file like every other line, but on the
// crash path it never waits forever for the log mutex (the crashing thread
// may hold it) and writes straight to the file's descriptor, since stdio's
// own lock may be held too. Each line is flushed as it is logged, so the
// stdio buffer is empty and the order of lines is kept.

namespace {

constexpr int kHandledSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxFrames = 48;
struct sigaction g_previous[NSIG];

// The main thread's crash report survives a stack overflow on this stack.
alignas(16) unsigned char g_alt_stack[64 * 1024];

void crash_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void crash_line(const char* fmt, ...)
{
    char message[kMessageBytes];
    va_list args;
    va_start(args, fmt);
    format_message(message, fmt, args);
    va_end(args);
    char line[kLineBytes];
    size_t len = build_line(line, 3, message);
    FILE* f = log_state().file;
    if (!f) return;
    int fd = fileno(f);
    const char* p = line;
    while (len > 0) {
        ssize_t w = write(fd, p, len);
        if (w <= 0) break;
        p += w;
        len -= static_cast<size_t>(w);
    }
}

struct FrameWalk {
    uintptr_t frames[kMaxFrames];
    int count = 0;
};

_Unwind_Reason_Code collect_frame(struct _Unwind_Context* ctx, void* arg)
{
    FrameWalk* walk = static_cast<FrameWalk*>(arg);
    uintptr_t ip = _Unwind_GetIP(ctx);
    if (ip != 0 && walk->count < kMaxFrames) walk->frames[walk->count++] = ip;
    return walk->count >= kMaxFrames ? _URC_END_OF_STACK : _URC_NO_REASON;
}

void crash_handler_entry(int sig, siginfo_t* info, void* context) { crash_handler(sig, info, context); }

} // namespace

void install_crash_handler()
{
    stack_t ss {};
    ss.ss_sp = g_alt_stack;
    ss.ss_size = sizeof g_alt_stack;
    sigaltstack(&ss, nullptr);

    // The unwinder loads its tables lazily; do that now rather than inside a
    // signal handler.
    FrameWalk warm;
    _Unwind_Backtrace(collect_frame, &warm);

    for (int sig : kHandledSignals) {
        struct sigaction sa {};
        sa.sa_sigaction = crash_handler_entry;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, &g_previous[sig]);
    }
}

void crash_handler(int sig, siginfo_t* info, void* context)
{
    LogState& s = log_state();
    // Wait up to about a quarter second for the log mutex; a thread that died
    // holding it must not stop the report.
    bool have_lock = false;
    for (int i = 0; i < 250 && !have_lock; ++i) {
        have_lock = s.mutex.try_lock();
        if (!have_lock) {
            timespec ms {0, 1000000};
            nanosleep(&ms, nullptr);
        }
    }

    crash_line("CRASH: signal %d at address %p", sig, info ? info->si_addr : nullptr);

    FrameWalk walk;
    _Unwind_Backtrace(collect_frame, &walk);
    for (int i = 0; i < walk.count; ++i) {
        uintptr_t addr = walk.frames[i];
        Dl_info dl {};
        if (dladdr(reinterpret_cast<void*>(addr), &dl) != 0 && dl.dli_fname) {
            const char* base = strrchr(dl.dli_fname, '/');
            base = base ? base + 1 : dl.dli_fname;
            size_t offset = addr - reinterpret_cast<uintptr_t>(dl.dli_fbase);
            crash_line("  #%02d %s+0x%zx %s", i, base, offset,
                       dl.dli_sname ? dl.dli_sname : "");
        } else {
            crash_line("  #%02d %p", i, reinterpret_cast<void*>(addr));
        }
    }
    if (have_lock) s.mutex.unlock();

    if (sig > 0 && sig < NSIG) {
        struct sigaction prev = g_previous[sig];
        sigaction(sig, &prev, nullptr);
        if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
            prev.sa_sigaction(sig, info, context);
        } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler) {
            prev.sa_handler(sig);
        }
    }
    raise(sig);
}

} // namespace eng
