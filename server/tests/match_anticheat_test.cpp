/*
 * Drives the match's check for suspicious play with made-up counters, first the text it builds and
 * then what it does with that text. The threshold tests need no server: they copy counters into a
 * player and compare the findings string. The report tests seat four soldiers on a server, put the
 * first two into a match and trigger the check by a leave, by the match's end or by a direct call.
 * What comes out is read in three places: the account store's report list, the collected warning
 * lines and the notices sent to the moderator. The player's anticheat_done mark is shared by all
 * the triggers and keeps a second one from filing again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "game/rules/modes.h"
#include "server/match/match.h"
#include "server/options.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

// [SECTION] Thresholds

struct Stats {
    uint16_t kills = 0, headshots = 0;
    uint32_t shots = 0, hits = 0, snaps = 0, moves = 0, unseen = 0;
};

// Three counters go by other names in the player: snaps becomes snap_headshots, moves becomes
// impossible_moves and unseen becomes rejected_hits. Whatever a case leaves out stays zero.
MatchPlayer player_with(const Stats& s)
{
    MatchPlayer p;
    p.kills = s.kills;
    p.headshots = s.headshots;
    p.shots = s.shots;
    p.hits = s.hits;
    p.snap_headshots = s.snaps;
    p.impossible_moves = s.moves;
    p.rejected_hits = s.unseen;
    return p;
}

// Each threshold at its bound and one below, with the default options.
TEST(MatchAnticheat, FindingsAtAndBelowEachBound)
{
    struct Case {
        const char* what;
        Stats stats;
        const char* findings;
    };
    // The ratio findings need both a minimum count and a ratio. 8 of 10 kills is 0.8 and is found,
    // 7 of 10 is not, and 9 of 9 is not either, being one kill short of the ten needed. Likewise
    // 51 of 60 shots is 0.85 and found, 50 of 60 is about 0.83 and not, and 59 of 59 is one shot
    // short. An empty string means no finding.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"12 kills, 10 head shots", {.kills = 12, .headshots = 10}, "10 of 12 kills were head shots"},
        {"10 kills, 8 head shots: at the ratio", {.kills = 10, .headshots = 8},
         "8 of 10 kills were head shots"},
        {"10 kills, 7 head shots", {.kills = 10, .headshots = 7}, ""},
        {"9 kills, all head shots", {.kills = 9, .headshots = 9}, ""},
        {"60 shots, 51 hits: at the ratio", {.shots = 60, .hits = 51}, "hit 51 of 60 shots"},
        {"60 shots, 50 hits", {.shots = 60, .hits = 50}, ""},
        {"59 shots, all hitting", {.shots = 59, .hits = 59}, ""},
        {"3 snaps", {.snaps = 3}, "3 head shots a moment after a 30-degree swing"},
        {"2 snaps", {.snaps = 2}, ""},
        {"6 impossible moves", {.moves = 6}, "moved further than possible 6 times"},
        {"5 impossible moves", {.moves = 5}, ""},
        {"4 unseen hits", {.unseen = 4}, "4 hits on soldiers out of sight"},
        {"3 unseen hits", {.unseen = 3}, ""},
        {"every finding, in order",
         {.kills = 20, .headshots = 20, .shots = 100, .hits = 90, .snaps = 5, .moves = 7, .unseen = 9},
         "20 of 20 kills were head shots; hit 90 of 100 shots; 5 head shots a moment after a "
         "30-degree swing; moved further than possible 7 times; 9 hits on soldiers out of sight"},
    };
    const ServerOptions defaults;
    for (const Case& c : cases)
        EXPECT_EQ(Match::anticheat_findings(player_with(c.stats), defaults), c.findings) << c.what;
}

// Every option set here is lower than its default, and each counter sits exactly on the new bound:
// 1 of 2 kills and 30 of 60 shots are both 0.5. The 60 shots are still there because no option set
// here lowers that minimum.
TEST(MatchAnticheat, ThresholdsComeFromTheOptions)
{
    ServerOptions o;
    o.ac_min_kills = 2;
    o.ac_head_ratio = 0.5f;
    o.ac_hit_ratio = 0.5f;
    o.ac_snaps = 1;
    o.ac_impossible_moves = 1;
    o.ac_unseen_hits = 1;
    EXPECT_EQ(Match::anticheat_findings(
                  player_with({.kills = 2, .headshots = 1, .shots = 60, .hits = 30, .snaps = 1,
                               .moves = 1, .unseen = 1}),
                  o),
              "1 of 2 kills were head shots; hit 30 of 60 shots; 1 head shots a moment after a "
              "30-degree swing; moved further than possible 1 times; 1 hits on soldiers out of "
              "sight");
    // All kills are head shots, but one kill is under the minimum of two, so the ratio does not
    // count.
    EXPECT_EQ(Match::anticheat_findings(player_with({.kills = 1, .headshots = 1}), o), "");
}

// [SECTION] The report

class MatchAnticheatReport : public test::SeatedRig {
protected:
    void SetUp() override
    {
        test::SeatedRig::SetUp();
        // Only warnings, level 2, are kept, so the tests can compare the whole list without info
        // lines getting in.
        eng::set_log_sink([this](int level, const std::string& text) {
            if (level == 2) warnings.push_back(text);
        });
        soldier("Cheater", 7001);
        soldier("Honest", 7002);
        soldier("Warden", 7003);
        soldier("Bystander", 7004);
        peer(2).account->server_role = 1; // a Moderator
        room.number = 1;
        room.settings.mode = 0;
        match = std::make_unique<Match>(server, room, "arena");
        match->state = Match::State::playing;
        // Only soldiers 0 and 1 play, on teams 0 and 1. The moderator (2) and the bystander (3)
        // are connected but outside the match, which lets a test tell a notice to staff from one
        // to everybody. Players are keyed by link id, not by account id.
        for (size_t i = 0; i < 2; ++i) {
            MatchPlayer& p = match->players[links[i]];
            p.id = links[i];
            p.account_id = peer(i).account->id;
            p.name = peer(i).account->code_name;
            p.team = uint8_t(i);
            p.loaded = 1;
        }
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it has to be gone before the fixture is destroyed;
        // taking it off first also keeps shutdown lines out of warnings.
        eng::set_log_sink(nullptr);
        test::SeatedRig::TearDown();
    }
    MatchPlayer& cheater() { return match->players.at(links[0]); }
    // The values meet the default bounds of 3, 6 and 4, and cheater_findings spells them out, so
    // the two must change together. Kills and shots stay at zero and add no finding.
    void cheat()
    {
        cheater().snap_headshots = 3;
        cheater().impossible_moves = 8;
        cheater().rejected_hits = 5;
    }
    // Notices reach the players once the server has sent them.
    std::vector<std::string> staff_notices()
    {
        pass(0.3);
        return notices(player(2));
    }
    // Counts only reports from a single match: the note of a repeated one begins "Automatic, 40
    // matches" and does not have this prefix.
    size_t automatic_reports() const
    {
        size_t n = 0;
        for (const Report& r : server.accounts.reports) n += r.note.starts_with("Automatic: ");
        return n;
    }

    Room room;
    // Declared after room, so it is destroyed before the room it was built with.
    std::unique_ptr<Match> match;
    std::vector<std::string> warnings;
};

const char* const cheater_findings =
    "3 head shots a moment after a 30-degree swing; moved further than possible 8 times; "
    "5 hits on soldiers out of sight";

TEST_F(MatchAnticheatReport, ACheaterWhoLeavesIsReportedOnceWithLogAndStaffNotice)
{
    cheat();
    match->remove_player(links[0], true);

    ASSERT_EQ(server.accounts.reports.size(), 1u);
    const Report& r = server.accounts.reports[0];
    EXPECT_EQ(r.reporter, 0u);
    EXPECT_EQ(r.target, 7001u);
    EXPECT_EQ(r.target_name, "Cheater");
    EXPECT_EQ(r.note, std::string("Automatic: ") + cheater_findings);
    EXPECT_EQ(r.match, match->id);
    EXPECT_EQ(warnings, std::vector<std::string>{"anticheat: Cheater (#7001) in match " +
                                                 std::to_string(match->id) + ": " +
                                                 cheater_findings});

    // The report is kept in the server's report list on disk.
    ASSERT_TRUE(server.accounts.save());
    server.disk.finish();
    const auto text = eng::fs::read_text(server.accounts.reports_path());
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(std::string("note = Automatic: ") + cheater_findings), std::string::npos)
        << *text;
    EXPECT_NE(text->find("match = " + std::to_string(match->id)), std::string::npos) << *text;

    // Only staff hear of it, with a Notice of kind 0.
    const std::string notice =
        std::string("Automatic report: Cheater (") + cheater_findings + "). F9 to review.";
    EXPECT_EQ(staff_notices(), std::vector<std::string>{notice});
    const eng::net::Bytes* bytes = player(2).find(uint8_t(tln::proto::Msg::Notice));
    ASSERT_NE(bytes, nullptr);
    tln::proto::Notice decoded;
    ASSERT_TRUE(tln::proto::decode_notice(*bytes, decoded));
    EXPECT_EQ(decoded.kind, 0);
    // staff_notices() has already let the server run, so an empty list here means nothing was
    // sent, not that it is still on its way.
    EXPECT_TRUE(notices(player(0)).empty());
    EXPECT_TRUE(notices(player(1)).empty());
    EXPECT_TRUE(notices(player(3)).empty());

    // The match's end does not look at him again.
    match->finish(server.clock);
    EXPECT_EQ(automatic_reports(), 1u);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(MatchAnticheatReport, TheMatchsEndChecksEveryonePresentOnce)
{
    cheat();
    // A perfect hit ratio, but one shot under the minimum of 60.
    match->players.at(links[1]).shots = 59; // honest: below every bound
    match->players.at(links[1]).hits = 59;
    match->finish(server.clock);
    ASSERT_EQ(automatic_reports(), 1u);
    EXPECT_EQ(server.accounts.reports[0].target, 7001u);
    EXPECT_EQ(cheater().anticheat_done, 1);
    // The mark means checked, not reported: the honest player gets it too.
    EXPECT_EQ(match->players.at(links[1]).anticheat_done, 1);
    // A later call, as a leave after the end would make, files nothing more.
    match->report_anticheat(cheater());
    EXPECT_EQ(automatic_reports(), 1u);
    EXPECT_EQ(staff_notices().size(), 1u);
}

TEST_F(MatchAnticheatReport, NobodyIsReportedInTrainingNorWithoutPeerOrAccount)
{
    cheat();
    match->settings.mode = tln::training_mode;
    match->report_anticheat(cheater());
    // Marked although nothing was filed, so going back to a normal mode would not bring a report
    // for this player.
    EXPECT_EQ(cheater().anticheat_done, 1);

    match->settings.mode = 0;
    MatchPlayer gone = cheater(); // a link the server holds no peer for
    gone.id = 999999;
    // The copy carries the mark set by the training call above; without clearing it, the check
    // would stop there and the missing peer would not be tested.
    gone.anticheat_done = 0;
    match->report_anticheat(gone);
    EXPECT_EQ(gone.anticheat_done, 1);

    MatchPlayer& honest = match->players.at(links[1]);
    // Well over the bound of 3, so only the missing account can keep this player from being
    // reported.
    honest.snap_headshots = 10;
    Account* account = peer(1).account;
    peer(1).account = nullptr; // an account the server does not know
    match->remove_player(links[1], false);
    peer(1).account = account;
    EXPECT_EQ(honest.anticheat_done, 1);

    EXPECT_TRUE(server.accounts.reports.empty());
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(staff_notices().empty());
}

// A soldier who flags himself match after match keeps one open report, its
// count and last match updated, and the staff hear of it once; the other
// open reports all stay. Once it is handled, the next match files anew.
TEST_F(MatchAnticheatReport, MatchAfterMatchOneOpenReportAndOneNotice)
{
    Account& other = *peer(1).account;
    for (int i = 0; i < 1990; ++i)
        server.accounts.add_report(nullptr, other, 1, "older", 0);
    // A match of its own each time, which he flags himself in and leaves.
    const auto cheat_in_a_new_match = [&] {
        // A new match brings a new player entry with no mark, so the same soldier can be flagged
        // again.
        match = std::make_unique<Match>(server, room, "arena");
        MatchPlayer& p = match->players[links[0]];
        p.id = links[0];
        p.account_id = 7001;
        p.name = "Cheater";
        p.loaded = 1;
        cheat();
        match->remove_player(links[0], true);
        return match->id;
    };
    uint32_t last = 0;
    for (int round = 0; round < 40; ++round)
        last = cheat_in_a_new_match();
    ASSERT_EQ(server.accounts.reports.size(), 1991u);
    for (size_t i = 0; i < 1990; ++i)
        ASSERT_EQ(server.accounts.reports[i].note, "older") << i;
    // The first round adds his report as number 1991, after the 1990 older ones; the other 39
    // update it in place, so it stays last and its count reaches 40.
    const Report& r = server.accounts.reports.back();
    EXPECT_EQ(r.target, 7001u);
    EXPECT_EQ(r.count, 40u);
    EXPECT_EQ(r.match, last);
    EXPECT_EQ(r.note,
              "Automatic, 40 matches (last " + std::to_string(last) + "): " + cheater_findings);
    EXPECT_EQ(warnings.size(), 40u); // the log still has every match
    EXPECT_EQ(staff_notices().size(), 1u);

    // A dismissed report is no longer open, so the next match adds number 1992 with the plain
    // single-match note and sends a second notice.
    server.accounts.reports.back().state = 2; // dismissed
    cheat_in_a_new_match();
    ASSERT_EQ(server.accounts.reports.size(), 1992u);
    EXPECT_EQ(server.accounts.reports.back().note, std::string("Automatic: ") + cheater_findings);
    EXPECT_EQ(staff_notices().size(), 2u);
}

// With the list full of open reports and none of his, the new one is
// dropped with a log line: no open report goes, no staff Notice is sent.
TEST_F(MatchAnticheatReport, AFullListOfOpenReportsDropsTheNewOneWithALogLine)
{
    Account& other = *peer(1).account;
    // These are all against the other soldier, so there is no open report of the cheater's to
    // update.
    for (size_t i = 0; i < max_reports; ++i)
        server.accounts.add_report(nullptr, other, 1, "", 0);
    const uint32_t first = server.accounts.reports.front().id;
    cheat();
    match->remove_player(links[0], true);
    EXPECT_EQ(server.accounts.reports.size(), max_reports);
    EXPECT_EQ(server.accounts.reports.front().id, first);
    EXPECT_EQ(server.accounts.open_automatic_report(7001), nullptr);
    // The first warning is the usual line with the findings, written even though the report is
    // then dropped.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1], "anticheat: the report list is full of open reports; the report on "
                           "Cheater (#7001) is dropped");
    EXPECT_TRUE(staff_notices().empty());
}

TEST_F(MatchAnticheatReport, ABotIsNeverReported)
{
    cheat();
    // Having a brain is what makes a player a bot to the check; the counters alone would be enough
    // for a report.
    cheater().brain = std::make_shared<BotBrain>();
    match->report_anticheat(cheater());
    cheater().brain.reset();
    EXPECT_TRUE(server.accounts.reports.empty());
    EXPECT_EQ(cheater().anticheat_done, 0); // a bot is not even marked
}

} // namespace
} // namespace tlns
