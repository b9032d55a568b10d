/*
 * Checks how the settings record is read from text, written back as text and kept on disk. The
 * reading tests pass short texts through loaded() into a default record and compare the whole
 * result with an expected record, so a key that disturbs an unrelated field also fails. The
 * writing tests search the text itself, parse it again as an ini document, or load it back and
 * compare. The tests on disk share a fixture that points the static settings path at a temporary
 * folder and must clear it afterwards. Tests that care about warnings install a log sink before
 * they load or save.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/settings/settings.h"
#include "eng/files.h"
#include "eng/ini.h"
#include "eng/input/names.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"

namespace {

using tln::Settings;

// Collects the text of log messages while it is alive. The sink holds this object's address, so
// the object has to stay where it was built. The destructor body runs before lines is destroyed,
// so the sink never writes into a dead vector. It leaves no sink installed rather than putting
// back an earlier one, so two of these must not overlap.
struct Logged {
    std::vector<std::string> lines;
    Logged()
    {
        eng::set_log_sink([this](int, const std::string& text) { lines.push_back(text); });
    }
    ~Logged() { eng::set_log_sink(nullptr); }
};

// A literal with the NUL bytes it holds.
template <size_t N>
std::string bytes(const char (&text)[N])
{
    // N counts the closing NUL of the literal, hence N - 1. Building the string from the pointer
    // alone would stop at the first NUL inside it.
    return std::string(text, N - 1);
}

// Starts from a fresh record, so a field the text does not name shows its default in the result.
Settings loaded(std::string_view text)
{
    Settings s;
    Settings::load_text(s, text);
    return s;
}

// [SECTION] Reading, one rule at a time

struct LineCase {
    std::string text;
    std::function<void(Settings&)> want; // applied to the defaults
};

// Runs each case on two separate default records: one changed by hand through want, the other by
// loading the text.
void check_cases(const std::vector<LineCase>& cases)
{
    for (const LineCase& c : cases) {
        Settings want;
        c.want(want);
        Settings got = loaded(c.text);
        // The text is cut to 200 characters because some cases hold a line of a megabyte or more.
        EXPECT_TRUE(got == want) << "text: " << c.text.substr(0, 200);
    }
}

// Used where the defaults must survive, either because the value is refused or because the text
// spells out the default itself.
void unchanged(Settings&) {}

// Tells two outcomes apart: a value that is not a whole decimal number leaves the field alone,
// while a number outside the range moves to the nearest limit. So 60.5 and 0x10 change nothing,
// but 99999 for the width becomes 7680.
TEST(SettingsLoad, IntegersAreDecimalAndClampedToTheirRange)
{
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would be 1 and end at the lower limit of 30; the
    // expected 360 shows that the limit is applied to the full value. 0100 is 100, not an octal
    // 64. A semicolon after a value starts no comment here, so "1280 ; no comment" is refused as a
    // number.
    check_cases({
        {"width = 100", [](Settings& s) { s.width = 640; }},
        {"width = 99999", [](Settings& s) { s.width = 7680; }},
        {"width = abc", unchanged},
        {"width = 1280 ; no comment", unchanged},
        {"height = 720", [](Settings& s) { s.height = 720; }},
        {"max_fps = 0100", [](Settings& s) { s.max_fps = 100; }},
        {"max_fps = +90", [](Settings& s) { s.max_fps = 90; }},
        {"max_fps = 0x10", unchanged},
        {"max_fps = 1e999", unchanged},
        {"max_fps = 60.5", unchanged},
        {"max_fps = true", unchanged},
        {"max_fps = 99999999999999999999999", [](Settings& s) { s.max_fps = 360; }},
        {"max_fps = -99999999999999999999999", [](Settings& s) { s.max_fps = 30; }},
        {"max_fps = 4294967297", [](Settings& s) { s.max_fps = 360; }},
        {"fidelity_shade = 7", [](Settings& s) { s.fidelity_style.shade = 3; }},
        {"fidelity_curve = -1", [](Settings& s) { s.fidelity_style.curve = 0; }},
        {"download_ask_mb = 51", [](Settings& s) { s.download_ask_mb = 50; }},
        {"cache_mb = 1", [](Settings& s) { s.cache_mb = 50; }},
        {"cache_mb = 9000", [](Settings& s) { s.cache_mb = 8192; }},
    });
}

// A value between two choices goes to the closer one: 7 is one away from 8 and three from 4, so it
// gives 8. 6 is two away from both 4 and 8 and gives 4; 12 is four away from both 8 and 16 and
// gives 8. Values beyond the ends take the first or last choice, and text that is no number keeps
// the field.
TEST(SettingsLoad, SampleCountsSnapToTheNearestChoiceTheSmallerOnATie)
{
    check_cases({
        {"antialiasing = 3", [](Settings& s) { s.antialiasing = 2; }},
        {"antialiasing = 6", [](Settings& s) { s.antialiasing = 4; }},
        {"antialiasing = 7", [](Settings& s) { s.antialiasing = 8; }},
        {"antialiasing = -5", [](Settings& s) { s.antialiasing = 1; }},
        {"antialiasing = many", unchanged},
        {"texture_filter = 12", [](Settings& s) { s.texture_filter = 8; }},
        {"texture_filter = 0", [](Settings& s) { s.texture_filter = 1; }},
        {"texture_filter = 3", [](Settings& s) { s.texture_filter = 2; }},
        {"texture_filter = 99999999999999", [](Settings& s) { s.texture_filter = 16; }},
    });
}

// The two halves count as one value. Unlike width, which is clamped, a half that is missing or out
// of range discards the pair, and both fields end as 0.
TEST(SettingsLoad, FullScreenSizeNeedsBothHalvesInRange)
{
    check_cases({
        {"full_width = 1920", unchanged},
        {"full_width = 1920\nfull_height = 1080",
         [](Settings& s) { s.full_width = 1920, s.full_height = 1080; }},
        {"full_width = 1920\nfull_height = 100", unchanged},
        {"full_width = 9000\nfull_height = 1080", unchanged},
    });
    // Starts with a size already set, to show that a text without the two keys clears it instead
    // of leaving the earlier one standing.
    Settings s;
    s.full_width = 1920;
    s.full_height = 1080;
    Settings::load_text(s, "width = 1600");
    EXPECT_EQ(s.full_width, 0);
    EXPECT_EQ(s.full_height, 0);
}

// Overflowing and infinite values are expected to land on the limit on their side, so 1e999 gives
// 2.0 for the brightness and -1e999 gives 0.5. A nan has no side and keeps the field, as does a
// number with letters after it, such as 1.5x.
TEST(SettingsLoad, RealsClampAndNonNumbersKeepTheField)
{
    check_cases({
        {"brightness = 5", [](Settings& s) { s.brightness = 2.0f; }},
        {"brightness = 0.75", [](Settings& s) { s.brightness = 0.75f; }},
        {"brightness = 1e999", [](Settings& s) { s.brightness = 2.0f; }},
        {"brightness = -1e999", [](Settings& s) { s.brightness = 0.5f; }},
        {"brightness = nan", unchanged},
        {"brightness = 1.5x", unchanged},
        {"brightness = bright", unchanged},
        {"fov = inf", [](Settings& s) { s.fov = 110.0f; }},
        {"sensitivity = 0", [](Settings& s) { s.sensitivity = 0.05f; }},
        {"music_volume = 1.5", [](Settings& s) { s.music_volume = 1.0f; }},
        {"touch_size = 0.1", [](Settings& s) { s.touch_size = 0.7f; }},
        {"pad_dead_look = 0.9", [](Settings& s) { s.pad_dead_look = 0.4f; }},
        {"fidelity_glow_threshold = 0",
         [](Settings& s) { s.fidelity_style.glow_threshold = 0.4f; }},
        {"fidelity_render_scale = 3", [](Settings& s) { s.fidelity_style.render_scale = 2.0f; }},
    });
}

// The digits 0 and 1 count as booleans, but 2 does not, and an empty value keeps the field instead
// of meaning false.
TEST(SettingsLoad, BooleansTakeAnyCase)
{
    // The two fidelity keys depend on each other: fidelity = true switches fidelity_found on as
    // well, even when the text says fidelity_found = false on the next line. The other direction
    // does not hold, as fidelity_found alone leaves fidelity as it was.
    check_cases({
        {"vsync = yes", [](Settings& s) { s.vsync = true; }},
        {"vsync = TRUE", [](Settings& s) { s.vsync = true; }},
        {"vsync = 1", [](Settings& s) { s.vsync = true; }},
        {"blood = false", [](Settings& s) { s.blood = false; }},
        {"blood = OFF", [](Settings& s) { s.blood = false; }},
        {"blood = No", [](Settings& s) { s.blood = false; }},
        {"blood = 0", [](Settings& s) { s.blood = false; }},
        {"blood = maybe", unchanged},
        {"blood = 2", unchanged},
        {"blood =", unchanged},
        {"fidelity_found = true", [](Settings& s) { s.fidelity_found = true; }},
        {"fidelity = true", [](Settings& s) { s.fidelity = s.fidelity_found = true; }},
        {"fidelity = true\nfidelity_found = false",
         [](Settings& s) { s.fidelity = s.fidelity_found = true; }},
        {"fidelity_sun = off", [](Settings& s) { s.fidelity_style.sun = false; }},
        {"pad = no", [](Settings& s) { s.pad = false; }},
    });
}

// These fields hold an index or a flag, while the text holds a name. The index itself is not
// accepted: shadows = feet gives 1, but shadows = 1 is refused. For display and pad_curve the
// names stand for a boolean, borderless for true and linear for false.
TEST(SettingsLoad, NamesReadInAnyCase)
{
    check_cases({
        {"renderer = OpenGL", [](Settings& s) { s.renderer = 3; }},
        {"renderer = dx11", [](Settings& s) { s.renderer = 2; }},
        {"renderer = vulkan", unchanged},
        {"aspect = 16:9", [](Settings& s) { s.aspect = 4; }},
        {"aspect = 1:1", unchanged},
        {"shadows = FEET", [](Settings& s) { s.shadows = 1; }},
        {"shadows = 1", unchanged},
        {"radio_voice = Korean", [](Settings& s) { s.radio_voice = 2; }},
        {"display = Borderless", [](Settings& s) { s.display = true; }},
        {"display = fullscreen", unchanged},
        {"scaling = BARS", [](Settings& s) { s.scaling = 1; }},
        {"pad_curve = LINEAR", [](Settings& s) { s.pad_curve = false; }},
        {"pad_curve = jagged", unchanged},
    });
}

// Loading is not a plain merge. The record is filled with earlier values and then loaded from a
// text that names only vsync; the keys with a fallback must drop what the record held before.
TEST(SettingsLoad, KeysWithAFallbackTakeItWhenAbsent)
{
    Settings s;
    s.display = true;
    s.scaling = 1;
    s.account = "neo";
    s.macros[3] = "hold B";
    s.last_server = "x";
    s.quas = "https://q.example";
    s.data = "/games/corvane";
    s.autotest_password = "Other#1";
    s.servers.push_back({"Home", "10.0.0.2"});
    s.favourites = {5};
    s.recent = {6};
    s.touch_layout[2] = {0.5f, 0.5f, 1.5f};
    s.pad_curve = false;
    s.crosshair.gap = 7;
    Settings::load_text(s, "vsync = true");
    Settings want;
    want.vsync = true;
    // These two only change when the key holds something.
    want.pad_curve = false;
    want.crosshair.gap = 7;
    EXPECT_TRUE(s == want);
}

// Quotes keep the spaces at both ends of a value. In an unquoted value a # after a space starts a
// comment, so "bye # gone" reads as "bye", while the # inside Other#1 belongs to the text. Macro
// keys run from macro_0 to macro_9, the digit being the array index, so macro_10 matches nothing.
TEST(SettingsLoad, TextsAndMacros)
{
    check_cases({
        {"account = Neo", [](Settings& s) { s.account = "Neo"; }},
        {"quas = https://quillon.example/api",
         [](Settings& s) { s.quas = "https://quillon.example/api"; }},
        {"data = \" /games/Corvane \"", [](Settings& s) { s.data = " /games/Corvane "; }},
        {"last_server = 10.0.0.2:27240", [](Settings& s) { s.last_server = "10.0.0.2:27240"; }},
        {"macro_1 = gg\nmacro_0 = bye # gone",
         [](Settings& s) { s.macros[1] = "gg", s.macros[0] = "bye"; }},
        {"macro_10 = never", unchanged},
        {"autotest_password = Other#1", [](Settings& s) { s.autotest_password = "Other#1"; }},
    });
}

// The array positions are those of the key action table: 0 is go, 7 is shoot, 20 is next_weapon
// and 36 is item_3. The name none clears a binding to 0, whereas an unknown or empty name keeps
// the default. A key may also be given by its code, as key145 for 145.
TEST(SettingsLoad, Bindings)
{
    check_cases({
        {"bind_shoot = mouse2", [](Settings& s) { s.keys[7] = 257; }},
        {"bind_shoot = none", [](Settings& s) { s.keys[7] = 0; }},
        {"bind_shoot = banana", unchanged},
        {"bind_shoot =", unchanged},
        {"BIND_GO = up", [](Settings& s) { s.keys[0] = 38; }},
        {"bind_item_3 = key145", [](Settings& s) { s.keys[36] = 145; }},
        {"bind_next_weapon = q", [](Settings& s) { s.keys[20] = 'Q'; }},
        {"pad_shoot = lb", [](Settings& s) { s.pad_buttons[7] = eng::input::pad_lb; }},
        {"pad_shoot = NONE", [](Settings& s) { s.pad_buttons[7] = 0; }},
        {"pad_shoot = L2", unchanged},
        {"pad_prev_weapon = dpad_up",
         [](Settings& s) { s.pad_buttons[21] = eng::input::pad_dpad_up; }},
    });
}

TEST(SettingsLoad, CrosshairNeedsAllFifteenNumbers)
{
    // These are the numbers of the default crosshair. The cases below change some of them, so a
    // difference in the result can be traced to one position in the list.
    const char* classic = "1 1 9 2 3 0 1.8 0 4 1 1 120 255 90 230";
    // With fourteen numbers the line is refused as a whole. In the third case lines, dot and ring
    // are all 0 in the text, yet the expected record differs from the default in top_line alone:
    // its lines stay on. A nan keeps its own field while the rest of the line is still read, which
    // the case with a thickness of 20, clamped to 8, shows.
    check_cases({
        {std::string("crosshair = ") + classic, unchanged},
        {"crosshair = 1 1 9 2 3 0 1.8 0 4 1 1 120 255 90", unchanged},
        {"crosshair = 0 0 9 2 3 0 1.8 0 4 1 1 120 255 90 230",
         [](Settings& s) { s.crosshair.top_line = false; }},
        {"crosshair = 0 1 12 3 4 1 2.5 1 6 0 0 1 2 3 4",
         [](Settings& s) {
             // The initialiser follows the order of the numbers in the text. Here lines may stay
             // off, because the dot and the ring are on.
             s.crosshair = {false, true, 12, 3, 4, true, 2.5f, true, 6, false, false, 1, 2, 3, 4};
         }},
        {"crosshair = 5 1 99 0 -5 0 0 0 100 1 1 300 -20 90 230",
         [](Settings& s) {
             // Each number is clamped by itself: the length 99 becomes 40, the thickness 0 becomes
             // 1 and the gap -5 becomes 0.
             s.crosshair.length = 40, s.crosshair.thickness = 1, s.crosshair.gap = 0;
             s.crosshair.dot_size = 0.5f, s.crosshair.ring_radius = 40;
             // Colour parts stop at the limits of a byte: 300 gives 255 and -20 gives 0.
             s.crosshair.red = 255, s.crosshair.green = 0;
         }},
        {"crosshair = 1.5 1 9 2 3 0 1.8 0 4 1 1 120 255 90 230", unchanged},
        {"crosshair = 1 1 nan 2 3 0 1.8 0 4 1 1 120 255 90 230", unchanged},
        {"crosshair = 1 1 nan 20 3 0 1.8 0 4 1 1 120 255 90 230",
         [](Settings& s) { s.crosshair.thickness = 8; }},
        {"crosshair = 1 1 9 2 3 0 1.8 0 4 1 1 120 255 90 230 77 extra", unchanged},
        {"crosshair = 1,1,9,2,3,0,1.8,0,4,1,1,120,255,90,230", unchanged},
        {"crosshair = 1 1 9 2 3 0 1.8 0 4 1 1 120 255 90 99999999999999",
         [](Settings& s) { s.crosshair.alpha = 255; }},
    });
}

// The value is a list of name:x:y:scale entries. A bad entry is dropped by itself and the others
// still count. Control names must match in exact case, so Fire is refused although keys may be
// written in capitals.
TEST(SettingsLoad, TouchLayout)
{
    check_cases({
        {"touch_layout = fire:0.5:0.6:3",
         [](Settings& s) {
             // The scale of 3 is clamped to 2. In the next case a negative x leaves the position
             // of jump unset, but its scale of 1.5 is still taken.
             s.touch_layout[0] = {0.5f, 0.6f, 2.0f};
         }},
        {"touch_layout = jump:-0.2:0.5:1.5", [](Settings& s) { s.touch_layout[3].scale = 1.5f; }},
        {"touch_layout = fire:2:0.5:0.1, aim:x:1:1, bogus:1:1:1, use:0.1:0.2, chat:1:1:1:1",
         [](Settings& s) {
             // The x of 2 becomes 1 and the scale of 0.1 becomes 0.5. The other entries fail for
             // different reasons: aim has an x that is no number, bogus is no control, use has too
             // few parts and chat has too many.
             s.touch_layout[0] = {1.0f, 0.5f, 0.5f};
         }},
        {"touch_layout = ,, stick : 0.25 : 0.75 : 1 ,",
         [](Settings& s) {
             // Empty entries between commas are passed over, and spaces around the parts do no
             // harm.
             s.touch_layout[11] = {0.25f, 0.75f, 1.0f};
         }},
        {"touch_layout = menu:0.1:0.1:1, menu:0.2:0.2:1",
         [](Settings& s) {
             // Inside the list the later entry for a control wins, the reverse of what holds for
             // two lines with the same key.
             s.touch_layout[8] = {0.2f, 0.2f, 1.0f};
         }},
        {"touch_layout = fire:nan:0.5:1", unchanged},
        {"touch_layout = Fire:0.5:0.5:1", unchanged},
    });
}

// The view_ lines and viewmodel_fov count only when view_framing = 2 is present. Without it, or
// with 1, they are ignored even if well formed.
TEST(SettingsLoad, ViewFramingOnlyFromTheCurrentForm)
{
    auto rifle = [](float a, float b, float c, float y, float p, bool own) {
        // Copies the numbers into the inner function: it runs after this call has returned, when
        // references to the parameters would dangle.
        return [=](Settings& s) { s.view_framings[0] = {a, b, c, y, p, own}; };
    };
    // Five numbers are required and the sixth is optional. Left out, it means own_framing is
    // false; 7 counts as true like any other non-zero flag tried here. The lengths are not
    // clamped, so -900 stays, but inf refuses the line.
    check_cases({
        {"view_rifle = 1 2 3 4 5 1", unchanged},
        {"viewmodel_fov = 70", unchanged},
        {"view_framing = 2\nview_rifle = 1 2 3 0.1 0.2", rifle(1, 2, 3, 0.1f, 0.2f, false)},
        {"view_framing = 2\nview_rifle = 1 2 3 0.1 0.2 1", rifle(1, 2, 3, 0.1f, 0.2f, true)},
        {"view_framing = 2\nview_rifle = 1 2 3 0.1 0.2 0", rifle(1, 2, 3, 0.1f, 0.2f, false)},
        {"view_framing = 2\nview_rifle = -900 2 3 0.1 0.2 7", rifle(-900, 2, 3, 0.1f, 0.2f, true)},
        {"view_framing = 2\nview_rifle = 1 2 3 0.1", unchanged},
        {"view_framing = 2\nview_rifle = inf 2 3 0.1 0.2 1", unchanged},
        {"view_framing = 2\nview_knife = 60 10 5 0 0 1",
         [](Settings& s) { s.view_framings[6] = {60, 10, 5, 0, 0, true}; }},
        {"view_framing = 2\nviewmodel_fov = 100", [](Settings& s) { s.viewmodel_fov = 80; }},
        {"view_framing = 1\nviewmodel_fov = 70", unchanged},
    });
}

// Both kinds of list are split at commas, and an entry that cannot be used is dropped without
// spoiling its neighbours.
TEST(SettingsLoad, ServersAndIdLists)
{
    check_cases({
        {"servers = Home @ 10.0.0.2:27240, , LAN",
         [](Settings& s) {
             // An entry without an @ serves as both name and address, as LAN does. The blank entry
             // between the commas is dropped.
             s.servers = {{"Home", "10.0.0.2:27240"}, {"LAN", "LAN"}};
         }},
        {"servers = @addr, name@, a@b@c",
         [](Settings& s) {
             // The first @ splits the entry, so a@b@c has the address b@c. An empty name is
             // allowed; an empty address is not, which is why name@ disappears.
             s.servers = {{"", "addr"}, {"a", "b@c"}};
         }},
        {"favourites = 7, 0, x, 12",
         [](Settings& s) {
             // An id of 0 is dropped just like text that is no number.
             s.favourites = {7, 12};
         }},
        {"recent = 12abc, 12, 18446744073709551615",
         [](Settings& s) {
             // Digits at the start are enough for an id, so 12abc reads as 12. Repeated ids are
             // kept, and the largest 64-bit value must pass unchanged.
             s.recent = {12, 12, 18446744073709551615ull};
         }},
    });
    std::string many = "favourites = ";
    for (int i = 1; i <= 100; ++i)
        many += std::to_string(i) + ", ";
    // Of the hundred ids the first 64 stay, so the limit cuts off the end of the list, not its
    // start.
    Settings s = loaded(many);
    ASSERT_EQ(s.favourites.size(), tln::id_list_limit);
    EXPECT_EQ(s.favourites.front(), 1u);
    EXPECT_EQ(s.favourites.back(), 64u);
}

// Also shows that keys under a section header do not reach the settings, that a byte order mark
// before the first key is skipped, and that unknown keys and three styles of comment line change
// nothing.
TEST(SettingsLoad, FirstOfTwoLinesWinsAndKeysAreMatchedInLowerCase)
{
    check_cases({
        {"width = 800\nwidth = 1024", [](Settings& s) { s.width = 800; }},
        {"WIDTH = 800", [](Settings& s) { s.width = 800; }},
        {"banana = 3\n# a comment\n; another\n// and one more", unchanged},
        {"[other]\nwidth = 800", unchanged},
        {"\xEF\xBB\xBFheight = 600", [](Settings& s) { s.height = 600; }},
    });
}

// [SECTION] Bad input

TEST(SettingsLoad, AStrayLineIsSkippedWithOneWarning)
{
    // The text has two faulty lines, the one without an equals sign and the unclosed [broken. One
    // warning is expected, for the first of them, and the lines after each must still be read. In
    // particular vsync, which follows [broken, has to land among the ordinary keys.
    Logged log;
    Settings s =
        loaded("width = 800\nthis line has no equals sign\nheight = 600\n[broken\nvsync = yes");
    Settings want;
    want.width = 800;
    want.height = 600;
    want.vsync = true;
    EXPECT_TRUE(s == want);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "settings.cfg: line 2: expected 'key = value'");
}

// Each text joins an oversized or broken value to ordinary lines, to show that the damage stays
// within its own line.
TEST(SettingsLoad, HugeLinesAndNulBytesSpoilNothingElse)
{
    const std::string mb(1 << 20, 'x');
    // A value of a million nines is still a number and clamps to 7680. A NUL at the edge of a line
    // does not hide its key, and one inside a text is kept, but one inside a number refuses it.
    // The literal with the height is split because "\000" would be read as one octal escape and
    // swallow the two zeros.
    check_cases({
        {"width = 800\n" + mb + "\nheight = 600",
         [](Settings& s) { s.width = 800, s.height = 600; }},
        {"macro_2 = " + mb + "\nheight = 600",
         [&](Settings& s) { s.macros[2] = mb, s.height = 600; }},
        {"crosshair = " + std::string(1 << 20, '7'), unchanged},
        {"width = " + std::string(1 << 20, '9') + "\nheight = 600",
         [](Settings& s) { s.width = 7680, s.height = 600; }},
        {bytes("\0width = 800\0\nheight = 6\0"
               "00"),
         [](Settings& s) { s.width = 800; }},
        {bytes("account = a\0b\nfov = 90"),
         [](Settings& s) { s.account = bytes("a\0b"), s.fov = 90; }},
        {bytes("crosshair = 0 1 12 3 4 1 2.5 1\0 6 0 0 1 2 3 4"), unchanged},
    });
    std::string ids = "favourites = ";
    for (int i = 0; i < 200000; ++i)
        ids += "1, ";
    // The same id is repeated 200000 times; the count kept still stops at the limit.
    EXPECT_EQ(loaded(ids).favourites.size(), tln::id_list_limit);
    std::string servers = "servers = ";
    for (int i = 0; i < 100000; ++i)
        servers += "a@b, ";
    // Unlike the id lists, the server list is not cut: every one of the 100000 entries is expected
    // back.
    EXPECT_EQ(loaded(servers).servers.size(), 100000u);
}

// [SECTION] Writing

TEST(SettingsSave, FreshRecordWritesTheFixedKeysInOrder)
{
    std::string text = Settings::save_text(Settings{});
    const std::string header = "# Tessaline settings (written by the game)\n";
    ASSERT_TRUE(text.starts_with(header));
    // These keys belong to features the default record does not use, so they must be absent, not
    // written with an empty value. A search for the bare word also catches any longer key that
    // contains it.
    EXPECT_EQ(text.find("fidelity"), std::string::npos);
    EXPECT_EQ(text.find("quas"), std::string::npos);
    EXPECT_EQ(text.find("autotest_password"), std::string::npos);
    EXPECT_EQ(text.find("macro_"), std::string::npos);
    EXPECT_EQ(text.find("\r\ndata ="), std::string::npos);
    // An ordinary text key is written even when its value is empty, which leaves a space before
    // the line break.
    EXPECT_NE(text.find("\r\naccount = \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\ntouch_layout = \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nservers = \r\nlast_server = \r\n"), std::string::npos);
    // Flags are written as 0 or 1 and the crosshair sizes with one decimal. The exact text is
    // compared, so a change of number format shows here.
    EXPECT_NE(text.find("\r\ncrosshair = 1 1 9.0 2.0 3.0 0 1.8 0 4.0 1 1 120 255 90 230\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\nbind_shoot = MOUSE1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nbind_next_weapon = NONE\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\npad_go = NONE\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nview_pistol = 45.0 12.0 10.0 0.000 0.000 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nbrightness = 1.00\r\nfov = 80\r\n"), std::string::npos);

    eng::ini::Document doc;
    ASSERT_TRUE(eng::ini::parse(text, doc));
    // A single section means that the keys stand without any header before them, where loading
    // looks for them.
    ASSERT_EQ(doc.sections.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& e : doc.root().entries)
        keys.push_back(e.first);
    // The full list of keys in the order they are written. A key added to the writer has to be
    // added here at the same place, since the two lists are compared element by element.
    std::vector<std::string> want = {
        "renderer",     "display",       "width",          "height",         "full_width",
        "full_height",  "aspect",        "scaling",        "vsync",          "max_fps",
        "brightness",   "fov",           "antialiasing",   "texture_filter", "bullet_marks",
        "spent_cases",  "blood",         "impact_dust",    "step_effects",   "shadows",
        "sharp_ui",     "hide_weapon",   "auto_switch",    "always_run",     "scope_hold",
        "scope_speed",  "show_netgraph", "damage_numbers", "radio_voice",    "sensitivity",
        "invert_mouse", "master_volume", "effects_volume", "music_volume",   "ui_volume",
        "lobby_music",  "global_chat",   "room_invites",   "show_fps",       "crosshair"};
    // The bind_ block and the later pad_ block both follow the key action table, so a new action
    // extends both without a change here.
    for (int i = 0; i < tln::key_action_count; ++i)
        want.push_back("bind_" + std::string(Settings::key_action(i).key));
    want.push_back("pad");
    for (int i = 0; i < tln::key_action_count; ++i)
        want.push_back("pad_" + std::string(Settings::key_action(i).key));
    for (const char* k : {"pad_look", "pad_look_vertical", "pad_invert", "pad_curve",
                          "pad_dead_move", "pad_dead_look", "pad_swap_sticks", "pad_vibration",
                          "touch_controls", "touch_size", "touch_look", "touch_opacity",
                          "touch_left_fire", "touch_layout", "viewmodel_fov", "view_framing"})
        want.push_back(k);
    for (int i = 0; i < tln::weapon_class_count; ++i)
        want.push_back("view_" + std::string(Settings::weapon_class_name(i)));
    for (const char* k : {"remember", "account", "servers", "last_server", "download_ask_mb",
                          "cache_mb", "favourites", "recent"})
        want.push_back(k);
    EXPECT_EQ(keys, want);
}

TEST(SettingsSave, OptionalKeysAndValueForms)
{
    Settings s;
    // Setting fidelity_found is enough to bring out the whole fidelity group, including fidelity
    // itself as false.
    s.fidelity_found = true;
    s.macros[0] = "zero";
    s.macros[9] = "nine";
    s.macros[1] = "one";
    s.quas = "https://q.example";
    s.data = "/d";
    s.autotest_password = "Other#1";
    s.account = "neo";
    // With remember off the account key is still written, but its value is empty.
    s.remember = false;
    // These five indexes lie outside their tables, and the writer must still produce a usable
    // name. The renderer 7 and the aspect -3 become auto, shadows 9 becomes sun, radio_voice 12
    // becomes spanish and scaling 5 becomes stretch.
    s.renderer = 7;
    s.aspect = -3;
    s.shadows = 9;
    s.radio_voice = 12;
    s.scaling = 5;
    // Two buttons at once have no single name, so the binding is written as NONE.
    s.pad_buttons[0] = eng::input::pad_a | eng::input::pad_b;
    s.touch_layout[1] = {0.25f, 0.5f, 1.0f};
    // No position of its own, but a scale other than 1, so the entry is written with both
    // coordinates as -1.
    s.touch_layout[4] = {-1.0f, -1.0f, 1.5f};
    // One negative coordinate makes the position count as unset, and the scale is the usual 1.
    // Nothing is left to store, so this control must be missing from the text.
    s.touch_layout[5] = {0.3f, -0.5f, 1.0f};
    s.servers = {{"Home", "10.0.0.2"}, {"Work", "w.example:27241"}};
    s.favourites = {7, 18446744073709551615ull};
    std::string text = Settings::save_text(s);
    eng::ini::Document doc;
    ASSERT_TRUE(eng::ini::parse(text, doc));
    const eng::ini::Section& r = doc.root();
    EXPECT_EQ(r.get("fidelity"), "false");
    EXPECT_EQ(r.get("fidelity_found"), "true");
    EXPECT_EQ(r.get("fidelity_saturation"), "1.04");
    EXPECT_EQ(r.get("fidelity_shade"), "2");
    EXPECT_EQ(r.get("account"), "");
    EXPECT_EQ(r.get("renderer"), "auto");
    EXPECT_EQ(r.get("aspect"), "auto");
    EXPECT_EQ(r.get("shadows"), "sun");
    EXPECT_EQ(r.get("radio_voice"), "spanish");
    EXPECT_EQ(r.get("scaling"), "stretch");
    EXPECT_EQ(r.get("pad_go"), "NONE");
    EXPECT_EQ(r.get("touch_layout"), "left_fire:0.2500:0.5000:1.00, crouch:-1.0000:-1.0000:1.50");
    EXPECT_EQ(r.get("servers"), "Home@10.0.0.2, Work@w.example:27241");
    EXPECT_EQ(r.get("favourites"), "7, 18446744073709551615");
    EXPECT_EQ(r.get("recent"), "");
    EXPECT_EQ(r.get("quas"), "https://q.example");
    EXPECT_EQ(r.get("data"), "/d");
    EXPECT_EQ(r.get("autotest_password"), "Other#1");
    // Macros 1 to 9, then 0, only those with text.
    size_t one = text.find("macro_1 = one"), nine = text.find("macro_9 = nine"),
           zero = text.find("macro_0 = zero");
    ASSERT_NE(zero, std::string::npos);
    EXPECT_LT(one, nine);
    EXPECT_LT(nine, zero);
    EXPECT_EQ(text.find("macro_2"), std::string::npos);
    EXPECT_EQ(r.get("data"), "/d");
}

// A record far from the defaults, shared by the round trip tests in memory and on disk. Every
// value must lie within the range that loading accepts and must survive the decimals that saving
// writes; otherwise the loaded record would differ and those tests would fail. A new field should
// get an unusual value here as well.
Settings unusual_record()
{
    Settings s;
    s.renderer = 2;
    s.display = true;
    s.width = 1280;
    s.height = 720;
    s.full_width = 2560;
    s.full_height = 1440;
    s.aspect = 4;
    s.scaling = 1;
    s.vsync = true;
    s.max_fps = 240;
    s.brightness = 1.25f;
    s.fov = 95;
    s.antialiasing = 4;
    s.texture_filter = 16;
    s.bullet_marks = s.spent_cases = s.blood = s.impact_dust = s.step_effects = false;
    s.shadows = 1;
    s.sharp_ui = false;
    s.hide_weapon = s.scope_hold = s.show_netgraph = s.damage_numbers = true;
    s.auto_switch = s.always_run = false;
    s.scope_speed = 0.5f;
    s.fidelity = true;
    s.fidelity_found = true;
    Settings::apply_style(s.fidelity_style, 2);
    s.fidelity_style.exposure = 1.25f;
    s.fidelity_style.coronas = s.fidelity_style.water = true;
    s.sensitivity = 2.5f;
    s.invert_mouse = true;
    s.master_volume = 0.5f;
    s.effects_volume = 0.25f;
    s.music_volume = 0;
    s.ui_volume = 0.75f;
    s.lobby_music = s.global_chat = s.room_invites = s.show_fps = false;
    s.radio_voice = 3;
    // The same crosshair is both the target and the source of the colour and edge settings that
    // the preset carries over.
    Settings::apply_crosshair_preset(s.crosshair, 2, s.crosshair);
    s.crosshair.red = 1;
    s.crosshair.alpha = 0;
    s.crosshair.outline = false;
    s.keys[0] = 38;
    s.keys[7] = 0;
    s.keys[36] = 300;
    s.pad = false;
    s.pad_buttons[0] = eng::input::pad_dpad_up;
    s.pad_buttons[7] = 0;
    s.pad_look = 2;
    s.pad_look_vertical = 1.5f;
    s.pad_invert = s.pad_swap_sticks = true;
    s.pad_curve = s.pad_vibration = s.touch_controls = s.touch_left_fire = false;
    s.pad_dead_move = 0.25f;
    s.pad_dead_look = 0.1f;
    s.touch_size = 1.25f;
    s.touch_look = 2;
    s.touch_opacity = 1;
    s.touch_layout[0] = {0.5f, 0.6f, 2.0f};
    // A changed scale without a position, a state that has to survive saving too.
    s.touch_layout[3] = {-1, -1, 0.75f};
    s.touch_layout[11] = {0.125f, 0.875f, 1.0f};
    // Fractions such as 0.125 and -0.25 fit the three decimals written for angles, and 40.5 fits
    // the single decimal written for lengths.
    s.view_framings[1] = {40.5f, 8.5f, 13.5f, 0.125f, -0.25f, false};
    s.viewmodel_fov = 62.5f;
    // Must stay true: with it off the account would be written empty and the records would no
    // longer match.
    s.remember = true;
    // Unquoted, this text would be cut at the #. It has to come back whole, and so do the slashes
    // and the outer spaces in the macros below.
    s.account = "neo # not a comment";
    s.macros = {"zero", "one", "", "three // still text", "", "", "", "", "", " nine "};
    s.servers = {{"Home", "10.0.0.2"}, {"LAN", "LAN"}};
    s.last_server = "10.0.0.2";
    s.quas = "https://q.example/v1";
    s.download_ask_mb = 0;
    s.cache_mb = 8192;
    s.favourites = {1, 2, 3};
    // The first id is the largest 64-bit value, which a signed integer or a double could not carry
    // exactly.
    s.recent = {18446744073709551615ull, 9};
    s.data = "/games/Corvane data";
    return s;
}

TEST(SettingsSave, WhatWasWrittenReadsBackEqual)
{
    const Settings fresh;
    EXPECT_TRUE(loaded(Settings::save_text(fresh)) == fresh);
    const Settings s = unusual_record();
    Settings back = loaded(Settings::save_text(s));
    EXPECT_TRUE(back == s) << Settings::save_text(back);
    // The reals round to what was written.
    Settings fine = s;
    // The brightness is written with two decimals and the touch position with four, so 1.2345
    // comes back as 1.23 and 0.123456 as 0.1235.
    fine.brightness = 1.2345f;
    fine.touch_layout[0].x = 0.123456f;
    Settings round = loaded(Settings::save_text(fine));
    EXPECT_EQ(round.brightness, 1.23f);
    EXPECT_EQ(round.touch_layout[0].x, 0.1235f);
}

TEST(SettingsSave, ForgottenAccountIsNotWritten)
{
    Settings s;
    s.remember = false;
    s.account = "neo";
    Settings back = loaded(Settings::save_text(s));
    EXPECT_FALSE(back.remember);
    EXPECT_EQ(back.account, "");
}

TEST(SettingsSave, LineBreaksInTextsCannotAddKeys)
{
    Settings s;
    // Tries both kinds of line break, CR LF here and a lone LF in the macro. Written raw, each
    // would start a new line that reads as a key of its own. The values expected below are the
    // defaults for width and remember.
    s.account = "neo\r\nwidth = 640";
    s.macros[1] = "hi\nremember = false";
    Settings back = loaded(Settings::save_text(s));
    EXPECT_EQ(back.width, 1600);
    EXPECT_TRUE(back.remember);
}

// [SECTION] The file on disk

class SettingsFile : public ::testing::Test {
protected:
    // Belongs to the fixture, so each test gets its own folder and it outlives TearDown.
    engtest::TempFolder folder{"settings"};
    std::string file;

    // If the folder could not be made, the fatal assertion returns before a path is built from an
    // empty string, and GoogleTest skips the test body.
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        file = folder.path + "/settings.cfg";
        Settings::set_path(file);
    }
    // The path is static and would otherwise still point into the deleted folder when a later test
    // runs.
    void TearDown() override { Settings::set_path(""); }

    // A fatal assertion ends only this helper, not the test that called it; the failure is
    // recorded all the same.
    void write_old_file() { ASSERT_TRUE(eng::fs::write_text_atomic(file, "width = 1024\n")); }
    // Checks both halves of a failed save: the old content is intact and no partly written
    // temporary file stays behind.
    void expect_old_file_kept()
    {
        EXPECT_EQ(eng::fs::read_text(file), std::optional<std::string>("width = 1024\n"));
        EXPECT_FALSE(std::filesystem::is_regular_file(file + ".tmp"));
    }
};

TEST_F(SettingsFile, PathIsTheOneSetElseBesideTheProgram)
{
    EXPECT_EQ(Settings::path(), file);
    // An empty path means the default place. The test only asks for the path and writes nothing
    // there.
    Settings::set_path("");
    EXPECT_EQ(Settings::path(), eng::fs::exe_dir() + "/settings.cfg");
}

TEST_F(SettingsFile, SaveThenLoadGivesTheSameRecord)
{
    const Settings s = unusual_record();
    ASSERT_TRUE(Settings::save(s));
    Settings back;
    Settings::load(back);
    EXPECT_TRUE(back == s);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

// A file that cannot be read differs from a text that lacks keys: no fallback is applied, so even
// the fields that loading would reset keep their values.
TEST_F(SettingsFile, NoFileOrAnUnreadableOneKeepsEverythingSilently)
{
    Logged log;
    Settings s = unusual_record();
    Settings::load(s);
    EXPECT_TRUE(s == unusual_record());
    // A folder under the file's name cannot be read as a file, whatever rights the user has.
    std::filesystem::create_directory(file);
    Settings::load(s);
    EXPECT_TRUE(s == unusual_record());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SettingsFile, FailedWriteLeavesTheOldFileAndLogsNothing)
{
    write_old_file();
    Logged log;
    // The temporary file's place is taken: even root cannot open it.
    std::filesystem::create_directory(file + ".tmp");
    EXPECT_FALSE(Settings::save(Settings{}));
    EXPECT_EQ(eng::fs::read_text(file), std::optional<std::string>("width = 1024\n"));
    std::filesystem::remove(file + ".tmp");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SettingsFile, ReadOnlyFolderLeavesTheOldFile)
{
    // Root is not held back by permission bits, so the save would succeed and the test would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    write_old_file();
    // 0500 lets the owner list and enter the folder but not create files in it, so the temporary
    // file cannot be made while the old file stays readable.
    ASSERT_EQ(chmod(folder.path.c_str(), 0500), 0);
    // Not a fatal check: the test must go on to give the folder its rights back, or it could not
    // be emptied later.
    EXPECT_FALSE(Settings::save(Settings{}));
    chmod(folder.path.c_str(), 0700);
    expect_old_file_kept();
}

TEST_F(SettingsFile, FullDiskLeavesTheOldFile)
{
    write_old_file();
    // A file size limit fails the write as a full disk does.
    struct rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write returns an error instead.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights. The saved record is longer than 512 bytes, so the write breaks off
    // part way.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit holds for every file this process
    // writes, including redirected test output. The limit and the signal handler are put back
    // first.
    bool saved = Settings::save(unusual_record());
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved);
    expect_old_file_kept();
    // And the game goes on: the next save with room succeeds.
    EXPECT_TRUE(Settings::save(unusual_record()));
}

} // namespace
