// The chat box. The log is formatted anew each frame from the session's
// log into a buffer kept between frames, so an idle frame reuses its
// memory; lines from others are drawn as text, never as a format.
#include "ui/menus/chat_box.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/chat.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/space.h"
#include "ui/kit/text_field.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

const std::string scope_labels[] = {"Normal", "Whisper", "Clan", "Global", "Team"};
constexpr const char* scope_prefixes[] = {"", "/w ", "/c ", "/g ", "/t "};

void format_log(const std::deque<Session::ChatEntry>& log, std::vector<ui::LogLine>& out)
{
    out.resize(log.size());
    size_t i = 0;
    for (const Session::ChatEntry& entry : log) {
        ChatLineText shown = format_chat_line(entry.line);
        out[i].text.swap(shown.text);
        out[i].colour = shown.colour;
        ++i;
    }
}

// After a sent whisper the receiver's name and its space stay for the next.
std::string whisper_receiver(const std::string& typed)
{
    const size_t space = typed.find(' ');
    return space == std::string::npos ? std::string() : typed.substr(0, space + 1);
}

// Below the log's top, in classic units.
constexpr float global_switch_bottom = 21;

void global_switch(App& app, const ui::PageHolder& page, int log_node, bool room)
{
    float l, t, r, b;
    if (!ui::node_rect(page, log_node, l, t, r, b)) return;
    const bool heard = app.session.global_chat != 0;
    const char* tip = heard ? "Global chat is heard here and in matches: click to turn it off"
                            : "Global chat is off: click to hear it";
    // The log is a child window of the page: the switch over its corner
    // needs a child of its own, later and so above it, to take the mouse.
    const int id = room ? 9906 : 9905;
    const ImVec2 a = ui::classic_to_screen(r - 112, t + 3),
                 z = ui::classic_to_screen(r - 22, t + global_switch_bottom);
    ImGui::SetCursorScreenPos(a);
    ImGui::PushID(id);
    bool pressed = false;
    if (ImGui::BeginChild("##global_switch", ImVec2(z.x - a.x, z.y - a.y), 0,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                              ImGuiWindowFlags_NoScrollWithMouse)) {
        pressed = ui::classic_text_button(id, heard ? "Global: On" : "Global: Off", true, tip,
                                          r - 112, t + 3, r - 22, t + global_switch_bottom);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
    }
    ImGui::EndChild();
    ImGui::PopID();
    if (!pressed) return;
    app.settings.global_chat = !heard;
    app.save_settings();
    app.session.set_chat_prefs(!heard);
}

} // namespace

void start_whisper(UiState& u, const std::string& name)
{
    u.chat_mode = 1;
    u.chat_text = name + " ";
    u.chat_focus = 1;
}

void draw_chat_box(App& app, const ui::PageHolder& page, int log_node, int edit_node,
                   int scope_node, bool room)
{
    UiState& u = *app.ui;
    static std::vector<ui::LogLine> lines;
    format_log(room ? app.session.room_chat : app.session.lobby_chat, lines);
    // The global switch takes the log's top right corner: the lines start
    // below it, or a long first line would run under the switch.
    ui::node_log(page, log_node, lines.data(), int(lines.size()), global_switch_bottom);

    const int scopes = room ? 5 : 4;
    u.chat_mode = std::clamp(u.chat_mode, 0, scopes - 1);
    ui::node_combobox(page, scope_node, u.chat_mode, scope_labels, scopes);

    const char* hint = nullptr;
    if (u.chat_mode == 1)
        hint = "name text";
    else if (u.chat_mode == 3 && !app.session.global_chat)
        hint = "global chat is off";
    // Asked once, before the field: asked every frame it would take the
    // mouse from every other control of the page.
    float l, t, r, b;
    const bool has_edit = ui::node_rect(page, edit_node, l, t, r, b, "EDIT");
    if (u.chat_focus == 1 && has_edit) {
        ImGui::SetKeyboardFocusHere(0);
        u.chat_focus = 2;
        u.chat_focus_frame = ImGui::GetFrameCount();
    }
    const bool entered = ui::node_edit(page, edit_node, u.chat_text, hint, false);
    if (u.chat_focus == 2 && has_edit) {
        // Given the keyboard so, the field selects all it holds, and the
        // first key would replace the name: the caret goes after it.
        if (ImGui::IsItemActive()) {
            if (ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetItemID()))
                state->ReloadUserBufAndMoveToEnd();
            u.chat_focus = 0;
        } else if (ImGui::GetFrameCount() > u.chat_focus_frame + 2) {
            u.chat_focus = 0; // something else took the keyboard
        }
    }
    if (entered && !u.chat_text.empty()) {
        std::string typed = u.chat_text;
        if (typed[0] != '/' && u.chat_mode >= 1) typed = scope_prefixes[u.chat_mode] + typed;
        if (submit_chat_line(app, typed, room ? 1 : 0))
            u.chat_text = u.chat_mode == 1 ? whisper_receiver(u.chat_text) : std::string();
    }

    global_switch(app, page, log_node, room);
}

