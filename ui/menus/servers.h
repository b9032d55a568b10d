// The server list page (screen 1) and its own texts. Main thread only.
#pragma once

#include <string>

namespace tln {

class App;
struct Session;

// The status line: who is signed in, then how the list request stands.
std::string servers_status_text(const Session& session);

// The server list screen.
void servers_page(App& app);

} // namespace tln
