// autotest_check [--exit-status N] <run table> <out folder>: judges one
// self-test run (see checker.h). Prints what it found, one line each, and
// exits 0 when the run passed, 1 when it failed, 2 for a bad table or usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "autotest/tests/checker/checker.h"

int main(int argc, char** argv)
{
    int exit_status = 0;
    int at = 1;
    if (argc > 2 && std::strcmp(argv[1], "--exit-status") == 0) {
        char* end = nullptr;
        exit_status = int(std::strtol(argv[2], &end, 10));
        if (!end || *end != '\0' || argv[2][0] == '\0') exit_status = -1;
        at = 3;
    }
    if (argc - at != 2) {
        std::fprintf(stderr, "usage: autotest_check [--exit-status N] <run table> <out folder>\n");
        return 2;
    }
    const std::string table_path = argv[at], folder = argv[at + 1];
    tln::autotest::RunTable table;
    std::string error;
    if (!tln::autotest::load_run_table(table_path, table, &error)) {
        std::fprintf(stderr, "autotest_check: %s\n", error.c_str());
        return 2;
    }
    const tln::autotest::Verdict verdict = tln::autotest::judge_run(folder, table, exit_status);
    for (const std::string& note : verdict.notes) std::printf("  %s\n", note.c_str());
    for (const std::string& failure : verdict.failures) std::printf("FAIL %s\n", failure.c_str());
    std::printf("%s: %s (%zu failures, %zu listed screenshots)\n", folder.c_str(),
                verdict.passed() ? "passed" : "FAILED", verdict.failures.size(), table.shots.size());
    return verdict.passed() ? 0 : 1;
}
