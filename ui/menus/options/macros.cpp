// The Options window's macro page: the ten chat lines a match says on Alt
// and a number, the global chat switch, and the chat commands to read.
#include <cstdio>

#include "client/app.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/modals.h"
#include "ui/menus/options/options.h"

namespace tln {

namespace {

using namespace options_colour;

constexpr int macro_limit = 60; // bytes

constexpr const char* command_lines[] = {
    "/w name text   whisper (left in their inbox if away)",
    "/r text   answer the last whisper",
    "/c text   your clan, wherever they are",
    "/g text   global chat",
    "/t text   your team, in a match",
};

// Row i is said with Alt and i + 1, the tenth with Alt and 0.
void macro_row(Settings& edit, int i)
{
    const int digit = (i + 1) % macro_count;
    const float x = i < 5 ? 198.0f : 524.0f;
    const float right = i < 5 ? 500.0f : 826.0f;
    const float y = 244.0f + 26.0f * float(i % 5);
    ui::classic_sprite("bg_gray_1", 0, 1, 0xffffffffu, x, y + 1, x + 50, y + 19);
    char plate[16];
    std::snprintf(plate, sizeof plate, "Alt + %d", digit);
    ui::classic_text(plate, value, 1, false, x, y + 1, x + 50, y + 19, 11);
    ui::classic_edit(9980 + i, edit.macros[size_t(digit)], macro_limit, "a line of chat", false,
                     true, x + 56, y, right, y + 20, 0xaa000000u, 0xffffffffu);
}

} // namespace

void macro_page(App&, Settings& edit)
{
    section_picture("macro_text", 198, 200, 826);
    ui::classic_text("In a match, hold Alt and press a number: the line is said to everyone.",
                     note, 0, false, 198, 220, 826, 238, 11);
    for (int i = 0; i < macro_count; ++i) macro_row(edit, i);

    section_heading("CHAT", 198, 392, 500);
    ui::classic_checkbox(9990, "Global chat", edit.global_chat, true,
                         "One channel for everyone signed in, heard in the lobbies, the rooms and "
                         "the matches. Off: you neither hear nor speak on it.",
                         198, 416);
    ui::classic_text("Staff can take a soldier off global chat alone.", note, 0, false, 198, 442,
                     500, 458, 11);

    section_heading("CHAT COMMANDS", 524, 392, 826);
    for (int k = 0; k < 5; ++k) {
        const float y = 416.0f + 17.0f * float(k);
        ui::classic_text(command_lines[k], note, 0, false, 524, y, 826, y + 16, 11);
    }
}

} // namespace tln
