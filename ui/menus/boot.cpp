/*
 * Draws the loading page and a rolling credits window, both rebuilt each frame from state kept in
 * App. The loading page shows the progress value and, once loading is done, moves on to the server
 * list by itself. The credits come from one constant table: a row's kind settles its height and
 * its look, and the summed heights set the scroll range and the scroll bar. open_credits resets
 * the roll's state in app.ui, then credits_modal moves and draws it until the window closes.
 */
#include "ui/menus/boot.h"

#include <imgui.h>

#include <algorithm>
#include <span>

#include "client/app.h"
#include "data/names.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/space.h"
#include "ui/kit/status.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"

namespace tln {

namespace {

// Unscoped, so the table can name the kinds bare and store them as int. A new kind needs a case in
// both row_height and draw_credit_row, or it becomes a blank 12 units high, like gap.
enum CreditKind : int { title = 0, heading = 1, weighty = 2, listed = 3, small = 4, gap = 5 };

struct CreditRow {
    int kind;
    const char* text;
};

constexpr CreditRow credit_rows[] = {
    {title, "TESSALINE"},
    {gap, ""},
    {small, "For everyone who kept the old servers alive,"},
    {small, "and for those who still meet there."},
    {gap, ""},
    {heading, "THE ORIGINAL GAME"},
    {weighty, "Corvane"},
    {small, "Made by the original studio"},
    {small, "Published by the original publishers"},
    {small, "and by their partners in other lands"},
    {gap, ""},
    {small, "The game's data belongs to its makers."},
    {small, "This program reads it as it is and ships none of it."},
    {small, "Tessaline is a fan project."},
    {small, "It is not made, endorsed or supported"},
    {small, "by the makers or the publishers of Corvane."},
    {gap, ""},
    {heading, "TESSALINE"},
    {weighty, "The Tessaline developers"},
    {gap, ""},
    {small, "With thanks to everyone who reported a fault"},
    {small, "and to everyone who sent a mend."},
    {gap, ""},
    {heading, "MADE WITH"},
    {listed, "Dear ImGui  -  MIT License"},
    {listed, "stb  -  MIT License or public domain"},
    {listed, "zlib  -  zlib License"},
    {listed, "libmpg123  -  LGPL 2.1"},
    {listed, "libX11  -  MIT/X11 License"},
    {listed, "ALSA library  -  LGPL 2.1"},
    {listed, "libcurl  -  curl License"},
    {listed, "Mesa, EGL and OpenGL ES  -  MIT License"},
    {listed, "GoogleTest  -  BSD 3-Clause License"},
    {listed, "Google Benchmark  -  Apache License 2.0"},
    {gap, ""},
    {small, "Built with care over many evenings."},
    {small, "Bugs are ours; fixes are welcome."},
    {gap, ""},
    {weighty, "Thank you for playing."},
    {gap, ""},
    {gap, ""},
    {gap, ""},
};

float row_height(int kind)
{
    switch (kind) {
    case title: return 34;
    case heading: return 30;
    case weighty: return 20;
    case listed: return 18;
    case small: return 16;
    default: return 12;
    }
}

// The panel in classic units, 456 tall. view_height leaves 8 free above the first row and 8 below
// the last: 456 - 16 = 440.
constexpr float view_left = 266, view_top = 146, view_right = 758, view_bottom = 602;
constexpr float view_height = 440;

// The title's 34, 3 headings at 30, 3 weighty rows at 20, 10 listed at 18, 14 small at 16 and 11
// gaps at 12 make 720, so the scroll offset can run from 0 to 280.
float credits_height()
{
    float total = 0;
    for (const CreditRow& row : credit_rows) total += row_height(row.kind);
    return total;
}

void draw_credit_row(ImDrawList* list, const CreditRow& row, float f)
{
    const float h = row_height(row.kind);
    switch (row.kind) {
    case title:
        ui::draw_classic_text(list, row.text, 0xff8ed3f3u, 1, true, view_left, f, view_right,
                              f + h, 20, false, false);
        break;
    case heading: {
        ui::draw_classic_text(list, row.text, 0xff50e4cau, 1, true, view_left, f + 8, view_right,
                              f + h, 13, false, false);
        const float y = f + 8 + (h - 8) / 2;
        // Half the gap left for the text around the view's centre, 512: about 4.4 a byte and 14 of
        // air. "MADE WITH" has 9 bytes, so u is 53.6 and the lines span 296 to 458.4 and 565.6 to
        // 728.
        const float u = 4.4f * float(std::char_traits<char>::length(row.text)) + 14;
        ui::classic_fill(0xff4e5050u, 296, y, 512 - u, y + 1);
        ui::classic_fill(0xff4e5050u, 512 + u, y, 728, y + 1);
        break;
    }
    case weighty:
        ui::draw_classic_text(list, row.text, 0xffe8ececu, 1, true, view_left, f, view_right,
                              f + h, 14, false, false);
        break;
    case listed:
        ui::draw_classic_text(list, row.text, 0xffe8ececu, 1, true, view_left, f, view_right,
                              f + h, 13, false, false);
        break;
    case small:
        ui::draw_classic_text(list, row.text, 0xffa0a8a8u, 1, false, view_left, f, view_right,
                              f + h, 12, false, false);
        break;
    default: break;
    }
}

} // namespace

void boot_page(App& app)
{
    if (ImGui::GetCurrentContext() && app.sheets_uploaded) {
        ui::draw_backdrop(ui::image(app.sheets, int(cv1::data::LibraryId::lobby), "cv.jpg"), 0.15f);
        // Behind every window, over the backdrop: the spinner's window must
        // stay in front of the panel it sits on.
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        // Eased from frame to frame under its id; the plain branch below shows the raw value.
        const float bar = ui::tween("bootbar", app.loading_progress.load(), 0.35f);
        ui::draw_panel(list, "", false, 500, 760, 600, 70);
        const auto& palette = ui::palette();
        ui::draw_text(list, ui::font_condensed(), palette[10].packed(), "TESSALINE", 0, 18, 520,
                      770, true);
        ui::draw_text(list, ui::font_regular(), palette[13].packed(), app.loading_text(), 2, 14,
                      1080, 772, true);
        ui::draw_progress_bar(list, "", bar, 520, 800, 560, 14);
        ui::spinner_window("##bootspin", palette[9], 1060, 780, 9);
    } else if (ImGui::GetCurrentContext()) {
        // Before the sheets are on the device there is no art to draw: the
        // step text and the bar alone.
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        const auto& palette = ui::palette();
        ui::draw_text(list, ui::font_regular(), palette[13].packed(), app.loading_text(), 2, 14,
                      1080, 772, true);
        ui::draw_progress_bar(list, "", app.loading_progress.load(), 520, 800, 560, 14);
    }
    // Stands outside the drawing branches, so the screen changes even without a GUI context. The
    // wait on screen_entered keeps the page from merely flashing by when loading ends at once.
    if (app.loaded.load() && app.sheets_uploaded && app.frame_time - app.screen_entered > 1.0)
        app.go(Screen::servers);
}

int count_credits_names(std::string_view heading_text)
{
    int count = 0;
    bool inside = false;
    for (const CreditRow& row : credit_rows) {
        // Every heading sets the flag anew, so counting stops at the next one. "MADE WITH" gives
        // 10; "THE ORIGINAL GAME" gives 0, as the name under it is a weighty row.
        if (row.kind == heading) inside = heading_text == row.text;
        else if (inside && row.kind == listed) ++count;
    }
    return count;
}

void open_credits(App& app)
{
    UiState& u = *app.ui;
    u.credits_open = true;
    // The wait before the roll moves is measured from here; clearing credits_manual lets it run by
    // itself again after an earlier scroll by hand.
    u.credits_opened = app.frame_time;
    u.credits_offset = 0;
    u.credits_manual = false;
}

void credits_modal(App& app)
{
    UiState& u = *app.ui;
    if (!ImGui::GetCurrentContext()) return;
    // end_classic_modal pairs only with a begin that returned true, so this path leaves without
    // it.
    if (!ui::begin_classic_modal("Credits", "CREDITS", &u.credits_open, 252, 110, 772, 660)) {
        u.credits_open = false;
        return;
    }
    ui::classic_panel(view_left, view_top, view_right, view_bottom);
    const float total = credits_height();

    const ImGuiIO& io = ImGui::GetIO();
    // The mouse is in screen coordinates and the view in classic units, so the corners are
    // converted before the test.
    const ImVec2 a = ui::classic_to_screen(view_left, view_top);
    const ImVec2 b = ui::classic_to_screen(view_right, view_bottom);
    const ImVec2 m = io.MousePos;
    if (io.MouseWheel != 0 && m.x >= a.x && m.x <= b.x && m.y >= a.y && m.y <= b.y) {
        // Wheel up is positive and takes the offset back towards 0. Any scroll by hand halts the
        // automatic roll until open_credits runs again.
        u.credits_offset -= io.MouseWheel * 40;
        u.credits_manual = true;
    }
    if (ImGui::IsKeyPressed(ImGuiKey_DownArrow, true)) {
        u.credits_offset += 40;
        u.credits_manual = true;
    }
    if (ImGui::IsKeyPressed(ImGuiKey_UpArrow, true)) {
        u.credits_offset -= 40;
        u.credits_manual = true;
    }
    if (!u.credits_manual && app.frame_time - u.credits_opened > 2.0) u.credits_offset += app.dt * 22;
    // Comes after every change to the offset, so no input can push the roll past either end. The
    // inner max keeps the upper bound at 0 or more if the table ever gets shorter than the view,
    // as std::clamp needs.
    u.credits_offset = std::clamp(u.credits_offset, 0.0f, std::max(0.0f, total - view_height));

    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(ui::classic_to_screen(267, 147), ui::classic_to_screen(757, 601), true);
    float f = 154 - u.credits_offset;
    for (const CreditRow& row : credit_rows) {
        const float h = row_height(row.kind);
        // Rows wholly outside the view are skipped, but f still advances below, or the later rows
        // would shift up. Rows that are partly inside are cut by the clip rect.
        if (f <= view_bottom && f + h >= view_top) draw_credit_row(list, row, f);
        f += h;
    }
    list->PopClipRect();

    if (total > view_height) {
        // The track is 448 tall and 197120 is 440 x 448, so the thumb covers the share of the roll
        // in view: 197120 / 720 is about 273.8. The floor of 18 keeps it visible for a long roll.
        const float h = std::max(18.0f, 197120.0f / total);
        // The offset's share of its range, laid over the track left free by the thumb: offset 140
        // of 280 gives 150 + 0.5 x 174.2, about 237. The test above keeps the divisor over 0.
        const float y = 150 + u.credits_offset / (total - view_height) * (448 - h);
        ui::classic_fill(0xff565c5cu, 752, y, 755, y + h);
    }
    // No early return here: end_classic_modal must still run in the frame that closes the window.
    if (ui::classic_kit_button(9520, "close_1", true, nullptr, 3, 685, 610, 758, 651)) {
        u.credits_open = false;
        ui::close_current_modal();
    }
    ui::end_classic_modal();
}

} // namespace tln
