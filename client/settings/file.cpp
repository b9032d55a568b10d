// "settings.cfg": configuration text with every key in the unnamed leading
// section, one "key = value" line per field.
//
//   # Tessaline settings (written by the game)          header, LF
//   renderer = auto                                      then the keys in the
//   display = windowed                                   fixed order of save_text,
//   ...                                                  each line CR LF
//
// Reading goes field by field over a record that already holds its values:
// a key that is missing, misspelt, of the wrong kind or out of range changes
// its own field at most, never the rest. Writing rebuilds the whole file and
// replaces the old one in one step.
//
// Where this reader is stricter or kinder than the configuration text's own
// getters, on purpose:
//   - integers are decimal only: the file is written in decimal, so a
//     hand-written "010" is ten and "0x10" is no number; values beyond the
//     32-bit range clamp like any other out-of-range value instead of wrapping;
//   - booleans take "no" and "off" in any case, as they take "yes" and "on";
//   - a real that reads as NaN is no number: it would pass every range check.
//
// [SECTION] Reading values
// [SECTION] Crosshair, view framing, touch layout, lists
// [SECTION] Loading
// [SECTION] Saving
// [SECTION] The path
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "client/settings/settings.h"
#include "eng/files.h"
#include "eng/ini.h"
#include "eng/input/names.h"
#include "eng/log.h"
#include "eng/text.h"

