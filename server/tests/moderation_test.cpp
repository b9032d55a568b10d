// Reports and the staff's tools on a server on loopback: filing a report,
// the report list and its resolution, finding a soldier and his card, giving
// and taking the server's own wares, and the staff's recordings.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "game/proto/framing.h"
#include "game/proto/lobby.h"
#include "game/proto/staff.h"
#include "server/server.h"
#include "server/tests/log_lines.h"
#include "server/tests/loopback_soldiers.h"
#include "server/tests/pack_records.h"
#include "server/tests/test_options.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// Sends reports and staff messages to a server on loopback and checks both the answers and the
// state they leave behind. Messages go straight into on_message, and the replies are then read
// from each soldier's inbox; ask() pairs the two steps, and the result and list helpers build on
// it. Tests also write server.accounts and server.recordings directly to set up cases. The fixture
// installs a small pack registry that outlasts the server's use in each test. Soldiers get account
// ids from 7001 on in the order they join, so the order of the soldier() calls decides the ids in
// the expected texts.
constexpr uint16_t pack_gun = 0x8001;
// The name under which accounts and staff edits know the weapon. The number above is what a
// loadout slot holds once the name has been resolved.
constexpr const char* gun = "x:pk:gun";
// Kept as plain bytes, so the tables below can mix these fields with numbers such as 0, 11 and 200
// that must be refused.
constexpr uint8_t clear_loadout = uint8_t(tln::proto::AccountField::clear_loadout);
constexpr uint8_t grant_weapon = uint8_t(tln::proto::AccountField::grant_weapon);
constexpr uint8_t revoke_weapon = uint8_t(tln::proto::AccountField::revoke_weapon);
constexpr uint8_t grant_force = uint8_t(tln::proto::AccountField::grant_force);
constexpr uint8_t grant_item = uint8_t(tln::proto::AccountField::grant_item);

class Moderation : public test::LoopbackSoldiers {
protected:
    ServerOptions server_options() override
    {
        ServerOptions o = test::test_server_options(dir);
        // Placed inside the test's own directory, where keep() writes its recording files.
        o.recordings_dir = dir / "recordings";
        return o;
    }
    void SetUp() override
    {
        // The registry is shared by the whole process. It is installed before the base class sets
        // up and cleared after the base class tears down, so the wares exist throughout and do not
        // leak into the next test.
        tln::pack::Registry r;
        // The secondary slot is the reason the loadout checks further down look at index 1.
        r.weapons.push_back(test::pack_weapon(pack_gun, "pk_gun", gun, tln::slot_secondary));
        r.forces.push_back(test::pack_force(0x81, "x:pk:crew"));
        tln::pack::install_registry(std::move(r));
        test::LoopbackSoldiers::SetUp();
    }
    void TearDown() override
    {
        test::LoopbackSoldiers::TearDown();
        tln::pack::clear_registry();
    }

    Account& account(size_t i) { return *server.peers.at(links[i]).account; }
    Peer& peer(size_t i) { return server.peers.at(links[i]); }

