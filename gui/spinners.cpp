// Index
//   [SECTION] Colours and measures
//   [SECTION] Figures
//   [SECTION] Styles
//   [SECTION] Items
#include "gui/spinners.h"

#include <imgui_internal.h>

#include <cmath>

#include "gui/draw/shapes.h"
#include "gui/draw/transform.h"
#include "gui/motion.h"

namespace TlnGui {
namespace {

constexpr float pi = 3.14159265358979f;
constexpr float turn = 2.0f * pi;
// Screen y grows downward, so this angle points to 12 o'clock and growing angles run clockwise.
constexpr float top = -0.5f * pi;

// [SECTION] Colours and measures

BusyStyle busy_style;

float unit(float v)
{
    if (!(v > 0.0f)) return 0.0f; // NaN too
    return v < 1.0f ? v : 1.0f;
}

ImU32 faded(ImU32 colour, float fade)
{
    return FadeColour(colour, fade);
}

ImU32 accent(ImU32 own)
{
    return BusyAccent(own);
}

// Periods are divided by this; a speed of 0, below it or NaN is 0.05.
float pace(float speed)
{
    return speed > 0.05f ? speed : 0.05f;
}

// Nothing that identifies a spinner is passed on, so figures with equal period and offset turn in
// step, and none has to keep a phase of its own.
float phase(float period, float offset = 0.0f)
{
    return LoopPhase(false, period, offset);
}

float default_radius(float radius)
{
    return radius > 0.0f ? radius : 0.5f * ImGui::GetFontSize();
}

// The floor keeps small spinners legible: radius 10 gives 2, but radius 5 gives 1.5 instead of 1.
float default_thickness(float thickness, float radius)
{
    return thickness > 0.0f ? thickness : ImMax(1.5f, 0.2f * radius);
}

// These factors must agree with the boxes DrawSpinner builds around the centre for the bars and
// bounce styles; if only one side changes, the figure no longer fits the space reserved for it.
ImVec2 item_size(SpinnerStyle style, float r)
{
    if (style == SpinnerStyleBars) return ImVec2(3.2f * r, 2.0f * r);
    if (style == SpinnerStyleBounce) return ImVec2(3.0f * r, 1.4f * r);
    return ImVec2(2.0f * r, 2.0f * r);
}

StrokeStyle stroke(ImU32 colour, float width)
{
    return RoundStroke(colour, width);
}

// The radius is that of the stroke's centre line, so half the width lies outside it. Callers that
// must stay within an outer radius subtract that half first.
void arc(ImDrawList* list, const ImVec2& centre, ImU32 colour, float width, float radius,
         float from, float to)
{
    StrokeArc(list, centre, stroke(colour, width), 0, radius, from, to);
}

void ring(ImDrawList* list, const ImVec2& centre, ImU32 colour, float width, float radius)
{
    StrokeCircle(list, centre, stroke(colour, width), 0, radius);
}

ImVec2 around(const ImVec2& centre, float angle, float distance)
{
    return ImVec2(centre.x + std::cos(angle) * distance, centre.y + std::sin(angle) * distance);
}

// The fade-in of a spinner item: 0 on its first frame, full 0.18 s later.
float fade_in(ImGuiID id)
{
    TweenSpec spec;
    spec.duration = 0.18f;
    spec.easing = EasingCubicOut;
    spec.has_start = true;
    spec.start[0] = 0.0f;
    return TweenBool(id, true, spec);
}

// Reserves the item; false when it is clipped (nothing drawn, the fade
// slot left alone). Otherwise the item's centre and its fade.
bool begin_item(const char* label, const ImVec2& size, ImVec2& centre, float& fade)
{
    // The id is taken from the label alone, so two spinners with the same label in one id scope
    // share a fade slot. On false, centre and fade keep the caller's values and must not be used
    // for drawing.
    ImGuiID id = ImGui::GetID(label);
    ImGui::Dummy(size);
    if (!ImGui::IsItemVisible()) return false;
    ImVec2 min = ImGui::GetItemRectMin();
    centre = ImVec2(min.x + 0.5f * size.x, min.y + 0.5f * size.y);
    fade = fade_in(id);
    return true;
}

SpinnerSpec convenience(SpinnerStyle style, ImU32 colour, float radius, float thickness,
                        float speed)
{
    SpinnerSpec spec;
    spec.style = style;
    spec.colour = colour;
    spec.radius = radius;
    spec.thickness = thickness;
    spec.speed = speed;
    return spec;
}

} // namespace

// Returns the one shared instance, never null. Changes through the pointer apply to whatever is
// drawn afterwards, including the progress widgets, which take their accent from it and the
// countdown its warning and error colours.
BusyStyle* GetBusyStyle()
{
    return &busy_style;
}

ImU32 BusyAccent(ImU32 colour)
{
    // A colour of 0 means "not given" at both levels: first the caller's, then the style's accent,
    // then the theme's histogram colour. A fully transparent black can therefore not be asked for.
    if (colour) return colour;
    if (busy_style.accent) return busy_style.accent;
    return ImGui::GetColorU32(ImGuiCol_PlotHistogram);
}

// The second colour and the trim range keep their defaults; callers that want a shaded or partial
// stroke set them on the returned copy.
StrokeStyle RoundStroke(ImU32 colour, float width)
{
    StrokeStyle s;
    s.Color = colour;
    s.Width = width;
    s.Cap = LineCap::Round;
    s.Join = LineJoin::Round;
    s.MiterLimit = 4.0f;
    return s;
}

ImU32 FadeColour(ImU32 colour, float fade)
{
    // Alpha is the top byte, so the shift alone isolates it. As the fade is held to 0..1 the
    // scaled alpha never exceeds the old one and cannot spill out of its byte; adding 0.5 rounds,
    // so 255 at a fade of 0.5 becomes 128.
    ImU32 alpha = colour >> IM_COL32_A_SHIFT;
    ImU32 scaled = static_cast<ImU32>(static_cast<float>(alpha) * unit(fade) + 0.5f);
    return (colour & ~IM_COL32_A_MASK) | scaled << IM_COL32_A_SHIFT;
}

// [SECTION] Figures

void DrawSpinnerChase(ImDrawList* list, ImU32 colour, const ImVec2& centre, float radius,
                      float thickness, float speed, float fade)
{
    const float period = 1.4f / pace(speed);
    const float t = phase(period);
    // Every cycle starts 0.78 of a turn further on.
    const double cycles = std::floor(GetAnimationTime() / period);
    // At the end of a cycle head and tail have both advanced 0.78 of a turn, so starting the next
    // one that much further on makes the arc continue without a jump. Cycle 2 starts at 1.56, kept
    // as 0.56. The product is reduced in double, before the cast, because a large cycle count
    // would cost a float its fraction.
    const float start = static_cast<float>(std::fmod(cycles * 0.78, 1.0));
    // The head runs in the first half of the cycle, the tail catches up in
    // the second, and the whole turns slowly beneath them.
    const float head = Ease(EasingQuadInOut, ImMin(2.0f * t, 1.0f));
    // While the head runs the tail stays at 0, then the head waits at 1. With the constant 0.06
    // added to the head below, the arc grows from 0.06 to 0.84 of a turn at mid-cycle and shrinks
    // back, never vanishing.
    const float tail = Ease(EasingQuadInOut, ImMax(2.0f * t - 1.0f, 0.0f));
    // The slow turn takes 1.9 cycles, 2.66 s at speed 1. It wraps after a whole turn, which leaves
    // the angle where it was.
    const float base = phase(1.9f * period) * turn + top;
    arc(list, centre, faded(colour, fade), thickness, radius - 0.5f * thickness,
        (tail * 0.78f + start) * turn + base, (head * 0.78f + start + 0.06f) * turn + base);
}

void DrawSpinnerDots(ImDrawList* list, int count, ImU32 colour, const ImVec2& centre,
                     float radius, float speed, float fade)
{
    if (!list) return;
    // At least one dot, so that dividing by n is defined for a count of 0 or below.
    const int n = count > 1 ? count : 1;
    const float dot = 0.16f * radius;
    // Moves the dots' centres inward so that the largest dot just touches the outer radius.
    const float ring_radius = radius - dot;
    const float head = phase(0.9f / pace(speed));
    for (int i = 0; i < n; ++i) {
        const float place = static_cast<float>(i) / static_cast<float>(n);
        // How far the head has moved on since passing this dot, as a part of a turn. With 8 dots
        // and the head at 0.25, dot 2 has lag 0 and is brightest; dot 3, next to be reached, has
        // -0.125, wrapped to 0.875, and is nearly the faintest at k = 0.125.
        float lag = head - place;
        if (lag < 0.0f) lag += 1.0f;
        const float k = 1.0f - lag; // 1 at the head dot, falling behind it
        list->AddCircleFilled(around(centre, place * turn + top, ring_radius),
                              (0.55f + 0.45f * k) * dot, faded(colour, (0.25f + 0.75f * k) * fade));
    }
}

void DrawSpinnerBars(ImDrawList* list, ImU32 colour, const ImVec2& min, const ImVec2& size,
                     float speed, float fade)
{
    if (!list) return;
    const float w = size.x, h = size.y;
    // Five bars and four gaps fill the width exactly: 50 px gives gaps of 4 and bars of 6.8.
    const float gap = 0.08f * w;
    const float bar = (w - 4.0f * gap) / 5.0f;
    const float period = 1.1f / pace(speed);
    const ImU32 c = faded(colour, fade);
    for (int i = 0; i < 5; ++i) {
        // The sine is mapped to 0..1, and each bar is offset by 0.12 of a cycle from its
        // neighbour, which makes a wave run through the row. The height then varies between 0.35
        // and all of h, centred vertically.
        const float v = 0.5f + 0.5f * std::sin(turn * phase(period, -0.12f * static_cast<float>(i)));
        const float bh = (0.35f + 0.65f * v) * h;
        const ImVec2 a(min.x + static_cast<float>(i) * (bar + gap), min.y + 0.5f * (h - bh));
        list->AddRectFilled(a, ImVec2(a.x + bar, a.y + bh), c, 0.5f * bar);
    }
}

void DrawSpinnerBounce(ImDrawList* list, ImU32 colour, const ImVec2& min, const ImVec2& size,
                       float speed, float fade)
{
    if (!list) return;
    const float w = size.x, h = size.y;
    // Three dots take six radii, so the limit of w / 7 always leaves room for two gaps. A 30 x 14
    // box gives a radius of 3.08, gaps of 5.76 and a last centre at 26.92, one radius from the
    // right edge.
    const float dot = ImMin(0.22f * h, w / 7.0f);
    const float gap = 0.5f * (w - 6.0f * dot);
    const float step = 2.0f * dot + gap;
    // At full lift the dot's upper edge meets the top of the box. The radius is at most 0.22 h, so
    // for a positive height this stays positive.
    const float amplitude = 0.5f * h - dot;
    const float x0 = min.x + dot;
    const float base = min.y + 0.5f * h;
    const float period = 1.2f / pace(speed);
    const float offsets[3] = {0.0f, -0.15f, -0.3f};
    for (int i = 0; i < 3; ++i) {
        // Each dot hops in the first half of its cycle and rests in the second.
        const float p = phase(period, offsets[i]);
        // Half a sine wave: the lift is 0 at phase 0, 1 at 0.25 and 0 again at 0.5, so the hop
        // joins the rest without a step.
        const float lift = p < 0.5f ? std::sin(turn * p) : 0.0f;
        list->AddCircleFilled(ImVec2(x0 + static_cast<float>(i) * step, base - lift * amplitude),
                              dot, faded(colour, (0.45f + 0.55f * lift) * fade));
    }
}

// [SECTION] Styles

void DrawSpinner(ImDrawList* list, const ImVec2& centre, const SpinnerSpec& spec, float fade)
{
    if (!list) return;
    const float r = default_radius(spec.radius);
    const float th = default_thickness(spec.thickness, r);
    // Without a colour of its own the track style uses the accent, to stand out from its ring, and
    // the other styles use the text colour. The second colour falls back to the accent in any
    // style.
    const ImU32 main = spec.style == SpinnerStyleTrack
                           ? accent(spec.colour)
                           : (spec.colour ? spec.colour : ImGui::GetColorU32(ImGuiCol_Text));
    const ImU32 second = accent(spec.second_colour);
    // Used for the periods worked out in this function. The DrawSpinner figures called below get
    // the raw speed, since they apply the same lower limit themselves.
    const float s = pace(spec.speed);
    const float f = unit(fade);
    const float R = r - 0.5f * th;
    switch (spec.style) {
    case SpinnerStyleChase:
        DrawSpinnerChase(list, main, centre, r, th, spec.speed, f);
        break;
    case SpinnerStyleArc: {
        const float a0 = phase(1.0f / s) * turn + top;
        // The added angle is 1.5 pi, so a constant three quarters of a turn goes round.
        arc(list, centre, faded(main, f), th, R, a0, a0 + 4.712389f);
        break;
    }
    case SpinnerStyleComet: {
        // A transparent tail shading into a solid head.
        const float a0 = phase(0.9f / s) * turn + top;
        // The tail keeps the head's red, green and blue and only drops the alpha, so the shading
        // changes opacity and not hue. The arc spans 0.82 of a turn, which leaves a gap between
        // head and tail.
        StrokeStyle st = stroke(main & ~IM_COL32_A_MASK, th);
        st.Color2 = faded(main, f);
        StrokeArc(list, centre, st, 0, R, a0, a0 + 5.152212f);
        break;
    }
    case SpinnerStyleDots:
        DrawSpinnerDots(list, 8, main, centre, r, spec.speed, f);
        break;
    case SpinnerStyleBars:
        DrawSpinnerBars(list, main, ImVec2(centre.x - 1.6f * r, centre.y - r),
                        ImVec2(3.2f * r, 2.0f * r), spec.speed, f);
        break;
    case SpinnerStylePulse: {
        const float period = 1.8f / s;
        const float width = ImMax(1.0f, 0.12f * r);
        const float rings[3] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f};
        for (float k : rings) {
            // The rings are a third of a cycle apart. Each one's opacity falls with the square of
            // the time left and reaches 0 at full radius, so its jump back to the centre is not
            // seen. At t = 0.5 it has 0.79 of the radius and a quarter of the opacity.
            const float t = phase(period, k);
            const float e = Ease(EasingQuadOut, t);
            ring(list, centre, faded(main, ImMin(1.0f, (1.0f - t) * (1.0f - t) * f)), width,
                 r * (0.15f + 0.85f * e));
        }
        list->AddCircleFilled(centre, 0.16f * r, faded(main, f));
        break;
    }
    case SpinnerStyleBounce:
        DrawSpinnerBounce(list, main, ImVec2(centre.x - 1.5f * r, centre.y - 0.7f * r),
                          ImVec2(3.0f * r, 1.4f * r), spec.speed, f);
        break;
    case SpinnerStyleOrbit: {
        ring(list, centre, faded(main, ImMin(1.0f, 0.18f * f)), ImMax(1.0f, 0.06f * r), 0.72f * r);
        // The outer dot starts at the top and runs clockwise, the inner one starts at the bottom
        // and runs the other way with a longer period. At 0.72 r with a size of 0.2 r the outer
        // dot stays inside the radius.
        const float a = phase(1.1f / s) * turn + top;
        list->AddCircleFilled(around(centre, a, 0.72f * r), 0.2f * r, faded(main, f));
        const float b = 0.5f * pi - phase(1.7f / s) * turn; // the other way round
        list->AddCircleFilled(around(centre, b, 0.4f * r), 0.14f * r, faded(second, f));
        list->AddCircleFilled(centre, 0.1f * r, faded(main, ImMin(1.0f, 0.8f * f)));
        break;
    }
    case SpinnerStyleDoubleArc: {
        const float a = phase(1.2f / s) * turn;
        // Both outer arcs span 0.9 pi and start half a turn apart, which leaves two equal gaps of
        // 0.1 pi before the round caps.
        arc(list, centre, faded(main, f), th, R, a, a + 2.827433f);
        arc(list, centre, faded(main, ImMin(1.0f, 0.35f * f)), th, R, a + pi, a + 5.969026f);
        // Only while there is room inside the outer arcs.
        const float inner = r - 2.4f * th;
        // The default thickness of 0.2 r leaves 0.52 r and the arc is drawn; at 0.3 r only 0.28 r
        // remains, less than the thickness, and it is left out.
        if (inner > th)
            arc(list, centre, faded(second, f), 0.8f * th, inner, -1.35f * a,
                -1.35f * a + 3.769911f);
        break;
    }
    case SpinnerStyleTrack:
        // Drawn before the chase, which covers it. The chase is given the outer radius and pulls
        // it in by half the thickness itself, so both strokes share one centre line.
        ring(list, centre, faded(ImGui::GetColorU32(ImGuiCol_FrameBg), f), th, R);
        DrawSpinnerChase(list, main, centre, r, th, spec.speed, f);
        break;
    default:
        break;
    }
}

