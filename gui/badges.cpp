/*
 * Draws small Dear ImGui widgets, for the most part by reserving a box in the layout and then
 * painting into the window's draw list. They are immediate mode, so a caller invokes them every
 * frame inside a window. What must outlive a frame, such as the time of a click, a previous count
 * or a running animation, is kept under an ImGui ID in the window's state storage, in the tweens
 * or in a table of rolling numbers. A change in the incoming value is found by comparing it with
 * that memory, and then restarts the tween. One widget reserves no space and paints over the item
 * submitted just before it.
 */
#include "gui/badges.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gui/draw/icons/icons.h"
#include "gui/motion.h"

namespace TlnGui {

namespace {

constexpr int copy_icon = 143, check_icon = 112;
constexpr ImU32 badge_red = IM_COL32(228, 64, 64, 255);
constexpr ImU32 good_green = IM_COL32(70, 190, 110, 255);
constexpr ImU32 bad_red = IM_COL32(228, 80, 80, 255);
// XORed into an item's ID, so that state kept here does not land on the entry the item itself may
// hold under its plain ID.
constexpr ImGuiID badge_tag = 0x42414447;  // BADG
constexpr ImGuiID rolling_tag = 0x524F4C4C; // ROLL

TweenSpec cubic_out(float duration)
{
    TweenSpec s;
    s.duration = duration;
    s.easing = EasingCubicOut;
    return s;
}

// Milliseconds of the GUI clock, wrapped below 2^31 so they fit the state map.
int clock_ms()
{
    return int(std::fmod(ImGui::GetTime() * 1000.0, 2147483648.0));
}

// One UTF-8 character (a malformed lead byte counts as one), never past the NUL.
int char_length(const char* s)
{
    const unsigned char c = static_cast<unsigned char>(*s);
    int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    for (int i = 1; i < n; ++i)
        if (s[i] == 0) return i;
    return n;
}

// Appends the whole character or nothing, so a multi-byte sequence is never cut in half. Only
// single-byte a to z are raised to upper case; other scripts pass through unchanged.
void append_initial(char* out, int& used, int cap, const char* s)
{
    const int n = char_length(s);
    // Using >= keeps one byte free for the NUL. Two four-byte characters need 9 bytes, well inside
    // the 14 that the caller provides.
    if (used + n >= cap) return;
    for (int i = 0; i < n; ++i) {
        char c = s[i];
        if (n == 1 && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        out[used++] = c;
    }
    out[used] = 0;
}

// The first character after leading spaces, and the first after the last
// run of spaces when a word follows it.
void initials_of(const char* name, char out[14])
{
    out[0] = 0;
    int used = 0;
    const char* p = name;
    while (*p == ' ') ++p;
    if (!*p) return;
    append_initial(out, used, 14, p);
    const char* last_space = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == ' ') last_space = q;
    if (last_space && last_space[1]) append_initial(out, used, 14, last_space + 1);
}

// 32-bit FNV-1a, relying on unsigned wrap-around. The cast to unsigned char gives the same hash
// whether plain char is signed or not, so a name keeps its colour across platforms.
uint32_t fnv1a(const char* s)
{
    uint32_t h = 0x811C9DC5u;
    for (; *s; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
    return h;
}

// One roll in progress or at rest. Current is the value last shown, from which the next roll
// departs; LastFrame is the frame of last use and decides when the record is dropped.
struct RollingRecord {
    ImGuiID Key;
    int LastFrame;
    double From, To, Current;
};

struct RollingTable {
    ImGuiContext* Context = nullptr;
    ImVector<RollingRecord> Records;
};

// Records belong to one ImGui context, because their keys and frame numbers mean nothing in
// another. Switching context empties the table, so numbers then appear at their value without
// rolling.
RollingTable& rolling_table()
{
    static RollingTable table;
    if (table.Context != ImGui::GetCurrentContext()) {
        table.Records.clear();
        table.Context = ImGui::GetCurrentContext();
    }
    return table;
}

} // namespace

// Returns true on the frame of the click. The stamp is read before the button is handled, so the
// check mark and the "Copied" tooltip begin on the following frame and last 1200 ms.
bool CopyButton(const char* label, const char* text, float icon_size)
{
    ImGui::PushID(label);
    const ImGuiID id = ImGui::GetID("##copy");
    ImGuiStorage* memory = ImGui::GetStateStorage();
    // The clock is never negative, so -1 can stand for "not clicked yet".
    const int stamp = memory->GetInt(id, -1);
    // A stamp of 2147483600 read again at 100 after the wrap gives a masked difference of 148 ms,
    // still within the 1200.
    const int now = clock_ms();
    // The mask keeps the difference right across the clock's wrap.
    const bool copied = stamp >= 0 && ((now - stamp) & 0x7FFFFFFF) < 1200;

    const ImGuiStyle& style = ImGui::GetStyle();
    const float s = icon_size > 0.0f ? icon_size : ImGui::GetFontSize();
    const float side = 2.0f * style.FramePadding.y + s;
    const bool clicked = ImGui::InvisibleButton("##copy", ImVec2(side, side));
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (hovered || active)
        list->AddRectFilled(min, max, ImGui::GetColorU32(active ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered),
                            style.FrameRounding);

    const float k = TweenFloat(id, cubic_out(0.18f), copied ? 1.0f : 0.0f);
    IconStyle icon;
    icon.Color = ImGui::GetColorU32(k > 0.5f ? ImGuiCol_CheckMark : ImGuiCol_Text);
    DrawIconTransition(list, copy_icon, check_icon, ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f), icon, k,
                       s);
    if (hovered) ImGui::SetTooltip("%s", copied ? "Copied" : "Copy");
    if (clicked) {
        ImGui::SetClipboardText(text ? text : "");
        memory->SetInt(id, now);
    }
    // Only the passage of time ends the confirmation, so the animation is reported for as long as
    // it shows, even with no input.
    if (copied) MarkAnimating();
    ImGui::PopID();
    return clicked;
}

// Shows the texture when there is one, otherwise initials on a disc whose hue comes from the name.
// A null name counts as empty: a fixed hue, no initials and no tooltip.
void Avatar(const char* name, ImTextureID texture, ImU32 ring_colour, float size)
{
    const char* n = name ? name : "";
    const float s = size > 0.0f ? size : 2.0f * ImGui::GetTextLineHeight();
    // Space is reserved before the visibility test, so the layout is the same whether or not the
    // avatar is scrolled out of view.
    ImGui::Dummy(ImVec2(s, s));
    if (!ImGui::IsItemVisible()) return;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 c(min.x + s * 0.5f, min.y + s * 0.5f);
    const float r = s * 0.5f;
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (texture != ImTextureID(0)) {
        list->AddImageRounded(ImTextureRef(texture), min, ImVec2(min.x + s, min.y + s), ImVec2(0, 0), ImVec2(1, 1),
                              IM_COL32_WHITE, r);
    } else {
        const float hue = *n ? float(fnv1a(n) % 360u) / 360.0f : 61.0f / 360.0f;
        ImVec4 fill(0, 0, 0, 1.0f);
        ImGui::ColorConvertHSVtoRGB(hue, 0.45f, 0.62f, fill.x, fill.y, fill.z);
        list->AddCircleFilled(c, r, ImGui::GetColorU32(fill));
        char initials[14];
        initials_of(n, initials);
        if (initials[0]) {
            ImFont* font = ImGui::GetFont();
            const float fs = std::floor(0.4f * s);
            const ImVec2 ts = font->CalcTextSizeA(fs, FLT_MAX, 0.0f, initials);
            list->AddText(font, fs, ImVec2(std::floor(c.x - ts.x * 0.5f), std::floor(c.y - ts.y * 0.5f)),
                          ImGui::GetColorU32(IM_COL32_WHITE), initials);
        }
    }
    // The ring is 2 pixels thick around radius r + 1.5, so it reaches 2.5 pixels beyond the
    // reserved square.
    if (ring_colour != 0) list->AddCircle(c, r + 1.5f, ring_colour, 0, 2.0f);
    // Still refers to the Dummy above, since draw list calls submit no items.
    if (*n && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", n);
}

// Measures all parts first, then places them downwards from the centred top. Every height and gap
// in the total must match a step of y below, or the block sits off centre. A negative icon and
// null or empty strings drop their part along with its gap.
bool EmptyState(int icon, const char* title, const char* description, const char* button_label)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float font = ImGui::GetFontSize();
    const float w = std::max(avail.x, 1.0f);
    const float ww = std::min(w, 28.0f * font);
    const float is = std::floor(3.0f * font);
    const float sp = style.ItemSpacing.y;
    const bool has_title = title && *title, has_text = description && *description,
               has_button = button_label && *button_label;

    const ImVec2 title_size = has_title ? ImGui::CalcTextSize(title) : ImVec2(0, 0);
    // Measured with the same wrap width that is pushed when drawing, so the height counted here is
    // the height drawn.
    const ImVec2 text_size = has_text ? ImGui::CalcTextSize(description, nullptr, false, ww) : ImVec2(0, 0);
    const float total = (icon >= 0 ? is + 2.0f * sp : 0.0f) + title_size.y + (has_text ? sp + text_size.y : 0.0f) +
                        (has_button ? ImGui::GetFrameHeight() + 2.0f * sp : 0.0f);
    // A region of unbounded height gets no centring.
    const float top = avail.y < 4096.0f && avail.y > total ? std::floor((avail.y - total) * 0.5f) : 0.0f;

    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float cx = p.x + w * 0.5f;
    float y = p.y + top;
    if (icon >= 0) {
        AddIcon(ImGui::GetWindowDrawList(), icon, ImVec2(cx, y + is * 0.5f), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                is, 0.0f);
        y += is + 2.0f * sp;
    }
    if (has_title) {
        ImGui::SetCursorScreenPos(ImVec2(std::floor(cx - title_size.x * 0.5f), y));
        ImGui::TextUnformatted(title);
        y += title_size.y;
    }
    if (has_text) {
        y += sp;
        ImGui::SetCursorScreenPos(ImVec2(std::floor(cx - text_size.x * 0.5f), y));
        // The wrap position is local to the window, hence the cursor's local x, read after the
        // cursor has been moved to the text's left edge.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ww);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextUnformatted(description);
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        y += text_size.y;
    }
    bool clicked = false;
    if (has_button) {
        y += 2.0f * sp;
        // The true leaves out anything after "##", as the button itself does when it draws its
        // label.
        const float bw = ImGui::CalcTextSize(button_label, nullptr, true).x + 2.0f * style.FramePadding.x;
        ImGui::SetCursorScreenPos(ImVec2(std::floor(cx - bw * 0.5f), y));
        clicked = ImGui::Button(button_label);
        y += ImGui::GetFrameHeight();
    }
    // Moves back to the left edge and submits an item as tall as the top margin. With 400
    // available and a total of 200, the margins are 100 above and 100 below, and the window's
    // content size takes in the whole region.
    ImGui::SetCursorScreenPos(ImVec2(p.x, y));
    ImGui::Dummy(ImVec2(w, top));
    return clicked;
}

// Must directly follow the item it decorates, since it reads that item's rectangle and ID. A count
// of zero or less draws a plain dot, and a colour of 0 selects the default red.
void Badge(int count, ImU32 colour)
{
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const ImU32 outline = ImGui::GetColorU32(ImGuiCol_WindowBg);
    const ImU32 fill = colour != 0 ? colour : badge_red;
    const ImGuiID item = ImGui::GetItemID();
    // Items such as plain text have no ID, so their key comes from the current ID scope instead.
    const ImGuiID key = item != 0 ? item ^ badge_tag : ImGui::GetID("##badge_dot");

    ImGuiStorage* memory = ImGui::GetStateStorage();
    // The default is the count itself, so a badge seen for the first time does not pop. Going from
    // 3 to 5 restarts the tween at half size; going from 5 to 3 only stores the new count.
    const int prev = memory->GetInt(key, count);
    float start = 1.0f;
    if (count > prev) {
        ResetTween(key);
        start = 0.5f;
    }
    memory->SetInt(key, count);
    const float scale = TweenFloatFromTo(key, EasingBackOut, 1.0f, start, MotionDuration(false, 0.28f));

    ImDrawList* list = ImGui::GetWindowDrawList();
    const float font = ImGui::GetFontSize();
    if (count <= 0) {
        const float r = 0.22f * font * scale;
        const ImVec2 c(max.x - 0.3f * r, min.y + 0.3f * r);
        list->AddCircleFilled(c, r + 1.5f, outline);
        list->AddCircleFilled(c, r, fill);
        return;
    }
    char text[8];
    if (count < 100)
        std::snprintf(text, sizeof text, "%d", count);
    else
        std::snprintf(text, sizeof text, "99+");
    const float f = std::floor(0.72f * font * scale);
    const ImVec2 ts = ImGui::GetFont()->CalcTextSizeA(f, FLT_MAX, 0.0f, text);
    const float h = f + 4.0f;
    // At least as wide as high, so a single digit sits in a circle and longer text in a pill.
    const float w = std::max(ts.x + 8.0f, h);
    const float x0 = std::floor(max.x - 0.6f * w), y0 = std::floor(min.y - 0.35f * h);
    // Grows by 1.5 on every side, and the corner radius by the same amount, which keeps the rim
    // evenly thick.
    list->AddRectFilled(ImVec2(x0 - 1.5f, y0 - 1.5f), ImVec2(x0 + w + 1.5f, y0 + h + 1.5f), outline, 1.5f + h * 0.5f);
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + w, y0 + h), fill, h * 0.5f);
    list->AddText(ImGui::GetFont(), f, ImVec2(std::floor(x0 + (w - ts.x) * 0.5f), std::floor(y0 + (h - ts.y) * 0.5f)),
                  IM_COL32_WHITE, text);
}

