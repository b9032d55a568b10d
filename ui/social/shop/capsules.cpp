/*
 * Draws the capsule machine page and carries a turn from the button press to the revealed prize.
 * App::turn_capsule sends the request and records its start in app.capsule_turn; drain_results
 * adds the matching reply, reveal_when_due releases it after the delay, and draw_result_modal
 * shows it and ends the turn. capsule_shop handles replies and reveal before it draws, so the page
 * reflects them in the same frame. The picked capsule, list page and coin pack sit in UiState and
 * are corrected on each draw before use.
 */
#include "ui/social/shop/capsules.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "client/app.h"
#include "client/art.h"
#include "eng/text.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/modals.h"
#include "ui/kit/classic/nodes.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/images.h"
#include "ui/kit/toasts.h"
#include "ui/menus/chat_box.h"
#include "ui/menus/furniture.h"

namespace tln {

namespace {

constexpr int lobby_library = 3;
constexpr uint32_t white = 0xffffffff;
constexpr uint32_t gold = 0xff60cef0;
constexpr uint32_t green = 0xff10efad;
constexpr uint32_t bright = 0xffe8ecec;
constexpr uint32_t quiet = 0xffc2c8c8;
constexpr uint32_t grey = 0xff848c8c;
constexpr uint32_t short_red = 0xff4054ec;
constexpr uint32_t turn_bar = 0xffdce260;
// Must stay in ascending order: step_coin_pack takes the last entry that is not above the given
// number.
constexpr int coin_packs[] = {1, 5, 10, 20, 50};

// The machine's GUI identities.
enum : int {
    id_tab = 9840,
    id_pages = 9850,
    id_cell = 9852, // to 9857
    id_turn = 9861,
    id_prizes = 9870,
    id_pack = 9880,
    id_buy_coins = 9881,
    id_again = 9890,
    id_close = 9891,
};

const char* plural(uint64_t n)
{
    return n == 1 ? "" : "s";
}

// Counts a negative balance as 0. Cast directly, -1 would become more than four billion coins.
uint32_t coins_held(const Session& session)
{
    return uint32_t(std::max<int32_t>(session.inventory_coins, 0));
}

// Takes the session's prize queue, oldest first: the turned capsule's
// result is held for the reveal, a refusal of it ends the turn, and every
// result not held is told as a toast.
void drain_results(App& app)
{
    CapsuleTurn& turn = app.capsule_turn;
    std::deque<PrizeReply>& queue = app.session.capsule_results;
    while (!queue.empty()) {
        PrizeReply result = std::move(queue.front());
        queue.pop_front();
        // Only the first reply for the capsule being turned is taken. One for another capsule, or
        // a second one, goes on to the toast.
        if (turn.turning() && !turn.result && result.id == turn.capsule) {
            if (result.ok) {
                turn.result = std::move(result);
                // Skips the toast, which would tell the prize before the reveal and would also
                // read a result that has been moved from.
                continue;
            }
            // A refusal ends the shaking at once and then falls through to the warning toast with
            // its text.
            turn.reset();
        }
        ui::toast(result.ok ? ui::ToastSuccess : ui::ToastWarning, "%s", result.text.c_str());
    }
}

void reveal_when_due(App& app)
{
    CapsuleTurn& turn = app.capsule_turn;
    // Needs both the reply and the full delay: an early reply waits until the shaking is over, a
    // late one is revealed in the first frame that has it.
    if (!turn.turning() || !turn.result || app.frame_time - turn.turned_at < capsule_reveal_delay)
        return;
    // Also the start of the fade and growth in draw_result_modal.
    turn.revealed_at = app.frame_time;
    app.sound_bank.play_menu(6);
    app.sound_bank.play_menu(prize_is_ware(turn.result->prize) ? 7 : 8);
}

// Draws the border outside the rectangle. The top and bottom bands reach past both sides and fill
// the corners, so the four bands do not overlap.
void frame_around(float left, float top, float right, float bottom, float width, uint32_t colour)
{
    ui::classic_fill(colour, left - width, top - width, right + width, top);
    ui::classic_fill(colour, left - width, bottom, right + width, bottom + width);
    ui::classic_fill(colour, left - width, top, left, bottom);
    ui::classic_fill(colour, right, top, right + width, bottom);
}

void draw_cell(App& app, const ShopCapsule& capsule, int slot, bool picked, bool& pressed)
{
    // Slots fill two columns row by row: slot 3 is in the second column and second row, at left
    // 302 and top 292.
    const float left = 44.0f + 258.0f * float(slot % 2), top = 178.0f + 114.0f * float(slot / 2);
    const float right = left + 252.0f, bottom = top + 110.0f;
    bool hovered = false;
    pressed = ui::classic_region(id_cell + slot, &hovered, left, top, right, bottom);
    ui::classic_sprite("capsule_subrareitem_btn", picked ? 2 : hovered ? 1 : 0, 3,
                       picked ? white : 0xaaffffffu, left, top, right, bottom);
    const float middle = (left + right) * 0.5f;
    ui::classic_image(ui::image(app.sheets, lobby_library, capsule.picture), white, true,
                      middle - 80.0f, top + 4.0f, middle + 80.0f, bottom - 26.0f);
    ui::classic_text(capsule.name, picked ? green : bright, 0, false, left + 6, bottom - 24,
                     right - 70, bottom - 4, 12);
    ui::classic_text(eng::format("%u coin%s", unsigned(capsule.coins), plural(capsule.coins)),
                     gold, 2, false, right - 76, bottom - 24, right - 6, bottom - 4, 11);
    if (picked) frame_around(left, top, right, bottom, 2.0f, 0xff3cecd6);
}

void draw_capsule_list(App& app, const std::vector<const ShopCapsule*>& offered,
                       const ShopCapsule* picked)
{
    UiState& u = *app.ui;
    const size_t count = offered.size();
    // Clamped before use, because the list may have become shorter since the page was turned;
    // `first` could otherwise lie past its end.
    u.capsule_page = clamp_capsule_page(u.capsule_page, count);
    const size_t first = size_t(u.capsule_page) * capsules_a_page;
    for (size_t i = first; i < count && i < first + capsules_a_page; ++i) {
        bool pressed = false;
        draw_cell(app, *offered[i], int(i - first), offered[i] == picked, pressed);
        // Pressing the capsule already picked does nothing, not even a sound. A new pick is stored
        // by id and is drawn as picked from the next frame.
        if (pressed && offered[i] != picked) {
            u.capsule_machine = offered[i]->id;
            app.sound_bank.play_menu(9);
        }
    }
    if (count > capsules_a_page) {
        const int pages = capsule_pages(count);
        const int step = ui::classic_arrow_selector(
            id_pages, eng::format("Page %d of %d", u.capsule_page + 1, pages), true, 200, 522, 400, 542);
        // Stepping past the first or last page stays there instead of wrapping round.
        u.capsule_page = clamp_capsule_page(u.capsule_page + step, count);
    }
}

void draw_machine(App& app)
{
    const double now = app.frame_time;
    const bool turning = app.capsule_turn.turning();
    ui::classic_panel(44, 556, 172, 676);
    const double k = turning ? 10.0 : 2.5;
    // The light bar swaps its two pictures k times per unit of frame_time, so it runs four times
    // as fast during a turn.
    ui::classic_sprite(int64_t(k * now) % 2 != 0 ? "capsule_bar_ani_image_column"
                                                  : "capsule_bar_ani_image_column2",
                       0, 1, white, 44, 547, 556, 555);
    // Steps through pictures 1 to 4 while turning: at a time of 10.3, 14 * 10.3 is 144.2, 144 % 4
    // is 0, and picture 1 shows. At rest it stays on 1.
    const int frame = turning ? int(int64_t(14.0 * now) % 4) + 1 : 1;
    const float shift = turning ? float(2.5 * std::sin(60.0 * now)) : 0.0f;
    ui::classic_sprite(eng::format("capsule_ani_shake_image_%d", frame), 0, 1, white, 66 + shift,
                       562, 150 + shift, 668);
}

void draw_turn_controls(App& app, const ShopCapsule& capsule)
{
    const CapsuleTurn& turn = app.capsule_turn;
    const uint32_t coins = coins_held(app.session);
    const bool covered = coins >= capsule.coins;
    ui::classic_text(capsule.name, green, 0, false, 184, 556, 556, 576, 13);
    ui::classic_text(eng::format("%u coin%s a turn.  You have %u.", unsigned(capsule.coins),
                                 plural(capsule.coins), unsigned(coins)),
                     covered ? quiet : short_red, 0, false, 184, 578, 556, 596, 11);
    if (turn.turning()) {
        ui::classic_text_button(id_turn, "Shaking...", false, nullptr, 184, 606, 380, 646);
        // Halfway through the delay the bar is 83 of its 166 wide. The cap at 1 keeps it inside
        // its frame when the reply takes longer than the delay.
        const double part = std::min(1.0, (app.frame_time - turn.turned_at) / capsule_reveal_delay);
        ui::classic_fill(0xff121414, 390, 622, 556, 630);
        ui::classic_fill(turn_bar, 390, 622, 390.0f + 166.0f * float(part), 630);
        return;
    }
    // The button looks at the coins only; turn_capsule tests them again, together with the
    // listing, before it sends anything.
    if (ui::classic_text_button(id_turn, "Turn it", covered,
                                covered ? "Take a capsule out of the machine"
                                        : "Buy coins along the bottom first",
                                184, 606, 380, 646))
        app.turn_capsule();
}

void draw_prize_list(App& app, const ShopCapsule& capsule)
{
    ui::classic_text("WHAT IT HOLDS", gold, 0, false, 580, 88, 990, 120, 13);
    const std::vector<const CapsulePrize*> prizes = prizes_rarest_first(capsule);
    // Summed in 64 bits, so that adding up large weights does not wrap and distort the odds.
    uint64_t total = 0;
    for (const CapsulePrize& prize : capsule.prizes) total += prize.weight;
    ui::classic_list(
        id_prizes, int(prizes.size()), -1,
        [&](int row, float x0, float y0, float x1, float y1, bool, bool) {
            const CapsulePrize& prize = *prizes[size_t(row)];
            capsule_picture(app, prize, x0 + 4, y0 + 2, x0 + 124, y1 - 2);
            ui::classic_text(capsule_prize_text(prize), prize_colour(prize), 0, false, x0 + 132,
                             y0 + 6, x1 - 90, y0 + 26, 12);
            ui::classic_text(prize_kind_name(prize.kind), grey, 0, false, x0 + 132, y0 + 26,
                             x1 - 90, y1 - 2, 10);
            ui::classic_text(prize_odds_text(prize.weight, total), bright, 2, false, x1 - 88, y0,
                             x1 - 8, y1, 13);
        },
        571, 124, 994, 532, 50);
}

void draw_coin_purchase(App& app)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    ui::classic_sprite("capsule_coin_image", 0, 1, white, 180, 696, 210, 726);
    ui::classic_text(eng::format("%u", unsigned(coins_held(s))), gold, 0, false, 214, 694, 290,
                     737, 16);
    // A step of 0 snaps the stored number to a pack that exists: 7 becomes 5, and 0 becomes 1.
    u.capsule_coins = step_coin_pack(u.capsule_coins, 0);
    const int step = ui::classic_arrow_selector(
        id_pack, eng::format("%d coin%s", u.capsule_coins, plural(uint64_t(u.capsule_coins))), true,
        286, 700, 394, 722);
    // Stepped before the cost is worked out, so cost, help text and purchase agree on the new
    // pack. The selector's own label follows in the next frame.
    u.capsule_coins = step_coin_pack(u.capsule_coins, step);
    // Widened before the multiplication, so a high coin price cannot wrap round to a low cost.
    const uint64_t cost = uint64_t(u.capsule_coins) * coin_price(s);
    const bool afford = cost <= s.sp;
    const std::string cost_text = eng::group_thousands(cost);
    const std::string help =
        afford ? eng::format("%d coin%s for SP %s", u.capsule_coins,
                             plural(uint64_t(u.capsule_coins)), cost_text.c_str())
               : std::string("Not enough SP");
    if (ui::classic_kit_button(id_buy_coins, "capsule_coin_charge_btn", afford, help.c_str(), 3, 400,
                               697, 517, 725)) {
        s.buy_coins(uint32_t(u.capsule_coins));
        app.sound_bank.play_menu(1);
    }
    ui::classic_text("SP : " + eng::group_thousands(s.sp), bright, 0, false, 600, 705, 745, 735, 12);
    ui::classic_text("Coins cost " + cost_text + " SP", afford ? grey : short_red, 0, false, 750,
                     705, 930, 735, 11);
}

void draw_result_modal(App& app)
{
    CapsuleTurn& turn = app.capsule_turn;
    if (!turn.shown() || !turn.result) return;
    // An open staff window takes precedence: the held result is dropped and its modal is not
    // drawn.
    if (app.ui->staff_open) {
        turn.reset();
        return;
    }
    bool open = true;
    if (!ui::begin_classic_modal("Capsule", "THE CAPSULE HELD", &open, 302, 200, 722, 560)) return;
    const CapsulePrize prize = turn.result->prize;
    const std::string text = turn.result->text;
    // Runs from 0 to 1 over 0.45 after the reveal and drives both fade and size. At 0.5 the scale
    // is 0.8, so the picture is 240 wide out of its final 300.
    const float a = float(std::min(1.0, (app.frame_time - turn.revealed_at) / 0.45));
    if (prize.kind == prize_weapon)
        ui::classic_sprite("DlgEnchant2nd_Img_ResultBGSuccess", 0, 1,
                           (uint32_t(220.0f * a) << 24) | 0xffffffu, 318, 240, 706, 440);
    else
        ui::classic_sprite("capsule_subrareitem_btn", 1, 3, (uint32_t(200.0f * a) << 24) | 0xffffffu,
                           318, 240, 706, 440);
    const float scale = 0.6f + 0.4f * a;
    capsule_picture(app, prize, 512 - 150 * scale, 340 - 90 * scale, 512 + 150 * scale,
                    340 + 90 * scale);
    ui::classic_text(text, prize_colour(prize), 1, false, 318, 448, 706, 474, 16);
    const uint32_t coins = coins_held(app.session);
    ui::classic_text(eng::format("Coins left: %u", unsigned(coins)), grey, 1, false, 318, 476, 706,
                     496, 11);

    // Taken before the turn is reset below, so that the same capsule can be asked for again.
    const uint16_t turned = turn.capsule;
    const ShopCapsule* again = app.session.capsule_by_id(turned);
    const bool may_again = again && again->listed && coins >= again->coins;
    bool close = !open;
    if (ui::classic_text_button(id_again, "Turn it again", may_again,
                                may_again ? nullptr : "Not enough coins", 318, 508, 488, 544)) {
        // The order matters: App::turn_capsule refuses while a turn is running and reads its
        // capsule from the menu state, so the old turn is cleared and the pick set before the
        // call.
        turn.reset();
        app.ui->capsule_machine = turned;
        app.turn_capsule();
        ui::close_current_modal();
    } else if (ui::classic_kit_button(id_close, "close_1", true, "Close", 3, 632, 504, 705, 545)) {
        close = true;
        ui::close_current_modal();
    }
    ui::end_classic_modal();
    // Pressing "Turn it again" does not ask for this reset, which would wipe the turn it has just
    // started.
    if (close) turn.reset();
}

} // namespace

