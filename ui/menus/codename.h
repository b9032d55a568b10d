// The code name page (screen 2): the player's soldier is made here.
// Main thread only.
#pragma once

namespace tln {

class App;

void codename_page(App& app);

} // namespace tln
