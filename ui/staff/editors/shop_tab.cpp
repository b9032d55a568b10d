// The Shop tab and its catalog, coins and gifts and lobby line pages; the
// capsules and bags page is in capsules_page.cpp.
//
// [SECTION] Number field
// [SECTION] Catalog rules
// [SECTION] Catalog page
// [SECTION] Coins, gifts and the lobby line
// [SECTION] The tab and its save bar
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "client/app.h"
#include "client/ui_state.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/text.h"
#include "ui/staff/editors/edit_fields.h"
#include "ui/staff/editors/rules.h"
#include "ui/staff/editors/shop.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace tln {

namespace {

constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t rule_grey = 0xFF4E5050;
constexpr uint32_t marquee_back = 0xFF050606;
constexpr uint32_t marquee_red = 0xFF4A4AFB;
// The order in which step_offer_days walks and added_offer searches. 0 is the length of an offer
// sold for good, and it stands last so that added_offer comes to it after every rental length.
constexpr uint16_t offer_days[] = {1, 3, 7, 15, 30, 60, 90, 180, 365, 0};

// Widget ids of the tab, 11000 and up; the capsules page uses 11300 and up.
enum : int {
    // Rows of one group take consecutive ids from its base: the second offer uses 11031, 11041 and
    // 11051. The offer groups are ten apart, so an eleventh row would run into the next group. The
    // number fields also use their id as the key into number_texts, so no two of them may share
    // one.
    id_pages = 11000,      // + page
    id_kinds = 11010,      // + kind
    id_search = 11015,
    id_wares = 11016,
    id_on_sale = 11020,
    id_giftable = 11021,
    id_offer_days = 11030, // + offer
    id_offer_price = 11040,
    id_offer_off = 11050,
    id_add_offer = 11060,
    id_rentable = 11061,
    id_for_good = 11062,
    id_as_the_game = 11063,
    id_coin_price = 11100,
    id_gift_discount = 11101,
    id_marquee = 11110,
    id_house_line = 11111,
    id_save = 11190,
    id_undo = 11191,
};

// The shop tab's own store: what each number field shows, and the one
// being typed in.
std::map<int, std::string> number_texts;
// The id of the field that has the keyboard, or -1 for none. While it names a field, that field's
// text belongs to the typist and is not rewritten from the value.
int editing_field = -1;

// Classic units the text takes at that size, as staff_text draws it.
float text_width(std::string_view text, float size)
{
    // Works in pixels and then divides by the horizontal scale to come back to classic units. The
    // 6 pixel floor matters in small windows: size 12 at a scale of 0.4 would be 4.8 pixels, so 6
    // is measured instead.
    const ImVec2 scale = ui::classic_scale();
    if (scale.x <= 0 || scale.y <= 0) return 0;
    const float px = std::max(size * scale.y, 6.0f);
    return ui::font_classic()->CalcTextSizeA(px, 1e9f, 0.0f, text.data(), text.data() + text.size()).x /
           scale.x;
}

// Tells whether the configuration carries an entry of its own for this ware. Kind and id must both
// match. The catalog uses it to mark a ware as changed and to enable the way back to the game's
// terms.
bool has_entry(const ShopConfig& config, uint8_t kind, uint16_t id)
{
    return std::any_of(config.entries.begin(), config.entries.end(),
                       [&](const ShopEntry& e) { return e.kind == kind && e.item == id; });
}

} // namespace

// [SECTION] Number field

bool shop_edit_number(int id, uint32_t& value, uint32_t min, uint32_t max, bool enabled,
                      float x0, float y0, float x1)
{
    // Outside an edit the text is refreshed from the value on each call, so a change made
    // elsewhere shows at once. During an edit it is left alone, otherwise a half-typed or
    // out-of-range number would be overwritten under the cursor.
    std::string& text = number_texts[id];
    if (editing_field != id) text = std::to_string(value);
    ui::classic_edit(id, text, 9, nullptr, false, enabled, x0, y0, x1, y0 + 19, staff::field_back,
                     white);
    // Asks about the item submitted last, so no other widget may come between classic_edit and
    // this test.
    if (ImGui::IsItemActive()) {
        editing_field = id;
        const std::optional<uint32_t> typed = read_number_field(text, min, max);
        // Text that gives no number within min and max leaves the value as it was. With a value of
        // 1000, emptying the field reports no change, and 1000 comes back into view once the field
        // loses the keyboard.
        if (!typed || *typed == value) return false;
        value = *typed;
        return true;
    }
    // Lets go only of its own edit. When the keyboard moves to a field drawn earlier in the frame,
    // that field has already stored its id here, and clearing it without the test would drop the
    // new edit.
    if (editing_field == id) editing_field = -1;
    return false;
}

