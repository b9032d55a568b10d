#include "gui/style/file.h"

#include <imgui.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "eng/files.h"
#include "gui/style/themes.h"

namespace TlnGui {

namespace {

enum KeyKind { Float, Pair, Int, Bool };

struct StyleKey {
    const char* Name;
    KeyKind Kind;
    size_t Offset;
};

// File order, which is not the record's: the font size and scale come last.
const StyleKey style_keys[] = {
    {"Alpha", Float, offsetof(ImGuiStyle, Alpha)},
    {"DisabledAlpha", Float, offsetof(ImGuiStyle, DisabledAlpha)},
    {"WindowPadding", Pair, offsetof(ImGuiStyle, WindowPadding)},
    {"WindowRounding", Float, offsetof(ImGuiStyle, WindowRounding)},
    {"WindowBorderSize", Float, offsetof(ImGuiStyle, WindowBorderSize)},
    {"WindowBorderHoverPadding", Float, offsetof(ImGuiStyle, WindowBorderHoverPadding)},
    {"WindowMinSize", Pair, offsetof(ImGuiStyle, WindowMinSize)},
    {"WindowTitleAlign", Pair, offsetof(ImGuiStyle, WindowTitleAlign)},
    {"WindowMenuButtonPosition", Int, offsetof(ImGuiStyle, WindowMenuButtonPosition)},
    {"ChildRounding", Float, offsetof(ImGuiStyle, ChildRounding)},
    {"ChildBorderSize", Float, offsetof(ImGuiStyle, ChildBorderSize)},
    {"PopupRounding", Float, offsetof(ImGuiStyle, PopupRounding)},
    {"PopupBorderSize", Float, offsetof(ImGuiStyle, PopupBorderSize)},
    {"FramePadding", Pair, offsetof(ImGuiStyle, FramePadding)},
    {"FrameRounding", Float, offsetof(ImGuiStyle, FrameRounding)},
    {"FrameBorderSize", Float, offsetof(ImGuiStyle, FrameBorderSize)},
    {"ItemSpacing", Pair, offsetof(ImGuiStyle, ItemSpacing)},
    {"ItemInnerSpacing", Pair, offsetof(ImGuiStyle, ItemInnerSpacing)},
    {"CellPadding", Pair, offsetof(ImGuiStyle, CellPadding)},
    {"TouchExtraPadding", Pair, offsetof(ImGuiStyle, TouchExtraPadding)},
    {"IndentSpacing", Float, offsetof(ImGuiStyle, IndentSpacing)},
    {"ColumnsMinSpacing", Float, offsetof(ImGuiStyle, ColumnsMinSpacing)},
    {"ScrollbarSize", Float, offsetof(ImGuiStyle, ScrollbarSize)},
    {"ScrollbarRounding", Float, offsetof(ImGuiStyle, ScrollbarRounding)},
    {"ScrollbarPadding", Float, offsetof(ImGuiStyle, ScrollbarPadding)},
    {"GrabMinSize", Float, offsetof(ImGuiStyle, GrabMinSize)},
    {"GrabRounding", Float, offsetof(ImGuiStyle, GrabRounding)},
    {"LogSliderDeadzone", Float, offsetof(ImGuiStyle, LogSliderDeadzone)},
    {"ImageRounding", Float, offsetof(ImGuiStyle, ImageRounding)},
    {"ImageBorderSize", Float, offsetof(ImGuiStyle, ImageBorderSize)},
    {"TabRounding", Float, offsetof(ImGuiStyle, TabRounding)},
    {"TabBorderSize", Float, offsetof(ImGuiStyle, TabBorderSize)},
    {"TabMinWidthBase", Float, offsetof(ImGuiStyle, TabMinWidthBase)},
    {"TabMinWidthShrink", Float, offsetof(ImGuiStyle, TabMinWidthShrink)},
    {"TabCloseButtonMinWidthSelected", Float, offsetof(ImGuiStyle, TabCloseButtonMinWidthSelected)},
    {"TabCloseButtonMinWidthUnselected", Float, offsetof(ImGuiStyle, TabCloseButtonMinWidthUnselected)},
    {"TabBarBorderSize", Float, offsetof(ImGuiStyle, TabBarBorderSize)},
    {"TabBarOverlineSize", Float, offsetof(ImGuiStyle, TabBarOverlineSize)},
    {"TableAngledHeadersAngle", Float, offsetof(ImGuiStyle, TableAngledHeadersAngle)},
    {"TableAngledHeadersTextAlign", Pair, offsetof(ImGuiStyle, TableAngledHeadersTextAlign)},
    {"TreeLinesFlags", Int, offsetof(ImGuiStyle, TreeLinesFlags)},
    {"TreeLinesSize", Float, offsetof(ImGuiStyle, TreeLinesSize)},
    {"TreeLinesRounding", Float, offsetof(ImGuiStyle, TreeLinesRounding)},
    {"DragDropTargetRounding", Float, offsetof(ImGuiStyle, DragDropTargetRounding)},
    {"DragDropTargetBorderSize", Float, offsetof(ImGuiStyle, DragDropTargetBorderSize)},
    {"DragDropTargetPadding", Float, offsetof(ImGuiStyle, DragDropTargetPadding)},
    {"ColorMarkerSize", Float, offsetof(ImGuiStyle, ColorMarkerSize)},
    {"ColorButtonPosition", Int, offsetof(ImGuiStyle, ColorButtonPosition)},
    {"ButtonTextAlign", Pair, offsetof(ImGuiStyle, ButtonTextAlign)},
    {"SelectableTextAlign", Pair, offsetof(ImGuiStyle, SelectableTextAlign)},
    {"InputTextCursorSize", Float, offsetof(ImGuiStyle, InputTextCursorSize)},
    {"SeparatorSize", Float, offsetof(ImGuiStyle, SeparatorSize)},
    {"SeparatorTextBorderSize", Float, offsetof(ImGuiStyle, SeparatorTextBorderSize)},
    {"SeparatorTextAlign", Pair, offsetof(ImGuiStyle, SeparatorTextAlign)},
    {"SeparatorTextPadding", Pair, offsetof(ImGuiStyle, SeparatorTextPadding)},
    {"DisplayWindowPadding", Pair, offsetof(ImGuiStyle, DisplayWindowPadding)},
    {"DisplaySafeAreaPadding", Pair, offsetof(ImGuiStyle, DisplaySafeAreaPadding)},
    {"MouseCursorScale", Float, offsetof(ImGuiStyle, MouseCursorScale)},
    {"AntiAliasedLines", Bool, offsetof(ImGuiStyle, AntiAliasedLines)},
    {"AntiAliasedLinesUseTex", Bool, offsetof(ImGuiStyle, AntiAliasedLinesUseTex)},
    {"AntiAliasedFill", Bool, offsetof(ImGuiStyle, AntiAliasedFill)},
    {"CurveTessellationTol", Float, offsetof(ImGuiStyle, CurveTessellationTol)},
    {"CircleTessellationMaxError", Float, offsetof(ImGuiStyle, CircleTessellationMaxError)},
    {"HoverStationaryDelay", Float, offsetof(ImGuiStyle, HoverStationaryDelay)},
    {"HoverDelayShort", Float, offsetof(ImGuiStyle, HoverDelayShort)},
    {"HoverDelayNormal", Float, offsetof(ImGuiStyle, HoverDelayNormal)},
    {"HoverFlagsForTooltipMouse", Int, offsetof(ImGuiStyle, HoverFlagsForTooltipMouse)},
    {"HoverFlagsForTooltipNav", Int, offsetof(ImGuiStyle, HoverFlagsForTooltipNav)},
    {"FontSizeBase", Float, offsetof(ImGuiStyle, FontSizeBase)},
    {"FontScaleMain", Float, offsetof(ImGuiStyle, FontScaleMain)},
};
static_assert(sizeof style_keys / sizeof style_keys[0] == 70, "the style section has 70 keys");

constexpr char style_header[] = "[TlnGuiStyle]";
constexpr char colour_header[] = "[TlnGuiColors]";
constexpr size_t text_capacity = 65536;
// The writer never makes more than 64 KB; a file far past that is not ours.
constexpr size_t file_bound = 1024 * 1024;

// Text kept to capacity - 1 characters, like a fixed buffer that drops what
// does not fit.
struct Writer {
    std::string text;
    void add(const char* s, size_t n)
    {
        const size_t room = text_capacity - 1 - text.size();
        text.append(s, n < room ? n : room);
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    // snprintf's length when it fitted, else what the buffer holds.
    void add_formatted(const char* line, int n, size_t size)
    {
        if (n < 0) return;
        add(line, size_t(n) < size ? size_t(n) : size - 1);
    }
};

// sscanf's "%d" without its undefined overflow: a number past the int range
// stops at the range's end.
int parse_int(const char* s)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (end == s) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

void load_style_value(ImGuiStyle& style, const StyleKey& key, const char* value)
{
    char* field = reinterpret_cast<char*>(&style) + key.Offset;
    switch (key.Kind) {
    case Float: {
        float f = 0.0f;
        std::sscanf(value, "%f", &f);
        std::memcpy(field, &f, sizeof f);
        break;
    }
    case Pair: {
        float f[2] = {0.0f, 0.0f};
        std::sscanf(value, "%f,%f", &f[0], &f[1]);
        std::memcpy(field, f, sizeof f);
        break;
    }
    case Int: {
        int i = parse_int(value);
        std::memcpy(field, &i, sizeof i);
        break;
    }
    case Bool: {
        bool b = parse_int(value) != 0;
        std::memcpy(field, &b, sizeof b);
        break;
    }
    }
}

void load_colour(ImGuiStyle& style, const char* key, const char* value)
{
    if (std::strncmp(key, "Col_", 4) != 0) return;
    for (const StyleColorName& c : StyleColorNames)
        if (std::strcmp(key + 4, c.Name) == 0) {
            float f[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            std::sscanf(value, "%f,%f,%f,%f", &f[0], &f[1], &f[2], &f[3]);
            style.Colors[c.Slot] = ImVec4(f[0], f[1], f[2], f[3]);
            return;
        }
}

enum Section { SectionNone, SectionStyle, SectionColours };

void load_line(ImGuiStyle& style, Section& section, const char* line, size_t n)
{
    if (n == 0 || line[0] == '#' || line[0] == ';') return;
    if (line[0] == '[') {
        char header[64];
        const size_t h = n < sizeof header - 1 ? n : sizeof header - 1;
        std::memcpy(header, line, h);
        header[h] = 0;
        // A header longer than both names cannot match, even cut to 63.
        if (n == h && std::strcmp(header, style_header) == 0)
            section = SectionStyle;
        else if (n == h && std::strcmp(header, colour_header) == 0)
            section = SectionColours;
        else
            section = SectionNone;
        return;
    }
    if (section == SectionNone) return;
    const char* eq = static_cast<const char*>(std::memchr(line, '=', n));
    if (!eq || eq == line || eq + 1 == line + n) return;
    char key[128], value[256];
    size_t k = size_t(eq - line), v = size_t(line + n - (eq + 1));
    if (k > sizeof key - 1) k = sizeof key - 1;
    if (v > sizeof value - 1) v = sizeof value - 1;
    std::memcpy(key, line, k);
    key[k] = 0;
    std::memcpy(value, eq + 1, v);
    value[v] = 0;
    if (section == SectionColours) {
        load_colour(style, key, value);
        return;
    }
    for (const StyleKey& s : style_keys)
        if (std::strcmp(key, s.Name) == 0) {
            load_style_value(style, s, value);
            return;
        }
}

} // namespace

char* SaveStyleToMemory(size_t* out_length)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    Writer w;
    w.text.reserve(16384);
    w.add(style_header);
    w.add("\n");
    char line[128];
    for (const StyleKey& key : style_keys) {
        const char* field = reinterpret_cast<const char*>(&style) + key.Offset;
        int n = 0;
        switch (key.Kind) {
        case Float: {
            float f;
            std::memcpy(&f, field, sizeof f);
            n = std::snprintf(line, sizeof line, "%s=%f\n", key.Name, double(f));
            break;
        }
        case Pair: {
            float f[2];
            std::memcpy(f, field, sizeof f);
            n = std::snprintf(line, sizeof line, "%s=%f,%f\n", key.Name, double(f[0]), double(f[1]));
            break;
        }
        case Int: {
            int i;
            std::memcpy(&i, field, sizeof i);
            n = std::snprintf(line, sizeof line, "%s=%d\n", key.Name, i);
            break;
        }
        case Bool: {
            bool b;
            std::memcpy(&b, field, sizeof b);
            n = std::snprintf(line, sizeof line, "%s=%d\n", key.Name, b ? 1 : 0);
            break;
        }
        }
        w.add_formatted(line, n, sizeof line);
    }
    w.add("\n");
    w.add(colour_header);
    w.add("\n");
    // Room for four floats of any size after the longest name, so no colour
    // line is ever cut and run into the next.
    char colour_line[256];
    char name[64];
    for (const StyleColorName& c : StyleColorNames) {
        std::snprintf(name, sizeof name, "Col_%s", c.Name);
        const ImVec4& v = style.Colors[c.Slot];
        int n = std::snprintf(colour_line, sizeof colour_line, "%s=%f,%f,%f,%f\n", name, double(v.x),
                              double(v.y), double(v.z), double(v.w));
        w.add_formatted(colour_line, n, sizeof colour_line);
    }
    char* out = static_cast<char*>(ImGui::MemAlloc(w.text.size() + 1));
    if (!out) {
        if (out_length) *out_length = 0;
        return nullptr;
    }
    std::memcpy(out, w.text.data(), w.text.size());
    out[w.text.size()] = 0;
    if (out_length) *out_length = w.text.size();
    return out;
}

bool LoadStyleFromMemory(const char* text, size_t length)
{
    if (!text || length == 0) return true;
    ImGuiStyle& style = ImGui::GetStyle();
    Section section = SectionNone;
    const char* p = text;
    const char* end = text + length;
    while (p < end) {
        const char* e = p;
        while (e < end && *e != '\n' && *e != '\r') ++e;
        load_line(style, section, p, size_t(e - p));
        if (e < end && *e == '\r' && e + 1 < end && e[1] == '\n') ++e;
        p = e < end ? e + 1 : end;
    }
    return true;
}

void SaveStyleToFile(const char* path)
{
    if (!path) return;
    size_t n = 0;
    char* text = SaveStyleToMemory(&n);
    if (!text) return;
    eng::fs::write_file_atomic(path, text, n);
    ImGui::MemFree(text);
}

bool LoadStyleFromFile(const char* path)
{
    if (!path) return false;
    std::optional<std::string> text = eng::fs::read_text_bounded(path, file_bound);
    if (!text || text->empty()) return false;
    return LoadStyleFromMemory(text->data(), text->size());
}

} // namespace TlnGui
