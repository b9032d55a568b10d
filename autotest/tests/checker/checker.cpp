/*
 * Judges a finished self-test run from what it left in its folder: the log, the screenshots and
 * the match sound. A run table, read from text and joined with the tables it includes, says what
 * must be there, which failures are the intended outcome and which gaps are excused with a reason.
 * judge_run is the entry point: it hands the log to judge_log and log_figures, then looks at the
 * pictures and the wave file itself. Findings gather in one Verdict, where failures count against
 * the run and notes only inform. String views point into the text being read, so that text must
 * outlive them; whatever is kept is copied into strings.
 */
#include "autotest/tests/checker/checker.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "eng/image.h"

namespace tln::autotest {

namespace {

// The two leading spaces belong to the mark, so a line with one space before the arrow does not
// match.
constexpr std::string_view failed_mark = "  <-- FAILED";
constexpr std::string_view stuck_text = "stuck at stage";
constexpr std::string_view sound_line = "autotest: match sound peak";

// Drops carriage returns as well, so files with Windows line ends read the same. The result is a
// view into the caller's text.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// A shot names a file in the run's folder and nothing else.
bool plain_file_name(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ' ' || c < 0x20) return false;
    return true;
}

// "<word> <rest>": the first word and what follows it, both trimmed.
std::pair<std::string_view, std::string_view> first_word(std::string_view s)
{
    const size_t space = s.find_first_of(" \t");
    // A word alone gives an empty rest, which is how the table reader tells a bare "match" or
    // "sound" from one with text after it.
    if (space == std::string_view::npos) return {s, {}};
    return {s.substr(0, space), trimmed(s.substr(space + 1))};
}

// One line of the program log: "HH:MM:SS [level] message".
struct LogLine {
    int seconds = -1; // of the day; -1 when the line has no time
    std::string_view level;
    std::string_view message;
};

// A line that does not fit the pattern comes back whole as the message, with no level and seconds
// at -1, so its text can still be searched. "01:02:03 [error] autotest: x" gives 3723 seconds,
// level "error" and message "autotest: x".
LogLine split_log_line(std::string_view line)
{
    LogLine out;
    out.message = line;
    if (line.size() < 11 || line[2] != ':' || line[5] != ':' || line[8] != ' ' || line[9] != '[')
        return out;
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const char a = line[size_t(i) * 3], b = line[size_t(i) * 3 + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return out;
        parts[i] = (a - '0') * 10 + (b - '0');
    }
    const size_t close = line.find(']', 10);
    if (close == std::string_view::npos) return out;
    out.seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    out.level = trimmed(line.substr(10, close - 10));
    // Skips the bracket and the space after it; a line that ends at the bracket has an empty
    // message.
    out.message = close + 2 <= line.size() ? line.substr(close + 2) : std::string_view{};
    return out;
}

template <typename Fn>
void each_line(std::string_view text, Fn&& fn)
{
    // Blank lines are passed on, which keeps read_run_table's line numbers right, but a newline at
    // the very end does not add an empty line after it.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        fn(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The mark and the stuck text count at any level, even in a plain report. Other errors count only
// if the message starts with the ten characters "autotest: ", so errors from the rest of the
// program do not fail a run.
bool failing_line(const LogLine& line)
{
    if (contains(line.message, failed_mark) || contains(line.message, stuck_text)) return true;
    return line.level == "error" && line.message.substr(0, 10) == "autotest: ";
}

// Binary mode keeps the bytes of pictures and sound as they are. An empty file is read
// successfully, as empty text.
bool read_file(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The match depends on the kind: a line gap needs its text somewhere in the message, a shot gap
// the exact name, and a sound gap matches whatever text is given. The first fitting gap wins, and
// the pointer is into the table.
const RunGap* find_gap(const RunTable& table, RunGap::Kind kind, std::string_view text)
{
    for (const RunGap& gap : table.gaps) {
        if (gap.kind != kind) continue;
        if (kind == RunGap::Line && contains(text, gap.what)) return &gap;
        if (kind == RunGap::Shot && text == gap.what) return &gap;
        if (kind == RunGap::Sound) return &gap;
    }
    return nullptr;
}

// Wave files store sizes with the lowest byte first; putting them together by hand gives the same
// number on any machine. Bytes 16, 0, 0, 0 give 16.
uint32_t read_u32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// Builds a local table and moves it to out only if no line was at fault, so a failed read leaves
// out as it was. Included names are only noted here; load_run_table_at follows them.
bool read_run_table(std::string_view text, RunTable& out, std::string* error)
{
    RunTable table;
    int number = 0;
    bool good = true;
    auto fault = [&](const std::string& what) {
        // Only the first fault is reported. each_line cannot be stopped early, so the lines after
        // it are still walked but skipped by the test on good.
        if (good && error) *error = "line " + std::to_string(number) + ": " + what;
        good = false;
    };
    each_line(text, [&](std::string_view raw) {
        ++number;
        std::string_view line = raw;
        // A comment may start anywhere in a line, so an expected text or a reason cannot contain
        // '#'.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        line = trimmed(line);
        if (line.empty() || !good) return;
        auto [word, rest] = first_word(line);
        if (word == "shot") {
            if (!plain_file_name(rest)) return fault("a shot needs a plain file name");
            table.shots.emplace_back(rest);
        } else if (word == "expect" || word == "outcome") {
            if (rest.empty()) return fault(std::string(word) + " needs the text of a line");
            (word == "expect" ? table.expects : table.outcomes).emplace_back(rest);
        } else if (word == "include") {
            if (!plain_file_name(rest)) return fault("include needs a file name beside the table");
            table.includes.emplace_back(rest);
        } else if (word == "match" && rest.empty()) {
            table.match = true;
        } else if (word == "no-log" && rest.empty()) {
            table.no_log = true;
        } else if (word == "gap") {
            // The first bar divides the entry, so the text of a gap cannot hold one but its reason
            // can. "gap shot T06 | no bar" gives kind shot, what "T06" and reason "no bar".
            const size_t bar = rest.find('|');
            if (bar == std::string_view::npos || trimmed(rest.substr(bar + 1)).empty())
                return fault("a gap needs '| <reason>'");
            RunGap gap;
            gap.reason = trimmed(rest.substr(bar + 1));
            auto [kind, what] = first_word(trimmed(rest.substr(0, bar)));
            if (kind == "line" && !what.empty()) {
                gap.kind = RunGap::Line;
            } else if (kind == "shot" && plain_file_name(what)) {
                gap.kind = RunGap::Shot;
            } else if (kind == "sound" && what.empty()) {
                gap.kind = RunGap::Sound;
            } else {
                return fault("a gap is 'line <text>', 'shot <name>' or 'sound'");
            }
            gap.what = what;
            table.gaps.push_back(std::move(gap));
        } else {
            fault("unknown entry '" + std::string(word) + "'");
        }
    });
    if (good) out = std::move(table);
    return good;
}

namespace {

// Reads one table, then its includes, each found beside the table that names it. Lists are
// appended with the included entries first, and match or no-log set anywhere in the tree holds for
// the whole. On failure out is not touched, and the error names the file where the trouble lies.
bool load_run_table_at(const std::filesystem::path& path, int depth, RunTable& out, std::string* error)
{
    std::string text;
    if (!read_file(path.string(), text)) {
        if (error) *error = "cannot read " + path.string();
        return false;
    }
    RunTable table;
    std::string fault;
    if (!read_run_table(text, table, &fault)) {
        if (error) *error = path.string() + ": " + fault;
        return false;
    }
    // What a table includes comes first, as the stretch it shares comes
    // first in the run.
    RunTable joined;
    for (const std::string& name : table.includes) {
        // The top table has depth 0, so a table at depth 4 may be read but may not include
        // another. This limit also ends a circle of tables that include each other.
        if (depth >= 4) {
            if (error) *error = path.string() + ": includes nest more than four deep";
            return false;
        }
        RunTable inner;
        if (!load_run_table_at(path.parent_path() / name, depth + 1, inner, error)) return false;
        joined.shots.insert(joined.shots.end(), inner.shots.begin(), inner.shots.end());
        joined.expects.insert(joined.expects.end(), inner.expects.begin(), inner.expects.end());
        joined.outcomes.insert(joined.outcomes.end(), inner.outcomes.begin(), inner.outcomes.end());
        joined.gaps.insert(joined.gaps.end(), inner.gaps.begin(), inner.gaps.end());
        joined.match = joined.match || inner.match;
        joined.no_log = joined.no_log || inner.no_log;
    }
    joined.shots.insert(joined.shots.end(), table.shots.begin(), table.shots.end());
    joined.expects.insert(joined.expects.end(), table.expects.begin(), table.expects.end());
    joined.outcomes.insert(joined.outcomes.end(), table.outcomes.begin(), table.outcomes.end());
    joined.gaps.insert(joined.gaps.end(), table.gaps.begin(), table.gaps.end());
    joined.match = joined.match || table.match;
    joined.no_log = joined.no_log || table.no_log;
    joined.includes = std::move(table.includes);
    out = std::move(joined);
    return true;
}

} // namespace

bool load_run_table(const std::string& path, RunTable& out, std::string* error)
{
    return load_run_table_at(path, 0, out, error);
}

// Adds to the verdict without clearing it. A failing line is tried as an intended outcome first,
// then as an allowed gap, and becomes a failure only if neither fits. Expected texts are looked
// for in all lines, failing ones included.
void judge_log(std::string_view log, const RunTable& table, Verdict& verdict)
{
    std::vector<bool> expect_seen(table.expects.size(), false);
    std::vector<bool> outcome_seen(table.outcomes.size(), false);
    bool sound_seen = false;
    each_line(log, [&](std::string_view raw) {
        const LogLine line = split_log_line(trimmed(raw));
        for (size_t i = 0; i < table.expects.size(); ++i)
            if (contains(line.message, table.expects[i])) expect_seen[i] = true;
        if (contains(line.message, sound_line)) sound_seen = true;
        // From here on only failing lines count, so an outcome's text in an ordinary line does not
        // satisfy that outcome.
        if (!failing_line(line)) return;
        bool outcome = false;
        for (size_t i = 0; i < table.outcomes.size(); ++i) {
            if (contains(line.message, table.outcomes[i])) {
                // The loop goes on after a match, as one line may fulfil several outcomes.
                outcome_seen[i] = true;
                outcome = true;
            }
        }
        if (outcome) {
            verdict.notes.push_back("the run's outcome: " + std::string(line.message));
            return;
        }
        if (const RunGap* gap = find_gap(table, RunGap::Line, line.message)) {
            verdict.notes.push_back("allowed gap: " + std::string(line.message) + " (" + gap->reason + ")");
            return;
        }
        verdict.failures.push_back("failed: " + std::string(line.message));
    });
    for (size_t i = 0; i < table.expects.size(); ++i)
        if (!expect_seen[i]) verdict.failures.push_back("no line holds: " + table.expects[i]);
    // A run meant to fail must do so: an outcome that did not appear is itself a failure.
    for (size_t i = 0; i < table.outcomes.size(); ++i)
        if (!outcome_seen[i]) verdict.failures.push_back("no failing line holds: " + table.outcomes[i]);
    if (table.match && !sound_seen) {
        if (const RunGap* gap = find_gap(table, RunGap::Sound, {}))
            verdict.notes.push_back("allowed gap: no match sound line (" + gap->reason + ")");
        else
            verdict.failures.push_back("no \"match sound peak\" line: the run never finished its match");
    }
}

// Finds how many pixels share the commonest colour. The checks run from the worst state to the
// mildest: a file that cannot be read, one that does not decode or has no area, one colour, nearly
// one colour.
PictureState judge_picture(const std::string& path)
{
    std::string bytes;
    if (!read_file(path, bytes)) return PictureState::Missing;
    eng::Image image;
    if (!eng::decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, nullptr) ||
        image.width == 0 || image.height == 0)
        return PictureState::Undecodable;
    const uint8_t* p = image.pixels.data();
    const size_t count = size_t(image.width) * image.height;
    std::unordered_map<uint32_t, size_t> counts;
    size_t most = 0;
    for (size_t i = 0; i < count; ++i) {
        // Takes the first three of a pixel's four bytes as the key, so pixels that differ only in
        // the fourth count as the same colour.
        const uint32_t rgb = uint32_t(p[i * 4]) | uint32_t(p[i * 4 + 1]) << 8 | uint32_t(p[i * 4 + 2]) << 16;
        most = std::max(most, ++counts[rgb]);
    }
    // Tested before the share below, or a picture of a single colour could be reported as nearly
    // so.
    if (most == count) return PictureState::OneColour;
    // A blank box of a screen with only the status line or a cursor on it
    // is no layout either.
    if (double(most) >= picture_flat_share * double(count)) return PictureState::NearlyOneColour;
    return PictureState::Fine;
}

// The words complete judge_run's sentence "screenshot <name> is ...".
const char* picture_state_name(PictureState state)
{
    switch (state) {
    case PictureState::Fine: return "fine";
    case PictureState::Missing: return "missing";
    case PictureState::Undecodable: return "undecodable";
    case PictureState::OneColour: return "of one colour";
    case PictureState::NearlyOneColour: return "nearly all of one colour";
    }
    return "?";
}

// Walks the chunks after the 12-byte header until it meets "data". That chunk must declare a size
// above 0 and have at least one byte behind its header; the samples' values are not looked at, so
// silence passes.
bool wave_has_samples(const std::string& path)
{
    std::string bytes;
    if (!read_file(path, bytes) || bytes.size() < 12) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = read_u32(p + at + 4);
        if (std::memcmp(p + at, "data", 4) == 0) return size > 0 && bytes.size() - (at + 8) > 0;
        // Steps over the 8-byte chunk header, the content and the pad byte that follows an odd
        // size. A chunk of 16 bytes at 12 puts the next at 36; one of 17 bytes puts it at 38.
        at += 8 + size_t(size) + (size & 1);
    }
    return false;
}

// Collects all findings instead of stopping at the first, so a run with a bad exit status still
// has its log, pictures and sound judged.
Verdict judge_run(const std::string& folder, const RunTable& table, int exit_status)
{
    Verdict verdict;
    if (exit_status != 0)
        verdict.failures.push_back("the program exited with status " + std::to_string(exit_status) +
                                   " (a run always ends with 0)");
    const std::string log_path = folder + "/game.log";
    std::string log;
    const bool have_log = read_file(log_path, log);
    // With no-log set, a log that exists is a failure and its content is not judged, so the
    // table's expected lines and outcomes go unchecked. Shots and sound are still looked at.
    if (table.no_log) {
        if (have_log) verdict.failures.push_back("game.log was written where the run expects none");
    } else if (!have_log) {
        verdict.failures.push_back("no game.log in " + folder);
    } else {
        judge_log(log, table, verdict);
        log_figures(log, verdict);
    }
    for (const std::string& shot : table.shots) {
        const PictureState state = judge_picture(folder + "/" + shot + ".png");
        if (state == PictureState::Fine) continue;
        std::string what = "screenshot " + shot + " is " + picture_state_name(state);
        if (const RunGap* gap = find_gap(table, RunGap::Shot, shot))
            verdict.notes.push_back("allowed gap: " + what + " (" + gap->reason + ")");
        else
            verdict.failures.push_back(what);
    }
    // The sound is judged twice, as a line in the log and as a file here, and one sound gap in the
    // table excuses both.
    if (table.match && !wave_has_samples(folder + "/match_audio.wav")) {
        if (const RunGap* gap = find_gap(table, RunGap::Sound, {}))
            verdict.notes.push_back("allowed gap: match_audio.wav holds no sound (" + gap->reason + ")");
        else
            verdict.failures.push_back("match_audio.wav is missing or holds no sound");
    }
    return verdict;
}

// Adds notes only, with times counted from the first line that has one.
void log_figures(std::string_view log, Verdict& verdict)
{
    int first = -1, last = -1;
    std::vector<std::pair<int, std::string>> shots;
    each_line(log, [&](std::string_view raw) {
        const LogLine line = split_log_line(trimmed(raw));
        if (line.seconds < 0) return;
        if (first < 0) first = line.seconds;
        int at = line.seconds - first;
        // Allows for one midnight within the run. A log that starts at 23:59:50 and has a line at
        // 00:00:05 gives 5 - 86390 = -86385, which becomes 15 s.
        if (at < 0) at += 24 * 3600; // past midnight
        last = at;
        constexpr std::string_view shot = "Screenshot: ";
        if (line.message.substr(0, shot.size()) == shot) {
            std::string_view path = line.message.substr(shot.size());
            const size_t slash = path.rfind('/');
            if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
            shots.emplace_back(at, std::string(path));
        }
    });
    if (first < 0) return;
    for (const auto& [at, name] : shots)
        verdict.notes.push_back("at " + std::to_string(at) + " s: " + name);
    verdict.notes.push_back("the log spans " + std::to_string(last) + " s");
}

} // namespace tln::autotest
