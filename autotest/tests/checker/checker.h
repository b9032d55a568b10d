// The self-test's checker: judges one run's output folder (game.log, the
// screenshots, match_audio.wav) against the run's table. Used by the
// program autotest_check, which scripts/autotest runs after each run, and
// by the checker's own tests. Reads files only; no clock, no display.
//
// A run's table is a text file, one entry a line ('#' starts a comment):
//
//   shot <name>                  the run writes <name>.png: decodable and
//                                not (nearly) all of one colour
//   match                        the run reaches a match: the log holds
//                                "autotest: match sound peak" and
//                                match_audio.wav holds samples
//   expect <text>                a line holding <text> must be logged (and
//                                still fails when it is a failing line)
//   outcome <text>               a failing line holding <text> must be
//                                logged: the end a bad-input run is there
//                                to see, so that line is no failure
//   no-log                       the program can write nothing (its folder
//                                cannot be made): game.log must be absent
//   gap line <text> | <reason>   a failing line holding <text> is a known
//                                fixture gap
//   gap shot <name> | <reason>   the listed shot may be missing or blank
//   gap sound | <reason>         the match sound may be missing
//   include <file>               every entry of <file> (beside this one),
//                                so runs share their common stretch
//
// A failing line is one holding "  <-- FAILED" or "stuck at stage", or an
// error-level line beginning "autotest: ". Every gap used is printed with
// its reason, so nothing passes silently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tln::autotest {

struct RunGap {
    enum Kind { Line, Shot, Sound };
    Kind kind = Line;
    std::string what; // the line's text or the shot's name; empty for Sound
    std::string reason;
};

struct RunTable {
    std::vector<std::string> shots;
    std::vector<std::string> expects;
    std::vector<std::string> outcomes;
    std::vector<RunGap> gaps;
    std::vector<std::string> includes; // as written; load_run_table reads them
    bool match = false;
    bool no_log = false;
};

// False with the line number and the fault in `error` for an entry it does
// not know, a gap without its reason, or a shot name that is not a plain
// file name.
bool read_run_table(std::string_view text, RunTable& out, std::string* error);
// Reads the file and, in place of each include, the entries of the file it
// names in the same folder (four deep at most, which also ends a loop).
bool load_run_table(const std::string& path, RunTable& out, std::string* error);

struct Verdict {
    std::vector<std::string> failures;
    std::vector<std::string> notes; // gaps used, figures, pictures seen
    bool passed() const { return failures.empty(); }
};

// The log's lines against the table: failing lines, expected lines, the
// match sound line.
void judge_log(std::string_view log, const RunTable& table, Verdict& verdict);

// A picture counts as nearly of one colour when one colour covers at least
// this share of its pixels.
inline constexpr double picture_flat_share = 0.98;
enum class PictureState { Fine, Missing, Undecodable, OneColour, NearlyOneColour };
PictureState judge_picture(const std::string& path);
const char* picture_state_name(PictureState state);

// True when the file is a RIFF WAVE whose data chunk holds at least one byte.
bool wave_has_samples(const std::string& path);

// The whole folder: the program's exit status (it always exits 0), the log,
// every listed shot, the match sound.
Verdict judge_run(const std::string& folder, const RunTable& table, int exit_status);

// Times from the log's clock (whole seconds): when each screenshot was
// written, relative to the first line, and the span of the log; notes only.
void log_figures(std::string_view log, Verdict& verdict);

} // namespace tln::autotest
