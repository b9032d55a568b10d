// The lobby's two room modals: making a new room (map, name, password, game
// type, win condition, round time, players, time of day, options) and the
// password a locked room asks for. Drawn after the lobby page while their
// menu-state flags are set; main thread only, inside the application's frame.
#pragma once

namespace tln {

class App;

// While `make_room_open` is set. Confirm (or Enter in the room name) sends
// the room as RoomSettings::normalise leaves it and closes the modal.
void make_room_modal(App& app);
// While `room_password_open` is set: Join (or Enter) asks to join
// `password_room` with the typed password and empties it; Cancel keeps the
// typed text for the next locked room.
void room_password_modal(App& app);

} // namespace tln
