// The shop scenario: SP given by a staff edit, the M4A1 rented and then
// bought, a spray and capsule coins bought, a capsule turned, the server's
// shop edited in the staff panel's Shop tab (the K2's entry, the line along
// the bottom) and read back, a one-minute match with the spray, a burst, a
// bot in front as the target, the damage numbers and the score board, its
// kept recording watched half way, and the shop put back.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "autotest/aids.h"
#include "autotest/scenarios/shop_common.h"
#include "autotest/stages.h"
#include "client/app.h"
#include "client/art.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/log.h"
#include "game/rules/modes.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/menus/recordings/kept_recordings.h"

namespace tln::autotest {

namespace {

constexpr uint32_t shop_sp = 5000000;
constexpr uint32_t enough_sp = 4000000;
constexpr uint16_t fixture_spray = 3;
constexpr int32_t staff_shop_tab = 5;
constexpr float bot_distance = 400;
constexpr float sight_distance = 700;
constexpr int most_retries = 3;
constexpr uint8_t target_bot_level = 3; // the self-test's dummy
constexpr double match_wait_most = 120;
constexpr double spray_wait_most = 4; // of the match: the server answers in the tick that reads it

int32_t ware = -1;               // the M4A1 the scenario rents and buys, -1 none
uint32_t kept_before = 0;        // recordings kept on this PC before the match
int capsule_phase = 0;
bool line_photographed = false;
bool bot_queued = false;
double first_sight = -1;         // -1: the bot not in sight
int64_t shots_baseline = -1;     // -1: not firing
int retries = 0;
double match_wait = 0;           // summed frame time of the match wait
bool result_photographed = false;
bool seek_done = false;
bool hit_photographed = false;
bool scores_photographed = false;
int spray_tries = 0;
double spray_wait = 0; // the match seconds stage 1021 has waited for the spray
double sprayed_at = 0; // the clock at the spray key
uint32_t picked_match = 0;

GameWorld* match_world(App& app)
{
    return app.world.get();
}

void set_flags(GameWorld& world, bool forward, bool fire)
{
    uint8_t flags = uint8_t(world.test_move_flags & ~(test_forward | test_fire));
    if (forward) flags |= test_forward;
    if (fire) flags |= test_fire;
    world.test_move_flags = flags;
}

float distance(const eng::Vec3& a, const eng::Vec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Another player alive, shown and within reach of the local soldier.
bool bot_in_sight(const GameWorld& world)
{
    for (const auto& [id, soldier] : world.soldiers) {
        if (id == world.own_id || !soldier.alive || soldier.hidden) continue;
        if (distance(soldier.position, world.move.pos) <= sight_distance) return true;
    }
    return false;
}

void stage_1000(Step& s)
{
    App& app = s.app;
    UiState& u = *app.ui;
    if (s.entered) {
        saved_shop() = app.session.shop_config();
        const WeaponInfo* m4a1 = issued_m4a1();
        ware = m4a1 ? int32_t(m4a1->id) : -1;
        own_staff_edit(app, proto::AccountField::sp, shop_sp, "");
        if (m4a1) own_staff_edit(app, proto::AccountField::revoke_weapon, 0, m4a1->item_code);
        app.set_dev_shop_roll(0);
        u.shop_kind = 0;
        u.shop_card = ware;
        u.back_screen = Screen::lobby;
        app.go(Screen::shop);
        return;
    }
    const Session& session = app.session;
    if (app.screen == Screen::shop && s.waited(1.6) && session.sp >= enough_sp && session.server_shop) {
        report("shop: the server's shop came (%zu things off the catalog, %zu capsules); SP %u",
               session.server_shop->entries.size(), session.server_shop->capsules.size(), session.sp);
        take_screenshot(app, "P00_weapon_shop");
        u.buy_ware_kind = shop_weapon;
        u.buy_ware_id = ware >= 0 ? uint32_t(ware) : UINT32_MAX;
        u.buy_offer = 0;
        u.buy_as_gift = false;
        advance(app, 1001);
    } else if (s.waited(10)) {
        error("shop: no shop or no SP from the server  <-- FAILED");
        finish(app);
    }
}

void stage_1001(Step& s)
{
    if (!s.waited(0.8)) return;
    App& app = s.app;
    take_screenshot(app, "P01_buy_rent");
    if (ware >= 0) app.session.buy(shop_weapon, uint16_t(ware), 0);
    app.ui->buy_ware_id = UINT32_MAX;
    app.ui->shop_kind = 2;
    app.ui->inventory_page = 1;
    advance(app, 1002);
}

void stage_1002(Step& s)
{
    App& app = s.app;
    const bool owned = ware >= 0 && app.session.owns_item(uint16_t(ware));
    if (s.waited(1.2) && owned) {
        const int64_t left = app.session.item_time_left(uint16_t(ware), app.frame_time);
        // The mark says why it missed, so the line is written whole here.
        report("shop: rented: %s%s", time_left_text(time_left_argument(left)).c_str(),
               rented_for_a_week(left) ? "" : "  <-- FAILED (not 7 days)");
        take_screenshot(app, "P02_inventory_rented");
        const WareListing listing = app.session.shop_config().ware_offers(shop_weapon, uint16_t(ware));
        if (!listing.offers.empty())
            app.session.buy(shop_weapon, uint16_t(ware), uint8_t(listing.offers.size() - 1));
        advance(app, 1003);
    } else if (s.waited(8)) {
        error("shop: the rental never arrived  <-- FAILED");
        finish(app);
    }
}

void stage_1003(Step& s)
{
    if (!s.waited(1.2)) return;
    App& app = s.app;
    const int64_t left = ware >= 0 ? app.session.item_time_left(uint16_t(ware), app.frame_time) : 0;
    report("shop: then bought: %s%s", time_left_text(time_left_argument(left)).c_str(),
           left == -1 ? "" : "  <-- FAILED (not for good)");
    take_screenshot(app, "P03_inventory_owned");
    app.ui->shop_kind = 3;
    app.ui->item_shop_category = 1;
    app.ui->inventory_card = fixture_spray;
    advance(app, 1009);
}

void stage_1009(Step& s)
{
    if (!s.waited(1.2)) return;
    App& app = s.app;
    take_screenshot(app, "P11_item_shop_sprays");
    app.session.buy(shop_spray, fixture_spray, 1);
    app.ui->shop_kind = 2;
    app.ui->inventory_page = 4;
    app.ui->inventory_card = -1;
    advance(app, 1010);
}

void stage_1010(Step& s)
{
    if (!s.waited(1.2)) return;
    App& app = s.app;
    Session& session = app.session;
    const int64_t left = session.spray_time_left(fixture_spray, app.frame_time);
    report("shop: carrying spray %u (%s)%s", unsigned(std::max<int16_t>(session.carried_spray, 0)),
           time_left_text(time_left_argument(left)).c_str(),
           session.carried_spray == fixture_spray ? "" : "  <-- FAILED (Spray 03 expected)");
    take_screenshot(app, "P12_inventory_sprays");
    session.buy_coins(5);
    app.ui->shop_kind = 4;
    app.ui->capsule_page = 0;
    const std::vector<ShopCapsule>& capsules = session.shop_config().capsules;
    if (!capsules.empty()) app.ui->capsule_machine = capsules.front().id;
    advance(app, 1011);
}

void stage_1011(Step& s)
{
    if (!s.waited(1.5)) return;
    App& app = s.app;
    report("shop: %u capsule coins", app.session.coins);
    take_screenshot(app, "P13_capsule_machine");
    app.set_dev_shop_roll(-1);
    if (!app.turn_capsule()) error("shop: the capsule could not be turned  <-- FAILED");
    advance(app, 1012);
}

void stage_1012(Step& s)
{
    App& app = s.app;
    if (s.entered) capsule_phase = 0;
    if (capsule_phase == 0 && s.waited(0.8)) {
        take_screenshot(app, "P14_capsule_shaking");
        capsule_phase = 1;
    } else if (capsule_phase == 1 && s.waited(3.2)) {
        take_screenshot(app, "P15_capsule_prize");
        capsule_phase = 2;
    } else if (capsule_phase == 2 && s.waited(3.6)) {
        UiState& u = *app.ui;
        u.staff_open = true;
        u.staff_tab = staff_shop_tab;
        u.staff_shop_page = 0;
        u.staff_catalog_kind = shop_weapon;
        u.staff_catalog_ware = u.shop_card;
        u.staff_shop.reset();
        u.staff_shop_dirty = false;
        advance(app, 1013);
    }
}

void stage_1013(Step& s)
{
    if (!s.waited(1.2)) return;
    App& app = s.app;
    take_screenshot(app, "P16_staff_shop_catalog");
    app.ui->staff_shop = shop_with_fixture_edits(app.session.shop_config());
    app.ui->staff_shop_dirty = true;
    app.ui->staff_shop_page = 1;
    advance(app, 1014);
}

void staff_shop_page_stage(Step& s, const char* picture, int page, int32_t next)
{
    if (!s.waited(0.8)) return;
    take_screenshot(s.app, picture);
    s.app.ui->staff_shop_page = page;
    advance(s.app, next);
}

void stage_1016(Step& s)
{
    App& app = s.app;
    if (s.entered) line_photographed = false;
    if (!line_photographed && s.waited(1.0)) {
        take_screenshot(app, "P19_staff_shop_line");
        line_photographed = true;
    }
    if (!s.waited(1.4)) return;
    UiState& u = *app.ui;
    if (u.staff_shop) app.session.save_server_shop(*u.staff_shop);
    u.staff_shop_dirty = false;
    u.staff_open = false;
    app.go(Screen::lobby);
    advance(app, 1017);
}

void stage_1017(Step& s)
{
    if (!s.waited(2.5)) return;
    App& app = s.app;
    const ShopConfig& shop = app.session.shop_config();
    const WeaponInfo* k2 = fixture_k2();
    // A ware the server does not list has no offer anyone can take.
    const WareListing listing = k2 ? shop.ware_offers(shop_weapon, k2->id) : WareListing{};
    const size_t offers = listing.on_sale ? listing.offers.size() : 0;
    report("shop: saved: the line reads \"%s\"%s; the K2 has %zu offer(s)%s", shop.marquee.c_str(),
           shop.marquee.starts_with("Autotest") ? "" : "  <-- FAILED", offers,
           offers == 1 ? "" : "  <-- FAILED");
    take_screenshot(app, "P20_lobby_line");
    app.ui->keep_recordings = true;
    kept_before = 0;
    count_kept_recordings(app, &kept_before);
    proto::RoomSettings room;
    room.name = "Autotest shop";
    room.mode = 1;
    room.map = app.options.map.empty() ? "crossroad" : app.options.map;
    room.goal = 100;
    room.time_limit = 1;
    // A bot of the Target level, which never fires, is asked for: the map
    // is small and its spawns face each other down one street, so a bot
    // that fights kills the soldier while he faces the wall for the spray,
    // and the server drops the spray of a soldier it has down. The room's
    // rules keep that level for Training rooms only, so this bot is a Hard
    // one that fights: the spray stages try again after a kill. The bot is
    // the burst's target later all the same.
    room.bots = 1;
    room.bot_level = target_bot_level;
    app.session.create_room(room);
    advance(app, 1018);
}

void stage_1018(Step& s)
{
    if (s.app.screen != Screen::room || !s.waited(1.0)) return;
    spray_tries = 0;
    s.app.session.start_game();
    advance(s.app, 1019);
}

void stage_1019(Step& s)
{
    App& app = s.app;
    GameWorld* world = match_world(app);
    if (app.screen != Screen::match || !world || !world->ready() || !world->alive || !s.waited(3.0))
        return;
    if (world->slot != 0) world->select_weapon(0);
    world->weapon_state[0] = 0; // the draw that holds the trigger after a switch
    world->autotest_face_sun(0, false, 0, 120);
    advance(app, 1020);
}

void stage_1020(Step& s)
{
    if (!s.waited(1.5)) return;
    App& app = s.app;
    GameWorld* world = match_world(app);
    // The bot fights from the first step on and may kill the soldier while
    // he faces the wall: the spray waits for the respawn, facing it again.
    if (world && !world->alive && spray_tries < most_retries) {
        ++spray_tries;
        eng::log_message(1, "autotest: shop: killed before the spray; once more after the respawn");
        advance(app, 1019);
        return;
    }
    take_screenshot(app, "P21_match");
    const bool sprayed = world && world->use_spray();
    if (sprayed || !world) {
        report("shop: the spray key: %s", sprayed ? "sprayed" : "nothing to spray on  <-- FAILED");
    } else {
        // A failed run gets a second go whose pictures replace the first's:
        // the line itself says which of the spray's needs failed.
        const auto own = world->soldiers.find(world->own_id);
        const Camera& c = world->camera;
        float wall = -1;
        if (world->collision) {
            const eng::CollisionHit hit = world->collision->ray_cast(c.eye, vec::add(c.eye, vec::scale(c.forward, 6000)));
            if (vec::blocked(hit)) wall = hit.fraction * 6000;
        }
        report("shop: the spray key: nothing to spray on (alive %s, spray %d, used %s, eye %.0f %.0f %.0f, "
               "yaw %.0f, pitch %.0f, wall ahead %.0f cm)  <-- FAILED",
               world->alive ? "yes" : "no", own == world->soldiers.end() ? -1 : int(own->second.spray),
               world->spray_used ? "yes" : "no", double(c.eye.x), double(c.eye.y), double(c.eye.z), double(c.yaw),
               double(c.pitch), double(wall));
    }
    advance(app, 1021);
}

void stage_1021(Step& s)
{
    App& app = s.app;
    GameWorld* world = match_world(app);
    // The match's seconds, the frames' steps added up, not the clock's: a
    // frame steps the match by at most 0.1 s, and on a loaded machine four
    // seconds of the clock can be a handful of frames, too few for the spray
    // to go to this PC's server, starved as much, and its answer to come back.
    if (s.entered) {
        spray_wait = 0;
        sprayed_at = app.autotest_time; // the frame of the spray key
    } else {
        spray_wait += double(app.dt);
    }
    const bool shown = world && !world->sprays.empty();
    // The server drops the spray of a soldier it has down, and the bot's
    // shot may be on its way as the key is pressed: a soldier killed since
    // then faces the wall again after the respawn.
    if (!shown && world && (!world->alive || world->died_at >= sprayed_at) &&
        spray_tries < most_retries) {
        ++spray_tries;
        eng::log_message(1,
                         "autotest: shop: killed as the spray went; once more after the respawn");
        advance(app, 1019);
        return;
    }
    if (!shown && spray_wait <= spray_wait_most) return;
    const size_t sprays = world ? world->sprays.size() : 0;
    report("shop: %zu spray(s) on the walls%s", sprays,
           sprays ? "" : "  <-- FAILED (the server never showed it)");
    take_screenshot(app, "P22_spray");
    if (world) {
        refill_magazine(*world);
        set_flags(*world, false, true);
    }
    advance(app, 1022);
}

void stage_1022(Step& s)
{
    if (!s.waited(0.6)) return;
    App& app = s.app;
    GameWorld* world = match_world(app);
    if (world) set_flags(*world, false, false);
    report("shop: %d shots fired", world ? int(world->shots_fired) : 0);
    advance(app, 1030);
}

void stage_1030(Step& s)
{
    App& app = s.app;
    GameWorld* world = match_world(app);
    const double now = app.frame_time;
    if (s.entered) {
        bot_queued = false;
        first_sight = -1;
        shots_baseline = -1;
        retries = 0;
        if (world) {
            world->yaw += 180;
            world->pitch = 0;
        }
    }
    if (!bot_queued && s.waited(0.4)) {
        bot_queued = true;
        if (app.local_server)
            app.local_server->queue_bots_in_front(app.session.own_id, bot_distance);
        else
            error("shop: not this PC's server: no bot to stand in front  <-- FAILED");
    }
    if (world) {
        if (bot_in_sight(*world)) {
            if (first_sight < 0) first_sight = now;
            float aim_pitch = 0;
            world->nearest_soldier(aim_pitch);
            set_flags(*world, false, false);
            if (shots_baseline < 0 && now - first_sight > 0.6) {
                shots_baseline = int64_t(world->shots_fired);
                refill_magazine(*world);
                set_flags(*world, false, true);
            }
        } else {
            first_sight = -1;
            set_flags(*world, false, false);
        }
        if (shots_baseline >= 0 && int64_t(world->shots_fired) > shots_baseline) {
            if (world->last_shot_report.starts_with("nobody") && retries < most_retries) {
                ++retries;
                shots_baseline = -1;
                first_sight = now - 0.3;
            } else {
                advance(app, 1031);
                return;
            }
        }
    }
    if (s.waited(14.0)) {
        error("shop: the bot never came into sight  <-- FAILED");
        advance(app, 1031);
    }
}

void report_round(const GameWorld& world)
{
    const auto others = [&](auto each) {
        for (const auto& [id, soldier] : world.soldiers)
            if (id != world.own_id) each(id, soldier);
    };
    others([&](uint32_t, const GameWorld::Soldier& him) {
        report("shop: %s (team %d, mine %d): %d health, %s%s, %.0f cm off", him.name.c_str(),
               int(him.team), int(world.team), int(him.health), him.alive ? "alive" : "dead",
               him.hidden ? ", hidden" : "", double(distance(him.position, world.move.pos)));
    });
    others([&](uint32_t id, const GameWorld::Soldier& him) {
        const auto dealt = world.damage_given.find(id);
        report("shop: the round: %s; the server says %d dealt to %s", world.last_shot_report.c_str(),
               dealt == world.damage_given.end() ? 0 : int(dealt->second.total), him.name.c_str());
    });
    others([&](uint32_t id, const GameWorld::Soldier& him) {
        const std::string numbers = world.damage_numbers_text(id);
        report("shop: the damage numbers over %s: %s%s", him.name.c_str(),
               numbers.empty() ? "(none)" : numbers.c_str(), numbers.empty() ? "  <-- FAILED" : "");
    });
}

void stage_1031(Step& s)
{
    App& app = s.app;
    GameWorld* world = match_world(app);
    if (world) {
        float aim_pitch = 0;
        world->nearest_soldier(aim_pitch);
    }
    // Once past each time rather than inside its tenth of a second: a loaded
    // machine's frames can be longer than that.
    if (s.entered) hit_photographed = false;
    if (!hit_photographed && s.waited(0.9)) {
        take_screenshot(app, "P23_target_hit");
        hit_photographed = true;
    }
    if (!s.waited(1.3)) return;
    if (world) report_round(*world);
    advance(app, 1032);
}

void stage_1032(Step& s)
{
    App& app = s.app;
    GameWorld* world = match_world(app);
    if (s.entered) scores_photographed = false;
    if (world && s.waited(1.0) && !s.waited(1.5)) world->test_show_scores = true;
    if (!scores_photographed && s.waited(1.5)) {
        take_screenshot(app, "P23d_scoreboard");
        scores_photographed = true;
    }
    if (!s.waited(2.0)) return;
    if (world) world->test_show_scores = false;
    advance(app, 1024);
}

void stage_1024(Step& s)
{
    App& app = s.app;
    if (s.entered) {
        match_wait = 0;
        result_photographed = false;
    }
    match_wait += app.dt;
    // The match and its result outlast the watchdog's bound: the stage
    // keeps its own clock.
    app.autotest_time = app.frame_time - std::min(1.0, s.elapsed);
    if (app.screen == Screen::result && !result_photographed) {
        take_screenshot(app, "P24_result");
        result_photographed = true;
    }
    uint32_t kept = 0;
    count_kept_recordings(app, &kept);
    if (kept > kept_before && app.screen != Screen::match) {
        report("shop: the match ended after %.0f s, and its recording is kept on this PC", match_wait);
        app.ui->back_screen = Screen::lobby;
        app.ui->server_recordings_asked = false;
        advance(app, 1025);
    } else if (match_wait > match_wait_most) {
        error("shop: the match's recording was never kept  <-- FAILED");
        finish(app);
    }
}

void stage_1025(Step& s)
{
    App& app = s.app;
    if (s.entered) {
        app.session.match_over.reset();
        // The result page leaves the match only while it is shown: leaving
        // it at once, the match world goes here, or no recording plays.
        if (app.world) app.leave_match();
        app.go(Screen::recordings);
        return;
    }
    if (!s.waited(2.0)) return;
    uint32_t kept = 0;
    const uint32_t listed = count_kept_recordings(app, &kept);
    report("shop: Replay lists %d match(es), %d kept on this PC", int(listed), int(kept));
    const std::vector<KeptRecording> rows = list_kept_recordings(app.session);
    picked_match = rows.empty() ? 0 : rows.front().match;
    if (picked_match) app.ui->recordings_selected = recording_row_key(rows.front());
    advance(app, 1026);
}

void stage_1026(Step& s)
{
    if (!s.waited(0.8)) return;
    App& app = s.app;
    take_screenshot(app, "P25_recordings");
    if (!play_kept_recording(app, picked_match))
        error("shop: the recording could not be played  <-- FAILED");
    advance(app, 1027);
}

void stage_1027(Step& s)
{
    App& app = s.app;
    GameWorld* world = match_world(app);
    if (s.entered) seek_done = false;
    if (!seek_done) {
        if (app.screen == Screen::replay && world && world->ready() && s.waited(4.0)) {
            take_screenshot(app, "P26_recording_watched");
            app.replay_seek(app.replay ? app.replay->end_time() / 2 : 0.0);
            seek_done = true;
            restart_clock(app);
        } else if (s.waited(30.0)) {
            error("shop: the recording never played  <-- FAILED");
            finish(app);
        }
        return;
    }
    if (!s.waited(2.0)) return;
    const size_t sprays = world ? world->sprays.size() : 0;
    report("shop: watching match %u half way: %zu spray(s) on the walls in it%s",
           app.replay ? app.replay->match : 0u, sprays, sprays && world ? "" : "  <-- FAILED");
    app.leave_replay();
    put_shop_back(app);
    advance(app, 1028);
}

void stage_1028(Step& s)
{
    if (!s.waited(1.5)) return;
    report("shop: the shop put back: the line reads \"%s\"",
           s.app.session.shop_config().marquee.c_str());
    finish(s.app);
}

} // namespace

StageCode shop_stage(int32_t stage)
{
    switch (stage) {
    case 1000: return stage_1000;
    case 1001: return stage_1001;
    case 1002: return stage_1002;
    case 1003: return stage_1003;
    case 1009: return stage_1009;
    case 1010: return stage_1010;
    case 1011: return stage_1011;
    case 1012: return stage_1012;
    case 1013: return stage_1013;
    case 1014: return [](Step& s) { staff_shop_page_stage(s, "P17_staff_shop_coins", 2, 1015); };
    case 1015: return [](Step& s) { staff_shop_page_stage(s, "P18_staff_shop_capsules", 3, 1016); };
    case 1016: return stage_1016;
    case 1017: return stage_1017;
    case 1018: return stage_1018;
    case 1019: return stage_1019;
    case 1020: return stage_1020;
    case 1021: return stage_1021;
    case 1022: return stage_1022;
    case 1024: return stage_1024;
    case 1025: return stage_1025;
    case 1026: return stage_1026;
    case 1027: return stage_1027;
    case 1028: return stage_1028;
    case 1030: return stage_1030;
    case 1031: return stage_1031;
    case 1032: return stage_1032;
    default: return nullptr;
    }
}

} // namespace tln::autotest
