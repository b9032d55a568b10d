/*
 * Submits icons and icon buttons as ImGui items and paints them over the rectangle each item
 * received. A widget first reserves its item, then reads that item's id, state and rectangle back,
 * so no other item may be submitted in between. Painting is skipped for clipped items, while
 * layout and clicks go on as usual. Values that change over time are asked for again on each call,
 * from the motion engine or the window's storage, under keys made from the item id.
 */
#include "gui/draw/icons/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "gui/draw/icons/icons.h"
#include "gui/motion.h"

namespace TlnGui {

namespace {

constexpr float pi = 3.14159265358979f;
// XORed into an item id so that one item can own several separate values; the background colour
// tween uses the plain id, and so do the pop spring and the draw-on counter.
constexpr ImGuiID press_salt = 0x9E3779B9u, toggle_salt = 0x2545F491u, trigger_salt = 0x5A17C0DEu;

float font_size_if_unset(float size)
{
    return size > 0.0f ? size : ImGui::GetFontSize();
}

// Reads the last submitted item, so call it before submitting another.
ImVec2 item_centre()
{
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

// The square invisible button both icon buttons are.
struct SquareButton {
    bool pressed = false;
    ImGuiID id = 0;
    bool hovered = false;
    bool active = false;
};

SquareButton square_button(const char* str_id, float size)
{
    // The vertical padding serves both axes to keep the button square: size 16 with a padding of 3
    // gives a side of 22.
    const float side = size + 2.0f * ImGui::GetStyle().FramePadding.y;
    SquareButton b;
    b.pressed = ImGui::InvisibleButton(str_id, ImVec2(side, side));
    b.id = ImGui::GetItemID();
    b.hovered = ImGui::IsItemHovered(0);
    b.active = ImGui::IsItemActive();
    return b;
}

// Heads for 0.86 while held and for 1 otherwise. Only the drawn icon shrinks, 20 units to 17.2;
// the clickable square keeps its size.
float press_scale(const SquareButton& b)
{
    return TweenFloatFromTo(b.id ^ press_salt, EasingCubicOut, b.active ? 0.86f : 1.0f, 1.0f, 0.09f);
}

} // namespace

void Icon(int id, ImU32 colour, float size)
{
    size = font_size_if_unset(size);
    // Takes up the layout space even when the icon turns out to be clipped, so scrolling does not
    // shift the neighbours.
    ImGui::Dummy(ImVec2(size, size));
    if (!ImGui::IsItemVisible()) return;
    IconStyle style;
    style.Color = colour;
    DrawIcon(ImGui::GetWindowDrawList(), id, item_centre(), style, size);
}

void IconText(int id, const char* format, ...)
{
    Icon(id, 0, 0.0f);
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    va_list args;
    va_start(args, format);
    ImGui::TextV(format, args);
    va_end(args);
}

void DrawIconButtonBackground(ImDrawList* list, ImGuiID item_id, const ImVec2& min, const ImVec2& max, bool hovered,
                              bool active)
{
    if (!list) return;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImVec4 target = style.Colors[active ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered];
    // Same red, green and blue with zero alpha, so a fade changes opacity alone and does not pass
    // through another hue.
    ImVec4 base = target;
    base.w = 0.0f;
    if (!hovered && !active) target.w = 0.0f;
    const MotionSettings& m = *GetMotionSettings();
    // The state being entered picks the duration: held wins over hovered, and neither means the
    // return to rest.
    const float duration = MotionDurationSoft(
        false, active ? m.colour_active_duration : hovered ? m.colour_hover_duration : m.colour_return_duration);
    // Asked for at rest too, which lets the colour fade out after the mouse has left; the
    // rectangle is dropped once alpha reaches 0.
    const ImVec4 colour = TweenColor(item_id, target, base, duration);
    if (colour.w > 0.0f) list->AddRectFilled(min, max, ImGui::GetColorU32(colour), style.FrameRounding);
}

bool IconButton(const char* str_id, int id, const char* tooltip, float size)
{
    if (!str_id) return false;
    size = font_size_if_unset(size);
    const SquareButton b = square_button(str_id, size);
    if (ImGui::IsItemVisible()) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        DrawIconButtonBackground(list, b.id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), b.hovered, b.active);
        IconStyle style;
        style.Scale = press_scale(b);
        DrawIcon(list, id, item_centre(), style, size);
    }
    // The "%s" keeps percent signs in the tooltip literal. Drawing submits no item, so the button
    // is still the last one here.
    if (tooltip && *tooltip) ImGui::SetItemTooltip("%s", tooltip);
    return b.pressed;
}

