// The server list page's own texts; the page itself (screen 1) is declared
// with the other screens the application draws (client/seams.h).
#pragma once

#include <string>

namespace tln {

struct Session;

// The status line: who is signed in, then how the list request stands.
std::string servers_status_text(const Session& session);

} // namespace tln
