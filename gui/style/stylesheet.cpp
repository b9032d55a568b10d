// [SECTION] Parser
// [SECTION] Declarations
// [SECTION] Loading and watching
// [SECTION] Scopes
//
// The grammar, white space and /* comments */ allowed between any tokens:
//     sheet    := { selector "{" { property ":" value [";"] } "}" }
//     selector := 1..63 of letters, digits, "-", "_", ":"
//     property := 1..63 of letters, digits, "-", "_"
//     value    := "$" name | "#" hex{3,6,8} | number ["%" | "px"]
//               | ("lighten" | "darken") "(" value "," value ")"
#include "gui/style/stylesheet.h"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "eng/files.h"
#include "gui/style/theme_switch.h"
#include "gui/watched_file.h"

namespace TlnGui {

namespace {

// [SECTION] Parser

constexpr int max_variables = 64;
constexpr int max_nesting = 256;
// Far beyond any hand-written sheet; a larger file is not read at all.
constexpr size_t file_bound = 1024 * 1024;

char error_text[160];

enum ValueKind { KindNone = 0, KindColour = 1, KindNumber = 2 };

struct Value {
    ValueKind kind = KindNone;
    ImVec4 colour = ImVec4(0, 0, 0, 1);
    float number = 0.0f;
    bool percent = false;
};

struct Variable {
    char name[64];
    Value value;
};

struct Sheet {
    ImVec4 roles[ThemeRoleCount];
    bool role_set[ThemeRoleCount] = {};
    float frame_rounding = 0.0f;
    bool frame_rounding_set = false;
    float window_rounding = 0.0f;
    bool window_rounding_set = false;
};

bool is_letter_or_digit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_name_char(char c)
{
    return is_letter_or_digit(c) || c == '-' || c == '_';
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What strtof could take of a number: it never reads past the first byte
// outside these, so copying only them keeps every read short.
bool is_number_char(char c)
{
    return is_letter_or_digit(c) || c == '.' || c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
}

// NaN (an amount of "nan" is a number to strtof) lands on 0 too: a colour
// channel never leaves [0, 1].
float unit(float v)
{
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

struct Parser {
    const char* p;
    const char* end;
    int line = 1;
    bool failed = false;
    int depth = 0;
    char selector[64] = {};
    char property[64] = {};
    Variable variables[max_variables];
    int variable_count = 0;
    Sheet sheet;

    Parser(const char* text, size_t length) : p(text), end(text + length) {}

    bool fail(const char* what)
    {
        if (!failed) std::snprintf(error_text, sizeof error_text, "line %d: %s", line, what);
        failed = true;
        return false;
    }

    void skip_space()
    {
        while (p < end) {
            const char c = *p;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                if (c == '\n') ++line;
                ++p;
            } else if (c == '/' && end - p >= 2 && p[1] == '*') {
                p += 2;
                while (p < end && !(*p == '*' && end - p >= 2 && p[1] == '/')) {
                    if (*p == '\n') ++line;
                    ++p;
                }
                p = p < end ? p + 2 : end;
            } else {
                return;
            }
        }
    }

    // Up to 63 name characters (":" too for a selector); the rest of a
    // longer run is left for the next token.
    size_t read_name(char* out, bool colon)
    {
        size_t n = 0;
        while (p < end && n < 63 && (is_name_char(*p) || (colon && *p == ':'))) out[n++] = *p++;
        out[n] = 0;
        return n;
    }

    const Variable* find_variable(const char* name) const
    {
        for (int i = 0; i < variable_count; ++i)
            if (std::strcmp(variables[i].name, name) == 0) return &variables[i];
        return nullptr;
    }

    void define_variable(const char* name, const Value& v)
    {
        for (int i = 0; i < variable_count; ++i)
            if (std::strcmp(variables[i].name, name) == 0) {
                variables[i].value = v;
                return;
            }
        if (variable_count == max_variables) return;
        Variable& var = variables[variable_count++];
        std::memcpy(var.name, name, std::strlen(name) + 1);
        var.value = v;
    }

    bool hex_colour(Value& out)
    {
        const char* digits = p;
        while (p < end && hex_digit(*p) >= 0) ++p;
        const size_t n = size_t(p - digits);
        int byte[4] = {0, 0, 0, 255};
        if (n == 3) {
            for (int i = 0; i < 3; ++i) byte[i] = hex_digit(digits[i]) * 17;
        } else if (n == 6 || n == 8) {
            for (size_t i = 0; i < n / 2; ++i) byte[i] = hex_digit(digits[2 * i]) * 16 + hex_digit(digits[2 * i + 1]);
        } else {
            return fail("invalid hex color");
        }
        out.kind = KindColour;
        out.colour = ImVec4(float(byte[0]) / 255.0f, float(byte[1]) / 255.0f, float(byte[2]) / 255.0f,
                            float(byte[3]) / 255.0f);
        return true;
    }

    bool number(Value& out)
    {
        char buffer[256];
        size_t n = 0;
        while (p + n < end && n < sizeof buffer - 1 && is_number_char(p[n])) {
            buffer[n] = p[n];
            ++n;
        }
        buffer[n] = 0;
        char* stop = nullptr;
        const float f = std::strtof(buffer, &stop);
        if (stop == buffer) return fail("expected a value");
        p += stop - buffer;
        out.kind = KindNumber;
        out.number = f;
        if (p < end && *p == '%') {
            ++p;
            out.percent = true;
        } else if (end - p >= 2 && p[0] == 'p' && p[1] == 'x') {
            p += 2;
        }
        return true;
    }

    bool expect(char c, const char* what)
    {
        skip_space();
        if (p == end || *p != c) return fail(what);
        ++p;
        return true;
    }

    bool function(bool lighten, Value& out)
    {
        p += lighten ? 7 : 6;
        Value colour, amount;
        if (!expect('(', "expected '(' after function") || !value(colour) ||
            !expect(',', "expected ',' in function") || !value(amount) ||
            !expect(')', "expected ')' after function"))
            return false;
        if (colour.kind != KindColour) return fail("function expects a color");
        float d = amount.percent ? amount.number / 100.0f : amount.number;
        if (!lighten) d = -d;
        out.kind = KindColour;
        out.colour = ImVec4(unit(colour.colour.x + d), unit(colour.colour.y + d), unit(colour.colour.z + d),
                            colour.colour.w);
        return true;
    }

    bool value(Value& out)
    {
        skip_space();
        if (p == end) return fail("unexpected end of value");
        if (depth == max_nesting) return fail("nesting too deep");
        ++depth;
        bool ok;
        if (*p == '$') {
            ++p;
            char name[64];
            read_name(name, false);
            const Variable* var = find_variable(name);
            ok = var ? (out = var->value, true) : fail("unknown variable");
        } else if (*p == '#') {
            ++p;
            ok = hex_colour(out);
        } else if (end - p >= 7 && std::strncmp(p, "lighten", 7) == 0) {
            ok = function(true, out);
        } else if (end - p >= 7 && std::strncmp(p, "darken", 6) == 0) {
            ok = function(false, out);
        } else {
            ok = number(out);
        }
        --depth;
        return ok;
    }

    // [SECTION] Declarations

    void set_role(ThemeRole role, const Value& v)
    {
        if (v.kind != KindColour) return;
        sheet.roles[role] = v.colour;
        sheet.role_set[role] = true;
    }

    void apply(const Value& v)
    {
        // The semantic colour names and their roles.
        static const struct {
            const char* name;
            ThemeRole role;
        } root_roles[] = {
            {"background", ThemeRoleBackground}, {"surface", ThemeRoleSurface},
            {"border", ThemeRoleBorder},         {"primary", ThemeRolePrimary},
            {"secondary", ThemeRoleSecondary},   {"text", ThemeRoleText},
            {"text-primary", ThemeRoleText},     {"text-dim", ThemeRoleTextDim},
            {"error", ThemeRoleError},           {"warning", ThemeRoleWarning},
            {"success", ThemeRoleSuccess},       {"info", ThemeRoleInfo},
            {"overlay", ThemeRoleOverlay},
        };
        const bool is_number = v.kind == KindNumber;
        auto is = [this](const char* a, const char* b) {
            return std::strcmp(selector, a) == 0 && std::strcmp(property, b) == 0;
        };
        if (std::strcmp(selector, ":root") == 0) {
            define_variable(property, v);
            for (const auto& r : root_roles)
                if (std::strcmp(property, r.name) == 0) set_role(r.role, v);
            if (is_number && (std::strcmp(property, "radius") == 0 || std::strcmp(property, "rounding") == 0)) {
                sheet.frame_rounding = v.number;
                sheet.frame_rounding_set = true;
            }
        } else if (is("Button", "background")) {
            set_role(ThemeRolePrimary, v);
        } else if (is("Button", "rounding") && is_number) {
            sheet.frame_rounding = v.number;
            sheet.frame_rounding_set = true;
        } else if (is("Button:hover", "background")) {
            set_role(ThemeRoleSecondary, v);
        } else if (is("Window", "background")) {
            set_role(ThemeRoleBackground, v);
        } else if (is("Window", "border")) {
            set_role(ThemeRoleBorder, v);
        } else if (is("Window", "rounding") && is_number) {
            sheet.window_rounding = v.number;
            sheet.window_rounding_set = true;
        } else if (is("Text", "color")) {
            set_role(ThemeRoleText, v);
        }
    }

    bool block()
    {
        for (;;) {
            skip_space();
            if (p == end) return fail("unterminated block");
            if (*p == '}') {
                ++p;
                return true;
            }
            if (read_name(property, false) == 0) return fail("expected a property");
            Value v;
            if (!expect(':', "expected ':'") || !value(v)) return false;
            apply(v);
            skip_space();
            if (p < end && *p == ';') ++p;
        }
    }

    bool parse()
    {
        for (;;) {
            skip_space();
            if (p == end) return true;
            if (read_name(selector, true) == 0) return fail("expected a selector");
            if (!expect('{', "expected '{'") || !block()) return false;
        }
    }
};

// [SECTION] Loading and watching

WatchedFile& sheet_watch()
{
    static WatchedFile w;
    return w;
}

void apply_sheet(const Sheet& sheet, float milliseconds)
{
    ThemeSeed seed = ThemeSeedFromStyle();
    for (int r = 0; r < ThemeRoleCount; ++r)
        if (sheet.role_set[r]) seed.Colors[r] = sheet.roles[r];
    // Set before the switch, so that an animated one carries them in both
    // its ends: they hold from its start to its end.
    ImGuiStyle& style = ImGui::GetStyle();
    if (sheet.frame_rounding_set && sheet.frame_rounding >= 0.0f) style.FrameRounding = sheet.frame_rounding;
    if (sheet.window_rounding_set && sheet.window_rounding >= 0.0f) style.WindowRounding = sheet.window_rounding;
    if (milliseconds > 0.0f)
        TransitionToThemeSeed(seed, milliseconds);
    else
        ApplyThemeSeed(seed);
}

// [SECTION] Scopes

struct ScopeStack {
    int counts[16] = {};
    int depth = 0;
    int refused = 0; // pushes past the 16th, popped first
};

ScopeStack& scopes()
{
    static ScopeStack s;
    return s;
}

} // namespace

StylesheetResult LoadStylesheet(const char* text, size_t length, float milliseconds)
{
    if (!text) return {"null stylesheet text", false};
    Parser parser(text, length);
    if (!parser.parse()) return {error_text, false};
    apply_sheet(parser.sheet, milliseconds);
    return {error_text, true};
}

StylesheetResult LoadStylesheetFile(const char* path, float milliseconds)
{
    std::optional<std::string> text;
    if (path) text = eng::fs::read_text_bounded(path, file_bound);
    if (!text) return {"could not open stylesheet file", false};
    return LoadStylesheet(text->data(), text->size(), milliseconds);
}

void WatchStylesheet(const char* path)
{
    sheet_watch().Watch(path);
}

void PollStylesheet(float milliseconds)
{
    WatchedFile& watch = sheet_watch();
    if (!watch.Changed()) return;
    LoadStylesheetFile(watch.Path.c_str(), milliseconds);
}

int PushStylesheetScope(const char* selector)
{
    ScopeStack& s = scopes();
    if (s.depth == int(sizeof s.counts / sizeof s.counts[0])) {
        ++s.refused;
        return -1;
    }
    const ThemeSeed seed = ThemeSeedFromStyle();
    int pushed = 0;
    if (selector && std::strcmp(selector, "Button") == 0) {
        ImGui::PushStyleColor(ImGuiCol_Button, seed.Colors[ThemeRolePrimary]);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, seed.Colors[ThemeRoleSecondary]);
        pushed = 2;
    } else if (selector && std::strcmp(selector, "Window") == 0) {
        ImGui::PushStyleColor(ImGuiCol_WindowBg, seed.Colors[ThemeRoleBackground]);
        pushed = 1;
    } else if (selector && std::strcmp(selector, "Text") == 0) {
        ImGui::PushStyleColor(ImGuiCol_Text, seed.Colors[ThemeRoleText]);
        pushed = 1;
    }
    s.counts[s.depth] = pushed;
    return s.depth++;
}

void PopStylesheetScope()
{
    ScopeStack& s = scopes();
    if (s.refused > 0) {
        --s.refused;
        return;
    }
    if (s.depth == 0) return;
    ImGui::PopStyleColor(s.counts[--s.depth]);
}

} // namespace TlnGui
