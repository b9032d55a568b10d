// The end-of-match report: its document member by member, built on a match
// record set up by hand, and its delivery to the stand-in central service,
// which may refuse it or be down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "eng/json.h"
#include "eng/log.h"
#include "game/rules/wares.h"
#include "server/accounts/account.h"
#include "server/tests/match_fixture.h"
#include "tests/quas_standin/standin.h"

namespace tlns::test {
namespace {

using eng::json::Kind;
using eng::json::Value;

// The first sellable catalog weapon of the slot, as the wear counts it.
const tln::WeaponInfo* sellable(int slot)
{
    // Ids with bit 0x8000 set are passed over. The result is null when no weapon fits the slot, so
    // callers assert before using it.
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.slot == slot && tln::weapon_is_sellable(w) && !(w.id & 0x8000)) return &w;
    return nullptr;
}

// Members come in the order the document holds them, so comparing the result pins the order of the
// keys as well as their names.
std::vector<std::string> keys_of(const Value& object)
{
    std::vector<std::string> keys;
    for (const auto& m : object.members) keys.push_back(m->first);
    return keys;
}

Value numbers(std::initializer_list<int> values)
{
    Value out(Kind::array);
    for (int v : values) out.push_back(v);
    return out;
}

// A Team Battle that red won 2 to 1 in three rounds, 125 s after its start.
struct ReportRig : MatchRig {
    // Two clocks are set: started_unix goes into the report's match id, while started_at is what
    // the length of the match is measured from.
    explicit ReportRig(uint8_t mode = 0) : MatchRig(mode)
    {
        match->started_unix = 1'700'000'000;
        match->started_at = 100.0;
        match->round = 3;
        match->winner = 0;
        match->red_score = 2;
        match->blue_score = 1;
        match->settings.map = "arena";
    }
    // A bot is a player with a brain and account id 0. It is counted in the report's bots but gets
    // no row among the players.
    MatchPlayer& bot(uint32_t id, uint8_t team)
    {
        MatchPlayer& b = add(id, team);
        b.account_id = 0;
        b.brain = std::make_shared<BotBrain>();
        return b;
    }
    // 225.4 - 100.0 gives 125 whole seconds. The third argument comes out as ended; it lies 200 s
    // after started_unix, so a length taken from the unix times would show up as a wrong number.
    Value build() { return match->build_report(225.4, 2, 1'700'000'200); }
};

TEST(MatchReport, DocumentOfATeamMatchMemberByMember)
{
    ReportRig rig;
    const tln::WeaponInfo* primary = sellable(tln::slot_primary);
    const tln::WeaponInfo* secondary = sellable(tln::slot_secondary);
    ASSERT_TRUE(primary && secondary);

    // Killed 3 bots and 2 humans; more head shots than human kills and more
    // hits than shots are capped.
    MatchPlayer& a = rig.add(3, 0);
    // Bot figures are part of the totals, and the report splits them: 5 - 3 = 2 human kills, 4 - 1
    // = 3 human deaths. Head shots are cut from 4 to those 2 kills, hits from 55 to the 40 shots.
    a.kills = 5, a.bot_kills = 3, a.deaths = 4, a.bot_deaths = 1, a.headshots = 4;
    a.score = 70, a.rounds_played = 3, a.rounds_survived = 2, a.missions = 1, a.team_kills = 1;
    a.shots = 40, a.hits = 55, a.special_sp = 6, a.multi_kills = 2, a.holy_bless = 1, a.force = 1;
    a.class_kills = {1, 0, 2, 0, 0, 0, 0, 3};
    a.horror_used = {0, 1, 0, 0, 0, 0, 2};
    a.owned_loadout.weapons[0] = primary->id;
    a.owned_loadout.weapons[1] = secondary->id;
    // Integer division makes 299 the last count that still costs 2; 300 would cost 3.
    a.weapon_uses[0] = 299; // 299 / 150 + 1
    a.weapon_uses[1] = 0;   // still 1
    // More bot kills than kills: all of them count as bot kills.
    MatchPlayer& b = rig.add(1, 1);
    // Bot kills are cut from 7 to 2, which leaves 0 human kills and so 0 head shots; bot deaths go
    // from 9 to 1, leaving 0 human deaths.
    b.kills = 2, b.bot_kills = 7, b.deaths = 1, b.bot_deaths = 9, b.headshots = 2;
    rig.bot(900, 1).kills = 4;
    MatchPlayer& gone_bot = rig.bot(901, 0);
    gone_bot.left = 1;
    rig.add(4, 3);                            // observer: not reported
    rig.add(5, 0).account_id = 0;             // no account: not reported
    MatchPlayer& quitter = rig.add(2, 1);     // forfeits
    // Set while he is still in the match: his forfeit row must carry these values after he has
    // been removed.
    quitter.owned_loadout.weapons[0] = primary->id;
    quitter.weapon_uses[0] = 10;
    quitter.horror_used[2] = 1;
    quitter.force = 2;
    rig.match->remove_player(2, true);
    MatchPlayer& leaver = rig.add(6, 0);      // left without the forfeit rule
    rig.match->remove_player(leaver.id, false);

    const Value doc = rig.build();
    EXPECT_EQ(keys_of(doc), (std::vector<std::string>{"match_id", "ended", "mode", "map", "minutes",
                                                      "seconds", "rounds", "teams", "winner", "bots",
                                                      "players"}));
    EXPECT_EQ(doc.find("match_id").as_uint(0),
              (uint64_t(1'700'000'000) << 20) | (rig.match->id & 0xFFFFF));
    EXPECT_EQ(doc.find("ended").as_int(0), 1'700'000'200);
    EXPECT_EQ(doc.find("mode").as_int(-1), 0);
    EXPECT_EQ(doc.find("map").as_string(), "arena");
    EXPECT_EQ(doc.find("minutes").as_int(0), 2);
    EXPECT_EQ(doc.find("seconds").as_int(0), 125);
    EXPECT_EQ(doc.find("rounds").as_int(0), 3);
    EXPECT_EQ(doc.find("teams"), Value(true));
    EXPECT_EQ(doc.find("winner").as_int(-1), 0);
    EXPECT_EQ(doc.find("bots").as_int(0), 2); // the one that left too

    const Value& list = doc.find("players");
    // Ids 1 and 3 are present and 2 forfeited; the bots, the observer, the player without an
    // account and the plain leaver have no row. The rig gives player n the account 5000 + n.
    ASSERT_EQ(list.items.size(), 3u);
    // Present players in id order, then the forfeits.
    const Value& blue = list.at(0);
    EXPECT_EQ(blue.find("account").as_uint(0), 5001u);
    EXPECT_EQ(blue.find("won"), Value(false));
    EXPECT_EQ(blue.find("kills").as_int(-1), 0);
    EXPECT_EQ(blue.find("bot_kills").as_int(-1), 2);
    EXPECT_EQ(blue.find("deaths").as_int(-1), 0);
    EXPECT_EQ(blue.find("bot_deaths").as_int(-1), 1);
    EXPECT_EQ(blue.find("headshots").as_int(-1), 0);

    const Value& red = list.at(1);
    EXPECT_EQ(keys_of(red),
              (std::vector<std::string>{"account", "team", "won", "kills", "bot_kills", "deaths",
                                        "bot_deaths", "headshots", "score", "rounds", "survived",
                                        "missions", "team_kills", "shots", "hits", "special_sp",
                                        "multi_kills", "class_kills", "holy_bless", "force",
                                        "wear", "horror_used"}));
    EXPECT_EQ(red.find("account").as_uint(0), 5003u);
    EXPECT_EQ(red.find("team").as_int(-1), 0);
    EXPECT_EQ(red.find("won"), Value(true));
    EXPECT_EQ(red.find("kills").as_int(-1), 2);
    EXPECT_EQ(red.find("bot_kills").as_int(-1), 3);
    EXPECT_EQ(red.find("deaths").as_int(-1), 3);
    EXPECT_EQ(red.find("bot_deaths").as_int(-1), 1);
    EXPECT_EQ(red.find("headshots").as_int(-1), 2);
    EXPECT_EQ(red.find("score").as_int(-1), 70);
    EXPECT_EQ(red.find("rounds").as_int(-1), 3);
    EXPECT_EQ(red.find("survived").as_int(-1), 2);
    EXPECT_EQ(red.find("missions").as_int(-1), 1);
    EXPECT_EQ(red.find("team_kills").as_int(-1), 1);
    EXPECT_EQ(red.find("shots").as_int(-1), 40);
    EXPECT_EQ(red.find("hits").as_int(-1), 40);
    EXPECT_EQ(red.find("special_sp").as_int(-1), 6);
    EXPECT_EQ(red.find("multi_kills").as_int(-1), 2);
    EXPECT_EQ(red.find("class_kills"), numbers({1, 0, 2, 0, 0, 0, 0, 3}));
    EXPECT_EQ(red.find("holy_bless"), Value(true));
    EXPECT_EQ(red.find("force").as_int(-1), 1);
    const Value& wear = red.find("wear");
    // Just the two weapons put into the loadout wear, and the second does so though it was never
    // used: 0 / 150 + 1 = 1.
    EXPECT_EQ(wear.members.size(), 2u);
    EXPECT_EQ(wear.find(primary->item_code).as_int(0), 2);
    EXPECT_EQ(wear.find(secondary->item_code).as_int(0), 1);
    EXPECT_EQ(red.find("horror_used"), numbers({0, 1, 0, 0, 0, 0, 2}));
    // Building is therefore not repeatable: a second build would find 0 uses and give the primary
    // a wear of 1 instead of 2.
    EXPECT_EQ(a.weapon_uses[0], 0u) << "computing the wear resets the uses";

    const Value& forfeit = list.at(2);
    EXPECT_EQ(keys_of(forfeit), (std::vector<std::string>{"account", "team", "forfeit", "force",
                                                          "wear", "horror_used"}));
    EXPECT_EQ(forfeit.find("account").as_uint(0), 5002u);
    EXPECT_EQ(forfeit.find("team").as_int(-1), 1);
    EXPECT_EQ(forfeit.find("forfeit"), Value(true));
    EXPECT_EQ(forfeit.find("force").as_int(-1), 2);
    Value forfeit_wear(Kind::object);
    // Five more than the 1 that the same 10 uses would cost a player who stayed.
    forfeit_wear[primary->item_code] = 6; // 10 / 150 + 5 + 1
    EXPECT_EQ(forfeit.find("wear").dump(), forfeit_wear.dump());
    EXPECT_EQ(forfeit.find("horror_used"), numbers({0, 0, 1, 0, 0, 0, 0}));
}

TEST(MatchReport, WonFollowsTheModesGoal)
{
    // The winner is team 1 in each case. First row: team 0 with 2 horror wins of his own still
    // loses; second row: team 1 with none wins. In mode 2 his team number does not match the
    // winner, and top decides.
    struct Case {
        uint8_t mode;
        uint8_t team;
        uint16_t horror_wins;
        uint8_t round;
        bool top;
        bool won;
    } cases[] = {
        // Horror: the side he ends on against the winner (blue), whatever
        // his own rounds were.
        {6, 0, 2, 4, false, false},
        {6, 1, 0, 4, false, true},
        {10, 1, 0, 0, false, true},
        {10, 0, 1, 1, false, false},
        {2, 2, 0, 1, true, true}, // everyone for himself: the top account
        {2, 2, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        ReportRig rig(c.mode);
        rig.match->round = c.round;
        rig.match->winner = 1;
        MatchPlayer& p = rig.add(1, c.team);
        p.horror_wins = c.horror_wins;
        rig.match->top_account = c.top ? p.account_id : 9999;
        const Value doc = rig.build();
        ASSERT_EQ(doc.find("players").items.size(), 1u);
        EXPECT_EQ(doc.find("players").at(0).find("won"), Value(c.won))
            << "mode " << int(c.mode) << " wins " << c.horror_wins << " round " << int(c.round);
    }
}

TEST(MatchReport, MatchIdKeepsTheLowTwentyBitsAndSecondsAtLeastOne)
{
    // 1048577 is 2^20 + 1, so the low 20 bits are 1 and the result is 3 * 1048576 + 1 = 3145729.
    EXPECT_EQ(report_match_id(3, 1048577), (uint64_t(3) << 20) | 1);
    ReportRig rig;
    rig.match->round = 0;
    // 0.2 s after the start cuts to 0 and is raised to 1, and round 0 is likewise reported as 1.
    const Value doc = rig.match->build_report(100.2, 1, 0);
    EXPECT_EQ(doc.find("seconds").as_int(0), 1);
    EXPECT_EQ(doc.find("rounds").as_int(0), 1);
    EXPECT_FALSE(doc.has("clan_battle"));
}

TEST(MatchReport, ClanBattleFindsEachSidesClanThroughItsAccounts)
{
    ReportRig rig;
    rig.match->settings.clan_match = 1;
    rig.match->settings.clan_names[0] = "Wolves";
    rig.match->settings.clan_names[1] = "Owls";
    // The id must be 5000 plus the id given to rig.add(), as that is how a player is led to his
    // record. The map owns the account.
    auto account = [&](uint64_t id, const char* clan, uint64_t clan_id) {
        auto a = std::make_unique<Account>();
        a->id = id;
        a->clan_name = clan;
        a->clan_id = clan_id;
        rig.server.accounts.records[id] = std::move(a);
    };
    // Red: a member of another clan and a blue-named clan on red do not count.
    rig.add(1, 0);
    account(5001, "Owls", 70);
    rig.add(2, 0);
    account(5002, "wolves", 71); // byte-exact names only
    rig.add(3, 1);
    account(5003, "Owls", 72);
    rig.add(4, 1);
    account(5004, "Owls", 73); // the last one wins
    rig.bot(900, 0);

    const Value doc = rig.build();
    ASSERT_TRUE(doc.has("clan_battle"));
    const Value& clan = doc.find("clan_battle");
    EXPECT_EQ(keys_of(clan),
              (std::vector<std::string>{"red", "blue", "red_score", "blue_score", "bots"}));
    // 0 means no clan was found: neither account on red has a clan named exactly Wolves, and 70 is
    // not taken although Owls plays in this battle.
    EXPECT_EQ(clan.find("red").as_int(-1), 0);
    EXPECT_EQ(clan.find("blue").as_int(-1), 73);
    EXPECT_EQ(clan.find("red_score").as_int(-1), 2);
    EXPECT_EQ(clan.find("blue_score").as_int(-1), 1);
    EXPECT_EQ(clan.find("bots").as_int(-1), 1);
    // "clan_battle" stands before "players", and the digest before both.
    const std::vector<std::string> keys = keys_of(doc);
    EXPECT_EQ(keys[keys.size() - 2], "clan_battle");
    const std::string path = rig.server.replay_path(rig.match->id);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // An ofstream does not create folders, hence the line above. The stream is a temporary, closed
    // at the end of its statement, so the bytes are written out when the digest is taken.
    std::ofstream(path, std::ios::binary) << "abc";
    Value digested = doc;
    add_recording_digest(digested, path);
    const std::vector<std::string> after = keys_of(digested);
    ASSERT_EQ(after.size(), keys.size() + 1);
    // The digest is put in ahead of the last two members, not appended after them.
    EXPECT_EQ(std::vector<std::string>(after.end() - 3, after.end()),
              (std::vector<std::string>{"recording", "clan_battle", "players"}));
    EXPECT_EQ(digested.find("players"), doc.find("players"));
}

TEST(MatchReport, RecordingDigestOnlyWhenTheFileReads)
{
    ReportRig rig;
    const std::string path = rig.server.replay_path(rig.match->id);
    // An empty path would make the no-file check below pass for the wrong reason.
    ASSERT_FALSE(path.empty());
    Value doc = rig.build();
    EXPECT_FALSE(doc.has("recording")) << "the writer thread adds it, once the file is closed";
    add_recording_digest(doc, path);
    EXPECT_FALSE(doc.has("recording")) << "no file";

    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "abc";
    add_recording_digest(doc, path);
    EXPECT_EQ(doc.find("recording").as_string(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::vector<std::string> keys = keys_of(doc);
    EXPECT_EQ(keys[keys.size() - 2], "recording");
}

// [SECTION] Delivery to the stand-in

class ReportDelivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.start());
        const tln::KeyPair key = tln::KeyPair::generate();
        pending = rig.dir / "pending";
        rig.server.central.start(standin.base(), pending, standin.register_server(key), key);
        MatchPlayer& p = rig.add(1, 0);
        p.kills = 1;
    }
    std::string file() const
    {
        // Built from the same id the report carries, so the constant here must stay equal to the
        // started_unix that ReportRig sets.
        return pending + "/" + std::to_string(report_match_id(1'700'000'000, rig.match->id)) +
               ".json";
    }
    // Polls the link until `done` or about two seconds went by.
    template <class Done> bool wait(Done done)
    {
        // Both are polled, the disk first, since a report is written to its file before it is
        // posted.
        for (int i = 0; i < 400; ++i) {
            rig.server.disk.poll();
            rig.server.central.poll();
            if (done()) return true;
            eng::sleep_for(0.005);
        }
        return false;
    }
    void fault(int status)
    {
        tlntest::StandinFault f;
        f.status = status;
        f.body = "{\"error\":\"No.\"}";
        f.content_type = "application/json";
        standin.set_fault("/v1/server/report", f);
    }

    tlntest::QuasStandin standin;
    ReportRig rig;
    std::string pending;
};

TEST_F(ReportDelivery, TakenReportIsPostedAndItsFileGoes)
{
    rig.match->send_report(225.0, 2);
    ASSERT_TRUE(wait([&] { return standin.reports().size() == 1 && !std::filesystem::exists(file()); }));
    const Value report = standin.reports()[0];
    EXPECT_EQ(report.find("match_id").as_uint(0), report_match_id(1'700'000'000, rig.match->id));
    EXPECT_EQ(report.find("players").at(0).find("account").as_uint(0), 5001u);
    EXPECT_EQ(rig.server.central.waiting_reports(), 0u);
}

TEST_F(ReportDelivery, RefusalsAndAnUnreachableServiceKeepOrDropTheFile)
{
    struct Case {
        int status; // 0: the service is down
        bool kept;
    } cases[] = {{500, true}, {400, false}, {0, true}};
    for (const Case& c : cases) {
        // The match is the same in each case and so is the file's name. A file kept after the 500
        // would otherwise satisfy the exists check of the 400 case.
        std::filesystem::remove_all(pending);
        standin.clear_requests();
        if (c.status) fault(c.status);
        else standin.stop();
        rig.match->send_report(225.0, 2);
        rig.server.disk.finish();
        ASSERT_TRUE(std::filesystem::exists(file())) << "kept until the service answers";
        rig.server.central.drain(5.0);
        rig.server.central.poll();
        EXPECT_EQ(std::filesystem::exists(file()), c.kept) << "status " << c.status;
        // reports() stays empty even when count() sees one request: a refused post is counted but
        // not taken.
        EXPECT_TRUE(standin.reports().empty()) << "status " << c.status;
        if (c.status) {
            EXPECT_EQ(standin.count("/v1/server/report"), 1u) << "status " << c.status;
        }
    }
}

TEST_F(ReportDelivery, AWaitingReportIsPostedAgainByTheRetry)
{
    standin.stop();
    rig.match->send_report(225.0, 2);
    rig.server.disk.finish();
    rig.server.central.drain(5.0);
    rig.server.central.poll();
    ASSERT_TRUE(std::filesystem::exists(file()));
    ASSERT_EQ(rig.server.central.waiting_reports(), 1u);

    ASSERT_TRUE(standin.start());
    // The stand-in comes back on another port: the link follows it.
    const tln::KeyPair key = tln::KeyPair::generate();
    QuasLink& link = rig.server.central;
    // The same pending folder is passed again with the new address and key, so the waiting report
    // still has its file there.
    link.start(standin.base(), pending, standin.register_server(key), key);
    link.retry_reports(1000.0);
    ASSERT_TRUE(wait([&] { return standin.reports().size() == 1 && !std::filesystem::exists(file()); }));
    EXPECT_EQ(standin.reports()[0].find("players").at(0).find("kills").as_int(-1), 1);
}

TEST_F(ReportDelivery, NoneIsSentOnThisPcsServerNorInTraining)
{
    // Each row has one reason for silence: the first is this PC's server in an ordinary mode, the
    // second a counted server in training.
    struct Case {
        bool this_pc;
        uint8_t mode;
    } cases[] = {{true, 0}, {false, uint8_t(tln::training_mode)}};
    for (const Case& c : cases) {
        ReportRig quiet(c.mode);
        quiet.server.options.this_pc = c.this_pc;
        const tln::KeyPair key = tln::KeyPair::generate();
        const std::string folder = quiet.dir / "pending";
        quiet.server.central.start(standin.base(), folder, standin.register_server(key), key);
        quiet.add(1, 0);
        // finish() is called and not send_report(), because the choice whether to report at all is
        // under test.
        quiet.match->finish(225.0);
        quiet.server.disk.finish();
        quiet.server.central.drain(1.0);
        quiet.server.central.poll();
        EXPECT_EQ(quiet.server.central.waiting_reports(), 0u);
        // The folder may be missing or empty. exists must be tested first, as is_empty throws for
        // a path that is not there.
        EXPECT_FALSE(std::filesystem::exists(folder) && !std::filesystem::is_empty(folder));
    }
    EXPECT_EQ(standin.count("/v1/server/report"), 0u);

    // The same match on a counted server does report.
    ReportRig counted(0);
    const tln::KeyPair key = tln::KeyPair::generate();
    counted.server.central.start(standin.base(), counted.dir / "pending",
                                 standin.register_server(key), key);
    counted.add(1, 0);
    counted.match->finish(225.0);
    // Polled by hand because wait() drives the fixture's own rig, not this one.
    for (int i = 0; i < 400 && standin.count("/v1/server/report") == 0; ++i) {
        counted.server.disk.poll();
        counted.server.central.poll();
        eng::sleep_for(0.005);
    }
    EXPECT_EQ(standin.count("/v1/server/report"), 1u);
}

} // namespace
} // namespace tlns::test
