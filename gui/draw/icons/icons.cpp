// [SECTION] Colours
// [SECTION] Recorded ops
// [SECTION] Renderer
// [SECTION] Entry points
#include "gui/draw/icons/icons.h"

#include <algorithm>
#include <cmath>

#include "gui/draw/icons/cache.h"
#include "gui/draw/icons/registry.h"
#include "gui/draw/icons/set.h"
#include "gui/draw/shapes.h"

namespace TlnGui {

namespace {

ImU32 alpha_of(ImU32 c)
{
    return (c >> IM_COL32_A_SHIFT) & 0xFFu;
}

// Takes alpha on the 0 to 255 scale, not 0 to 1, and rounds half up: 0.28 of 255 is 71.4, stored
// as 71. The colour channels pass through untouched.
ImU32 with_alpha(ImU32 c, float alpha)
{
    ImU32 a = ImU32(std::clamp(std::floor(alpha + 0.5f), 0.0f, 255.0f));
    return (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

// One recording per nesting level: an icon routine may draw another icon.
struct Recordings {
    // A fixed array, so a reference an outer icon holds to its recording stays valid while a
    // nested icon fills the next one.
    IconRecording levels[4];
    int depth = 0;
};

// Built on first use and kept for the process, which lets the recordings' buffers be reused from
// icon to icon.
Recordings& recordings()
{
    static Recordings r;
    return r;
}

// Adds up the lengths of the op's contours in pixels. RenderIcon uses the sum as the op's share of
// the reveal.
float op_length(const IconRecording& rec, const IconOp& op)
{
    float total = 0.0f;
    for (int c = op.FirstContour; c < op.FirstContour + op.ContourCount; ++c) {
        const IconContour& k = rec.Contours[c];
        total += PolylineLength(rec.Points.Data + k.FirstPoint, k.PointCount, k.Closed != 0);
    }
    return total;
}

bool finite(ImVec2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// [SECTION] Colours

IconColors ResolveIconColors(const IconStyle& style)
{
    IconColors out;
    out.Mode = style.Mode;
    out.Progress = std::clamp(style.Progress, 0.0f, 1.0f);
    // std::clamp hands a NaN back because both of its comparisons fail, so NaN is turned into
    // "nothing revealed" here.
    if (std::isnan(style.Progress)) out.Progress = 0.0f;
    out.Color = style.Color != 0 ? style.Color : ImGui::GetColorU32(ImGuiCol_Text, 1.0f);
    // Read before opacity is applied, because opacity multiplies both colours once at the end.
    // With colour alpha 200 and opacity 0.5, the duotone tint is 56 and ends at 28, beside a main
    // colour of 100.
    float a = float(alpha_of(out.Color));
    // A Color2 of 0 means unset. Filled mode then uses the window background at the main colour's
    // alpha, so inner details look cut out of the solid shape; the other modes use a 28% tint of
    // the main colour.
    if (style.Color2 != 0)
        out.Color2 = style.Color2;
    else if (style.Mode == IconModeFilled)
        out.Color2 = with_alpha(ImGui::GetColorU32(ImGuiCol_WindowBg, 1.0f), a);
    else
        out.Color2 = with_alpha(out.Color, 0.28f * a);
    float o = std::isnan(style.Opacity) ? 0.0f : std::clamp(style.Opacity, 0.0f, 1.0f);
    out.Color = with_alpha(out.Color, o * float(alpha_of(out.Color)));
    out.Color2 = with_alpha(out.Color2, o * float(alpha_of(out.Color2)));
    return out;
}

// [SECTION] Recorded ops

void DrawIconOp(ImDrawList* list, const IconRecording& rec, const IconOp& op, ImU32 colour, float fraction)
{
    // Written as a negated test so that a NaN fraction also draws nothing.
    if (!(fraction > 0.0f)) return;
    float alpha = std::floor(std::clamp(op.Alpha, 0.0f, 1.0f) * float(alpha_of(colour)) + 0.5f);
    if (op.Kind == 1) {
        // These lists belong to the recording but are mutable scratch, emptied for each fill. The
        // pointers reach into rec.Points, so they hold only while that list does not grow.
        ImVector<const ImVec2*>& pts = rec.FillContourPoints;
        ImVector<int>& counts = rec.FillContourCounts;
        pts.resize(0);
        counts.resize(0);
        for (int c = op.FirstContour; c < op.FirstContour + op.ContourCount; ++c) {
            pts.push_back(rec.Points.Data + rec.Contours[c].FirstPoint);
            counts.push_back(rec.Contours[c].PointCount);
        }
        // A fill has no length to trim, so a partial reveal fades it instead: fraction 0.25 with
        // alpha 200 fills at 50.
        FillPolygons(list, pts.Data, counts.Data, pts.Size, with_alpha(colour, std::min(fraction, 1.0f) * alpha),
                     op.FillRule == 1 ? FillRule::EvenOdd : FillRule::NonZero);
        return;
    }
    const IconContour& k = rec.Contours[op.FirstContour];
    StrokeStyle s;
    s.Color = with_alpha(colour, alpha);
    s.Width = op.Width;
    s.Cap = LineCap(op.Cap);
    s.Join = LineJoin(op.Join);
    s.MiterLimit = 4.0f;
    s.Color2 = 0;
    s.TrimStart = 0.0f;
    // A stroke keeps its full alpha and is revealed by length, from its start up to the fraction.
    s.TrimEnd = fraction < 1.0f ? fraction : 1.0f;
    StrokePolyline(list, rec.Points.Data + k.FirstPoint, k.PointCount, s, k.Closed != 0);
}

// Decides containment in two steps: the inner op's box must fit in the outer's box, then the inner
// centre must lie in the outer's first contour. It is an approximation; the inner outline itself
// is never tested against the outer one.
bool IconOpInside(const IconRecording& rec, const IconOp& outer, const IconOp& inner)
{
    // Slack of half the inner stroke plus half a pixel, so a detail that touches the outline still
    // counts. A 2 pixel stroke may stick out by 1.5.
    float a = inner.Width * 0.5f + 0.5f;
    if (outer.BoundsMin.x - a > inner.BoundsMin.x || outer.BoundsMin.y - a > inner.BoundsMin.y ||
        inner.BoundsMax.x > outer.BoundsMax.x + a || inner.BoundsMax.y > outer.BoundsMax.y + a)
        return false;
    if (outer.ContourCount < 1 || outer.FirstContour >= rec.Contours.Size) return false;
    const IconContour& k = rec.Contours[outer.FirstContour];
    if (k.PointCount < 1) return false;
    const ImVec2* p = rec.Points.Data + k.FirstPoint;
    ImVec2 c = inner.Centre;
    bool in = false;
    // Even-odd ray crossing, with j starting at the last point so the closing edge is included.
    // The strict test on both ends counts a shared vertex once, and it also keeps the division
    // from meeting a horizontal edge.
    for (int i = 0, j = k.PointCount - 1; i < k.PointCount; j = i++) {
        if ((p[i].y > c.y) != (p[j].y > c.y) &&
            c.x < (p[j].x - p[i].x) * (c.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

// [SECTION] Renderer

void RenderIcon(ImDrawList* list, const IconDrawCall& call, const IconColors& colors)
{
    if (!list) return;
    Recordings& all = recordings();
    IconRecording& rec = all.levels[std::min(all.depth, 3)];
    // Raised after the recording is chosen and before the icon's routine runs, so an icon drawn
    // from inside that routine gets the next level. Leave lowers it again on every return path.
    ++all.depth;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{all.depth};
    rec.Clear();

    IconCanvas canvas;
    canvas.DrawList = list;
    // Puts grid point (12, 12) on the call's centre. At size 48 the scale is 2, and the origin
    // lies 24 pixels up and left of the centre.
    canvas.Origin = ImVec2(call.Centre.x - call.Size * 0.5f, call.Centre.y - call.Size * 0.5f);
    canvas.Scale = call.Size / 24.0f;
    canvas.Style.Color = colors.Color;
    canvas.Style.Width = call.StrokeWidth;
    canvas.Style.Cap = LineCap::Round;
    canvas.Style.Join = LineJoin::Round;
    canvas.Style.MiterLimit = 4.0f;
    canvas.Style.Color2 = 0;
    canvas.Style.TrimStart = 0.0f;
    canvas.Style.TrimEnd = 1.0f;
    // With a recording attached, the primitives append ops instead of drawing. Colours, fills and
    // reveal can then be decided below with the whole icon known.
    canvas.Recording = &rec;

    if (call.GlyphKind >= 0) {
        DrawGlyphShape(canvas, call.GlyphKind, call.State);
    } else {
        DrawIconDrawing(canvas, call.Id);
    }

    // Turns the recorded points in place about the call's centre; with y pointing down, a positive
    // angle turns clockwise. The bounds must be worked out again, since IconOpInside reads them
    // for the fill choice.
    if (call.Rotation != 0.0f) {
        float cs = std::cos(call.Rotation), sn = std::sin(call.Rotation);
        ImVec2 c = call.Centre;
        for (ImVec2& p : rec.Points) {
            float dx = p.x - c.x, dy = p.y - c.y;
            p = ImVec2(c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs);
        }
        for (IconOp& op : rec.Ops) rec.ComputeBounds(op);
    }
    int n = rec.Ops.Size;
    if (n == 0) return;

    rec.Reveal.resize(n);
    if (colors.Progress >= 1.0f) {
        for (int i = 0; i < n; ++i) rec.Reveal[i] = 1.0f;
    } else {
        // Reveals the ops one after another in drawing order, as if one pen drew them all. For
        // strokes of length 30 and 10 at progress 0.5, the target is 20: the first shows two
        // thirds and the second nothing.
        float total = 0.0f;
        for (int i = 0; i < n; ++i) {
            float w = op_length(rec, rec.Ops[i]);
            // A fill counts for a quarter of its outline length, and at least 1, so it always
            // takes up some of the progress.
            if (rec.Ops[i].Kind == 1) w = std::max(1.0f, 0.25f * w);
            rec.Reveal[i] = w; // weights first, fractions below
            total += w;
        }
        float target = total * colors.Progress, before = 0.0f;
        for (int i = 0; i < n; ++i) {
            float w = rec.Reveal[i];
            // An op without length would divide by zero, so it counts as fully revealed.
            rec.Reveal[i] = w > 0.0f ? std::clamp((target - before) / w, 0.0f, 1.0f) : 1.0f;
            before += w;
        }
    }

    if (colors.Mode == IconModeOutline) {
        for (int i = 0; i < n; ++i) DrawIconOp(list, rec, rec.Ops[i], colors.Color, rec.Reveal[i]);
        return;
    }

    // Picks the shapes to fill: closed strokes of more than 2 points that are not inside a target
    // already picked. Only earlier ops are checked, so an icon routine has to draw an outer shape
    // before the shapes within it.
    rec.FillList.resize(0);
    rec.Filled.resize(n);
    for (int i = 0; i < n; ++i) {
        rec.Filled[i] = 0;
        const IconOp& op = rec.Ops[i];
        if (op.Kind != 0) continue;
        const IconContour& k = rec.Contours[op.FirstContour];
        if (!k.Closed || k.PointCount <= 2) continue;
        bool inside = false;
        for (int t : rec.FillList)
            if (IconOpInside(rec, rec.Ops[t], op)) {
                inside = true;
                break;
            }
        if (inside) continue;
        rec.FillList.push_back(i);
        rec.Filled[i] = 1;
    }
    ImU32 fill_colour = colors.Mode == IconModeDuotone ? colors.Color2 : colors.Color;
    // The fills go down before any stroke, so outlines and details stay visible on top. Each fades
    // in with its outline's reveal.
    for (int t : rec.FillList) {
        const IconOp& op = rec.Ops[t];
        const IconContour& k = rec.Contours[op.FirstContour];
        float a = std::floor(std::clamp(op.Alpha * rec.Reveal[t], 0.0f, 1.0f) * float(alpha_of(fill_colour)) + 0.5f);
        FillPolygon(list, rec.Points.Data + k.FirstPoint, k.PointCount, with_alpha(fill_colour, a));
    }
    if (colors.Mode == IconModeDuotone) {
        for (int i = 0; i < n; ++i) DrawIconOp(list, rec, rec.Ops[i], colors.Color, rec.Reveal[i]);
        return;
    }
    // In filled mode an op inside a target switches to Color2, as it would vanish against the
    // solid shape in the same colour. The targets' own outlines keep the main colour.
    for (int i = 0; i < n; ++i) {
        ImU32 c = colors.Color;
        if (!rec.Filled[i])
            for (int t : rec.FillList)
                if (IconOpInside(rec, rec.Ops[t], rec.Ops[i])) {
                    c = colors.Color2;
                    break;
                }
        DrawIconOp(list, rec, rec.Ops[i], c, rec.Reveal[i]);
    }
}

// [SECTION] Entry points

namespace {

// The placing an icon and a glyph share: colours, the effective size and
// stroke width, the offset and, at rest, the snap to whole pixels. False
// when the place or sizes are not finite.
bool place_call(const ImVec2& pos, const IconStyle& style, float size, IconDrawCall* call, IconColors* colors)
{
    if (!std::isfinite(size) || !std::isfinite(style.Scale) || !std::isfinite(style.Rotation) || !finite(pos) ||
        !finite(style.Offset) || std::isnan(style.StrokeWidth))
        return false;
    *colors = ResolveIconColors(style);
    float effective = size * style.Scale;
    // Without a width of its own, the stroke is 2 grid units: 2 pixels at size 24, 4 at size 48.
    float width = style.StrokeWidth > 0.0f ? style.StrokeWidth * style.Scale : effective / 24.0f * 2.0f;
    // Two finite factors can still overflow when multiplied, so the products are checked as well.
    if (!std::isfinite(effective) || !std::isfinite(width)) return false;
    ImVec2 centre(pos.x + style.Offset.x, pos.y + style.Offset.y);
    // Rounds the top left corner, not the centre, to whole pixels: size 16 at 20.3 has its corner
    // at 12.3, which becomes 12, and the centre moves to 20. Turned or scaled icons skip this, as
    // rounding would make them jitter while they move.
    if (style.Rotation == 0.0f && style.Scale == 1.0f) {
        float x0 = std::floor(centre.x - size * 0.5f + 0.5f), y0 = std::floor(centre.y - size * 0.5f + 0.5f);
        centre = ImVec2(x0 + size * 0.5f, y0 + size * 0.5f);
    }
    call->Centre = centre;
    call->Size = effective;
    call->StrokeWidth = width;
    call->Rotation = style.Rotation;
    return true;
}

} // namespace

void DrawIcon(ImDrawList* list, int id, const ImVec2& pos, const IconStyle& style, float size)
{
    // The negated comparisons turn away NaN along with zero and negative values.
    if (!list || !(size > 0.0f) || !(style.Scale > 0.0f) || !(style.Opacity > 0.0f) || !(style.Progress > 0.0f))
        return;
    if (!IsIconId(id)) return;
    IconDrawCall call;
    IconColors colors;
    if (!place_call(pos, style, size, &call, &colors)) return;
    call.Id = id;
    call.GlyphKind = -1;
    call.State = 0.0f;
    // A partial reveal or a scaled icon is never kept: its vertices belong to that one draw.
    if (IsIconCacheEnabled() && colors.Progress >= 1.0f && style.Scale == 1.0f)
        DrawCachedIcon(list, call, colors);
    else
        RenderIcon(list, call, colors);
}

void DrawAnimatedGlyph(ImDrawList* list, int kind, const ImVec2& pos, const IconStyle& style, float state,
                       float size)
{
    if (!list || !(size > 0.0f) || !(style.Scale > 0.0f) || !(style.Opacity > 0.0f) || kind < 0 || kind > 9)
        return;
    IconDrawCall call;
    IconColors colors;
    if (!place_call(pos, style, size, &call, &colors)) return;
    call.Id = -1;
    call.GlyphKind = kind;
    call.State = state;
    // Goes straight to the renderer and never through the icon cache.
    RenderIcon(list, call, colors);
}

void DrawIconTransition(ImDrawList* list, int from, int to, const ImVec2& pos, const IconStyle& style, float t,
                        float size)
{
    const float c = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    // Smoothstep easing, slow at both ends: t of 0.25 gives about 0.156.
    const float e = c * c * (3.0f - 2.0f * c);
    // The old icon shrinks to 0.55 of its scale, turns forward by 0.9 radians and fades out.
    // Halfway, both icons are at 0.775 scale and half opacity, turned 0.45 radians either way.
    if (e < 1.0f) {
        IconStyle out = style;
        out.Scale = style.Scale * (1.0f - 0.45f * e);
        out.Rotation = style.Rotation + 0.9f * e;
        out.Opacity = style.Opacity * (1.0f - e);
        DrawIcon(list, from, pos, out, size);
    }
    // The new icon starts turned back by 0.9 radians and ends at the style's own scale, rotation
    // and opacity, so nothing jumps when the transition finishes.
    if (e > 0.0f) {
        IconStyle in = style;
        in.Scale = style.Scale * (0.55f + 0.45f * e);
        in.Rotation = style.Rotation - 0.9f * (1.0f - e);
        in.Opacity = style.Opacity * e;
        DrawIcon(list, to, pos, in, size);
    }
}

// A colour of 0 falls back to the current text colour, and a stroke width of 0 or less to the
// width derived from the size.
void AddIcon(ImDrawList* list, int id, const ImVec2& pos, ImU32 colour, float size, float stroke_width)
{
    IconStyle style;
    style.Color = colour;
    style.StrokeWidth = stroke_width;
    DrawIcon(list, id, pos, style, size);
}

} // namespace TlnGui