namespace tln {

namespace {

using eng::ini::Section;

// It carries its own line end because save_text joins it to the written document as it stands and
// adds nothing between them.
constexpr std::string_view file_header = "# Tessaline settings (written by the game)\n";

// Empty until set_path is called, and path() then falls back to the program's folder. load and
// save each ask path() afresh, so a change between the two makes save write to another file than
// the one load read.
std::string g_path;

// [SECTION] Reading values

bool read_decimal(std::string_view text, long long& out)
{
    // Blanks around the number and one sign directly before the digits are allowed: " -12 " gives
    // -12, while "+", "- 12" and "12px" are refused. out is written only on success, so a refused
    // text leaves the caller's value as it was.
    text = eng::trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // Far past any field's range it stops growing, which keeps its sign.
        if (value < 1'000'000'000'000LL) value = value * 10 + (c - '0');
    }
    // Growth stops once value reaches 10^12, so it stays below 10^13 and the negation cannot
    // overflow.
    out = negative ? -value : value;
    return true;
}

// A value that does not read leaves the field alone, while one out of range moves to the nearer
// end: "max_fps = 1000" becomes 360 and "max_fps = fast" changes nothing. The clamp is done in
// long long before the cast, so a number too big for an int cannot wrap back into the range.
void read_int(const Section& s, std::string_view key, int& field, int lo, int hi)
{
    long long v = 0;
    if (read_decimal(s.get(key), v)) field = static_cast<int>(std::clamp<long long>(v, lo, hi));
}

// Unlike read_int, a missing or unreadable value gives the fallback and not what the record held
// before. It suits callers that judge the number themselves, as with the full_width pair and the
// view_framing form number.
int read_int_or(const Section& s, std::string_view key, int fallback)
{
    long long v = 0;
    if (!read_decimal(s.get(key), v)) return fallback;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The nearest of the choices, the smaller one on a tie.
void read_snapped(const Section& s, std::string_view key, int& field,
                  std::initializer_list<int> choices)
{
    long long v = 0;
    if (!read_decimal(s.get(key), v)) return;
    // The choices must not be empty, and must be listed in rising order for a tie to go to the
    // smaller one, since the strict comparison below keeps the earlier of two equals. With 1, 2,
    // 4, 8 a value of 6 is 2 away from both 4 and 8 and stays at 4.
    int best = *choices.begin();
    for (int c : choices)
        if (std::llabs(v - c) < std::llabs(v - best)) best = c;
    field = best;
}

// Checks the kind of value only. Ranges are left to the callers, and out keeps its value when the
// text is refused.
bool read_real_text(std::string_view text, float& out)
{
    float v = 0.0f;
    if (!eng::parse_float(text, v) || std::isnan(v)) return false;
    out = v;
    return true;
}

// std::clamp hands a NaN straight back, as both of its comparisons are false, so NaN has to be
// caught first. Infinities need no such care: they land on lo or hi.
float clamp_real(float v, float lo, float hi, float fallback)
{
    return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
}

void read_real(const Section& s, std::string_view key, float& field, float lo, float hi)
{
    float v = 0.0f;
    if (read_real_text(s.get(key), v)) field = std::clamp(v, lo, hi);
}

// "no" and "off" are settled here before parse_bool sees the text, and every other word is passed
// on to it.
void read_bool(const Section& s, std::string_view key, bool& field)
{
    std::string_view t = eng::trim(s.get(key));
    if (eng::equals_nocase(t, "no") || eng::equals_nocase(t, "off")) {
        field = false;
        return;
    }
    eng::parse_bool(t, field);
}

// The file's value is lowered but the names are compared as they are, so a name with a capital
// letter could never match. count must not exceed the indices name_of accepts. Since files hold
// names and not indices, the choices can be reordered freely, but after a renaming older files no
// longer match and the field keeps its value.
template <typename NameOf>
void read_name(const Section& s, std::string_view key, int& field, int count, NameOf name_of)
{
    std::string value = eng::to_lower(s.get(key));
    for (int i = 0; i < count; ++i) {
        if (value == name_of(i)) {
            field = i;
            return;
        }
    }
}

// [SECTION] Crosshair, view framing, touch layout, lists

// Reads numbers the way a C scan format of "%d" and "%f" directives between
// blanks does, stopping at the first that does not read; without the C
// library's undefined overflow, as integers saturate.
class NumberScan {
public:
    // text_ is declared before at_ and so is built first, which lets at_ point into the finished
    // copy.
    explicit NumberScan(std::string_view text) : text_(text), at_(text_.c_str()) {}
    // A copied scan would hold its own text_ but an at_ still pointing into the other object's
    // string.
    NumberScan(const NumberScan&) = delete;
    NumberScan& operator=(const NumberScan&) = delete;

    // at_ moves only when a number was read, so a failed call leaves the position where it was.
    // Given "2.5" it reads 2 and stops at ".5", from which next_real could go on but another
    // next_int would fail.
    bool next_int(int& out)
    {
        const char* p = at_;
        while (is_space(*p))
            ++p;
        bool negative = false;
        // Either sign is stepped over, and only '-' sets the flag.
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        if (*p < '0' || *p > '9') return false;
        long long value = 0;
        // Once value passes INT_MAX it stops growing, at 21474836479 at the most, but the
        // remaining digits are still stepped over. The next number therefore starts after the
        // whole of this one and not in its middle.
        for (; *p >= '0' && *p <= '9'; ++p)
            if (value <= INT_MAX) value = value * 10 + (*p - '0');
        value = negative ? -value : value;
        out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
        at_ = p;
        return true;
    }

    bool next_real(float& out)
    {
        char* end = nullptr;
        // strtof skips leading blanks itself and leaves end at the start when nothing reads. It
        // also takes "nan" and "inf" as numbers, so those who use the result have to deal with
        // both.
        float v = strtof(at_, &end);
        if (end == at_) return false;
        out = v;
        at_ = end;
        return true;
    }

private:
    // The range from tab to carriage return covers the five control blanks of the C locale.
    static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    // strtof needs terminated text; a NUL inside the value ends the scan
    // there, as it would end a C scan.
    std::string text_;
    // The next unread character, inside text_ or on its closing NUL.
    const char* at_;
};

// Each character of the pattern is one number: 'i' an integer, 'f' a real.
// Returns how many were read before the first that failed.
int scan_numbers(std::string_view text, std::string_view pattern, double* out)
{
    // out needs room for one number per pattern character, and entries from the returned count
    // onwards are not written. A double holds every 32-bit int and every float exactly, so one
    // array serves both kinds.
    NumberScan scan(text);
    int count = 0;
    for (char kind : pattern) {
        if (kind == 'i') {
            int v = 0;
            if (!scan.next_int(v)) break;
            out[count] = v;
        } else {
            float v = 0.0f;
            if (!scan.next_real(v)) break;
            out[count] = v;
        }
        ++count;
    }
    return count;
}

// All or nothing: with fewer than fifteen numbers the crosshair stays as it was. The pattern must
// agree in order and kind with the format in save_text, and the indices used below are positions
// in it.
void read_crosshair(const Section& s, Crosshair& crosshair)
{
    std::string_view value = s.get("crosshair");
    if (value.empty()) return;
    double n[15];
    if (scan_numbers(value, "iifffififiiiiii", n) < 15) return;
    // Only another name for the same record, not a copy. It still gives the earlier values because
    // the new ones are gathered in c and assigned at the very end.
    const Crosshair& old = crosshair;
    auto real = [&](int i, float lo, float hi, float fallback) {
        return clamp_real(static_cast<float>(n[i]), lo, hi, fallback);
    };
    // These come from integer fields and cannot be NaN, so a plain clamp will do: 300 becomes 255
    // and -5 becomes 0.
    auto colour = [&](int i) { return static_cast<int>(std::clamp(n[i], 0.0, 255.0)); };
    // Starts from the type's defaults and not from the old crosshair, so a member added to
    // Crosshair without a line here would be reset at each load that accepts the value.
    Crosshair c;
    c.lines = n[0] != 0;
    c.top_line = n[1] != 0;
    c.length = real(2, 1, 40, old.length);
    c.thickness = real(3, 1, 8, old.thickness);
    c.gap = real(4, 0, 30, old.gap);
    c.dot = n[5] != 0;
    c.dot_size = real(6, 0.5f, 8, old.dot_size);
    c.ring = n[7] != 0;
    c.ring_radius = real(8, 1, 40, old.ring_radius);
    c.outline = n[9] != 0;
    c.follow_spread = n[10] != 0;
    c.red = colour(11);
    c.green = colour(12);
    c.blue = colour(13);
    c.alpha = colour(14);
    // A crosshair with nothing to draw would leave the player blind.
    if (!c.lines && !c.dot && !c.ring) c.lines = true;
    crosshair = c;
}

void read_view_framing(const Section& s, Settings& settings)
{
    // Files older than this form framed the weapon otherwise.
    if (read_int_or(s, "view_framing", 0) != 2) return;
    // Comes after the form check, so a file of another form changes neither this angle nor any
    // weapon class.
    read_real(s, "viewmodel_fov", settings.viewmodel_fov, 40, 80);
    for (int i = 0; i < weapon_class_count; ++i) {
        std::string_view value =
            s.get(std::string("view_") + std::string(Settings::weapon_class_name(i)));
        if (value.empty()) continue;
        ViewFraming& v = settings.view_framings[i];
        double n[6];
        // Five numbers are enough, as the sixth is optional. Fewer leave this class as it was and
        // the loop goes on to the next.
        int count = scan_numbers(value, "fffffi", n);
        if (count < 5) continue;
        // Not clamped, but a weapon framed at infinity or NaN is not framed.
        if (!std::all_of(n, n + 5, [](double x) { return std::isfinite(x); })) continue;
        v.arm_length = static_cast<float>(n[0]);
        v.gun_below_eye = static_cast<float>(n[1]);
        v.gun_right_of_eye = static_cast<float>(n[2]);
        v.yaw = static_cast<float>(n[3]);
        v.pitch = static_cast<float>(n[4]);
        // The count is tested first because n[5] is unset when only five numbers were read. Such a
        // line turns own_framing off, even if it was on before.
        v.own_framing = count == 6 && n[5] != 0;
    }
}

// The match is exact, with no change of case, and -1 stands for a key that no control has.
int touch_control_index(std::string_view key)
{
    for (int i = 0; i < touch_control_count; ++i)
        if (key == Settings::touch_control_key(i)) return i;
    return -1;
}

void read_touch_layout(const Section& s, std::array<TouchPlace, touch_control_count>& layout)
{
    // save_text leaves out controls that are neither moved nor resized, so absence has to mean the
    // default and not the earlier value. A file without touch_layout therefore resets every
    // control.
    layout.fill(TouchPlace{});
    for (std::string_view piece : eng::split(s.get("touch_layout"), ',', true)) {
        std::vector<std::string_view> parts = eng::split(piece, ':', true);
        if (parts.size() != 4) continue;
        int index = touch_control_index(eng::trim(parts[0]));
        if (index < 0) continue;
        // All three numbers are read before the place is touched, so one bad number drops the
        // whole piece and not half of it.
        float x = 0.0f, y = 0.0f, scale = 1.0f;
        if (!read_real_text(parts[1], x) || !read_real_text(parts[2], y) ||
            !read_real_text(parts[3], scale))
            continue;
        TouchPlace& place = layout[index];
        // One negative coordinate is enough to make the control unplaced, and both are then set to
        // -1. Its scale still counts. The numbers 0.9, 1.4 and 3 give x 0.9, y 1 and scale 2.
        if (x < 0 || y < 0) {
            place.x = -1.0f;
            place.y = -1.0f;
        } else {
            place.x = std::min(x, 1.0f);
            place.y = std::min(y, 1.0f);
        }
        place.scale = std::clamp(scale, 0.5f, 2.0f);
    }
}

// The list is replaced, never merged: a file without the key leaves it empty.
void read_servers(const Section& s, std::vector<SavedServer>& servers)
{
    servers.clear();
    for (std::string_view piece : eng::split(s.get("servers"), ',', true)) {
        piece = eng::trim(piece);
        if (piece.empty()) continue;
        SavedServer server;
        // The first '@' divides the piece, so a name cannot hold one but an address may. A piece
        // without '@' serves as both name and address, "Home@" is dropped for want of an address,
        // and "@host" is kept with an empty name.
        size_t at = piece.find('@');
        if (at != std::string_view::npos) {
            server.name = eng::trim(piece.substr(0, at));
            server.address = eng::trim(piece.substr(at + 1));
        } else {
            server.name = piece;
            server.address = piece;
        }
        if (!server.address.empty()) servers.push_back(std::move(server));
    }
}

void read_bindings(const Section& s, Settings& settings)
{
    // An empty value, which a missing key gives too, and a name that is not known both keep the
    // present key. Only the word NONE, in any case, unbinds the action by storing 0.
    for (int i = 0; i < key_action_count; ++i) {
        std::string value =
            eng::to_upper(s.get(std::string("bind_") + std::string(Settings::key_action(i).key)));
        if (value.empty()) continue;
        if (value == "NONE") {
            settings.keys[i] = 0;
        } else if (int code = eng::input::parse_key_name(value)) {
            settings.keys[i] = code;
        }
    }
    read_bool(s, "pad", settings.pad);
    // Follows the same rules as the keys above. The "pad_" prefix is shared with settings such as
    // pad_look and pad_invert, so no action may have a key like "look" or "invert", or two
    // settings would use one line.
    for (int i = 0; i < key_action_count; ++i) {
        std::string value =
            eng::to_upper(s.get(std::string("pad_") + std::string(Settings::key_action(i).key)));
        if (value.empty()) continue;
        if (value == "NONE") {
            settings.pad_buttons[i] = 0;
        } else if (uint32_t bit = eng::input::parse_pad_button(value)) {
            settings.pad_buttons[i] = bit;
        }
    }
}

// A line the configuration text would refuse: a header without "]", or an
// entry without "=".
bool is_unreadable_line(std::string_view line)
{
    // Has to agree with what eng::ini::parse refuses. If a line that the parser rejects passes
    // here, the second attempt in load_text fails as well and nothing is loaded.
    line = eng::trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line.starts_with("//")) return false;
    if (line[0] == '[') return line.find(']') == std::string_view::npos;
    return line.find('=') == std::string_view::npos;
}

// The text with every refused line blanked, so that one stray line costs the
// player only itself and not, at the next save, the whole file.
std::string without_unreadable_lines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // The comparison includes the end of the text, so a last line without a line feed is copied
    // too. Text that does end in one gains a further empty line: "a=1\n" comes out as "a=1\n\n".
    // Since pos is set past end each time, the loop ends after that.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // A UTF-8 byte order mark is set aside for the test only, so that a first line starting
        // with '#' is still seen as a comment. The line itself is copied with its mark.
        if (!is_unreadable_line(pos == 0 && line.starts_with("\xEF\xBB\xBF") ? line.substr(3)
                                                                             : line))
            out.append(line);
        // Added for refused lines too, so the lines that follow keep their numbers.
        out.push_back('\n');
        pos = end + 1;
    }
    return out;
}

