/*
 * Draws dialogs as GUI popups spanning the display, and the controls that go inside them.
 * begin_classic_modal opens the popup, paints body and title band on the window's draw list,
 * handles closing, and leaves one style pushed that end_classic_modal pops, so the pair brackets
 * the caller's contents. The kit button, radio and check box share one path: place a hit item,
 * draw the look for its state, then send hover and click through take_click for help and sound.
 * The one state kept between calls is escape_guard, which the next begin_classic_modal consumes.
 */
#include "ui/kit/classic/modals.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/text.h"
#include "ui/kit/widgets.h"

namespace tln::ui {

namespace {

constexpr uint32_t accent = 0xFF50E4CA;
constexpr uint32_t rule_grey = 0xFF4E5050;
constexpr uint32_t disabled_cover = 0x82000000;
constexpr uint32_t label_disabled = 0xFF7A8080;
constexpr uint32_t label_hovered = 0xFFFFFFFF;
constexpr uint32_t label_normal = 0xFFC8CECE;

// Set by guard_next_modal_escape and cleared by the next begin_classic_modal, whichever popup that
// call is for.
bool escape_guard = false;

// The width in classic units of a text in the classic bold face at 12.
float label_width(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), classic_text_limit));
    const ImVec2 scale = classic_scale();
    // Written as a negated test so that a NaN scale returns here too, before the division below.
    if (text.empty() || !(scale.x > 0)) return 0;
    // The font size follows the vertical scale while the result is divided by the horizontal one.
    // At a scale of 2 by 1.5 the text is measured at 18 pixels, and 60 pixels of width become 30
    // units.
    const ImVec2 size = font_classic_bold()->CalcTextSizeA(12.0f * scale.y, FLT_MAX, 0.0f,
                                                           text.data(), text.data() + text.size());
    return size.x / scale.x;
}

// A control's hit area takes in its label.
float labelled_width(float box, std::string_view label)
{
    // A radio (box 21) with a label 40 units wide is hit over 21 + 40 + 4 = 65 units; without a
    // label, over 21.
    return label.empty() ? box : box + label_width(label) + 4;
}

// A widget's end: its hover help, and the click sound for a click it takes.
bool take_click(bool hovered, const char* help, bool clicked)
{
    // Hover is passed on unfiltered, so a disabled control still shows its help; callers mask the
    // click with `enabled`, which keeps a disabled one silent.
    if (hovered) status_text(help);
    if (clicked) play_click();
    return clicked;
}

void draw_label(std::string_view label, uint32_t colour, float left, float top, float right)
{
    draw_classic_text(ImGui::GetWindowDrawList(), label, colour, 0, true, left, top, right,
                      top + 18, 12.0f, false, false);
}

void draw_modal_look(ImDrawList* list, std::string_view title, float left, float top,
                     float right, float bottom)
{
    // Without room the whole look is left out, while the modal itself goes on working.
    if (!draw_list_has_room(list, 64)) return;
    const auto at = [](float x, float y) { return classic_to_screen(x, y); };
    // Later shapes cover earlier ones, so the shadow goes first and shows just where it sticks
    // out, 4 units right and 5 down.
    list->AddRectFilled(at(left + 4, top + 5), at(right + 4, bottom + 5), 0x78000000);
    list->AddRectFilled(at(left, top), at(right, bottom), 0xF8191B1B);
    list->AddRectFilledMultiColor(at(left, top), at(right, top + 24), 0xFF3C4242, 0xFF3C4242,
                                  0xFF232626, 0xFF232626);
    draw_classic_sprite(list, "title_box_1", 0, 1, 0x5AFFFFFF, left, top, right, top + 24);
    classic_frame(list, rule_grey, left, top, right, bottom);
    classic_frame(list, 0xFF000000, left + 1, top + 1, right - 1, bottom - 1);
    list->AddLine(at(left + 1, top + 24), at(right - 1, top + 24), rule_grey, 1.0f);
    list->AddRectFilled(at(left + 9, top + 8), at(left + 13, top + 16), accent);
    // The title's area ends 30 units short of the right edge, clear of the close button that
    // starts at 24.
    draw_classic_text(list, title, 0xFFE8ECEC, 0, true, left + 17, top, right - 30, top + 24,
                      13.0f, true, false);
}

} // namespace

void guard_next_modal_escape() { escape_guard = true; }

bool begin_classic_modal(const char* popup_id, std::string_view title, bool* open, float left,
                         float top, float right, float bottom)
{
    // Taken and cleared before any return, so the guard lasts for exactly one call even when the
    // popup is not shown.
    const bool guarded = escape_guard;
    escape_guard = false;
    set_classic_space();
    // Tested on every call: a caller that keeps calling after the popup has closed opens it again,
    // so its open flag has to stop the calls.
    if (!ImGui::IsPopupOpen(popup_id)) ImGui::OpenPopup(popup_id);
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
        ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNavInputs |
        ImGuiWindowFlags_NoNavFocus;
    const bool shown = ImGui::BeginPopupModal(popup_id, nullptr, flags);
    // Begin has already used the padding and border. Popping here, ahead of the early return,
    // balances the style stack on both paths.
    ImGui::PopStyleVar(2);
    if (!shown) return false;
    // Stays pushed while the caller draws its contents; end_classic_modal pops it, so that
    // function must run after a true return and not after a false one.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    draw_modal_look(ImGui::GetWindowDrawList(), title, left, top, right, bottom);
    const bool close = classic_kit_button(-7001, "X_1", true, "Close", 3, right - 24, top + 1,
                                          right - 3, top + 23);
    // Escape belongs to a text field while one is being edited.
    if (close || (!guarded && ImGui::IsKeyPressed(ImGuiKey_Escape, true) &&
                  !ImGui::IsAnyItemActive())) {
        // The popup's window has already begun this frame, so it still needs its EndPopup; that is
        // why the function goes on to return true.
        if (open) *open = false;
        ImGui::CloseCurrentPopup();
    }
    return true;
}

