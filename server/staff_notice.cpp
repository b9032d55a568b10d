// The notice every staff member online gets, from the server's own checks.
//
// Server thread only.
#include "server/server.h"

namespace tlns {

void Server::notify_staff(const std::string& text)
{
    for (const auto& [link, peer] : peers) {
        if (peer.state != 5 || !peer.account) continue;
        if (peer.account->global_role == 0 && peer.account->server_role == 0) continue;
        notice(link, 0, text);
    }
}

} // namespace tlns
