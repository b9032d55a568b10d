// The shop's requests: purchases and gifts approved by the central service
// and settled by the game server, the service's small shop services with
// their one reply handler, the service's own shop, the capsule machine and
// the duffle bags.
//
// The central service owns the game's wares, SP and coins; a game server
// owns what its packs added and its capsules from 1000 up, so those go to
// it (after an approval where money changes hands). Every text taken from a
// reply is cleaned and bounded before it reaches a queue.
#include <algorithm>

#include "client/session/session.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/proto/content.h"
#include "game/proto/shop.h"
#include "game/rules/weapons.h"
#include "game/service/json_read.h"
#include "game/service/shop_documents.h"

namespace tln {

namespace {

// Bounds the failure texts built here for shop_results, service_results and capsule_results; a
// longer error text is cut to this length.
constexpr size_t result_text_max = 160;
constexpr size_t addressee_max = 16;
// Ids below this go to the central service and ids from it upward to the game server: 999 is
// posted to /v1/shop/capsule, 1000 needs an approval first. capsule_list() and turn_capsule() must
// split at the same number, or a listed capsule would be turned in the wrong place.
constexpr uint16_t first_server_capsule = 1000;
constexpr double service_shop_interval = 60.0;
constexpr uint8_t currency_sp = 0;
constexpr uint8_t currency_coins = 1;
constexpr uint8_t tier_official = 2;
constexpr const char* not_on_server_text = "You are not on a server.";

std::string failed_text(const QuReply& reply)
{
    return eng::clean_text(quas_error_text(reply), result_text_max);
}

// Gives a local refusal the same shape as a parsed prize, so both kinds wait in capsule_results.
// The id tells the reader of that queue which capsule the text is about.
PrizeReply prize_refusal(uint16_t id, const std::string& text)
{
    PrizeReply refusal;
    refusal.id = id;
    refusal.text = eng::clean_text(text, result_text_max);
    return refusal;
}

// The sale's ware members: a pack ware by its pack name, the game's own by
// kind and key text.
void describe_ware(eng::json::Value& sale, const char* pack_kind, const char* own_kind,
                   uint8_t kind, uint16_t id)
{
    // An empty pack name is the sign of one of the game's own wares. A pack ware gets no "ware"
    // member, because its pack name alone identifies it; an own ware needs the kind number beside
    // its key text.
    const std::string pack_name = pack::ware_pack_name(kind, id);
    if (!pack_name.empty()) {
        sale["kind"] = pack_kind;
        sale["item"] = pack_name;
    } else {
        sale["kind"] = own_kind;
        sale["ware"] = unsigned(kind);
        sale["item"] = ware_key_text(kind, id);
    }
}

eng::json::Value object_with(const char* key, eng::json::Value value)
{
    eng::json::Value body(eng::json::Kind::object);
    body[key] = std::move(value);
    return body;
}

} // namespace

// [SECTION] Approvals, purchases and gifts

void Session::approve_then(const eng::json::Value& sale, uint32_t amount, uint8_t currency,
                           Approved on_approved, Refused on_refused)
{
    // The refusal runs at once, inside this call, while the callbacks below run when the reply
    // comes. Callers must therefore cope with on_refused being called before approve_then()
    // returns. Past this check server_info is set, which the body relies on for the server id.
    if (!server_info || state != joined) {
        if (on_refused) on_refused(not_on_server_text);
        return;
    }
    // Works on a copy so that the caller's sale stays unchanged. A sale that is not an object is
    // replaced by an empty one, and the three members written next overwrite any of the same name
    // in the sale.
    eng::json::Value body(sale);
    if (body.kind != eng::json::Kind::object) body = eng::json::Value(eng::json::Kind::object);
    body["server"] = server_info->id;
    body["amount"] = amount;
    body["currency"] = unsigned(currency);
    // The callbacks are moved into the reply handler and so outlive this call. What they capture
    // must be held by value, as the callers here do, since their locals are gone by the time the
    // reply arrives.
    qu_post("/v1/approval", body,
            [on_approved = std::move(on_approved),
             on_refused = std::move(on_refused)](const QuReply& reply) {
                if (reply.ok()) {
                    // An empty approval still goes: the game server judges it.
                    if (on_approved) on_approved(reply.json.find("approval").as_string());
                } else if (on_refused) {
                    on_refused(failed_text(reply));
                }
            });
}

void Session::buy(ShopKind kind, uint16_t id, uint8_t offer)
{
    // The offer is an index into this listing, so it must be below its size: with three offers, 0
    // to 2 pass and 3 is refused. Checking here keeps the indexing below in range and spares a
    // request for a ware that is not on sale.
    const WareListing listing = shop_config().ware_offers(kind, id);
    if (!listing.on_sale || offer >= listing.offers.size()) {
        shop_results.push_back({0, "That is not for sale."});
        return;
    }
    const ShopOffer chosen = listing.offers[offer];
    eng::json::Value sale(eng::json::Kind::object);
    sale["days"] = unsigned(chosen.days);
    describe_ware(sale, "custom", "ware", kind, id);
    // The price is captured now and sent again with the approval, so the Buy message names the
    // amount that was approved even if the shop's configuration changes while the request is under
    // way. Nothing is added to shop_results on approval; only a refusal adds a line here.
    approve_then(
        sale, chosen.price, currency_sp,
        [this, kind, id, offer, price = chosen.price](const std::string& approval) {
            proto::Buy message;
            message.kind = kind;
            message.item = id;
            message.offer = offer;
            message.approval = approval;
            message.amount = price;
            send(proto::encode_buy(message));
        },
        [this](const std::string& text) { shop_results.push_back({0, text}); });
}

void Session::send_gift(ShopKind kind, uint16_t id, uint8_t offer, const std::string& to)
{
    const ShopConfig& config = shop_config();
    const WareListing listing = config.ware_offers(kind, id);
    if (!listing.on_sale || offer >= listing.offers.size()) {
        shop_results.push_back({0, "That is not for sale."});
        return;
    }
    const ShopOffer chosen = listing.offers[offer];
    // A gift is charged at the gift price worked out from the offer's own price, and this one
    // amount goes into both the approval request and the message to the game server.
    const uint32_t amount = config.gift_price(chosen.price);
    // Cleaned once and then used for both the sale and the SendGift message, so that the approval
    // and the gift name the same soldier. Cleaning it separately in each place could let the two
    // drift apart.
    const std::string addressee = eng::clean_text(to, addressee_max);
    eng::json::Value sale(eng::json::Kind::object);
    sale["days"] = unsigned(chosen.days);
    sale["to"] = addressee;
    describe_ware(sale, "custom_gift", "gift", kind, id);
    approve_then(
        sale, amount, currency_sp,
        [this, kind, id, offer, amount, addressee](const std::string& approval) {
            proto::SendGift message;
            message.kind = kind;
            message.item = id;
            message.offer = offer;
            message.to = addressee;
            message.approval = approval;
            message.amount = amount;
            send(proto::encode_send_gift(message));
        },
        [this](const std::string& text) { shop_results.push_back({0, text}); });
}

// [SECTION] The simple services

void Session::simple_service(proto::RequestOp op, const std::string& path,
                             const eng::json::Value& body)
{
    // The op is carried in the handler because the replies share one function: it marks each
    // result with the request it answers, even when several are under way.
    qu_post(path, body, [this, op](const QuReply& reply) { on_service_reply(reply, op); });
}

void Session::on_service_reply(const QuReply& reply, proto::RequestOp op)
{
    static const eng::json::Value nothing;
    const bool good = reply.ok();
    // A failed reply is parsed as a null document, so nothing from its body enters the result. The
    // op is still set from the request, and the ok flag and text are then overwritten with the
    // failure.
    ServiceReply result = ServiceReply::from_json(good ? reply.json : nothing, uint8_t(op),
                                                  Loadout::empty);
    if (!good) {
        result.ok = false;
        result.text = failed_text(reply);
    }
    service_results.push_back(std::move(result));
    // Only a good reply is offered to read_me_member(); a failed one leaves the player's own
    // record untouched by this path.
    if (good) read_me_member(reply.json);
}

void Session::set_spray(uint16_t id)
{
    // Takes effect before the service has answered, and a failed reply does not put the old spray
    // back; it only adds a failed result to service_results.
    carried_spray = int16_t(id);
    simple_service(proto::RequestOp::spray, "/v1/spray", object_with("id", id));
}

void Session::buy_coins(uint32_t count)
{
    simple_service(proto::RequestOp::coins, "/v1/shop/coins", object_with("n", count));
}

void Session::repair_weapon(uint16_t id)
{
    const WeaponInfo* weapon = weapon_by_id(id);
    // Both refusals are queued as ordinary repair results without asking the service. The weapon
    // lookup comes first, so an unknown id with the high bit set, such as 0x8005, gets the "do not
    // own" text, and only a known one is told that the gun belongs to the server.
    if (!weapon || (id & 0x8000)) {
        ServiceReply refusal;
        refusal.op = uint8_t(proto::RequestOp::repair);
        refusal.weapon = id;
        refusal.text = weapon ? "Quillon mends only its own guns: this server's are its own."
                              : "You do not own that weapon.";
        service_results.push_back(std::move(refusal));
        return;
    }
    simple_service(proto::RequestOp::repair, "/v1/shop/repair",
                   object_with("weapon", ware_key_text(shop_weapon, id)));
}

void Session::sell_item(ShopKind kind, uint16_t id)
{
    // Unlike a purchase, a sale of a pack ware goes straight to the game server without an
    // approval, and no result is queued here.
    if (!pack::ware_pack_name(kind, id).empty()) {
        // The server that added it buys it back and reports the sale.
        proto::Request request;
        request.op = uint8_t(proto::RequestOp::sell);
        request.item = id;
        request.kind = kind;
        send(proto::encode_request(request));
        return;
    }
    eng::json::Value body(eng::json::Kind::object);
    body["ware"] = unsigned(kind);
    body["item"] = ware_key_text(kind, id);
    simple_service(proto::RequestOp::sell, "/v1/shop/sell", body);
}

void Session::open_gift(int32_t id)
{
    simple_service(proto::RequestOp::open_gift, "/v1/gift/open", object_with("id", id));
}

void Session::shop_horror(uint16_t item, uint32_t count)
{
    eng::json::Value body(eng::json::Kind::object);
    body["item"] = item;
    body["n"] = count;
    simple_service(proto::RequestOp::horror, "/v1/shop/horror", body);
}

void Session::buy_crate(uint16_t days)
{
    simple_service(proto::RequestOp::crate, "/v1/shop/crate", object_with("days", days));
}

void Session::buy_bag(uint16_t id, uint32_t count)
{
    eng::json::Value body(eng::json::Kind::object);
    body["id"] = id;
    body["n"] = count;
    simple_service(proto::RequestOp::buy_bag, "/v1/shop/bag/buy", body);
}

// [SECTION] The service's shop, capsules and bags

void Session::refresh_qu_shop()
{
    // Needs a signed-in player and at least 60 seconds since the last request: asked at 100, it
    // asks again from 160. The time is stamped before the request goes out, so a failed or
    // unanswered one also waits out the interval instead of being repeated on every call.
    if (!signed_in || now - service_shop_asked_at < service_shop_interval) return;
    service_shop_asked_at = now;
    quas.get("/v1/qushop", [this](const QuReply& reply) { on_qu_shop_reply(reply); },
             quas_timeout);
}

void Session::on_qu_shop_reply(const QuReply& reply)
{
    // A failed reply, a missing config or one that does not parse keeps the previous shop. Parsing
    // into a separate value means a half-read configuration never replaces a good one.
    if (!reply.ok()) return;
    const eng::json::Value& config = reply.json.find("config");
    if (config.kind != eng::json::Kind::object) return;
    ShopConfig read;
    if (shop_config_from_json(config, read)) service_shop = std::move(read);
}

const std::vector<ShopCapsule>& Session::duffle_bags() const
{
    static const std::vector<ShopCapsule> none;
    // The service's list wins whenever it has been read, even if it is empty. Otherwise only an
    // Official server's bags are used, and elsewhere the shared empty list lets the function still
    // return a reference.
    if (service_shop) return service_shop->bags;
    if (server_info && server_info->tier == tier_official) return shop_config().bags;
    return none;
}

const ShopCapsule* Session::duffle_bag_by_id(uint16_t id) const
{
    // The pointer leads into the list itself, not a copy, so use it at once and do not keep it: a
    // later shop reply may replace the list.
    for (const ShopCapsule& bag : duffle_bags())
        if (bag.id == id) return &bag;
    return nullptr;
}

std::vector<const ShopCapsule*> Session::capsule_list() const
{
    std::vector<const ShopCapsule*> list;
    // Each source is filtered to its own range, so the two cannot both supply the same id. With
    // service capsules 3 and 1001 and server capsules 5 and 1000, the result is 3 and 1000.
    // Without a service shop, an Official server gives 5 and 1000, another server only 1000.
    if (service_shop)
        for (const ShopCapsule& capsule : service_shop->capsules)
            if (capsule.id < first_server_capsule) list.push_back(&capsule);
    // Without the service's own list, an Official server stands in for it.
    const bool all = !service_shop && server_info && server_info->tier == tier_official;
    for (const ShopCapsule& capsule : shop_config().capsules)
        if (all || capsule.id >= first_server_capsule) list.push_back(&capsule);
    return list;
}

const ShopCapsule* Session::capsule_by_id(uint16_t id) const
{
    // The list is a temporary, but its elements point into the shop configurations, so the
    // returned pointer outlives it. It holds only until the configuration it points into is
    // replaced.
    for (const ShopCapsule* capsule : capsule_list())
        if (capsule->id == id) return capsule;
    return nullptr;
}

void Session::turn_capsule(uint16_t id)
{
    if (id < first_server_capsule) {
        qu_post("/v1/shop/capsule", object_with("id", id),
                [this, id](const QuReply& reply) { on_prize_reply(reply, id); });
        return;
    }
    // Looked up in the server's configuration alone, since ids in this range are never taken from
    // the service's shop. The check must come before the price is read through the pointer.
    const ShopCapsule* capsule = shop_config().find_capsule(id);
    if (!capsule) {
        capsule_results.push_back(prize_refusal(id, "That capsule is not in the machine."));
        return;
    }
    eng::json::Value sale(eng::json::Kind::object);
    sale["kind"] = "custom_capsule";
    sale["item"] = eng::format("capsule:%u", unsigned(id));
    sale["days"] = 0;
    // The price is read now and only the id is captured: the capsule pointer could be stale when
    // the approval arrives. For id 1000 the sale's item reads "capsule:1000", charged in coins
    // rather than SP.
    approve_then(
        sale, capsule->coins, currency_coins,
        [this, id](const std::string& approval) {
            // The game server turns it and answers with a CapsuleResult.
            proto::Request request;
            request.op = uint8_t(proto::RequestOp::capsule);
            request.item = id;
            request.approval = approval;
            send(proto::encode_request(request));
        },
        [this, id](const std::string& text) { capsule_results.push_back(prize_refusal(id, text)); });
}

void Session::open_bag(uint16_t id)
{
    // The id goes along with the handler so that a failed opening can still be matched to its bag.
    // The outcome shares capsule_results with the capsules.
    qu_post("/v1/shop/bag/open", object_with("id", id),
            [this, id](const QuReply& reply) { on_prize_reply(reply, id); });
}

void Session::on_prize_reply(const QuReply& reply, uint16_t id)
{
    static const eng::json::Value nothing;
    const bool good = reply.ok();
    PrizeReply prize = PrizeReply::from_json(good ? reply.json : nothing, id);
    if (!good) {
        prize.ok = false;
        prize.text = failed_text(reply);
    }
    capsule_results.push_back(std::move(prize));
    // Runs after the prize is queued, and can, because the prize was moved out of a separate value
    // and the reply's document is still whole.
    if (good) read_me_member(reply.json);
}

} // namespace tln
