// What the local service scripts/run starts tells a player of their own
// soldier (the ID card, the daily rewards), and that it keeps answering
// while one player's requests cross each other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "eng/files.h"
#include "eng/http.h"
#include "eng/json.h"
#include "eng/tests/temp_folder.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "game/service/account_documents.h"
#include "game/service/rewards_state.h"
#include "game/service/shop_documents.h"
#include "game/tests/standin_requests.h"
#include "tests/quas_standin/standin.h"

namespace {

using tlntest::QuasStandin;

using standintest::json_of;

// Plays a player's client against local services the tests start themselves: each request goes
// through this helper, and the replies are read back as JSON or as the game's own IdCard and
// RewardsState. Most tests begin with new_player, whose token identifies the soldier in later
// calls; the bag test plants a ready-made account instead. Accounts, shop and files are set up
// before start(). The rewards test hands one accounts file to three services in turn, and the last
// test sends requests from several threads at once to a single service.
eng::net::HttpResponse send(const QuasStandin& standin, const char* method, const std::string& path,
                            const std::string& body, const std::string& token = {})
{
    return standintest::request(standin, method, path, body, token);
}

// Serves both as the body that creates the account and as the body that signs in to it, so the
// crossing test can sign in to the account new_player made.
const std::string player = R"({"username":"rookie","password":"pw"})";

// A new player's token, their code name set.
std::string new_player(const QuasStandin& standin, const char* code_name)
{
    // The checks here are EXPECT because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one; after a failure the caller still gets whatever token
    // was read.
    auto made = send(standin, "POST", "/v1/account/create", player);
    EXPECT_EQ(made.status, 200) << made.body;
    const std::string token = json_of(made).find("token").as_string();
    // The name is pasted into the JSON text unescaped, so callers must pass names without
    // quotation marks or backslashes.
    EXPECT_EQ(send(standin, "POST", "/v1/account/codename",
                   std::string("{\"name\":\"") + code_name + "\"}", token)
                  .status,
              200);
    return token;
}

// [SECTION] The ID card

tln::IdCard card_of(const QuasStandin& standin, const std::string& token, const char* name)
{
    // An unknown name must also be answered with 200; whether a soldier was found is told by the
    // card's `found`, not by the status. The name is pasted in unescaped here too.
    auto r = send(standin, "POST", "/v1/idcard", std::string("{\"name\":\"") + name + "\"}", token);
    EXPECT_EQ(r.status, 200) << r.body;
    return tln::IdCard::from_json(json_of(r), name);
}

std::string weapon_name(uint16_t id)
{
    // An id that belongs to no weapon gives a null pointer. It reads as "Nothing", which is how
    // the expected kits below write an empty slot.
    const tln::WeaponInfo* weapon = tln::weapon_by_id(id);
    return weapon ? weapon->name : "Nothing";
}

TEST(StandinCard, TheIdCardShowsTheKitForceAndClanTheAccountHasNow)
{
    QuasStandin standin;
    standin.set_starter_kit(true);
    ASSERT_TRUE(standin.start());
    const std::string token = new_player(standin, "Rookie");

    // Asked for in lower case and answered as "Rookie": the lookup ignores case, while the card
    // shows the name as the player wrote it. The later "ROOKIE" checks the other direction.
    tln::IdCard card = card_of(standin, token, "rookie");
    ASSERT_TRUE(card.found);
    EXPECT_EQ(card.code_name, "Rookie");
    const char* starter[6] = {"M4A1", "Beretta M92F", "M9 Knife", "Nothing", "Nothing", "Nothing"};
    for (size_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(weapon_name(card.loadout.weapons[slot]), starter[slot]) << slot;
    EXPECT_EQ(card.force, 0) << "no force chosen yet: the first";
    EXPECT_TRUE(card.parts.empty());
    EXPECT_EQ(card.clan, "");

    // What the player equips and joins shows on the next card.
    ASSERT_EQ(send(standin, "POST", "/v1/loadout",
                   R"({"force": 3, "weapons": ["A005", "A003", "K001", "", "", ""]})", token)
                  .status,
              200);
    ASSERT_EQ(send(standin, "POST", "/v1/clan",
                   R"({"op": "create", "name": "Dryrunners", "text": "",
                       "mark": {"background": 3, "frame": 2, "symbol": 5}})",
                   token)
                  .status,
              200);
    // A card is a copy taken when it was asked for, so it must be fetched again to show the new
    // kit and clan.
    card = card_of(standin, token, "ROOKIE");
    ASSERT_TRUE(card.found);
    // The codes come back as weapon ids in the same slots: A005 in slot 0 is the G36C and A003 in
    // slot 1 is the Beretta M92F.
    EXPECT_EQ(weapon_name(card.loadout.weapons[0]), "G36C");
    EXPECT_EQ(weapon_name(card.loadout.weapons[1]), "Beretta M92F");
    EXPECT_EQ(card.force, 3);
    EXPECT_EQ(card.clan, "Dryrunners");
    EXPECT_EQ(card.clan_mark.background, 3);
    EXPECT_EQ(card.clan_mark.symbol, 5);