void end_classic_modal()
{
    ImGui::PopStyleVar();
    ImGui::EndPopup();
}

// Acts on the popup being drawn, so it belongs between begin_classic_modal and end_classic_modal.
void close_current_modal() { ImGui::CloseCurrentPopup(); }

bool classic_kit_button(int id, std::string_view sprite, bool enabled, const char* help,
                        int frames, float left, float top, float right, float bottom)
{
    // A count of zero or less is treated as one frame, which keeps the index below from going
    // negative.
    const int n = std::max(frames, 1);
    bool hovered = false, held = false;
    const bool clicked = classic_hit_button("##kit", id, &hovered, &held, left, top, right, bottom);
    int k = 0;
    // Three frames give 1 for hover and 2 for held, two frames give 1 for both, one frame gives 0.
    // Held counts only together with hover, so dragging off the button brings frame 0 back.
    if (enabled && hovered) k = held ? std::min(n, 3) - 1 : std::min(n, 2) - 1;
    classic_sprite(sprite, k, n, 0xFFFFFFFF, left, top, right, bottom);
    if (!enabled) classic_fill(disabled_cover, left, top, right, bottom);
    return take_click(hovered, help, clicked && enabled);
}

void classic_label(std::string_view text, float left, float top, float right)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (!draw_list_has_room(list, 64)) return;
    // Both radii use the vertical scale alone, so the dot stays round when the two scales differ.
    const float sy = classic_scale().y;
    const ImVec2 dot = classic_to_screen(left + 5, top + 8);
    list->AddCircleFilled(dot, 3.5f * sy, accent);
    list->AddCircle(dot, 4.5f * sy, 0xDC000000, 0, 1.0f);
    draw_classic_text(list, text, accent, 0, true, left + 11, top, right, top + 16, 12.0f, true,
                      false);
    // With left 10 and a text 50 wide, the text starts at 21 and the rule at 10 + 11 + 54 + 4 =
    // 79; with no text the rule starts at 25. A text reaching `right` leaves no rule.
    const float text_width = text.empty() ? 0 : label_width(text) + 4;
    const float start = left + 11 + text_width + 4;
    if (right > start)
        list->AddLine(classic_to_screen(start, top + 8), classic_to_screen(right, top + 8),
                      rule_grey, 1.0f);
}

void classic_panel(float left, float top, float right, float bottom)
{
    classic_fill(0xA5000000, left, top, right, bottom);
    classic_frame(ImGui::GetWindowDrawList(), rule_grey, left, top, right, bottom);
}

bool classic_radio(int id, std::string_view label, bool selected, bool enabled, const char* help,
                   float x, float y)
{
    const float w = labelled_width(21, label);
    bool hovered = false;
    const bool clicked = classic_hit_button("##radio", id, &hovered, nullptr, x, y, x + w, y + 18);
    classic_sprite("radio_btn_1", selected ? 1 : 0, 2, enabled ? 0xFFFFFFFF : 0x6EFFFFFF, x, y,
                   x + 18, y + 18);
    // Disabled wins over selected, and selected over hovered, so hovering does not recolour the
    // chosen option.
    uint32_t colour = label_normal;
    if (!enabled)
        colour = label_disabled;
    else if (selected)
        colour = accent;
    else if (hovered)
        colour = label_hovered;
    draw_label(label, colour, x + 19, y, x + w + 8);
    return take_click(hovered, help, clicked && enabled);
}

bool classic_checkbox(int id, std::string_view label, bool& value, bool enabled,
                      const char* help, float x, float y)
{
    const float w = labelled_width(18, label);
    bool hovered = false;
    const bool clicked = classic_hit_button("##check", id, &hovered, nullptr, x, y, x + w, y + 18);
    // The 13-unit box is centred in the 18-unit row: 2.5 above and 2.5 below.
    classic_sprite("checkbox", value ? 1 : 0, 2, enabled ? 0xFFFFFFFF : 0x6EFFFFFF, x, y + 2.5f,
                   x + 13, y + 15.5f);
    if (enabled && hovered)
        classic_frame(ImGui::GetWindowDrawList(), accent, x - 1, y + 1.5f, x + 14, y + 16.5f);
    uint32_t colour = label_normal;
    if (!enabled)
        colour = label_disabled;
    else if (hovered)
        colour = label_hovered;
    draw_label(label, colour, x + 16, y, x + w + 8);
    // Flipped after the box is drawn, so the new mark appears on the next frame.
    if (clicked && enabled) value = !value;
    return take_click(hovered, help, clicked && enabled);
}

} // namespace tln::ui