// [SECTION] Items

void SpinnerEx(const char* label, const SpinnerSpec& spec)
{
    // Resolved here for the item's size; DrawSpinner applies the same default to the spec, so box
    // and figure agree.
    const float r = default_radius(spec.radius);
    ImVec2 centre;
    float fade = 0.0f;
    if (!begin_item(label, item_size(spec.style, r), centre, fade)) return;
    DrawSpinner(ImGui::GetWindowDrawList(), centre, spec, fade);
}

void Spinner(const char* label, ImU32 colour, float radius, float thickness, float speed)
{
    SpinnerEx(label, convenience(SpinnerStyleChase, colour, radius, thickness, speed));
}

void SpinnerArc(const char* label, ImU32 colour, float radius, float thickness, float speed)
{
    SpinnerEx(label, convenience(SpinnerStyleArc, colour, radius, thickness, speed));
}

void SpinnerComet(const char* label, ImU32 colour, float radius, float thickness, float speed)
{
    SpinnerEx(label, convenience(SpinnerStyleComet, colour, radius, thickness, speed));
}

// Takes no thickness because the pulse style derives its ring width from the radius.
void SpinnerPulse(const char* label, ImU32 colour, float radius)
{
    SpinnerEx(label, convenience(SpinnerStylePulse, colour, radius, 0.0f, 1.0f));
}

