// The wear scenario: three guns granted at set conditions by staff edits,
// one mended and one sold back through the inventory, a third mended in a
// room, the ID card's line set and its tabs walked, horror items bought,
// the buy window opened as a gift, the shop's gift discount edited and a
// duffle bag put up on the official server, a duffle bag bought and opened,
// and the shop put back.
#include <string>

#include "autotest/scenarios/shop_common.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "game/rules/forces.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "game/service/account_documents.h"
#include "game/service/self_test_fixture.h"
#include "ui/social/id_card.h"

namespace tln::autotest {

namespace {

// Stage 1100 sets the account's sp to this, and stage 1102 takes anything below it as proof that
// the repair was paid for.
constexpr uint32_t wear_sp = 100000;
// Conditions in percent. The texts of stages 1101 and 1103 spell out 14%% and 62%%, so they have
// to change along with these values.
constexpr uint8_t g36c_wear = 62, k2_wear = 14, mp5_wear = 0;
constexpr int32_t staff_shop_tab = 5;
constexpr uint8_t official_tier = 2;
constexpr int32_t no_ware = -1;

uint32_t expected_sp = 0; // after the sale
int card_phase = 0;
bool went_to_shop = false;
bool kit_asked = false;
double wear_given_at = -1; // when the wear edits were sent, -1 not yet
// Long enough for the wear edits' answers and the server's inventory after.
constexpr double wear_settles = 1.5;

// The look-ups run whenever a Guns is made, and the stages make their own instead of sharing one.
// A gun the roster lacks stays null, which the helpers below accept.
struct Guns {
    const WeaponInfo* g36c = weapon_by_code("g36c");
    const WeaponInfo* k2 = weapon_by_code("k2");
    const WeaponInfo* mp5 = weapon_by_code("mp5");
    bool all() const { return g36c && k2 && mp5; }
};

// The signed form for shop_card, where -1 means no card; window_ware gives the unsigned form for
// the dialogs, where UINT32_MAX means no ware.
int32_t id_of(const WeaponInfo* weapon)
{
    return weapon ? int32_t(weapon->id) : no_ware;
}

uint32_t window_ware(const WeaponInfo* weapon)
{
    return weapon ? uint32_t(weapon->id) : UINT32_MAX;
}

bool owns(const Session& session, const WeaponInfo* weapon)
{
    return weapon && session.owns_item(weapon->id);
}

// A missing weapon reads as 0, which is also the condition given to the MP5, so a 0 proves nothing
// until the gun is known to be owned.
unsigned condition(const Session& session, const WeaponInfo* weapon)
{
    return weapon ? unsigned(session.weapon_condition(weapon->id)) : 0u;
}

// The kit as it stands with one weapon put in slot 0.
void kit_with(App& app, const WeaponInfo* weapon)
{
    // With no weapon nothing is sent, and the kit stays as it was.
    if (!weapon) return;
    Loadout kit = app.session.profile.loadout;
    kit.weapons[0] = weapon->id;
    app.session.set_loadout(app.session.profile.force, kit);
}

// The server info may be absent, so it is tested first; without it the answer is no.
bool on_official_server(const Session& session)
{
    return session.server_info && session.server_info->tier == official_tier;
}

// Moves in steps over many frames: the grants on entry, the wear edits once the three guns are
// owned, the kit and the shop screen after 1.2 s, and the report when the edits have had time to
// settle. The wear_given_at and kit_asked marks keep the middle steps from being sent again on the
// next frame.
void stage_1100(Step& s)
{
    App& app = s.app;
    Session& session = app.session;
    const Guns guns;
    if (s.entered) {
        kit_asked = false;
        if (!guns.all()) return;
        wear_given_at = -1;
        if (!guns.all()) return;
        own_staff_edit(app, proto::AccountField::sp, wear_sp, "");
        for (const WeaponInfo* gun : {guns.g36c, guns.k2, guns.mp5})
            own_staff_edit(app, proto::AccountField::grant_weapon, 0, gun->item_code);
        return;
    }
    const bool all_owned =
        guns.all() && owns(session, guns.g36c) && owns(session, guns.k2) && owns(session, guns.mp5);
    // The service answers requests sent together in any order: a gun's
    // wear is set once the gun is held, or a grant answered after it would
    // mend it again.
    if (all_owned && wear_given_at < 0) {
        // Doubles as the mark that the edits are sent and as the start of the settling time.
        wear_given_at = app.frame_time;
        own_staff_edit(app, proto::AccountField::durability, g36c_wear, guns.g36c->item_code);
        own_staff_edit(app, proto::AccountField::durability, k2_wear, guns.k2->item_code);
        own_staff_edit(app, proto::AccountField::durability, mp5_wear, guns.mp5->item_code);
    }
    // Once past 1.2 s, not only inside the tenth of a second after it: a
    // loaded machine's frames can be longer than that.
    if (!kit_asked && s.waited(1.2) && guns.k2) {
        kit_asked = true;
        kit_with(app, guns.k2);
        app.ui->shop_kind = 2;
        app.ui->inventory_page = 1;
        app.ui->shop_card = id_of(guns.k2);
        app.ui->back_screen = Screen::lobby;
        app.go(Screen::shop);
    }
    // Both clocks must have run out. Guns owned at 0.5 s are reported just after 3.0 s; guns owned
    // at 2.0 s get their edits then and are reported just after 3.5 s.
    if (all_owned && s.waited(3.0) && app.frame_time - wear_given_at > wear_settles) {
        const unsigned g36c = condition(session, guns.g36c), k2 = condition(session, guns.k2),
                       mp5 = condition(session, guns.mp5);
        const Loadout issued = Loadout::unpack(default_loadout());
        // An id the roster does not know gives 0 without asking the session.
        auto issued_condition = [&](uint16_t id) {
            return weapon_by_id(id) ? unsigned(session.weapon_condition(id)) : 0u;
        };
        // The three values must match exactly. A mismatch adds the failure mark to a plain report,
        // and judge_log counts a line with that mark as failed whatever its level.
        const bool worn_as_given = g36c == g36c_wear && k2 == k2_wear && mp5 == mp5_wear;
        // The mark stands after the three granted guns, before the issued ones.
        report("wear: the G36C %u%%, the K2 %u%%, the MP5 %u%%%s; the issued M4A1 %u%% and the "
               "knife %u%% (they never wear)",
               g36c, k2, mp5, worn_as_given ? "" : "  <-- FAILED",
               issued_condition(issued.weapons[0]), issued_condition(issued.weapons[2]));
        take_screenshot(app, "W00_inventory_wear");
        // Naming a ware here puts up the dialog that the next stage photographs: sell_mode 0 is
        // the repair, 1 the sale. UINT32_MAX in sell_ware_id takes it down again.
        app.ui->sell_ware_kind = shop_weapon;
        app.ui->sell_ware_id = window_ware(guns.k2);
        app.ui->sell_mode = 0;
        advance(app, 1101);
    } else if (s.waited(10.0)) {
        error("wear: the guns never came  <-- FAILED");
        finish(app);
    }
}

// The price is read before the repair is asked for, while the gun is still worn. The wait
// beforehand leaves time for the dialog to be drawn for the picture.
void stage_1101(Step& s)
{
    if (!s.waited(0.8)) return;
    App& app = s.app;
    const Guns guns;
    const uint32_t price = guns.k2 ? app.session.repair_price(guns.k2->id) : 0;
    report("wear: mending the K2 from 14%% costs SP %u", price);
    take_screenshot(app, "W01_repair_dialog");
    if (guns.k2) app.session.repair_weapon(guns.k2->id);
    app.ui->sell_ware_id = UINT32_MAX;
    app.ui->shop_card = id_of(guns.k2);
    advance(app, 1102);
}

void stage_1102(Step& s)
{
    if (!s.waited(1.2)) return;
    App& app = s.app;
    const Guns guns;
    const unsigned k2 = condition(app.session, guns.k2);
    // Tests that something was paid, not how much; the price appears only in the report of stage
    // 1101.
    check(k2 == 100 && app.session.sp < wear_sp, "wear: mended: the K2 is at %u%%, SP %u", k2,
          app.session.sp);
    app.ui->sell_ware_kind = shop_weapon;
    app.ui->sell_ware_id = window_ware(guns.g36c);
    app.ui->sell_mode = 1;
    advance(app, 1103);
}

void stage_1103(Step& s)
{
    if (!s.waited(0.8)) return;
    App& app = s.app;
    const Guns guns;
    const uint32_t price = guns.g36c ? app.session.item_price(shop_weapon, guns.g36c->id) : 0;
    report("wear: the G36C at 62%% sells for SP %u", price);
    take_screenshot(app, "W02_sell_dialog");
    if (guns.g36c) app.session.sell_item(shop_weapon, guns.g36c->id);
    app.ui->sell_ware_id = UINT32_MAX;
    // The price was taken while the G36C was still owned, and stage 1104 wants exactly this sum.
    // With sp at 99000 and a price of 500 it expects 99500.
    expected_sp = app.session.sp + price;
    app.ui->shop_card = id_of(guns.g36c);
    advance(app, 1104);
}

void stage_1104(Step& s)
{
    if (!s.waited(1.2)) return;
    App& app = s.app;
    const Guns guns;
    // Equality, not a lower limit: any other change to sp between the two stages fails the check
    // as well.
    check(app.session.sp == expected_sp && !owns(app.session, guns.g36c), "wear: sold: SP %u",
          app.session.sp);
    take_screenshot(app, "W03_inventory_after");
    app.ui->inventory_sub_tab = 3;
    advance(app, 1105);
}

void stage_1105(Step& s)
{
    if (!s.waited(0.8)) return;
    App& app = s.app;
    take_screenshot(app, "W04_inventory_knives");
    app.ui->inventory_sub_tab = 0;
    // Puts the MP5, still at condition 0, in slot 0 before the room is made, so the room shows a
    // worn weapon and stage 1106 has one to mend.
    kit_with(app, Guns().mp5);
    proto::RoomSettings room;
    room.name = "Autotest wear";
    room.mode = 1;
    room.map = app.options.map.empty() ? "crossroad" : app.options.map;
    app.session.create_room(room);
    advance(app, 1106);
}

void stage_1106(Step& s)
{
    App& app = s.app;
    if (app.screen == Screen::room && s.waited(1.5)) {
        take_screenshot(app, "W05_room_wear");
        if (const WeaponInfo* mp5 = Guns().mp5) app.session.repair_weapon(mp5->id);
        advance(app, 1107);
    } else if (s.waited(10.0)) {
        error("wear: the room never opened  <-- FAILED");
        finish(app);
    }
}

void stage_1107(Step& s)
{
    if (!s.waited(1.2)) return;
    App& app = s.app;
    const WeaponInfo* mp5 = Guns().mp5;
    const unsigned mended = condition(app.session, mp5);
    // The pointer is tested too, so a roster without the MP5 fails here.
    check(mp5 && mended == 100, "wear: the room's Repair: the MP5 is at %u%%", mended);
    take_screenshot(app, "W06_room_mended");
    // The line is sent before the card is opened, so that the card can show it.
    app.session.set_card_message(fixture_card_line);
    open_id_card(app, own_code_name(app.session));
    advance(app, 1108);
}

// One clock serves the three phases, so 1.5, 3.5 and 4.3 s all count from the stage's start, and
// the pictures are about 2 and 0.8 s apart. The else-ifs allow one phase a frame: after a long
// frame a newly chosen tab still waits for the next call before its picture is taken.
void stage_1108(Step& s)
{
    App& app = s.app;
    UiState& u = *app.ui;
    if (s.entered) card_phase = 0;
    if (card_phase == 0 && s.waited(1.5)) {
        // The session's card is dereferenced only when the view says that it came for the name
        // shown; otherwise card_text gets null.
        const bool came = card_view(app.session, u.id_card_name) == CardView::card;
        bool missed = false;
        const std::string text = card_text(came ? &*app.session.id_card : nullptr, missed);
        check(!missed, "card: %s", text.c_str());
        take_screenshot(app, "W07_id_card_record");
        u.id_card_tab = 1;
        card_phase = 1;
    } else if (card_phase == 1 && s.waited(3.5)) {
        take_screenshot(app, "W08_id_card_equipment");
        u.id_card_tab = 2;
        card_phase = 2;
    } else if (card_phase == 2 && s.waited(4.3)) {
        take_screenshot(app, "W09_id_card_weapons");
        u.id_card_open = false;
        if (app.session.room) app.session.leave_room();
        // Index 0 is bought with 2 and index 2 with 1; stage 1109 reads the same two indices of
        // horror_items.
        app.session.shop_horror(0, 2);
        app.session.shop_horror(2, 1);
        advance(app, 1109);
    }
}

// Two halves split by went_to_shop. The first waits until the room is left and the lobby is back,
// then opens the item shop; the second takes the picture there.
void stage_1109(Step& s)
{
    App& app = s.app;
    UiState& u = *app.ui;
    if (s.entered) went_to_shop = false;
    if (!went_to_shop) {
        if (app.session.room || app.screen != Screen::lobby || !s.waited(1.0)) return;
        u.shop_kind = 3;
        u.item_shop_category = 2;
        u.inventory_card = 0;
        u.back_screen = Screen::lobby;
        app.go(Screen::shop);
        // Without a fresh clock the 1.5 s below could already have passed while waiting for the
        // lobby, and the picture would come before the shop had settled.
        restart_clock(app);
        went_to_shop = true;
        return;
    }
    if (app.screen != Screen::shop || !s.waited(1.5)) return;
    const uint16_t rebirth = app.session.horror_items[0], silver = app.session.horror_items[2];
    // At least 2, not exactly 2, as the account may carry some from before. The Silver Bullet
    // count is printed but does not decide the check.
    check(rebirth >= 2, "shop: Horror items carried: %u Rebirth, %u Silver Bullet", unsigned(rebirth),
          unsigned(silver));
    take_screenshot(app, "W10_item_shop_horror");
    u.item_shop_category = 3;
    u.inventory_card = 7;
    advance(app, 1110);
}

void stage_1110(Step& s)
{
    if (!s.waited(1.0)) return;
    App& app = s.app;
    take_screenshot(app, "W11_item_shop_supply_crate");
    if (const WeaponInfo* mp5 = Guns().mp5) {
        app.ui->buy_ware_kind = shop_weapon;
        app.ui->buy_ware_id = mp5->id;
        app.ui->buy_offer = 0;
        app.ui->buy_as_gift = true;
    }
    advance(app, 1111);
}

// Closes the gift window, then opens the staff panel on a working copy of the shop's settings. The
// new discount lives in that copy until stage 1114 saves it.
void stage_1111(Step& s)
{
    if (!s.waited(1.0)) return;
    App& app = s.app;
    UiState& u = *app.ui;
    take_screenshot(app, "W12_buy_as_gift");
    u.buy_ware_id = UINT32_MAX;
    u.buy_as_gift = false;
    u.staff_open = true;
    u.staff_tab = staff_shop_tab;
    u.staff_shop_page = 1;
    u.staff_shop = app.session.shop_config();
    u.staff_shop->gift_discount = fixture_gift_discount;
    u.staff_shop_dirty = true;
    advance(app, 1112);
}

void stage_1112(Step& s)
{
    if (!s.waited(1.2)) return;
    take_screenshot(s.app, "W13_staff_shop_gift_discount");
    s.app.ui->staff_shop_page = 2;
    advance(s.app, 1113);
}

void stage_1113(Step& s)
{
    if (!s.waited(0.8)) return;
    App& app = s.app;
    UiState& u = *app.ui;
    take_screenshot(app, "W14_staff_shop_capsules");
    // The bag joins the working copy only on the official server; elsewhere the later stages go on
    // without one.
    if (on_official_server(app.session) && u.staff_shop) {
        u.staff_shop->bags.push_back(fixture_duffle_bag());
        u.staff_shop_dirty = true;
    }
    app.session.refresh_qu_shop();
    u.staff_shop_page = 4;
    u.staff_bag_index = 0;
    advance(app, 1114);
}

void stage_1114(Step& s)
{
    if (!s.waited(0.8)) return;
    App& app = s.app;
    UiState& u = *app.ui;
    take_screenshot(app, "W15_staff_shop_duffle_bags");
    // Must come before the save, so that what is kept is the shop as it was without the scenario's
    // discount and bag. Stage 1117 puts the shop back.
    saved_shop() = app.session.shop_config();
    if (on_official_server(app.session) && u.staff_shop) app.session.save_server_shop(*u.staff_shop);
    // The working copy is dropped only after the save has read it, and the dirty mark is cleared
    // with it so that the panel holds no pending edit.
    u.staff_shop.reset();
    u.staff_shop_dirty = false;
    u.staff_open = false;
    u.shop_kind = 3;
    u.item_shop_category = 4;
    u.inventory_card = -1;
    advance(app, 1115);
}

// An empty list is a failure only on the official server, where stage 1113 put a bag up; elsewhere
// the note explains it. The purchase is skipped then, as front() needs a list that is not empty.
void stage_1115(Step& s)
{
    if (!s.waited(1.5)) return;
    App& app = s.app;
    const std::vector<ShopCapsule>& bags = app.session.duffle_bags();
    const char* note = "";
    if (bags.empty())
        note = on_official_server(app.session) ? "  <-- FAILED"
                                               : " (only the official server's Game Masters put them up)";
    report("shop: %zu Duffle Bag(s) on sale from QUAS%s", bags.size(), note);
    take_screenshot(app, "W16_item_shop_duffle_bag");
    if (!bags.empty()) app.session.buy_bag(bags.front().id, 2);
    app.ui->shop_kind = 2;
    app.ui->inventory_page = 3;
    app.ui->gift_pick = -1;
    advance(app, 1116);
}

// The kinds of duffle bag the inventory holds, one count each.
size_t bag_kinds(const Session& session)
{
    size_t kinds = 0;
    // An entry with value 0 is a kind no longer held. Values 2, 0 and 1 give 2 kinds, not 3 bags.
    for (const proto::TimedEntry& bag : session.inventory_last) kinds += bag.value != 0;
    return kinds;
}

void stage_1116(Step& s)
{
    if (!s.waited(1.5)) return;
    App& app = s.app;
    const size_t kinds = bag_kinds(app.session);
    // No bag waiting counts as a failure only if some are on sale, since otherwise stage 1115
    // bought nothing.
    const bool in_force = !app.session.duffle_bags().empty();
    report("shop: %zu kind(s) of Duffle Bag waiting in the Gift tab%s", kinds,
           kinds == 0 && in_force ? "  <-- FAILED" : "");
    take_screenshot(app, "W17_gift_tab_duffle_bag");
    for (const proto::TimedEntry& bag : app.session.inventory_last)
        if (bag.value != 0) {
            // Opens the first kind held and leaves the loop at once, so the list is not walked
            // further after the request.
            app.session.open_bag(bag.id);
            break;
        }
    advance(app, 1117);
}

void stage_1117(Step& s)
{
    if (!s.waited(1.5)) return;
    take_screenshot(s.app, "W18_duffle_bag_opened");
    put_shop_back(s.app);
    advance(s.app, 1118);
}

void stage_1118(Step& s)
{
    // Leaves the requests that put the shop back some time to go through before the run ends.
    if (s.waited(1.2)) finish(s.app);
}

} // namespace

StageCode wear_stage(int32_t stage)
{
    switch (stage) {
    case 1100: return stage_1100;
    case 1101: return stage_1101;
    case 1102: return stage_1102;
    case 1103: return stage_1103;
    case 1104: return stage_1104;
    case 1105: return stage_1105;
    case 1106: return stage_1106;
    case 1107: return stage_1107;
    case 1108: return stage_1108;
    case 1109: return stage_1109;
    case 1110: return stage_1110;
    case 1111: return stage_1111;
    case 1112: return stage_1112;
    case 1113: return stage_1113;
    case 1114: return stage_1114;
    case 1115: return stage_1115;
    case 1116: return stage_1116;
    case 1117: return stage_1117;
    case 1118: return stage_1118;
    default: return nullptr;
    }
}

} // namespace tln::autotest
