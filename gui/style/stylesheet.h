// Style sheets: a small CSS-like text that restyles the GUI. A ":root" block
// defines variables and the theme's semantic colours; "Button",
// "Button:hover", "Window" and "Text" blocks set the colours they stand for
// and two roundings. A sheet becomes a theme seed on top of the current
// style's and is applied at once or blended in; nothing of a sheet with an
// error is applied. A watched sheet reloads when its modification time
// changes; two further calls push and pop one selector's colours for a
// scope.
//
// Sheets come from outside: the parse runs in time linear in the text with
// fixed memory (64 variables, functions nested at most 256 deep) and a file
// is read only up to 1 MB. GUI thread only; the error text, the watch and
// the scope stack are process-wide.
#pragma once

#include <cstddef>

namespace TlnGui {

struct StylesheetResult {
    const char* error = ""; // meaningful only when !ok; the next load overwrites it
    bool ok = false;
};

// Applied at once for `milliseconds` <= 0, else blended over that time.
StylesheetResult LoadStylesheet(const char* text, size_t length, float milliseconds);
StylesheetResult LoadStylesheetFile(const char* path, float milliseconds);
// With a path: remembers it and its modification time and watches it; null
// stops watching and forgets the path.
void WatchStylesheet(const char* path);
// Reloads the watched sheet when its modification time (whole seconds)
// changed; reads no file while none is watched. The GUI host calls it every
// frame.
void PollStylesheet(float milliseconds);

// "Button" pushes Button and ButtonHovered, "Window" WindowBg, "Text" Text,
// from the current style's seed; anything else (or null) pushes nothing.
// Returns the depth before the push. Scopes nest 16 deep: a 17th pushes
// nothing and returns -1, and its pop pops nothing.
int PushStylesheetScope(const char* selector);
void PopStylesheetScope();

} // namespace TlnGui