// Ends typing without waiting for the field to lose the keyboard. It is called when the page, kind
// or ware changes or an offer row is removed, because ids belong to positions and not to wares:
// text typed for one offer would otherwise be read as the price of whichever offer takes that row.
void shop_end_field_edit()
{
    editing_field = -1;
    // The GUI keeps its own copy of the text being typed: let it go too.
    if (ImGui::GetCurrentContext()) ImGui::ClearActiveID();
}

namespace {

// The number field over a narrower field of the configuration.
template <typename T>
bool edit_field(int id, T& value, uint32_t min, uint32_t max, bool enabled, float x0, float y0,
                float x1)
{
    // Widens the value, runs the common number field on the copy and writes back only on a change.
    // The cast cuts silently, so max has to fit in T.
    uint32_t wide = value;
    if (!shop_edit_number(id, wide, min, max, enabled, x0, y0, x1)) return false;
    value = T(wide);
    return true;
}

} // namespace

// [SECTION] Catalog rules

namespace {

// Keeps, in table order, the ids for which the built-in catalog has at least one offer. A row
// without offers therefore never appears in the staff catalog.
template <typename Table>
std::vector<uint16_t> sold_ids(uint8_t kind, const Table& table)
{
    std::vector<uint16_t> ids;
    for (const auto& row : table)
        if (!catalog_offers(kind, row.id).empty()) ids.push_back(row.id);
    return ids;
}

} // namespace

// Ignores case for both tests, but a name matches on any part of it while a code has to be typed
// whole. An empty search matches everything.
bool catalog_ware_matches(uint8_t kind, uint16_t id, std::string_view search)
{
    if (search.empty()) return true;
    const std::string wanted = eng::to_lower(search);
    if (eng::to_lower(ware_display_name(kind, id)).find(wanted) != std::string::npos) return true;
    return eng::to_lower(ware_code(kind, id)) == wanted;
}

// Gives the wares of one kind in table order, narrowed by the search. The four lists are built
// together on the first call and indexed by kind, so their order has to follow the values of
// shop_weapon, shop_force, shop_item and shop_spray.
std::vector<uint16_t> catalog_wares(uint8_t kind, std::string_view search)
{
    // The built-in catalog never changes: what it sells is worked out once.
    static const std::vector<uint16_t> sold[4] = {
        sold_ids(shop_weapon, weapons()),
        sold_ids(shop_force, forces()),
        sold_ids(shop_item, items()),
        sold_ids(shop_spray, sprays()),
    };
    // Stops a kind beyond the last list from indexing past the array; the caller gets an empty
    // list.
    if (kind > shop_spray) return {};
    if (search.empty()) return sold[kind];
    std::vector<uint16_t> out;
    for (uint16_t id : sold[kind])
        if (catalog_ware_matches(kind, id, search)) out.push_back(id);
    return out;
}

// Sums up the offers in the small line under a catalog row. A 7 day offer at 1200 and one for good
// at 10000 read "7d 1,200  good 10,000"; for a one-use item the length is ignored and each offer
// reads "one" and its price. No offers give an empty line.
std::string offers_line(uint8_t kind, uint16_t id, const std::vector<ShopOffer>& offers)
{
    const bool one_use = kind == shop_item && is_one_use_item(id);
    std::string line;
    for (const ShopOffer& o : offers) {
        if (!line.empty()) line += "  ";
        if (one_use)
            line += "one";
        else if (o.days == 0)
            line += "good";
        else
            line += std::to_string(o.days) + "d";
        line += ' ';
        line += eng::group_thousands(o.price);
    }
    return line;
}

uint16_t step_offer_days(uint16_t days, int step)
{
    constexpr int n = int(std::size(offer_days));
    // A length that is not in the table, such as 45 days, is stepped from the first place, as if
    // it were 1 day.
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (offer_days[i] == days) at = i;
    return offer_days[step_cycle(at, step, n)];
}