bool IconLabelButton(int id, const char* label, const ImVec2& size)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const char* label_end = label ? ImGui::FindRenderedTextEnd(label) : nullptr;
    const ImVec2 label_size = label ? ImGui::CalcTextSize(label, label_end, false) : ImVec2(0.0f, 0.0f);
    const float icon = ImGui::GetFontSize();
    // The gap counts only when some label is visible: icon 13, gap 4 and label 40 make 57, while
    // "##x" leaves just 13.
    const float content = icon + label_size.x + (label_size.x > 0.0f ? style.ItemInnerSpacing.x : 0.0f);
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // With 200 available, a width of -10 gives 190; the minimum of 4 keeps the button's size
    // positive when little room is left.
    float w = size.x, h = size.y;
    if (size.x == 0.0f)
        w = 2.0f * style.FramePadding.x + content;
    else if (size.x < 0.0f)
        w = std::max(4.0f, avail.x + size.x);
    if (size.y == 0.0f)
        h = 2.0f * style.FramePadding.y + std::max(icon, label_size.y);
    else if (size.y < 0.0f)
        h = std::max(4.0f, avail.y + size.y);

    // The whole label, including what follows "##", goes into the id, while the button's own text
    // stays hidden because it is drawn below. Null labels share one id, so several in the same
    // scope need an outer PushID.
    ImGui::PushID(label ? label : "##icon");
    const bool pressed = ImGui::Button("##icon_label", ImVec2(w, h));
    ImGui::PopID();
    if (ImGui::IsItemVisible()) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        // Aligns icon and label as one block. In a button 100 wide, content of 57 at alignment 0.5
        // starts 21.5 in, then rounds down to a whole pixel; content that is too wide starts at
        // the left padding.
        const float x0 =
            std::floor(lo.x + std::max(style.FramePadding.x, (hi.x - lo.x - content) * style.ButtonTextAlign.x));
        const float cy = (lo.y + hi.y) * 0.5f;
        const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
        IconStyle icon_style;
        icon_style.Color = text;
        DrawIcon(list, id, ImVec2(x0 + icon * 0.5f, cy), icon_style, icon);
        if (label_size.x > 0.0f)
            list->AddText(ImVec2(x0 + icon + style.ItemInnerSpacing.x, std::floor(cy - label_size.y * 0.5f)), text,
                          label, label_end);
    }
    return pressed;
}

bool GlyphToggleButton(const char* str_id, int kind, bool* value, float size)
{
    if (!str_id) return false;
    size = font_size_if_unset(size);
    const SquareButton b = square_button(str_id, size);
    // Flipped before the tween is asked for, so the glyph heads for the new state in the same
    // frame. With a null value the target stays 0, but clicks are still returned.
    if (b.pressed && value) *value = !*value;
    TweenSpec spec;
    spec.duration = 0.26f;
    spec.easing = EasingCubicInOut;
    spec.delay = 0.0f;
    spec.has_start = false;
    const float bezier[4] = {0.25f, 0.1f, 0.25f, 1.0f};
    std::copy(bezier, bezier + 4, spec.bezier);
    spec.steps = 4;
    // Stands before the visibility test so that the tween is also asked for while the button is
    // clipped.
    const float state = TweenFloat(b.id ^ toggle_salt, spec, value && *value ? 1.0f : 0.0f);
    if (ImGui::IsItemVisible()) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        DrawIconButtonBackground(list, b.id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), b.hovered, b.active);
        IconStyle style;
        style.Scale = press_scale(b);
        DrawAnimatedGlyph(list, kind, item_centre(), style, state, size);
    }
    return b.pressed;
}