    void send(size_t i, const eng::net::Bytes& message)
    {
        // The message is handled before this call returns. A test needs a tick only where the
        // server finishes the work later, as with a replay read from disk.
        server.on_message(links[i], message, eng::now());
    }
    // What soldier i was sent for one message, the StaffResult decoded.
    struct Answer {
        // Everything received, the StaffResult included, so that a test can still look for cards,
        // lists or notices that came with the answer.
        std::vector<eng::net::Bytes> all;
        bool has_result = false;
        tln::proto::StaffResult result;
    };
    Answer ask(size_t i, const eng::net::Bytes& message)
    {
        send(i, message);
        Answer a;
        // Reading the inbox empties it, so messages left over from earlier steps would be counted
        // as part of this answer. Tests drain an inbox first where that matters.
        a.all = inbox(i);
        const auto results = of(a.all, Msg::StaffResult);
        // At most one result for a message. None is a valid outcome too: lists, cards and ignored
        // messages come without one.
        EXPECT_LE(results.size(), 1u);
        if (!results.empty()) {
            a.has_result = true;
            EXPECT_TRUE(tln::proto::decode_staff_result(results[0], a.result));
        }
        return a;
    }
    tln::proto::StaffResult result(size_t i, const eng::net::Bytes& message)
    {
        const Answer a = ask(i, message);
        // For messages that must be answered with a result. A failure is noted but the caller goes
        // on, since a function that returns a value cannot use the ASSERT macros.
        EXPECT_TRUE(a.has_result);
        return a.result;
    }
    eng::net::Bytes report(uint32_t target, const std::string& name, uint8_t reason,
                           const std::string& note = "")
    {
        // The target is a link id and the name serves as the fallback, so the tests pass 0 or an
        // unused id to have the name looked up.
        return tln::proto::encode_report_player({target, name, reason, note});
    }
    std::vector<std::string> notices(const std::vector<eng::net::Bytes>& got, int kind)
    {
        std::vector<std::string> out;
        for (const eng::net::Bytes& b : of(got, Msg::Notice)) {
            tln::proto::Notice n;
            // Only notices of the wanted kind are returned, and one that cannot be decoded is
            // skipped without failing the test.
            if (tln::proto::decode_notice(b, n) && n.kind == kind) out.push_back(n.text);
        }
        return out;
    }
    static std::vector<tln::proto::AccountCard> cards(const std::vector<eng::net::Bytes>& got)
    {
        std::vector<tln::proto::AccountCard> out;
        for (const eng::net::Bytes& b : of(got, Msg::StaffAccountCard)) {
            tln::proto::AccountCard c;
            EXPECT_TRUE(tln::proto::decode_account_card(b, c));
            out.push_back(c);
        }
        return out;
    }
    std::vector<tln::proto::ReportEntry> report_list(size_t i, bool open_only)
    {
        const auto got = of(ask(i, tln::proto::encode_staff_list_reports(open_only)).all,
                            Msg::StaffReportList);
        std::vector<tln::proto::ReportEntry> entries;
        // The whole list has to fit in a single message, within message_max, even when it holds
        // nothing.
        EXPECT_EQ(got.size(), 1u);
        if (!got.empty()) {
            EXPECT_LE(got[0].size(), tln::proto::message_max);
            EXPECT_TRUE(tln::proto::decode_report_list(got[0], entries));
        }
        return entries;
    }
    std::vector<tln::proto::RecordingEntry> recording_list(size_t i)
    {
        const auto got =
            of(ask(i, tln::proto::encode_staff_list_recordings()).all, Msg::StaffRecordingList);
        std::vector<tln::proto::RecordingEntry> entries;
        EXPECT_EQ(got.size(), 1u);
        if (!got.empty()) {
            EXPECT_LE(got[0].size(), tln::proto::message_max);
            EXPECT_TRUE(tln::proto::decode_recording_list(got[0], entries));
        }
        return entries;
    }
    // A recording kept in the index, its file `bytes` long when given.
    RecordingInfo& keep(uint32_t match, std::vector<uint64_t> players, size_t bytes = 0)
    {
        // Indexing creates the entry or reuses the one already there, so keeping a match again
        // overwrites the fields set below and leaves others, such as names, as they were.
        RecordingInfo& info = server.recordings[match];
        info.match = match;
        // Gives each match its own start time: match 3 starts at 1700000003.
        info.started = 1700000000 + match;
        info.map = "arena";
        info.seconds = 300;
        info.accounts = std::move(players);
        info.finished = true;
        // With a size of 0 no file is written and the recording exists in the index only, which is
        // enough for the list tests.
        if (bytes) {
            // Every byte is the match number, so match 9 with 100 bytes can be recognised by its
            // content after a transfer.
            const std::vector<uint8_t> content(bytes, uint8_t(match));
            EXPECT_TRUE(eng::fs::write_file_atomic(server.replay_path(match), content.data(),
                                                   content.size()));
            info.bytes = uint32_t(bytes);
        }
        return info;
    }
    // An account the server knows only from its file.
    uint64_t on_file(uint64_t id, const std::string& name, const std::string& more = "")
    {
        // The account itself is not loaded. Only its name goes into the index, so the first lookup
        // has to read the file.
        EXPECT_TRUE(eng::fs::write_text_atomic(server.accounts.account_path(id),
                                               "code_name = " + name + "\n" + more));
        server.accounts.names[id] = name;
        return id;
    }
};

// [SECTION] Reports

TEST_F(Moderation, ASecondOpenReportIsRefusedUntilTheFirstIsHandled)
{
    const size_t ann = soldier("ann"), pvt = soldier("pvt"), gm = soldier("gm", 2);
    const size_t mod = soldier("mod", 1);
    // The tab and the control byte are dropped and not replaced by blanks, so "wall", a tab and
    // "hack" become "wallhack". The ordinary space stays.
    const std::string note_sent = std::string("wall\thack\x01 ") + std::string(188, 'x');
    test::LogLines log;
    const Answer first = ask(ann, report(links[pvt], "", 0, note_sent));
    EXPECT_EQ(first.result.result, 1);
    EXPECT_EQ(first.result.text, "Reported pvt. Thank you: staff will review it.");
    ASSERT_EQ(server.accounts.reports.size(), 1u);
    // A copy, because the reports filed later go into the same vector and may move its elements;
    // the id is needed again for the dismissal.
    const Report r = server.accounts.reports[0];
    EXPECT_EQ(r.reporter, account(ann).id);
    EXPECT_EQ(r.reporter_name, "ann");
    EXPECT_EQ(r.target, account(pvt).id);
    EXPECT_EQ(r.reason, 0);
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.note, "wallhack " + std::string(188, 'x')); // printable ASCII only
    EXPECT_EQ(r.match, 0u);
    EXPECT_TRUE(server.accounts.reports_changed);
    EXPECT_TRUE(log.has_line(1, "report: ann (#7001) reported pvt (#7002) for Cheating"));
    // Every other staff member hears of it; the reporter and the target
    // are told nothing more.
    const std::string told = "New report: pvt (Cheating). F9 to review.";
    EXPECT_EQ(notices(inbox(gm), 0), std::vector<std::string>{told});
    EXPECT_EQ(notices(inbox(mod), 0), std::vector<std::string>{told});
    EXPECT_TRUE(notices(first.all, 0).empty());
    EXPECT_TRUE(of(inbox(pvt), Msg::Notice).empty());

    // The same soldier by name, letter case ignored, for another reason.
    EXPECT_EQ(result(ann, report(0, " PVT ", 1)).text, "You already have a report open against pvt.");
    // The refusal goes by reporter and target: neither another reason nor naming him differently
    // makes it a new report.
    EXPECT_EQ(server.accounts.reports.size(), 1u);
    EXPECT_TRUE(of(inbox(gm), Msg::Notice).empty());

    // A staff member reports like anyone; once the first is dismissed a new one goes in.
    EXPECT_EQ(result(gm, report(links[pvt], "", 1)).text, "Reported pvt. Thank you: staff will review it.");
    // The Game Master's report passes although Ann's is still open, since the limit applies to
    // each reporter on his own. As the reporter he gets no notice himself.
    EXPECT_EQ(notices(inbox(mod), 0),
              std::vector<std::string>{"New report: pvt (Abusive chat). F9 to review."});
    EXPECT_TRUE(notices(inbox(gm), 0).empty());
    // Dismisses Ann's first report, which frees her to report the same soldier again.
    EXPECT_EQ(result(gm, tln::proto::encode_staff_resolve_report({r.id, 2})).text, "Report dismissed.");
    EXPECT_EQ(result(ann, report(0, "pvt", 5)).text, "Reported pvt. Thank you: staff will review it.");
    // Ann's two and the Game Master's one: a dismissed report stays in the list with its new
    // state.
    EXPECT_EQ(server.accounts.reports.size(), 3u);
}

