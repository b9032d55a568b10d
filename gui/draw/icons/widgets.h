// Icons as widgets of a GUI window: a plain icon, an icon before text, icon
// buttons that light up under the mouse and shrink while held, a button
// with an icon and a label, a toggle showing an animated glyph, and an icon
// with one of eight canned animations.
//
// GUI thread only, inside a frame and a window. They keep nothing of their
// own: press scales, toggle states, colours, springs and counters live in
// the motion engine (gui/motion.h) under ids derived from the item's, and
// the trigger edge of AnimatedIcon in the window's state storage. A size
// not above 0 is the font size. A null string id makes no item.
#pragma once

#include <imgui.h>

namespace TlnGui {

// AnimatedIcon's effects; any other value is none.
using IconAnimation = int;
enum : IconAnimation {
    IconAnimationNone = 0,
    IconAnimationSpin = 1,
    IconAnimationPulse = 2,
    IconAnimationRing = 3,
    IconAnimationPop = 4,
    IconAnimationHop = 5,
    IconAnimationDrawOn = 6,
    IconAnimationWiggle = 7,
    IconAnimationBreathe = 8,
};

// Colour 0 is the text colour.
void Icon(int id, ImU32 colour, float size);
void IconText(int id, const char* format, ...) IM_FMTARGS(2);
// A square of the icon's size plus the frame padding; true when clicked.
bool IconButton(const char* str_id, int id, const char* tooltip, float size);
// Nothing at rest; the hovered or held button colour fades in and out with
// the motion settings' colour durations.
void DrawIconButtonBackground(ImDrawList* list, ImGuiID item_id, const ImVec2& min, const ImVec2& max, bool hovered,
                              bool active);
// The label's visible part ends at "##". A size of 0 fits the content, a
// negative one leaves that much of the available region.
bool IconLabelButton(int id, const char* label, const ImVec2& size);
// Flips *value when clicked; the glyph tweens to state 1 while it is true.
bool GlyphToggleButton(const char* str_id, int kind, bool* value, float size);
// `trigger` going from false to true kicks a pop and restarts a draw-on; a
// ring plays while it is true.
void AnimatedIcon(const char* str_id, int id, int effect, ImU32 colour, bool trigger, float size);

} // namespace TlnGui
