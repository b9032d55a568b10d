// Purchases through the central service, on a server linked to the stand-in
// service, asked for by a player on loopback: what is refused before the
// service is asked, what the service is asked, and what its answers change.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "eng/json.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/proto/content.h"
#include "game/proto/framing.h"
#include "game/proto/shop.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/wares.h"
#include "server/tests/linked_rig.h"
#include "server/tests/pack_records.h"

namespace tlns {
namespace {

using test::TestPlayer;
using tln::proto::Msg;

constexpr uint16_t pack_gun = 0x8001;
// priced_force() searches below 0x80 only, so it can never pick this force in place of one of the
// game's own.
constexpr uint8_t pack_force_id = 0x81;
constexpr int64_t day = 86400;

// Gives the lowest id from 1 to 127 that has catalog offers. Id 0 is not tried, so 0 is free to
// mean that none was found.
uint8_t priced_force()
{
    for (int id = 1; id < 0x80; ++id)
        if (!tln::catalog_offers(tln::shop_force, uint16_t(id)).empty()) return uint8_t(id);
    return 0;
}

// An id must pass both tests, being used up in one go and having a catalog offer, or a buy of its
// offer 0 could not be made. As in priced_force(), 0 means none was found.
uint16_t one_use_item()
{
    for (uint32_t id = 1; id < 0xC000; ++id)
        if (tln::is_one_use_item(uint16_t(id)) &&
            !tln::catalog_offers(tln::shop_item, uint16_t(id)).empty())
            return uint16_t(id);
    return 0;
}

class Purchases : public test::LinkedRig {
protected:
    // The order matters: the registry is in place before start(), so the server comes up with the
    // pack's wares known, and the shop entry is set on the running server afterwards.
    void SetUp() override
    {
        test::LinkedRig::SetUp();
        tln::pack::Registry r;
        tln::WeaponInfo gun = test::pack_weapon(pack_gun, "pk_gun", "x:pk:gun", tln::slot_secondary);
        // The sale-back test counts on this price: thirty percent of 1000 is the 300 it expects
        // the service to be asked for. The pack force is given no price here and is expected at 0.
        gun.price = 1000;
        r.weapons.push_back(gun);
        r.forces.push_back(test::pack_force(pack_force_id, "x:pk:crew"));
        tln::pack::install_registry(std::move(r));
        start();
        // Offers are pairs of days and price, picked by index: offer 0 is 7 days for 200, offer 1
        // has 0 days, meaning for good, for 1000. The first flag lists the ware for sale, the last
        // one lets it be given as a gift.
        server.shop.set_entry(tln::shop_weapon, pack_gun, true, {{7, 200}, {0, 1000}}, true);
        buyer = place(player, 1501, "Buyer");
        // A fatal failure in SetUp() makes gtest skip the test body, so no test runs with a null
        // buyer or account.
        ASSERT_NE(buyer, nullptr);
        account = buyer->account;
    }
    // The registry outlives the fixture, so a pack left in it would show up in the next test. It
    // is cleared after the rig is torn down, so the server has it until its end.
    void TearDown() override
    {
        test::LinkedRig::TearDown();
        tln::pack::clear_registry();
    }
    void send(const eng::net::Bytes& m)
    {
        // Without this, await_answer() could find the reply to an earlier request and pass or fail
        // on the wrong one. It also drops whatever else had arrived, so read anything you need
        // before the next send().
        player.received.clear();
        player.send(m, rig.t);
        settle();
    }
    // The service's next answer on that path.
    void answer(const char* path, int status, const std::string& body)
    {
        // One use per call: a test that makes several requests queues an answer before each one
        // that should reach the service.
        standin.set_fault(path, {.status = status,
                                 .body = body,
                                 .content_type = "application/json",
                                 .times = 1});
    }
    // Waits for an answer of that message and gives its bytes.
    eng::net::Bytes await_answer(Msg id)
    {
        // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
        // value. On a time-out the failure is recorded and empty bytes are returned, so the null
        // pointer is not followed.
        EXPECT_TRUE(rig.run_until([&] { return player.find(id) != nullptr; }));
        const eng::net::Bytes* m = player.find(id);
        return m ? *m : eng::net::Bytes{};
    }
    tln::proto::ShopResult shop_result()
    {
        tln::proto::ShopResult r;
        EXPECT_TRUE(tln::proto::decode_shop_result(await_answer(Msg::ShopResult), r));
        return r;
    }
    std::string last_body(const char* path)
    {
        const std::vector<tlntest::StandinRequest> asked = standin.requests_to(path);
        return asked.empty() ? std::string() : asked.back().body;
    }
    // The pointer leads into the account's vector, so adding, removing or clearing wares makes it
    // dangle. Look the ware up again after each request.
    const Account::PackWare* ware(const std::string& name) const
    {
        for (const Account::PackWare& w : account->pack_wares)
            if (w.name == name) return &w;
        return nullptr;
    }

