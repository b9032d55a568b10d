// Shades folded into what lies beneath them: a rectangle of translucent
// black (a modal window's dimming, a darkened panel) drawn over the whole
// window costs a fragment for every pixel it covers, yet it only scales the
// colour of what was drawn before it. With every earlier triangle under it
// wholly inside its rectangle, the same picture comes from scaling those
// triangles' vertex colours and dropping the shade: blending is linear in
// the colour, and the window beneath the GUI is cleared to black.
//
// After the folds, what an opaque block on the white texel hides is not
// drawn either: a triangle wholly under it is dropped, a plain rectangle
// partly under it cut to the part that shows.
//
// Main thread, between the GUI library's render and the device's drawing of
// its draw data. Only for a window with nothing but black beneath the GUI
// (no match picture copied into it).
#pragma once

struct ImDrawData;

namespace tln::ui {

// Returns the number of shades folded.
int fold_shades(ImDrawData* data);

} // namespace tln::ui
