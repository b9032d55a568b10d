// The style file: the current style's sizes, paddings, roundings, flags
// and all 63 colours as a line-oriented text of two sections,
// "[TlnGuiStyle]" (key=value lines) and "[TlnGuiColors]" ("Col_" name =
// r,g,b,a lines). Numbers are written with "%f" and "%d" and read back with
// sscanf's rules. The reader never fails: a malformed line is skipped or
// writes zeros, lines of unknown sections are ignored, and nothing is
// clamped. GUI thread only.
#pragma once

#include <cstddef>

namespace TlnGui {

// The text of the current style in a NUL-terminated buffer from
// ImGui::MemAlloc, for the caller to free with ImGui::MemFree; `out_length`
// (may be null) gets the length without the NUL.
char* SaveStyleToMemory(size_t* out_length);
// Reads `length` bytes of style text into the current style; always true.
bool LoadStyleFromMemory(const char* text, size_t length);
// Writes the text atomically: the file is the old one or the whole new one.
// Failures are not reported.
void SaveStyleToFile(const char* path);
// False, leaving the style as it was, when the file cannot be read, is
// empty, is not a regular file or is larger than any style text could be.
bool LoadStyleFromFile(const char* path);

} // namespace TlnGui
