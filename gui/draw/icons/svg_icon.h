// SVG documents as icons: AddSvgIcon reads SVG text, or bare path data, and
// registers the document under a name in the icon registry, where it draws
// like any other icon through the icon canvas: fitted into the 24-unit grid,
// in the icon's own colours and stroke width, the document's colour alphas
// acting only as per-shape opacity (its red, green and blue are never used).
//
// GUI thread only. The documents are kept in a process-wide list until exit,
// also when the registry refuses the name.
#pragma once

#include "gui/draw/icons/canvas.h"

namespace TlnGui {

// The icon id, or -1 for a null or empty name, null text, text that does
// not read, a document without shapes, or a refusal of the registry. Text
// starting (after white space) with '<' is an SVG document; anything else
// is path data stroked with round caps and joins at the icon's width.
int AddSvgIcon(const char* name, const char* text);
// The registry callback of those icons; `document` is an SvgDocument.
void DrawSvgIcon(const IconCanvas& canvas, void* document);

} // namespace TlnGui
