// Touch-style gestures on top of the GUI library: pull to refresh on the
// overscroll of touch drag scrolling, rows swiped sideways to reveal an
// action, long presses (and a context popup a long press opens), and a
// canvas that pans with inertia and zooms about the pointer.
//
// State lives in the current window's state map under the widget's id
// mixed with a four-character tag, and in motion-engine tweens; the open
// swipe rows and canvases are process-wide stacks 8 deep (deeper ones
// balance their clip rectangles and ids but do nothing else); the canvases'
// inertia is kept per canvas id until the GUI context changes. GUI thread
// only, inside a window; every begin ended within the frame, by the end of
// its kind. An end with nothing open does nothing.
#pragma once

#include <imgui.h>

namespace TlnGui {

struct SwipeAction {
    const char* label = nullptr; // null: no action on that side
    ImU32 colour = 0;            // 0: green on the left, red on the right
    int icon = -1;               // a built-in icon id, -1 none
};

struct CanvasState {
    ImVec2 pan{0.0f, 0.0f}; // canvas coordinates at the canvas's top-left
    float zoom = 1.0f;
    ImVec2 origin{0.0f, 0.0f}; // the canvas's screen position, written each frame
};

// True in the frame a pull past `threshold` pixels is released; then sets
// *refreshing, which the caller clears once done (a space with a spinner
// opens at the cursor meanwhile). threshold <= 0: 4 font heights.
bool PullToRefresh(const char* str_id, bool* refreshing, float threshold = 0.0f);

// A row dragged sideways past 0.4 of its width chooses the action of the
// side it reveals: EndSwipeRow returns 1 (left), 2 (right) or 0. Toward a
// side without an action the row only gives a little.
void BeginSwipeRow(const char* str_id, const SwipeAction* left, const SwipeAction* right);
int EndSwipeRow();

// True once per press when the last item has been held `seconds` without
// moving more than twice the drag threshold; the item is let go.
bool IsItemLongPressed(float seconds);
// The last item's context popup (str_id null: under the item's id), opened
// by a long press of 0.5 s or a right-button release over the item. End it
// with ImGui::EndPopup when true.
bool BeginPopupContextLongPress(const char* str_id = nullptr);

// A canvas of `size` (a component <= 0: the available room, at least 50)
// that pans by dragging with any button, coasts on release and zooms about
// the pointer with the wheel within zoom_min.x .. zoom_max.x (one factor
// for both axes). The content maps canvas point p to origin + (p - pan) x
// zoom. Returns whether the canvas is visible; always paired with
// EndZoomPanCanvas.
bool BeginZoomPanCanvas(const char* str_id, CanvasState* state, bool show_grid, ImVec2 size,
                        ImVec2 zoom_min, ImVec2 zoom_max);
void EndZoomPanCanvas();
// Zooms the canvas under `pivot` (a screen point) by `factor` (> 0) when
// it is next drawn; requests multiply.
void RequestCanvasZoom(float factor, ImVec2 pivot);

// The current window's overscroll from touch scrolling; (0, 0) without a
// window.
ImVec2 GetWindowOverscroll();

} // namespace TlnGui
