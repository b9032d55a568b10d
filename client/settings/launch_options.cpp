/*
 * Turns the argument vector into a LaunchOptions record in one pass from left to right. Each
 * argument is matched against a table of flags, then a table of text options, then the few options
 * that need parsing or touch more than one field. Options with a value fetch it through
 * option_argument, which moves the loop's own index so the value isn't read again as an option.
 * Numbers go through scan_int, so malformed text never throws.
 */
#include "client/settings/launch_options.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "client/settings/settings.h"

namespace tln {

const char* const launch_usage =
    "tessaline [--data <Corvane data folder>] [--size WxH] [--settings <file>] [--console]";

namespace {

// '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return. Comparing
// directly keeps the result independent of the locale and is defined for negative chars too.
bool is_c_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A signed decimal number at the front of the text, after blanks, as the C
// library's "%d" reads it but saturating instead of overflowing. The text is
// advanced past what was read; false, text untouched, when no number begins.
bool scan_int(std::string_view& text, int& out)
{
    size_t i = 0;
    while (i < text.size() && is_c_space(text[i]))
        ++i;
    bool negative = false;
    // At most one sign is taken, so "+-5" has no digit next and fails. Only the local i has moved
    // by then, which is what leaves the caller's text untouched.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    long long value = 0;
    // Digits stop being added once value passes INT_MAX but are still consumed, so value stays
    // below about 2.2e10 and fits a long long. "99999999999" stops adding at 9999999999 and is
    // clamped to 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    out = static_cast<int>(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
    text.remove_prefix(i);
    return true;
}

// Text after the number is ignored: "90abc" gives 90, "abc" gives 0.
int leading_int(std::string_view text)
{
    int value = 0;
    return scan_int(text, value) ? value : 0;
}

// "WxH" as the format "%dx%d" reads it: what does not read stays as it was,
// so "1280" alone sets only the width.
void read_size(std::string_view text, int& width, int& height)
{
    if (!scan_int(text, width)) return;
    // The 'x' must be lower case and follow the width directly. "1280x720" leaves "x720" here and
    // then sets the height to 720; "1280 x720" stops with only the width set.
    if (text.empty() || text[0] != 'x') return;
    text.remove_prefix(1);
    scan_int(text, height);
}

} // namespace

std::string option_argument(int& index, int argc, const char* const* argv)
{
    if (index + 1 >= argc) return {};
    ++index;
    const char* value = argv[index];
    // Building a std::string from a null pointer is undefined, so a null entry becomes an empty
    // text.
    return value ? value : "";
}

bool read_command_line(int argc, const char* const* argv, LaunchOptions& o)
{
    struct Switch {
        std::string_view name;
        // A pointer to member lets one loop set whichever flag the row names; a new plain flag
        // needs only a field and a row.
        bool LaunchOptions::*field;
    };
    static constexpr Switch switches[] = {
        {"--bars", &LaunchOptions::bars},           {"--join", &LaunchOptions::join},
        {"--pad-test", &LaunchOptions::pad_test},   {"--quick", &LaunchOptions::quick},
        {"--modes", &LaunchOptions::modes},         {"--movement", &LaunchOptions::movement},
        {"--killmarks", &LaunchOptions::killmarks}, {"--social", &LaunchOptions::social},
        {"--shop", &LaunchOptions::shop},           {"--packs", &LaunchOptions::packs},
        {"--wear", &LaunchOptions::wear},
    };
    struct Text {
        std::string_view name;
        std::string LaunchOptions::*field;
    };
    static constexpr Text texts[] = {
        {"--data", &LaunchOptions::data_folder},  {"--user", &LaunchOptions::user},
        {"--pass", &LaunchOptions::pass},         {"--server", &LaunchOptions::server},
        {"--quas", &LaunchOptions::quas},         {"--weapon", &LaunchOptions::weapon},
        {"--pose", &LaunchOptions::pose},         {"--shot", &LaunchOptions::shot},
        {"--autotest", &LaunchOptions::autotest}, {"--map", &LaunchOptions::map},
        {"--daytime", &LaunchOptions::daytime},
    };

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        // Options read before this one stay in the record. In "--map --help" the second word is
        // the map's value and never gets here.
        if (arg == "--help" || arg == "-h") return false;
        bool known = false;
        for (const Switch& s : switches) {
            if (arg == s.name) {
                o.*s.field = true;
                known = true;
            }
        }
        for (const Text& t : texts) {
            if (arg == t.name) {
                // With no argument left, this overwrites the field with an empty text instead of
                // keeping its earlier value.
                o.*t.field = option_argument(i, argc, argv);
                known = true;
            }
        }
        if (known) continue;
        if (arg == "--size") {
            // The temporary string lives until the end of the full expression, so the view
            // read_size holds stays valid throughout the call.
            read_size(option_argument(i, argc, argv), o.window_width, o.window_height);
        } else if (arg == "--picture") {
            read_size(option_argument(i, argc, argv), o.picture_width, o.picture_height);
        } else if (arg == "--settings") {
            // The path is process-wide, not part of the record, so the command line must be read
            // before Settings::load for this to choose the file.
            Settings::set_path(option_argument(i, argc, argv));
            o.settings_file_given = true;
        } else if (arg == "--watch") {
            o.join = true;
            o.watch = true;
        } else if (arg == "--shot-frames") {
            o.shot_frames = leading_int(option_argument(i, argc, argv));
        } else if (arg == "--expect") {
            int expect = leading_int(option_argument(i, argc, argv));
            // Zero, negative and unreadable counts all become 1, keeping the field's minimum.
            o.expect = expect < 2 ? 1 : expect;
        } else if (arg != "--console") {
            // "--console" is accepted and means nothing here.
            o.unknown.emplace_back(arg);
        }
    }
    return true;
}

} // namespace tln