// A delta of FLT_MAX means there is no change to show, and the card is then one row shorter. A
// width of zero or less takes the available width, up to 14 font heights; size.y is not read.
void StatCard(const char* title, const char* value_text, const char* unit, bool higher_is_better, float delta,
              const ImVec2& size)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const float font = ImGui::GetFontSize();
    const float lh = ImGui::GetTextLineHeight();
    const float w = size.x > 0.0f ? size.x : std::min(ImGui::GetContentRegionAvail().x, 14.0f * font);
    const float pad = std::floor(0.8f * font);
    const float big = std::floor(2.0f * font);
    const bool has_delta = delta != FLT_MAX;
    const float height = 2.0f * pad + lh + big + (has_delta ? lh + 2.0f : 0.0f);
    ImGui::Dummy(ImVec2(w, height));
    if (!ImGui::IsItemVisible()) return;
    const ImVec2 p = ImGui::GetItemRectMin();
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImFont* f = ImGui::GetFont();
    list->AddRectFilled(p, ImVec2(p.x + w, p.y + height), ImGui::GetColorU32(ImGuiCol_FrameBg),
                        std::max(style.FrameRounding, 6.0f));
    list->AddText(ImVec2(p.x + pad, p.y + pad), ImGui::GetColorU32(ImGuiCol_TextDisabled), title ? title : "");
    list->AddText(f, big, ImVec2(p.x + pad, p.y + pad + lh), ImGui::GetColorU32(ImGuiCol_Text),
                  value_text ? value_text : "");
    if (!has_delta) return;

    const float row = p.y + pad + lh + big + 2.0f;
    // The arrow follows the sign, the colour follows whether the change is welcome. A delta of -5
    // with higher_is_better false compares false with false and is green, with the arrow pointing
    // down.
    const ImU32 col = delta == 0.0f                        ? ImGui::GetColorU32(ImGuiCol_TextDisabled)
                      : ((delta > 0.0f) == higher_is_better) ? good_green
                                                             : bad_red;
    const float m = 0.32f * font;
    const float x = p.x + pad + m, y = row + lh * 0.5f;
    if (delta > 0.0f)
        list->AddTriangleFilled(ImVec2(x, y - m), ImVec2(x + m, y + 0.8f * m), ImVec2(x - m, y + 0.8f * m), col);
    else if (delta < 0.0f)
        list->AddTriangleFilled(ImVec2(x, y + m), ImVec2(x - m, y - 0.8f * m), ImVec2(x + m, y - 0.8f * m), col);
    else
        list->AddLine(ImVec2(x - m, y), ImVec2(x + m, y), col, 2.0f);
    char text[48];
    // The minus sign comes from the format itself, so only the plus is added by hand. A long unit
    // is cut to fit the buffer.
    std::snprintf(text, sizeof text, "%s%.1f%s", delta > 0.0f ? "+" : "", double(delta), unit ? unit : "");
    list->AddText(ImVec2(x + m + 6.0f, row), col, text);
}