    TestPlayer player;
    Peer* buyer = nullptr;
    // Taken from buyer once in SetUp(); neither pointer is owned here. Tests write through it to
    // set up what the player holds.
    Account* account = nullptr;
};

// Each request breaks one rule and has to be turned down with that rule's own sentence, or with
// silence where the kind is unknown. The counts at the end cover the whole test, so a single
// request that slipped through to the service fails it.
TEST_F(Purchases, RefusalsComeBeforeTheServiceIsAsked)
{
    // A force that the catalog does price, so that its refusal comes from the unlisted entry set
    // below and not from a lack of catalog offers.
    const uint8_t force = priced_force();
    ASSERT_NE(force, 0);
    server.shop.set_entry(tln::shop_force, force, false, {}, true);
    // Still for sale but no longer giftable, so the buy cases reach their own refusals while the
    // gift of the gun is stopped by the flag.
    server.shop.set_entry(tln::shop_weapon, pack_gun, true, {{7, 200}, {0, 1000}}, false);
    struct Case {
        const char* name;
        eng::net::Bytes message;
        const char* text; // null: no answer at all
    };
    // The case table keeps a bare pointer into this string, so it has to be a named local that
    // outlives the table.
    const std::string not_giftable = tln::ware_display_name(tln::shop_weapon, pack_gun) +
                                     " cannot be sent as a gift.";
    // A buy carries kind, id, offer index, approval and the price the player was shown. Offer 0
    // costs 200, so a quoted 150 is stale; the gun has offers 0 and 1, so index 2 is past the
    // last. The other fields of the gun's cases are right, which leaves one reason for each
    // refusal.
    const std::vector<Case> cases = {
        {"a stale price", tln::proto::encode_buy({0, pack_gun, 0, "ok", 150}),
         "The price changed: look again before you buy."},
        {"a force not listed", tln::proto::encode_buy({1, force, 0, "ok", 1}),
         "That force is not for sale."},
        {"an offer past the last", tln::proto::encode_buy({0, pack_gun, 2, "ok", 1000}),
         "That item is not for sale."},
        {"a ware nobody sells", tln::proto::encode_buy({2, 0xBFFF, 0, "ok", 1}),
         "That item is not for sale."},
        {"no approval", tln::proto::encode_buy({0, pack_gun, 1, "", 1000}),
         "Every sale needs your own approval from Quillon."},
        {"a kind past sprays", tln::proto::encode_buy({4, pack_gun, 1, "ok", 1000}), nullptr},
        {"a gift of a force not listed",
         tln::proto::encode_send_gift({1, force, 0, "Friend", "ok", 1}),
         "That item is not for sale."},
        {"a gift of what may not be given",
         tln::proto::encode_send_gift({0, pack_gun, 1, "Friend", "ok", 1000}),
         not_giftable.c_str()},
        {"a gift kind past sprays",
         tln::proto::encode_send_gift({4, pack_gun, 1, "Friend", "ok", 1000}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(c.message);
        // send() has settled once already. The second round gives a reply that should not exist
        // another chance to arrive before the inbox is checked for being empty.
        settle();
        if (c.text) {
            EXPECT_EQ(shop_result(), (tln::proto::ShopResult{0, c.text}));
        } else {
            EXPECT_TRUE(player.received.empty());
        }
    }
    // Giftable again, so the next gift gets past that check and is judged by its price.
    server.shop.set_entry(tln::shop_weapon, pack_gun, true, {{7, 200}, {0, 1000}}, true);
    // With a discount the gift no longer costs the listed 1000, so a gift quoting 1000 counts as
    // stale even though a buy at that price would match.
    server.shop.gift_discount = 10;
    send(tln::proto::encode_send_gift({0, pack_gun, 1, "Friend", "ok", 1000}));
    EXPECT_EQ(shop_result(),
              (tln::proto::ShopResult{0, "The price changed: look again before you send it."}));
    // Own capsules and sales back have theirs.
    send(tln::proto::encode_request({3, 1777, 0, 0, "ok"}));
    tln::PrizeReply capsule;
    ASSERT_TRUE(tln::proto::decode_capsule_result(await_answer(Msg::CapsuleResult), capsule));
    EXPECT_EQ(capsule.text, "That capsule is not in the machine.");
    EXPECT_FALSE(capsule.ok);
    // The reply has a prize field even when the turn is refused. It must hold the default, so a
    // refusal cannot be taken for a win.
    EXPECT_EQ(capsule.prize, tln::PrizeReply::default_prize());
    // Request 7 sells a ware back. Every purchase above was refused, so the account holds no gun
    // and the refusal is about ownership.
    send(tln::proto::encode_request({7, pack_gun, 0, 0, ""}));
    tln::ServiceReply sold;
    ASSERT_TRUE(tln::proto::decode_service_result(await_answer(Msg::ServiceResult), sold));
    EXPECT_EQ(sold, (tln::ServiceReply{7, false, pack_gun, "You do not own that here."}));

    EXPECT_EQ(standin.count("/v1/server/sale"), 0u);
    EXPECT_EQ(standin.count("/v1/server/sellback"), 0u);
}

// Days are added to whichever is later, now or the expiry held, and a ware held for good stays so.
// Each case also checks that the one entry is updated and no second one added, and that the ware
// lands in its loadout slot.
TEST_F(Purchases, APackWareBoughtLengthensWhatIsHeldAndTakesItsSlot)
{
    const int64_t now = Server::now();
    struct Case {
        const char* name;
        // Empty means the ware is not held at all, which has to be told apart from 0, held for
        // good.
        std::optional<int64_t> held; // expiry already held; 0 for good
        uint8_t offer;
        int64_t expect; // from now; 0 for good
        const char* text;
    };
    const std::string gun = tln::ware_display_name(tln::shop_weapon, pack_gun);
    // With 3 days left, 7 more give 10. With an expiry 5 days past, counting starts from now and
    // gives 7, not 2. Buying days for a gun held for good leaves its expiry at 0, though the reply
    // still names the 7 days sold.
    const std::vector<Case> cases = {
        {"new for a week", std::nullopt, 0, 7 * day, " for 7 days."},
        {"7 days onto 3 left", now + 3 * day, 0, 10 * day, " for 7 days."},
        {"7 days onto one run out", now - 5 * day, 0, 7 * day, " for 7 days."},
        {"for good", now + 3 * day, 1, 0, " for good."},
        {"days onto one held for good", 0, 0, 0, " for 7 days."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The account lives through the whole loop, so the last case's ware and slot must go
        // first, or they would pass for the result of this purchase.
        account->pack_wares.clear();
        account->pack_loadout.fill("");
        if (c.held) account->pack_wares.push_back({"x:pk:gun", uint64_t(*c.held), tln::shop_weapon});
        const uint32_t price = c.offer == 0 ? 200 : 1000;
        answer("/v1/server/sale", 200, R"({"ok":true})");
        send(tln::proto::encode_buy({0, pack_gun, c.offer, "approved", price}));
        EXPECT_EQ(shop_result(), (tln::proto::ShopResult{1, "Bought " + gun + c.text}));
        // A pack ware is named to the service by its key, with kind custom, since its number
        // belongs to the installed pack. The body is compared as a whole string, so the order of
        // the fields counts too.
        EXPECT_EQ(last_body("/v1/server/sale"),
                  eng::format(R"({"account":1501,"approval":"approved","amount":%u,"currency":0,)"
                              R"("days":%u,"kind":"custom","item":"x:pk:gun"})",
                              price, c.offer == 0 ? 7u : 0u));
        const Account::PackWare* held = ware("x:pk:gun");
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(account->pack_wares.size(), 1u);
        if (c.expect == 0) {
            // An expected 0 means for good and not now plus nothing, so it is compared exactly,
            // apart from the dated cases.
            EXPECT_EQ(held->expires, 0u);
        } else {
            // The server reads the clock itself, a little after this test did; five seconds covers
            // the gap.
            EXPECT_NEAR(double(held->expires), double(now + c.expect), 5.0);
        }
        // The gun was registered for the secondary slot, which is index 1 of the loadout.
        EXPECT_EQ(account->pack_loadout[1], "x:pk:gun");
    }
}

TEST_F(Purchases, TheGamesOwnWaresAreAskedByKeyAndAOneUseItemHasNoLength)
{
    const uint16_t item = one_use_item();
    ASSERT_NE(item, 0);
    // The price is read from the server's own listing, so the test holds whatever the catalog asks
    // for this item.
    const tln::WareListing listing = server.shop.ware_offers(tln::shop_item, item);
    ASSERT_FALSE(listing.offers.empty());
    answer("/v1/server/sale", 200, R"({"ok":true})");
    send(tln::proto::encode_buy({2, item, 0, "yes", listing.offers[0].price}));
    // The reply ends right after the name, with no length, although the offer's days are still
    // passed on in the body checked next.
    EXPECT_EQ(shop_result(),
              (tln::proto::ShopResult{1, "Bought " + tln::ware_display_name(2, item) + "."}));
    EXPECT_EQ(last_body("/v1/server/sale"),
              eng::format(R"({"account":1501,"approval":"yes","amount":%u,"currency":0,"days":%u,)"
                          R"("kind":"ware","ware":2,"item":"%u"})",
                          listing.offers[0].price, unsigned(listing.offers[0].days), unsigned(item)));
    // The game's own wares are not written to the pack wares; that list is for wares known by a
    // pack key.
    EXPECT_TRUE(account->pack_wares.empty());

    // A force joined; the gift of the same with the recipient's name cleaned.
    const uint8_t force = priced_force();
    // Offer 0 of this force has to be one for good: the words "for good" in the reply and the 0
    // days in the gift's body both rest on it.
    const uint32_t price = server.shop.ware_offers(tln::shop_force, force).offers[0].price;
    answer("/v1/server/sale", 200, R"({"ok":true})");
    send(tln::proto::encode_buy({1, force, 0, "yes", price}));
    EXPECT_EQ(shop_result(), (tln::proto::ShopResult{1, "Joined " + tln::ware_display_name(1, force) +
                                                            " for good."}));
    answer("/v1/server/sale", 200, R"({"ok":true})");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the e of "end" would become part of the escape. The control byte has to be gone from both
    // the reply and the body.
    send(tln::proto::encode_send_gift({1, force, 0, "Fri\x01" "end", "", price}));
    EXPECT_EQ(shop_result(),
              (tln::proto::ShopResult{1, "You've successfully sent the gift: " +
                                             tln::ware_display_name(1, force) + " to Friend."}));
    EXPECT_EQ(last_body("/v1/server/sale"),
              eng::format(R"({"account":1501,"approval":"","amount":%u,"currency":0,"days":0,)"
                          R"("to":"Friend","kind":"gift","ware":1,"item":"%u"})",
                          price, unsigned(force)));
}

TEST_F(Purchases, AForceHeldForGoodIsNotSoldAgainAndOneRentedIsKeptLonger)
{
    const uint8_t force = priced_force();
    ASSERT_NE(force, 0);
    const tln::WareListing listing = server.shop.ware_offers(tln::shop_force, force);
    ASSERT_FALSE(listing.offers.empty());
    const uint32_t price = listing.offers[0].price;
    const std::string name = tln::ware_display_name(tln::shop_force, force);
    account->forces = {force};
    // A force in the list without an expiry entry is held for good, so clearing this map is what
    // makes the first request a refusal.
    account->force_expiry.clear();
    send(tln::proto::encode_buy({1, force, 0, "yes", price}));
    EXPECT_EQ(shop_result(), (tln::proto::ShopResult{0, "You own " + name + " for good already."}));
    EXPECT_EQ(standin.count("/v1/server/sale"), 0u);

    // The same force now runs out in a day, which makes it rented, and the same request is sold.
    account->force_expiry[force] = uint64_t(Server::now() + day);
    answer("/v1/server/sale", 200, R"({"ok":true})");
    send(tln::proto::encode_buy({1, force, 0, "yes", price}));
    EXPECT_EQ(shop_result().result, 1);
    // The count covers the whole test, so 1 shows that just the second request got through.
    EXPECT_EQ(standin.count("/v1/server/sale"), 1u);
}

TEST_F(Purchases, AGiftOfAPackWareGoesToTheRecipientsAccount)
{
    TestPlayer other;
    Peer* friend_peer = place(other, 1502, "Friend");
    ASSERT_NE(friend_peer, nullptr);
    // The service names the recipient by account id, here 1502, the friend placed above. Its own
    // text, when it sends one, replaces the server's usual gift sentence.
    answer("/v1/server/sale", 200, R"({"ok":true,"to":1502,"text":"Sent."})");
    send(tln::proto::encode_send_gift({0, pack_gun, 0, "Friend", "ok", 200}));
    EXPECT_EQ(shop_result(), (tln::proto::ShopResult{1, "Sent."}));
    ASSERT_EQ(friend_peer->account->pack_wares.size(), 1u);
    EXPECT_EQ(friend_peer->account->pack_wares[0].name, "x:pk:gun");
    // The giver pays but holds nothing of it; the ware goes to the recipient alone.
    EXPECT_TRUE(account->pack_wares.empty());
    settle();
    EXPECT_EQ(notices(other, 1),
              std::vector<std::string>{"You received a gift on this server: " +
                                       tln::ware_display_name(0, pack_gun) + "."});
}

TEST_F(Purchases, ACapsuleDrawsByWeightAndAddsThePrize)
{
    struct Case {
        std::vector<uint16_t> weights;
        int32_t roll;
        size_t drawn;
    };
    // A roll counts in thousandths of the summed weight. Weights 3, 1, 0 sum to 4, so 700 falls at
    // 2.8, inside the first prize, while 750 falls at exactly 3 and belongs to the second. A
    // leading weight of 0 is passed over even at roll 0, and if all weights are 0 the last prize
    // is drawn.
    const std::vector<Case> cases = {
        {{3, 1, 0}, 700, 0}, {{3, 1, 0}, 750, 1}, {{3, 1, 0}, 999, 1},
        {{3, 1, 0}, 0, 0},   {{0, 0, 0}, 0, 2},   {{0, 0, 0}, 999, 2},
        {{0, 5}, 0, 1},      {{7}, 500, 0},
    };
    for (const Case& c : cases) {
        tln::ShopCapsule capsule;
        // Item numbers are the index plus one, so the item drawn tells which prize it was.
        for (size_t i = 0; i < c.weights.size(); ++i)
            capsule.prizes.push_back({tln::prize_weapon, uint16_t(i + 1), 0, 0, 0, c.weights[i]});
        server.forced_roll = c.roll;
        EXPECT_EQ(server.draw_prize(capsule).item, c.drawn + 1) << c.roll;
    }
    // Drawn at random, a prize of weight 0 never comes and an all-0 capsule
    // always gives its last.
    server.forced_roll = -1;
    tln::ShopCapsule weighted;
    weighted.prizes = {{tln::prize_weapon, 1, 0, 0, 0, 3}, {tln::prize_weapon, 2, 0, 0, 0, 1},
                       {tln::prize_weapon, 3, 0, 0, 0, 0}};
    tln::ShopCapsule flat = weighted;
    for (tln::CapsulePrize& p : flat.prizes) p.weight = 0;
    // Indexed by item number, 1 to 3; element 0 stays unused.
    size_t seen[4] = {};
    // Weights of 3 to 1 give about 3000 and 1000 hits in 4000 draws, far enough apart that chance
    // will not upset the comparisons below.
    for (int i = 0; i < 4000; ++i) {
        ++seen[server.draw_prize(weighted).item];
        EXPECT_EQ(server.draw_prize(flat).item, 3);
    }
    EXPECT_EQ(seen[3], 0u);
    EXPECT_GT(seen[1], seen[2]);
    EXPECT_GT(seen[2], 0u);

    // A turn through the service adds the pack gun and logs the draw.
    tln::ShopCapsule own;
    own.id = 1200;
    own.name = "Pack guns";
    own.coins = 2;
    // The third value is the prize's days and the last its weight. The second prize names an id
    // that the fixture's pack does not have, so the roll below is chosen to land on the first: 700
    // of 1000 on a sum of 4 is 2.8, under 3.
    own.prizes = {{tln::prize_weapon, pack_gun, 7, 0, 0, 3}, {tln::prize_weapon, 0x8002, 0, 0, 0, 1}};
    server.shop.capsules = {own};
    server.forced_roll = 700;
    answer("/v1/server/sale", 200, R"({"ok":true})");
    send(tln::proto::encode_request({3, 1200, 0, 0, "pay"}));
    tln::PrizeReply result;
    ASSERT_TRUE(tln::proto::decode_capsule_result(await_answer(Msg::CapsuleResult), result));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.id, 1200);
    EXPECT_EQ(result.prize, own.prizes[0]);
    EXPECT_EQ(result.text, tln::capsule_prize_text(own.prizes[0]));
    // The service is asked for the price of the turn, 2 coins under currency 1, and is not told
    // which prize was drawn.
    EXPECT_EQ(last_body("/v1/server/sale"),
              R"({"account":1501,"approval":"pay","amount":2,"currency":1,"kind":"custom_capsule",)"
              R"("item":"capsule:1200","days":0})");
    const Account::PackWare* held = ware("x:pk:gun");
    ASSERT_NE(held, nullptr);
    EXPECT_NEAR(double(held->expires), double(Server::now() + 7 * day), 5.0);
    // Asserted before back() is called, which is undefined on an empty list.
    ASSERT_GE(server.staff_log.items.size(), 1u);
    EXPECT_NE(server.staff_log.items.back().dump().find("capsule.draw"), std::string::npos);
}

TEST_F(Purchases, ASaleBackAsksThirtyPercentAndClearsWhatTheWareHeld)
{
    struct Case {
        uint8_t kind;
        uint16_t id;
        const char* name;
        uint32_t asked;
        uint16_t value;
    };
    // The gun costs 1000 both by its own price and by its offer for good, and thirty percent of
    // that is 300. The reply's value is the weapon's id for the gun, but 0xFFFF for a force.
    const std::vector<Case> cases = {
        {tln::shop_weapon, pack_gun, "x:pk:gun", 300, pack_gun},
        {tln::shop_force, pack_force_id, "x:pk:crew", 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ware is held twice, once for good and once with an expiry long past, and one sale
        // has to remove both entries. The third ware shows that the others are left alone.
        account->pack_wares = {{c.name, 0, tln::ShopKind(c.kind)}, {c.name, 5, tln::ShopKind(c.kind)},
                               {"x:pk:other", 0, tln::shop_weapon}};
        // The name goes into the loadout, the force and the parts whatever the ware's kind, so
        // each case shows that all three are cleared by name.
        account->pack_loadout = {"", c.name, "", "", "", ""};
        account->pack_force = c.name;
        account->pack_parts = {c.name, "x:pk:hat"};
        // The service pays a sum other than the one asked, which shows that the reply quotes what
        // was paid, with a comma between the thousands.
        answer("/v1/server/sellback", 200, R"({"ok":true,"paid":1300})");
        send(tln::proto::encode_request({7, c.id, c.kind, 0, ""}));
        tln::ServiceReply sold;
        ASSERT_TRUE(tln::proto::decode_service_result(await_answer(Msg::ServiceResult), sold));
        EXPECT_EQ(sold, (tln::ServiceReply{7, true, c.value, "Sold for 1,300 SP."}));
        EXPECT_EQ(last_body("/v1/server/sellback"),
                  eng::format(R"({"account":1501,"item":"%s","amount":%u})", c.name, c.asked));
        ASSERT_EQ(account->pack_wares.size(), 1u);
        EXPECT_EQ(account->pack_wares[0].name, "x:pk:other");
        EXPECT_EQ(account->pack_loadout[1], "");
        EXPECT_EQ(account->pack_force, "");
        // A part is taken out of its list, while a loadout slot is blanked, because there the
        // position says which slot it is.
        EXPECT_EQ(account->pack_parts, std::vector<std::string>{"x:pk:hat"});
    }
}

// Runs the four kinds of request against a failing service and checks after each round that the
// account is as it was before.
TEST_F(Purchases, WithTheServiceDownOrRefusingNothingChanges)
{
    tln::ShopCapsule own;
    own.id = 1200;
    own.prizes = {{tln::prize_weapon, pack_gun, 7, 0, 0, 3}};
    server.shop.capsules = {own};
    struct Case {
        int status;
        const char* body;
        const char* buy;
        const char* capsule;
        const char* sell;
    };
    // On a 503 the player gets the server's own sentence for what he tried, and the service's
    // "busy" is not shown. On a 403 the service's error text reaches him unchanged.
    const std::vector<Case> cases = {
        {503, R"({"error":"busy"})", "Quillon's services are down: nothing was bought.",
         "Quillon's services are down: the capsule was not turned.",
         "Quillon's services are down: nothing was sold."},
        {403, R"({"error":"Not enough SP."})", "Not enough SP.", "Not enough SP.", "Not enough SP."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The odd expiry of 77 is a marker: a purchase would move it and a sale would remove the
        // ware, so finding 77 again shows that neither took effect.
        account->pack_wares = {{"x:pk:gun", 77, tln::shop_weapon}};
        account->pack_loadout.fill("");
        answer("/v1/server/sale", c.status, c.body);
        send(tln::proto::encode_buy({0, pack_gun, 0, "ok", 200}));
        EXPECT_EQ(shop_result(), (tln::proto::ShopResult{0, c.buy}));
        answer("/v1/server/sale", c.status, c.body);
        send(tln::proto::encode_send_gift({0, pack_gun, 0, "Friend", "ok", 200}));
        // The text is not compared here because the sentence for a gift differs from the one for a
        // buy; the check after the loop covers it.
        EXPECT_EQ(shop_result().result, 0);
        answer("/v1/server/sale", c.status, c.body);
        send(tln::proto::encode_request({3, 1200, 0, 0, "ok"}));
        tln::PrizeReply turned;
        ASSERT_TRUE(tln::proto::decode_capsule_result(await_answer(Msg::CapsuleResult), turned));
        EXPECT_EQ(turned.text, c.capsule);
        EXPECT_FALSE(turned.ok);
        answer("/v1/server/sellback", c.status, c.body);
        send(tln::proto::encode_request({7, pack_gun, 0, 0, ""}));
        tln::ServiceReply sold;
        ASSERT_TRUE(tln::proto::decode_service_result(await_answer(Msg::ServiceResult), sold));
        EXPECT_EQ(sold.text, c.sell);
        EXPECT_FALSE(sold.ok);
        ASSERT_EQ(account->pack_wares.size(), 1u);
        EXPECT_EQ(account->pack_wares[0].expires, 77u);
        EXPECT_EQ(account->pack_loadout[1], "");
    }
    answer("/v1/server/sale", 503, "{}");
    send(tln::proto::encode_send_gift({0, pack_gun, 0, "Friend", "ok", 200}));
    EXPECT_EQ(shop_result().text, "Quillon's services are down: nothing was sent.");
}

} // namespace
} // namespace tlns