    EXPECT_FALSE(card_of(standin, token, "Nobody").found);
}

// [SECTION] The daily rewards

tln::RewardsState rewards_of(const QuasStandin& standin, const std::string& token)
{
    auto r = send(standin, "GET", "/v1/rewards", "", token);
    EXPECT_EQ(r.status, 200) << r.body;
    return tln::RewardsState::from_json(json_of(r));
}

// The day of the week the rewards window marks as today's.
unsigned todays_day(const tln::RewardsState& state)
{
    // week_at is the day to be paid next, counted from 0, and a claim moves it on by one, so after
    // a claim today's day is the one before. Adding 6 modulo 7 steps back without going below
    // zero: 1 gives 0, and 0 gives 6.
    return state.signed_today ? (state.week_at + 6u) % 7u : state.week_at;
}

TEST(StandinRewards, ThePaidDayIsTodaysAndTheWeekMovesOnAcrossARestart)
{
    // Declared before every service so that it is destroyed after them, and the folder outlives
    // their use of the accounts file.
    engtest::TempFolder dir("standin-rewards");
    const std::string file = dir.path + "/accounts.json";
    // Declared outside the blocks because the same token is used with all three services: a
    // sign-in has to survive a restart.
    std::string token;
    {
        QuasStandin first;
        std::string error;
        ASSERT_TRUE(first.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(first.start());
        token = new_player(first, "Rookie");
        tln::RewardsState state = rewards_of(first, token);
        EXPECT_FALSE(state.signed_today);
        EXPECT_EQ(todays_day(state), 0u);

        auto paid = send(first, "POST", "/v1/rewards/claim", R"({"kind": "sign_in"})", token);
        ASSERT_EQ(paid.status, 200) << paid.body;
        // Guards the indexing of week[0] below, and of week[6] near the end of the test.
        ASSERT_EQ(state.week.size(), 7u);
        // Compares the whole balance with the first day's pay, which relies on a new account
        // starting with no SP.
        EXPECT_EQ(json_of(paid).find("me").find("sp").as_uint(0), state.week[0].sp);
        state = rewards_of(first, token);
        EXPECT_TRUE(state.signed_today);
        EXPECT_EQ(state.week_at, 1);
        EXPECT_EQ(todays_day(state), 0u) << "Day 1 is the one collected";
    }

    // The next run knows the day is paid.
    {
        // The first service was destroyed at the end of its block, so the two never hold the
        // accounts file at the same time.
        QuasStandin second;
        std::string error;
        ASSERT_TRUE(second.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(second.start());
        const tln::RewardsState state = rewards_of(second, token);
        EXPECT_TRUE(state.signed_today);
        EXPECT_EQ(todays_day(state), 0u);
        // A second claim on a day already paid is answered with 409, even by a service that did
        // not make the payment itself.
        EXPECT_EQ(send(second, "POST", "/v1/rewards/claim", R"({"kind": "sign_in"})", token).status,
                  409);
    }

    // A week's sixth day paid yesterday: today pays the seventh, then the
    // week begins again.
    eng::json::Value doc;
    // The file is edited only while no service is running, so none can write over the change. A
    // failed read becomes an empty text, which is not JSON, and the test stops here.
    ASSERT_TRUE(eng::json::parse(eng::fs::read_text_bounded(file, 1 << 20).value_or(""), doc));
    // A reference into doc, so the assignments below change the document that is written back. The
    // file's first user is the only one made.
    eng::json::Value& rewards = doc["users"].items.at(0)["rewards"];
    ASSERT_EQ(rewards.kind, eng::json::Kind::object) << doc.dump();
    // Days are counted as whole 86400-second spans since the Unix epoch, so they turn at midnight
    // UTC; one less than the current number is yesterday.
    rewards["signed_day"] = uint64_t(std::time(nullptr)) / 86400 - 1;
    // Days 0 to 5 count as paid, which leaves index 6, the seventh day, as the next.
    rewards["week_at"] = 6;
    ASSERT_TRUE(eng::fs::write_text_atomic(file, doc.dump()));
    QuasStandin third;
    std::string error;
    ASSERT_TRUE(third.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(third.start());
    tln::RewardsState state = rewards_of(third, token);
    EXPECT_FALSE(state.signed_today);
    EXPECT_EQ(todays_day(state), 6u);
    // The account already holds the first day's SP, so the balance is read before the claim and
    // the pay checked as a difference.
    const uint32_t sp = json_of(send(third, "GET", "/v1/me", "", token)).find("sp").as_uint(0);
    auto paid = send(third, "POST", "/v1/rewards/claim", R"({"kind": "sign_in"})", token);
    ASSERT_EQ(paid.status, 200) << paid.body;
    EXPECT_EQ(json_of(paid).find("me").find("sp").as_uint(0), sp + state.week[6].sp);
    state = rewards_of(third, token);
    // The position wraps from 6 to 0, and todays_day steps back from 0 to 6.
    EXPECT_EQ(state.week_at, 0);
    EXPECT_EQ(todays_day(state), 6u) << "Day 7 is the one collected";
}

// [SECTION] Duffle bags

TEST(StandinBags, ASprayWonAgainAddsItsDaysToTheOneHeldRatherThanAnotherEntry)
{
    QuasStandin standin;
    // Three bags of the service's shop: spray 5 for 7 days, spray 6 for 7
    // days, any spray for a day.
    tln::ShopConfig shop;
    shop.entries.clear();
    shop.capsules.clear();
    for (uint16_t spray : {5, 6, 0}) {
        tln::ShopCapsule bag;
        bag.name = "Bag";
        bag.price = 100;
        // The second and third values are the spray's id and its days. Id 0 stands for any spray,
        // and gets 1 day where the named sprays get 7.
        bag.prizes = {{tln::prize_spray, spray, uint16_t(spray ? 7 : 1), 0, 0, 1}};
        shop.bags.push_back(bag);
    }
    // The loop gives the bags no ids. They are read only after this call, from the same
    // configuration the service is given, so the ids sent later match the service's.
    shop.normalise();
    ASSERT_EQ(shop.bags.size(), 3u);
    eng::json::Value config(eng::json::Kind::object);
    config["bags"] = tln::shop_config_to_json(shop).find("bags");
    standin.set_central_shop(config);
    const uint16_t seven_of_5 = shop.bags[0].id, seven_of_6 = shop.bags[1].id,
                   day_of_any = shop.bags[2].id;
    tlntest::StandinAccount opener{7001, "Opener"};
    // Pairs of bag id and number held, exactly as many as the test opens: 3, 1 and 40.
    opener.record.bags = {{seven_of_5, 3}, {seven_of_6, 1}, {day_of_any, 40}};
    opener.record.sprays = {{6, 0}}; // held for good
    standin.add_account("opener-token", opener);
    ASSERT_TRUE(standin.start());

    // The sprays drawn, counted by id.
    std::map<uint64_t, uint64_t> drawn;
    // An ASSERT in here leaves only the lambda, not the test; the checks on `drawn` and on the
    // record afterwards notice bags that were not opened.
    auto open = [&](uint16_t bag, int times) {
        for (int i = 0; i < times; ++i) {
            auto r = send(standin, "POST", "/v1/shop/bag/open",
                          "{\"id\":" + std::to_string(bag) + "}", "opener-token");
            ASSERT_EQ(r.status, 200) << r.body;
            // Kept in a named variable because `prize` may refer into it; a temporary would be
            // gone by the next line.
            const eng::json::Value reply = json_of(r);
            const eng::json::Value& prize = reply.find("prize");
            ASSERT_EQ(prize.find("kind").as_uint(9), uint64_t(tln::prize_spray));
            ++drawn[prize.find("item").as_uint(0)];
        }
    };
    // The sprays the record holds, by id: the expiry of each entry.
    auto sprays = [&] {
        // Each id has a list of expiries rather than one value, so a second entry for the same
        // spray shows up as a list of two instead of overwriting the first.
        std::map<uint64_t, std::vector<uint64_t>> held;
        const eng::json::Value me = json_of(send(standin, "GET", "/v1/me", "", "opener-token"));
        for (const eng::json::Value& s : me.find("record").find("sprays").items)
            held[s.find("id").as_uint(0)].push_back(s.find("exp").as_uint(0));
        return held;
    };

    // The expiries start from the service's own clock reading, which the test cannot see. Reading
    // the time before and after the openings brackets it, hence the GE and LE pairs below.
    const uint64_t before = uint64_t(std::time(nullptr));
    open(seven_of_5, 3);
    open(seven_of_6, 1);
    ASSERT_EQ(drawn[5], 3u);
    auto held = sprays();
    ASSERT_EQ(held[5].size(), 1u) << "one entry for spray 5";
    EXPECT_GE(held[5][0], before + 21 * 86400) << "the three bags' days added up";
    EXPECT_LE(held[5][0], uint64_t(std::time(nullptr)) + 21 * 86400);
    ASSERT_EQ(held[6].size(), 1u);
    EXPECT_EQ(held[6][0], 0u) << "held for good stays for good";

    // However many are opened, one entry a spray, holding all its days.
    open(day_of_any, 40);
    const uint64_t after = uint64_t(std::time(nullptr));
    held = sprays();
    EXPECT_LE(held.size(), size_t(tln::spray_count));
    for (const auto& [id, expiries] : held) {
        ASSERT_EQ(expiries.size(), 1u) << "spray " << id;
        if (id == 6) {
            EXPECT_EQ(expiries[0], 0u);
            continue;
        }
        // `drawn` counts all the bags together. Spray 5's first three draws gave 7 days each and
        // later ones 1 each, so 5 draws make 21 + 2 = 23 days; the other sprays come only from the
        // one-day bag.
        const uint64_t days = id == 5 ? 21 + (drawn[5] - 3) : drawn[id];
        EXPECT_GE(expiries[0], before + days * 86400) << "spray " << id;
        EXPECT_LE(expiries[0], after + days * 86400) << "spray " << id;
    }
    // The loop above checks only sprays that are held; this one makes sure none that was drawn is
    // missing from the record.
    for (const auto& [id, count] : drawn)
        EXPECT_EQ(held.count(id), 1u) << "spray " << id << " was drawn " << count << " times";
}

// [SECTION] One player's requests crossing

TEST(StandinConcurrent, SignOutsCrossingRenamesAndSignInsLeaveTheServiceAnswering)
{
    // Kept on the heap: a service whose lock is left held cannot be
    // stopped, and is left running rather than waited for.
    auto* standin = new QuasStandin;
    ASSERT_TRUE(standin->start());
    new_player(*standin, "Racer");

    // One thread signs in, waits until renames with that token go through,
    // and signs out while more of them are on their way; the others rename
    // with the token it last had, or sign in.
    constexpr int rounds = 40, renamers = 4;
    std::mutex token_mutex;
    std::string token;
    std::atomic<int> renamed{0};
    std::atomic<bool> done{false}, unanswered{false};
    // One list per thread: 0 for the leaver, 1 to 4 for the renamers, 5 for the signer. Each
    // thread appends only to its own and they are read after the joins, so they need no lock.
    std::vector<int> statuses[renamers + 2];
    auto answered = [&](int which, const eng::net::HttpResponse& r) {
        // Status 0 means no HTTP answer came. The flag ends every loop, so the joins below can
        // finish even when the service hangs.
        if (r.status == 0) unanswered = true;
        statuses[which].push_back(r.status);
        return r.status;
    };
    std::thread leaver([&] {
        for (int round = 0; round < rounds && !unanswered; ++round) {
            auto in = send(*standin, "POST", "/v1/session", player);
            if (answered(0, in) != 200) break;
            const std::string current = json_of(in).find("token").as_string();
            {
                std::lock_guard<std::mutex> lock(token_mutex);
                token = current;
                // The count starts again with each token, so the wait below needs four more
                // successful renames before the sign-out.
                renamed = 0;
            }
            while (renamed < renamers && !unanswered)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The renamers still hold this token and keep sending, so the sign-out meets renames
            // under way.
            answered(0, send(*standin, "POST", "/v1/session/end", "{}", current));
        }
        // Reached by the early break as well; the renamers and the signer run until this or
        // `unanswered` is set.
        done = true;
    });
    auto renamer = [&](int which) {
        for (int n = 0; !done && !unanswered; ++n) {
            std::string current;
            {
                std::lock_guard<std::mutex> lock(token_mutex);
                current = token;
            }
            // Empty until the leaver's first sign-in has gone through.
            if (current.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const std::string body = "{\"name\":\"Racer" + std::to_string(n % 100) + "\"}";
            if (answered(which, send(*standin, "POST", "/v1/account/codename", body, current)) ==
                200)
                ++renamed;
        }
    };
    // Signs in to the same account throughout; these extra sign-ins must not end the leaver's
    // token, whose sign-outs are all expected to return 200.
    std::thread signer([&] {
        while (!done && !unanswered)
            answered(renamers + 1, send(*standin, "POST", "/v1/session", player));
    });
    std::vector<std::thread> threads;
    for (int i = 1; i <= renamers; ++i)
        threads.emplace_back(renamer, i);
    leaver.join();
    for (std::thread& t : threads)
        t.join();
    signer.join();

    const auto status = send(*standin, "GET", "/v1/status", "");
    if (unanswered || status.status != 200) {
        ADD_FAILURE() << "the service stopped answering";
        return; // its lock is held: `standin` stays, running
    }
    for (int s : statuses[0])
        EXPECT_EQ(s, 200) << "a sign-in or sign-out";
    // A rename returns 200 if it came before the sign-out and 401 if its token had already ended;
    // anything else is a failure.
    for (int i = 1; i <= renamers; ++i)
        for (int s : statuses[i])
            EXPECT_TRUE(s == 200 || s == 401) << "a rename: " << s;
    for (int s : statuses[renamers + 1])
        EXPECT_EQ(s, 200) << "a sign-in";
    // The account came through whole: it signs in with its last code name.
    auto in = send(*standin, "POST", "/v1/session", player);
    ASSERT_EQ(in.status, 200) << in.body;
    const std::string code_name = json_of(in).find("me").find("code_name").as_string();
    // Which rename came last depends on timing, so only the shared beginning is checked.
    EXPECT_TRUE(code_name.starts_with("Racer")) << code_name;
    // Stopping is reasonable here because the service has just answered; the early return above
    // skips it on purpose.
    delete standin;
}

} // namespace