// Proposes the next offer: the first length in offer_days that is not taken yet, at the price of
// the last offer in the list. With 7 days at 500 and for good at 9000, the new one is 1 day at
// 9000. An empty list starts with 1 day at 1000.
ShopOffer added_offer(const std::vector<ShopOffer>& offers)
{
    if (offers.empty()) return {1, 1000};
    for (uint16_t days : offer_days) {
        const bool taken = std::any_of(offers.begin(), offers.end(),
                                       [&](const ShopOffer& o) { return o.days == days; });
        if (!taken) return {days, offers.back().price};
    }
    // Reached only when every length in the table is taken, for good included.
    return {0, offers.back().price};
}

// Finds the for-good price that the one-step buttons build on. The offers being edited come first,
// searched from the back so that the last for-good offer counts; weapons and forces then fall back
// on the built-in catalog. 0 means there is no such price, and ware_editor disables both buttons
// on it.
uint32_t offers_base_price(uint8_t kind, uint16_t id, const std::vector<ShopOffer>& offers)
{
    for (auto o = offers.rbegin(); o != offers.rend(); ++o)
        if (o->days == 0) return o->price;
    if (kind == shop_weapon || kind == shop_force)
        for (const ShopOffer& o : catalog_offers(kind, id))
            if (o.days == 0) return o.price;
    return 0;
}

std::vector<ShopOffer> rentable_offers(uint32_t base_price)
{
    // The rentals come from default_offer_prices and the for-good offer goes behind them at the
    // full price, where offers_base_price finds it again. Pressing the button twice therefore
    // starts from the same base.
    std::vector<ShopOffer> offers = default_offer_prices(base_price);
    offers.push_back({0, base_price});
    return offers;
}

// [SECTION] Catalog page

