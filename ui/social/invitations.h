// Inviting soldiers into the waiting room the player sits in, and answering
// the invitations into rooms of this game server that reached the player.
// The dialog's candidates are built afresh each frame from the session.
//
// Main thread only. Keeps nothing: the dialog's state is the menu state's,
// the queue of received invitations the session's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tln {

class App;
struct Session;

struct InviteCandidate {
    std::string name;
    std::string where; // a friend's where text; "Lobby" for a lobby soldier
    std::string clan;
    uint32_t xp = 0;
    bool is_friend = false;
};

// Online friends in no room first, in the friends list's order, then the
// soldiers idling in the lobby by their id; nobody already in the room, the
// player never, nobody twice.
std::vector<InviteCandidate> invite_candidates(const Session& session);

// The dialog inviting soldiers into the room, and the window answering an
// invitation into a room.
void room_invite_dialog(App& app);
void room_invitation_modal(App& app);

} // namespace tln