// [SECTION] Loading

void read_section(const Section& s, Settings& st)
{
    read_name(s, "renderer", st.renderer, 4, Settings::renderer_name);
    // Does not keep the earlier value as most settings do: anything but "borderless", a missing
    // key included, means windowed.
    st.display = eng::to_lower(s.get("display")) == "borderless";
    read_int(s, "width", st.width, 640, 7680);
    read_int(s, "height", st.height, 360, 4320);
    // Width and height count only as a pair. Clamped one by one they could form a size the file
    // never named, so if either is out of range both become 0: 1920 by 200 gives 0 by 0.
    st.full_width = read_int_or(s, "full_width", 0);
    st.full_height = read_int_or(s, "full_height", 0);
    if (st.full_width < 640 || st.full_width > 7680 || st.full_height < 360 ||
        st.full_height > 4320) {
        st.full_width = 0;
        st.full_height = 0;
    }
    read_name(s, "aspect", st.aspect, 6, [](int i) { return Settings::aspect_preset(i).name; });
    // Here too a missing or unknown word sets the value, to 0, which save_text writes as
    // "stretch".
    st.scaling = eng::to_lower(s.get("scaling")) == "bars" ? 1 : 0;
    read_bool(s, "vsync", st.vsync);
    read_int(s, "max_fps", st.max_fps, 30, 360);
    read_real(s, "brightness", st.brightness, 0.5f, 2.0f);
    read_real(s, "fov", st.fov, 60, 110);
    read_snapped(s, "antialiasing", st.antialiasing, {1, 2, 4, 8});
    read_snapped(s, "texture_filter", st.texture_filter, {1, 2, 4, 8, 16});

    read_bool(s, "bullet_marks", st.bullet_marks);
    read_bool(s, "spent_cases", st.spent_cases);
    read_bool(s, "blood", st.blood);
    read_bool(s, "impact_dust", st.impact_dust);
    read_bool(s, "step_effects", st.step_effects);
    read_name(s, "shadows", st.shadows, 3, Settings::shadow_name);
    read_bool(s, "sharp_ui", st.sharp_ui);
    read_bool(s, "hide_weapon", st.hide_weapon);
    read_bool(s, "auto_switch", st.auto_switch);
    read_bool(s, "always_run", st.always_run);
    read_bool(s, "scope_hold", st.scope_hold);
    read_real(s, "scope_speed", st.scope_speed, 0.2f, 3.0f);
    read_bool(s, "show_netgraph", st.show_netgraph);
    read_bool(s, "damage_numbers", st.damage_numbers);

    FidelityStyle& f = st.fidelity_style;
    read_bool(s, "fidelity", st.fidelity);
    read_bool(s, "fidelity_found", st.fidelity_found);
    // Must follow both reads. save_text writes the fidelity keys only when fidelity_found is set,
    // so without this a file that turns fidelity on but lacks the other key would lose the whole
    // block at the next save.
    if (st.fidelity) st.fidelity_found = true;
    read_int(s, "fidelity_shade", f.shade, 0, 3);
    read_real(s, "fidelity_shade_strength", f.shade_strength, 0, 1.5f);
    read_real(s, "fidelity_shade_radius", f.shade_radius, 16, 160);
    read_bool(s, "fidelity_glow", f.glow);
    read_real(s, "fidelity_glow_strength", f.glow_strength, 0, 1);
    read_real(s, "fidelity_glow_threshold", f.glow_threshold, 0.4f, 1.2f);
    read_bool(s, "fidelity_shafts", f.shafts);
    read_real(s, "fidelity_shafts_strength", f.shafts_strength, 0, 1.5f);
    read_bool(s, "fidelity_lights", f.lights);
    read_real(s, "fidelity_lights_strength", f.lights_strength, 0, 2);
    read_real(s, "fidelity_shine", f.shine, 0, 2);
    read_bool(s, "fidelity_coronas", f.coronas);
    read_bool(s, "fidelity_reflections", f.reflections);
    read_bool(s, "fidelity_water", f.water);
    read_bool(s, "fidelity_clouds", f.clouds);
    read_bool(s, "fidelity_sun", f.sun);
    read_real(s, "fidelity_corona", f.corona, 0, 1.5f);
    read_int(s, "fidelity_curve", f.curve, 0, 2);
    read_real(s, "fidelity_exposure", f.exposure, 0.5f, 2);
    read_real(s, "fidelity_saturation", f.saturation, 0, 2);
    read_real(s, "fidelity_contrast", f.contrast, 0.5f, 1.5f);
    read_real(s, "fidelity_sharpen", f.sharpen, 0, 1);
    read_real(s, "fidelity_vignette", f.vignette, 0, 1);
    read_bool(s, "fidelity_dither", f.dither);
    read_bool(s, "fidelity_smooth_edges", f.smooth_edges);
    read_real(s, "fidelity_render_scale", f.render_scale, 0.5f, 2);

    read_real(s, "sensitivity", st.sensitivity, 0.05f, 10);
    read_bool(s, "invert_mouse", st.invert_mouse);
    read_real(s, "master_volume", st.master_volume, 0, 1);
    read_real(s, "effects_volume", st.effects_volume, 0, 1);
    read_real(s, "music_volume", st.music_volume, 0, 1);
    read_real(s, "ui_volume", st.ui_volume, 0, 1);
    read_bool(s, "lobby_music", st.lobby_music);
    read_bool(s, "global_chat", st.global_chat);
    read_bool(s, "room_invites", st.room_invites);
    read_name(s, "radio_voice", st.radio_voice, 4, Settings::language_name);
    // Each macro is assigned on every load, whether or not its key is in the file.
    for (int d = 0; d < macro_count; ++d)
        st.macros[d] = s.get_string(eng::format("macro_%d", d));
    read_bool(s, "show_fps", st.show_fps);
    read_crosshair(s, st.crosshair);

    read_bindings(s, st);
    read_real(s, "pad_look", st.pad_look, 0.2f, 3.0f);
    read_real(s, "pad_look_vertical", st.pad_look_vertical, 0.3f, 1.5f);
    read_bool(s, "pad_invert", st.pad_invert);
    std::string curve = eng::to_lower(s.get("pad_curve"));
    // A missing key keeps the present curve, "linear" turns it off, and any other word turns it
    // on.
    if (!curve.empty()) st.pad_curve = curve != "linear";
    read_real(s, "pad_dead_move", st.pad_dead_move, 0, 0.4f);
    read_real(s, "pad_dead_look", st.pad_dead_look, 0, 0.4f);
    read_bool(s, "pad_swap_sticks", st.pad_swap_sticks);
    read_bool(s, "pad_vibration", st.pad_vibration);
    read_bool(s, "touch_controls", st.touch_controls);
    read_real(s, "touch_size", st.touch_size, 0.7f, 1.4f);
    read_real(s, "touch_look", st.touch_look, 0.3f, 3.0f);
    read_real(s, "touch_opacity", st.touch_opacity, 0.2f, 1.0f);
    read_bool(s, "touch_left_fire", st.touch_left_fire);
    read_touch_layout(s, st.touch_layout);

    read_view_framing(s, st);

    read_bool(s, "remember", st.remember);
    st.account = s.get_string("account");
    read_servers(s, st.servers);
    st.last_server = s.get_string("last_server");
    st.quas = s.get_string("quas");
    read_int(s, "download_ask_mb", st.download_ask_mb, 0, 50);
    read_int(s, "cache_mb", st.cache_mb, 50, 8192);
    Settings::read_id_list(s, "favourites", st.favourites);
    Settings::read_id_list(s, "recent", st.recent);
    st.data = s.get_string("data");
    // save_text omits this key while it equals the default, so the fallback here must be the same
    // constant.
    st.autotest_password = s.get_string("autotest_password", default_autotest_password);
}

