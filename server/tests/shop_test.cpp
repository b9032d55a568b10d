// The server's own shop: its file, the merge with the central service's
// shop, the shop requests of a joined soldier and the staff's edit of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "eng/files.h"
#include "game/pack/registry.h"
#include "game/proto/content.h"
#include "game/proto/shop.h"
#include "game/proto/staff.h"
#include "game/rules/weapons.h"
#include "game/service/shop_documents.h"
#include "server/server.h"
#include "server/tests/linked_rig.h"
#include "server/tests/log_lines.h"
#include "server/tests/pack_records.h"

namespace tlns {
namespace {

using test::LogLines;
using test::TestPlayer;
using tln::proto::Msg;

// Normalised because the server holds its shop in that form, and the tests compare whole
// configurations.
tln::ShopConfig catalog()
{
    tln::ShopConfig c = tln::ShopConfig::defaults();
    c.normalise();
    return c;
}

// An unknown code fails the test with the code in the message and gives 0, as a function with a
// return value cannot use ASSERT.
uint16_t weapon_id(const char* code)
{
    const tln::WeaponInfo* w = tln::weapon_by_item_code(code);
    EXPECT_NE(w, nullptr) << code;
    return w ? w->id : 0;
}

// A file that cannot be read gives a visible text, so a failed comparison shows what happened.
std::string file_text(const std::string& path)
{
    return eng::fs::read_text(path).value_or("<none>");
}

// [SECTION] The shop file

class ShopFile : public test::LinkedRig {
protected:
    // Runs before start(), which each test calls itself, so a test can first put a file in place.
    // No shop file is named in the options: the server has to derive x/shop.cfg from x/accounts.
    void SetUp() override
    {
        test::LinkedRig::SetUp();
        options.accounts_dir = dir / "x/accounts";
        std::filesystem::create_directories(options.accounts_dir);
        shop_file = dir / "x/shop.cfg";
    }
    // Where the tests expect the file to be. It is never handed to the server.
    std::string shop_file;
};

TEST_F(ShopFile, AMissingFileIsWrittenWithTheCatalogBesideTheAccounts)
{
    // Made before start(), so that it catches the lines written while the server loads its shop.
    LogLines log;
    start();
    EXPECT_EQ(server.shop_path, shop_file);
    EXPECT_EQ(server.shop, catalog());
    EXPECT_TRUE(log.has_line(1, "Shop: " + shop_file +
                                    " does not exist yet; the game's own catalog is written there"));
    // The catalog is written through server.disk, so the test waits for it before reading.
    server.disk.finish();
    const std::string text = file_text(shop_file);
    tln::ShopConfig back;
    ASSERT_TRUE(tln::ShopConfig::from_text(text.data(), text.size(), back, nullptr)) << text;
    EXPECT_EQ(back, server.shop);
}

TEST_F(ShopFile, AFileThatReadsIsTheShop)
{
    tln::ShopConfig mine = catalog();
    mine.marquee = "Spring sale";
    // An offer is a length in days and a price, here 30 days for 8000 and a length of 0 for 20000.
    mine.entries.push_back({tln::shop_weapon, weapon_id("A006"), true, {{30, 8000}, {0, 20000}}, true});
    mine.normalise();
    // The entries hold only what differs from the catalog. Normalising must keep this one and add
    // none, and the log line below counts the same 1.
    ASSERT_EQ(mine.entries.size(), 1u);
    ASSERT_TRUE(eng::fs::write_text_atomic(shop_file, mine.to_text()));
    LogLines log;
    start();
    EXPECT_EQ(server.shop, mine);
    EXPECT_TRUE(log.has_line(1, "Shop: 1 things changed from the catalog, " +
                                    std::to_string(mine.capsules.size()) + " capsules"));
}

// When the file cannot be read, the server runs on the catalog and gives up its path, so no later
// save can replace what the owner wrote. The two rows are a text with an error and a folder in the
// file's place.
TEST_F(ShopFile, AFileThatDoesNotReadIsNeverOverwritten)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string error_part;
    } cases[] = {
        {"not a configuration",
         [](const std::string& path) {
             // The temporary stream closes at the end of this statement, so the text is on disk
             // before the server starts. Its second line lacks the bracket that the error names.
             std::ofstream(path) << "coin_price = 5\n[entry\nware = weapon A006\n";
         },
         ": line 2: missing ']' (the game's own catalog is used; the file is left as it is)"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path); },
         " (the game's own catalog is used; the file is left as it is)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before leaves a file or a folder here; remove_all clears either.
        std::filesystem::remove_all(shop_file);
        c.make(shop_file);
        const std::string before = file_text(shop_file);
        LogLines log;
        // A new server for each row, because the file is read when it starts.
        Server s;
        ASSERT_TRUE(s.start(options));
        EXPECT_EQ(s.shop, catalog());
        // The empty path is what keeps later saves from the disk.
        EXPECT_TRUE(s.shop_path.empty());
        EXPECT_TRUE(log.has(3, "Shop: " + shop_file)) << log.first("Shop:");
        EXPECT_TRUE(log.has(3, c.error_part)) << log.first("Shop:");
        // A change that would be written is not.
        s.shop.marquee = "changed";
        // Saving still reports success, although nothing is to be written. The checks below look
        // for both the old content and a leftover temporary file.
        EXPECT_TRUE(s.save_shop());
        s.disk.finish();
        EXPECT_EQ(file_text(shop_file), before);
        EXPECT_FALSE(std::filesystem::exists(shop_file + ".tmp"));
        s.shut_down();
    }
}

