/*
 * Reports fatal errors, runs helper programs and answers small questions about the process and its
 * region. show_fatal_error writes to the log and stderr before it tries a dialog, so the text
 * survives when no dialog can run. Its dialogs go through run_command, whose result decides
 * whether the next one is tried.
 */
#include "eng/platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "eng/log.h"
#include "eng/text.h"

extern char** environ;

namespace eng {

namespace {

// set_region stores upper case, which region_uses_imperial relies on for its exact comparisons;
// while empty, the answer is metric.
std::string region;

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

// zenity reads its text as markup.
std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // One pass over the input, so the ampersands written here are not escaped again: "<b>"
        // becomes "&lt;b&gt;".
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        default: out.push_back(c);
        }
    }
    return out;
}

} // namespace

void show_fatal_error(std::string_view title_view, std::string_view message_view) {
    // A string_view need not end in a null, which %s requires.
    std::string title(title_view);
    std::string message(message_view);
    log_message(3, "%s: %s", title.c_str(), message.c_str());
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);

    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY"))
        return;
    // A box closed with status 1 still counts as run, so no second one follows.
    if (run_command({"zenity", "--error", "--title", title, "--text", escape_markup(message)}))
        return;
    if (run_command({"kdialog", "--title", title, "--error", message}))
        return;
    run_command({"xmessage", "-center", title + "\n\n" + message});
}

bool run_command(const std::vector<std::string>& args) {
    if (args.empty())
        return false;
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the spawn.
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The program gets standard input, output and error only. Our own
    // descriptors are close-on-exec already; this also covers those that
    // libraries open without it (libcurl's socket pair, for one).
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    pid_t pid = 0;
    // The spawn calls return their error number instead of setting errno; pid means something only
    // when this stays 0.
    int spawned = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (spawned == 0)
        spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    pid_t waited;
    // A signal can interrupt the wait; giving up then would leave the child unreaped.
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid)
        return false;
    // 127 is the shell's and the spawner's "could not run"; 255 a failure of
    // the same kind from some launchers.
    return WIFEXITED(status) && (WEXITSTATUS(status) & 0x7F) != 0x7F;
}

int64_t resident_memory_bytes() {
    FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f)
        return 0;
    // statm counts in pages: 1000 resident pages of 4096 bytes give 4096000.
    long total = 0, resident = 0;
    int read = std::fscanf(f, "%ld %ld", &total, &resident);
    std::fclose(f);
    if (read != 2)
        return 0;
    return int64_t(resident) * int64_t(sysconf(_SC_PAGESIZE));
}

void set_region(std::string_view code) { region = to_upper(code); }

const std::string& region_code() { return region; }

bool region_uses_imperial() { return region == "US" || region == "LR" || region == "MM"; }

} // namespace eng