// [SECTION] Saving

std::string real_text(const char* format, float v)
{
    // Expects a format with exactly one floating-point directive. Digits it cuts off are gone at
    // the next load: 1.234 through "%.2f" comes back as 1.23.
    return eng::format(format, double(v));
}
std::string bool_text(bool v)
{
    return v ? "true" : "false";
}
std::string int_text(int v)
{
    return eng::format("%d", v);
}

// The blank after each comma is trimmed again by read_id_list. The cast makes the argument fit
// "%llu" on platforms where uint64_t is another type.
std::string join_ids(const std::vector<uint64_t>& list)
{
    std::string out;
    for (uint64_t id : list) {
        if (!out.empty()) out.append(", ");
        out.append(eng::format("%llu", static_cast<unsigned long long>(id)));
    }
    return out;
}

} // namespace

// Replaces the list, keeping the file's order and any repeated ids. Once id_list_limit ids have
// been accepted the rest is ignored, so the earliest ones survive.
void Settings::read_id_list(const Section& section, std::string_view key,
                            std::vector<uint64_t>& list)
{
    list.clear();
    for (std::string_view piece : eng::split(section.get(key), ',', true)) {
        if (list.size() >= id_list_limit) break;
        // strtoull needs terminated text, which a view into the middle of the value does not give.
        std::string digits(eng::trim(piece));
        uint64_t id = strtoull(digits.c_str(), nullptr, 10);
        // strtoull returns 0 when it finds no digits, so one test drops both unreadable pieces and
        // a written 0. Neither counts towards the limit.
        if (id != 0) list.push_back(id);
    }
}