// Leaves out unlisted capsules and those without prizes. The pointers refer to the session's own
// capsules and are gathered anew each frame.
std::vector<const ShopCapsule*> offered_capsules(const Session& session)
{
    std::vector<const ShopCapsule*> offered;
    for (const ShopCapsule* capsule : session.capsule_list())
        if (capsule->listed && !capsule->prizes.empty()) offered.push_back(capsule);
    return offered;
}

// Falls back to the first capsule when the pick is not on offer, so null comes back only for an
// empty list.
const ShopCapsule* picked_capsule(const std::vector<const ShopCapsule*>& offered, int pick)
{
    for (const ShopCapsule* capsule : offered)
        if (int(capsule->id) == pick) return capsule;
    return offered.empty() ? nullptr : offered.front();
}

int capsule_pages(size_t capsules)
{
    // Rounds up: one capsule more than a full page makes two pages, and no capsules make none.
    return int((capsules + capsules_a_page - 1) / capsules_a_page);
}

int clamp_capsule_page(int page, size_t capsules)
{
    // With no capsules the page count less one is -1. The inner max raises it to 0, since
    // std::clamp needs an upper bound not below the lower one.
    return std::clamp(page, 0, std::max(capsule_pages(capsules) - 1, 0));
}

uint32_t coin_price(const Session& session)
{
    // The price sent by the service wins; the shop configuration is used only while there is none.
    return session.service_shop ? session.service_shop->coin_price : session.shop_config().coin_price;
}

