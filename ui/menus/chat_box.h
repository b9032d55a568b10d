// The chat box of the channel, lobby and room pages: the lobby's or the
// room's log in a node of the page's layout, the scope drop-down, the input
// line handed to the chat commands, and the switch that turns global chat
// on or off. Its input and scope live in the menu state so that they
// survive page changes. Main thread only, inside the page window.
#pragma once

#include <string>

#include "ui/kit/classic/page.h"

namespace tln {

class App;
struct UiState;

// A whisper to `name` begun from a soldier's name: the whisper scope, the
// name and a space in the field, and the field given the keyboard with the
// caret after them on the box's next frame, so what is typed is the line.
void start_whisper(UiState& u, const std::string& name);

// `room` picks the room's log and its five scopes, else the lobby's four.
// Missing nodes draw nothing; without the log node there is no switch.
void draw_chat_box(App& app, const ui::PageHolder& page, int log_node, int edit_node,
                   int scope_node, bool room);
// The same box under a second name, for the capsule machine's page.
void draw_chat_box_at(App& app, const ui::PageHolder& page, int log_node, int edit_node,
                      int scope_node, bool room);
// A box of plain GUI widgets in its own panel, in UI units; no page calls it.
void draw_old_chat_box(App& app, bool room, float x, float y, float width, float height);

} // namespace tln