namespace {

// The selected ware's editing column; true when its listing changed.
bool ware_editor(ShopConfig& config, uint8_t kind, uint16_t id, float X, float y,
                 float x1, float y1, bool may_edit)
{
    // The editor works on copies of the listing. The widgets below change only those copies, and
    // the configuration is written once at the end, with all the terms together, or not at all.
    const WareListing listing = config.ware_offers(kind, id);
    const bool entry = has_entry(config, kind, id);
    const bool one_use = kind == shop_item && is_one_use_item(id);
    bool on_sale = listing.on_sale;
    bool giftable = listing.giftable;
    std::vector<ShopOffer> offers = listing.offers;
    bool changed = false;

    ui::classic_label(one_line(ware_display_name(kind, id)), X, y, x1);
    const std::string code = "Code " + one_line(ware_code(kind, id));
    staff_text(code, staff::light, 0, X, y + 22, x1, y + 40, 12);
    // The note starts where the code's measured width ends, since codes differ in length.
    const float after = X + text_width(code, 12);
    staff_text(entry ? "   (changed from the game's own)" : "   (as the game had it)",
               entry ? staff::attention : staff::grey, 0, after, y + 22, x1, y + 40, 12);

    // The |= form calls the widget whatever changed already holds. Written as changed || ..., the
    // remaining widgets would vanish for the frame in which an earlier one was used.
    changed |= ui::classic_checkbox(id_on_sale, "On sale", on_sale, may_edit, nullptr, X, y + 46);
    changed |= ui::classic_checkbox(id_giftable, "Can be gifted", giftable, may_edit,
                                    "Whether a soldier may buy it for a friend (the buy dialog's "
                                    "\"Send it to a friend as a gift\")",
                                    X + 150, y + 46);

    ui::classic_label(one_use ? "OFFER  (one use)" : "OFFERS  (how long, for how much)", X, y + 74,
                      x1);
    float ry = y + 96;
    for (size_t i = 0; i < offers.size(); ++i, ry += 24) {
        // More offers than the page holds come only from outside: the rest
        // are not drawn, and any change keeps the first four.
        if (ry + 19 > y1 - 40) break;
        ShopOffer& o = offers[i];
        const int k = int(i);
        if (one_use) {
            staff_text("One use", staff::grey, 0, X, ry + 2, X + 150, ry + 19, 12);
        } else if (const int step = ui::classic_arrow_selector(
                       id_offer_days + k, offer_duration_text(kind, id, o.days), may_edit, X, ry,
                       X + 150, ry + 19)) {
            o.days = step_offer_days(o.days, step);
            changed = true;
        }
        staff_text("SP", staff::grey, 0, X + 160, ry + 2, X + 190, ry + 19, 12);
        changed |= shop_edit_number(id_offer_price + k, o.price, 0, shop_price_max, may_edit,
                                    X + 190, ry, X + 290);
        // Whole-number division, so 1000 SP for 7 days shows as 142 SP a day. The test for 0 days
        // also keeps an offer for good from dividing by zero.
        if (o.days != 0 && !one_use)
            staff_text(eng::group_thousands(o.price / o.days) + " SP a day", staff::grey, 0,
                       X + 298, ry + 2, x1 - 28, ry + 19, 12);
        // The button is there only with two or more offers, so this column cannot remove the last
        // one; a ware is taken off sale with the checkbox instead.
        if (offers.size() >= 2 && ui::classic_text_button(id_offer_off + k, "x", may_edit,
                                                          "Take this offer off", x1 - 24, ry, x1,
                                                          ry + 19)) {
            // Erasing moves the later offers up and leaves the reference o naming another offer or
            // none, so the loop has to stop here. The rows below are drawn again on the next
            // frame. The rows also change owners, which is why the edit in progress is ended.
            offers.erase(offers.begin() + std::ptrdiff_t(i));
            shop_end_field_edit();
            changed = true;
            break;
        }
    }
    // Worked out from the count and not taken from the loop, which may have stopped early after a
    // removal. The cap keeps the buttons below in place when a listing brings more offers than
    // shop_offers_max.
    ry = y + 96 + 24 * float(std::min<size_t>(offers.size(), shop_offers_max));
    if (offers.size() < shop_offers_max && !one_use &&
        ui::classic_text_button(id_add_offer, "Add an offer", may_edit, nullptr, X, ry, X + 130,
                                ry + 21)) {
        offers.push_back(added_offer(offers));
        changed = true;
    }

    const float b = ry + 32;
    // Going back to the game's terms needs an entry to go back from, so the button stays disabled
    // for a ware that has none.
    const bool own_terms = may_edit && entry;
    bool as_the_game = false;
    if ((kind == shop_weapon || kind == shop_force) && !one_use) {
        ui::classic_label("IN ONE STEP", X, b, x1);
        // Read after the offer rows, so a for-good price typed in this frame already counts for
        // the hint and both buttons.
        const uint32_t base = offers_base_price(kind, id, offers);
        const std::string hint =
            eng::format("7, 30 and 90 days off SP %s for good: 12%%, 35%% and 70%% of it",
                        eng::group_thousands(base).c_str());
        // Without a base price the button would list the ware for 0 SP, so it is disabled then.
        if (ui::classic_text_button(id_rentable, "Rentable 7 / 30 / 90 days", may_edit && base != 0,
                                    hint.c_str(), X, b + 22, X + 200, b + 45)) {
            offers = rentable_offers(base);
            changed = true;
        }
        if (ui::classic_text_button(id_for_good, "For good only", may_edit && base != 0, nullptr,
                                    X + 206, b + 22, X + 360, b + 45)) {
            offers = {{0, base}};
            changed = true;
        }
        as_the_game = ui::classic_text_button(id_as_the_game, "As the game had it", own_terms,
                                              nullptr, X + 366, b + 22, x1, b + 45);
    } else {
        as_the_game = ui::classic_text_button(id_as_the_game, "As the game had it", own_terms,
                                              nullptr, X, b, X + 180, b + 23);
    }
    // Comes after the other controls and overrides what they did in this frame: the built-in
    // offers return, on sale and giftable. The result goes through the same set_entry call as any
    // other change.
    if (as_the_game) {
        offers = catalog_offers(kind, id);
        on_sale = giftable = true;
        changed = true;
    }

    ui::classic_text_fit("A rental already bought keeps its days; a change here is for what is "
                         "bought from now on. A gun or a force taken off sale stays with whoever "
                         "owns it.",
                         staff::grey, X, y1 - 90, x1, y1 - 40, 11);

    // The right to edit is tested again here, so nothing is written without it whatever the
    // widgets returned.
    if (!changed || !may_edit) return false;
    // A ware without offers is stored as not on sale, even with the box ticked. This has to be
    // worked out before the next line, which moves the offers away.
    const bool listed = on_sale && !offers.empty();
    config.set_entry(kind, id, listed, std::move(offers), giftable);
    return true;
}

} // namespace

