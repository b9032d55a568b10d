// A process that logs to the file named by argv[1], installs the crash
// handler and then dies the way argv[2] says, so the tests can read the
// report it leaves behind.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eng/log.h"

namespace {

volatile int* volatile g_bad_pointer = reinterpret_cast<int*>(0x10);
volatile bool g_die = true;

__attribute__((noinline)) void deep(int depth)
{
    if (depth > 0) {
        deep(depth - 1);
        asm volatile("" ::: "memory"); // keeps the call from becoming a jump
        return;
    }
    if (g_die) abort();
}

void previous_handler(int, siginfo_t*, void*)
{
    const char text[] = "previous handler ran\n";
    (void)!write(1, text, sizeof text - 1);
    _exit(7);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const char* mode = argv[2];
    if (strcmp(mode, "ignored") == 0) signal(SIGFPE, SIG_IGN);
    if (strcmp(mode, "chained") == 0) {
        struct sigaction sa {};
        sa.sa_sigaction = previous_handler;
        sa.sa_flags = SA_SIGINFO;
        sigaction(SIGBUS, &sa, nullptr);
    }

    eng::set_log_file(argv[1]);
    eng::install_crash_handler();
    eng::PlatformScope scope;
    eng::log_message(1, "Tessaline, build %s", eng::build_stamp().c_str());

    if (strcmp(mode, "segv") == 0) *g_bad_pointer = 1;
    if (strcmp(mode, "abort") == 0) abort();
    if (strcmp(mode, "deep") == 0) deep(60);
    if (strcmp(mode, "ignored") == 0) raise(SIGFPE);
    if (strcmp(mode, "chained") == 0) raise(SIGBUS);
    eng::log_message(1, "Crash test: survived");
    eng::close_log();
    return 0;
}
