// The command palette: screens register named commands with a callback;
// Ctrl+K opens a centred popup with a search field that filters and ranks
// them (substring first, then fuzzy matching of the name or its hint);
// arrows move the selection, Enter or a click runs the command and closes
// the palette, Escape, Ctrl+K or a click outside closes it.
//
// The registry holds at most 512 commands in registration order; it copies
// the record but not its texts, which must outlive the registration. The
// GUI host calls `ShowCommandPalette` every frame before `ImGui::Render`.
// GUI thread only; no allocation once running.
#pragma once

namespace TlnGui {

using CommandFn = void (*)(void* user_data);

struct Command {
    const char* name = nullptr; // may be null
    const char* hint = nullptr; // matched, never shown; may be null
    CommandFn callback = nullptr;
    void* user_data = nullptr;
};

constexpr int CommandPaletteCapacity = 512;

// False when the registry is full (the command is not added).
bool RegisterCommand(const Command& command);
void ClearCommands();
void OpenCommandPalette();
void CloseCommandPalette();
bool IsCommandPaletteOpen();
void ShowCommandPalette(); // between ImGui::NewFrame and ImGui::Render

// The score of one command for a query: 1 for an empty query, 0 when it is
// not listed; letters compare without case.
int ScoreCommand(const Command& command, const char* query);
// What the palette lists now, best first: the count, and the command index
// and score of one result (-1 out of range).
int GetCommandPaletteResultCount();
int GetCommandPaletteResult(int result, int* score = nullptr);
int GetCommandPaletteSelection();

} // namespace TlnGui
