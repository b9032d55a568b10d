// Rooms: made, joined, left and started. Still to come; the lobby calls
// these already.
//
// Server thread only.
#include "server/server.h"

namespace tlns {

void Server::leave_room(Peer&, const std::string&) {}
void Server::global_chat(Peer&, const tln::proto::ChatLine&, double) {}

} // namespace tlns