// Appends and does not look for an entry with the same key, so calling it twice for one key writes
// two lines.
void Settings::write_id_list(eng::ini::Document& document, std::string_view key,
                             const std::vector<uint64_t>& list)
{
    document.section("").entries.emplace_back(std::string(key), join_ids(list));
}

// settings should already hold usable values, because when no text can be read it is left exactly
// as it was.
void Settings::load(Settings& settings)
{
    std::optional<std::string> text = eng::fs::read_text(path());
    if (!text) return; // a first run has no file
    load_text(settings, *text);
}

void Settings::load_text(Settings& settings, std::string_view text)
{
    eng::ini::Document doc;
    std::string error;
    // The untouched text is tried first, and the cleaned copy is made only when that is refused.
    // The log thus names the original complaint, and the keys on the remaining lines can still
    // load. If the second attempt fails too, settings has not been touched.
    if (!eng::ini::parse(text, doc, &error)) {
        eng::log_message(2, "settings.cfg: %s", error.c_str());
        if (!eng::ini::parse(without_unreadable_lines(text), doc)) return;
    }
    // Only the unnamed leading section is read, so a key placed below a "[name]" line has no
    // effect.
    read_section(doc.root(), settings);
}

std::string Settings::save_text(const Settings& st)
{
    eng::ini::Document doc;
    // put keeps a reference to this section, and adding another to doc.sections could move it.
    // Every key belongs in this one section anyway, as load_text reads no other.
    Section& root = doc.sections.emplace_back();
    // Entries are appended as they come, so the order of the calls is the order of the lines in
    // the file.
    auto put = [&root](std::string_view key, std::string value) {
        root.entries.emplace_back(std::string(key), std::move(value));
    };
    put("renderer", std::string(renderer_name(st.renderer)));
    put("display", st.display ? "borderless" : "windowed");
    put("width", int_text(st.width));
    put("height", int_text(st.height));
    put("full_width", int_text(st.full_width));
    put("full_height", int_text(st.full_height));
    put("aspect", std::string(aspect_preset(st.aspect).name));
    put("scaling", st.scaling == 1 ? "bars" : "stretch");
    put("vsync", bool_text(st.vsync));
    put("max_fps", int_text(st.max_fps));
    put("brightness", real_text("%.2f", st.brightness));
    // Written as a whole number: 72.6 is saved as 73.
    put("fov", real_text("%.0f", st.fov));
    put("antialiasing", int_text(st.antialiasing));
    put("texture_filter", int_text(st.texture_filter));
    put("bullet_marks", bool_text(st.bullet_marks));
    put("spent_cases", bool_text(st.spent_cases));
    put("blood", bool_text(st.blood));
    put("impact_dust", bool_text(st.impact_dust));
    put("step_effects", bool_text(st.step_effects));
    put("shadows", std::string(shadow_name(st.shadows)));
    put("sharp_ui", bool_text(st.sharp_ui));
    put("hide_weapon", bool_text(st.hide_weapon));
    put("auto_switch", bool_text(st.auto_switch));
    put("always_run", bool_text(st.always_run));
    put("scope_hold", bool_text(st.scope_hold));
    put("scope_speed", real_text("%.2f", st.scope_speed));
    put("show_netgraph", bool_text(st.show_netgraph));
    put("damage_numbers", bool_text(st.damage_numbers));
    put("radio_voice", std::string(language_name(st.radio_voice)));

    // Until fidelity_found is set the file does not mention these keys at all, and changes made to
    // the style before then are not saved.
    if (st.fidelity_found) {
        const FidelityStyle& f = st.fidelity_style;
        put("fidelity", bool_text(st.fidelity));
        put("fidelity_found", "true");
        put("fidelity_shade", int_text(f.shade));
        put("fidelity_shade_strength", real_text("%.2f", f.shade_strength));
        put("fidelity_shade_radius", real_text("%.2f", f.shade_radius));
        put("fidelity_glow", bool_text(f.glow));
        put("fidelity_glow_strength", real_text("%.2f", f.glow_strength));
        put("fidelity_glow_threshold", real_text("%.2f", f.glow_threshold));
        put("fidelity_shafts", bool_text(f.shafts));
        put("fidelity_shafts_strength", real_text("%.2f", f.shafts_strength));
        put("fidelity_lights", bool_text(f.lights));
        put("fidelity_lights_strength", real_text("%.2f", f.lights_strength));
        put("fidelity_shine", real_text("%.2f", f.shine));
        put("fidelity_coronas", bool_text(f.coronas));
        put("fidelity_reflections", bool_text(f.reflections));
        put("fidelity_water", bool_text(f.water));
        put("fidelity_clouds", bool_text(f.clouds));
        put("fidelity_sun", bool_text(f.sun));
        put("fidelity_corona", real_text("%.2f", f.corona));
        put("fidelity_curve", int_text(f.curve));
        put("fidelity_exposure", real_text("%.2f", f.exposure));
        put("fidelity_saturation", real_text("%.2f", f.saturation));
        put("fidelity_contrast", real_text("%.2f", f.contrast));
        put("fidelity_sharpen", real_text("%.2f", f.sharpen));
        put("fidelity_vignette", real_text("%.2f", f.vignette));
        put("fidelity_dither", bool_text(f.dither));
        put("fidelity_smooth_edges", bool_text(f.smooth_edges));
        put("fidelity_render_scale", real_text("%.2f", f.render_scale));
    }

    put("sensitivity", real_text("%.2f", st.sensitivity));
    put("invert_mouse", bool_text(st.invert_mouse));
    put("master_volume", real_text("%.2f", st.master_volume));
    put("effects_volume", real_text("%.2f", st.effects_volume));
    put("music_volume", real_text("%.2f", st.music_volume));
    put("ui_volume", real_text("%.2f", st.ui_volume));
    put("lobby_music", bool_text(st.lobby_music));
    put("global_chat", bool_text(st.global_chat));
    put("room_invites", bool_text(st.room_invites));
    for (int i = 1; i <= macro_count; ++i) {
        int d = i % macro_count; // 1 to 9, then 0, as the digits lie on the keyboard
        if (!st.macros[d].empty()) put(eng::format("macro_%d", d), st.macros[d]);
    }
    put("show_fps", bool_text(st.show_fps));
    const Crosshair& c = st.crosshair;
    // Switches are written as 1 or 0 because the reader's 'i' fields take no words. Adding,
    // removing or moving a number here needs the same change to the pattern and indices in
    // read_crosshair, or the line is rejected or read into the wrong members.
    put("crosshair",
        eng::format("%d %d %.1f %.1f %.1f %d %.1f %d %.1f %d %d %d %d %d %d", c.lines ? 1 : 0,
                    c.top_line ? 1 : 0, double(c.length), double(c.thickness), double(c.gap),
                    c.dot ? 1 : 0, double(c.dot_size), c.ring ? 1 : 0, double(c.ring_radius),
                    c.outline ? 1 : 0, c.follow_spread ? 1 : 0, c.red, c.green, c.blue, c.alpha));
    // An unbound action is written out as NONE. Were it left out, the next load would keep the key
    // already in the record and the action would be bound again.
    for (int i = 0; i < key_action_count; ++i)
        put(std::string("bind_") + std::string(key_action(i).key),
            st.keys[i] ? eng::input::key_name(st.keys[i]) : "NONE");
    put("pad", bool_text(st.pad));
    for (int i = 0; i < key_action_count; ++i) {
        // A value without a button name is written as NONE too, and so loads as 0.
        std::string_view name = eng::input::pad_button_name(st.pad_buttons[i]);
        put(std::string("pad_") + std::string(key_action(i).key),
            name.empty() ? "NONE" : std::string(name));
    }
    put("pad_look", real_text("%.2f", st.pad_look));
    put("pad_look_vertical", real_text("%.2f", st.pad_look_vertical));
    put("pad_invert", bool_text(st.pad_invert));
    put("pad_curve", st.pad_curve ? "smooth" : "linear");
    put("pad_dead_move", real_text("%.2f", st.pad_dead_move));
    put("pad_dead_look", real_text("%.2f", st.pad_dead_look));
    put("pad_swap_sticks", bool_text(st.pad_swap_sticks));
    put("pad_vibration", bool_text(st.pad_vibration));
    put("touch_controls", bool_text(st.touch_controls));
    put("touch_size", real_text("%.2f", st.touch_size));
    put("touch_look", real_text("%.2f", st.touch_look));
    put("touch_opacity", real_text("%.2f", st.touch_opacity));
    put("touch_left_fire", bool_text(st.touch_left_fire));

    std::string layout;
    for (int i = 0; i < touch_control_count; ++i) {
        const TouchPlace& t = st.touch_layout[i];
        bool placed = t.x >= 0 && t.y >= 0;
        // read_touch_layout gives TouchPlace{} to every control missing from the list, so what is
        // skipped here must be that same default. If the default changes, this test has to change
        // with it.
        if (!placed && t.scale == 1.0f) continue;
        if (!layout.empty()) layout.append(", ");
        std::string key(touch_control_key(i));
        // A control that was resized but not moved keeps its entry, with -1.0000 for both
        // coordinates, which the reader takes as unplaced.
        layout.append(eng::format("%s:%.4f:%.4f:%.2f", key.c_str(), placed ? double(t.x) : -1.0,
                                  placed ? double(t.y) : -1.0, double(t.scale)));
    }
    put("touch_layout", layout);

    put("viewmodel_fov", real_text("%.1f", st.viewmodel_fov));
    // read_view_framing ignores the angle above and all the class lines below unless it finds
    // exactly this number. A change to their meaning needs a new number in both places.
    put("view_framing", "2");
    for (int i = 0; i < weapon_class_count; ++i) {
        const ViewFraming& v = st.view_framings[i];
        // The order is that of the reader's "fffffi", with own_framing last as the number it
        // treats as optional.
        put(std::string("view_") + std::string(weapon_class_name(i)),
            eng::format("%.1f %.1f %.1f %.3f %.3f %d", double(v.arm_length),
                        double(v.gun_below_eye), double(v.gun_right_of_eye), double(v.yaw),
                        double(v.pitch), v.own_framing ? 1 : 0));
    }

    put("remember", bool_text(st.remember));
    // With remember off the key is written empty, so the name is gone after the next load, though
    // the record in memory still has it.
    put("account", st.remember ? st.account : std::string());
    std::string servers;
    for (const SavedServer& server : st.servers) {
        if (!servers.empty()) servers.append(", ");
        // The '@' is written even for an empty name: "@host" reads back without a name, while a
        // bare "host" would take its address as one.
        servers.append(server.name).append("@").append(server.address);
    }
    put("servers", servers);
    put("last_server", st.last_server);
    if (!st.quas.empty()) put("quas", st.quas);
    put("download_ask_mb", int_text(st.download_ask_mb));
    put("cache_mb", int_text(st.cache_mb));
    write_id_list(doc, "favourites", st.favourites);
    write_id_list(doc, "recent", st.recent);
    if (!st.data.empty()) put("data", st.data);
    if (st.autotest_password != default_autotest_password)
        put("autotest_password", st.autotest_password);

    return std::string(file_header) + eng::ini::write(doc);
}

// The text comes from the record alone, so comments and unknown keys that a player added to the
// file by hand are lost here. The result is that of the write, and a caller that drops it will not
// learn of a failure.
bool Settings::save(const Settings& settings)
{
    return eng::fs::write_text_atomic(path(), save_text(settings));
}

// [SECTION] The path

void Settings::set_path(const std::string& p)
{
    // Stored as given, without a check. An empty string brings back the default place.
    g_path = p;
}

std::string Settings::path()
{
    if (!g_path.empty()) return g_path;
    return eng::fs::exe_dir() + "/settings.cfg";
}

} // namespace tln
