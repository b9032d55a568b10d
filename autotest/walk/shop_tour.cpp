// The main walk's shop tour between the room and the match: the character
// shop once every force's picture is ready, the inventory's weapons,
// characters and items, the item shop with its buy dialog, using an item,
// the first character's torso parts bought and worn, and back to the room.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "Game/Render/model_stage.h"
#include "autotest/walk/start_walk.h"
#include "client/app.h"
#include "game/pack/registry.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"

namespace tln::autotest::walk {

namespace {

// The item bought with its days shown in the buy dialog, and the one used
// with a value: Corvane's own numbers.
constexpr uint16_t days_item = 1010;
constexpr uint16_t used_item = 1031;
constexpr uint8_t used_value = 2;
constexpr int first_character = 1;

// The shop's lists as the menu state numbers them.
constexpr int kind_weapons = 0, kind_characters = 1, kind_inventory = 2, kind_items = 3;
constexpr int list_characters = 0, list_weapons = 1, list_items = 2;
constexpr int part_tab_torso = 3;

// A tour stage's picture, once its page has had `seconds` to settle; true
// when it was taken this step.
bool photographed(Step& s, double seconds, const char* name)
{
    if (!s.waited(seconds)) return false;
    take_screenshot(s.app, name);
    return true;
}

} // namespace

// The torso part the walk buys for the first character: of his parts that
// protect the body, the cheapest (the first of equals).
const ItemInfo* cheapest_torso_part()
{
    const ItemInfo* best = nullptr;
    for (const ItemInfo& item : items()) {
        if (item.usable != 0 || item.force != first_character) continue;
        if (!item.slot || std::string_view(item.slot) != "Torso") continue;
        if (item.upper_defense[0] <= 0.0f) continue;
        if (!best || item.offers[0].price < best->offers[0].price) best = &item;
    }
    return best;
}

void shop_shown(Step& s)
{
    App& app = s.app;
    if (app.screen != Screen::shop || !photographed(s, 1.2, "09_shop")) return;
    UiState& u = *app.ui;
    u.shop_kind = kind_characters;
    int force = -1;
    const pack::Registry& packs = pack::registry();
    if (app.options.packs && !packs.forces.empty()) {
        force = packs.forces.front().info.id;
    } else if (!forces().empty()) {
        const size_t row = std::min<size_t>(forces().size() - 1, 4);
        force = forces()[row].id;
    }
    u.shop_force = force;
    u.shop_card = force;
    advance(app, 20);
}

void character_shop(Step& s)
{
    App& app = s.app;
    bool ready = true;
    if (app.model_stage) {
        for (const ForceInfo& f : forces())
            if (app.model_stage->loading(f.id, nullptr, 0)) ready = false;
    }
    if (!(ready && s.waited(1.0)) && !s.waited(15.0)) return;
    UiState& u = *app.ui;
    take_screenshot(app, "09b_character_shop");
    u.shop_kind = kind_inventory;
    u.inventory_page = list_weapons;
    u.shop_force = -1;
    u.shop_card = -1;
    advance(app, 22);
}

void inventory_weapons(Step& s)
{
    if (!photographed(s, 1.0, "09d_inventory_weapons")) return;
    s.app.ui->inventory_page = list_characters;
    next_stage(s.app);
}

void inventory_characters(Step& s)
{
    if (!photographed(s, 1.0, "09e_inventory_characters")) return;
    UiState& u = *s.app.ui;
    u.shop_kind = kind_items;
    u.inventory_card = days_item;
    next_stage(s.app);
}

void item_shop(Step& s)
{
    if (!photographed(s, 1.0, "09f_item_shop")) return;
    UiState& u = *s.app.ui;
    u.buy_ware_kind = shop_item;
    u.buy_ware_id = days_item;
    u.buy_offer = 1;
    next_stage(s.app);
}

void buy_days(Step& s)
{
    if (!photographed(s, 0.8, "09g_buy_days")) return;
    App& app = s.app;
    UiState& u = *app.ui;
    u.buy_ware_id = UINT32_MAX;
    app.session.buy(shop_item, days_item, 0);
    app.session.buy(shop_item, used_item, 0);
    u.shop_kind = kind_inventory;
    u.inventory_page = list_items;
    u.inventory_card = used_item;
    next_stage(app);
}

void inventory_items(Step& s)
{
    if (!photographed(s, 1.2, "09h_inventory_items")) return;
    UiState& u = *s.app.ui;
    u.use_item_id = used_item;
    u.use_item_choice = used_value;
    next_stage(s.app);
}

void use_colour(Step& s)
{
    if (!photographed(s, 0.8, "09i_use_colour")) return;
    App& app = s.app;
    UiState& u = *app.ui;
    Session& session = app.session;
    u.use_item_id = UINT32_MAX;
    session.use_item(used_item, used_value, "");
    if (session.owns_force(first_character))
        session.set_loadout(first_character, session.profile.loadout);
    else
        session.buy(shop_force, first_character, 0);
    u.shop_kind = kind_characters;
    u.char_shop_tab = part_tab_torso;
    u.shop_force = first_character;
    if (const ItemInfo* part = cheapest_torso_part()) {
        session.buy(shop_item, part->id, 0);
        u.inventory_card = part->id;
        report("buying the part %s (%s)", part->code, part->name);
    }
    next_stage(app);
}

void charshop_torso(Step& s)
{
    if (!photographed(s, 1.5, "09j_charshop_torso")) return;
    UiState& u = *s.app.ui;
    u.shop_kind = kind_inventory;
    u.inventory_page = list_characters;
    u.inventory_sub_tab = part_tab_torso;
    next_stage(s.app);
}

void parts_worn(Step& s)
{
    if (!photographed(s, 1.2, "09k_parts_worn")) return;
    App& app = s.app;
    UiState& u = *app.ui;
    u.shop_kind = kind_weapons;
    u.inventory_page = list_weapons;
    u.inventory_sub_tab = 0;
    u.inventory_card = -1;
    // What the shop's Back resets.
    u.kit_snapshot_taken = false;
    app.go(Screen::room);
    advance(app, 21);
}

void room_soldier(Step& s)
{
    if (s.app.screen != Screen::room || !photographed(s, 1.0, "09c_room_soldier")) return;
    advance(s.app, 10);
}

} // namespace tln::autotest::walk