void SpinnerOrbit(const char* label, ImU32 colour, ImU32 second_colour, float radius)
{
    SpinnerSpec spec = convenience(SpinnerStyleOrbit, colour, radius, 0.0f, 1.0f);
    spec.second_colour = second_colour;
    SpinnerEx(label, spec);
}

void SpinnerDoubleArc(const char* label, ImU32 colour, ImU32 second_colour, float radius,
                      float thickness)
{
    SpinnerSpec spec = convenience(SpinnerStyleDoubleArc, colour, radius, thickness, 1.0f);
    spec.second_colour = second_colour;
    SpinnerEx(label, spec);
}

// Calls the figure directly instead of going through SpinnerEx, since DrawSpinner fixes the number
// of dots at 8. The text colour has to be filled in here, as the figure uses the colour it is
// given.
void SpinnerDots(const char* label, int count, ImU32 colour, float radius)
{
    const float r = default_radius(radius);
    ImVec2 centre;
    float fade = 0.0f;
    if (!begin_item(label, ImVec2(2.0f * r, 2.0f * r), centre, fade)) return;
    DrawSpinnerDots(ImGui::GetWindowDrawList(), count,
                    colour ? colour : ImGui::GetColorU32(ImGuiCol_Text), centre, r, 1.0f, fade);
}