// Draws the kinds, the search and the list on the left and hands the selected ware to ware_editor
// on the right. It returns nothing and sets the unsaved mark itself, unlike the coins and lobby
// line pages, which report a change to the tab.
void catalog_page(App& app, ShopConfig& config, float x0, float y, float x1, float y1,
                  bool may_edit)
{
    UiState& u = *app.ui;
    const uint8_t kind = uint8_t(std::clamp(u.staff_catalog_kind, 0, 3));
    static const char* const kind_labels[] = {"Weapons", "Forces", "Items", "Sprays"};
    for (int k = 0; k < 4; ++k) {
        const float left = x0 + 82.0f * float(k);
        if (ui::classic_tab_text(id_kinds + k, kind_labels[k], k == kind, left, y, left + 78,
                                 y + 22) &&
            k != kind) {
            u.staff_catalog_kind = k;
            u.staff_catalog_ware = -1;
            shop_end_field_edit();
        }
    }
    ui::classic_edit(id_search, u.staff_catalog_search, 24, "find by name or code", false, true,
                     x0, y + 28, x0 + 330, y + 48, staff::field_back, white);

    // Read again after the tabs, so a click on another kind fills the list with the new kind in
    // the same frame.
    const uint8_t shown_kind = uint8_t(std::clamp(u.staff_catalog_kind, 0, 3));
    const std::vector<uint16_t> wares = catalog_wares(shown_kind, u.staff_catalog_search);
    // The selection is remembered as a ware id, not as a row, so it stays on the same ware when
    // the search reorders the rows. A ware the search hides is merely not selected for now;
    // clearing the search brings it back.
    int selected = -1;
    for (size_t i = 0; i < wares.size(); ++i)
        if (int(wares[i]) == u.staff_catalog_ware) selected = int(i);
    const int clicked = ui::classic_list(
        id_wares, int(wares.size()), selected,
        [&](int row, float x, float ry, float rx1, float, bool, bool) {
            const uint16_t id = wares[size_t(row)];
            const WareListing listing = config.ware_offers(shown_kind, id);
            staff_text(one_line(ware_display_name(shown_kind, id)),
                       listing.on_sale ? staff::light : staff::grey, 0, x + 6, ry + 2, rx1 - 70,
                       ry + 17, 12);
            // OFF goes before the other badges: a ware taken off sale shows it even when it has an
            // entry of its own.
            const char* badge = "OFF";
            uint32_t colour = staff::grey;
            if (listing.on_sale) {
                const bool entry = has_entry(config, shown_kind, id);
                badge = entry ? "CHANGED" : "on sale";
                colour = entry ? staff::attention : staff::good;
            }
            staff_text(badge, colour, 2, rx1 - 76, ry + 2, rx1 - 6, ry + 17, 10);
            staff_text(offers_line(shown_kind, id, listing.offers), staff::grey, 0, x + 6, ry + 17,
                       rx1 - 6, ry + 33, 10.5f);
        },
        x0, y + 54, x0 + 330, y1 - 40, 34);
    // Selecting a row here lets the editor below open on it in the same frame. The price fields
    // keep their ids from ware to ware, so the edit has to end first.
    if (clicked >= 0 && size_t(clicked) < wares.size()) {
        u.staff_catalog_ware = wares[size_t(clicked)];
        selected = clicked;
        shop_end_field_edit();
    }
    if (wares.empty())
        staff_text("Nothing by that name.", staff::grey, 1, x0, y + 90, x0 + 330, y + 110, 12);

    const float X = x0 + 348;
    if (selected < 0) {
        staff_text("Pick something to change how it is sold.", staff::grey, 1, X, y + 80, x1,
                   y + 100, 12);
        return;
    }
    // The unsaved mark is only ever raised here; saving or undoing clears it.
    if (ware_editor(config, shown_kind, wares[size_t(selected)], X, y, x1, y1, may_edit))
        u.staff_shop_dirty = true;
}

// [SECTION] Coins, gifts and the lobby line

std::string gift_discount_text(const ShopConfig& config)
{
    if (config.gift_discount == 0) return "gifts cost what the thing costs";
    return "a 10,000 SP thing is sent for " + eng::group_thousands(config.gift_price(10000));
}

