// The two plain modals that tie the player to one account of the central
// service: signing in or creating an account, and the forced password change
// after staff reset the password. They fill the menu state and call the
// application's and the session's requests; the replies come on later
// frames. Main thread only, inside a GUI frame.
#pragma once

#include <string>

namespace tln {

class App;

// While `signin_open` is set and the player is not signed in.
void sign_in_modal(App& app);
// While signed in and `password_change_open` is set.
void change_password_modal(App& app);

// Whether the sign-in form may be sent as it stands.
bool sign_in_form_complete(bool create, const std::string& user, const std::string& password,
                           const std::string& again);

} // namespace tln