// A slash at the end of the accounts folder makes no difference, a bare folder name gives a bare
// file name, and a shop file that is named wins over the derived one.
TEST(ShopPath, AnEmptyShopFileLiesBesideTheAccountsFolder)
{
    test::TempFolder dir;
    struct Case {
        std::string accounts, shop_file, expected;
    } cases[] = {
        {dir / "x/accounts", "", dir / "x/shop.cfg"},
        {dir / "x/accounts/", "", dir / "x/shop.cfg"},
        {"accounts", "", "shop.cfg"},
        {dir / "x/accounts", dir / "mine.cfg", dir / "mine.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accounts + " " + c.shop_file);
        ServerOptions o = test::test_server_options(dir);
        o.accounts_dir = c.accounts;
        o.shop_file = c.shop_file;
        Server s;
        s.options = o;
        // Called without starting the server, since just the choice of the path is tested.
        s.load_shop();
        EXPECT_EQ(s.shop_path, c.expected);
        // Loading a shop that does not exist yet also writes it. The write must be over before the
        // file is removed below, or it could appear again.
        s.disk.finish();
        // This row's path is relative and lands in the working directory, outside the temporary
        // folder, so nothing else clears it away.
        if (c.expected == "shop.cfg") std::filesystem::remove("shop.cfg");
    }
}

// [SECTION] The merge with the central shop

class ShopMerge : public test::LinkedRig {
protected:
    // The shop needs one weapon that comes from a pack and not from the game. 0x8001 is that
    // weapon in these tests, and the merge must leave it to the server.
    void SetUp() override
    {
        test::LinkedRig::SetUp();
        m4 = weapon_id("A006");
        ak = weapon_id("A013");
        tln::pack::Registry r;
        r.weapons.push_back(test::pack_weapon(0x8001, "pk_gun", "x:pk:gun"));
        r.weapons.back().price = 100;
        tln::pack::install_registry(std::move(r));
    }
    // The registry is shared by the whole process, so the pack has to go before another test runs.
    // The rig is taken down first.
    void TearDown() override
    {
        test::LinkedRig::TearDown();
        tln::pack::clear_registry();
    }
    // The service sells the M4 for 7 and 30 days, and not the AK.
    void know_central_shop()
    {
        // Starts from an empty shop, so a second call does not add the entries twice.
        server.central_shop = tln::ShopConfig();
        server.central_shop.entries.push_back({tln::shop_weapon, m4, true, {{7, 1000}, {30, 3000}}, true});
        server.central_shop.entries.push_back({tln::shop_weapon, ak, false, {{30, 3000}}, true});
        // Any revision but 0 marks the central shop as known.
        server.central_shop_revision = 4;
    }
    static tln::ShopCapsule capsule(uint16_t id, std::vector<tln::CapsulePrize> prizes)
    {
        tln::ShopCapsule c;
        c.id = id;
        c.name = "Capsule " + std::to_string(id);
        c.prizes = std::move(prizes);
        return c;
    }
    uint16_t m4 = 0, ak = 0;
};

// The first merge changes every kind of thing it can, the second finds nothing left to change, and
// the third has a single price to lift.
TEST_F(ShopMerge, PricesAreLiftedAndLengthsTheServiceDoesNotSellTakenOff)
{
    start();
    // Tier 1 follows the central shop, while tier 2 is official and keeps its own.
    server.tier = 1;
    know_central_shop();
    // Of these three prizes the merge leaves only the pack's weapon in a capsule; the game's own
    // weapon and the SP are taken out.
    const tln::CapsulePrize pack_gun{tln::prize_weapon, 0x8001, 7, 0, 0, 10};
    const tln::CapsulePrize game_gun{tln::prize_weapon, m4, 7, 0, 0, 10};
    const tln::CapsulePrize sp{tln::prize_sp, 0, 0, 100, 200, 5};
    server.shop = tln::ShopConfig();
    // The central price is a lower limit. For the M4, 7 days go from 500 to 1000, while 30 days
    // stay at 4000 because that is above 3000.
    server.shop.entries = {
        {tln::shop_weapon, m4, true, {{7, 500}, {14, 800}, {30, 4000}}, true},
        {tln::shop_weapon, ak, true, {{30, 5000}}, true},
        {tln::shop_weapon, 0x8001, true, {{14, 5}}, true},
    };
    // Capsule 5 keeps its prize and moves to 1005, since numbers below 1000 are the service's.
    // Capsule 6 loses both prizes and disappears. Capsule 1200 keeps its number and one prize of
    // three.
    server.shop.capsules = {capsule(5, {pack_gun}), capsule(6, {game_gun, sp}),
                            capsule(1200, {sp, pack_gun, game_gun})};
    server.shop.bags = {capsule(41, {sp})};

    TestPlayer joined;
    ASSERT_NE(place(joined, 1201, "Buyer"), nullptr);
    LogLines log;
    server.merge_central_shop();
    // Lets the new shop travel to the joined soldier before the messages are counted.
    settle();

    const std::vector<tln::ShopEntry> expected = {
        // 14 days is not the service's; 7 days under its price is raised.
        {tln::shop_weapon, m4, true, {{7, 1000}, {30, 4000}}, true},
        // Not for sale there: no longer listed, its length kept.
        {tln::shop_weapon, ak, false, {{30, 5000}}, true},
        // A pack's ware is the server's own.
        {tln::shop_weapon, 0x8001, true, {{14, 5}}, true},
    };
    EXPECT_EQ(server.shop.entries, expected);
    // Stops here if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(server.shop.capsules.size(), 2u);
    EXPECT_EQ(server.shop.capsules[0].id, 1005);
    EXPECT_EQ(server.shop.capsules[0].prizes, std::vector<tln::CapsulePrize>{pack_gun});
    EXPECT_EQ(server.shop.capsules[1].id, 1200);
    EXPECT_EQ(server.shop.capsules[1].prizes, std::vector<tln::CapsulePrize>{pack_gun});
    EXPECT_TRUE(server.shop.bags.empty());
    EXPECT_TRUE(log.has_line(
        1, "Shop: prices under Quillon's lifted, lengths QU does not sell taken off (SH-1, SH-2)"));

    // Written and sent.
    server.disk.finish();
    // Read back from disk, to show that the merged shop was saved and not just held in memory.
    const std::string text = file_text(server.shop_path);
    tln::ShopConfig back;
    ASSERT_TRUE(tln::ShopConfig::from_text(text.data(), text.size(), back, nullptr));
    EXPECT_EQ(back.capsules.size(), 2u);
    ASSERT_EQ(count(joined, Msg::ShopState), 1u);
    tln::ShopConfig sent;
    ASSERT_TRUE(tln::proto::decode_shop_state(*joined.find(Msg::ShopState), sent));
    EXPECT_EQ(sent.entries, expected);

    // A second merge finds nothing more to change: nothing written or sent.
    std::filesystem::remove(server.shop_path);
    // Emptied here and not again, so the count of one at the end also covers the second merge.
    joined.received.clear();
    // A bag by itself does not count as a change. It is removed without a write or a message.
    server.shop.bags = {capsule(42, {sp})};
    server.merge_central_shop();
    settle();
    server.disk.finish();
    EXPECT_FALSE(std::filesystem::exists(server.shop_path));
    EXPECT_EQ(count(joined, Msg::ShopState), 0u);
    EXPECT_TRUE(server.shop.bags.empty()); // taken off in memory all the same

    // A price lifted alone is a change.
    server.shop.entries[0].offers[0].price = 999;
    server.merge_central_shop();
    settle();
    server.disk.finish();
    // 999 is one below the central price and is lifted to 1000.
    EXPECT_EQ(server.shop.entries[0].offers[0].price, 1000u);
    // The file was removed before the second merge, so finding it proves a new write.
    EXPECT_TRUE(std::filesystem::exists(server.shop_path));
    EXPECT_EQ(count(joined, Msg::ShopState), 1u);
}

// The shop here holds everything a merge would alter: prices too low, a length not sold centrally,
// a low capsule number and a bag. If any merge ran, the comparison would fail.
TEST_F(ShopMerge, NoMergeOnAnOfficialServerOrWithoutACentralShop)
{
    struct Case {
        const char* what;
        int32_t tier;
        bool central_known;
    } cases[] = {
        {"Official", 2, true},
        {"no central shop yet", 1, false},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.tier = c.tier;
        server.central_shop = tln::ShopConfig();
        // Cleared in every round, so that the second row does not inherit the central shop of the
        // first.
        server.central_shop_revision = 0;
        if (c.central_known) know_central_shop();
        server.shop = tln::ShopConfig();
        server.shop.entries = {{tln::shop_weapon, m4, true, {{7, 1}, {14, 2}}, true}};
        server.shop.capsules = {capsule(5, {{tln::prize_sp, 0, 0, 1, 2, 1}})};
        server.shop.bags = {capsule(41, {{tln::prize_sp, 0, 0, 1, 2, 1}})};
        const tln::ShopConfig before = server.shop;
        server.merge_central_shop();
        EXPECT_EQ(server.shop, before);
    }
}

// The heartbeat's answer names the revision of the central shop. A revision other than the one
// held makes the server fetch the shop and merge it; the number is taken over only when the fetch
// succeeds.
TEST_F(ShopMerge, TheCentralShopIsFetchedForANewRevisionAndMerged)
{
    options.heartbeat_interval = 1000;
    start();
    tln::ShopConfig central;
    central.entries.push_back({tln::shop_weapon, m4, true, {{7, 1000}, {30, 3000}}, true});
    standin.set_central_shop(tln::shop_config_to_json(central));
    server.shop.entries = {{tln::shop_weapon, m4, true, {{7, 10}}, true}};
    TestPlayer joined;
    ASSERT_NE(place(joined, 1301, "Watcher"), nullptr);

    // Starting the server causes a fetch too, so the test counts from here and not from zero.
    const size_t fetches = standin.count("/v1/server/qushop");
    ASSERT_TRUE(beat(R"({"tier":1,"qu_shop_rev":3})"));
    // The fetch runs on after the heartbeat has been answered, so the test has to wait for its
    // result.
    ASSERT_TRUE(rig.run_until([&] { return server.central_shop_revision == 3; }));
    EXPECT_EQ(server.central_shop.entries.size(), 1u);
    // The merge follows the fetch by itself and lifts the price from 10 to 1000.
    EXPECT_EQ(server.shop.entries.at(0).offers, (std::vector<tln::ShopOffer>{{7, 1000}}));
    settle();
    EXPECT_EQ(count(joined, Msg::ShopState), 1u);
    EXPECT_EQ(standin.count("/v1/server/qushop"), fetches + 1);

    // The same revision again: no fetch.
    ASSERT_TRUE(beat(R"({"tier":1,"qu_shop_rev":3})"));
    settle();
    EXPECT_EQ(standin.count("/v1/server/qushop"), fetches + 1);

    // A failed fetch or a configuration that does not read changes nothing.
    struct Case {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"refused", [&] { standin.set_fault("/v1/server/qushop", {.status = 500, .body = "down"}); }},
        {"not a configuration", [&] { standin.set_central_shop(eng::json::Value("shop")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        // Taken anew in each round, since the failed attempts are counted as well.
        const size_t asked = standin.count("/v1/server/qushop");
        // Both rounds can use 9. The first one fails, so the server still holds 3 and 9 is news
        // again.
        ASSERT_TRUE(beat(R"({"tier":1,"qu_shop_rev":9})"));
        // Waits until the request has really been made. Otherwise the checks below could pass
        // before anything had been tried.
        ASSERT_TRUE(rig.run_until([&] { return standin.count("/v1/server/qushop") > asked; }));
        settle();
        EXPECT_EQ(server.central_shop_revision, 3u);
        EXPECT_EQ(server.central_shop.entries.size(), 1u);
        // Without this the second round would still get the first one's error 500 and never reach
        // the unreadable configuration.
        standin.clear_faults();
    }
}

// [SECTION] Shop messages

class ShopMessages : public test::LinkedRig {
protected:
    // Forgets what the soldier got earlier, so that the counts that follow belong to this one
    // message. Other players' messages are not cleared.
    void send(TestPlayer& p, const eng::net::Bytes& m)
    {
        p.received.clear();
        p.send(m, rig.t);
        settle();
    }
    // Without a result it fails the test and returns an empty one, so the caller's own checks
    // still run.
    static tln::proto::StaffResult staff_result(const TestPlayer& p)
    {
        tln::proto::StaffResult r;
        const eng::net::Bytes* m = p.find(Msg::StaffResult);
        EXPECT_NE(m, nullptr);
        if (m) {
            EXPECT_TRUE(tln::proto::decode_staff_result(*m, r));
        }
        return r;
    }
};

// Goes through the operations by number: some are served here, some are answered with a notice
// that points elsewhere, and the rest get no notice. Operation 3 divides at capsule 1000, the same
// line the merge uses. Operation 7 turns away the game's own weapon and lets the pack's weapon
// through in one of two forms.
TEST_F(ShopMessages, RequestsAreAnsweredByOpWhereTheServerServesThem)
{
    start();
    tln::pack::Registry r;
    r.weapons.push_back(test::pack_weapon(0x8001, "pk_gun", "x:pk:gun"));
    tln::pack::install_registry(std::move(r));
    TestPlayer p;
    ASSERT_NE(place(p, 1401, "Asker"), nullptr);
    const char* quillons = "That is one of Quillon's own services: your game asks Quillon for it.";
    struct Case {
        tln::proto::Request request;
        const char* notice; // null: none
        bool shop_state;
    } cases[] = {
        {{0, 0, 0, 0, ""}, nullptr, true},
        {{3, 999, 0, 0, "ok"}, "Quillon's capsules are turned through Quillon.", false},
        {{3, 1000, 0, 0, "ok"}, nullptr, false},
        {{7, weapon_id("A006"), 0, 0, ""}, "Base items are sold back through Quillon, at its price.",
         false},
        {{7, 0x8001, 0x0100, 0, ""}, nullptr, false},
        {{7, 0x8001, 1, 0, ""}, "Base items are sold back through Quillon, at its price.", false},
        {{1, 0, 0, 0, ""}, quillons, false},
        {{2, 0, 0, 0, ""}, quillons, false},
        {{6, 0, 0, 0, ""}, quillons, false},
        {{8, 0, 0, 0, ""}, quillons, false},
        {{11, 0, 0, 0, ""}, quillons, false},
        {{12, 0, 0, 0, ""}, quillons, false},
        {{4, 0, 0, 0, ""}, nullptr, false},
        {{5, 0, 0, 77, ""}, nullptr, false},
        {{13, 0, 0, 0, ""}, nullptr, false},
        {{255, 0, 0, 0, ""}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.request.op));
        // Operations 3 and 7 have several rows, so the number alone would not tell which one
        // failed.
        SCOPED_TRACE(c.request.item);
        send(p, tln::proto::encode_request(c.request));
        if (c.notice) {
            // Compares the whole list, so a second notice would fail as well.
            EXPECT_EQ(notices(p, 0), std::vector<std::string>{c.notice});
        } else {
            EXPECT_TRUE(notices(p).empty());
        }
        // Checked in every row, so an operation that wrongly sends the shop is noticed too.
        EXPECT_EQ(count(p, Msg::ShopState), c.shop_state ? 1u : 0u);
        // The recordings' own answers.
        EXPECT_EQ(count(p, Msg::ReplayList), c.request.op == 4 ? 1u : 0u);
        EXPECT_EQ(count(p, Msg::ReplayChunk), c.request.op == 5 ? 1u : 0u);
    }
    // A body that does not read is dropped without a word.
    eng::net::Bytes cut = tln::proto::encode_request({0, 0, 0, 0, ""});
    // One byte short, the request can no longer be decoded.
    cut.pop_back();
    send(p, cut);
    EXPECT_TRUE(p.received.empty());
    // This fixture has no TearDown of its own, so the pack is removed here for the tests that
    // follow.
    tln::pack::clear_registry();
}

// Server role 1 is refused and role 2 accepted, which fixes the limit between them. The refusal
// must leave the shop and the staff log as they were.
TEST_F(ShopMessages, OnlyGameMastersAndAboveSaveTheShop)
{
    start();
    TestPlayer moderator, master, watcher;
    Peer* pm = place(moderator, 1501, "Mod");
    Peer* pg = place(master, 1502, "Master");
    ASSERT_NE(place(watcher, 1503, "Watcher"), nullptr);
    ASSERT_TRUE(pm && pg);
    pm->account->server_role = 1;
    pg->account->server_role = 2;
    // A save carries the whole shop, so the edit starts as a copy and changes one price.
    tln::ShopConfig edit = server.shop;
    edit.coin_price = 4000;

    send(moderator, tln::proto::encode_staff_shop_save(edit));
    EXPECT_EQ(staff_result(moderator).result, 0);
    EXPECT_EQ(staff_result(moderator).text,
              "Only the Owner, Server Admins and Game Masters change the shop.");
    // Still the price from before, not the 4000 that was sent.
    EXPECT_EQ(server.shop.coin_price, 3000u);
    EXPECT_TRUE(server.staff_log.items.empty());

    struct Case {
        const char* marquee;
        const char* text;
    } cases[] = {
        {nullptr, "The shop is saved, and in use now."},
        {"Double SP weekend", "The shop is saved, and the line along the bottom is changed for everyone."},
    };
    // The edit carries over from row to row. The first row changes the price alone and the second
    // also the marquee, which is what decides the wording of the reply.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.marquee) edit.marquee = c.marquee;
        // send() clears only the sender's messages, so the watcher's are cleared by hand.
        watcher.received.clear();
        send(master, tln::proto::encode_staff_shop_save(edit));
        EXPECT_EQ(staff_result(master).result, 1);
        EXPECT_EQ(staff_result(master).text, c.text);
        EXPECT_EQ(server.shop.coin_price, 4000u);
        EXPECT_EQ(server.shop.marquee, edit.marquee);
        EXPECT_EQ(count(watcher, Msg::ShopState), 1u);
        // The one who saved gets the new shop like everyone else, besides the result.
        EXPECT_EQ(count(master, Msg::ShopState), 1u);
        // Each save adds its own record at the end, so the last one belongs to this round.
        const eng::json::Value& logged = server.staff_log.items.back();
        EXPECT_EQ(logged.find("action").as_string(), "shop.save");
        EXPECT_EQ(logged.find("actor").as_uint(0), 1502u);
        EXPECT_EQ(logged.find("detail").as_string(),
                  std::to_string(server.shop.entries.size()) + " entries, " +
                      std::to_string(server.shop.capsules.size()) + " capsules");
    }
    server.disk.finish();
    const std::string text = file_text(server.shop_path);
    tln::ShopConfig back;
    ASSERT_TRUE(tln::ShopConfig::from_text(text.data(), text.size(), back, nullptr));
    // The file holds the second save, with the price of the first still in it.
    EXPECT_EQ(back.coin_price, 4000u);
    EXPECT_EQ(back.marquee, "Double SP weekend");
}

// Saves the same edit twice, first as a server that follows the central shop and then as an
// official one. In the first case the merge is applied to the saved shop, in the second the shop
// is kept and posted to the service.
TEST_F(ShopMessages, ASaveFollowsTheCentralShopUnlessTheServerIsOfficial)
{
    start();
    TestPlayer admin;
    Peer* pa = place(admin, 1601, "Admin");
    ASSERT_NE(pa, nullptr);
    // A global role of 2 is enough to save the shop; the server role is not set.
    pa->account->global_role = 2;
    tln::pack::Registry r;
    r.weapons.push_back(test::pack_weapon(0x8001, "pk_gun", "x:pk:gun"));
    r.weapons.back().price = 100;
    tln::pack::install_registry(std::move(r));
    const uint16_t m4 = weapon_id("A006");
    tln::ShopConfig edit = catalog();
    // 7 days for 5 is far below the central 1000, so the price shows at once whether the merge
    // ran.
    edit.entries = {{tln::shop_weapon, m4, true, {{7, 5}}, true}};
    tln::ShopCapsule pack_capsule;
    pack_capsule.id = 7;
    pack_capsule.name = "Pack guns";
    pack_capsule.prizes = {{tln::prize_weapon, 0x8001, 7, 0, 0, 10}};
    edit.capsules = {pack_capsule};
    tln::ShopCapsule bag;
    bag.id = 41;
    bag.price = 500;
    bag.prizes = {{tln::prize_sp, 0, 0, 100, 200, 1}};
    edit.bags = {bag};
    // Put straight into the server and not fetched, so the count of fetches below stays at the one
    // from the start.
    server.central_shop.entries = {{tln::shop_weapon, m4, true, {{7, 1000}}, true}};
    server.central_shop_revision = 2;

    // Verified: bags off, the service's price, its capsules moved past 999;
    // the shop goes out once.
    server.tier = 1;
    send(admin, tln::proto::encode_staff_shop_save(edit));
    EXPECT_EQ(staff_result(admin).result, 1);
    EXPECT_TRUE(server.shop.bags.empty());
    // The saved price of 5 has been lifted to 1000.
    EXPECT_EQ(server.shop.entries.at(0).offers, (std::vector<tln::ShopOffer>{{7, 1000}}));
    ASSERT_EQ(server.shop.capsules.size(), 1u);
    // 7 is a number of the service's range and becomes 1007.
    EXPECT_EQ(server.shop.capsules[0].id, 1007);
    EXPECT_EQ(count(admin, Msg::ShopState), 1u);
    EXPECT_EQ(standin.count("/v1/server/qushop"), 1u); // the fetch after the start only

    // Official: kept as saved, and handed to the service as its shop.
    server.tier = 2;
    // The merge altered the server's shop and not this edit, so the message is the same as before.
    send(admin, tln::proto::encode_staff_shop_save(edit));
    EXPECT_EQ(staff_result(admin).result, 1);
    EXPECT_EQ(server.shop.bags.size(), edit.bags.size());
    ASSERT_EQ(server.shop.capsules.size(), 1u);
    EXPECT_EQ(server.shop.capsules[0].id, 7);
    EXPECT_EQ(server.shop.entries.at(0).offers, (std::vector<tln::ShopOffer>{{7, 5}}));
    // The post goes out after the reply to the admin, so the test waits for it. Fetching and
    // posting use the same path, and only the method tells them apart.
    ASSERT_TRUE(rig.run_until([&] {
        for (const auto& r : standin.requests_to("/v1/server/qushop"))
            if (r.method == "POST") return true;
        return false;
    }));
    for (const auto& r : standin.requests_to("/v1/server/qushop")) {
        if (r.method != "POST") continue;
        tln::ShopConfig posted;
        // The shop travels inside the "config" field of the posted body.
        ASSERT_TRUE(tln::shop_config_from_json(r.json().find("config"), posted));
        // The service is given the server's own price of 5, not the central one.
        EXPECT_EQ(posted.entries, server.shop.entries);
    }
    // Takes the pack out again, as later tests share the registry.
    tln::pack::clear_registry();
}

} // namespace
} // namespace tlns
