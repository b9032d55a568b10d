// Bending and fading what was drawn, after the fact: a push records a draw
// list's vertex count, the caller draws with ordinary draw-list calls, and
// the matching pop rewrites the positions or colours of every vertex added
// since. Pushes nest (inner pops apply first) and share one stack; indices,
// commands, texture coordinates and clip rectangles are never touched.
//
// GUI thread only: the stack is one process-wide array without locks, like
// the GUI library's own state. Push and pop within one frame.
#pragma once

#include <imgui.h>

namespace TlnGui {

// (x, y) maps to (a x + c y + e, b x + d y + f).
struct Transform2D {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;
};

struct DrawEffect {
    ImDrawList* List = nullptr;
    int FirstVertex = 0;
    unsigned char IsTransform = 0;
    float Opacity = 1.0f;
    Transform2D Transform;
};

// A null list means the current window's.
void PushTransform(const Transform2D& t, ImDrawList* list);
void PopTransform();
void PushOpacity(ImDrawList* list, float opacity);
void PopOpacity();

// One-shot rewrites of vertices start .. end of the list.
void TransformVertices(ImDrawList* list, int start, const Transform2D& t);
void FadeVertices(ImDrawList* list, int start, float factor);
void TintVertices(ImDrawList* list, int start, ImU32 tint);

Transform2D* ScaleAboutTransform(Transform2D* out, const ImVec2& scale, const ImVec2& pivot);
Transform2D* RotateAboutTransform(Transform2D* out, const ImVec2& pivot, float angle);
Transform2D* SkewAboutTransform(Transform2D* out, const ImVec2& pivot, float angle_x, float angle_y);

} // namespace TlnGui