void SpinnerBars(const char* label, ImU32 colour, const ImVec2& size)
{
    // Both sides must be positive for the size to count: 40 x 0 is dropped altogether in favour of
    // the default, which at a font size of 20 is 32 x 20.
    if (!(size.x > 0.0f && size.y > 0.0f)) {
        SpinnerEx(label, convenience(SpinnerStyleBars, colour, 0.0f, 0.0f, 1.0f));
        return;
    }
    ImVec2 centre;
    float fade = 0.0f;
    if (!begin_item(label, size, centre, fade)) return;
    // The rectangle read here is still that of the item begin_item reserved; submitting another
    // item in between would move the bars.
    DrawSpinnerBars(ImGui::GetWindowDrawList(),
                    colour ? colour : ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetItemRectMin(),
                    size, 1.0f, fade);
}

void SpinnerBounce(const char* label, ImU32 colour, const ImVec2& size)
{
    // As with the bars, one missing side discards the other; the default box at a font size of 20
    // is 30 x 14.
    if (!(size.x > 0.0f && size.y > 0.0f)) {
        SpinnerEx(label, convenience(SpinnerStyleBounce, colour, 0.0f, 0.0f, 1.0f));
        return;
    }
    ImVec2 centre;
    float fade = 0.0f;
    if (!begin_item(label, size, centre, fade)) return;
    DrawSpinnerBounce(ImGui::GetWindowDrawList(),
                      colour ? colour : ImGui::GetColorU32(ImGuiCol_Text),
                      ImGui::GetItemRectMin(), size, 1.0f, fade);
}

