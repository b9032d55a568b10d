/*
 * Draws the sign-in and the forced password change modals afresh each frame from the menu state,
 * which holds the typed text, the open flags and the status message both share. Each modal opens
 * its popup again if ImGui has it closed when the function is called, so closing one for good
 * means clearing its flag too. A filled form can be sent by the button or by Enter in one of its
 * password fields, and both ways pass the same completeness check. The request then goes to the
 * application or the session.
 */
#include "ui/menus/sign_in.h"

#include <imgui.h>

#include <string>

#include "client/app.h"
#include "gui/spinners.h"
#include "ui/kit/modals.h"
#include "ui/kit/space.h"
#include "ui/kit/text_field.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr const char* sign_in_id = "Sign in";
constexpr const char* change_id = "Change password";

// Text goes in by its start and end, so it needs no closing zero, and a percent sign in a message
// from the service is shown as it is.
void wrapped(std::string_view text, int palette_index)
{
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(ui::palette()[palette_index].packed()));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void spacing(float units)
{
    ImGui::Dummy(ImVec2(0.0f, units * ui::scale()));
}

// A field's Enter, counted once the field reports it.
bool entered()
{
    // Asks about the item drawn last, so it has to be called straight after the field. Leaving the
    // field by a click also deactivates it, which is why the key is checked as well.
    return ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGuiKey_Enter, false) ||
                                           ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false));
}

} // namespace

// Sizes count bytes. A new account with user "abc" needs eight bytes of password typed twice
// alike; signing in needs only a password that is not empty, so the length rule for new ones
// cannot lock out an account.
bool sign_in_form_complete(bool create, const std::string& user, const std::string& password,
                           const std::string& again)
{
    if (user.size() < 3) return false;
    if (create) return password.size() >= 8 && password == again;
    return !password.empty();
}

void sign_in_modal(App& app)
{
    UiState& u = *app.ui;
    const Session& s = app.session;
    // Held for the whole frame: the button that switches forms changes the menu state, and the
    // rest of this frame still draws the form it began with.
    const bool create = u.create_account;
    if (!ImGui::IsPopupOpen(sign_in_id)) ui::open_modal(sign_in_id);
    bool keep = true;
    if (!ui::message_box(sign_in_id, create ? "CREATE AN ACCOUNT" : "SIGN IN", &keep, 480.0f,
                         create ? 500.0f : 440.0f)) {
        u.signin_open = false;
        return;
    }
    wrapped(create ? "One Quillon account for every server. Your username is private: other "
                     "soldiers only ever see your code name."
                   : "Your Quillon account: one account for every server.",
            13);
    spacing(8);
    ImGui::TextUnformatted("Username");
    ui::input_text("##acct", create ? "3 to 16 letters, digits or _" : "username", u.typed_user,
                   false, 0, 448);
    ImGui::TextUnformatted("Password");
    ui::input_text("##pass", create ? "at least 8 characters" : "password", u.typed_password, true,
                   0, 448);
    // Taken before the next widget is drawn, which would become the last item in place of the
    // password field.
    bool submit = entered();
    if (create) {
        ImGui::TextUnformatted("Password again");
        ui::input_text("##pass2", "the same password", u.typed_password_again, true, 0, 448);
    }
    ui::checkbox("Keep me signed in on this PC", &app.settings.remember);
    spacing(6);
    // One message at most, the reply to the player's own attempt before the general notices.
    if (!u.signin_status.empty())
        wrapped(u.signin_status, 18);
    else if (s.status_known && s.service_down)
        wrapped("Quillon's services are down; try again shortly.", 18);
    else if (create && !s.registration_open)
        wrapped("Making new accounts is closed for now.", 18);
    spacing(6);

    // The spinner takes the place of the buttons while a request runs, so a second one cannot be
    // sent from here.
    if (s.sign_in_pending || u.signin_busy) {
        const float k = ui::scale();
        TlnGui::Spinner("##signin", ui::palette()[9].packed(), 12.0f * k, 2.5f * k);
        ImGui::SameLine();
        wrapped(create ? "Creating your account..." : "Signing in...", 13);
    } else {
        const bool complete =
            sign_in_form_complete(create, u.typed_user, u.typed_password, u.typed_password_again);
        if (ui::text_button(create ? "Create account" : "Sign in", 1, complete, 220, 44) ||
            (submit && complete))
            app.sign_in(create);
        ImGui::SameLine();
        if (ui::text_button(create ? "I have an account" : "Create an account", 3, true, 220, 44)) {
            // The typed name and password carry over to the other form, but a status about the
            // first form would mislead there.
            u.create_account = !u.create_account;
            u.signin_status.clear();
        }
        // The hints wait until something is typed, and length goes first: "abc" against "abd" is
        // told it is too short, not that the two differ.
        if (create && !u.typed_password.empty() && u.typed_password.size() < 8)
            wrapped("A password is at least 8 characters.", 13);
        else if (create && !u.typed_password_again.empty() && u.typed_password_again != u.typed_password)
            wrapped("The two passwords are not the same.", 13);
    }
    if (!create) {
        spacing(8);
        std::string line = "Forgot your password? ";
        line += s.forgot_password.empty() ? "Contact Quillon." : s.forgot_password;
        wrapped(line, 13);
    }
    ui::end_popup();
    if (!keep) u.signin_open = false;
}

// Takes no close flag, and `password_change_open` stays set when the box is not drawn, so the
// popup comes back in the next frame. From inside the modal, only Sign out clears the flag.
void change_password_modal(App& app)
{
    UiState& u = *app.ui;
    if (!ImGui::IsPopupOpen(change_id)) ui::open_modal(change_id);
    if (!ui::message_box(change_id, "CHOOSE A NEW PASSWORD", nullptr, 480.0f, 400.0f)) return;
    wrapped("Your password was reset by Tessaline Staff. Choose a new one to go on.", 13);
    spacing(8);
    ImGui::TextUnformatted("The temporary password");
    ui::input_text("##old", "the one you were given", u.password_change_old, true, 0, 448);
    ImGui::TextUnformatted("New password");
    ui::input_text("##new", "at least 8 characters", u.password_change_new, true, 0, 448);
    ImGui::TextUnformatted("New password again");
    ui::input_text("##new2", "the same password", u.password_change_again, true, 0, 448);
    const bool submit = entered();
    spacing(6);
    if (!u.signin_status.empty()) wrapped(u.signin_status, 18);
    const bool complete = !u.password_change_old.empty() && u.password_change_new.size() >= 8 &&
                          u.password_change_new == u.password_change_again;
    if (ui::text_button("Change it", 1, complete, 220, 44) || (submit && complete)) {
        // Drops the message of the last try, so that what shows next belongs to this request.
        u.signin_status.clear();
        app.session.qu_change_password(u.password_change_old, u.password_change_new);
    }
    ImGui::SameLine();
    if (ui::text_button("Sign out", 3, true, 220, 44)) {
        // The flag and the popup go together; with the flag left set, the modal would be opened
        // again after the next sign-in.
        u.password_change_open = false;
        app.session.sign_out();
        ImGui::CloseCurrentPopup();
    }
    ui::end_popup();
}

} // namespace tln