TEST_F(Moderation, ReportsThatAreRefused)
{
    const size_t ann = soldier("ann"), pvt = soldier("pvt"), gm = soldier("gm", 2);
    // Blank names count as no name, and reporting oneself is caught both by link id and by name in
    // any letter case. Reason 6 is the first one refused; 5 is accepted elsewhere in these tests.
    const struct {
        uint32_t target;
        std::string name;
        uint8_t reason;
        const char* text;
    } cases[] = {
        {0, "", 0, "That soldier could not be found on this server."},
        {999, "  ", 0, "That soldier could not be found on this server."},
        {999, "nobody", 0, "That soldier could not be found on this server."},
        {links[ann], "", 0, "You cannot report yourself."},
        {0, "ANN", 0, "You cannot report yourself."},
        {links[pvt], "", 6, "Pick a reason."},
        {links[pvt], "", 255, "Pick a reason."},
    };
    for (const auto& c : cases) {
        const tln::proto::StaffResult r = result(ann, report(c.target, c.name, c.reason));
        EXPECT_EQ(r.result, 0) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
    // A refused report must leave no trace: nothing stored, nothing marked for saving and no
    // notice to the staff.
    EXPECT_TRUE(server.accounts.reports.empty());
    EXPECT_FALSE(server.accounts.reports_changed);
    EXPECT_TRUE(of(inbox(gm), Msg::Notice).empty());
    // A link id that names nobody falls back on the name, as for a soldier
    // who left while his account is still loaded.
    EXPECT_EQ(result(ann, report(999, "Pvt", 3)).text,
              "Reported pvt. Thank you: staff will review it.");
}

TEST_F(Moderation, AReportNamesTheReportersLastMatchWhenTheTargetPlayedInIt)
{
    const size_t ann = soldier("ann"), pvt = soldier("pvt");
    const uint64_t a = account(ann).id, p = account(pvt).id;
    // Match 4 was played by both soldiers, match 5 by the reporter alone.
    keep(4, {a, p});
    keep(5, {a});
    // The four ways it can go: no last match, a match with both in it, a match without the target,
    // and a match of which no recording is kept. Only the second gives a number.
    const struct {
        uint32_t last_match;
        uint32_t expected;
    } cases[] = {{0, 0}, {4, 4}, {5, 0}, {6, 0}};
    for (const auto& c : cases) {
        peer(ann).match_id = c.last_match;
        EXPECT_EQ(server.report_match(peer(ann), account(pvt)), c.expected) << c.last_match;
    }
    peer(ann).match_id = 4;
    // The same rule checked once more through a real report, which must store the match number it
    // finds.
    EXPECT_EQ(result(ann, report(links[pvt], "", 2)).result, 1);
    ASSERT_EQ(server.accounts.reports.size(), 1u);
    EXPECT_EQ(server.accounts.reports[0].match, 4u);
}

TEST_F(Moderation, TheReportListRunsNewestFirstAndOnlyOpenOnesWhenAsked)
{
    const size_t ann = soldier("ann"), pvt = soldier("pvt"), gm = soldier("gm", 2);
    keep(8, {account(ann).id, account(pvt).id});
    peer(ann).match_id = 8;
    ASSERT_EQ(result(ann, report(links[pvt], "", 4, "bad name")).result, 1);
    // Names match 9, for which nothing is kept, so the list must show 0 as its recording.
    server.accounts.add_automatic_report(account(ann), "aim", 9); // no recording of 9
    ASSERT_EQ(result(pvt, report(links[ann], "", 1)).result, 1);
    server.recordings.erase(8);
    // The match is settled when the report is filed. The list then only asks whether a recording
    // with that number exists, so an empty player list does not cut the link.
    keep(8, {}); // the match is kept again, without them: the report still names it
    ASSERT_EQ(result(gm, tln::proto::encode_staff_resolve_report({2, 1})).text,
              "Report marked actioned.");

    const std::vector<tln::proto::ReportEntry> all = report_list(gm, false);
    ASSERT_EQ(all.size(), 3u);
    // Newest first means ids 3, 2, 1: Pvt's report, the automatic one, then Ann's.
    EXPECT_EQ(all[0].id, 3u);
    EXPECT_EQ(all[0].reporter, "pvt (#7002)");
    EXPECT_EQ(all[0].target_ref, "#7001");
    EXPECT_EQ(all[0].target, "ann");
    EXPECT_EQ(all[0].reason, 1);
    EXPECT_EQ(all[1].id, 2u);
    // The automatic report has no soldier behind it, so this word stands where the name and id
    // would be.
    EXPECT_EQ(all[1].reporter, "System");
    EXPECT_EQ(all[1].status, 1);
    EXPECT_EQ(all[1].recording, 0u);
    EXPECT_EQ(all[2].id, 1u);
    EXPECT_EQ(all[2].note, "bad name");
    EXPECT_EQ(all[2].recording, 8u);
    EXPECT_EQ(all[2].time, server.accounts.reports[0].time);
    const std::vector<tln::proto::ReportEntry> open = report_list(gm, true);
    // Report 2 was marked actioned above and drops out; the two that remain keep their order.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].id, 3u);
    EXPECT_EQ(open[1].id, 1u);
}

TEST_F(Moderation, TheReportListStopsAtTwoHundred)
{
    const size_t gm = soldier("gm", 2);
    // Written straight into the list, past the checks that filing goes through. With 250 entries
    // the newest 200 must be sent, which are ids 250 down to 51.
    for (uint32_t i = 1; i <= 250; ++i) {
        Report r;
        r.id = i;
        r.reporter = i;
        r.reporter_name = eng::format("r%u", i);
        r.target = 1;
        r.target_name = std::string(1, 't');
        server.accounts.reports.push_back(r);
    }
    std::vector<tln::proto::ReportEntry> got = report_list(gm, false);
    ASSERT_EQ(got.size(), 200u);
    EXPECT_EQ(got.front().id, 250u);
    EXPECT_EQ(got.back().id, 51u);
    // Names and notes at their longest (a reports file may hold any): the
    // whole list still goes in one message.
    for (Report& r : server.accounts.reports) {
        // Longer than the message allows, so the list has to cut these texts while it is built.
        r.reporter_name = std::string(80, 'n');
        r.target_name = std::string(40, 't');
        r.note = std::string(300, 'o');
        // The largest id has 20 digits and gives the longest reference that can be written after a
        // name.
        r.target = UINT64_MAX;
        r.reporter = UINT64_MAX;
    }
    got = report_list(gm, false);
    // The count must not shrink, as the limits on each text are tight enough for 200 full entries
    // to fit in one message.
    ASSERT_EQ(got.size(), 200u);
    EXPECT_EQ(got.front().reporter.size(), tln::proto::reporter_max);
    EXPECT_EQ(got.front().note.size(), tln::proto::report_note_max);
    EXPECT_EQ(got.back().id, 51u);
}

TEST_F(Moderation, ResolvingAReport)
{
    const size_t ann = soldier("ann"), pvt = soldier("pvt"), mod = soldier("mod", 1);
    ASSERT_EQ(result(ann, report(links[pvt], "", 0)).result, 1);
    const uint32_t id = server.accounts.reports[0].id;
    // Filing the report set this flag. It is cleared so that the table can tell whether resolving
    // sets it.
    server.accounts.reports_changed = false;
    test::LogLines log;
    // The refusals have to come first: the flag is not cleared between rows, so after the first
    // success it stays set. The last row shows that a report already handled can still be given
    // another outcome.
    const struct {
        uint32_t report;
        uint8_t action;
        bool ok;
        const char* text;
        uint8_t state_after;
    } cases[] = {
        {id + 1, 1, false, "That report is gone.", 0},
        {0, 1, false, "That report is gone.", 0},
        {id, 0, false, "A report can only be actioned or dismissed.", 0},
        {id, 3, false, "A report can only be actioned or dismissed.", 0},
        {id, 1, true, "Report marked actioned.", 1},
        {id, 2, true, "Report dismissed.", 2},
    };
    for (const auto& c : cases) {
        const tln::proto::StaffResult r = result(mod, tln::proto::encode_staff_resolve_report({c.report, c.action}));
        EXPECT_EQ(r.result, c.ok ? 1 : 0) << c.text;
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(server.accounts.reports[0].state, c.state_after) << c.text;
        EXPECT_EQ(server.accounts.reports_changed, c.ok) << c.text;
    }
    EXPECT_TRUE(log.has_line(1, "staff: mod (#7003) report.actioned  (#1)"));
    EXPECT_TRUE(log.has_line(1, "staff: mod (#7003) report.dismissed  (#1)"));
    // Four refusals and two successes leave two entries: only what was carried out is logged.
    ASSERT_EQ(server.staff_log.items.size(), 2u);
    EXPECT_EQ(server.staff_log.items[0].find("action").as_string(), "report.actioned");
    EXPECT_EQ(server.staff_log.items[0].find("detail").as_string(), "#1");
}

// [SECTION] Gate

TEST_F(Moderation, StaffMessagesFromPlayersAndUnreadableBodiesGetNoAnswer)
{
    const size_t pvt = soldier("pvt"), gm = soldier("gm", 2), ann = soldier("ann");
    // Gives the resolve message in the list below a real report to act on.
    ASSERT_EQ(result(ann, report(links[pvt], "", 0)).result, 1);
    // The recording has a file and the player took part in it, so nothing but his rank can be the
    // reason he gets no replay.
    keep(3, {account(pvt).id}, 100);
    server.accounts.reports_changed = false;
    inbox(gm); // the report's notice
    // Each of these is well formed and names something that exists, so a reply or a changed state
    // would mean that it had been carried out.
    const std::vector<eng::net::Bytes> staff_messages = {
        tln::proto::encode_staff_list_reports(false),
        tln::proto::encode_staff_resolve_report({1, 1}),
        tln::proto::encode_staff_action({"ann", 1, 0, 0, ""}),
        tln::proto::encode_staff_find_account("ann"),
        tln::proto::encode_staff_edit_account({"ann", grant_weapon, 0, gun}),
        tln::proto::encode_staff_list_recordings(),
        tln::proto::encode_staff_request_replay(3),
    };
    for (const eng::net::Bytes& m : staff_messages) {
        // Silence, not a refusal: a player gets no message back at all.
        EXPECT_TRUE(ask(pvt, m).all.empty()) << int(m[0]);
        // One byte more, or one less, is not the message a staff member sent.
        eng::net::Bytes longer = m;
        // Even from a Game Master a message must have exactly the expected length; trailing bytes
        // make it unreadable.
        longer.push_back(0);
        EXPECT_TRUE(ask(gm, longer).all.empty()) << int(m[0]);
        // A message that is only its type byte has no body to shorten.
        if (m.size() > 1) {
            const eng::net::Bytes shorter(m.begin(), m.end() - 1);
            EXPECT_TRUE(ask(gm, shorter).all.empty()) << int(m[0]);
        }
    }
    // Any soldier may report, so here it is the extra byte alone that stops it.
    eng::net::Bytes longer_report = report(links[ann], "", 0);
    longer_report.push_back(0);
    EXPECT_TRUE(ask(pvt, longer_report).all.empty());
    EXPECT_TRUE(ask(pvt, eng::net::Bytes{uint8_t(Msg::ReportPlayer)}).all.empty());

    // Nothing may have changed on the server: no new or resolved report, no mute, no ware, no
    // replay under way and no staff log entry.
    EXPECT_EQ(server.accounts.reports.size(), 1u);
    EXPECT_EQ(server.accounts.reports[0].state, 0);
    EXPECT_FALSE(server.accounts.reports_changed);
    EXPECT_EQ(account(ann).muted_until, 0u);
    EXPECT_TRUE(account(ann).pack_wares.empty());
    EXPECT_FALSE(peer(pvt).replay_send);
    EXPECT_FALSE(peer(gm).replay_send);
    EXPECT_TRUE(server.staff_log.items.empty());
}

// [SECTION] Accounts

TEST_F(Moderation, FindingASoldier)
{
    const size_t mod = soldier("mod", 1);
    soldier("Pvt_One");
    soldier("pvt_two");
    soldier("Echo");
    // He has never joined, so only the name index and his file can lead to him.
    on_file(555, "Faraway", "ban_reason = spam\nbanned_until = forever\n");
    struct Case {
        const char* text;
        const char* name; // the card's, or null for a refusal
        const char* refusal;
    } cases[] = {
        {"", nullptr, "Type a code name (or #id)."},
        {"   ", nullptr, "Type a code name (or #id)."},
        {"echo", "Echo", nullptr},
        {" ECH", "Echo", nullptr},
        {"pvt", nullptr, "\"pvt\" matches more than one soldier: type more of it."},
        {"PVT_T", "pvt_two", nullptr},
        {"#555", "Faraway", nullptr},
        {"zz", nullptr, "No soldier here matching \"zz\"."},
        {"#556", nullptr, "No soldier here matching \"#556\"."},
    };
    for (const Case& c : cases) {
        const Answer a = ask(mod, tln::proto::encode_staff_find_account(c.text));
        const std::vector<tln::proto::AccountCard> got = cards(a.all);
        // A lookup ends in either a card or a refusal, and no case may produce both.
        if (c.name) {
            ASSERT_EQ(got.size(), 1u) << c.text;
            EXPECT_EQ(got[0].code_name, c.name);
            EXPECT_FALSE(a.has_result) << c.text;
        } else {
            EXPECT_TRUE(got.empty()) << c.text;
            ASSERT_TRUE(a.has_result) << c.text;
            EXPECT_EQ(a.result.result, 0);
            EXPECT_EQ(a.result.text, c.refusal);
        }
    }
    const Account* far = server.accounts.find(555);
    ASSERT_NE(far, nullptr); // read from its file, and kept loaded
    EXPECT_EQ(far->ban_reason, "spam");
}

TEST_F(Moderation, TheCardShowsOnlyWhatStillHolds)
{
    const size_t mod = soldier("mod", 1), pvt = soldier("pvt", 2);
    Account& a = account(pvt);
    // Mutes and bans run on the server's wall clock, not on the eng::now() clock that the messages
    // are handled with.
    const uint64_t wall = uint64_t(Server::now());
    a.clan_name = "Reds";
    a.xp = 11, a.sp = 12, a.kills = 13, a.deaths = 14, a.wins = 15, a.losses = 16, a.matches = 17;
    a.weapons = {1, 2, 3};
    a.forces = {1};
    a.items = {{5, 0, 0}, {6, 0, 0}};
    a.ban_reason = "old";
    // Past times are shown as 0. The mute shown is the later of the two kinds: 50 against 20 gives
    // 50, 20 against 900 gives 900. The running ones lie at least 20 s ahead, so they still hold
    // when the card is made.
    const struct {
        uint64_t central_mute, mute, ban, global_mute;
        uint64_t shown_mute, shown_ban, shown_global;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {wall - 5, wall - 1, wall - 9, wall - 1, 0, 0, 0},
        {wall + 50, wall + 20, UINT64_MAX, wall + 70, wall + 50, UINT64_MAX, wall + 70},
        {wall + 20, wall + 900, wall + 300, 0, wall + 900, wall + 300, 0},
    };
    for (const auto& c : cases) {
        a.central_muted_until = c.central_mute;
        a.muted_until = c.mute;
        a.banned_until = c.ban;
        a.global_muted_until = c.global_mute;
        // Built directly from the account, without a message, so each row tests only how the times
        // are chosen.
        const tln::proto::AccountCard card = server.account_card(a);
        EXPECT_EQ(card.muted_until, c.shown_mute);
        EXPECT_EQ(card.banned_until, c.shown_ban);
        EXPECT_EQ(card.chat_off_until, c.shown_global);
    }
    const tln::proto::AccountCard card = server.account_card(a);
    EXPECT_EQ(card.ref, "#7002");
    EXPECT_EQ(card.code_name, "pvt");
    EXPECT_EQ(card.clan, "Reds");
    EXPECT_EQ(card.role, 2);
    EXPECT_EQ(card.xp, 11u);
    EXPECT_EQ(card.sp, 12u);
    EXPECT_EQ(card.kills, 13u);
    EXPECT_EQ(card.deaths, 14u);
    EXPECT_EQ(card.wins, 15u);
    EXPECT_EQ(card.losses, 16u);
    EXPECT_EQ(card.games, 17u);
    EXPECT_EQ(card.since, 0u);
    EXPECT_EQ(card.ban_reason, "old");
    // He has a link to the server at this moment, in contrast to the soldier read from a file
    // below.
    EXPECT_TRUE(card.online);
    EXPECT_EQ(card.weapons, 3);
    EXPECT_EQ(card.forces, 1);
    EXPECT_EQ(card.items, 2);
    // A card read and sent for a soldier only on file is offline.
    (void)mod;
    on_file(600, "far");
    EXPECT_FALSE(server.account_card(*server.accounts.find_or_load("#600")).online);
}

TEST_F(Moderation, GrantTwiceRevokeOnce)
{
    const size_t gm = soldier("gm", 2), pvt = soldier("pvt");
    // The lower bound for the expiry. The server reads the clock itself while granting, so the
    // test can only bracket the result between this time and a later one.
    const int64_t before = Server::now();
    // Names the soldier in capitals throughout, so every edit also relies on names being matched
    // without regard to case.
    auto edit = [&](uint8_t field, uint32_t days, const std::string& key) {
        return ask(gm, tln::proto::encode_staff_edit_account({"PVT", field, days, key}));
    };
    // The blanks around the key must be trimmed, as the answer and the stored name show.
    const Answer week = edit(grant_weapon, 7, "  x:pk:gun ");
    EXPECT_EQ(week.result.result, 1);
    EXPECT_EQ(week.result.text, "granted x:pk:gun for 7 days");
    // The card comes with the answer, showing the change.
    ASSERT_EQ(cards(week.all).size(), 1u);
    EXPECT_EQ(cards(week.all)[0].code_name, "pvt");
    // A grant of 0 days has no end and is stored with an expiry of 0.
    EXPECT_EQ(edit(grant_weapon, 0, gun).result.text, "granted x:pk:gun for good");
    // A reference to the live list, so the later checks see each following edit without fetching
    // it again.
    const std::vector<Account::PackWare>& wares = account(pvt).pack_wares;
    ASSERT_EQ(wares.size(), 2u); // not merged
    EXPECT_EQ(wares[0].name, gun);
    EXPECT_GE(wares[0].expires, uint64_t(before + 7 * 86400));
    EXPECT_LE(wares[0].expires, uint64_t(Server::now() + 7 * 86400));
    EXPECT_EQ(wares[0].kind, tln::shop_weapon);
    EXPECT_EQ(wares[1].expires, 0u);
    // A force's or an item's grant keeps the kind the field says, for any ware the packs hold.
    EXPECT_EQ(edit(grant_force, 0, "x:pk:crew").result.text, "granted x:pk:crew for good");
    // The gun is a weapon in the registry but is granted through the item field here, and it is
    // the field that decides the kind stored.
    EXPECT_EQ(edit(grant_item, 1, gun).result.text, "granted x:pk:gun for 1 days");
    ASSERT_EQ(wares.size(), 4u);
    EXPECT_EQ(wares[2].kind, tln::shop_force);
    EXPECT_EQ(wares[3].kind, tln::shop_item);

    const std::vector<std::string> told = notices(inbox(pvt), 0);
    // One notice for each of the four grants.
    EXPECT_EQ(told, std::vector<std::string>(4, "This server's staff changed your items here."));
    // Taken in his loadout, the weapon leaves it with the revoke.
    account(pvt).pack_loadout[1] = gun;
    // Turns the ware's name into its number in the loadout slot. The assertion that follows
    // matters: without the gun in place, the check after the revoke would prove nothing.
    account(pvt).refresh_pack_loadout(Server::now());
    ASSERT_EQ(account(pvt).loadout.weapons[1], pack_gun);
    EXPECT_EQ(edit(revoke_weapon, 0, gun).result.text, "revoked x:pk:gun");
    EXPECT_NE(account(pvt).loadout.weapons[1], pack_gun);
    // One revoke takes all three entries of that name, the timed one, the lasting one and the one
    // granted as an item. Only the force is left of the four.
    ASSERT_EQ(wares.size(), 1u);
    EXPECT_EQ(wares[0].name, "x:pk:crew");
    const Answer again = edit(revoke_weapon, 0, gun);
    EXPECT_EQ(again.result.result, 0);
    EXPECT_EQ(again.result.text, "pvt does not own x:pk:gun here.");
    EXPECT_TRUE(cards(again.all).empty());
    // Four grants and one revoke; the second revoke was refused and is not logged.
    EXPECT_EQ(server.staff_log.items.size(), 5u);
    EXPECT_EQ(server.staff_log.items[4].find("detail").as_string(), "revoked x:pk:gun");
}

TEST_F(Moderation, EditsThatAreRefusedChangeNothing)
{
    const size_t mod = soldier("mod", 1), gm = soldier("gm", 2), admin = soldier("admin", 3);
    // The third argument gives a staff role that holds beyond this server, while the server role
    // stays 0.
    const size_t t_mod = soldier("tmod", 0, 1), t_gm = soldier("tgm", 0, 2);
    const size_t pvt = soldier("pvt");
    const std::string universal =
        "That is universal: only Tessaline Staff change it, at Quillon. Here you give and take "
        "this server's own items (x:<pack>:<name>).";
    // Each row is meant to fail for one reason: the actor's rank, an unknown target, the target's
    // rank, a universal field, a key that is not of this server, a ware the packs do not hold, or
    // one the soldier does not own. The prefix is matched by letter case, so "X:" is refused as
    // well.
    const struct {
        size_t actor;
        const char* target;
        uint8_t field;
        const char* key;
        const char* text;
    } cases[] = {
        {mod, "pvt", grant_weapon, gun, "Only Game Masters and above edit a soldier's data here."},
        {t_mod, "pvt", clear_loadout, "", "Only Game Masters and above edit a soldier's data here."},
        {gm, "nobody", grant_weapon, gun, "No soldier here called nobody."},
        {gm, "admin", grant_weapon, gun, "admin is a Server Admin here: they outrank you or share your rank."},
        {admin, "tmod", grant_weapon, gun, "tmod is Tessaline Staff: nobody on a server acts on them."},
        {t_gm, "tgm", 1, "x:pk:gun", universal.c_str()}, // his own account: sp is universal all the same
        {gm, "pvt", 0, "x:pk:gun", universal.c_str()},
        {gm, "pvt", 11, "x:pk:gun", universal.c_str()},
        {gm, "pvt", 200, "x:pk:gun", universal.c_str()},
        {gm, "pvt", grant_weapon, "x:", universal.c_str()},
        {gm, "pvt", grant_weapon, "y:pk:gun", universal.c_str()},
        {gm, "pvt", grant_weapon, "X:pk:gun", universal.c_str()},
        {gm, "pvt", grant_weapon, "x:pk:none", "This server has no item x:pk:none."},
        {gm, "pvt", revoke_weapon, "x:pk:gun", "pvt does not own x:pk:gun here."},
    };
    for (const auto& c : cases) {
        const Answer a =
            ask(c.actor, tln::proto::encode_staff_edit_account({c.target, c.field, 0, c.key}));
        EXPECT_EQ(a.result.result, 0) << c.text;
        EXPECT_EQ(a.result.text, c.text);
        EXPECT_TRUE(cards(a.all).empty()) << c.text;
    }
    EXPECT_TRUE(account(pvt).pack_wares.empty());
    EXPECT_TRUE(notices(inbox(pvt), 0).empty());
    EXPECT_TRUE(server.staff_log.items.empty());
    // No account may be queued for saving by an edit that was turned down.
    EXPECT_TRUE(server.accounts.changed.empty());
    // The role table's other side: a Game Master of either kind edits.
    EXPECT_EQ(result(t_gm, tln::proto::encode_staff_edit_account({"pvt", grant_weapon, 0, gun})).text,
              "granted x:pk:gun for good");
    // The admin outranks the Game Master, so the edit that failed in the other direction goes
    // through.
    EXPECT_EQ(result(admin, tln::proto::encode_staff_edit_account({"gm", grant_weapon, 0, gun})).text,
              "granted x:pk:gun for good");
}

TEST_F(Moderation, ClearingTheLoadoutOfASoldierWhoIsNotHereIsSavedAndAnswered)
{
    const size_t gm = soldier("gm", 2);
    // One owned gun, the same gun set in the second of the six loadout slots, a force and a part.
    // Only the last three are overrides.
    on_file(800, "away",
            "custom = x:pk:gun|0|0\noverrides = ,x:pk:gun,,,,\nforce = x:pk:crew\nparts = x:pk:hat\n");
    // This field needs no key, so the empty one must not be refused as a foreign item.
    const Answer a = ask(gm, tln::proto::encode_staff_edit_account({"away", clear_loadout, 0, ""}));
    EXPECT_EQ(a.result.result, 1);
    EXPECT_EQ(a.result.text, "this server's loadout overrides cleared");
    const std::vector<tln::proto::AccountCard> got = cards(a.all);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].ref, "#800");
    EXPECT_FALSE(got[0].online);
    ASSERT_TRUE(server.accounts.save());
    // Saving hands the write to the disk worker. Without waiting here, the read below could still
    // find the old file.
    server.disk.finish();
    const auto text = eng::fs::read_text(server.accounts.account_path(800));
    ASSERT_TRUE(text);
    // Read into a fresh account, so the checks see what reached the disk and not what is still in
    // memory.
    Account back;
    ASSERT_TRUE(read_account_file(*text, back));
    ASSERT_EQ(back.pack_wares.size(), 1u); // what he owns stays
    EXPECT_EQ(back.pack_wares[0].name, gun);
    EXPECT_EQ(back.pack_loadout, (std::array<std::string, 6>{}));
    EXPECT_TRUE(back.pack_force.empty());
    EXPECT_TRUE(back.pack_parts.empty());
}

