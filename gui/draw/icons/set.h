// The built-in icon set: ids 0..255, each a routine drawing on the icon
// canvas's 24 x 24 unit grid in the canvas colour and width, so the
// renderer's recording serves every colour, mode, size and reveal. Ids whose
// drawing is not here yet draw nothing.
//
// GUI thread only, like the canvas.
#pragma once

#include "gui/draw/icons/canvas.h"

namespace TlnGui {

// Ids outside 0..255, and ids without a drawing, draw nothing.
void DrawBuiltinIcon(const IconCanvas& canvas, int id);
// The shapes the eye and microphone icons share with the animated glyphs.
void DrawEyeOutline(const IconCanvas& canvas);
void DrawMicrophone(const IconCanvas& canvas);

// The animated glyph `kind` at `state` (clamped to 0..1), morphing from its
// first drawing at 0 to its second at 1: 0 menu to close, 1 play to pause,
// 2 plus to minus, 3 plus to close, 4 chevron right to down, 5 arrow left to
// right, 6 check to cross, 7 eye to crossed out, 8 padlock closed to open,
// 9 microphone to muted. Kinds outside 0..9 draw nothing.
void DrawGlyphShape(const IconCanvas& canvas, int kind, float state);

// The fixed names, indexed by id.
extern const char* const BuiltinIconNames[256];

} // namespace TlnGui
