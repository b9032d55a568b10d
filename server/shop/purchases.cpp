// Purchases settled by the central service: a sale or gift from the shop, a
// turn of one of the server's own capsules, and a pack ware sold back. The
// server checks the request against its shop, asks the service, and once it
// agrees records what belongs to the server itself (the pack wares of an
// account, its slot overrides).
//
// Server thread only: the replies run in the tick. Each reply holds what it
// needs by value and answers only a player who is still connected.
#include <algorithm>

#include "eng/text.h"
#include "game/proto/framing.h"
#include "game/proto/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "game/service/shop_documents.h"
#include "server/server.h"

namespace tlns {
namespace {

constexpr double sale_timeout = 15.0;
constexpr uint8_t sell_op = 7;
// Goes in the weapon field of a sellback answer when the ware is not a weapon.
constexpr uint16_t no_ware_value = 0xFFFF;
// Applied by the three send_message functions below, so their callers may build texts of any
// length.
constexpr size_t result_text_max = 160;
constexpr size_t recipient_max = 16;
constexpr uint32_t currency_sp = 0;
constexpr uint32_t currency_coins = 1;

// The service's own refusal, or the operation's text when it could not be
// asked or failed itself.
std::string failure_text(const QuasReply& reply, const char* down)
{
    // A 402 with a text passes that text on to the player. Status 0, anything from 500 up, or an
    // empty text gives the caller's own sentence instead.
    if (reply.status >= 1 && reply.status <= 499 && !reply.error.empty()) return reply.error;
    return down;
}

// Starts with a space so it can follow a ware's name directly: 1 gives " for 1 day", 30 gives "
// for 30 days".
std::string length_text(uint8_t kind, uint16_t id, uint16_t days)
{
    // Tested before the days, because a one-use item with 0 days would otherwise be said to be
    // held for good.
    if (kind == tln::shop_item && tln::is_one_use_item(id)) return {};
    if (days == 0) return " for good";
    return eng::format(" for %u day%s", unsigned(days), days == 1 ? "" : "s");
}

// The sale's ware members: a pack ware by its name, the game's own by kind
// and key.
void add_ware_members(eng::json::Value& body, const std::string& pack_name, const char* pack_kind,
                      const char* own_kind, uint8_t kind, uint16_t id)
{
    // The service gets either a pack name alone or a kind number with a key. The two kind words
    // differ between a sale and a gift, so the caller passes them in.
    if (!pack_name.empty()) {
        body["kind"] = pack_kind;
        body["item"] = pack_name;
    } else {
        body["kind"] = own_kind;
        body["ware"] = unsigned(kind);
        body["item"] = tln::ware_key_text(kind, id);
    }
}

} // namespace

void Server::send_message_shop_result(uint32_t link_id, const tln::proto::ShopResult& result,
                                      bool reliable)
{
    tln::proto::ShopResult cut = result;
    // The minimum matters: resizing straight to the limit would pad a shorter text with zero
    // bytes.
    cut.text.resize(std::min(cut.text.size(), result_text_max));
    host.send(link_id, tln::proto::encode_shop_result(cut), reliable);
}

void Server::send_message_capsule_result(uint32_t link_id, const tln::PrizeReply& result,
                                         bool reliable)
{
    tln::PrizeReply cut = result;
    cut.text.resize(std::min(cut.text.size(), result_text_max));
    host.send(link_id, tln::proto::encode_capsule_result(cut), reliable);
}

void Server::send_message_service_result(uint32_t link_id, const tln::ServiceReply& result,
                                         bool reliable)
{
    tln::ServiceReply cut = result;
    cut.text.resize(std::min(cut.text.size(), result_text_max));
    host.send(link_id, tln::proto::encode_service_result(cut), reliable);
}

// The link id alone is not enough, since the reply comes later and the link may by then hold no
// account or another one. Null means nobody is to be answered; it does not mean the purchase
// failed.
Peer* Server::buyer_still_here(uint32_t link_id, uint64_t account_id)
{
    Peer* peer = find_peer(link_id);
    return peer && peer->account && peer->account->id == account_id ? peer : nullptr;
}

// Everything the server can judge is checked first, and nothing on the account changes until the
// service has agreed. The peer must have an account.
void Server::buy(Peer& peer, const tln::proto::Buy& buy)
{
    // An unknown kind is dropped without an answer, before it is used for any lookup.
    if (buy.kind > tln::shop_spray) return;
    auto refuse = [&](const std::string& text) {
        // The first member is 0 for a refusal and 1 for a finished sale or gift.
        send_message_shop_result(peer.link_id, {0, text}, true);
    };
    const tln::WareListing listing = shop.ware_offers(buy.kind, buy.item);
    if (!listing.in_catalog || !listing.on_sale || buy.offer >= listing.offers.size())
        return refuse(buy.kind == tln::shop_force ? "That force is not for sale."
                                                  : "That item is not for sale.");
    // The offer is an index sent by the player, so it may be read only after the bounds test
    // above. The copy is what the reply later records, even if staff change the shop in between.
    const tln::ShopOffer offer = listing.offers[buy.offer];
    // The player sends the amount they agreed to, and any difference refuses the sale, a lower
    // price included.
    if (offer.price != buy.amount) return refuse("The price changed: look again before you buy.");
    if (buy.approval.empty()) return refuse("Every sale needs your own approval from Quillon.");

    const uint64_t account_id = peer.account->id;
    // Empty for the game's own wares. The force test below applies only to those, and only to ids
    // that fit a byte, since 261 would be cast to 5. A force with an expiry entry may be bought
    // again, as that adds time.
    const std::string pack_name = pack_ware_name(buy.kind, buy.item);
    // A force held for good has nothing more to sell: the service would
    // take the SP and give nothing new.
    if (buy.kind == tln::shop_force && pack_name.empty() && buy.item <= 255 &&
        peer.account->owns_force(uint8_t(buy.item)) &&
        !peer.account->force_expiry.count(uint8_t(buy.item)))
        return refuse("You own " + tln::ware_display_name(buy.kind, buy.item) +
                      " for good already.");
    eng::json::Value body(eng::json::Kind::object);
    body["account"] = account_id;
    body["approval"] = buy.approval;
    body["amount"] = offer.price;
    body["currency"] = currency_sp;
    body["days"] = unsigned(offer.days);
    add_ware_members(body, pack_name, "custom", "ware", buy.kind, buy.item);

    // Copied out because the peer may be gone when the reply runs; the reply must not hold a
    // reference to it or to the request.
    const uint32_t link_id = peer.link_id;
    const uint8_t kind = buy.kind;
    const uint16_t item = buy.item;
    central.post(
        "/v1/server/sale", body,
        [this, link_id, account_id, pack_name, kind, item, offer](const QuasReply& reply) {
            // Null when the buyer has left. The ware is still recorded below, because the service
            // has already taken the payment; only the messages are skipped.
            Peer* buyer = buyer_still_here(link_id, account_id);
            if (!reply.ok()) {
                if (buyer)
                    send_message_shop_result(
                        link_id, {0, failure_text(reply, "Quillon's services are down: nothing was bought.")},
                        true);
                return;
            }
            // The account is looked up again by its id, not kept from the request. Only pack wares
            // are recorded here.
            if (Account* account = accounts.find(account_id); account && !pack_name.empty()) {
                account->add_custom(pack_name, offer.days, tln::ShopKind(kind), now());
                if (kind == tln::shop_weapon) {
                    // A bought pack weapon is equipped at once: it takes the slot its id belongs
                    // to and replaces the pack weapon named there.
                    const int slot = account->loadout.slot_of(item);
                    account->pack_loadout[size_t(slot)] = pack_name;
                }
                accounts.mark_changed(account_id);
            }
            // Runs before the test for a departed buyer, so the account is refreshed either way.
            refresh_account(reply.json.find("me"));
            if (!buyer) return;
            const std::string text = std::string(kind == tln::shop_force ? "Joined " : "Bought ") +
                                     tln::ware_display_name(kind, item) +
                                     length_text(kind, item, offer.days) + ".";
            send_message_shop_result(link_id, {1, text}, true);
            // The room is read now, not when the sale was asked for, so a buyer who has moved
            // meanwhile has their present room updated. Room 0 means none.
            if (Room* room = buyer->room ? find_room(buyer->room) : nullptr) send_room_state(*room);
        },
        sale_timeout);
}

// Follows the same course as buy, with three differences: the ware must be giftable, the price is
// the gift price, and the ware goes to an account that the service names in its reply.
void Server::send_gift(Peer& peer, const tln::proto::SendGift& gift)
{
    if (gift.kind > tln::shop_spray) return;
    auto refuse = [&](const std::string& text) {
        send_message_shop_result(peer.link_id, {0, text}, true);
    };
    const tln::WareListing listing = shop.ware_offers(gift.kind, gift.item);
    if (!listing.in_catalog || !listing.on_sale || gift.offer >= listing.offers.size())
        return refuse("That item is not for sale.");
    const std::string display = tln::ware_display_name(gift.kind, gift.item);
    if (!listing.giftable) return refuse(display + " cannot be sent as a gift.");
    const tln::ShopOffer offer = listing.offers[gift.offer];
    // The player's amount is compared with the gift price worked out from the offer, not with the
    // offer's own price.
    const uint32_t price = shop.gift_price(offer.price);
    if (price != gift.amount) return refuse("The price changed: look again before you send it.");
    // The name is only tidied here and not looked up: the service finds the account behind it.
    const std::string recipient = eng::clean_text(gift.to, recipient_max);

    const uint64_t account_id = peer.account->id;
    const std::string pack_name = pack_ware_name(gift.kind, gift.item);
    eng::json::Value body(eng::json::Kind::object);
    body["account"] = account_id;
    body["approval"] = gift.approval;
    body["amount"] = price;
    body["currency"] = currency_sp;
    body["days"] = unsigned(offer.days);
    body["to"] = recipient;
    add_ware_members(body, pack_name, "custom_gift", "gift", gift.kind, gift.item);

    const uint32_t link_id = peer.link_id;
    const uint8_t kind = gift.kind;
    central.post(
        "/v1/server/sale", body,
        [this, link_id, account_id, pack_name, kind, offer, display, recipient](const QuasReply& reply) {
            if (!reply.ok()) {
                if (buyer_still_here(link_id, account_id))
                    send_message_shop_result(
                        link_id, {0, failure_text(reply, "Quillon's services are down: nothing was sent.")},
                        true);
                return;
            }
            // A reply without a usable id gives 0, which stands for no account, so nothing is
            // recorded for it on this server.
            const uint64_t to = reply.json.find("to").as_uint(0);
            if (!pack_name.empty() && to != 0) {
                // Recorded by account id, so it does not depend on the recipient being connected.
                // Only the notice and the profile fetch below need that.
                accounts.add_custom(to, pack_name, offer.days, tln::ShopKind(kind), now());
                if (Account* received = accounts.find(to))
                    if (Peer* p = find_peer_of_account(received)) {
                        notice(p->link_id, 1, "You received a gift on this server: " + display + ".");
                        fetch_profile(p->link_id, to, false);
                    }
            }
            refresh_account(reply.json.find("me"));
            if (!buyer_still_here(link_id, account_id)) return;
            // The service's own sentence is preferred when it sends one as a string; otherwise the
            // text is put together from the ware and the recipient.
            const eng::json::Value& said = reply.json.find("text");
            const std::string text =
                said.kind == eng::json::Kind::string
                    ? said.text
                    : "You've successfully sent the gift: " + display + " to " + recipient + ".";
            send_message_shop_result(link_id, {1, text}, true);
        },
        sale_timeout);
}

// The prize is drawn only after the service has taken the coins, so a refused or failed turn draws
// nothing and gives nothing away.
void Server::custom_capsule(Peer& peer, uint16_t capsule_id, const std::string& approval)
{
    const tln::ShopCapsule* found = shop.find_capsule(capsule_id);
    // The test for no prizes is needed by draw_prize, which ends by reading the last prize and
    // must not get an empty list.
    if (!found || !found->listed || found->prizes.empty()) {
        tln::PrizeReply refusal;
        refusal.id = capsule_id;
        refusal.text = "That capsule is not in the machine.";
        send_message_capsule_result(peer.link_id, refusal, true);
        return;
    }
    const uint64_t account_id = peer.account->id;
    eng::json::Value body(eng::json::Kind::object);
    body["account"] = account_id;
    body["approval"] = approval;
    // The price comes from the shop itself; the request brings no amount to compare it with.
    body["amount"] = unsigned(found->coins);
    body["currency"] = currency_coins;
    body["kind"] = "custom_capsule";
    // Capsule 1005 is sent as "capsule:1005".
    body["item"] = eng::format("capsule:%u", unsigned(capsule_id));
    body["days"] = 0;

    const uint32_t link_id = peer.link_id;
    // The reply gets a copy of the capsule, because the found pointer leads into the shop, which a
    // staff save may replace before the answer comes. The draw thus uses the prizes that were on
    // offer when the turn was asked for.
    central.post(
        "/v1/server/sale", body,
        [this, link_id, account_id, capsule = *found](const QuasReply& reply) {
            Peer* buyer = buyer_still_here(link_id, account_id);
            tln::PrizeReply result;
            result.id = capsule.id;
            if (!reply.ok()) {
                result.text =
                    failure_text(reply, "Quillon's services are down: the capsule was not turned.");
                if (buyer) send_message_capsule_result(link_id, result, true);
                return;
            }
            const tln::CapsulePrize prize = draw_prize(capsule);
            const std::string prize_text = tln::capsule_prize_text(prize);
            // Null for an id with no weapon. The prize is recorded under the weapon's item code,
            // not its number, so a weapon without a code is not recorded.
            const tln::WeaponInfo* weapon = tln::weapon_by_id(prize.item);
            if (Account* account = accounts.find(account_id);
                account && weapon && !weapon->item_code.empty()) {
                account->add_custom(weapon->item_code, prize.days, tln::shop_weapon, now());
                accounts.mark_changed(account_id);
                if (buyer)
                    log_staff_action(*account, nullptr, "capsule.draw", "",
                                     capsule.name + ": " + prize_text);
            }
            refresh_account(reply.json.find("me"));
            if (!buyer) return;
            result.ok = true;
            result.prize = prize;
            result.text = prize_text;
            send_message_capsule_result(link_id, result, true);
        },
        sale_timeout);
}

// Scales a roll from 0 to 999 onto the total weight, then walks the prizes taking off each weight.
// With weights 10, 30 and 60, a roll of 250 gives 25; that is not below 10, and the 15 left is
// below 30, so the second prize is drawn.
tln::CapsulePrize Server::draw_prize(const tln::ShopCapsule& capsule)
{
    // 64 bits leave room for the sum multiplied by a roll of up to 999.
    uint64_t total = 0;
    for (const tln::CapsulePrize& p : capsule.prizes) total += p.weight;
    // When every weight is 0, the scaled value is 0 for any roll, no prize is passed as a match,
    // and the last one is given.
    if (total == 0) total = 1;
    // A value of 0 or more replaces the random roll; a negative one leaves the draw to chance. The
    // cap at 999 matters, because a roll of 1000 would scale to the full total.
    const int32_t forced = forced_roll.load();
    const uint64_t roll = forced >= 0 ? uint64_t(std::min(forced, 999))
                                      : std::uniform_int_distribution<uint32_t>(0, 999)(random);
    uint64_t f = total * roll / 1000;
    // The last prize is not tested, as it takes whatever is left. Writing i + 1 also avoids the
    // wrap that size() - 1 would have on an empty list.
    for (size_t i = 0; i + 1 < capsule.prizes.size(); ++i) {
        if (f < capsule.prizes[i].weight) return capsule.prizes[i];
        f -= capsule.prizes[i].weight;
    }
    return capsule.prizes.back();
}

// Ownership and the amount are settled here, and the ware is taken from the account only once the
// service has agreed to pay.
void Server::custom_sell(Peer& peer, uint8_t kind, uint16_t item)
{
    tln::ServiceReply result;
    result.op = sell_op;
    result.weapon = kind == tln::shop_weapon ? item : no_ware_value;
    const std::string name = pack_ware_name(kind, item);
    Account& seller = *peer.account;
    // Compared by name, as the account stores its pack wares by name and not by number.
    const bool owned = std::any_of(seller.pack_wares.begin(), seller.pack_wares.end(),
                                   [&](const Account::PackWare& w) { return w.name == name; });
    if (name.empty() || !owned) {
        result.text = "You do not own that here.";
        send_message_service_result(peer.link_id, result, true);
        return;
    }
    // The game's own arithmetic: single precision, rounded down.
    const uint32_t amount = uint32_t(float(shop.permanent_price(kind, item)) * 0.3f);
    const uint64_t account_id = seller.id;
    eng::json::Value body(eng::json::Kind::object);
    body["account"] = account_id;
    body["item"] = name;
    // A permanent price of 1000 gives 300, and 999 gives 299.
    body["amount"] = amount;

    const uint32_t link_id = peer.link_id;
    // The half-filled result goes into the reply as its own copy, which the reply completes; that
    // is why the lambda is mutable.
    central.post(
        "/v1/server/sellback", body,
        [this, link_id, account_id, name, result](const QuasReply& reply) mutable {
            Peer* seller_peer = buyer_still_here(link_id, account_id);
            if (!reply.ok()) {
                result.text = failure_text(reply, "Quillon's services are down: nothing was sold.");
                if (seller_peer) send_message_service_result(link_id, result, true);
                return;
            }
            // Done even when the seller has left, since the payment has gone through.
            if (Account* account = accounts.find(account_id)) {
                account->remove_custom(name);
                // Each place that can name the ware is cleared as well, so the account does not
                // keep wearing something it no longer owns. A new field holding a pack name would
                // need the same here.
                for (std::string& slot : account->pack_loadout)
                    if (slot == name) slot.clear();
                if (account->pack_force == name) account->pack_force.clear();
                std::erase(account->pack_parts, name);
                accounts.mark_changed(account_id);
            }
            refresh_account(reply.json.find("me"));
            if (!seller_peer) return;
            result.ok = true;
            // Shows the sum the service reports as paid, not the amount asked for; a reply without
            // one reads as 0.
            result.text = "Sold for " +
                          eng::group_thousands(reply.json.find("paid").as_uint(0)) + " SP.";
            send_message_service_result(link_id, result, true);
        },
        sale_timeout);
}

} // namespace tlns
