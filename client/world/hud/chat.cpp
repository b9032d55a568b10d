// The match chat and the radio menu. The chat shows the session's newest
// log lines at the left edge, each fading out in its tenth second unless
// the player is typing, and opens its field under them; the line typed goes
// through the chat commands, with the field's mode choosing the default
// scope. The radio menu lists one radio group to pick a line from, with the
// pad's hints while a pad is in use. Main thread, inside the GUI frame.
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include <imgui.h>

#include "client/app.h"
#include "client/chat.h"
#include "client/world/world.h"
#include "eng/input/names.h"
#include "eng/text.h"
#include "game/rules/radio.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/text_field.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

constexpr size_t lines_shown = 6;
constexpr double line_life = 10.0;
constexpr int key_escape = 27;

const char* const field_hints[4] = {
    "Say to everyone...  (F3; /w name, /r, /c, /g work too)",
    "Team chat...  (F4)",
    "Your clan, wherever they are...  (F5)",
    "Global chat...  (F6)",
};

uint32_t with_alpha(uint32_t colour, float f)
{
    return (colour & 0x00FFFFFFu) | uint32_t(255.0f * f) << 24;
}

} // namespace

// [SECTION] Chat lines and field

void GameWorld::draw_chat()
{
    const Session& session = app->session;
    const std::deque<Session::ChatEntry>& log = session.room ? session.room_chat : session.lobby_chat;
    const double now = app->frame_time;
    const float h = ui::height();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    ImFont* bold = ui::font_bold();
    ImFont* regular = ui::font_regular();

    float y = 0.55f * h;
    const size_t first = log.size() - std::min(log.size(), lines_shown);
    for (size_t i = log.size(); i-- > first;) {
        const Session::ChatEntry& entry = log[i];
        float f = 1.0f;
        if (!chat_open) {
            const double left = line_life - (now - entry.time);
            if (!(left > 0)) continue;
            f = float(std::min(left, 1.0));
        }
        const proto::ChatLine& line = entry.line;
        if (line.scope >= 4) {
            const ChatLineText shown = format_chat_line(line);
            ui::draw_text(list, bold, with_alpha(shown.colour, f), shown.text, ui::AlignLeft, 14, 18, y,
                          true);
        } else {
            std::string head = line.scope == 3 ? "(Team) " : "";
            if (!line.sender.empty()) head += line.sender + ": ";
            const float head_width = ui::measure_text(bold, head, 14).x / ui::scale();
            ui::draw_text(list, bold, ui::team_colour(line.team).packed(f), head, ui::AlignLeft, 14, 18,
                          y, true);
            ui::draw_text(list, regular, ui::palette()[12].packed(f), line.text, ui::AlignLeft, 14,
                          18 + head_width, y, true);
        }
        y -= 20;
    }

    if (!chat_open) return;
    const uint32_t mode = std::min<uint32_t>(chat_scope, 3);
    ui::begin_overlay("##matchchat", 0, 16, 0.55f * h + 26, 560, 30);
    ImGui::SetKeyboardFocusHere(0);
    if (ui::input_text("##chatin", field_hints[mode], chat_text, false,
                       ImGuiInputTextFlags_EnterReturnsTrue, 560)) {
        if (!chat_text.empty()) {
            std::string text = chat_text;
            if (text.front() != '/') {
                if (mode == 2) text.insert(0, "/c ");
                if (mode == 3) text.insert(0, "/g ");
            }
            submit_chat_line(*app, text, mode == 1 ? 3 : 2);
        }
        chat_text.clear();
        chat_open = false;
    }
    const eng::input::Input& in = app->window.input;
    if ((in.keys[key_escape] && !in.previous_keys[key_escape]) || in.went_down[key_escape]) {
        chat_text.clear();
        chat_open = false;
    }
    ui::end_overlay();
}

// [SECTION] Radio menu

void GameWorld::radio_menu()
{
    const int g = radio_group;
    if (g < 0) return;
    const int n = radio_group_size(g);
    const bool pad = app->pad_active;
    const float h = ui::height();
    const float top = 0.62f * h;
    // One line's height more for the pad's hint line: a one-line group
    // stands 62 high, 84 with a pad.
    const float height = 22.0f * float(n) + 40 + (pad ? 22 : 0);
    ImDrawList* list = ImGui::GetForegroundDrawList();
    static constexpr char keys[3] = {'Z', 'X', 'C'};
    const char key = g < 3 ? keys[g] : ' ';
    ui::draw_panel(list, eng::format("RADIO  %c  %s", key, radio_group_name(g)), false, 16, top, 300,
                   height);

    ImFont* bold = ui::font_bold();
    ImFont* regular = ui::font_regular();
    const auto& colours = ui::palette();
    for (int i = 0; i < n; ++i) {
        const float y = top + 34 + 22.0f * float(i);
        if (pad && i == radio_line)
            list->AddRectFilled(ui::to_screen(22, y - 1), ui::to_screen(310, y + 20), colours[6].packed());
        ui::draw_text(list, bold, colours[11].packed(), eng::format("%d.", i < 9 ? i + 1 : 0),
                      ui::AlignLeft, 15, 30, y, true);
        ui::draw_text(list, regular, colours[12].packed(), radio_message_text(g, i), ui::AlignLeft, 15, 56,
                      y, true);
    }
    if (pad) {
        const std::string say(eng::input::pad_button_label(0x1000, app->pads.layout));
        const std::string close(eng::input::pad_button_label(0x2000, app->pads.layout));
        ui::draw_text(list, regular, colours[9].packed(),
                      eng::format("D-pad: choose    %s: say    %s: close", say.c_str(), close.c_str()),
                      ui::AlignLeft, 13, 30, top + height - 24, true);
    }
}

} // namespace tln
