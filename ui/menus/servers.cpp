// Screen 1, the server list: the rows the page keeps from the shown list,
// the tabs, the view and filters, the join and refresh buttons, signing in
// and out, the context menu with favourites and the servers added by
// address, and the modals on the way onto a server. Names and addresses
// from outside are drawn as text and joined onto texts, never used as a
// format or a widget id.
#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/app.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/modals.h"
#include "ui/kit/space.h"
#include "ui/kit/text_field.h"
#include "ui/kit/toasts.h"
#include "ui/kit/widgets.h"
#include "ui/menus/furniture.h"
#include "ui/menus/joining.h"
#include "ui/menus/server_rows.h"
#include "ui/menus/servers.h"
#include "ui/menus/sign_in.h"
#include "ui/menus/windows.h"

namespace tln {

namespace {

// The page asks for the list again once this many seconds have passed since `servers_asked_at` and
// no request is pending: asked at 100.0, it asks again in the first frame after 130.0.
constexpr double refresh_seconds = 30.0;
// Seconds on the screen before `road_modals` may raise the sign-in modal without a click.
constexpr double sign_in_by_itself_after = 0.6;
constexpr const char* context_id = "##serverctx";
constexpr const char* add_id = "Add a server";

// The add-server modal's fields live for the program's run, outside the
// menu state.
struct AddServerForm {
    // Stays set from the menu click until the player adds, cancels or the box is closed;
    // `add_server_modal` draws nothing while it is false.
    bool open = false;
    std::string name;
    std::string address;
};

// The context menu sets `open` on the same object that the modal reads. Text typed before a cancel
// is still there the next time, since only a finished add clears it.
AddServerForm& add_form()
{
    static AddServerForm form;
    return form;
}

// A text button over a classic rectangle with its help on hover.
bool page_text_button(const char* label, bool enabled, const char* help, float left, float top,
                      float right, float bottom)
{
    // The classic sizes come back scaled to the screen, so they are divided by the GUI scale
    // before they go to the button.
    const float s = ui::scale();
    ImGui::SetCursorScreenPos(ui::classic_to_screen(left, top));
    const bool pressed = ui::text_button(label, 0, enabled, ui::classic_scaled_x(right - left) / s,
                                         ui::classic_scaled_y(bottom - top) / s);
    // The flag keeps the help working on a greyed button too, such as Sign in while a request is
    // pending.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ui::status_text(help);
    return pressed && enabled;
}

// Clears the last status, so the modal does not open with the message of an earlier attempt.
void open_sign_in(UiState& u)
{
    open_sign_in_form(u);
    u.signin_status.clear();
}

// Draws the popup that a right click on a row opens. It has to run in the same window and at the
// same ID level as that `OpenPopup`, or ImGui would look for a different popup. `chosen` is an
// index into `list`, or -1, which leaves out the items about one server and keeps the filters.
void context_menu(App& app, const std::vector<ServerEntry>& list, int chosen)
{
    // The page's own spacing is none at all; the menu takes the GUI's.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Two style values are pushed before `BeginPopup`, so both ways out pop exactly two.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ui::scaled(10), ui::scaled(8)));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                        ImVec2(ui::scaled(8), std::max(style.FramePadding.y, ui::scaled(5))));
    const bool open = ImGui::BeginPopup(context_id);
    if (!open) {
        ImGui::PopStyleVar(2);
        return;
    }
    UiState& u = *app.ui;
    const ServerEntry* entry = chosen >= 0 ? &list[size_t(chosen)] : nullptr;
    // Favourites are held by id, so an entry with id 0 gets no item for them, and neither does one
    // marked `this_pc`.
    if (entry && entry->id != 0 && !entry->this_pc) {
        std::vector<uint64_t>& favourites = app.settings.favourites;
        const bool held = std::find(favourites.begin(), favourites.end(), entry->id) !=
                          favourites.end();
        // The toggle runs only on a click, and the settings are saved only when it changed the
        // list. With 64 favourites held, adding another returns false and nothing is written.
        if (ImGui::MenuItem(held ? "Remove from Favourites" : "Add to Favourites") &&
            toggle_favourite(favourites, entry->id))
            app.save_settings();
        ImGui::Separator();
    }
    if (entry && entry->saved && ImGui::MenuItem("Remove this server")) {
        // Removal goes by name and edits the session's list, while `entry` points into the page's
        // own copy and stays valid for the rest of the frame.
        const std::string name = entry->name;
        remove_direct_server(app.settings.servers, app.session.servers, name);
        app.save_settings();
    }
    // ImGui flips these flags in place. The page has already built this frame's rows, so a change
    // shows in the next frame.
    ImGui::MenuItem("Hide full servers", nullptr, &u.servers_hide_full);
    ImGui::MenuItem("Hide locked servers", nullptr, &u.servers_hide_locked);
    ImGui::MenuItem("Hide servers above my rank", nullptr, &u.servers_hide_above_rank);
    ImGui::MenuItem("Hide servers that need a download", nullptr, &u.servers_hide_download);
    ImGui::Separator();
    // Only raises the flag: the modal is opened by `add_server_modal` after the page has ended,
    // outside this popup.
    if (ImGui::MenuItem("Add a server by address...")) add_form().open = true;
    ImGui::EndPopup();
    ImGui::PopStyleVar(2);
}

void add_server_modal(App& app)
{
    AddServerForm& form = add_form();
    if (!form.open) return;
    if (!ImGui::IsPopupOpen(add_id)) ui::open_modal(add_id);
    // A false return means there is no popup to end. The flag has to drop as well, or the next
    // frame would open the modal again.
    if (!ui::message_box(add_id, "ADD A SERVER", nullptr, 460.0f, 250.0f)) {
        form.open = false;
        return;
    }
    ImGui::TextUnformatted("Name");
    ui::input_text("##addname", "a name for it", form.name, false, 0, 428);
    ImGui::TextUnformatted("Address");
    const bool entered = ui::input_text("##addaddr", "host or host:port", form.address, false,
                                        ImGuiInputTextFlags_EnterReturnsTrue, 428);
    ImGui::Dummy(ImVec2(1.0f, ui::scaled(8)));
    // Enter in the address field counts as the button, and both need an address; the name may stay
    // empty.
    const bool add = ui::text_button("Add", 1, !form.address.empty(), 200, 42) ||
                     (entered && !form.address.empty());
    ImGui::SameLine();
    const bool cancel = ui::text_button("Cancel", 0, true, 200, 42);
    if (add) {
        // Built before the fields are cleared. With an empty name and the address "host:port", the
        // server is saved and announced as "host:port".
        const SavedServer saved = typed_server(form.name, form.address);
        app.settings.servers.push_back(saved);
        app.save_settings();
        app.add_direct_server(saved);
        ui::toast(ui::ToastSuccess, "Added %s to the server list.", saved.name.c_str());
        form.name.clear();
        form.address.clear();
    }
    if (add || cancel) {
        form.open = false;
        ImGui::CloseCurrentPopup();
    }
    ui::end_popup();
}

// At most one of the road's modals a frame.
void road_modals(App& app)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    // Signing in comes first: until it is done, neither the password modals nor the joining modal
    // is drawn from here.
    if (!s.signed_in) {
        // Not over the Options window: two modals opened side by side take
        // the screen from each other every frame.
        if (!u.signin_open && !s.sign_in_pending && !u.signin_busy && !u.sign_in_auto_asked &&
            !u.options_open && app.frame_time - app.screen_entered > sign_in_by_itself_after &&
            app.options.user.empty()) {
            u.signin_open = true;
            // While this is set the modal does not raise itself again, so closing it is not undone
            // in the next frame.
            u.sign_in_auto_asked = true;
        }
        if (u.signin_open) sign_in_modal(app);
        return;
    }
    // A forced password change goes before the server password, and that before the joining modal.
    if (u.password_change_open) {
        change_password_modal(app);
        return;
    }
    if (u.server_password_open)
        server_password_modal(app);
    else if (u.joining)
        joining_modal(app);
}

// Keeps a press of Enter on the page from joining while one of these is up. It also counts a
// server invitation, which `road_modals` does not draw.
bool road_modal_up(const App& app)
{
    const UiState& u = *app.ui;
    return u.signin_open || u.server_password_open || u.password_change_open || u.joining ||
           app.session.server_invitation.has_value();
}

} // namespace

