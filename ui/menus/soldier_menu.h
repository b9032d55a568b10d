// The soldier menu: what the player can do with another soldier whose name
// was right-clicked in the lobby's or the room's lists. Opening only
// records whom it is for; the lobby and room pages draw it every frame.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tln {

class App;

// Nothing for an empty name; the player's own name opens the own ID card.
void open_soldier_menu(App& app, uint32_t id, const std::string& code_name,
                       const std::string& clan);
void soldier_menu(App& app);

} // namespace tln
