#include "gui/text.h"

#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace TlnGui {
namespace {

ImU32 colour_of(ImGuiCol which)
{
    return ImGui::GetColorU32(which);
}

// The unrounded advance of a run on one line: what the text renderer adds
// up while drawing, so sums of runs land where the glyphs do.
float run_width(const char* begin, const char* end)
{
    return ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, begin, end).x;
}

void key_cap(ImDrawList* list, const char* begin, const char* end)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 ts = ImGui::CalcTextSize(begin, end);
    const float w = std::floor(ImMax(2.0f * std::floor(0.6f * style.FramePadding.x) + ts.x,
                                     ImGui::GetFontSize() + 4.0f));
    const float h = std::floor(ts.y + 6.0f);
    ImGui::Dummy(ImVec2(w, h));
    if (!ImGui::IsItemVisible()) return;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max(min.x + w, min.y + h);
    const float rounding = style.FrameRounding > 3.0f ? std::floor(style.FrameRounding) : 3.0f;
    const ImU32 border = colour_of(ImGuiCol_Border);
    list->AddRectFilled(min, max, border, rounding);
    // The face stops 2 px short so the border shows below it as the key's side.
    list->AddRectFilled(min, ImVec2(max.x, max.y - 2.0f), colour_of(ImGuiCol_FrameBg), rounding);
    list->AddRect(min, max, border, rounding, 0, 1.0f);
    list->AddText(ImVec2(std::floor(min.x + (w - ts.x) * 0.5f), min.y + 2.0f),
                  colour_of(ImGuiCol_Text), begin, end);
}

void key_joint(ImDrawList* list)
{
    const ImVec2 plus = ImGui::CalcTextSize("+");
    const float h = std::floor(ImGui::GetTextLineHeight() + 6.0f);
    ImGui::SameLine(0.0f, 3.0f);
    ImGui::Dummy(ImVec2(plus.x, h));
    if (ImGui::IsItemVisible()) {
        const ImVec2 at = ImGui::GetItemRectMin();
        list->AddText(ImVec2(at.x, std::floor(at.y + (h - 2.0f - plus.y) * 0.5f + 0.5f)),
                      colour_of(ImGuiCol_TextDisabled), "+");
    }
    ImGui::SameLine(0.0f, 3.0f);
}

ImU32 fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + 32u : c;
}

// Finds the matches of `query` in order, left to right and not
// overlapping, in time linear in text and query (a prefix-function scan;
// comparing at every place would cost their product on texts like
// "aaaa...b"). For each match, `found(start, line, x)` gets the line
// number and the unrounded x of the match within its line.
template <typename Found>
bool each_match(const char* text, const char* query, Found&& found)
{
    const int m = static_cast<int>(std::strlen(query));
    static ImVector<int> border; // scratch, GUI thread only
    border.resize(m);
    border[0] = 0;
    for (int i = 1, k = 0; i < m; ++i) {
        while (k > 0 && fold(query[i]) != fold(query[k])) k = border[k - 1];
        if (fold(query[i]) == fold(query[k])) ++k;
        border[i] = k;
    }
    // Where the widths have been measured to, its line and x there.
    const char* measured = text;
    int line = 0;
    float x = 0.0f;
    bool any = false;
    int q = 0;
    for (const char* s = text; *s; ++s) {
        while (q > 0 && fold(*s) != fold(query[q])) q = border[q - 1];
        if (fold(*s) == fold(query[q])) ++q;
        if (q < m) continue;
        q = 0;
        const char* start = s + 1 - m;
        while (const char* nl = static_cast<const char*>(
                   std::memchr(measured, '\n', static_cast<size_t>(start - measured)))) {
            ++line;
            x = 0.0f;
            measured = nl + 1;
        }
        x += run_width(measured, start);
        measured = start;
        any = true;
        found(start, start + m, line, x);
    }
    return any;
}

bool shows(ImDrawList* list, const ImVec2& min, const ImVec2& max)
{
    const ImVec2 clip_min = list->GetClipRectMin(), clip_max = list->GetClipRectMax();
    return max.y >= clip_min.y && min.y <= clip_max.y && max.x >= clip_min.x && min.x <= clip_max.x;
}

} // namespace

void KeyboardShortcut(const char* text)
{
    if (!text || !*text) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImGui::BeginGroup();
    bool first = true;
    for (const char* p = text; *p;) {
        const char* begin = p;
        const char* end = p + 1;
        if (*p != '+')
            while (*end && *end != '+') ++end;
        p = *end == '+' ? end + 1 : end; // the joining plus, or a trailing one
        if (!first) key_joint(list);
        first = false;
        key_cap(list, begin, end);
    }
    ImGui::EndGroup();
}