std::string servers_status_text(const Session& s)
{
    std::string text;
    if (s.signed_in) {
        if (s.code_name.empty())
            text = "Signed in: choose your code name";
        else
            text = "Signed in as " + s.code_name + "  (" + rank_name(rank_for_xp(s.xp)) + ")";
    } else {
        text = s.sign_in_pending ? "Signing in..." : "Not signed in";
    }
    // One note at most follows the sign-in part: a pending request hides an older error, and an
    // error hides the notice that the services are down.
    if (s.servers_pending)
        text += "   |   Asking Quillon for the list...";
    else if (!s.servers_error.empty())
        text += "   |   " + s.servers_error;
    else if (s.status_known && s.service_down)
        text += "   |   Quillon's services are down; try again shortly.";
    return text;
}

void servers_page(App& app)
{
    if (!ImGui::GetCurrentContext()) return;
    UiState& u = *app.ui;
    Session& s = app.session;
    const ui::PageHolder& page = page_layout(app, "PageServer");
    for (const char* early : {"Page1", "Page2", "Page3"}) page_layout(app, early);

    if (!s.servers_pending && app.frame_time - s.servers_asked_at > refresh_seconds)
        s.request_servers(app.frame_time);

    // A copy held for the whole frame. Row ids, the selection and the join target are indexes or
    // pointers into it, so they stay valid when the context menu removes a server from the
    // session.
    const std::vector<ServerEntry> list = app.server_list();
    ServerFilters filters;
    filters.tab = std::clamp(u.servers_tab, 0, 3);
    filters.recent_only = u.servers_recent_only;
    filters.hide_full = u.servers_hide_full;
    filters.hide_locked = u.servers_hide_locked;
    filters.hide_above_rank = u.servers_hide_above_rank;
    filters.hide_download = u.servers_hide_download;
    ServerViewer viewer;
    viewer.rank = rank_for_xp(s.xp);
    viewer.staff = s.global_role != 0;
    // These spans look into the settings' own vectors. `server_rows` reads them at once, before
    // the context menu can change the favourites.
    viewer.favourites = app.settings.favourites;
    viewer.recent = app.settings.recent;
    const std::vector<ui::ListRow> rows = server_rows(list, filters, viewer);
    // Also writes the settled selection back to the menu state; -1 when the filters keep no row.
    const int chosen = settle_server_selection(rows, list.size(), u.server_selected);
    const ServerEntry* chosen_entry = chosen >= 0 ? &list[size_t(chosen)] : nullptr;

    if (ui::begin_classic_page("##page_server")) {
        // Node 501 is left out of the general drawing because the ticker text is drawn for it
        // right after.
        static constexpr int32_t skip[] = {501};
        ui::draw_page(page, skip);
        ui::node_flowtext(page, 501, s.news.empty() ? lobby_ticker_line(s) : s.news);

        // In the order of the cells that `server_rows` puts in each row.
        static const std::string titles[] = {"Condition", "Server name", "Players", "Ping"};
        const ui::ListClick click = ui::node_listbox(page, 101, rows.data(), int(rows.size()),
                                                     chosen, titles, 4);
        if (click.row_id >= 0 && (click.clicked || click.double_clicked || click.right_clicked))
            u.server_selected = click.row_id;
        if (click.right_clicked) ImGui::OpenPopup(context_id);
        // Read again after the click, as `chosen` was settled before it; a right click then opens
        // the menu for the row under the pointer, not the one selected before.
        const int picked = !rows.empty() && u.server_selected >= 0 &&
                                   size_t(u.server_selected) < list.size()
                               ? u.server_selected
                               : -1;

        static constexpr std::string_view tab_labels[] = {"All", "Official", "Community",
                                                          "Favourites"};
        // Tabs 0 to 3 are the nodes 107 to 110: a click on node 109 gives tab 2, and a negative
        // result leaves the tab alone.
        const int tab = ui::node_tabs(page, 106, u.servers_tab + 107, {}, tab_labels);
        if (tab >= 0) u.servers_tab = std::clamp(tab - 107, 0, 3);

        // A double click joins the row it hit, since `chosen_entry` may still be the earlier
        // selection. The button and Enter use `chosen_entry`, which is null when there are no
        // rows.
        const ServerEntry* join_target =
            click.double_clicked && click.row_id >= 0 ? &list[size_t(click.row_id)] : chosen_entry;
        bool join = click.double_clicked && click.row_id >= 0;
        if (ui::node_button(page, 114, !u.joining, nullptr,
                            s.signed_in ? "Join the server" : "Sign in"))
            join = true;
        // Enter typed into a text field, or pressed with a modal on the way to a server open, must
        // not start a join.
        if (!road_modal_up(app) && !ImGui::GetIO().WantTextInput &&
            ImGui::IsKeyPressed(ImGuiKey_Enter, true))
            join = true;
        if (join) join_selected_server(app, join_target);

        if (ui::node_button(page, 115, !s.servers_pending, nullptr, "Refresh the list"))
            s.request_servers(app.frame_time);

        ImGui::PushID(9001);
        if (page_text_button("Options", true, "Screen, graphics, sound and controls", 211, 127,
                             284, 165))
            open_options(app, -1, -1);
        ImGui::PopID();
        ImGui::PushID(9002);
        // The star marks the view as on. The filters were copied above, so a press changes the
        // rows in the next frame.
        if (page_text_button(u.servers_recent_only ? "Recent *" : "Recent", true,
                             "Only the servers you joined lately", 290, 127, 363, 165))
            u.servers_recent_only = !u.servers_recent_only;
        ImGui::PopID();
        ImGui::PushID(9003);
        if (s.signed_in) {
            if (page_text_button("Sign out", true, "Sign out of your Quillon account", 369, 127,
                                 462, 165))
                s.sign_out();
        } else if (page_text_button("Sign in", !s.sign_in_pending,
                                    "Sign in to your Quillon account", 369, 127, 462, 165)) {
            open_sign_in(u);
            ui::open_modal("Sign in");
        }
        ImGui::PopID();

        if (ui::node_button(page, 65535, true, nullptr, "Exit Corvane")) u.quit_confirm_open = true;

        draw_status_line(app, servers_status_text(s));
        context_menu(app, list, picked);
    }
    // Called whether or not the page began, so it stays outside the `if`.
    ui::end_classic_page();

    add_server_modal(app);
    page_command(app, page_none);
    road_modals(app);
}

} // namespace tln