TEST_F(Moderation, EditingOnesOwnAccountTellsNobody)
{
    const size_t gm = soldier("gm", 2);
    // He names himself by his account id, which is 7001 because he joined first.
    const Answer a = ask(gm, tln::proto::encode_staff_edit_account({"#7001", grant_weapon, 3, gun}));
    EXPECT_EQ(a.result.text, "granted x:pk:gun for 3 days");
    // The notice exists to tell another soldier about a change; here the answer and the card
    // already tell the one who made it.
    EXPECT_TRUE(notices(a.all, 0).empty());
    EXPECT_EQ(cards(a.all).size(), 1u);
    EXPECT_EQ(account(gm).pack_wares.size(), 1u);
}

// [SECTION] Recordings

TEST_F(Moderation, TheStaffsRecordingListRunsFromTheHighestMatch)
{
    const size_t ann = soldier("ann"), pvt = soldier("pvt"), mod = soldier("mod", 1);
    RecordingInfo& old = keep(3, {1, 2});
    old.names = {"ann", "pvt"};
    old.mode = 4;
    RecordingInfo& live = keep(9, {1});
    live.names = {"ann"};
    live.playing = true;
    // More than 16 bits hold, and the 300 accounts below are more than 8 bits hold. The list must
    // show 65535 and 255 rather than values that have wrapped round.
    live.seconds = 70000;
    live.accounts.assign(300, 7);
    live.bytes = 1234;
    keep(5, {});
    ASSERT_EQ(result(ann, report(links[pvt], "", 0)).result, 1);
    ASSERT_EQ(result(pvt, report(links[ann], "", 0)).result, 1);
    // Set by hand, since neither soldier had a last match when the reports were filed. With the
    // automatic report, match 3 has two reports, match 9 has one and match 5 has none.
    server.accounts.reports[0].match = 3;
    server.accounts.reports[1].match = 3;
    server.accounts.add_automatic_report(account(ann), "aim", 9);

    const std::vector<tln::proto::RecordingEntry> got = recording_list(mod);
    ASSERT_EQ(got.size(), 3u);
    // Kept in the order 3, 9, 5 and listed as 9, 5, 3: the match number decides, not the order in
    // which they were added.
    EXPECT_EQ(got[0].match, 9u);
    EXPECT_TRUE(got[0].live);
    EXPECT_EQ(got[0].seconds, 65535);
    EXPECT_EQ(got[0].players, 255);
    EXPECT_EQ(got[0].bytes, 1234u);
    EXPECT_EQ(got[0].reports, 1);
    EXPECT_EQ(got[1].match, 5u);
    EXPECT_EQ(got[1].reports, 0);
    EXPECT_EQ(got[1].names, "");
    EXPECT_EQ(got[2].match, 3u);
    EXPECT_FALSE(got[2].live);
    EXPECT_EQ(got[2].started, 1700000003u);
    EXPECT_EQ(got[2].map, "arena");
    EXPECT_EQ(got[2].mode, 4);
    EXPECT_EQ(got[2].seconds, 300);
    EXPECT_EQ(got[2].players, 2);
    EXPECT_EQ(got[2].reports, 2);
    EXPECT_EQ(got[2].names, "ann + pvt");
}

