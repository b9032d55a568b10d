// The sell and mend dialog: selling a weapon, an item or a part back,
// leaving a force, or mending a worn weapon, with the session's price.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "client/app.h"
#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/nodes.h"
#include "ui/social/shop/dialogs.h"
#include "ui/social/shop_cards.h"

namespace tln {

namespace {

// Colours are packed alpha, blue, green, red from the high byte down, as ImGui packs them by
// default: red keeps its strong 0xec in the lowest byte.
constexpr uint32_t name_colour = 0xff5ae8e0;
constexpr uint32_t grey = 0xff7a8080;
constexpr uint32_t light = 0xffc2c8c8;
constexpr uint32_t red = 0xff4050ec;
constexpr uint32_t orange = 0xff30a0ec;
constexpr uint32_t green = 0xff48d060;
constexpr uint32_t bright = 0xffe8ecec;

// Through the catalogs themselves: the display name of an unknown ware is
// "?", not empty.
bool in_catalog(uint8_t kind, uint16_t id)
{
    // A force id above 255 is refused before the lookup. The default branch serves sprays: the
    // kind is already held to 0..3 and deal_terms looks weapons up by itself.
    switch (kind) {
    case shop_force: return id <= 0xFF && force_by_id(id) != nullptr;
    case shop_item: return item_by_id(id) != nullptr;
    default: return spray_by_id(id) != nullptr;
    }
}

// Both steps are needed: UINT32_MAX is the "no deal" value deal_dialog tests first, so closing the
// modal alone would let the next frame open it again.
void close_deal(UiState& u)
{
    u.sell_ware_id = UINT32_MAX;
    ui::close_current_modal();
}

} // namespace

// The bounds are exact: 0 is red, 1 to 20 orange, and 21 already gets the caller's colour.
uint32_t condition_colour(uint8_t condition, uint32_t otherwise)
{
    return condition == 0 ? red : condition < 21 ? orange : otherwise;
}

// Only a mend can fall short. With 300 SP, a mend for 500 takes the short line, while a sale for
// 500 takes the balance line with 800 after it.
std::string deal_balance_line(const DealTerms& t)
{
    return !t.selling && t.price > t.sp ? short_line(t.sp, t.price) : balance_line(t.sp, t.after);
}

// Every early return leaves `known` false, which deal_dialog takes as the sign to drop the deal. A
// sell_mode of 1 sells; any other value mends.
DealTerms deal_terms(const App& app)
{
    const UiState& u = *app.ui;
    const Session& s = app.session;
    DealTerms t;
    t.kind = held_ware_kind(u.sell_ware_kind);
    t.selling = u.sell_mode == 1;
    // This must come before the cast: 65536 cut to 16 bits would become 0 and name another ware.
    if (u.sell_ware_id > 0xFFFF) return t;
    t.id = uint16_t(u.sell_ware_id);
    if (t.kind == shop_weapon) {
        const WeaponInfo* weapon = weapon_by_id(t.id);
        if (!weapon || !s.owns_item(t.id)) return t;
        t.name = weapon->name;
        t.wears = weapon_is_sellable(*weapon);
        t.condition = s.weapon_condition(t.id);
    } else {
        if (!in_catalog(t.kind, t.id)) return t;
        t.name = ware_display_name(t.kind, t.id);
        if (t.name.empty()) return t;
    }
    t.known = true;
    t.price = t.selling ? s.item_price(t.kind, t.id) : s.repair_price(t.id);
    t.sp = s.sp;
    // A sale needs no SP. A mend needs a price of at least 1 that the SP covers, so a price of 0
    // leaves the button off.
    t.affordable = t.selling || (t.price >= 1 && t.price <= s.sp);
    // The subtraction runs only once the price is known to fit, so it cannot wrap below zero. With
    // 1000 SP, a mend for 300 leaves 700 and one for 1200 leaves 1000 unchanged.
    t.after = !t.affordable ? t.sp : t.selling ? t.sp + t.price : t.sp - t.price;
    return t;
}

const char* deal_note(const DealTerms& t)
{
    switch (t.kind) {
    case shop_weapon:
        return t.selling ? "Sold for good, with what you made of it. A worn gun brings less."
                         : "Mended to 100%. A gun wears with every match it is carried through and with the "
                           "rounds fired from it.";
    case shop_force: return "You leave this force for good. Its parts stay in your inventory.";
    default: return "Sold for good.";
    }
}

void deal_dialog(App& app)
{
    UiState& u = *app.ui;
    if (u.sell_ware_id == UINT32_MAX) return;
    const DealTerms t = deal_terms(app);
    // The ware may have gone since the last frame, for instance a weapon no longer owned. No modal
    // has begun yet, so there is nothing to end.
    if (!t.known) {
        u.sell_ware_id = UINT32_MAX;
        return;
    }
    bool open = true;
    if (!ui::begin_classic_modal("Deal", t.selling ? "SELL" : "REPAIR", &open, 302, 230, 722, 520)) return;
    // The close box only clears the id here. The rest of the frame is still drawn so that
    // end_classic_modal is reached, and the id tests further down keep both buttons out.
    if (!open) u.sell_ware_id = UINT32_MAX;

    ui::classic_panel(318, 274, 448, 404);
    ui::classic_image(gift_picture(app, t.kind, t.id), 0xffffffff, true, 320, 276, 446, 402);
    ui::classic_text(t.name, name_colour, 0, false, 462, 274, 706, 294, 12);

    float note_top = 306;
    // A weapon that wears gets its condition bar first, which pushes the note down from 306 to
    // 348.
    if (t.kind == shop_weapon && t.wears) {
        ui::classic_label("WHAT IS LEFT OF IT", 462, 306, 706);
        ui::classic_durability(condition_colour(t.condition, 0xffffffff), 468, 326, 648, 337,
                               float(t.condition) / 100.0f);
        const std::string left = t.condition == 0 ? "BROKEN" : eng::format("%u%%", unsigned(t.condition));
        ui::classic_text(left, condition_colour(t.condition, light), 2, false, 652, 322, 706, 340, 11);
        note_top = 348;
    }
    ui::classic_text_fit(deal_note(t), grey, 462, note_top, 706, 408, 11);

    const std::string price = eng::group_thousands(t.price);
    ui::classic_text(t.selling ? "It brings SP " + price : "It costs SP " + price, t.selling ? green : bright, 0,
                     false, 318, 404, 706, 424, 12);
    ui::classic_text(deal_balance_line(t), t.affordable ? light : red, 0, false, 318, 428, 706, 448, 11);

    const char* help = !t.affordable ? "Not enough SP" : t.selling ? "Sell it" : "Mend it";
    if (u.sell_ware_id != UINT32_MAX &&
        ui::classic_kit_button(720, "confirm_1", t.affordable, help, 3, 552, 464, 625, 505)) {
        // The terms are a copy made at the top of the frame, so the request carries the same kind
        // and id that were on show.
        if (t.selling)
            app.session.sell_item(ShopKind(t.kind), t.id);
        else
            app.session.repair_weapon(t.id);
        close_deal(u);
    } else if (u.sell_ware_id != UINT32_MAX &&
               ui::classic_kit_button(721, "cancel_1", true, "Cancel", 3, 632, 464, 705, 505)) {
        close_deal(u);
    }
    ui::end_classic_modal();
}

} // namespace tln
