// Text helpers: key caps for shortcuts, one line cut with an ellipsis,
// label and value rows on a common column, a separator with a centred label
// and a block of text with every match of a search term highlighted. They
// keep nothing between frames; GUI thread only, inside a window.
#pragma once

#include <imgui.h>

namespace TlnGui {

// "Ctrl+Shift+P" as key caps joined by plus signs; "Ctrl++" ends with a "+"
// cap. Null or empty draws nothing.
void KeyboardShortcut(const char* text);

// One line cut to `max_width` (<= 0: the available width) with an
// ellipsis, never inside a UTF-8 character nor after a space; the whole
// text as the hover tooltip. Null draws nothing.
void TextEllipsis(const char* text, float max_width = 0.0f);

// The label in the disabled colour, the value from a common column
// (`label_width` <= 0: 0.4 of the available width) or one item spacing
// after a longer label; the value wraps at the region's edge. Null counts
// as empty.
void LabelValue(const char* label, const char* value, float label_width = 0.0f);
void LabelValueF(const char* label, const char* format, ...) IM_FMTARGS(2);

// A line across the available width, broken round an optional centred
// label (text after "##" not shown).
void LabeledSeparator(const char* label = nullptr);

// The text with the matches of `query` (A..Z case-insensitive, not
// overlapping) on a highlight (`colour` 0: TextSelectedBg); true when
// anything matched.
bool TextHighlighted(const char* text, const char* query, ImU32 colour = 0);

} // namespace TlnGui
