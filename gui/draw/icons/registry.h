// The icon registry: names, ids and icon-font code points of every icon,
// and the drawings added at run time. A callback may stand in for a built-in
// icon (ids 0..255) or add a new one (ids 1024 + k, at most 1024 of them);
// the renderer asks here what to draw for an id.
//
// GUI thread only: the tables are process-wide and unlocked. Every change
// clears the icon vertex cache, whose entries may belong to the drawing that
// was replaced.
#pragma once

#include <imgui.h>

#include "gui/draw/icons/canvas.h"

namespace TlnGui {

// Draws one icon through the canvas, in its units, as a built-in routine does.
using IconCallback = void (*)(const IconCanvas& canvas, void* user_data);

constexpr int FirstRegisteredIconId = 1024;
constexpr int MaxRegisteredIcons = 1024;

// A known name replaces that icon's drawing (a null callback gives a
// built-in icon its own drawing back); a new name needs a callback and adds
// an icon. Returns the id, or -1 for a null or empty name, a null callback
// under an unknown name, or a full registry. Names past 47 bytes are cut.
int RegisterIcon(const char* name, IconCallback callback, void* user_data);
// Letters and digits only, case folded, after an optional "TlnIcon_"; the
// built-in names first, then the registered ones in order. -1 when none matches.
int FindIcon(const char* name);
// "" for an id that is neither built in nor registered.
const char* GetIconName(int id);
int GetIconCount();
// The id of the index-th icon (built-in ones first), or -1.
int GetIconIdAt(int index);
// U+E000 + id for a built-in id, U+E400 + k for registered id 1024 + k, else 0.
unsigned IconGlyph(int id);
// That code point as NUL-terminated UTF-8 in a static slot of the id; "" for other ids.
const char* IconGlyphUtf8(int id);
// {0xE000, 0xE0FF, first, last, 0}: the registered icons' range, or (0, 0)
// while there are none. The list is static and follows the registry.
const ImWchar* GetIconGlyphRanges();

// Whether the renderer has something to draw for `id`: built in, or registered.
bool IsIconId(int id);
// What the renderer draws for `id`: an override or registered callback,
// else the built-in routine; nothing for other ids.
void DrawIconDrawing(const IconCanvas& canvas, int id);

// Forgets every registered icon and override, as at start-up.
void ShutdownIconRegistry();

} // namespace TlnGui