void AnimatedIcon(const char* str_id, int id, int effect, ImU32 colour, bool trigger, float size)
{
    if (!str_id) return;
    size = font_size_if_unset(size);
    // A Dummy has no id of its own, so the string supplies the key for the stored values.
    const ImGuiID item = ImGui::GetID(str_id);
    ImGui::Dummy(ImVec2(size, size));
    ImGuiStorage* state = ImGui::GetStateStorage();
    // True only on the call where trigger turns on, the very first call included. The new value is
    // stored before the visibility test, so an edge that arrives while clipped is used up and does
    // not kick a pop later.
    const bool rising = trigger && !state->GetBool(item ^ trigger_salt, false);
    state->SetBool(item ^ trigger_salt, trigger);
    if (!ImGui::IsItemVisible()) return;

    IconStyle style;
    style.Color = colour;
    switch (effect) {
    case IconAnimationSpin: style.Rotation = 2.0f * pi * LoopPhase(false, 1.1f, 0.0f); break;
    case IconAnimationPulse: style.Scale = 1.0f + 0.09f * std::sin(2.0f * pi * LoopPhase(true, 1.4f, 0.0f)); break;
    case IconAnimationRing:
        if (trigger) {
            // A bell: swung about a point 0.38 of the size above the centre, dying away.
            const float w = 2.4f * LoopPhase(true, 2.4f, 0.0f);
            // By 0.9 the swing's limit has decayed to 0.3 * exp(-4.05), about 0.005 radians, so
            // stopping there shows no jump; the rest of the loop is a pause.
            if (w < 0.9f) {
                const float a = 0.3f * std::exp(-4.5f * w) * std::sin(2.0f * pi * 5.5f * w);
                style.Rotation = a;
                // Rotation turns the icon about its centre; this offset moves the centre along the
                // arc so that the pivot stays put. Size 20 at 0.3 radians gives about (-2.25,
                // -0.34).
                style.Offset = ImVec2(-0.38f * size * std::sin(a), 0.38f * size * (std::cos(a) - 1.0f));
            }
        }
        break;
    case IconAnimationPop: {
        SpringSpec spring;
        spring.stiffness = 380.0f;
        spring.damping = 13.0f;
        spring.mass = 1.0f;
        spring.rest_threshold = 0.001f;
        // The spring's target is 1, so it rests until a kick; the lower bound keeps a deep
        // undershoot from collapsing or mirroring the icon.
        style.Scale = std::max(0.2f, SpringFloat(item, spring, 1.0f));
        // After the spring was asked for, so the first frame's kick finds it.
        if (rising) AddTweenVelocity(item, 7.0f);
        break;
    }
    case IconAnimationHop: {
        const float p = LoopPhase(true, 1.5f, 0.0f);
        // Half a sine over the first 0.4 of the loop, zero at both ends so that it joins the rest
        // smoothly; size 20 rises 3.2 at p = 0.2.
        if (p < 0.4f) style.Offset = ImVec2(0.0f, -0.16f * size * std::sin(pi * p / 0.4f));
        break;
    }
    case IconAnimationDrawOn:
        if (!IsMotionOff()) {
            // A counter of 0.35 is half of 0.7 and eases to 0.5. From 0.7 on, Progress keeps its
            // default and no further animation is requested.
            const float e = Ease(EasingCubicInOut, std::clamp(TweenCounter(item, true, rising, 1.0f) / 0.7f, 0.0f, 1.0f));
            if (e < 1.0f) {
                style.Progress = std::max(0.001f, e);
                MarkAnimating();
            }
        }
        break;
    case IconAnimationWiggle: style.Rotation = 0.16f * std::sin(2.0f * pi * LoopPhase(true, 0.9f, 0.0f)); break;
    case IconAnimationBreathe:
        // The cosine is mapped to 0..1 first, so opacity moves between 0.35 and 1 and the icon
        // never vanishes.
        style.Opacity = 0.35f + 0.65f * (0.5f + 0.5f * std::cos(2.0f * pi * LoopPhase(true, 1.2f, 0.0f)));
        break;
    default: break;
    }
    DrawIcon(ImGui::GetWindowDrawList(), id, item_centre(), style, size);
}

} // namespace TlnGui
