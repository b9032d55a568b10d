// Input widgets built from the GUI library's items: a password field with
// an eye button that shows the text, a tag editor of removable chips with
// an inline field that turns text into tags, and a two-knob range slider.
// A label's text before "##" is shown after the widget and the whole label
// scopes the ids. GUI thread only, inside a window.
#pragma once

#include <imgui.h>

namespace TlnGui {

// What ImGui::InputText returns for the field.
bool InputPassword(const char* label, char* buffer, size_t buffer_size, ImGuiInputTextFlags flags = 0);

// The tags are the caller's, each allocated with ImGui::MemAlloc. Clicking a
// chip removes it; Enter or a comma turns the field's text into tags;
// Backspace in an empty field removes the last tag. True when the list
// changed; a null list draws nothing.
bool InputTags(const char* label, ImVector<char*>* tags, const char* hint = nullptr);
// Appends a copy of `text` trimmed of spaces unless it is empty or already
// there (A..Z compared without case). True when appended.
bool AddTag(ImVector<char*>* tags, const char* text);

// Drags whichever knob was nearer the press; low never passes high nor high
// low, and both stay within min..max. `format` formats one value for the
// tooltip. True when a value changed.
bool RangeSlider(const char* label, float* low, float* high, float min, float max, const char* format = "%.2f");
bool RangeSliderInt(const char* label, int* low, int* high, int min, int max);

} // namespace TlnGui
