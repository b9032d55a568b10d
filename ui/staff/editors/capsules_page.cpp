// The Shop tab's capsules and duffle bags page: the list of records, the
// selected one's fields and its prizes with their weights and chances.
//
// [SECTION] Rules
// [SECTION] The page
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "client/app.h"
#include "client/ui_state.h"
#include "data/names.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/images.h"
#include "ui/staff/editors/edit_fields.h"
#include "ui/staff/editors/rules.h"
#include "ui/staff/editors/shop.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/tabs.h"

namespace tln {

// [SECTION] Rules

const std::vector<uint16_t>& prize_item_choices(uint8_t kind)
{
    // Built from the built-in catalogs, which never change.
    static const std::vector<uint16_t> weapon_ids = [] {
        // Runs once, on the first call; the static vector is what lets the function return a
        // reference that stays valid. Special weapons and those without a price are left out.
        std::vector<uint16_t> ids;
        for (const WeaponInfo& w : weapons())
            if (!w.special && w.price != 0) ids.push_back(w.id);
        return ids;
    }();
    static const std::vector<uint16_t> boost_ids = [] {
        std::vector<uint16_t> ids;
        // Only usable items whose first offer is for a number of days are kept, as this kind of
        // prize is given by days.
        for (const ItemInfo& i : items())
            if (i.usable && i.offers[0].days != 0 && i.function != 8) ids.push_back(i.id);
        return ids;
    }();
    static const std::vector<uint16_t> spray_ids = [] {
        // 0 comes first and stands for any spray. As step_prize_kind takes the front of the list,
        // a prize turned into a spray starts out as any spray.
        std::vector<uint16_t> ids{0};
        for (const SprayInfo& s : sprays())
            ids.push_back(s.id);
        return ids;
    }();
    // SP, coins and unknown kinds have no item to choose; callers test for the empty list instead
    // of for the kind.
    static const std::vector<uint16_t> none;
    switch (kind) {
    case prize_weapon:
        return weapon_ids;
    case prize_boost:
        return boost_ids;
    case prize_spray:
        return spray_ids;
    default:
        return none;
    }
}

// Makes a record that can be listed as it stands: an unused id, a price, and one prize. The id is
// normally one above the highest, so ids 1 and 5 give 6 and a gap left by a deleted record is not
// filled while there is room above.
ShopCapsule new_capsule_record(const std::vector<ShopCapsule>& list, bool bags)
{
    ShopCapsule r;
    uint32_t highest = 0;
    for (const ShopCapsule& c : list)
        highest = std::max<uint32_t>(highest, c.id);
    if (highest < 65535) {
        r.id = uint16_t(highest + 1);
    } else {
        // 65535 is taken: the first id no record has.
        for (uint32_t id = 1; id < 65535 && r.id == 0; ++id)
            if (std::none_of(list.begin(), list.end(),
                             [&](const ShopCapsule& c) { return c.id == id; }))
                r.id = uint16_t(id);
    }
    r.name = bags ? "New Duffle Bag" : "New Capsule";
    r.coins = 1;
    r.listed = true;
    if (bags) {
        r.price = 10000;
        r.picture = "dufflebag_a_lb.bmp";
    }
    // A single prize of weight 1 comes out at 100.0%; prizes added later start at weight 10.
    CapsulePrize first = added_prize();
    first.weight = 1;
    r.prizes.push_back(first);
    return r;
}

// The starting values for both the "Add a prize" button and the first prize of a new record, which
// then lowers the weight.
CapsulePrize added_prize()
{
    CapsulePrize p;
    p.kind = prize_sp;
    p.lo = 500;
    p.hi = 1500;
    p.weight = 10;
    return p;
}

void step_prize_kind(CapsulePrize& prize, int step)
{
    // The remainder brings a kind outside 0..4 into range before the step is taken from it.
    prize.kind = uint8_t(step_cycle(prize.kind % 5, step, 5));
    const std::vector<uint16_t>& choices = prize_item_choices(prize.kind);
    // Item ids belong to their kind, so the old one is dropped even where the new kind has a list;
    // kinds without one get 0.
    prize.item = choices.empty() ? 0 : choices.front();
    switch (prize.kind) {
    case prize_coin:
        // The amounts left from the other kind would be out of scale, 500 to 1500 coins for
        // example, so both ends start afresh.
        prize.lo = 1;
        prize.hi = 2;
        prize.days = 0;
        break;
    case prize_sp:
        prize.lo = 500;
        prize.hi = 1500;
        prize.days = 0;
        break;
    case prize_boost:
    case prize_spray:
        // A prize that comes from SP or coins has 0 days, which the page shows as "for good";
        // boosts and sprays start with at least one day instead. A weapon keeps the days it had.
        prize.days = std::max<uint16_t>(prize.days, 1);
        break;
    default:
        break;
    }
}

void step_prize_item(CapsulePrize& prize, int step)
{
    const std::vector<uint16_t>& choices = prize_item_choices(prize.kind);
    if (choices.empty()) return;
    const int n = int(choices.size());
    // An item that is not in the list counts as the first one, so the step is taken from there.
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (choices[size_t(i)] == prize.item) at = i;
    prize.item = choices[size_t(step_cycle(at, step, n))];
}

std::string capsule_row_text(const ShopCapsule& record, bool bags)
{
    if (bags)
        return eng::format("SP %s, %zu things", eng::group_thousands(record.price).c_str(),
                           record.prizes.size());
    return eng::format("%u coin%s, %zu prizes", unsigned(record.coins),
                       record.coins == 1 ? "" : "s", record.prizes.size());
}

// The prize's share of all the weights: weights of 1 and 10 show as 9.1% and 90.9%. An index past
// the end gives an empty text.
std::string prize_chance_text(const ShopCapsule& record, size_t index)
{
    if (index >= record.prizes.size()) return {};
    uint64_t sum = 0;
    for (const CapsulePrize& p : record.prizes)
        sum += p.weight;
    // With every weight at 0 this avoids dividing by zero, and each prize then shows 0.0%.
    if (sum == 0) sum = 1;
    return eng::format("%.1f%%", double(record.prizes[index].weight) * 100.0 / double(sum));
}

// [SECTION] The page

namespace {

constexpr uint32_t white = 0xFFFFFFFF;

// Shared by both modes, as the page's one Delete button.
double delete_armed = -10.0;

// Where each mode's prize rows are scrolled to, and for which record.
struct PrizeScroll {
    // A float because the wheel and the scroll column change it; record_editor rounds it to whole
    // rows.
    float first = 0;
    uint16_t record = 0;
};
// Place 0 is for the capsules and 1 for the bags, so going between the two pages keeps each one's
// scroll.
PrizeScroll prize_scroll[2];

uint8_t ware_kind_of(uint8_t prize_kind)
{
    // Every other kind falls through to spray, so it must not be asked about SP or coins;
    // prize_row calls it only for prizes that name an item.
    return prize_kind == prize_weapon ? shop_weapon
                                      : (prize_kind == prize_boost ? shop_item : shop_spray);
}

// Each prize row's widgets: apart from the page's, and by the prize's place.
int prize_id(bool bags, size_t index, int k)
{
    // Eight ids are set aside for each row, of which prize_row uses 0 to 6: row 2 of the capsules
    // with k = 3 is 0x100000 + 19. A ninth widget in a row would run into the next row's ids.
    return (bags ? 0x200000 : 0x100000) + int(index) * 8 + k;
}

// One prize row at ry; true when it was taken out (the rows end there).
bool prize_row(ShopCapsule& r, size_t i, bool bags, bool editable, float X, float ry, float x1,
               bool& changed)
{
    CapsulePrize& p = r.prizes[i];
    const float L = X + 102;
    if (const int step = ui::classic_arrow_selector(prize_id(bags, i, 0), prize_kind_name(p.kind),
                                                    editable, X, ry, X + 96, ry + 19)) {
        // Changes the prize before the rest of the row is drawn, so the widgets after it are
        // already those of the new kind.
        step_prize_kind(p, step);
        changed = true;
    }
    if (p.kind == prize_sp || p.kind == prize_coin) {
        const bool coins = p.kind == prize_coin;
        const uint32_t top = coins ? prize_coins_max : prize_amount_max;
        if (shop_edit_number(prize_id(bags, i, 1), p.lo, coins ? 1 : 0, top, editable, L, ry,
                             L + 80)) {
            // Raising the lower end pushes the upper one along, so the range cannot turn upside
            // down: 500 to 1500 with the first set to 2000 becomes 2000 to 2000.
            p.hi = std::max(p.hi, p.lo);
            changed = true;
        }
        staff_text("to", staff::grey, 0, L + 84, ry + 2, L + 100, ry + 19, 12);
        // The upper end may not go below the lower one. That limit is itself held to top, so the
        // least allowed value is not above the greatest.
        changed |= shop_edit_number(prize_id(bags, i, 2), p.hi, std::min(p.lo, top), top,
                                    editable, L + 100, ry, L + 180);
        staff_text(coins ? "coins" : "SP", staff::grey, 0, L + 184, ry + 2, L + 290, ry + 19, 12);
    } else {
        const std::string item = p.kind == prize_spray && p.item == 0
                                     ? std::string("Any spray")
                                     : one_line(ware_display_name(ware_kind_of(p.kind), p.item));
        if (const int step = ui::classic_arrow_selector(
                prize_id(bags, i, 3), item, editable && !prize_item_choices(p.kind).empty(), L, ry,
                L + 170, ry + 19)) {
            step_prize_item(p, step);
            changed = true;
        }
        // The number field works on 32 bits and the prize stores 16, so a wider copy is edited and
        // written back only when it changed.
        uint32_t days = p.days;
        if (shop_edit_number(prize_id(bags, i, 4), days, 0, prize_days_max, editable, L + 176, ry,
                             L + 220)) {
            p.days = uint16_t(days);
            changed = true;
        }
        staff_text(p.days == 0 ? "for good" : "days", staff::grey, 0, L + 224, ry + 2, L + 290,
                   ry + 19, 12);
    }
    uint32_t weight = p.weight;
    // The least weight that can be typed is 1, so a prize set here keeps some chance of coming
    // out.
    if (shop_edit_number(prize_id(bags, i, 5), weight, 1, prize_weight_max, editable, x1 - 128, ry,
                         x1 - 84)) {
        p.weight = uint16_t(weight);
        changed = true;
    }
    // Worked out after the weight field, so this row shows its new chance at once; rows already
    // drawn above follow in the next frame.
    staff_text(prize_chance_text(r, i), staff::good, 0, x1 - 80, ry + 2, x1 - 28, ry + 19, 12);
    // The last prize has no such button, so a record cannot be emptied here.
    if (r.prizes.size() >= 2 &&
        ui::classic_text_button(prize_id(bags, i, 6), "x", editable, "Take this prize out",
                                x1 - 24, ry, x1, ry + 19)) {
        r.prizes.erase(r.prizes.begin() + std::ptrdiff_t(i));
        // Ids go by the row's place, so after the erase the next prize takes over this row's ids;
        // an edit left open would carry on in the wrong prize.
        shop_end_field_edit();
        changed = true;
        // p refers to the erased place from here on, and the caller's rows have moved up, so
        // nothing more of this row may be drawn.
        return true;
    }
    return false;
}

// The selected record's fields and prizes from X; true when it changed.
bool record_editor(App& app, ShopCapsule& r, bool bags, bool editable, int base, float X,
                   float y0, float x1, float y1)
{
    bool changed = false;
    const float F = X + 70;
    ui::classic_label(bags ? "THE DUFFLE BAG" : "THE CAPSULE", X, y0, x1);

    float y = y0 + 24;
    staff_text("Name", staff::grey, 0, X, y + 2, X + 70, y + 19, 12);
    // The |= is deliberate here and below: it always calls the widget, whereas || would skip
    // drawing the rest once something had changed.
    changed |= edit_text(base + 3, r.name, int(capsule_name_max),
                         bags ? "Rifleman's Duffle Bag" : "UZI Capsule", editable, F, y, x1 - 180);
    changed |= ui::classic_checkbox(base + 4, bags ? "On sale" : "In the machine", r.listed,
                                    editable, nullptr, x1 - 170, y);

    y += 24;
    staff_text("Picture", staff::grey, 0, X, y + 2, X + 70, y + 19, 12);
    changed |= edit_text(base + 5, r.picture, int(capsule_picture_max),
                         bags ? "the lobby's art: dufflebag_a_lb.bmp (a to d)"
                              : "the lobby's art: gold uzi_cs.tga",
                         editable, F, y, x1 - 180);
    staff_text(bags ? "SP price" : "Coins a turn", staff::grey, 0, x1 - 170, y + 2, x1 - 90,
               y + 19, 12);
    if (bags) {
        changed |= shop_edit_number(base + 6, r.price, 1, shop_price_max, editable, x1 - 90, y, x1);
    } else {
        uint32_t coins = r.coins;
        if (shop_edit_number(base + 6, coins, 1, capsule_coins_max, editable, x1 - 80, y, x1)) {
            r.coins = uint8_t(coins);
            changed = true;
        }
    }

    y += 24;
    // An empty name is not looked up; a picture without an id gets one of the two notices in place
    // of the art.
    const ui::Picture art =
        r.picture.empty() ? ui::Picture{}
                          : ui::image(app.sheets, int(cv1::data::LibraryId::lobby), r.picture);
    if (art.id)
        ui::classic_image(art, white, true, F, y, F + 128, y + 64);
    else
        staff_text(r.picture.empty() ? "(no picture)" : "(the lobby has no picture by that name)",
                   staff::attention, 0, F, y + 20, x1, y + 38, 12);

    y += 72;
    ui::classic_label(bags
                          ? "WHAT IT MAY HOLD  (weight: how often each comes out, against the others)"
                          : "PRIZES  (weight: how many of the machine's balls are this)",
                      X, y, x1);
    const float rows_top = y + 22;
    // The rows that fit above the "Add a prize" button; more scroll.
    const int room = std::max(1, int(std::floor((y1 - 23 - rows_top) / 24)));
    const int count = int(r.prizes.size());
    PrizeScroll& scroll = prize_scroll[bags ? 1 : 0];
    // Another record starts at the top of its own prizes instead of at the place the last one was
    // scrolled to.
    if (scroll.record != r.id) scroll = {0, r.id};
    const int largest = std::max(0, count - room);
    if (count > room) {
        const ImVec2 m = ui::classic_mouse();
        // The wheel counts only over the rows themselves, so elsewhere on the page it does not
        // move them.
        if (ImGui::IsWindowHovered() && m.x >= X && m.x < x1 && m.y >= rows_top &&
            m.y < rows_top + 24.0f * float(room))
            scroll.first -= ui::mouse_wheel();
        // Done after the wheel, so the column gets a whole row within range: 10 prizes with room
        // for 6 allow 0 to 4.
        scroll.first = std::clamp(std::round(scroll.first), 0.0f, float(largest));
        ui::classic_scroll_column(base + 7, &scroll.first, largest, room, count, x1 + 2, rows_top,
                                  x1 + 14, rows_top + 24.0f * float(room) - 5);
    } else {
        scroll.first = 0;
    }
    // The scroll column may have moved the value since the clamp above, so it is held to range
    // again before it is used as an index.
    const size_t first = size_t(std::clamp(int(scroll.first), 0, largest));
    float ry = rows_top;
    // A row taken out ends the drawing for this frame; the remaining ones appear in their new
    // places in the next.
    for (size_t i = first; i < r.prizes.size() && i < first + size_t(room); ++i, ry += 24)
        if (prize_row(r, i, bags, editable, X, ry, x1, changed)) break;
    // Counted from the number of prizes instead of carried over from the loop, which may have
    // stopped early, so the button stays below the rows.
    ry = rows_top + 24.0f * float(std::min(room, int(r.prizes.size())));
    if (r.prizes.size() < capsule_prizes_max &&
        ui::classic_text_button(base + 8, "Add a prize", editable, nullptr, X, ry, X + 120,
                                ry + 21)) {
        r.prizes.push_back(added_prize());
        changed = true;
    }
    return changed && editable;
}

} // namespace

void capsules_page(App& app, ShopConfig& config, float x0, float y0, float x1, float y1,
                   bool editable, bool bags)
{
    UiState& u = *app.ui;
    std::vector<ShopCapsule>& list = bags ? config.bags : config.capsules;
    int& index = bags ? u.staff_bag_index : u.staff_capsule_index;
    // Held to range in every frame, as the list can have changed since the last one; -1 means
    // there is nothing to select.
    index = list.empty() ? -1 : std::clamp(index, 0, int(list.size()) - 1);
    // The ids of the two modes are kept apart. The list has the base itself, New and Delete the
    // next two, and record_editor those from 3 to 8.
    const int base = bags ? 11600 : 11300;
    bool changed = false;

    ui::classic_label(bags ? (editable ? "THE SHOP'S DUFFLE BAGS" : "QUILLON'S BAGS")
                           : "THE MACHINE",
                      x0, y0, x0 + 230);
    const int clicked = ui::classic_list(
        base, int(list.size()), index,
        [&](int row, float x, float ry, float rx1, float, bool, bool) {
            const ShopCapsule& c = list[size_t(row)];
            staff_text(one_line(c.name), c.listed ? staff::light : staff::grey, 0, x + 6, ry + 2,
                       rx1 - 40, ry + 18, 12);
            staff_text(c.listed ? "on" : "OFF", c.listed ? staff::good : staff::grey, 2, rx1 - 44,
                       ry + 2, rx1 - 6, ry + 18, 10);
            staff_text(capsule_row_text(c, bags), staff::grey, 0, x + 6, ry + 18, rx1 - 6, ry + 34,
                       10.5f);
        },
        x0, y0 + 22, x0 + 230, y1 - 64, 36);
    if (clicked >= 0 && size_t(clicked) < list.size()) {
        index = clicked;
        // The editor's field ids are the same for every record, so an edit still open must end
        // before another record is shown under them.
        shop_end_field_edit();
    }

    if (ui::classic_text_button(base + 1, bags ? "New bag" : "New capsule",
                                editable && list.size() < shop_capsules_max, nullptr, x0, y1 - 58,
                                x0 + 110, y1 - 35)) {
        list.push_back(new_capsule_record(list, bags));
        // The new record is at the end of the list and is opened in the editor at once.
        index = int(list.size()) - 1;
        changed = true;
        shop_end_field_edit();
    }
    const bool armed = staff_confirm_armed(app.frame_time, delete_armed);
    if (ui::classic_text_button(base + 2, armed ? "Sure? Delete" : "Delete", editable && index >= 0,
                                nullptr, x0 + 116, y1 - 58, x0 + 230, y1 - 35)) {
        // The first press only arms the button and changes its text; the record goes with a second
        // press while staff_confirm_armed still holds.
        if (!armed) {
            delete_armed = app.frame_time;
        } else if (index >= 0 && size_t(index) < list.size()) {
            list.erase(list.begin() + index);
            // Selects the record before the deleted one. From the first place this gives -1, so
            // this frame draws the empty notice, and the clamp at the top picks row 0 in the next
            // if records remain.
            --index;
            // Back to the starting value, so that the next Delete has to be confirmed anew.
            delete_armed = -10.0;
            changed = true;
            shop_end_field_edit();
        }
    }

    const float X = x0 + 248;
    if (index < 0) {
        const char* empty = bags ? (editable ? "No Duffle Bags yet. Make one: it is sold in the "
                                               "Item Shop and opened from the Gift tab."
                                             : "Quillon sells no Duffle Bags right now.")
                                 : (editable ? "No capsules. Make one." : "No capsules.");
        staff_text(empty, staff::grey, 1, X, y0 + 80, x1, y0 + 100, 12);
    } else if (record_editor(app, list[size_t(index)], bags, editable, base, X, y0, x1, y1)) {
        changed = true;
    }
    // This only marks the configuration as changed; nothing is sent from this page.
    if (changed && editable) u.staff_shop_dirty = true;
}

} // namespace tln
