/*
 * Notes how many vertices a draw list holds when an effect is pushed, and at the pop rewrites the
 * vertices from that number to the end of the buffer. Transforms and opacities lie on one stack,
 * so pops must come in the reverse order of the pushes, while the list still exists and has not
 * been reset. The three About functions only build matrices that leave their pivot where it is.
 */
#include "gui/draw/transform.h"

#include <cmath>

namespace TlnGui {

namespace {

// Grows to 8 on the first push, then by half; freed at exit.
struct EffectStack {
    int Count = 0, Capacity = 0;
    DrawEffect* Data = nullptr;
    ~EffectStack()
    {
        if (Data) ImGui::MemFree(Data);
    }
    void push(const DrawEffect& e)
    {
        if (Count == Capacity) {
            int grown = Capacity == 0 ? 8 : Capacity + Capacity / 2;
            if (grown < Count + 1) grown = Count + 1;
            auto* data = static_cast<DrawEffect*>(ImGui::MemAlloc(sizeof(DrawEffect) * size_t(grown)));
            for (int i = 0; i < Count; ++i) data[i] = Data[i];
            if (Data) ImGui::MemFree(Data);
            Data = data;
            Capacity = grown;
        }
        Data[Count++] = e;
    }
    bool pop(DrawEffect* out)
    {
        if (Count == 0) return false;
        *out = Data[--Count];
        return true;
    }
};

EffectStack effects;

ImDrawList* list_or_window(ImDrawList* list)
{
    return list ? list : ImGui::GetWindowDrawList();
}

// v x f, rounded, within 0..255.
ImU32 scale_channel(ImU32 v, float f)
{
    float x = float(v) * f;
    // The negated test also sends NaN to 0. As an example of the rounding, 255 at 0.5 is 127.5 and
    // becomes 128.
    if (!(x > 0.0f)) return 0;
    if (x > 255.0f) x = 255.0f;
    ImU32 r = ImU32(x + 0.5f);
    return r > 255u ? 255u : r;
}

ImU32 with_alpha_scaled(ImU32 col, float f)
{
    ImU32 a = scale_channel((col >> IM_COL32_A_SHIFT) & 0xFF, f);
    return (col & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

} // namespace

void PushTransform(const Transform2D& t, ImDrawList* list)
{
    list = list_or_window(list);
    // A vertex number is kept, not a pointer, because the buffer may be reallocated as the caller
    // draws.
    effects.push(DrawEffect{list, list->VtxBuffer.Size, 1, 1.0f, t});
}

void PopTransform()
{
    DrawEffect e;
    if (!effects.pop(&e)) return;
    TransformVertices(e.List, e.FirstVertex, e.Transform);
}

void PushOpacity(ImDrawList* list, float opacity)
{
    list = list_or_window(list);
    effects.push(DrawEffect{list, list->VtxBuffer.Size, 0, opacity, Transform2D{}});
}

void PopOpacity()
{
    DrawEffect e;
    if (!effects.pop(&e)) return;
    // An opacity of 1 or more leaves the colours alone, and a negative one counts as 0.
    if (e.Opacity < 1.0f) FadeVertices(e.List, e.FirstVertex, e.Opacity > 0.0f ? e.Opacity : 0.0f);
}

void TransformVertices(ImDrawList* list, int start, const Transform2D& t)
{
    if (!list || start < 0 || start >= list->VtxBuffer.Size) return;
    for (int i = start; i < list->VtxBuffer.Size; ++i) {
        ImVec2& p = list->VtxBuffer.Data[i].pos;
        // Both coordinates are copied first, since p.x is overwritten before p.y is computed from
        // it.
        float x = p.x, y = p.y;
        p.x = t.a * x + t.c * y + t.e;
        p.y = t.b * x + t.d * y + t.f;
    }
}

void FadeVertices(ImDrawList* list, int start, float factor)
{
    if (!list || start < 0 || start >= list->VtxBuffer.Size) return;
    float f = factor > 0.0f ? (factor < 1.0f ? factor : 1.0f) : 0.0f;
    for (int i = start; i < list->VtxBuffer.Size; ++i)
        list->VtxBuffer.Data[i].col = with_alpha_scaled(list->VtxBuffer.Data[i].col, f);
}

void TintVertices(ImDrawList* list, int start, ImU32 tint)
{
    if (!list || start < 0 || start >= list->VtxBuffer.Size) return;
    float f[4];
    // A white tint gives four factors of 1 and changes nothing. Both colours share one byte
    // layout, so no channel needs naming.
    for (int k = 0; k < 4; ++k) f[k] = float((tint >> (8 * k)) & 0xFF) / 255.0f;
    for (int i = start; i < list->VtxBuffer.Size; ++i) {
        ImU32 col = list->VtxBuffer.Data[i].col, out = 0;
        for (int k = 0; k < 4; ++k) out |= scale_channel((col >> (8 * k)) & 0xFF, f[k]) << (8 * k);
        list->VtxBuffer.Data[i].col = out;
    }
}

// Scale 2 about x = 10 gives e = -10, so 10 stays at 10 and 12 goes to 14.
Transform2D* ScaleAboutTransform(Transform2D* out, const ImVec2& scale, const ImVec2& pivot)
{
    *out = {scale.x, 0.0f, 0.0f, scale.y, pivot.x - scale.x * pivot.x, pivot.y - scale.y * pivot.y};
    return out;
}

// The angle is in radians. A quarter turn about (10, 0) takes (12, 0) to (10, 2), which is
// clockwise on a screen whose y points down.
Transform2D* RotateAboutTransform(Transform2D* out, const ImVec2& pivot, float angle)
{
    float cs = std::cos(angle), sn = std::sin(angle);
    *out = {cs, sn, -sn, cs, pivot.x - (cs * pivot.x - sn * pivot.y), pivot.y - (sn * pivot.x + cs * pivot.y)};
    return out;
}

// A point moves in x by tan(angle_x) times its y distance from the pivot, and likewise in y.
Transform2D* SkewAboutTransform(Transform2D* out, const ImVec2& pivot, float angle_x, float angle_y)
{
    float tx = std::tan(angle_x), ty = std::tan(angle_y);
    *out = {1.0f, ty, tx, 1.0f, -tx * pivot.y, -ty * pivot.x};
    return out;
}

} // namespace TlnGui