TEST_F(Moderation, TheStaffsRecordingListStopsAtTwoHundredAndAtWhatOneMessageCarries)
{
    const size_t mod = soldier("mod", 1);
    // No files are written; the list is made from the index alone. Of 260 matches the highest 200
    // are sent, 260 down to 61.
    for (uint32_t m = 1; m <= 260; ++m)
        keep(m, {1, 2});
    std::vector<tln::proto::RecordingEntry> got = recording_list(mod);
    ASSERT_EQ(got.size(), 200u);
    EXPECT_EQ(got.front().match, 260u);
    EXPECT_EQ(got.back().match, 61u);
    // Maps and names at their longest: 474 bytes an entry, 138 fill a message.
    for (auto& [m, info] : server.recordings) {
        // Maps and joined names beyond their limits, so that each entry is cut to its largest
        // size.
        info.map = std::string(60, 'm');
        info.names.assign(40, std::string(16, 'n'));
    }
    got = recording_list(mod);
    // Now the size of the message ends the list before the count of 200 does. The oldest matches
    // are the ones dropped: 260 down to 123 makes 138.
    ASSERT_EQ(got.size(), 138u);
    EXPECT_EQ(got.front().match, 260u);
    EXPECT_EQ(got.front().names.size(), tln::proto::recording_names_max);
    EXPECT_EQ(got.back().match, 123u);
}