// Returns whether the spinner still takes part in the frame, not the visible flag: it can stay
// true while the spinner fades out after visible has turned false.
bool SpinnerWhen(const char* label, bool visible, const SpinnerSpec& spec)
{
    TweenSpec fade;
    fade.duration = 0.2f;
    fade.easing = EasingCubicOut;
    // Runs before the clipping test, so the fade also advances while the item is scrolled out of
    // view, unlike in begin_item.
    const Visibility shown = TweenVisibility(ImGui::GetID(label), visible, fade);
    const ImVec2 size = item_size(spec.style, default_radius(spec.radius));
    if (!shown.draw) {
        if (spec.keep_space) ImGui::Dummy(size); // the layout does not jump
        return false;
    }
    ImGui::Dummy(size);
    // Clipped, but still shown as far as the layout is concerned, hence true.
    if (!ImGui::IsItemVisible()) return true;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 centre(min.x + 0.5f * size.x, min.y + 0.5f * size.y);
    // It grows from 80 % to full size as it fades in, and shrinks as it goes.
    const float scale = 0.8f + 0.2f * shown.alpha;
    Transform2D t;
    ScaleAboutTransform(&t, ImVec2(scale, scale), centre);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Covers just the spinner's own drawing and must be popped before returning, or later drawing
    // would be scaled as well.
    PushTransform(t, list);
    DrawSpinner(list, centre, spec, shown.alpha);
    PopTransform();
    return true;
}

} // namespace TlnGui
