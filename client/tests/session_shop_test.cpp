// The shop's requests against the stand-in central service over real HTTP,
// with the scripted game server of the pack rig: the small services and
// their one reply, purchases and gifts with their approval, the service's
// own shop, capsules and duffle bags.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/tests/session_shop_rig.h"
#include "eng/text.h"
#include "game/proto/content.h"
#include "game/proto/shop.h"
#include "game/rules/weapons.h"
#include "game/service/shop_documents.h"

using namespace tln;
using namespace tln::test;

namespace {

using Op = proto::RequestOp;

// Expected both for a 503 and for an answer that is not JSON; no reply at all has a text of its
// own.
const char* const down_text = "Quillon's services are down; try again shortly.";

// The bytes the game server should receive. Fields not set here keep their defaults, so comparing
// whole messages also catches a request that fills in one it should not.
proto::Bytes request_message(Op op, uint16_t item, uint16_t kind, const std::string& approval)
{
    proto::Request r;
    r.op = uint8_t(op);
    r.item = item;
    r.kind = kind;
    r.approval = approval;
    return proto::encode_request(r);
}

// One prize with equal bounds, always 50 SP, so nothing depends on a draw. The coins are the
// price, which the approval of a server's own capsule carries as its amount.
ShopCapsule capsule(uint16_t id, uint8_t coins = 2)
{
    ShopCapsule c;
    c.id = id;
    c.name = "Capsule " + std::to_string(id);
    c.coins = coins;
    c.prizes.push_back({prize_sp, 0, 0, 50, 50, 1});
    return c;
}

using ShopServices = ShopRig;

// [SECTION] The simple services

TEST_F(ShopServices, EachServicePostsItsBodyAndQueuesOneResult)
{
    const uint16_t gun = 0;
    const std::string gun_key = ware_key_text(shop_weapon, gun);
    ASSERT_FALSE(gun_key.empty());
    // SP for the three coins and the horror items, which the stand-in
    // charges, and the item sold back, which it takes.
    tlntest::StandinAccount me{77, "Me", 0, 0, 0, 1, 0, 100000};
    me.record.items[1200] = 0;
    // Added again under the token the fixture already uses, so the session signed in there now has
    // the SP and the item these cases spend.
    standin.add_account("token-me", me);
    struct Case {
        const char* what;
        std::function<void(Session&)> call;
        const char* path;
        std::string body;
        ServiceReply result;
    };
    // Each result is the number of the operation, whether it went well, the weapon concerned and
    // the text. 0xFFFF means that no weapon was named; of these cases only the repair names one.
    const std::vector<Case> cases = {
        {"spray", [](Session& x) { x.set_spray(7); }, "/v1/spray", R"({"id":7})",
         {1, true, 0xFFFF, "Done."}},
        {"coins", [](Session& x) { x.buy_coins(3); }, "/v1/shop/coins", R"({"n":3})",
         {2, true, 0xFFFF, "Done."}},
        // The stand-in names the weapon it mended: the result carries its id.
        {"repair", [&](Session& x) { x.repair_weapon(gun); }, "/v1/shop/repair",
         R"({"weapon":")" + gun_key + R"("})", {6, true, gun, "Done."}},
        {"sell a base weapon", [&](Session& x) { x.sell_item(shop_weapon, gun); },
         "/v1/shop/sell", R"({"ware":0,"item":")" + gun_key + R"("})",
         {7, true, 0xFFFF, "Done."}},
        {"sell an item", [](Session& x) { x.sell_item(shop_item, 1200); }, "/v1/shop/sell",
         R"({"ware":2,"item":"1200"})", {7, true, 0xFFFF, "Done."}},
        {"open a gift", [](Session& x) { x.open_gift(-4); }, "/v1/gift/open", R"({"id":-4})",
         {8, true, 0xFFFF, "Done."}},
        {"horror", [](Session& x) { x.shop_horror(3, 5); }, "/v1/shop/horror",
         R"({"item":3,"n":5})", {9, true, 0xFFFF, "Done."}},
        {"crate", [](Session& x) { x.buy_crate(30); }, "/v1/shop/crate", R"({"days":30})",
         {10, true, 0xFFFF, "Done."}},
        {"bag", [](Session& x) { x.buy_bag(12, 2); }, "/v1/shop/bag/buy", R"({"id":12,"n":2})",
         {11, true, 0xFFFF, "Done."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const uint32_t rev = s.profile_rev;
        c.call(s);
        settle();
        EXPECT_EQ(last_body(c.path), c.body);
        ASSERT_EQ(s.service_results.size(), 1u);
        EXPECT_EQ(s.service_results[0], c.result);
        // The reply's "me" was read: the stand-in raised the revision.
        EXPECT_GT(s.profile_rev, rev);
        // These services are between the player and the central service; the game server must hear
        // nothing of them.
        EXPECT_TRUE(rig.server.received.empty());
    }
}

// The repair request, operation 6, serves as the vehicle for every kind of answer.
TEST_F(ShopServices, TheSharedReplyReadsEveryKindOfAnswer)
{
    struct Case {
        const char* what;
        int status;
        std::string body;
        ServiceReply result;
        bool signed_in_after;
    };
    // "ok" has to be a JSON true: the string "yes" counts as a refusal. The long text is 4
    // letters, a line break and 200 more; the break is dropped and the rest cut to 160 bytes,
    // which leaves 4 + 156. A 503 has its body ignored even when that says ok, and only the 401
    // ends the sign-in.
    const std::vector<Case> cases = {
        {"refused with a text", 200, R"({"ok":false,"text":"Not enough SP."})",
         {6, false, 0xFFFF, "Not enough SP."}, true},
        {"a weapon named", 200, R"({"ok":true,"weapon":")" + ware_key_text(shop_weapon, 3) + "\"}",
         {6, true, 3, ""}, true},
        {"a weapon nobody has", 200, R"({"ok":true,"weapon":"ZZZ999"})",
         {6, true, 0xFFFF, ""}, true},
        {"a long text with a line break", 200,
         R"({"ok":true,"text":"line\n)" + std::string(200, 'x') + "\"}",
         {6, true, 0xFFFF, "line" + std::string(156, 'x')}, true},
        {"\"ok\" a string", 200, R"({"ok":"yes"})", {6, false, 0xFFFF, ""}, true},
        {"a document that is an array", 200, R"([1,2])", {6, false, 0xFFFF, ""}, true},
        {"forbidden", 403, R"({"error":"You may not mend that.","code":"forbidden"})",
         {6, false, 0xFFFF, "You may not mend that."}, true},
        {"forbidden in silence", 403, R"({})",
         {6, false, 0xFFFF, "Quillon refused that (HTTP 403)."}, true},
        {"the service down", 503, R"({"ok":true,"text":"ignored"})",
         {6, false, 0xFFFF, down_text}, true},
        {"no JSON", 200, "<html>busy</html>", {6, false, 0xFFFF, down_text}, true},
        {"signed out", 401, R"({"error":"Please sign in again.","code":"signed_out"})",
         {6, false, 0xFFFF, "Please sign in again."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // A 401 clears the sign-in, so each case starts by restoring it and does not depend on its
        // place in the table.
        s.signed_in = true;
        s.signed_out_event = false;
        standin.route("POST", "/v1/shop/repair", answer(c.body, c.status));
        s.repair_weapon(0);
        settle();
        ASSERT_EQ(s.service_results.size(), 1u);
        EXPECT_EQ(s.service_results[0], c.result);
        EXPECT_EQ(s.signed_in, c.signed_in_after);
    }
}

TEST_F(ShopServices, AnUnreachableServiceGivesItsText)
{
    QuReply none; // status 0
    s.on_service_reply(none, Op::coins);
    ASSERT_EQ(s.service_results.size(), 1u);
    EXPECT_EQ(s.service_results[0],
              (ServiceReply{2, false, 0xFFFF,
                            "Quillon's services cannot be reached; try again shortly."}));
}

TEST_F(ShopServices, AProfileComesOnlyWithAGoodReply)
{
    s.account_id = 77;
    s.code_name = "Me";
    QuReply reply;
    reply.status = 500;
    // The parsed document stays in the reply while only the status changes: the same "me" is
    // ignored at 500 and read at 200.
    ASSERT_TRUE(eng::json::parse(R"({"me":{"id":77,"code_name":"Other","rev":9}})", reply.json));
    s.on_service_reply(reply, Op::crate);
    EXPECT_EQ(s.code_name, "Me");
    reply.status = 200;
    s.on_service_reply(reply, Op::crate);
    EXPECT_EQ(s.code_name, "Other");
    EXPECT_EQ(s.profile_rev, 9u);
    // "me" of another kind is no profile.
    ASSERT_TRUE(eng::json::parse(R"({"me":"Third"})", reply.json));
    s.on_service_reply(reply, Op::crate);
    EXPECT_EQ(s.code_name, "Other");
    // One result for each of the three replies, whether or not a profile was taken from it.
    EXPECT_EQ(s.service_results.size(), 3u);
}

TEST_F(ShopServices, MendingWhatTheServiceCannotMendAsksNothing)
{
    s.repair_weapon(0x7FFE);
    s.repair_weapon(pack_gun);
    settle();
    EXPECT_EQ(standin.count("/v1/shop/repair"), 0u);
    ASSERT_EQ(s.service_results.size(), 2u);
    // Unlike a reply from the service that names no weapon, a local refusal carries the id that
    // was asked for.
    EXPECT_EQ(s.service_results[0], (ServiceReply{6, false, 0x7FFE, "You do not own that weapon."}));
    EXPECT_EQ(s.service_results[1],
              (ServiceReply{6, false, pack_gun,
                            "Quillon mends only its own guns: this server's are its own."}));
}

TEST_F(ShopServices, PackWaresAreSoldToTheGameServerOnly)
{
    struct Case {
        ShopKind kind;
        uint16_t id;
    };
    // One ware of each kind from the registry the rig installed.
    for (const Case& c : {Case{shop_item, pack_hat}, Case{shop_weapon, pack_gun},
                          Case{shop_force, pack_crew}}) {
        SCOPED_TRACE(c.id);
        clear();
        s.sell_item(c.kind, c.id);
        settle();
        EXPECT_EQ(standin.count("/v1/shop/sell"), 0u);
        // No result is queued yet: the outcome of such a sale is the game server's to tell.
        EXPECT_TRUE(s.service_results.empty());
        ASSERT_EQ(rig.server.received.size(), 1u);
        EXPECT_EQ(rig.server.received[0], request_message(Op::sell, c.id, c.kind, ""));
    }
    // An id in a pack range that no pack holds is the service's.
    clear();
    // What decides is whether a pack holds the ware, not the range its id lies in. 0xC0FF is sent
    // as its decimal text, 49407.
    s.sell_item(shop_item, 0xC0FF);
    settle();
    EXPECT_EQ(last_body("/v1/shop/sell"), R"({"ware":2,"item":"49407"})");
    EXPECT_TRUE(rig.server.received.empty());
}

TEST_F(ShopServices, TheSprayChangesAtOnceAndStaysAfterARefusal)
{
    s.carried_spray = 2;
    standin.route("POST", "/v1/spray", answer(R"({"error":"You do not own it."})", 403));
    s.set_spray(9);
    // Checked before settle(), so no reply can have arrived: the change does not wait for the
    // service.
    EXPECT_EQ(s.carried_spray, 9);
    settle();
    // The refusal is reported below but does not bring back the earlier spray 2.
    EXPECT_EQ(s.carried_spray, 9);
    ASSERT_EQ(s.service_results.size(), 1u);
    EXPECT_EQ(s.service_results[0], (ServiceReply{1, false, 0xFFFF, "You do not own it."}));
}

// [SECTION] The service's shop

TEST_F(ShopServices, TheServiceShopIsFetchedAtMostOnceAMinute)
{
    ShopConfig central = ShopConfig::defaults();
    central.normalise();
    central.marquee = "Central sale";
    central.capsules = {capsule(5)};
    standin.set_central_shop(shop_config_to_json(central));
    struct Case {
        double at;
        size_t asked;
        const char* marquee; // null: no service shop
    };
    // The first ask comes at time 0, so a shop never asked for must not be taken for one asked for
    // at 0. At 59 the minute is not over, at 61 it is, and at 100 only 39 seconds have passed
    // since the second ask.
    const std::vector<Case> cases = {
        {0.0, 1, "Central sale"},
        {59.0, 1, "Central sale"},
        {61.0, 2, "Central sale"},
        {100.0, 2, "Central sale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // The session's clock is set by hand, so a minute passes without any waiting.
        s.now = c.at;
        s.refresh_qu_shop();
        // Waits for the reply, so that the count and the shop are read after the request has
        // ended.
        s.quas.drain(5.0);
        EXPECT_EQ(standin.count("/v1/qushop"), c.asked);
        ASSERT_TRUE(s.service_shop);
        EXPECT_EQ(s.service_shop->marquee, c.marquee);
    }
    // A failed fetch, or a config that is no object, keeps the old shop; the
    // next waits the minute all the same.
    standin.set_fault("/v1/qushop", {.status = 503, .body = "{}", .times = 1});
    // 69 seconds after the ask at 61, so this one goes out and meets the 503.
    s.now = 130.0;
    s.refresh_qu_shop();
    s.quas.drain(5.0);
    standin.route("GET", "/v1/qushop", answer(R"({"config":[1]})"));
    // Only 20 seconds after the failed ask at 130, so nothing is sent: a failure uses up the
    // minute just as a good answer does.
    s.now = 150.0;
    s.refresh_qu_shop();
    // 61 seconds after 130: the fourth request, which gets the config that is an array.
    s.now = 191.0;
    s.refresh_qu_shop();
    s.quas.drain(5.0);
    // The asks at 0, 61, 130 and 191.
    EXPECT_EQ(standin.count("/v1/qushop"), 4u);
    ASSERT_TRUE(s.service_shop);
    EXPECT_EQ(s.service_shop->marquee, "Central sale");
    // The time of asking moves on even though the answer could not be used.
    EXPECT_EQ(s.service_shop_asked_at, 191.0);

    // Signed out, nothing is asked.
    s.signed_in = false;
    // The minute is long over, so only being signed out can hold the request back.
    s.now = 1000.0;
    s.refresh_qu_shop();
    EXPECT_EQ(standin.count("/v1/qushop"), 4u);
}

TEST_F(ShopServices, CapsulesAndBagsOnOfferFollowTheTierAndTheServiceShop)
{
    // Low and high capsule ids behave differently: the server's 1500 is on offer at every tier,
    // its 7 only on an Official server and only while there is no service shop. From the service
    // shop the low 5 is taken and the high 1600 left out.
    ShopConfig server = ShopConfig::defaults();
    server.capsules = {capsule(7), capsule(1500)};
    ShopCapsule server_bag = capsule(40);
    server.bags = {server_bag};
    s.server_shop = server;
    ShopConfig central;
    central.capsules = {capsule(5), capsule(1600)};
    central.bags = {capsule(41)};

    // Two helpers, because capsule_list() gives pointers and duffle_bags() gives the capsules
    // themselves.
    auto ids = [](const std::vector<const ShopCapsule*>& list) {
        std::vector<uint16_t> out;
        for (const ShopCapsule* c : list)
            out.push_back(c->id);
        return out;
    };
    auto bag_ids = [](const std::vector<ShopCapsule>& list) {
        std::vector<uint16_t> out;
        for (const ShopCapsule& c : list)
            out.push_back(c.id);
        return out;
    };
    struct Case {
        const char* what;
        uint8_t tier;
        bool service_shop;
        std::vector<uint16_t> capsules;
        std::vector<uint16_t> bags;
    };
    // With a service shop, its low capsules and its bags take the place of the server's, even on
    // an Official server: 7 gives way to 5 and bag 40 to 41, while 1500 stays. Without one, a
    // server below Official offers no bags at all.
    const std::vector<Case> cases = {
        {"Unverified, no service shop", 0, false, {1500}, {}},
        {"Verified, no service shop", 1, false, {1500}, {}},
        {"Official, no service shop", 2, false, {7, 1500}, {40}},
        {"Verified with a service shop", 1, true, {5, 1500}, {41}},
        {"Official with a service shop", 2, true, {5, 1500}, {41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.server_info->tier = c.tier;
        if (c.service_shop)
            s.service_shop = central;
        else
            s.service_shop.reset();
        EXPECT_EQ(ids(s.capsule_list()), c.capsules);
        EXPECT_EQ(bag_ids(s.duffle_bags()), c.bags);
        // The lookups by id have to agree with the lists: what is shown in the machine can also be
        // found to be turned.
        for (uint16_t id : c.capsules) {
            ASSERT_NE(s.capsule_by_id(id), nullptr);
            EXPECT_EQ(s.capsule_by_id(id)->id, id);
        }
        for (uint16_t id : c.bags)
            EXPECT_NE(s.duffle_bag_by_id(id), nullptr);
    }
    // Capsule 1600 of the service shop and 7 of a Verified server are not
    // in the machine.
    s.server_info->tier = 1;
    s.service_shop = central;
    EXPECT_EQ(s.capsule_by_id(1600), nullptr);
    EXPECT_EQ(s.capsule_by_id(7), nullptr);
    EXPECT_EQ(s.duffle_bag_by_id(40), nullptr);
    // Not on a server, without a service shop: no bags.
    s.service_shop.reset();
    // Without the server's identity there is no tier to go by, so the server's own bag 40 is not
    // offered although server_shop is still set.
    s.server_info.reset();
    EXPECT_TRUE(s.duffle_bags().empty());
}

// [SECTION] Capsules and bags

TEST_F(ShopServices, TurningACapsuleGoesWhereItBelongs)
{
    ShopConfig server = ShopConfig::defaults();
    // Three coins, which the approval below asks for as amount 3 in currency 1; purchases in SP
    // use currency 0.
    server.capsules = {capsule(1500, 3)};
    s.server_shop = server;
    struct Case {
        const char* what;
        std::function<void(Session&)> call;
        std::function<void()> before; // may be null
        std::vector<PrizeReply> prizes;
        const char* approval_body; // null: none asked
        bool request_sent;
    };
    PrizeReply hundred;
    hundred.id = 5;
    hundred.ok = true;
    hundred.prize = {prize_sp, 0, 0, 100, 100, 1};
    hundred.text = "100 SP";
    // The service's answer of that prize.
    const char* hundred_reply =
        R"({"ok":true,"text":"100 SP","prize":{"kind":3,"item":0,"days":0,"lo":100,"hi":100,"weight":1}})";
    // The service's answer has no id in it, so the id of the result is the one the player asked
    // for: the same answer gives 5 for the capsule and 41 for the bag.
    PrizeReply bag = hundred;
    bag.id = 41;
    const std::vector<Case> cases = {
        {"a service capsule", [](Session& x) { x.turn_capsule(5); },
         [&] { standin.route("POST", "/v1/shop/capsule", answer(hundred_reply)); }, {hundred},
         nullptr, false},
        {"a duffle bag", [](Session& x) { x.open_bag(41); },
         [&] { standin.route("POST", "/v1/shop/bag/open", answer(hundred_reply)); }, {bag}, nullptr,
         false},
        {"a server capsule not in the machine", [](Session& x) { x.turn_capsule(1501); }, nullptr,
         {{1501, false, PrizeReply::default_prize(), "That capsule is not in the machine."}},
         nullptr, false},
        {"a server capsule", [](Session& x) { x.turn_capsule(1500); }, nullptr, {},
         R"({"kind":"custom_capsule","item":"capsule:1500","days":0,"server":7,"amount":3,"currency":1})",
         true},
        {"a server capsule refused", [](Session& x) { x.turn_capsule(1500); },
         [&] { standin.route("POST", "/v1/approval", answer(R"({"error":"No coins."})", 402)); },
         {{1500, false, PrizeReply::default_prize(), "No coins."}},
         R"({"kind":"custom_capsule","item":"capsule:1500","days":0,"server":7,"amount":3,"currency":1})",
         false},
        {"a service capsule when the service is down", [](Session& x) { x.turn_capsule(5); },
         [&] { standin.set_fault("/v1/shop/capsule", {.status = 503, .body = "{}", .times = 1}); },
         {{5, false, PrizeReply::default_prize(), down_text}}, nullptr, false},
        {"a bag refused", [](Session& x) { x.open_bag(41); },
         [&] {
             // A refusal may still carry a prize, which is passed on as it is, with the members
             // left out read as 0. The default prize is for failures that bring none.
             standin.route("POST", "/v1/shop/bag/open",
                           answer(R"({"ok":false,"text":"Empty.","prize":{"kind":2,"weight":0}})"));
         },
         {{41, false, {prize_spray, 0, 0, 0, 0, 0}, "Empty."}}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        if (c.before) c.before();
        c.call(s);
        settle();
        ASSERT_EQ(s.capsule_results.size(), c.prizes.size());
        for (size_t i = 0; i < c.prizes.size(); ++i)
            EXPECT_EQ(s.capsule_results[i], c.prizes[i]);
        // last_body() gives an empty string when nothing was sent, so the empty text means that no
        // approval was asked for.
        EXPECT_EQ(last_body("/v1/approval"), c.approval_body ? c.approval_body : "");
        if (c.request_sent) {
            ASSERT_EQ(rig.server.received.size(), 1u);
            proto::Request sent;
            ASSERT_TRUE(proto::decode_request(rig.server.received[0], sent));
            EXPECT_EQ(sent.op, uint8_t(Op::capsule));
            EXPECT_EQ(sent.item, 1500);
            EXPECT_EQ(sent.kind, 0);
            EXPECT_EQ(sent.match, 0u);
            // Tests for a prefix: rfind from position 0 can match only at the start. 77 is the id
            // of the account signed in.
            EXPECT_EQ(sent.approval.rfind("ap-77-", 0), 0u) << sent.approval;
        } else {
            EXPECT_TRUE(rig.server.received.empty());
        }
    }
    // Not on a server: the approval step refuses at once.
    clear();
    s.state = Session::link_up;
    s.turn_capsule(1500);
    // Read without settling: the refusal is queued before turn_capsule() returns.
    ASSERT_EQ(s.capsule_results.size(), 1u);
    EXPECT_EQ(s.capsule_results[0],
              (PrizeReply{1500, false, PrizeReply::default_prize(), "You are not on a server."}));
    EXPECT_EQ(standin.count("/v1/approval"), 0u);
    s.state = Session::joined;
}

// [SECTION] Purchases and gifts

TEST_F(ShopServices, PurchasesAreApprovedThenSentToTheGameServer)
{
    const uint16_t gun = 0;
    const std::string key = ware_key_text(shop_weapon, gun);
    // The offers are read from the session's own shop config, so the expected bodies follow the
    // default prices and need no change when those do.
    const WareListing base = s.shop_config().ware_offers(shop_weapon, gun);
    ASSERT_TRUE(base.on_sale);
    const ShopOffer first = base.offers[0];
    const WareListing pack = s.shop_config().ware_offers(shop_weapon, pack_gun);
    ASSERT_TRUE(pack.on_sale);
    const ShopOffer last_pack = pack.offers.back();
    // The index of the last offer is what the message carries; an index one higher is already
    // refused, as the case with the count shows.
    const uint8_t last_index = uint8_t(pack.offers.size() - 1);
    const std::string approved = R"({"ok":true,"approval":"AP-1"})";
    // Compared as text, so the order of the members counts too. A base weapon is named by its ware
    // number and key; a pack weapon has the kind "custom" and its key alone.
    const std::string base_body =
        eng::format(R"({"days":%u,"kind":"ware","ware":0,"item":"%s","server":7,"amount":%u,"currency":0})",
                    unsigned(first.days), key.c_str(), unsigned(first.price));

    struct Case {
        const char* what;
        std::function<void(Session&)> call;
        std::string approval_reply; // empty: the stand-in's own route is not asked
        int approval_status;
        std::string approval_body; // empty: none asked
        proto::Bytes sent;         // empty: nothing to the game server
        std::vector<proto::ShopResult> results;
    };
    // A purchase that is not for sale ends before any approval is asked. An approval that is
    // missing or no string does not stop it: the buy message goes out with an empty one. The price
    // in the message is the amount that was approved.
    const std::vector<Case> cases = {
        {"a base weapon", [&](Session& x) { x.buy(shop_weapon, gun, 0); }, approved, 200,
         base_body,
         proto::encode_buy({0, gun, 0, "AP-1", first.price}), {}},
        {"a pack weapon", [&](Session& x) { x.buy(shop_weapon, pack_gun, last_index); }, approved,
         200,
         eng::format(R"({"days":%u,"kind":"custom","item":"x:pk:gun","server":7,"amount":%u,"currency":0})",
                     unsigned(last_pack.days), unsigned(last_pack.price)),
         proto::encode_buy({0, pack_gun, last_index, "AP-1", last_pack.price}), {}},
        {"an offer index equal to the count",
         [&](Session& x) { x.buy(shop_weapon, gun, uint8_t(base.offers.size())); }, "", 0, "", {},
         {{0, "That is not for sale."}}},
        {"a ware nobody sells", [](Session& x) { x.buy(shop_item, 0xBFFF, 0); }, "", 0, "", {},
         {{0, "That is not for sale."}}},
        {"approved without an approval", [&](Session& x) { x.buy(shop_weapon, gun, 0); },
         R"({"ok":true})", 200,
         base_body,
         proto::encode_buy({0, gun, 0, "", first.price}), {}},
        {"an approval that is no string", [&](Session& x) { x.buy(shop_weapon, gun, 0); },
         R"({"approval":12})", 200,
         base_body,
         proto::encode_buy({0, gun, 0, "", first.price}), {}},
        {"refused", [&](Session& x) { x.buy(shop_weapon, gun, 0); },
         R"({"error":"You have too little SP.","code":"poor"})", 403,
         base_body,
         {}, {{0, "You have too little SP."}}},
        {"the service down", [&](Session& x) { x.buy(shop_weapon, gun, 0); }, "{}", 503,
         base_body,
         {}, {{0, down_text}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // Set for every case, so that a request made by mistake would show up as a body where none
        // is expected.
        standin.route("POST", "/v1/approval", answer(c.approval_reply, c.approval_status));
        c.call(s);
        settle();
        EXPECT_EQ(last_body("/v1/approval"), c.approval_body);
        if (c.sent.empty()) {
            EXPECT_TRUE(rig.server.received.empty());
        } else {
            ASSERT_EQ(rig.server.received.size(), 1u);
            EXPECT_EQ(rig.server.received[0], c.sent);
        }
        // An approved purchase leaves no result of its own: that comes from the game server, which
        // here only records what it receives.
        ASSERT_EQ(s.shop_results.size(), c.results.size());
        for (size_t i = 0; i < c.results.size(); ++i)
            EXPECT_EQ(s.shop_results[i], c.results[i]);
    }
}

TEST_F(ShopServices, GiftsCarryTheCleanNameAndTheDiscountedPrice)
{
    ShopConfig server = ShopConfig::defaults();
    // Half price, rounded down but never below 1: 801 SP becomes 400, and 1 SP stays 1 and does
    // not become free.
    server.gift_discount = 50;
    server.set_entry(shop_weapon, 0, true, {{0, 1}}, true);
    server.set_entry(shop_weapon, pack_gun, true, {{30, 801}}, true);
    s.server_shop = server;
    const std::string key = ware_key_text(shop_weapon, 0);
    // The line break goes first and the cut to 16 characters comes after, giving PalOneWithAName2.
    // Cutting first would lose the final 2 and leave 15.
    const std::string name = "Pal\nOneWithAName2025"; // a line break and 20 characters
    ASSERT_EQ(name.size(), 20u);
    struct Case {
        const char* what;
        uint16_t id;
        std::string body;
        uint32_t amount;
    };
    const std::vector<Case> cases = {
        {"1 SP with a discount", 0,
         R"({"days":0,"to":"PalOneWithAName2","kind":"gift","ware":0,"item":")" + key +
             R"(","server":7,"amount":1,"currency":0})",
         1},
        {"a pack weapon", pack_gun,
         R"({"days":30,"to":"PalOneWithAName2","kind":"custom_gift","item":"x:pk:gun","server":7,"amount":400,"currency":0})",
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        standin.route("POST", "/v1/approval", answer(R"({"approval":"GIFT-9"})"));
        s.send_gift(shop_weapon, c.id, 0, name);
        settle();
        EXPECT_EQ(last_body("/v1/approval"), c.body);
        ASSERT_EQ(rig.server.received.size(), 1u);
        // The game server gets the same cleaned name and the same reduced amount that the approval
        // was asked for; a difference would make the two disagree about the gift.
        EXPECT_EQ(rig.server.received[0],
                  proto::encode_send_gift({0, c.id, 0, "PalOneWithAName2", "GIFT-9", c.amount}));
        EXPECT_TRUE(s.shop_results.empty());
    }
    // An offer past the last and a refusal end as shop results.
    clear();
    // The entry has a single offer, so index 1 is the first that does not exist. It is refused
    // without asking, which is why its result is ahead of the one that waits for the service.
    s.send_gift(shop_weapon, 0, 1, "PalOne");
    standin.route("POST", "/v1/approval", answer(R"({"error":"PalOne takes no gifts."})", 403));
    s.send_gift(shop_weapon, 0, 0, "PalOne");
    settle();
    EXPECT_TRUE(rig.server.received.empty());
    ASSERT_EQ(s.shop_results.size(), 2u);
    EXPECT_EQ(s.shop_results[0], (proto::ShopResult{0, "That is not for sale."}));
    EXPECT_EQ(s.shop_results[1], (proto::ShopResult{0, "PalOne takes no gifts."}));
}

TEST_F(ShopServices, NotJoinedNothingIsAskedAndEachCallbackRunsOnce)
{
    for (Session::State state : {Session::link_up, Session::connecting, Session::none}) {
        SCOPED_TRACE(state);
        clear();
        s.state = state;
        s.buy(shop_weapon, 0, 0);
        s.send_gift(shop_weapon, 0, 0, "PalOne");
        int approved = 0, refused = 0;
        // Called directly to see both callbacks. Off a server the refusal runs inside the call, so
        // the counters can be read on the next line.
        s.approve_then(eng::json::Value(eng::json::Kind::object), 5, 0,
                       [&](const std::string&) { ++approved; },
                       [&](const std::string& text) {
                           ++refused;
                           EXPECT_EQ(text, "You are not on a server.");
                       });
        EXPECT_EQ(approved, 0);
        EXPECT_EQ(refused, 1);
        // Two, from the purchase and the gift; a direct approve_then() tells its callback alone
        // and queues nothing.
        ASSERT_EQ(s.shop_results.size(), 2u);
        for (const proto::ShopResult& r : s.shop_results)
            EXPECT_EQ(r, (proto::ShopResult{0, "You are not on a server."}));
    }
    // Joined without the server's identity.
    s.state = Session::joined;
    // Being joined is not enough: the approval names the server by its id, so without the identity
    // the purchase is refused in the same words.
    s.server_info.reset();
    clear();
    s.buy(shop_weapon, 0, 0);
    ASSERT_EQ(s.shop_results.size(), 1u);
    EXPECT_EQ(s.shop_results[0].text, "You are not on a server.");
    settle();
    EXPECT_EQ(standin.count("/v1/approval"), 0u);

    // Joined: exactly one of the two runs, with the reply.
    s.server_info = proto::ServerInfo{};
    s.server_info->id = 7;
    // The callbacks hold these by reference and run only when the reply arrives, so they have to
    // live until settle() has returned.
    int approved = 0, refused = 0;
    std::string approval;
    s.approve_then(eng::json::Value(eng::json::Kind::object), 5, 1,
                   [&](const std::string& text) {
                       ++approved;
                       approval = text;
                   },
                   [&](const std::string&) { ++refused; });
    // Neither callback may run before the service has answered.
    EXPECT_EQ(approved + refused, 0);
    settle();
    EXPECT_EQ(approved, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(approval.rfind("ap-77-", 0), 0u) << approval;
    // The object passed in was empty, so this shows what the approval step adds by itself, after
    // whatever members the caller had put in: server, amount and currency.
    EXPECT_EQ(last_body("/v1/approval"), R"({"server":7,"amount":5,"currency":1})");
}

} // namespace
