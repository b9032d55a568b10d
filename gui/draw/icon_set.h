// The built-in icon set: ids 0..255, each a routine drawing on the icon
// canvas's 24 x 24 unit grid in the canvas colour and width, so the
// renderer's recording serves every colour, mode, size and reveal. Ids whose
// drawing is not here yet draw nothing.
//
// GUI thread only, like the canvas.
#pragma once

#include "gui/draw/icon_canvas.h"

namespace TlnGui {

// Ids outside 0..255, and ids without a drawing, draw nothing.
void DrawBuiltinIcon(const IconCanvas& canvas, int id);
// The shapes the eye and microphone icons share with the animated glyphs.
void DrawEyeOutline(const IconCanvas& canvas);
void DrawMicrophone(const IconCanvas& canvas);

// The fixed names, indexed by id.
extern const char* const BuiltinIconNames[256];

} // namespace TlnGui
