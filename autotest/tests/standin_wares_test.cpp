// The stand-in service's account record as the shop and wear scenarios lean
// on it, over real HTTP: the staff edits of SP, coins, weapons and wear with
// their refusals; a sale a game server settles giving the ware;
// mending, selling back, coins, horror items and duffle bags changing the
// record and the SP; an official server's shop becoming the service's.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "eng/http.h"
#include "eng/json.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/shop.h"
#include "game/rules/weapons.h"
#include "game/service/self_test_fixture.h"
#include "game/service/account_documents.h"
#include "game/service/shop_documents.h"
#include "game/service/signing.h"
#include "game/tests/standin_requests.h"
#include "tests/quas_standin/standin.h"

namespace {

using eng::json::Value;
using standintest::json_of;

constexpr uint64_t staff_id = 3001;
constexpr const char* staff_token = "gm-token";
constexpr const char* player_token = "standin-token"; // Tester, 1001, no role

struct Reply {
    int status = 0;
    Value json;
};

// The server number and the key belong together: a signature is made with both. The number is 0
// until the running service has registered the key.
struct StandinWares : testing::Test {
    tlntest::QuasStandin standin;
    tln::KeyPair key = tln::KeyPair::generate();
    uint64_t server = 0;

    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        server = standin.register_server(key);
        tlntest::StandinAccount staff{staff_id, "Marshal", 0, 0, 2, 1, 0};
        standin.add_account(staff_token, staff);
    }

    // The headers carry who is asking, either a token or a signature, and are taken by value so
    // the content type can be added to them here.
    Reply send(const std::string& method, const std::string& path, const std::string& body,
               eng::net::HttpHeaders headers)
    {
        eng::net::HttpRequest request;
        request.method = method;
        request.url = standin.base() + path;
        request.body = body;
        request.headers = std::move(headers);
        request.headers.push_back({"Content-Type", "application/json"});
        const eng::net::HttpResponse response = eng::net::http_request(request);
        Reply reply;
        reply.status = response.status;
        eng::json::parse(response.body, reply.json);
        return reply;
    }
    // Speaks as a signed-in account, the staff one unless another token is given.
    Reply post(const std::string& path, const std::string& body, const char* token = staff_token)
    {
        return send("POST", path, body, {{"Authorization", std::string("Bearer ") + token}});
    }
    // Speaks as the registered game server. The signature covers the path and body, so both go out
    // exactly as they were signed, and the time is read anew for each request.
    Reply server_post(const std::string& path, const std::string& body)
    {
        return send("POST", path, body,
                    tln::sign_request(server, key, "POST", uint64_t(std::time(nullptr)), path,
                                      body));
    }
    // Without the last two arguments the staff edit their own account. The target account and the
    // token that asks are separate, so a test can edit another's account or try without the right.
    Reply edit(const char* field, uint64_t value, const std::string& text,
               uint64_t account = staff_id, const char* token = staff_token)
    {
        Value body(eng::json::Kind::object);
        // The account is named as text, its number after a hash sign, for example #1001.
        body["account"] = "#" + std::to_string(account);
        body["field"] = field;
        body["value"] = value;
        body["text"] = text;
        return post("/v1/staff/edit", body.dump(), token);
    }
    // The profile a game server reads.
    Value profile(uint64_t account = staff_id)
    {
        // Signed by the server, so the profile of another account can be read without having its
        // token.
        return server_post("/v1/server/profile", "{\"account\":" + std::to_string(account) + "}")
            .json;
    }
    // The record's entry for a gun, looked up by item code. Readers pass a default that differs
    // from the value they expect, so a gun that is not there fails the check.
    Value weapon(const std::string& code, uint64_t account = staff_id)
    {
        return profile(account).find("record").find("weapons").find(code);
    }
    // A sale of one of the game's own wares, approved by the buyer and
    // settled by the game server.
    Reply sell(uint32_t kind, const std::string& item, uint32_t days, uint32_t price,
               uint64_t account = staff_id, const char* token = staff_token, uint32_t currency = 0)
    {
        // The buyer approves an amount in a currency, and the server then names that approval in
        // the sale with the same amount and currency.
        Value ask(eng::json::Kind::object);
        ask["amount"] = price;
        ask["currency"] = currency;
        // The status of the approval is not looked at here; the tests judge the reply to the sale.
        const std::string approval =
            post("/v1/approval", ask.dump(), token).json.find("approval").as_string();
        Value sale(eng::json::Kind::object);
        sale["account"] = account;
        sale["approval"] = approval;
        sale["amount"] = price;
        sale["currency"] = currency;
        sale["days"] = days;
        sale["kind"] = "ware";
        sale["ware"] = kind;
        sale["item"] = item;
        return server_post("/v1/server/sale", sale.dump());
    }
};

// A code the game does not know fails the test but does not end it, so an empty weapon is returned
// in place of a null dereference. It is static because the caller keeps a reference to it.
const tln::WeaponInfo& named(const char* code)
{
    const tln::WeaponInfo* weapon = tln::weapon_by_code(code);
    EXPECT_NE(weapon, nullptr) << code;
    static const tln::WeaponInfo none;
    return weapon ? *weapon : none;
}