// Finds the largest pack not above `pack` and moves one place by the sign of `direction`, stopping
// at the ends: from 20 up gives 50, and from 50 up stays at 50.
int step_coin_pack(int pack, int direction)
{
    int at = 0;
    for (int i = 0; i < int(std::size(coin_packs)); ++i)
        if (coin_packs[i] <= pack) at = i;
    at = std::clamp(at + (direction > 0 ? 1 : direction < 0 ? -1 : 0), 0, int(std::size(coin_packs)) - 1);
    return coin_packs[at];
}

// Sorts pointers, not copies, so the result holds only while the capsule's prize list stays as it
// is. The stable sort keeps prizes of equal weight in the capsule's own order.
std::vector<const CapsulePrize*> prizes_rarest_first(const ShopCapsule& capsule)
{
    std::vector<const CapsulePrize*> prizes;
    prizes.reserve(capsule.prizes.size());
    for (const CapsulePrize& prize : capsule.prizes) prizes.push_back(&prize);
    std::stable_sort(prizes.begin(), prizes.end(),
                     [](const CapsulePrize* a, const CapsulePrize* b) { return a->weight < b->weight; });
    return prizes;
}

std::string prize_odds_text(uint32_t weight, uint64_t total)
{
    // A weight of 5 in a total of 200 reads "2.5%". A total of 0 is replaced by 1 to avoid
    // dividing by zero.
    return eng::format("%.1f%%", double(weight) * 100.0 / double(total == 0 ? 1 : total));
}