void draw_chat_box_at(App& app, const ui::PageHolder& page, int log_node, int edit_node,
                      int scope_node, bool room)
{
    draw_chat_box(app, page, log_node, edit_node, scope_node, room);
}

void draw_old_chat_box(App& app, bool room, float x, float y, float width, float height)
{
    UiState& u = *app.ui;
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    const ImVec2 o = ui::origin();
    const float k = ui::scale();
    ui::draw_panel(back, room ? "ROOM CHAT" : "CHAT", false, o.x + x * k, o.y + y * k, width * k,
                   height * k);
    if (ui::begin_overlay("##old_chat", 0, x + 8, y + 36, width - 16, height - 44)) {
        const std::deque<Session::ChatEntry>& log = room ? app.session.room_chat : app.session.lobby_chat;
        const float input_height = ImGui::GetFrameHeightWithSpacing();
        if (ImGui::BeginChild("##log", ImVec2(0, -input_height))) {
            const bool at_end = ImGui::GetScrollMaxY() - ImGui::GetScrollY() <= ui::scaled(4);
            for (const Session::ChatEntry& entry : log) {
                const proto::ChatLine& line = entry.line;
                uint32_t colour = format_chat_line(line).colour;
                if (line.scope < 4 && line.team < 2) colour = ui::team_colour(line.team).packed();
                ImGui::PushStyleColor(ImGuiCol_Text, colour);
                ImGui::TextUnformatted((line.sender + ":").c_str());
                ImGui::PopStyleColor();
                ImGui::SameLine();
                ImGui::PushTextWrapPos(0.0f);
                ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
                ImGui::PopTextWrapPos();
            }
            if (at_end) ImGui::SetScrollHereY(1.0f);
        }
        ImGui::EndChild();

        // The room's scopes: 0 room, 1 team, 2 whisper; the lobby has only "All".
        static int room_scope = 0;
        const char* room_labels[] = {"Room", "Team", "Whisper"};
        const int scope = room ? std::clamp(room_scope, 0, 2) : 0;
        ImGui::SetNextItemWidth(ui::scaled(110));
        if (ImGui::BeginCombo("##scope", room ? room_labels[scope] : "All")) {
            for (int i = 0; room && i < 3; ++i)
                if (ImGui::Selectable(room_labels[i], i == scope)) room_scope = i;
            if (!room) ImGui::Selectable("All", true);
            ImGui::EndCombo();
        }
        ImGui::SameLine();
        const bool whisper = room && scope == 2;
        const float field = ImGui::GetContentRegionAvail().x / k;
        if (ui::input_text("##line", whisper ? "name message..." : "Type a message and press Enter",
                           u.chat_text, false, ImGuiInputTextFlags_EnterReturnsTrue, field)) {
            const std::string typed = u.chat_text;
            u.chat_text.clear();
            if (!room) {
                app.session.chat(proto::ChatScope::lobby, typed, {});
            } else if (scope == 1) {
                app.session.chat(proto::ChatScope::team, typed, {});
            } else if (scope == 0) {
                app.session.chat(proto::ChatScope::room, typed, {});
            } else if (const size_t space = typed.find(' '); space != std::string::npos) {
                app.session.chat(proto::ChatScope::whisper, typed.substr(space + 1),
                                 typed.substr(0, space));
            }
        }
    }
    ui::end_overlay();
}

} // namespace tln