void TextEllipsis(const char* text, float max_width)
{
    if (!text) return;
    const float w = max_width > 0.0f ? max_width : ImGui::GetContentRegionAvail().x;
    const size_t length = std::strlen(text);
    const char* end = text + length;
    // Scanning only until a line overruns keeps a long text's cost to the
    // part that can show.
    const char* overrun = end;
    ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), w + 1.0f, 0.0f, text, end, &overrun);
    if (overrun == end && ImGui::CalcTextSize(text, end).x <= w) {
        ImGui::TextUnformatted(text, end);
        return;
    }
    char ellipsis[5] = "...";
    if (ImWchar c = ImGui::GetFont()->EllipsisChar) ellipsis[ImTextCharToUtf8(ellipsis, c)] = 0;
    const size_t ellipsis_length = std::strlen(ellipsis);
    const float ellipsis_width = ImGui::CalcTextSize(ellipsis).x;
    // No prefix longer than the overrun point fits, the ellipsis aside.
    size_t lo = 0, hi = static_cast<size_t>(overrun - text);
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (ImGui::CalcTextSize(text, text + mid).x + ellipsis_width <= w)
            lo = mid;
        else
            hi = mid - 1;
    }
    while (lo > 0 && (static_cast<unsigned char>(text[lo]) & 0xC0) == 0x80) --lo;
    while (lo > 0 && text[lo - 1] == ' ') --lo;
    char local[256];
    const size_t n = lo + ellipsis_length;
    // Terminated as well: the library's text log reads one byte past the end.
    char* shown = n < sizeof local ? local : static_cast<char*>(IM_ALLOC(n + 1));
    std::memcpy(shown, text, lo);
    std::memcpy(shown + lo, ellipsis, ellipsis_length);
    shown[n] = 0;
    ImGui::TextUnformatted(shown, shown + n);
    if (shown != local) IM_FREE(shown);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

void LabelValue(const char* label, const char* value, float label_width)
{
    if (!label) label = "";
    if (!value) value = "";
    const float x0 = ImGui::GetCursorPosX();
    const float column =
        label_width > 0.0f ? label_width : std::floor(0.4f * ImGui::GetContentRegionAvail().x);
    ImGui::TextDisabled("%s", label);
    const float own = ImGui::CalcTextSize(label).x + ImGui::GetStyle().ItemSpacing.x;
    ImGui::SameLine(x0 + ImMax(own, column), -1.0f);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(value);
    ImGui::PopTextWrapPos();
}

void LabelValueF(const char* label, const char* format, ...)
{
    char value[1024];
    value[0] = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(value, sizeof value, format, args);
        va_end(args);
    }
    LabelValue(label, value, 0.0f);
}

void LabeledSeparator(const char* label)
{
    const float h = ImGui::GetTextLineHeight();
    const float a = ImGui::GetContentRegionAvail().x;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(a, h));
    if (!ImGui::IsItemVisible()) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float y = std::floor(p.y + h * 0.5f) + 0.5f;
    const ImU32 line = colour_of(ImGuiCol_Separator);
    const char* end = label ? ImGui::FindRenderedTextEnd(label) : nullptr;
    if (!label || end == label) {
        list->AddLine(ImVec2(p.x, y), ImVec2(p.x + a, y), line, 1.0f);
        return;
    }
    const ImVec2 ts = ImGui::CalcTextSize(label, end);
    const float tx = std::floor(p.x + (a - ts.x) * 0.5f);
    const float sp = ImGui::GetStyle().ItemSpacing.x;
    if (tx - sp > p.x) list->AddLine(ImVec2(p.x, y), ImVec2(tx - sp, y), line, 1.0f);
    if (p.x + a > tx + ts.x + sp)
        list->AddLine(ImVec2(tx + ts.x + sp, y), ImVec2(p.x + a, y), line, 1.0f);
    list->AddText(ImVec2(tx, p.y), colour_of(ImGuiCol_TextDisabled), label, end);
}

bool TextHighlighted(const char* text, const char* query, ImU32 colour)
{
    if (!text) return false;
    if (!query || !*query) {
        ImGui::TextUnformatted(text);
        return false;
    }
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float lh = ImGui::GetTextLineHeight();
    const ImU32 fill = colour ? colour : colour_of(ImGuiCol_TextSelectedBg);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Highlights outside the clip rectangle are skipped: a long text full
    // of matches would otherwise fill the draw list with unseen shapes.
    const bool any = each_match(text, query, [&](const char* b, const char* e, int line, float x) {
        const ImVec2 min(p.x + x - 1.0f, p.y + static_cast<float>(line) * lh);
        const ImVec2 max(p.x + x + run_width(b, e) + 1.0f, min.y + lh);
        if (shows(list, min, max)) list->AddRectFilled(min, max, fill, 2.0f);
    });
    ImGui::TextUnformatted(text);
    if (!any) return false;
    // The matches again, one pixel to the right: they read as bold.
    const ImU32 ink = colour_of(ImGuiCol_Text);
    each_match(text, query, [&](const char* b, const char* e, int line, float x) {
        const ImVec2 at(p.x + x + 1.0f, p.y + static_cast<float>(line) * lh);
        if (shows(list, at, ImVec2(at.x + run_width(b, e), at.y + lh)))
            list->AddText(at, ink, b, e);
    });
    return true;
}

} // namespace TlnGui
