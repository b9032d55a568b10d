// The icon font: every built-in icon typed at U+E000 + id and every
// registered icon at U+E400 + k, as a font source of the GUI library's atlas
// with a font loader of its own instead of a font file. When the atlas needs
// a glyph at some size, the loader renders the icon with the icon renderer
// into a private draw list, rasterises its triangles into an 8-bit coverage
// image and hands that to the atlas; so glyphs are made on demand at every
// size, outlined, duotone or filled (the source's loader flags, IconMode).
//
// GUI thread only, while the atlas bakes (inside a GUI frame): the private
// draw list and the two coverage buffers are process-wide and unlocked. The
// code points follow the icon registry (draw/icon_registry.h) as it grows.
#pragma once

#include <imgui.h>

namespace TlnGui {

// Adds the icon source to `atlas` (null: the current context's atlas) and
// returns the font the atlas made or merged it into; null without a
// context or atlas. `merge` merges into the atlas's last font when it has
// one, at that font's size when `size` is 0; otherwise a new font of
// `size` pixels (16 when not above 0).
ImFont* AddIconFont(ImFontAtlas* atlas, bool merge, int mode, float size);

// The loader's routines, as the atlas calls them.
bool IconFontSourceInit(ImFontAtlas* atlas, ImFontConfig* source);
bool IconFontContainsGlyph(ImFontAtlas* atlas, ImFontConfig* source, ImWchar codepoint);
bool IconFontBakedInit(ImFontAtlas* atlas, ImFontConfig* source, ImFontBaked* baked, void* loader_data);
// Only the advance when `out_advance` is given; otherwise the glyph, its
// bitmap placed in the atlas. False for a code point that is no icon, or a
// glyph the atlas has no room for.
bool IconFontLoadGlyph(ImFontAtlas* atlas, ImFontConfig* source, ImFontBaked* baked, void* loader_data,
                       ImWchar codepoint, ImFontGlyph* out_glyph, float* out_advance);

} // namespace TlnGui