uint32_t prize_colour(const CapsulePrize& prize)
{
    switch (prize.kind) {
    // A gun with no days set gets gold, one with a number of days green, both in the prize list
    // and in the reveal.
    case prize_weapon: return prize.days == 0 ? gold : green;
    case prize_boost: return 0xffffbe96;
    case prize_spray: return turn_bar;
    default: return quiet;
    }
}

// Tells prizes that are things from coins and SP; the reveal chooses its second sound by this.
bool prize_is_ware(const CapsulePrize& prize)
{
    return prize.kind == prize_weapon || prize.kind == prize_boost || prize.kind == prize_spray;
}

// Looks for the ware's own picture by kind and falls back to a coin or SP sprite. The fallback
// serves coin and SP prizes as well as wares whose record or art is not found.
void capsule_picture(App& app, const CapsulePrize& prize, float left, float top, float right,
                     float bottom)
{
    ui::Picture picture;
    switch (prize.kind) {
    case prize_spray:
        // A spray without a record still gets a picture of a can, not the SP sprite.
        if (const SprayInfo* spray = spray_by_id(prize.item))
            picture = spray_picture(app, *spray);
        else
            picture = ui::image(app.sheets, lobby_library, "spraycan_001_lb.bmp");
        break;
    case prize_boost:
        if (const ItemInfo* item = item_by_id(prize.item); item && item->picture && *item->picture)
            picture = ui::image(app.sheets, lobby_library, item->picture);
        break;
    case prize_weapon:
        if (const WeaponInfo* weapon = weapon_by_id(prize.item)) picture = load_weapon_category_art(app, *weapon);
        break;
    default: break;
    }
    if (picture.id) {
        ui::classic_image(picture, white, true, left, top, right, bottom);
        return;
    }
    // The sprite is sized by the shorter side and centred: in a box of 300 by 180 it is 180 wide
    // and 162 high.
    const float side = std::min(right - left, bottom - top);
    const float x = (left + right) * 0.5f, y = (top + bottom) * 0.5f;
    ui::classic_sprite(prize.kind == prize_coin ? "capsule_coin_image" : "capsule_sp_image", 0, 1,
                       white, x - side * 0.5f, y - side * 0.45f, x + side * 0.5f, y + side * 0.45f);
}