// Gives the left edge of the moving line, which runs at 60 units per unit of clock. One lap is the
// text, a gap of 60 and the band. A text of 240 in a band from 0 to 900 has a lap of 1200: at
// clock 10 it has run 600 and stands at 300, and at 20 it is back at the right edge, 900.
float marquee_left(double clock, float text_width, float x0, float x1)
{
    // The text's own drawn width: a guess per letter wider than the font
    // left the band empty for seconds of each lap once the line was long.
    const double width = double(std::max(text_width, 0.0f)) + 60.0;
    const double lap = width + double(x1 - x0);
    const double run = clock * 60.0;
    // Written as a negation so that a lap that is not a number is caught as well. The text then
    // waits at the right edge.
    if (!(lap > 0) || !std::isfinite(run)) return x1;
    double at = std::fmod(run, lap);
    // fmod keeps the sign of its first argument, so a negative clock gives a negative rest; adding
    // one lap brings it back into range.
    if (at < 0) at += lap;
    return float(double(x1) - at);
}

namespace {

bool coins_and_gifts_page(ShopConfig& c, float x0, float y, float x1, bool may_edit)
{
    bool changed = false;
    ui::classic_label("CAPSULE COINS", x0, y, x0 + 240);
    staff_text("SP a coin", staff::light, 0, x0, y + 26, x0 + 120, y + 43, 12);
    // A coin costs at least 1 SP, while the discount below may be 0.
    changed |= edit_field(id_coin_price, c.coin_price, 1, shop_price_max, may_edit, x0 + 120,
                          y + 24, x0 + 220);
    ui::classic_label("GIFTS", x0 + 260, y, x1);
    staff_text("If gifted: % discount", staff::light, 0, x0 + 260, y + 26, x0 + 420, y + 43, 12);
    changed |= edit_field(id_gift_discount, c.gift_discount, 0, shop_gift_discount_max, may_edit,
                          x0 + 420, y + 24, x0 + 500);
    staff_text(gift_discount_text(c), staff::light, 0, x0 + 508, y + 26, x1, y + 43, 12);
    return changed;
}

bool lobby_line_page(App& app, ShopConfig& c, float x0, float y, float x1, bool may_edit)
{
    bool changed = false;
    ui::classic_label("THE LINE ALONG THE BOTTOM  (red, panning across every lobby page)", x0, y,
                      x1);
    changed |= edit_text(id_marquee, c.marquee, int(shop_marquee_max), default_marquee(),
                         may_edit, x0, y + 26, x1);
    staff_text(eng::format("%zu of %zu letters. Spaces between sentences keep them apart as they "
                           "pass.",
                           c.marquee.size(), shop_marquee_max),
               staff::grey, 0, x0, y + 54, x1, y + 72, 12);

    ui::classic_label("AS PLAYERS WILL SEE IT", x0, y + 84, x1);
    const float band = y + 108;
    ui::classic_fill(marquee_back, x0, band, x1, band + 26);
    // The preview follows the working copy, unsaved typing included. An empty line shows the
    // default one.
    const std::string line = one_line(c.marquee.empty() ? default_marquee() : c.marquee);
    // Measured at size 12, the size it is drawn with below; a different size here would upset the
    // length of the lap.
    const float width = ui::classic_text_width(line, false, 12);
    const float left = marquee_left(app.frame_time, width, x0, x1);
    // The line enters and leaves beyond both ends of the band, so it is cut to it. Each push needs
    // its pop, or what is drawn afterwards would be cut as well.
    ui::push_classic_clip(x0, band, x1, band + 26);
    staff_text(line, marquee_red, 0, left, band + 3, left + width + 60, band + 23, 12);
    ui::pop_clip();

    if (ui::classic_text_button(id_house_line, "The house's own line",
                                may_edit && c.marquee != default_marquee(), nullptr, x0, y + 148,
                                x0 + 180, y + 172)) {
        c.marquee = default_marquee();
        changed = true;
    }
    ui::classic_text_fit("While an event runs, its banner (the Events tab) goes before this line. "
                         "Saved, it is on every player's screen at once, in the lobby, the rooms "
                         "and the shops.",
                         staff::grey, x0, y + 188, x1, y + 248, 11);
    return changed;
}

// Draws the rule and the two buttons, or only a sentence for those who may not edit. Both buttons
// work only while something is unsaved.
void save_bar(App& app, bool may_edit, float x0, float yb, float x1)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    ui::classic_fill(rule_grey, x0, yb - 6, x1, yb - 5);
    if (!may_edit) {
        staff_text("Only a Game Master can change the shop. What you see is what the server uses.",
                   staff::grey, 0, x0, yb + 4, x1, yb + 23, 12);
        return;
    }
    if (ui::classic_text_button(id_save, "Save to the server", u.staff_shop_dirty,
                                "In every shop at once, and kept", x1 - 170, yb, x1, yb + 26) &&
        u.staff_shop) {
        s.save_server_shop(*u.staff_shop);
        // With the mark cleared, staff_shop_tab goes back to copying the session's configuration
        // on each frame.
        u.staff_shop_dirty = false;
    }
    if (ui::classic_text_button(id_undo, "Undo changes", u.staff_shop_dirty,
                                "Back to what the server has", x1 - 300, yb, x1 - 176, yb + 26)) {
        u.staff_shop_dirty = false;
        // Destroys the working copy, so any reference to it held by the caller is dead from here
        // on. The edit is ended too, or the typed text would be read into the fresh copy.
        u.staff_shop.reset();
        shop_end_field_edit();
        s.request_server_shop();
    }
    if (u.staff_shop_dirty)
        staff_text("Changes not saved yet.", staff::attention, 0, x0, yb + 4, x1 - 310, yb + 23,
                   12);
    else
        staff_text(s.server_shop ? "As the server has it." : "Waiting for the server's shop...",
                   staff::grey, 0, x0, yb + 4, x1 - 310, yb + 23, 12);
}

} // namespace

