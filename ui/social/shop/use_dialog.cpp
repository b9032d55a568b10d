// The use-item dialog: the choice a game item asks for before it is spent
// (a name colour, a rank mark, a new code name) or the confirmation of a
// record reset. The dialog checks nothing the account service judges: it
// sends the item, the value and the text as they stand.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "client/app.h"
#include "client/ui_state.h"
#include "game/rules/items.h"
#include "game/rules/ranks.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/social/shop/dialogs.h"

namespace tln {

namespace {

constexpr uint32_t name_colour = 0xff5ae8e0;
constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t light = 0xffc2c8c8;
constexpr uint32_t chosen_frame = 0xff3cecd6;
constexpr uint32_t hover_cover = 0x28ffffff;
constexpr uint8_t own_rank = 255; // the profile's "no mark: my own rank"
constexpr uint32_t lowest_mark = 5, highest_mark = 29;

// Compared with the item's function field. A kind that is not a colour, a rank mark or a name
// change is handled as a reset.
enum : uint8_t {
    code_name_colour = 5,
    clan_name_colour = 6,
    rank_mark = 7,
    code_name_change = 11,
    kill_reset = 12,
    win_reset = 13,
};

bool colour_kind(uint8_t kind)
{
    return kind == code_name_colour || kind == clan_name_colour;
}

// The own-rank value is tested first because clamping alone would turn 255 into the highest mark,
// 29. Other choices go to the nearest end: 3 gives 5, 12 stays 12 and 40 gives 29.
uint32_t held_mark(uint32_t choice)
{
    if (choice == own_rank) return lowest_mark;
    return std::clamp(choice, lowest_mark, highest_mark);
}

// UINT32_MAX is the mark of a closed dialog, which use_item_dialog tests on entry and again before
// its last buttons. Call this only while the modal is being drawn, as it closes the current one.
void close_use(UiState& u)
{
    u.use_item_id = UINT32_MAX;
    ui::close_current_modal();
}

void colour_body(App& app, UiState& u, uint8_t kind)
{
    ui::classic_label("THE COLOUR", 308, 278, 716);
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (int i = 0; i < name_colour_count; ++i) {
        // Swatches are 36 wide with a gap of 8, so swatch 3 spans 446 to 482.
        const float left = 314 + 44 * float(i);
        bool hovered = false, held = false;
        const bool clicked = ui::classic_hit_button("##swatch", 740 + i, &hovered, &held, left, 296, left + 36, 332);
        ui::classic_fill(swatch_colour(i), left, 296, left + 36, 332);
        if (u.use_item_choice == uint32_t(i)) {
            // The outline's stroke is centred on its rectangle, so the corners move in by 1, half
            // the stroke of 2, to keep its outer edge 2 units outside the swatch. The stroke never
            // gets thinner than one pixel.
            list->AddRect(ui::classic_to_screen(left - 2 + 1, 294 + 1), ui::classic_to_screen(left + 38 - 1, 334 - 1),
                          chosen_frame, 0.0f, 0, std::max(2.0f * ui::classic_scaled_y(1), 1.0f));
        } else if (hovered) {
            ui::classic_fill(hover_cover, left, 296, left + 36, 332);
        }
        // Stored after this swatch is drawn, so its outline follows on the next frame, while the
        // name preview below already uses the new colour.
        if (clicked) u.use_item_choice = uint32_t(i);
    }
    ui::classic_panel(308, 348, 716, 396);
    const std::string& name =
        kind == code_name_colour ? app.session.code_name : app.session.profile.clan;
    // Compared while still unsigned, so a huge choice cannot turn negative as an int; anything
    // beyond the palette previews as colour 0, the value use_terms would send.
    const int colour = u.use_item_choice < uint32_t(name_colour_count) ? int(u.use_item_choice) : 0;
    ui::classic_text_colour(name, colour, 1, 308, 348, 716, 396, 16);
}

// The name and icon come from the terms taken before the arrows are read, so a step shows on the
// next frame. Confirm takes fresh terms and sends the stepped mark at once.
void rank_body(App& app, UiState& u, const UseTerms& t)
{
    ui::classic_label("THE RANK MARK OTHERS SEE", 308, 278, 716);
    const int step = ui::classic_arrow_selector(760, rank_name(int(t.mark)), true, 352, 300, 672, 324);
    // The ends hold instead of wrapping round: a step up from 29 stays at 29, and a step down from
    // 5 stays at 5.
    if (step != 0) u.use_item_choice = std::clamp(uint32_t(int(t.mark) + step), lowest_mark, highest_mark);
    ui::classic_image(ui::class_icon(app.sheets, int(t.mark)), 0xffffffff, true, 488, 336, 536, 384);
    if (ui::classic_text_button(761, "Wear my own", !t.own_rank_worn, "Others see your own rank again", 308, 484,
                                448, 525)) {
        // Sends 255 straight away without Confirm, since held_mark would turn that value into mark
        // 5. It names the same item as Confirm does.
        app.session.use_item(t.item, own_rank, std::string());
        close_use(u);
    }
}

} // namespace

uint32_t swatch_colour(int index)
{
    // The plain name's swatch is a shade darker than the plain name's text.
    return index == 0 ? 0xffdce3e2 : ui::name_colour(index);
}

const char* reset_text(uint8_t kind)
{
    switch (kind) {
    case kill_reset: return "Your kills, deaths and head shots go back to zero.";
    case win_reset: return "Your wins and losses go back to zero.";
    default: return "Your record of leaving games and team kills is cleared.";
    }
}

// Works out what Confirm would send from the UI state and the session, changing neither. An id
// that names no item returns the default terms, so check known before relying on the rest.
UseTerms use_terms(const App& app)
{
    const UiState& u = *app.ui;
    UseTerms t;
    // The range test must come before the narrowing: 65541 would otherwise become item 5, and the
    // closed mark UINT32_MAX would become 65535.
    const ItemInfo* item = u.use_item_id <= 0xFFFF ? item_by_id(uint16_t(u.use_item_id)) : nullptr;
    if (!item) return t;
    t.known = true;
    t.item = item->id;
    t.kind = item->function;
    t.mark = held_mark(u.use_item_choice);
    t.own_rank_worn = app.session.profile.fake_rank == own_rank;
    t.can_confirm = true;
    if (colour_kind(t.kind)) {
        // A colour the palette lacks is the plain name, as its preview shows.
        t.value = u.use_item_choice < uint32_t(name_colour_count) ? uint8_t(u.use_item_choice) : 0;
    } else if (t.kind == rank_mark) {
        t.value = uint8_t(t.mark);
    } else if (t.kind == code_name_change) {
        // The comparison is exact, so a change of letter case alone counts as a new name.
        t.can_confirm = !u.use_item_name.empty() && u.use_item_name != app.session.code_name;
    }
    return t;
}

// Call it every frame; it returns at once while no item is set. An id that names no item is
// cleared before the modal begins, so no empty window opens.
void use_item_dialog(App& app)
{
    UiState& u = *app.ui;
    if (u.use_item_id == UINT32_MAX) return;
    const ItemInfo* item = u.use_item_id <= 0xFFFF ? item_by_id(uint16_t(u.use_item_id)) : nullptr;
    if (!item) {
        u.use_item_id = UINT32_MAX;
        return;
    }
    bool open = true;
    if (!ui::begin_classic_modal("Use an item", "USE", &open, 292, 200, 732, 540)) return;
    // The item pointer was taken earlier, so the rest of this frame can still draw its name and
    // body, while the cleared id keeps Confirm and Cancel from running.
    if (!open) u.use_item_id = UINT32_MAX;

    ui::classic_text(item->name, name_colour, 0, false, 308, 244, 716, 264, 12);
    const uint8_t kind = item->function;
    if (colour_kind(kind)) {
        colour_body(app, u, kind);
    } else if (kind == rank_mark) {
        rank_body(app, u, use_terms(app));
    } else if (kind == code_name_change) {
        ui::classic_label("YOUR NEW CODE NAME", 308, 278, 716);
        ui::classic_edit(770, u.use_item_name, 16, "A new code name", false, true, 352, 304, 672, 330, 0xaa000000,
                         0xffffffff);
        ui::classic_text_fit("Your rank, record and points stay as they are. The item is used up.", grey, 308, 350,
                             716, 400, 11);
    } else {
        ui::classic_text(reset_text(kind), light, 1, false, 308, 290, 716, 340, 12);
        ui::classic_text("Rank and points stay as they are. The item is used up.", grey, 1, false, 308, 340, 716,
                         370, 11);
    }

    // After the body: this frame's choice is what Confirm sends.
    const UseTerms t = use_terms(app);
    // The id is tested again because the body may have closed the dialog through "Wear my own";
    // without the test a second request could follow in the same frame.
    if (u.use_item_id != UINT32_MAX &&
        ui::classic_kit_button(780, "confirm_1", t.can_confirm, t.can_confirm ? "Use it" : "Type a new code name", 3,
                               562, 484, 635, 525)) {
        // The typed name goes out only with a name change; other kinds send an empty text, so a
        // name left from an earlier use is not sent.
        app.session.use_item(t.item, t.value, kind == code_name_change ? u.use_item_name : std::string());
        close_use(u);
    } else if (u.use_item_id != UINT32_MAX &&
               ui::classic_kit_button(781, "cancel_1", true, "Cancel", 3, 642, 484, 715, 525)) {
        close_use(u);
    }
    // Reached on every path once the modal has begun, also after close_use, so each begin has its
    // matching end.
    ui::end_classic_modal();
}

} // namespace tln