// The rows run in order on one record and lean on each other: the gun must be granted before its
// wear is set, the row past 100 expects the 0 left by the row before it, and the second gun has to
// survive the removal of the first.
TEST_F(StandinWares, StaffEditsChangeTheRecordOrSayWhyNot)
{
    const std::string k2 = named("k2").item_code;
    const std::string mp5 = named("mp5").item_code;
    ASSERT_FALSE(k2.empty());
    // Read before the edits, so an expiry of whole days set later cannot lie below now plus those
    // days.
    const uint64_t now = uint64_t(std::time(nullptr));
    struct Case {
        const char* what;
        const char* field;
        uint64_t value;
        std::string text;
        int status;
        const char* code; // the refusal's, or null
        std::function<void(const Value& record, const Value& profile)> then;
    };
    const std::vector<Case> cases = {
        {"SP set", "sp", 5000000, "", 200, nullptr,
         [](const Value&, const Value& p) { EXPECT_EQ(p.find("sp").as_uint(0), 5000000u); }},
        {"coins set", "coins", 40, "", 200, nullptr,
         [](const Value&, const Value& p) { EXPECT_EQ(p.find("coins").as_uint(0), 40u); }},
        {"a gun for good", "grant_weapon", 0, k2, 200, nullptr,
         [&](const Value& r, const Value&) {
             // An expiry of 0 means held for good. The default of 1 tells that apart from a gun
             // that is missing.
             EXPECT_EQ(r.find("weapons").find(k2).find("exp").as_uint(1), 0u);
             EXPECT_EQ(r.find("weapons").find(k2).find("dur").as_uint(0), 100u);
         }},
        {"a gun for 7 days", "grant_weapon", 7, mp5, 200, nullptr,
         [&](const Value& r, const Value&) {
             const uint64_t exp = r.find("weapons").find(mp5).find("exp").as_uint(0);
             EXPECT_GE(exp, now + 7 * 86400);
             // Seven days are 604800 seconds. The 5 seconds on top allow for the time that passes
             // between reading the clock and the edit.
             EXPECT_LE(exp, now + 7 * 86400 + 5);
         }},
        {"wear set", "durability", 14, k2, 200, nullptr,
         [&](const Value& r, const Value&) {
             EXPECT_EQ(r.find("weapons").find(k2).find("dur").as_uint(0), 14u);
         }},
        {"wear down to nothing", "durability", 0, k2, 200, nullptr,
         [&](const Value& r, const Value&) {
             // A gun worn to 0 stays in the record.
             EXPECT_EQ(r.find("weapons").find(k2).find("dur").as_uint(100), 0u);
         }},
        {"wear past 100", "durability", 101, k2, 400, "bad_value",
         [&](const Value& r, const Value&) {
             // Still the 0 from the row before: a value past the bound is refused as a whole and
             // not cut down to 100.
             EXPECT_EQ(r.find("weapons").find(k2).find("dur").as_uint(100), 0u);
         }},
        {"wear of a gun not held", "durability", 50, named("g36c").item_code, 404, "not_owned",
         nullptr},
        {"a weapon nobody has", "grant_weapon", 0, "ZZ999", 404, "no_weapon", nullptr},
        {"a weapon named by its code, not its item code", "grant_weapon", 0, "k2", 404,
         "no_weapon", nullptr},
        {"a gun taken", "revoke_weapon", 0, k2, 200, nullptr,
         [&](const Value& r, const Value&) { EXPECT_FALSE(r.find("weapons").has(k2)); }},
        {"a gun taken twice", "revoke_weapon", 0, k2, 200, nullptr,
         [&](const Value& r, const Value&) { EXPECT_TRUE(r.find("weapons").has(mp5)); }},
        {"a field the stand-in does not keep", "rank", 3, "", 400, "bad_field", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = edit(c.field, c.value, c.text);
        EXPECT_EQ(reply.status, c.status) << reply.json.dump();
        if (c.code) {
            EXPECT_EQ(reply.json.find("code").as_string(), c.code);
        } else {
            // Staff editing themselves are sent their own profile.
            EXPECT_EQ(reply.json.find("me").find("id").as_uint(0), staff_id);
        }
        // Read again after each row, the refused ones too, so a row can check that nothing
        // changed.
        const Value p = profile();
        if (c.then) c.then(p.find("record"), p);
    }
}

TEST_F(StandinWares, OnlyGameMastersEditAndAnEditOfAnotherCarriesNoProfile)
{
    // The account asked about is the player's own, and the edit is still refused: it takes the
    // role and not ownership.
    const Reply player = edit("sp", 99, "", 1001, player_token);
    EXPECT_EQ(player.status, 403);
    EXPECT_EQ(player.json.find("code").as_string(), "no_right");
    EXPECT_EQ(profile(1001).find("sp").as_uint(1), 0u);

    const Reply other = edit("sp", 99, "", 1001);
    EXPECT_EQ(other.status, 200);
    // The profile is sent along when staff edit themselves; for another's account the reply must
    // leave it out.
    EXPECT_FALSE(other.json.has("me"));
    // The same edit that the player was refused, now stored, so the refusal was about the right
    // and not the value.
    EXPECT_EQ(profile(1001).find("sp").as_uint(0), 99u);

    EXPECT_EQ(edit("sp", 1, "", 424242).status, 404);
}

TEST_F(StandinWares, ASettledSaleGivesTheWareForItsDays)
{
    const tln::WeaponInfo& k2 = named("k2");
    ASSERT_EQ(edit("sp", 100000, "").status, 200);
    const uint64_t now = uint64_t(std::time(nullptr));
    // Rented for 7 days, then bought for good; a spray bought is carried.
    ASSERT_EQ(sell(tln::shop_weapon, k2.item_code, 7, 1000).status, 200);
    // Fetched once and compared with both bounds, so the two checks speak of the same reading.
    const uint64_t rented = weapon(k2.item_code).find("exp").as_uint(0);
    EXPECT_GE(rented, now + 7 * 86400);
    EXPECT_LE(rented, now + 7 * 86400 + 5);
    ASSERT_EQ(sell(tln::shop_weapon, k2.item_code, 0, 2000).status, 200);
    // A sale of 0 days is one for good, and it replaces the end date of the rental still running.
    EXPECT_EQ(weapon(k2.item_code).find("exp").as_uint(1), 0u);
    // A rental of a gun held for good leaves it for good.
    ASSERT_EQ(sell(tln::shop_weapon, k2.item_code, 30, 500).status, 200);
    EXPECT_EQ(weapon(k2.item_code).find("exp").as_uint(1), 0u);
    ASSERT_EQ(sell(tln::shop_spray, "3", 30, 700).status, 200);
    const Value record = profile().find("record");
    // The spray being carried is kept apart from the list of those held. Buying one changes both.
    EXPECT_EQ(record.find("spray").as_uint(0), 3u);
    ASSERT_EQ(record.find("sprays").items.size(), 1u);
    EXPECT_EQ(record.find("sprays").at(0).find("id").as_uint(0), 3u);
    // 100000 less the four prices leaves 95800. The rental of the gun already held for good is
    // charged as well, though it does not change the expiry.
    EXPECT_EQ(profile().find("sp").as_uint(0), 100000u - 1000 - 2000 - 500 - 700);
    // A ware the record cannot take is refused and costs nothing.
    const uint32_t sp = uint32_t(profile().find("sp").as_uint(0));
    // A weapon code, a spray number and a force number that the record cannot take, each offered
    // at a price the buyer could easily pay, so the refusal is not about SP.
    for (const auto& [kind, item] : std::vector<std::pair<uint32_t, std::string>>{
             {tln::shop_weapon, "ZZ999"}, {tln::shop_spray, "999"}, {tln::shop_force, "200"}}) {
        SCOPED_TRACE(item);
        const Reply refused = sell(kind, item, 0, 10);
        EXPECT_EQ(refused.status, 409);
        EXPECT_EQ(refused.json.find("code").as_string(), "not_kept");
    }
    EXPECT_FALSE(profile().find("record").find("weapons").has("ZZ999"));
    // Three refusals at 10 SP each would have cost 30 had any been charged before the ware was
    // looked at.
    EXPECT_EQ(profile().find("sp").as_uint(0), sp);
}

// A buyer short of the price, in SP or in coins, is refused before anything
// is charged or given; one with exactly the price buys.
TEST_F(StandinWares, ASaleTheBuyerCannotPayForIsRefusedAndGivesNothing)
{
    const std::string k2 = named("k2").item_code;
    struct Case {
        const char* what;
        uint32_t currency, sp, coins, price;
        int status;
        const char* code;
    };
    // The rows lie on both sides of the bound: 999 SP against a price of 1000 is refused, 1000
    // buys. In the rows priced in coins there is plenty of SP, so paying from the wrong balance
    // would show.
    const Case cases[] = {
        {"SP short by one", 0, 999, 50, 1000, 409, "no_sp"},
        {"no SP at all", 0, 0, 50, 1000, 409, "no_sp"},
        {"coins short by one", 1, 5000, 9, 10, 409, "no_coins"},
        {"SP exactly the price", 0, 1000, 50, 1000, 200, nullptr},
        {"coins exactly the price", 1, 5000, 10, 10, 200, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without the gun. Taking away a gun that is not held is accepted, so this
        // also works in the first row and after a refused sale.
        ASSERT_EQ(edit("revoke_weapon", 0, k2).status, 200);
        ASSERT_EQ(edit("sp", c.sp, "").status, 200);
        ASSERT_EQ(edit("coins", c.coins, "").status, 200);
        const Reply reply = sell(tln::shop_weapon, k2, 7, c.price, staff_id, staff_token, c.currency);
        EXPECT_EQ(reply.status, c.status) << reply.json.dump();
        const Value p = profile();
        if (c.code) {
            EXPECT_EQ(reply.json.find("code").as_string(), c.code);
            // The player must be told that the sale did not happen, so the wording is checked as
            // well as the code.
            EXPECT_NE(reply.json.find("error").as_string().find("nothing was bought"),
                      std::string::npos);
            EXPECT_FALSE(p.find("record").find("weapons").has(k2));
            EXPECT_EQ(p.find("sp").as_uint(0), c.sp);
            EXPECT_EQ(p.find("coins").as_uint(0), c.coins);
        } else {
            EXPECT_TRUE(p.find("record").find("weapons").has(k2));
            // The balance the price was in ends at exactly 0, and the other stays as the row set
            // it.
            EXPECT_EQ(p.find("sp").as_uint(0), c.currency == 0 ? 0u : c.sp);
            EXPECT_EQ(p.find("coins").as_uint(0), c.currency == 1 ? 0u : c.coins);
        }
    }
}

// A force, an item or a spray sold back leaves the record for 30% of its
// price for good; one not held is refused and pays nothing.
TEST_F(StandinWares, SellingBackAForceAnItemOrASprayTakesItAndPaysWhatTheClientShows)
{
    const tln::ForceInfo* delta = tln::force_by_code("delta");
    ASSERT_NE(delta, nullptr);
    // No shop has been put up in this test, so the expected prices come from the game's default
    // shop, brought into the same normal form.
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    shop.normalise();
    ASSERT_EQ(edit("sp", 100000, "").status, 200);
    // Bought for 1000, a figure that plays no part in what is paid back: that follows the shop's
    // permanent price.
    ASSERT_EQ(sell(tln::shop_force, std::to_string(delta->id), 0, 1000).status, 200);
    ASSERT_EQ(sell(tln::shop_spray, "3", 0, 1000).status, 200);
    ASSERT_EQ(profile().find("record").find("spray").as_uint(0), 3u);
    struct Case {
        uint32_t kind;
        std::string item;
        std::function<bool(const Value& record)> held;
    };
    const std::string force_id = std::to_string(delta->id);
    // Forces are kept as an object keyed by number and sprays as a list, so each row brings its
    // own way of telling whether the ware is held.
    const Case cases[] = {
        {tln::shop_force, force_id, [&](const Value& r) { return r.find("forces").has(force_id); }},
        {tln::shop_spray, "3", [](const Value& r) { return !r.find("sprays").items.empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const uint32_t before = uint32_t(profile().find("sp").as_uint(0));
        ASSERT_TRUE(c.held(profile().find("record")));
        // The payment is cut down to whole SP and not rounded: 30% of 1005 is 301.5 and pays 301.
        // Worn weapons are rounded to the nearest instead, as the mending test shows.
        const uint32_t paid = uint32_t(std::floor(shop.permanent_price(uint8_t(c.kind),
                                                                       uint16_t(std::stoi(c.item))) * 0.3));
        const std::string body = "{\"ware\":" + std::to_string(c.kind) + ",\"item\":\"" + c.item + "\"}";
        const Reply sold = post("/v1/shop/sell", body);
        EXPECT_EQ(sold.status, 200) << sold.json.dump();
        EXPECT_EQ(sold.json.find("paid").as_uint(0), paid);
        const Value p = profile();
        EXPECT_FALSE(c.held(p.find("record"))) << p.find("record").dump();
        EXPECT_EQ(p.find("sp").as_uint(0), before + paid);
        // Sold once: the second is refused and pays nothing.
        const Reply again = post("/v1/shop/sell", body);
        EXPECT_EQ(again.status, 404);
        // A weapon sold a second time is treated differently: that request is answered 200 and
        // merely pays nothing.
        EXPECT_EQ(again.json.find("code").as_string(), "not_owned");
        EXPECT_EQ(profile().find("sp").as_uint(0), before + paid);
    }
    // The spray carried went with it.
    EXPECT_EQ(profile().find("record").find("spray").as_uint(0), 0u);
    // An item the record never held, and a kind no shop has.
    for (const char* body : {R"({"ware":2,"item":"1"})", R"({"ware":7,"item":"1"})"}) {
        const Reply refused = post("/v1/shop/sell", body);
        EXPECT_EQ(refused.status, 404) << body;
        EXPECT_EQ(refused.json.find("code").as_string(), "not_owned") << body;
    }
}

TEST_F(StandinWares, AForceBoughtIsOwnedAfterARestartAndNotSoldAgain)
{
    engtest::TempFolder dir("standin-forces");
    const std::string file = dir.path + "/accounts.json";
    const tln::ForceInfo* delta = tln::force_by_code("delta");
    ASSERT_NE(delta, nullptr);
    const std::string id = std::to_string(delta->id);
    const uint64_t now = uint64_t(std::time(nullptr));
    tlntest::QuasStandin kept;
    std::string error;
    kept.set_starter_kit(true);
    // The file is set before the service starts, and the new account is created after that.
    ASSERT_TRUE(kept.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(kept.start());
    const uint64_t sid = kept.register_server(key);
    const std::string token = json_of(standintest::request(
                                          kept, "POST", "/v1/account/create",
                                          R"({"username":"buyer","password":"pw"})"))
                                  .find("token")
                                  .as_string();
    ASSERT_FALSE(token.empty());
    auto in_kept = [&](const tlntest::QuasStandin& service, const char* path, const Value& body,
                       bool signed_by_server) {
        eng::net::HttpRequest request;
        request.method = "POST";
        request.url = service.base() + path;
        request.body = body.dump();
        if (signed_by_server)
            request.headers = tln::sign_request(sid, key, "POST", uint64_t(std::time(nullptr)),
                                                path, request.body);
        else
            request.headers.push_back({"Authorization", "Bearer " + token});
        request.headers.push_back({"Content-Type", "application/json"});
        Reply reply;
        const eng::net::HttpResponse response = eng::net::http_request(request);
        reply.status = response.status;
        eng::json::parse(response.body, reply.json);
        return reply;
    };
    Value profile_ask(eng::json::Kind::object);
    // The number the test counts on for the account created above. It is not read from the reply,
    // so the profile and sale requests would miss the buyer if accounts were numbered otherwise.
    profile_ask["account"] = 5001;
    // Approves and settles one sale of the force: the approval goes out with the buyer's token,
    // the sale with the server's signature.
    auto buy = [&](uint32_t days, uint32_t price) {
        Value ask(eng::json::Kind::object);
        ask["amount"] = price;
        ask["currency"] = 0;
        Value sale(eng::json::Kind::object);
        sale["account"] = 5001;
        sale["approval"] = in_kept(kept, "/v1/approval", ask, false).json.find("approval");
        sale["amount"] = price;
        sale["currency"] = 0;
        sale["days"] = days;
        sale["kind"] = "ware";
        sale["ware"] = unsigned(tln::shop_force);
        sale["item"] = id;
        return in_kept(kept, "/v1/server/sale", sale, true);
    };
    auto sp = [&] {
        return in_kept(kept, "/v1/server/profile", profile_ask, true).json.find("sp").as_uint(0);
    };
    const uint64_t start_sp = sp();
    // The two purchases below cost 500 and 1000, so a smaller start would have them refused for
    // want of SP.
    ASSERT_GE(start_sp, 1500u);

    // Rented for 3 days, then bought for good: both are in the record the
    // game servers read.
    ASSERT_EQ(buy(3, 500).status, 200);
    const Value rented = in_kept(kept, "/v1/server/profile", profile_ask, true)
                             .json.find("record").find("forces").find(id);
    // A force's entry is the expiry itself, a plain number, where a weapon's entry is an object
    // that holds the expiry beside the wear.
    EXPECT_GE(rented.as_uint(0), now + 3 * 86400);
    EXPECT_LE(rented.as_uint(0), now + 3 * 86400 + 5);
    const Reply bought = buy(0, 1000);
    ASSERT_EQ(bought.status, 200) << bought.json.dump();
    // The kind is checked too, because 0 is a real value here and means for good.
    EXPECT_EQ(bought.json.find("me").find("record").find("forces").find(id).kind,
              eng::json::Kind::number);
    EXPECT_EQ(bought.json.find("me").find("record").find("forces").find(id).as_uint(1), 0u);
    EXPECT_EQ(sp(), start_sp - 1500);

    // Held for good: a second sale is refused and charges nothing.
    const Reply again = buy(0, 1000);
    // A force held for good cannot be bought again, unlike a gun, for which the sale is settled
    // and charged.
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.json.find("code").as_string(), "owned");
    EXPECT_NE(again.json.find("error").as_string().find("Delta Force"), std::string::npos);
    EXPECT_EQ(sp(), start_sp - 1500);
    // The first service is stopped before the second opens the same file, so the two never hold it
    // at once.
    kept.stop();

    tlntest::QuasStandin next;
    ASSERT_TRUE(next.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(next.start());
    // The same key must get the same number again: the helper signs with the number from before
    // the restart.
    ASSERT_EQ(next.register_server(key), sid);
    const Value record =
        in_kept(next, "/v1/server/profile", profile_ask, true).json.find("record");
    ASSERT_EQ(record.find("forces").find(id).kind, eng::json::Kind::number) << record.dump();
    EXPECT_EQ(record.find("forces").find(id).as_uint(1), 0u);
}

// Mending costs more the more a gun is worn, and a gun sells for less the more it is worn, both
// measured against the permanent price of the shop. The SP are followed through every step, so
// each sum builds on the one before.
TEST_F(StandinWares, MendingAndSellingBackFollowTheWearAndTheCatalogPrice)
{
    const tln::WeaponInfo& k2 = named("k2");
    const tln::WeaponInfo& g36c = named("g36c");
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    shop.normalise();
    ASSERT_EQ(edit("sp", 100000, "").status, 200);
    ASSERT_EQ(edit("grant_weapon", 0, k2.item_code).status, 200);
    ASSERT_EQ(edit("grant_weapon", 0, g36c.item_code).status, 200);
    ASSERT_EQ(edit("durability", 14, k2.item_code).status, 200);
    ASSERT_EQ(edit("durability", 62, g36c.item_code).status, 200);

    const double k2_price = shop.permanent_price(tln::shop_weapon, k2.id);
    ASSERT_GT(k2_price, 0);
    // Mending from 0 to 100 costs 15% of the price, and this gun lacks 86 points. At a price of
    // 10000 that is 1500 times 0.86, so 1290 SP. Adding 0.5 before the floor rounds to the nearest
    // whole SP.
    const uint32_t mend = uint32_t(std::floor(k2_price * 0.15 * 86 / 100.0 + 0.5));
    Reply mended = post("/v1/shop/repair", "{\"weapon\":\"" + k2.item_code + "\"}");
    EXPECT_EQ(mended.status, 200);
    EXPECT_EQ(mended.json.find("weapon").as_string(), k2.item_code);
    EXPECT_EQ(weapon(k2.item_code).find("dur").as_uint(0), 100u);
    EXPECT_EQ(profile().find("sp").as_uint(0), 100000u - mend);
    // A gun at 100 costs nothing more.
    EXPECT_EQ(post("/v1/shop/repair", "{\"weapon\":\"" + k2.item_code + "\"}").status, 200);
    // The second request is accepted, but with no points lacking the cost is 0.
    EXPECT_EQ(profile().find("sp").as_uint(0), 100000u - mend);

    const double g36c_price = shop.permanent_price(tln::shop_weapon, g36c.id);
    // A weapon sells for 30% of its price, scaled by its condition. At a price of 10000 and a
    // condition of 62 that is 3000 times 0.62, so 1860 SP.
    const uint32_t paid = uint32_t(std::floor(g36c_price * 0.3 * 62 / 100.0 + 0.5));
    Reply sold = post("/v1/shop/sell", "{\"ware\":0,\"item\":\"" + g36c.item_code + "\"}");
    EXPECT_EQ(sold.status, 200);
    EXPECT_EQ(sold.json.find("paid").as_uint(0), paid);
    EXPECT_FALSE(profile().find("record").find("weapons").has(g36c.item_code));
    EXPECT_EQ(profile().find("sp").as_uint(0), 100000u - mend + paid);
    // Selling it again pays nothing.
    EXPECT_EQ(post("/v1/shop/sell", "{\"ware\":0,\"item\":\"" + g36c.item_code + "\"}").status, 200);
    EXPECT_EQ(profile().find("sp").as_uint(0), 100000u - mend + paid);

    // Short of SP, the mending is refused and the gun stays worn.
    ASSERT_EQ(edit("durability", 0, k2.item_code).status, 200);
    ASSERT_EQ(edit("sp", 1, "").status, 200);
    const Reply poor = post("/v1/shop/repair", "{\"weapon\":\"" + k2.item_code + "\"}");
    EXPECT_EQ(poor.status, 409);
    EXPECT_EQ(poor.json.find("code").as_string(), "no_sp");
    // The default of 100 would give away a mended gun as well as one that had gone from the
    // record.
    EXPECT_EQ(weapon(k2.item_code).find("dur").as_uint(100), 0u);
}

TEST_F(StandinWares, CoinsAndHorrorItemsAreCountedWithinTheirBounds)
{
    struct Case {
        const char* path;
        const char* body;
        int status;
    };
    // Five coins at the service shop's price, and not one more.
    tln::ShopConfig shown;
    // An empty document reads as the shop's defaults, which are what a service nobody has sent a
    // shop to sells by.
    ASSERT_TRUE(tln::shop_config_from_json(Value(eng::json::Kind::object), shown));
    // Five coins leave 1 SP, so the next coin fails for want of SP and not because of a limit on
    // coins.
    ASSERT_EQ(edit("sp", 5 * shown.coin_price + 1, "").status, 200);
    // The order matters: the second row fails because the first spent the SP, and the horror
    // counts add up over the rows. The 99 bought on top of 2 are accepted while 100 at once is
    // refused, so 99 bounds a single purchase and not what may be held.
    const Case cases[] = {
        {"/v1/shop/coins", R"({"n":5})", 200},
        {"/v1/shop/coins", R"({"n":1})", 409},
        {"/v1/shop/coins", R"({"n":0})", 400},
        {"/v1/shop/coins", R"({"n":1001})", 400},
        {"/v1/shop/coins", R"({"n":-2})", 400},
        {"/v1/shop/horror", R"({"item":0,"n":2})", 200},
        {"/v1/shop/horror", R"({"item":2,"n":1})", 200},
        {"/v1/shop/horror", R"({"item":0,"n":99})", 200},
        {"/v1/shop/horror", R"({"item":0,"n":100})", 400},
        {"/v1/shop/horror", R"({"item":7,"n":1})", 404},
        {"/v1/shop/horror", R"({"n":1})", 404},
    };
    // The horror items at their prices: enough SP for those bought, and
    // for one Rescue Kit less than it costs.
    const uint32_t rebirth = tln::horror_item_info(0).price, bullet = tln::horror_item_info(2).price;
    ASSERT_GT(rebirth, 0u);
    // One SP less than this price must still be more than none, so that the refusal after the loop
    // is about being short and not about an empty balance.
    ASSERT_GT(tln::horror_item_info(1).price, 1u);
    bool horror_priced = false;
    for (const Case& c : cases) {
        // The SP for the horror items are set once, just before the first of their rows. Set
        // earlier, they would have paid for the coin that must be refused.
        if (std::string(c.path) == "/v1/shop/horror" && !horror_priced) {
            horror_priced = true;
            EXPECT_EQ(profile().find("sp").as_uint(0), 1u) << "the coins cost their price";
            // The rows accepted buy 2 and then 99 of item 0 and one of item 2. What is left is one
            // SP short of item 1.
            ASSERT_EQ(edit("sp", 101 * rebirth + bullet + tln::horror_item_info(1).price - 1, "")
                          .status,
                      200);
        }
        EXPECT_EQ(post(c.path, c.body).status, c.status) << c.path << " " << c.body;
    }
    const Reply short_of_sp = post("/v1/shop/horror", R"({"item":1,"n":1})");
    EXPECT_EQ(short_of_sp.status, 409);
    EXPECT_EQ(short_of_sp.json.find("code").as_string(), "no_sp");
    const Value p = profile();
    EXPECT_EQ(p.find("coins").as_uint(0), 5u);
    // The remainder is exact, so the rows refused with 400 or 404 cost nothing.
    EXPECT_EQ(p.find("sp").as_uint(0), tln::horror_item_info(1).price - 1);
    EXPECT_EQ(p.find("record").find("horror").at(0).as_uint(0), 101u);
    EXPECT_EQ(p.find("record").find("horror").at(2).as_uint(0), 1u);
    // Read with a default of 9, so the entry must be there and hold 0.
    EXPECT_EQ(p.find("record").find("horror").at(1).as_uint(9), 0u);
}

// Whether a prize given is one the machine lists: the same kind, ware and
// days, an amount inside the listed range.
bool listed_prize(const tln::ShopCapsule& capsule, const Value& given)
{
    for (const tln::CapsulePrize& p : capsule.prizes) {
        // The defaults for missing fields are numbers the lists here do not use, so an incomplete
        // prize matches no entry.
        if (given.find("kind").as_uint(99) != p.kind) continue;
        if (given.find("days").as_uint(99999) != p.days) continue;
        // A weapon is given by its text code and the other prizes by number, so the code is turned
        // into the weapon's number before the two are compared.
        const uint64_t item = p.kind == tln::prize_weapon
                                  ? tln::weapon_id_from_text(given.find("item").as_string())
                                  : given.find("item").as_uint(99999);
        // A listed spray numbered 0 stands for any spray, so a given one from 1 up to the spray
        // count matches. In the other cases the numbers must be equal.
        if (p.kind == tln::prize_spray && p.item == 0 ? item < 1 || item > tln::spray_count
                                                      : item != p.item)
            continue;
        const uint64_t lo = given.find("lo").as_uint(0), hi = given.find("hi").as_uint(0);
        if (p.kind == tln::prize_sp || p.kind == tln::prize_coin) {
            // The list names a range, but a prize given names the amount drawn, with both ends
            // equal. Against a listed 500 to 1500, a prize of 730 to 730 matches, while 500 to
            // 1500 itself does not.
            if (lo != hi || lo < p.lo || lo > p.hi) continue;
        }
        return true;
    }
    return false;
}

// Turns the machine many times and keeps its own tally of SP and coins beside the account's. Each
// turn must take the price, give a prize from the list, and add to the account what was won.
TEST_F(StandinWares, ACapsuleTurnTakesItsCoinsAndGivesAPrizeOfTheMachinesOwnOdds)
{
    const tln::WeaponInfo& k2 = named("k2");
    tln::ShopConfig central = tln::ShopConfig::defaults();
    tln::ShopCapsule& lucky = central.capsules.at(0);
    lucky.coins = 2;
    // One prize of each of four kinds, so that the branches of the checks below for guns, sprays,
    // SP and coins are all reached.
    lucky.prizes = {{tln::prize_weapon, k2.id, 0, 0, 0, 3},
                    {tln::prize_spray, 0, 7, 0, 0, 3},
                    {tln::prize_sp, 0, 0, 500, 1500, 3},
                    {tln::prize_coin, 0, 0, 1, 3, 3}};
    central.normalise();
    struct Shop {
        const char* what;
        std::optional<tln::ShopConfig> config; // none: the service's first, empty document
    };
    // The service's first shop has to come first: once the other has been put up, the empty
    // document is gone.
    for (const Shop& shop : {Shop{"the service's first shop", std::nullopt},
                             Shop{"a shop of its own odds", central}}) {
        SCOPED_TRACE(shop.what);
        if (shop.config) standin.set_central_shop(tln::shop_config_to_json(*shop.config));
        // The machine as the client reads it.
        const Value config =
            send("GET", "/v1/qushop", "", {{"Authorization", std::string("Bearer ") + staff_token}})
                .json.find("config");
        tln::ShopConfig shown;
        // The prizes are checked against the shop as served and parsed, not against the one sent,
        // since that is the list a player is shown.
        ASSERT_TRUE(tln::shop_config_from_json(config, shown));
        ASSERT_FALSE(shown.capsules.empty());
        const tln::ShopCapsule capsule = shown.capsules.front();
        const std::string turn = "{\"id\":" + std::to_string(capsule.id) + "}";
        constexpr uint32_t turns = 120;
        // Enough for every turn and one coin less than a further one. At 2 coins a turn that is
        // 241, of which 120 turns take 240. Coins won on the way come on top.
        ASSERT_EQ(edit("coins", turns * capsule.coins + capsule.coins - 1, "").status, 200);
        ASSERT_EQ(edit("sp", 1000, "").status, 200);
        uint64_t sp = 1000, coins = turns * capsule.coins + capsule.coins - 1;
        std::set<uint64_t> kinds;
        for (uint32_t i = 0; i < turns; ++i) {
            const Reply turned = post("/v1/shop/capsule", turn);
            // Fatal, because after a failed turn the tally would no longer fit and each later turn
            // would fail with it.
            ASSERT_EQ(turned.status, 200) << turned.json.dump();
            const Value& prize = turned.json.find("prize");
            ASSERT_TRUE(listed_prize(capsule, prize)) << prize.dump();
            // The sentence the service sends must be the one the game's own code builds from the
            // same reply.
            EXPECT_EQ(turned.json.find("text").as_string(),
                      tln::PrizeReply::from_json(turned.json, capsule.id).text);
            kinds.insert(prize.find("kind").as_uint(99));
            // The price is taken first and any coins won are added after: with 241 coins, a turn
            // for 2 that wins 3 ends at 242.
            coins -= capsule.coins;
            const uint64_t kind = prize.find("kind").as_uint(99);
            if (kind == tln::prize_sp) sp += prize.find("lo").as_uint(0);
            if (kind == tln::prize_coin) coins += prize.find("lo").as_uint(0);
            // What was won is the account's.
            const Value& me = turned.json.find("me");
            EXPECT_EQ(me.find("sp").as_uint(0), sp);
            ASSERT_EQ(me.find("coins").as_uint(0), coins);
            const Value& record = me.find("record");
            if (kind == tln::prize_weapon) {
                EXPECT_TRUE(record.find("weapons").has(prize.find("item").as_string()));
            }
            if (kind == tln::prize_spray) {
                // Sprays are kept as a list of entries, so the one won has to be looked for by its
                // number.
                bool held = false;
                for (const Value& s : record.find("sprays").items)
                    held = held || s.find("id").as_uint(0) == prize.find("item").as_uint(1);
                EXPECT_TRUE(held) << prize.dump();
            }
            if (kind == tln::prize_boost) {
                bool held = false;
                for (const Value& item : record.find("items").items)
                    held = held || item.find("id").as_uint(0) == prize.find("item").as_uint(1);
                EXPECT_TRUE(held) << prize.dump();
            }
        }
        // Every kind of prize the machine lists came up in these turns.
        std::set<uint64_t> listed;
        for (const tln::CapsulePrize& p : capsule.prizes) listed.insert(p.kind);
        // Equal both ways: nothing came up that is not listed, and nothing listed stayed away.
        EXPECT_EQ(kinds, listed);

        // Short of coins, or a capsule the machine does not hold: refused,
        // and nothing taken.
        ASSERT_EQ(edit("coins", capsule.coins - 1, "").status, 200);
        const Reply short_of_coins = post("/v1/shop/capsule", turn);
        EXPECT_EQ(short_of_coins.status, 409);
        EXPECT_EQ(short_of_coins.json.find("code").as_string(), "no_coins");
        EXPECT_EQ(profile().find("coins").as_uint(0), capsule.coins - 1u);
        EXPECT_EQ(post("/v1/shop/capsule", R"({"id":999})").status, 404);
        EXPECT_EQ(post("/v1/shop/capsule", R"({"id":1000})").status, 404);
        // The SP are compared with the tally of the last turn, so neither the turn refused for
        // coins nor the unknown capsules moved them.
        EXPECT_EQ(profile().find("sp").as_uint(0), sp);
    }
}

// Follows one bag from the server that puts it up, through the shop as players read it, to being
// bought, held and opened. The stages share one balance: 20000 SP, then 4000, then 4000 and the
// prize.
TEST_F(StandinWares, AnOfficialServersBagsAreSoldHeldAndOpened)
{
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    tln::ShopCapsule bag;
    bag.id = 0;
    bag.name = "Rifleman's Duffle Bag";
    bag.coins = 1;
    bag.price = 8000;
    bag.prizes = {{tln::prize_sp, 0, 0, 1000, 3000, 30}};
    shop.bags = {bag};
    Value config(eng::json::Kind::object);
    config["config"] = tln::shop_config_to_json(shop);
    ASSERT_EQ(server_post("/v1/server/qushop", config.dump()).status, 200);
    // A shop that is a list and not an object is refused. The bag is read back after this, so the
    // refusal also must not have wiped the shop before it.
    EXPECT_EQ(server_post("/v1/server/qushop", "{\"config\":[]}").status, 400);
    tln::ShopConfig served;
    ASSERT_TRUE(tln::shop_config_from_json(
        send("GET", "/v1/qushop", "", {{"Authorization", std::string("Bearer ") + staff_token}})
            .json.find("config"),
        served));
    ASSERT_EQ(served.bags.size(), 1u);
    EXPECT_EQ(served.bags[0].name, bag.name);
    // A bag numbered 0 is given a number of its own.
    const std::string id = std::to_string(served.bags[0].id);
    ASSERT_NE(id, "0");
    // Left open on purpose: each request below closes it with its own count, for example 3 and a
    // brace.
    const std::string one = "{\"id\":" + id + ",\"n\":";

    ASSERT_EQ(edit("sp", 20000, "").status, 200);
    // Three bags at 8000 cost 24000, more than the 20000 held. The purchase is refused as a whole,
    // with no bags given for the part that could be paid.
    EXPECT_EQ(post("/v1/shop/bag/buy", one + "3}").json.find("code").as_string(), "no_sp");
    EXPECT_EQ(post("/v1/shop/bag/buy", one + "0}").status, 400);
    ASSERT_EQ(post("/v1/shop/bag/buy", one + "2}").status, 200);
    Value p = profile();
    // Two bags cost 16000, so 4000 remain; the two refused requests before took nothing.
    EXPECT_EQ(p.find("sp").as_uint(0), 4000u);
    EXPECT_EQ(p.find("record").find("bags").find(id).as_uint(0), 2u);

    const Reply opened = post("/v1/shop/bag/open", "{\"id\":" + id + "}");
    ASSERT_EQ(opened.status, 200);
    // For an SP prize the low end carries the amount drawn, which must lie within the 1000 to 3000
    // of the bag and is then found in the balance.
    const uint64_t won = opened.json.find("prize").find("lo").as_uint(0);
    EXPECT_GE(won, 1000u);
    EXPECT_LE(won, 3000u);
    EXPECT_EQ(opened.json.find("prize").find("kind").as_uint(9), uint64_t(tln::prize_sp));
    p = profile();
    EXPECT_EQ(p.find("sp").as_uint(0), 4000u + won);
    EXPECT_EQ(p.find("record").find("bags").find(id).as_uint(0), 1u);
    ASSERT_EQ(post("/v1/shop/bag/open", "{\"id\":" + id + "}").status, 200);
    // When the last bag is opened its entry leaves the record; no count of 0 stays behind.
    EXPECT_FALSE(profile().find("record").find("bags").has(id));
    // A bag not held is refused and changes nothing.
    const uint64_t sp = profile().find("sp").as_uint(0);
    const Reply none = post("/v1/shop/bag/open", "{\"id\":" + id + "}");
    EXPECT_EQ(none.status, 404);
    EXPECT_FALSE(none.json.has("prize"));
    EXPECT_EQ(profile().find("sp").as_uint(0), sp);
}

TEST_F(StandinWares, TheFixtureShopSellsTheFixtureBagAndLeavesTheListingsToTheServers)
{
    // Put up on a service already running, with no server's request involved.
    standin.seed_fixture_shop();
    const Value config =
        send("GET", "/v1/qushop", "", {{"Authorization", std::string("Bearer ") + staff_token}})
            .json.find("config");
    // The listings are absent and not an empty list, so the service does not speak for the servers
    // on what they sell.
    EXPECT_FALSE(config.has("entries"));
    tln::ShopConfig served;
    ASSERT_TRUE(tln::shop_config_from_json(config, served));
    ASSERT_EQ(served.bags.size(), 1u);
    tln::ShopConfig expected;
    expected.bags = {tln::autotest::fixture_duffle_bag()};
    // Brought into normal form before comparing, as the number and other fields may be settled
    // there, and the bag served is compared whole.
    expected.normalise();
    EXPECT_EQ(served.bags[0], expected.bags[0]);
    ASSERT_EQ(served.bags[0].prizes.size(), 4u);

    // Bought and held under the number the client sees.
    ASSERT_EQ(edit("sp", 16000, "").status, 200);
    ASSERT_EQ(post("/v1/shop/bag/buy", "{\"id\":" + std::to_string(served.bags[0].id) + ",\"n\":2}")
                  .status,
              200);
    const Value p = profile();
    // The two bags take exactly the 16000 SP given. The default of 1 keeps a missing balance from
    // passing for an empty one.
    EXPECT_EQ(p.find("sp").as_uint(1), 0u);
    EXPECT_EQ(p.find("record").find("bags").find(std::to_string(served.bags[0].id)).as_uint(0), 2u);
}

} // namespace