// [SECTION] The tab and its save bar

void staff_shop_tab(App& app, float x0, float y0, float x1, float y1)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    const bool may_edit = staff_level(s) >= 2;
    // Without unsaved changes the copy is renewed on every frame, so the pages follow what the
    // session holds. From the first change it is kept, and news from the server does not overwrite
    // the edits.
    if (!u.staff_shop || !u.staff_shop_dirty) u.staff_shop = s.shop_config();
    ShopConfig& c = *u.staff_shop;

    static const char* const page_labels[] = {"Catalog", "Coins and gifts", "Capsules",
                                              "Lobby line", "Duffle Bags"};
    // Read before the tabs are drawn, so a click shows the other page from the next frame.
    const int page = std::clamp(u.staff_shop_page, 0, 4);
    for (int p = 0; p < 5; ++p) {
        const float left = x0 + 132.0f * float(p);
        if (ui::classic_tab_text(id_pages + p, page_labels[p], p == page, left, y0 - 4, left + 126,
                                 y0 + 20) &&
            p != page) {
            u.staff_shop_page = p;
            shop_end_field_edit();
        }
    }

    const float y = y0 + 32;
    const bool official = s.server_info && s.server_info->tier == 2;
    bool changed = false;
    switch (page) {
    case 0:
        catalog_page(app, c, x0, y, x1, y1, may_edit);
        break;
    case 1:
        changed = coins_and_gifts_page(c, x0, y, x1, may_edit);
        break;
    case 2: {
        float top = y;
        if (!official) {
            staff_text("Quillon's capsules are kept by the official server: only this server's own "
                       "(its pack guns, numbered from 1000) are made here.",
                       staff::attention, 0, x0, y, x1, y + 18, 12);
            top += 22;
        }
        // The bottom 40 units are left to the save bar, which starts its rule 34 above y1. The
        // last argument picks capsules (false) or bags (true).
        capsules_page(app, c, x0, top, x1, y1 - 40, may_edit, false);
        break;
    }
    case 3:
        changed = lobby_line_page(app, c, x0, y, x1, may_edit);
        break;
    case 4:
        if (official) {
            capsules_page(app, c, x0, y, x1, y1 - 40, may_edit, true);
            break;
        }
        s.refresh_qu_shop();
        staff_text("Duffle Bags are Quillon's: every server sells the same ones, and only the "
                   "official server's Game Masters change them. As sold now:",
                   staff::attention, 0, x0, y, x1, y + 18, 12);
        {
            // Only the bags are read in bag mode.
            static ShopConfig sold;
            // The static object lives on between frames, so it is emptied while there is no
            // service shop; otherwise bags from an earlier one would stay on screen.
            if (s.service_shop)
                sold.bags = s.service_shop->bags;
            else
                sold.bags.clear();
            // Passes the separate object and no right to edit, so the server's own working copy is
            // not involved.
            capsules_page(app, sold, x0, y + 22, x1, y1 - 40, false, true);
        }
        break;
    }
    // Covers the pages that return their change; the catalog marks its own.
    if (changed && may_edit) u.staff_shop_dirty = true;
    // Has to stay last: Undo destroys the copy that c refers to, and no page may use c after that.
    save_bar(app, may_edit, x0, y1 - 28, x1);
}

} // namespace tln