// Keeps the shown value in a record and moves it towards the target by a tween from 0 to 1, then
// draws that value as odometer columns. The record advances before the visibility test, so a roll
// goes on while the number is scrolled out of view.
void RollingNumber(const char* label, int decimals, const char* prefix, const char* suffix, double value,
                   float duration)
{
    // A value with no digits to show rolls to zero instead.
    if (!std::isfinite(value)) value = 0.0;
    const int d = std::clamp(decimals, 0, 6);
    const ImGuiID key = ImGui::GetID(label) ^ rolling_tag;
    const int now = ImGui::GetFrameCount();

    RollingTable& table = rolling_table();
    RollingRecord* rec = nullptr;
    // Looks up the key and drops records unused for 601 frames in the same pass. The last record
    // fills the gap, so the index stays put to examine the one moved in.
    for (int i = 0; i < table.Records.Size;) {
        RollingRecord& r = table.Records[i];
        if (now - r.LastFrame >= 601) {
            r = table.Records.back();
            table.Records.pop_back();
            continue;
        }
        if (r.Key == key) {
            rec = &r;
            break;
        }
        ++i;
    }
    float start = 1.0f;
    if (!rec) {
        // All three values are equal and the tween starts at its end, so a new number appears at
        // once. The pointer is taken after push_back, which may move the storage.
        table.Records.push_back(RollingRecord{key, now, value, value, value});
        rec = &table.Records.back();
    } else {
        rec->LastFrame = now;
        if (value != rec->To) {
            // Departs from what is on screen, not from the old target: if a roll from 0 to 100 is
            // at 60 when 200 arrives, it runs from 60 to 200 without a jump.
            rec->From = rec->Current;
            rec->To = value;
            ResetTween(key);
            start = 0.0f;
        }
    }
    const float t = TweenFloatFromTo(key, EasingCubicOut, 1.0f, start, MotionDuration(false, duration));
    // Lands on the exact target at the end, leaving no rounding residue from the interpolation.
    rec->Current = t >= 1.0f ? rec->To : rec->From + double(t) * (rec->To - rec->From);
    const double current = rec->Current, to = rec->To;

    const double scale = std::pow(10.0, d);
    // Counts in units of the last decimal place: 12.34 with two decimals becomes 1234, so every
    // column is a whole power of ten.
    const double h = scale * std::fabs(current);
    // No minus until the value rounds to something other than zero: -0.004 with two decimals gives
    // h = 0.4 and is drawn unsigned.
    const bool negative = current < 0.0 && h >= 0.5;
    int digits = 1;
    // Uses the larger of the shown and target values, so a roll from 5 to 120 has three columns
    // from its first frame.
    for (double n = std::floor(std::max(h, scale * std::fabs(to)) + 0.5); n >= 10.0 && digits < 17; n = std::floor(n / 10.0))
        ++digits;
    // Keeps a zero before the point: 0.05 with two decimals has one digit but gets three columns.
    const int columns = std::max(d + 1, digits);

    ImFont* font = ImGui::GetFont();
    const float fs = ImGui::GetFontSize();
    // Every column is as wide as the widest digit, so the text does not shift sideways as digits
    // change.
    float dw = 0.0f;
    char digit[2] = {0, 0};
    for (char c = '0'; c <= '9'; ++c) {
        digit[0] = c;
        dw = std::max(dw, font->CalcTextSizeA(fs, FLT_MAX, 0.0f, digit).x);
    }
    const float lh = ImGui::GetTextLineHeight();
    const float prefix_w = prefix ? ImGui::CalcTextSize(prefix).x : 0.0f;
    const float minus_w = negative ? ImGui::CalcTextSize("-").x : 0.0f;
    const float dot_w = d > 0 ? ImGui::CalcTextSize(".").x : 0.0f;
    const float suffix_w = suffix ? ImGui::CalcTextSize(suffix).x : 0.0f;
    const float total = prefix_w + minus_w + float(columns) * dw + dot_w + suffix_w;
    ImGui::Dummy(ImVec2(total, lh));
    if (!ImGui::IsItemVisible()) return;
    const ImVec2 p = ImGui::GetItemRectMin();
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Digits in mid-turn stick out above and below the line; the clip cuts them off there.
    list->PushClipRect(p, ImVec2(p.x + total, p.y + lh), true);
    const ImU32 col = ImGui::GetColorU32(ImGuiCol_Text);
    float x = p.x;
    if (prefix) {
        list->AddText(ImVec2(x, p.y), col, prefix);
        x += prefix_w;
    }
    if (negative) {
        list->AddText(ImVec2(x, p.y), col, "-");
        x += minus_w;
    }
    double m = std::pow(10.0, columns - 1);
    for (int c = 0; c < columns; ++c) {
        if (d > 0 && c == columns - d) {
            list->AddText(ImVec2(x, p.y), col, ".");
            x += dot_w;
        }
        // With h = 199.5 in three columns, the hundreds have q = 1 and a remainder of 99.5, which
        // is 0.5 past 99, so v = 1.5. The tens get 19.5 and the units 199.5, so all three are half
        // turned. At 198.7 only the units move.
        const double q = std::floor(h / m);
        // A column turns only while every column to its right passes from
        // all nines to zero, as on an odometer.
        const double v = c < columns - 1 ? q + std::clamp(h - q * m - (m - 1.0), 0.0, 1.0) : h;
        const double r = std::fmod(v, 10.0);
        const double a = std::floor(r);
        const float f = float(r - a);
        const float y = std::floor(p.y - f * lh + 0.5f);
        // Hides leading zeros, but never the units digit or the decimals.
        const bool shown = c >= columns - d - 1 || q >= 1.0;
        const int shown_digit = int(a) % 10;
        if (shown) {
            digit[0] = char('0' + shown_digit);
            const float gw = font->CalcTextSizeA(fs, FLT_MAX, 0.0f, digit).x;
            list->AddText(ImVec2(x + std::floor((dw - gw) * 0.5f), y), col, digit);
        }
        // The next digit follows one line below, even where the current one is hidden: going from
        // 9 to 10, the 1 rolls in under a blank.
        if (f > 0.0f) {
            digit[0] = char('0' + (shown_digit + 1) % 10);
            const float gw = font->CalcTextSizeA(fs, FLT_MAX, 0.0f, digit).x;
            list->AddText(ImVec2(x + std::floor((dw - gw) * 0.5f), y + lh), col, digit);
        }
        x += dw;
        m /= 10.0;
    }
    if (suffix) list->AddText(ImVec2(x, p.y), col, suffix);
    list->PopClipRect();
}

} // namespace TlnGui