// Starts a turn for the capsule picked in the menu state and returns false, with nothing sent, if
// it is unknown or unlisted, if a turn is already running or if the coins do not cover it.
bool App::turn_capsule()
{
    const int pick = ui->capsule_machine;
    // A pick outside 16 bits is looked up as 0, since a plain cast would turn 65537 into capsule
    // 1.
    const ShopCapsule* capsule = session.capsule_by_id(uint16_t(pick < 0 || pick > 0xFFFF ? 0 : pick));
    if (!capsule || !capsule->listed || capsule_turn.turning() ||
        coins_held(session) < capsule->coins)
        return false;
    session.turn_capsule(capsule->id);
    // Clears what the last turn left before the new one is recorded, so an old result cannot pass
    // for the new prize.
    capsule_turn.reset();
    capsule_turn.capsule = capsule->id;
    capsule_turn.turned_at = frame_time;
    sound_bank.play_menu(4);
    sound_bank.play_menu(5);
    return true;
}

void capsule_shop(App& app)
{
    if (!ImGui::GetCurrentContext()) return;
    UiState& u = *app.ui;
    Session& s = app.session;
    s.refresh_qu_shop();
    // Replies are taken in before the reveal is tested, so one that arrives after the delay is
    // shown in this same frame.
    drain_results(app);
    reveal_when_due(app);

    const ui::PageHolder& page = page_layout(app, "PageLottoShop");
    int command = page_none;
    if (ui::begin_classic_page("##page_lotto")) {
        command = draw_common_bar(app, 2);
        static constexpr int32_t drawn_here[] = {6003, 6015, 6016, 6017, 6020, 6021};
        ui::draw_page(page, drawn_here);

        ui::classic_text("CAPSULE MACHINE", gold, 0, false, 44, 88, 300, 120, 15);
        ui::classic_text("A coin is SP " + eng::group_thousands(coin_price(s)), quiet, 2, false,
                         300, 88, 556, 120, 11);
        ui::classic_tab_text(id_tab, "Weapon", true, 57, 143, 174, 171);
        ui::classic_text("A capsule holds its gun for a while or for good, and the odds are on the right.",
                         grey, 0, false, 186, 143, 556, 171, 10.5f);

        const std::vector<const ShopCapsule*> offered = offered_capsules(s);
        const ShopCapsule* picked = picked_capsule(offered, u.capsule_machine);
        // Writes a fallback pick back to the menu state. turn_capsule reads the capsule from
        // there, so without this the button could turn another one than the page shows.
        if (picked) u.capsule_machine = picked->id;
        if (offered.empty())
            ui::classic_text("The machine is empty for now.", grey, 1, false, 44, 260, 556, 290, 12);
        draw_capsule_list(app, offered, picked);
        draw_machine(app);
        if (picked) {
            draw_turn_controls(app, *picked);
            draw_prize_list(app, *picked);
        }
        draw_chat_box_at(app, page, 6032, 6025, 6033, s.room.has_value());
        draw_coin_purchase(app);
        // Disabled during a turn, because leaving resets it and the prize would then not be
        // revealed.
        if (ui::node_button(page, 6031, !app.capsule_turn.turning(), nullptr, "Back to the Item Shop")) {
            u.shop_kind = 3;
            app.capsule_turn.reset();
        }
        draw_status_line(app, "Capsule Machine");
    }
    ui::end_classic_page();
    // Drawn after the page has ended, as a window of its own. The bar's command runs last, once
    // all drawing for this frame is done.
    draw_result_modal(app);
    page_command(app, command);
}

} // namespace tln
