// The shared card face and the price texts.
#include "ui/social/card_faces.h"

#include "client/art.h"
#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/nodes.h"
#include "ui/social/shop_cards.h"

namespace tln {

// Builds the texts and draws the parts that the shop's cards have in common. A card's content is
// decided beforehand as a CardFace, and draw_face only places it: texts with an empty string are
// skipped, then come the condition bar and the buttons, and the pressed button's action goes back
// to the caller. Nothing is kept here between frames; open_buy_dialog writes its choice into
// UiState. Price texts depend on the ware's kind, because a one-use item has no duration to state.
std::string offer_price_line(uint8_t kind, uint16_t id, const ShopOffer& offer)
{
    std::string text = "SP " + eng::group_thousands(offer.price);
    if (kind == shop_item && is_one_use_item(id)) return text;
    if (offer.days != 0) text += " / " + offer_duration_text(kind, id, offer.days);
    return text;
}

std::string offer_list_text(uint8_t kind, uint16_t id, const WareListing& listing)
{
    std::string text;
    // Every row starts with its line break, so the result can follow a heading directly; without
    // offers it is empty.
    for (const ShopOffer& offer : listing.offers) {
        text += '\n';
        text += offer_duration_text(kind, id, offer.days);
        text += ":  SP ";
        text += eng::group_thousands(offer.price);
    }
    return text;
}

void open_buy_dialog(UiState& ui, uint8_t kind, uint16_t id)
{
    ui.buy_ware_id = id;
    ui.buy_ware_kind = kind;
    // The offer, gift switch and recipient are reset so that choices made for the previous ware
    // don't carry over to this one.
    ui.buy_offer = 0;
    ui.buy_as_gift = false;
    ui.gift_to.clear();
}

} // namespace tln

namespace tln::cards {

const FaceButton* CardFace::button(const char* sprite) const
{
    // Compares the characters, not the pointers, as equal literals may have different addresses.
    // The result points into buttons and goes stale when that vector changes.
    for (const FaceButton& b : buttons)
        if (std::string_view(b.sprite) == sprite) return &b;
    return nullptr;
}

namespace {

void draw_condition(const ui::Card& cell, int condition)
{
    // Three bands: 0 is alarm, 1 to 20 is short, 21 and up is untinted.
    const uint32_t tint = condition == 0 ? colour_alarm : condition < 21 ? colour_short : 0xFFFFFFFF;
    ui::classic_durability(tint, cell.left + 12, cell.bottom - 40, cell.right - 54,
                           cell.bottom - 31, float(condition) / 100.0f);
    const std::string text =
        condition == 0 ? std::string("BROKEN") : eng::format("%d%%", condition);
    const uint32_t colour = condition == 0 ? colour_alarm : condition < 21 ? colour_short : colour_quiet;
    ui::classic_text(text, colour, 2, false, cell.right - 52, cell.bottom - 44, cell.right - 8,
                     cell.bottom - 28, 10);
}

} // namespace

int draw_face(const ui::Card& cell, const CardFace& face)
{
    const float x0 = cell.left, y0 = cell.top, x1 = cell.right, y1 = cell.bottom;
    ui::classic_text(face.name, cell.selected ? colour_selected : colour_text, 1, false, x0 + 4,
                     y0 + 2, x1 - 4, y0 + 22, 12);
    if (!face.state.text.empty())
        ui::classic_text(face.state.text, face.state.colour, 0, false, x0 + 6, y0 + 24, x1 - 6,
                         y0 + 40, face.state.size);
    if (!face.side.text.empty())
        ui::classic_text(face.side.text, face.side.colour, 2, false, x0 + 6, y0 + 40, x1 - 6,
                         y0 + 56, face.side.size);
    if (!face.label.text.empty()) {
        if (face.label_on_state_line)
            ui::classic_text(face.label.text, face.label.colour, 2, false, x0 + 100, y0 + 24,
                             x1 - 6, y0 + 40, face.label.size);
        else
            ui::classic_text(face.label.text, face.label.colour, 0, false, x0 + 6, y1 - 26,
                             x0 + face.label_right, y1 - 4, face.label.size);
    }
    if (face.condition >= 0) draw_condition(cell, face.condition);
    // Every button must be submitted each frame, so the loop doesn't stop at a press. Place 2
    // starts at x1 - 96.
    int pressed = -1;
    for (const FaceButton& b : face.buttons)
        if (ui::card_button(b.id, b.sprite, b.enabled, b.help.c_str(), x1 - 48.0f * float(b.place),
                            y1 - 27))
            pressed = b.action;
    return pressed;
}

void draw_picture(const ui::Picture& picture, float left, float top, float right, float bottom)
{
    ui::classic_image(picture, 0xFFFFFFFF, true, left, top, right, bottom);
}

std::string time_text(int64_t left)
{
    if (left < 0) return time_left_text(0xFFFFFFFFu);
    // 0xFFFFFFFF means "for good", so longer times are capped one below it; a plain cast of
    // exactly 0xFFFFFFFF seconds would read as unlimited.
    return time_left_text(left >= 0xFFFFFFFF ? 0xFFFFFFFEu : uint32_t(left));
}

uint32_t time_colour(int64_t left)
{
    // 86399 is short and 86400 is owned; a negative time never runs out, so it is owned too.
    return left >= 0 && left < day_seconds ? colour_short : colour_owned;
}

} // namespace tln::cards