TEST_F(Moderation, AStaffMemberWatchesAnyKeptRecording)
{
    const size_t mod = soldier("mod", 1);
    keep(9, {42}, 100); // a match he did not play in
    test::LogLines log;
    // There is no reply yet: the request only starts the transfer, which replay_send stands for
    // until the file has been read.
    EXPECT_TRUE(ask(mod, tln::proto::encode_staff_request_replay(9)).all.empty());
    ASSERT_TRUE(peer(mod).replay_send);
    EXPECT_TRUE(log.has_line(1, "staff: mod (#7001) watch  (match 9)"));
    // Waits for the file to be read, so that the next tick has the data and can send the first
    // chunk.
    server.disk.finish();
    server.tick(eng::now());
    const auto chunks = of(inbox(mod), Msg::ReplayChunk);
    ASSERT_EQ(chunks.size(), 1u);
    tln::proto::ReplayChunk c;
    ASSERT_TRUE(tln::proto::decode_replay_chunk(chunks[0], c));
    EXPECT_EQ(c.match, 9u);
    EXPECT_EQ(c.size, 100u);
    // The bytes written by keep() for match 9, unchanged, and all 100 of them in one chunk.
    EXPECT_EQ(c.data, std::vector<uint8_t>(100, 9));

    // Refused: one chunk with the text, nothing logged.
    const auto refused = of(ask(mod, tln::proto::encode_staff_request_replay(5)).all, Msg::ReplayChunk);
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_TRUE(tln::proto::decode_replay_chunk(refused[0], c));
    EXPECT_EQ(c.match, 5u);
    EXPECT_TRUE(c.data.empty());
    // The refusal travels in the chunk's own error field, so the client waiting for a replay
    // learns of it there and not through a StaffResult.
    EXPECT_EQ(c.error, "No recording of match 5 is kept.");
    // Still only the first request: a recording that was not sent leaves no entry for watching.
    EXPECT_EQ(server.staff_log.items.size(), 1u);
}

} // namespace
} // namespace tlns
