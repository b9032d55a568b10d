/*
 * Checks how the server's own account data, staff list and reports are turned into text, read back
 * and kept on disk. The first tests work on strings alone and pin down the number rule, the exact
 * bytes written and what becomes of malformed input. The rest use a fixture with a temporary
 * folder: a store is loaded, records are put into it and marked changed, and save or unload writes
 * them, after which the files or a second store show what was kept. Loading reads only the names
 * of the accounts; a full record comes into memory when it is looked up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "eng/files.h"
#include "eng/log.h"
#include "server/accounts/accounts.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

using test::TempFolder;

// Binary mode keeps the line ends as given on every platform. The stream is a temporary, so the
// file is closed when the statement ends and the next load sees the whole text.
void write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that is absent gives a marker text, so a comparison fails with something readable.
std::string read(const std::string& path)
{
    auto text = eng::fs::read_text(path);
    return text ? *text : std::string("<missing>");
}

// Spaces around the number and leading zeros are skipped, then digits are read up to the first
// other character. No digits gives 0, and so does a value above UINT64_MAX: 18446744073709551615
// is kept, while one more becomes 0 and is not cut to the maximum.
TEST(AccountsNumbers, UnsignedRule)
{
    struct Case {
        const char* text;
        uint64_t value;
    } cases[] = {
        {"0", 0},
        {"", 0},
        {"  42  ", 42},
        {"0042", 42},
        {"17abc", 17},
        {"abc", 0},
        {"-5", 0},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", 0},
        {"1234567890123456789012345", 0},   // 25 digits
        {"000000000000000000000000001", 1}, // zeros skipped before counting
        {"99999999999999999999", 0},        // 20 digits that overflow
        {"12 34", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_unsigned(c.text), c.value) << '"' << c.text << '"';
}

Account full_record()
{
    Account a;
    a.id = 12345;
    a.code_name = "Tester";
    a.muted_until = 1700000000;
    a.global_muted_until = 1700000500;
    a.banned_until = UINT64_MAX;
    // The # inside the text checks that a value is not cut off there as a comment.
    a.ban_reason = "for # reasons";
    a.pack_wares = {{"x:pk:gun", 0, tln::shop_weapon}, {"x:pk:guy", 1800000000, tln::shop_force}};
    // One name at the third position, with empty fields on both sides, shows that positions
    // survive the file.
    a.pack_loadout = {"", "", "x:pk:gun", "", "", ""};
    a.pack_force = "x:pk:guy";
    a.pack_parts = {"x:pk:hat", "x:pk:vest"};
    return a;
}

// The text must be stable: writing, reading and writing again gives the same bytes. The header
// line ends in a bare newline while the keys end in CR LF.
TEST(AccountsFiles, AccountFileWritesReadsAndWritesTheSameBytes)
{
    const Account a = full_record();
    const std::string text = account_file_text(a);
    EXPECT_TRUE(text.starts_with(
        "# This server's own data for one Quillon account (rank, SP and everything "
        "universal are QUAS's)\ncode_name = Tester\r\n"));
    EXPECT_NE(text.find("banned_until = forever\r\n"), std::string::npos);
    EXPECT_NE(text.find("custom = x:pk:gun|0|0,x:pk:guy|1800000000|1\r\n"), std::string::npos);
    EXPECT_NE(text.find("overrides = ,,x:pk:gun,,,\r\n"), std::string::npos);
    Account back;
    // The text carries no id, so the caller sets it, as a store would from the file's name.
    back.id = a.id;
    back.code_name = a.code_name;
    ASSERT_TRUE(read_account_file(text, back));
    EXPECT_EQ(back.muted_until, a.muted_until);
    EXPECT_EQ(back.global_muted_until, a.global_muted_until);
    EXPECT_EQ(back.banned_until, UINT64_MAX);
    EXPECT_EQ(back.ban_reason, a.ban_reason);
    EXPECT_EQ(back.pack_loadout, a.pack_loadout);
    EXPECT_EQ(back.pack_force, a.pack_force);
    EXPECT_EQ(back.pack_parts, a.pack_parts);
    // Also covers what is not compared one by one above, such as the pack wares.
    EXPECT_EQ(account_file_text(back), text);
}

// Fields that are zero or empty are left out.
TEST(AccountsFiles, EmptyRecordWritesOnlyItsName)
{
    Account a;
    a.code_name = "Quiet";
    const std::string text = account_file_text(a);
    // Cuts off the header line, so that the rest can be compared whole.
    EXPECT_EQ(text.substr(text.find('\n') + 1), "code_name = Quiet\r\n");
}

// Malformed values do not make the read fail: each falls back to a default or is dropped. Of the
// five wares in one line only x:pk:c|9|7 counts; the others lack a field, the x: prefix or a name.
// The word forever must be in lower case, since otherwise it is read as a number and gives 0.
TEST(AccountsFiles, HostileAccountFiles)
{
    struct Case {
        const char* what;
        const char* body;
        uint64_t banned;
        uint64_t muted;
        size_t wares;
        const char* first_override;
        const char* third_override;
    } cases[] = {
        {"no keys at all", "", 0, 0, 0, "", ""},
        {"banned forever", "banned_until = forever", UINT64_MAX, 0, 0, "", ""},
        {"banned in other words", "banned_until = Forever", 0, 0, 0, "", ""},
        {"25-digit numbers",
         "banned_until = 1234567890123456789012345\nmuted_until = 1234567890123456789012345", 0, 0,
         0, "", ""},
        {"digits then text", "muted_until = 1700000000 or so", 0, 1700000000, 0, "", ""},
        {"wares: two fields, no x:, kind 7", "custom = x:pk:a|5, pk:b|0|0 ,x:pk:c|9|7,,x:|1|1", 0,
         0, 1, "", ""},
        {"two empty fields then a name", "overrides = ,,x:pk:gun", 0, 0, 0, "", "x:pk:gun"},
        {"more than six overrides", "overrides = a,b,c,d,e,f,g,h", 0, 0, 0, "a", "c"},
        {"repeated keys take the first", "muted_until = 5\nmuted_until = 9", 0, 5, 0, "", ""},
    };
    for (const Case& c : cases) {
        Account a;
        ASSERT_TRUE(read_account_file(c.body, a)) << c.what;
        EXPECT_EQ(a.banned_until, c.banned) << c.what;
        EXPECT_EQ(a.muted_until, c.muted) << c.what;
        EXPECT_EQ(a.pack_wares.size(), c.wares) << c.what;
        EXPECT_EQ(a.pack_loadout[0], c.first_override) << c.what;
        EXPECT_EQ(a.pack_loadout[2], c.third_override) << c.what;
    }
    // Looks inside the one ware that the table above only counted.
    Account a;
    ASSERT_TRUE(read_account_file("custom = x:pk:c|9|7", a));
    ASSERT_EQ(a.pack_wares.size(), 1u);
    EXPECT_EQ(a.pack_wares[0].kind, 3); // kind 7 reads as 3
    EXPECT_EQ(a.pack_wares[0].expires, 9u);
    // The overrides always go back with six fields.
    Account b;
    ASSERT_TRUE(read_account_file("overrides = ,,x:pk:gun", b));
    EXPECT_NE(account_file_text(b).find("overrides = ,,x:pk:gun,,,\r\n"), std::string::npos);
}

// Role words are read in any letter case and become numbers, admin 3 and game_master 2. Blocks
// with another role or without a usable account id are skipped, and a later block for the same
// account replaces the earlier one, so only 5 and 7 remain.
TEST(AccountsFiles, StaffFile)
{
    const char* text =
        "[staff]\naccount = 5\ncode_name = Five\nrole = Admin\n"
        "[staff]\naccount = 6\ncode_name = Six\nrole = owner\n"  // not a staff role
        "[staff]\naccount = 0\ncode_name = Zero\nrole = admin\n" // no account
        "[staff]\naccount = 7\ncode_name = Seven\nrole = moderator\n"
        "[staff]\naccount = 7\ncode_name = Seven\nrole = game_master\n" // replaces the one before
        "[staff]\ncode_name = Nobody\nrole = admin\n"                   // account missing
        "[staff]\naccount = 1234567890123456789012345\nrole = admin\n"; // 25 digits read as 0
    std::map<uint64_t, Accounts::StaffEntry> staff;
    read_staff_file(text, staff);
    ASSERT_EQ(staff.size(), 2u);
    EXPECT_EQ(staff[5].role, 3);
    EXPECT_EQ(staff[5].code_name, "Five");
    EXPECT_EQ(staff[7].role, 2);
    // The map is ordered by account id, which makes the order of the blocks fixed and the whole
    // text comparable.
    const std::string written = staff_file_text(staff);
    EXPECT_EQ(written, "# This server's staff by Quillon account id (the Owner is the account that "
                       "registered the server)\n"
                       "# role = admin | game_master | moderator\n"
                       "[staff]\r\naccount = 5\r\ncode_name = Five\r\nrole = admin\r\n\r\n"
                       "[staff]\r\naccount = 7\r\ncode_name = Seven\r\nrole = game_master\r\n");
    std::map<uint64_t, Accounts::StaffEntry> again;
    read_staff_file(written, again);
    EXPECT_EQ(staff_file_text(again), written);
}

// Numbers out of range are brought into it: reason 99 becomes 5 and state -1 becomes 0, while the
// time 17abc reads as 17. A report needs an id other than 0.
TEST(AccountsFiles, ReportsFile)
{
    const char* text =
        "[report]\nid = 41\ntarget = 9\ntarget_name = Nine\nreason = 99\nstate = -1\ntime = 17abc\n"
        "[report]\nid = 3\nreporter = 8\nreporter_name = Eight\ntarget = 9\nreason = 2\nstate = "
        "1\nmatch = 12\n"
        "[report]\nid = 0\ntarget = 9\n" // skipped
        "[report]\ntarget = 9\n";        // no id: skipped
    std::vector<Report> reports;
    // The next free id, raised by the reader to one above the highest it meets: 41 gives 42.
    uint32_t next = 1;
    read_reports_file(text, reports, next);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(next, 42u); // the highest id, though it came first
    EXPECT_EQ(reports[0].reason, 5);
    EXPECT_EQ(reports[0].state, 0);
    EXPECT_EQ(reports[0].time, 17u);
    EXPECT_EQ(reports[1].reporter_name, "Eight");
    EXPECT_EQ(reports[1].match, 12u);
    // The corrected values are what is written back, and the missing reporter of the first report
    // gets no line.
    const std::string written = reports_file_text(reports);
    EXPECT_TRUE(written.starts_with(
        "# This server's reports (written by the server)\n[report]\r\nid = 41\r\n"
        "target = 9\r\ntarget_name = Nine\r\nreason = 5\r\n"));
    std::vector<Report> again;
    uint32_t next_again = 1;
    read_reports_file(written, again, next_again);
    EXPECT_EQ(reports_file_text(again), written);
}

// Gives each test a temporary folder and a store that has not been loaded yet. A test that needs
// files on disk writes them before it calls load.
class AccountsStore : public ::testing::Test {
protected:
    // Declared first, because the two paths below are built from it and members are initialised in
    // this order.
    TempFolder dir;
    std::string folder = dir / "accounts";
    std::string staff = dir / "staff.cfg";
    Accounts store;

    // Puts a record straight into the map, without a file, a name entry or a change mark, so save
    // skips it until mark_changed is called. A record already there under the id is destroyed, and
    // references to it with it.
    Account& add_record(uint64_t id, const std::string& name)
    {
        auto a = std::make_unique<Account>();
        a->id = id;
        a->code_name = name;
        // Taken before the move, which leaves the pointer null. The record itself stays where it
        // is on the heap, so the reference holds while the map grows.
        Account& ref = *a;
        store.records[id] = std::move(a);
        return ref;
    }
};

TEST_F(AccountsStore, SaveWritesChangedRecordsStaffAndReportsThatTheNextLoadReads)
{
    store.load(folder, staff);
    Account& a = add_record(101, "Alpha");
    a.banned_until = 1800000000;
    a.ban_reason = "cheating";
    add_record(102, "Bravo"); // not marked changed: not written
    store.mark_changed(101);
    // Marking twice must leave one entry.
    store.mark_changed(101);
    EXPECT_EQ(store.changed.size(), 1u);
    store.set_staff(101, 2, "Alpha");
    // A null reporter makes it the server's own report.
    store.add_report(nullptr, a, 0, "auto", 7);
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(store.changed.empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "/102.cfg"));

    // A second store has nothing in memory, so what it knows must come from the files.
    Accounts next;
    next.load(folder, staff);
    EXPECT_EQ(next.names.size(), 1u);
    EXPECT_EQ(next.names[101], "Alpha");
    // Known before the record is loaded: the role comes from the staff file and is put into the
    // record when that is read.
    EXPECT_EQ(next.staff_role(101), 2);
    ASSERT_EQ(next.reports.size(), 1u);
    EXPECT_EQ(next.reports[0].note, "auto");
    EXPECT_EQ(next.next_report_id, 2u);
    Account* back = next.find_or_load("#101");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->banned_until, 1800000000u);
    EXPECT_EQ(back->ban_reason, "cheating");
    EXPECT_EQ(back->server_role, 2);
}

// Only files named by an id and ending in .cfg count, so x7.cfg and 8.txt are passed over. A text
// that starts with # is looked up as an id, other text as a name; spaces around it are dropped and
// letter case does not matter.
TEST_F(AccountsStore, FindOrLoadByIdAndName)
{
    std::filesystem::create_directories(folder);
    write(folder + "/5.cfg", "code_name = Echo\nmuted_until = 99\n");
    write(folder + "/6.cfg", "code_name = Echo\n"); // the same name: the higher id wins
    write(folder + "/7.cfg", "code_name = Golf\n");
    write(folder + "/x7.cfg", "code_name = NotAnId\n");
    write(folder + "/8.txt", "code_name = NotCfg\n");
    store.load(folder, staff);
    EXPECT_EQ(store.names.size(), 3u);
    struct Case {
        const char* text;
        uint64_t id; // 0: none
    } cases[] = {
        {"Echo", 6}, {"#5", 5},     {"  #7 ", 7}, {"#9", 0},      {"#", 0},      {"#abc", 0},
        {" Golf ", 7}, {"golf", 7}, {"eCHO", 6},  {"NotAnId", 0}, {"Nobody", 0},
    };
    for (const Case& c : cases) {
        Account* a = store.find_or_load(c.text);
        EXPECT_EQ(a ? a->id : 0, c.id) << c.text;
    }
    // Loaded records stay, and are found by name in memory first.
    Account* five = store.find(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->muted_until, 99u);
    EXPECT_EQ(store.find_or_load("Echo")->code_name, "Echo");
    // The failed lookups must not leave empty records behind.
    EXPECT_EQ(store.records.size(), 3u);
}

// The name list still holds Golf from the file while the record in memory is called Hotel. Looking
// up the old name must lead to the loaded record and not read the file again, which would lose the
// mute of 42 and leave earlier pointers dangling.
TEST_F(AccountsStore, ARecordRenamedSinceItsFileStaysTheOneRecord)
{
    std::filesystem::create_directories(folder);
    write(folder + "/7.cfg", "code_name = Golf\n");
    store.load(folder, staff);
    Account* loaded = store.find_or_load("#7");
    ASSERT_NE(loaded, nullptr);
    loaded->code_name = "Hotel"; // a newer profile
    loaded->muted_until = 42;
    EXPECT_EQ(store.find_or_load("Golf"), loaded);
    EXPECT_EQ(loaded->muted_until, 42u);
    // The new name is found as well, again in any letter case.
    EXPECT_EQ(store.find_or_load("hotel"), loaded);
}

TEST_F(AccountsStore, NamesThatDifferOnlyInLetterCase)
{
    std::filesystem::create_directories(folder);
    write(folder + "/3.cfg", "code_name = golf\n");
    write(folder + "/7.cfg", "code_name = Golf\n");
    write(folder + "/9.cfg", "code_name = GoLf\n");
    store.load(folder, staff);
    // The exact name, loaded or on file, before one that differs in case;
    // of those the highest id.
    EXPECT_EQ(store.find_or_load("GOLF")->id, 9u);
    // Record 9 is in memory by now and 3 is still only on file, yet the exact name wins over the
    // loaded one that differs in case.
    EXPECT_EQ(store.find_or_load("golf")->id, 3u);
    EXPECT_EQ(store.find_or_load("Golf")->id, 7u);
    EXPECT_EQ(store.find_or_load("gOLF")->id, 9u);
    // Nothing is left after trimming, so there is no name to look for.
    EXPECT_EQ(store.find_or_load("  "), nullptr);
    EXPECT_EQ(store.records.size(), 3u);
    // Loaded: the same rule.
    struct Case {
        const char* text;
        uint64_t id;
    } cases[] = {{"golf", 3}, {" Golf", 7}, {"GoLf ", 9}, {"gOLF", 9}, {"golfer", 0}, {"", 0}};
    // find_by_name searches the loaded records, so this runs after the lookups above have brought
    // all three in.
    for (const Case& c : cases) {
        const Account* a = store.find_by_name(c.text);
        EXPECT_EQ(a ? a->id : 0, c.id) << c.text;
    }
}

TEST_F(AccountsStore, UnparsableAccountFileIsLoggedAndLeftOnDisk)
{
    std::filesystem::create_directories(folder);
    const std::string bad = "code_name = Broken\n[unclosed\nmuted_until = 5\n";
    write(folder + "/9.cfg", bad);
    store.load(folder, staff);
    EXPECT_EQ(store.names.count(9), 0u); // skipped without a word at load
    std::vector<std::string> lines;
    // Keeps only the lines of level 3, the level at which the unreadable file is reported.
    eng::set_log_sink([&](int level, const std::string& text) {
        if (level == 3) lines.push_back(text);
    });
    Account a;
    a.id = 9;
    // A value of its own, to show that a failed read leaves the record as it was.
    a.muted_until = 3;
    store.load_account(a);
    // The sink holds a reference to the local list of lines, so it must be taken out before the
    // test ends.
    eng::set_log_sink(nullptr);
    EXPECT_EQ(a.muted_until, 3u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Accounts: 9.cfg could not be read; it is left as it is"),
              std::string::npos);
    EXPECT_EQ(read(folder + "/9.cfg"), bad);
}

// The list holds 2000 reports. One more pushes out the first handled report, of state 1 or 2, or
// the very first if all are open.
TEST_F(AccountsStore, ReportCapDropsTheOldestHandledElseTheOldest)
{
    store.load(folder, staff);
    Account& t = add_record(1, "Target");
    // Fills the list exactly; the ids run from 1 to 2000, so the report at index 10 has id 11.
    for (int i = 0; i < 2000; ++i)
        store.add_report(nullptr, t, 0, "", 0);
    store.reports[10].state = 1;
    store.reports[20].state = 2;
    store.add_report(nullptr, t, 0, "", 0);
    ASSERT_EQ(store.reports.size(), 2000u);
    EXPECT_EQ(store.find_report(11), nullptr); // the first handled one
    EXPECT_NE(store.find_report(21), nullptr);
    EXPECT_NE(store.find_report(1), nullptr);
    // Report 21 was at index 20 and moved down by one when report 11 was dropped.
    store.reports[19].state = 0; // id 21 reopened: all open now
    store.add_report(nullptr, t, 0, "", 0);
    EXPECT_EQ(store.reports.size(), 2000u);
    EXPECT_EQ(store.find_report(1), nullptr); // the oldest
    // Ids go on counting and are not given out again after a drop: 2000 and two more make 2002.
    EXPECT_EQ(store.reports.back().id, 2002u);
    EXPECT_TRUE(store.reports_changed);
}

// The server's own reports: merged into the soldier's open one, filed
// beside handled or player reports, and never at an open report's cost.
TEST_F(AccountsStore, AutomaticReportsMergeAndNeverPushAnOpenReportOut)
{
    // One row is one state of the list before an automatic report on the target arrives, with the
    // result it must have.
    struct Case {
        const char* name;
        size_t others;       // reports on other soldiers already in the list
        bool one_handled;    // the first of them is handled
        int existing;        // the target's own report: -1 none, else its state
        uint64_t reporter;   // of that report: 0 the server's own
        const char* outcome; // "merged", "filed", "dropped"
    };
    const std::vector<Case> cases = {
        {"none yet", 0, false, -1, 0, "filed"},
        {"an open one of his", 5, false, 0, 0, "merged"},
        {"his last one was handled", 5, false, 1, 0, "filed"},
        {"only a player's report on him", 5, false, 0, 42, "filed"},
        {"a full list of open reports, one of his", 1999, false, 0, 0, "merged"},
        {"a full list of open reports", 2000, false, -1, 0, "dropped"},
        {"a full list with one handled", 2000, true, -1, 0, "filed"},
    };
    for (const Case& c : cases) {
        // Each case gets its own store, so ids and reports start afresh. The accounts live in the
        // fixture's store and are replaced on every round, which is why their references are taken
        // again.
        Accounts fresh;
        fresh.load(folder, "");
        Account& target = add_record(1, "Target");
        Account& other = add_record(2, "Other");
        Account& reporter = add_record(42, "Reporter");
        for (size_t i = 0; i < c.others; ++i)
            fresh.add_report(nullptr, other, 0, "other", uint32_t(i + 1)).state =
                (c.one_handled && i == 0) ? 1 : 0;
        if (c.existing >= 0) {
            // Filed after the others, so it is the last in the list, and the outcome below relies
            // on that. The reference is used at once, since adding another report can move the
            // vector's elements.
            Report& r = fresh.add_report(c.reporter ? &reporter : nullptr, target, 0, "before", 7);
            r.state = uint8_t(c.existing);
        }
        // A copy, because the next call may remove a report from the list.
        const std::vector<Report> before = fresh.reports;
        // Adding the reports above has set the flag; cleared here, it tells about the automatic
        // report alone.
        fresh.reports_changed = false;
        Report* got = fresh.add_automatic_report(target, "after", 9);

        // The size alone does not tell a merge from a filing: in a full list with one handled
        // report, one goes and one comes, so the size stays 2000. A merge also needs the last
        // report to be open and the count to have risen from 1 to 2.
        const std::string outcome =
            !got ? "dropped"
            : fresh.reports.size() == before.size() && before.back().state == 0 && got->count == 2
                ? "merged"
                : "filed";
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(fresh.reports_changed, outcome != "dropped") << c.name;
        // Merged or filed, the report carries the newest match and note: a merge turns match 7
        // into 9 and "before" into "after".
        if (got) {
            EXPECT_EQ(got->target, 1u) << c.name;
            EXPECT_EQ(got->reporter, 0u) << c.name;
            EXPECT_EQ(got->match, 9u) << c.name;
            EXPECT_EQ(got->note, "after") << c.name;
        }
        // Every open report that was there still is.
        for (const Report& r : before)
            if (r.state == 0) {
                EXPECT_NE(fresh.find_report(r.id), nullptr) << c.name << " " << r.id;
            }
        EXPECT_LE(fresh.reports.size(), max_reports) << c.name;
    }
}

TEST_F(AccountsStore, AnAutomaticReportsCountIsKeptInTheFile)
{
    store.load(folder, staff);
    Account& t = add_record(1, "Target");
    store.add_automatic_report(t, "first", 3);
    // Handled at once, so the later automatic reports pass it over and merge into the first.
    store.add_report(nullptr, t, 0, "plain", 4).state = 1;
    // Matches 5 to 8 are four merges, which with the first report make a count of 5 and leave 8 as
    // the match.
    for (uint32_t match = 5; match < 9; ++match)
        store.add_automatic_report(t, "again", match);
    const std::string text = reports_file_text(store.reports);
    std::vector<Report> back;
    uint32_t next = 1;
    read_reports_file(text, back, next);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].count, 5u);
    EXPECT_EQ(back[0].match, 8u);
    EXPECT_EQ(back[0].note, "again");
    // A report of one match is written as before, without the key.
    EXPECT_EQ(back[1].count, 1u);
    // The first "count" in the text must be the start of "count = 5", and the next check finds no
    // other after it.
    EXPECT_EQ(text.find("count"), text.find("count = 5"));
    EXPECT_EQ(text.find("count", text.find("count = 5") + 1), std::string::npos);
}

// The limit holds for loading too. Every third report is handled, which makes 1000 of 3000, so
// dropping those leaves exactly the 2000 open ones.
TEST_F(AccountsStore, AFileOfThreeThousandReportsLoadsTwoThousand)
{
    std::filesystem::create_directories(folder);
    std::string text;
    for (int i = 1; i <= 3000; ++i)
        text += "[report]\nid = " + std::to_string(i) +
                "\ntarget = 4\nstate = " + (i % 3 == 0 ? "1" : "0") + "\n";
    write(folder + "/reports.cfg", text);
    store.load(folder, staff);
    EXPECT_EQ(store.reports.size(), 2000u);
    // Report 3000 is a handled one and was dropped, yet its id still counts, so that it is not
    // given out again.
    EXPECT_EQ(store.next_report_id, 3001u);
    // The thousand handled ones went first.
    EXPECT_TRUE(std::all_of(store.reports.begin(), store.reports.end(),
                            [](const Report& r) { return r.state == 0; }));
    EXPECT_NE(store.find_report(2999), nullptr);
}

TEST_F(AccountsStore, ReportsOfAReporterAndTarget)
{
    store.load(folder, staff);
    Account& r = add_record(1, "Reporter");
    Account& t = add_record(2, "Target");
    Report& rep = store.add_report(&r, t, 9, "note", 4);
    EXPECT_EQ(rep.reporter, 1u);
    EXPECT_EQ(rep.reporter_name, "Reporter");
    EXPECT_EQ(rep.target_name, "Target");
    // Allows a few seconds, since the clock can move on between the two readings.
    EXPECT_NEAR(double(rep.time), double(std::time(nullptr)), 5.0);
    EXPECT_TRUE(store.has_open_report(1, 2));
    // The order matters: the reporter comes first, then the target.
    EXPECT_FALSE(store.has_open_report(2, 1));
    // State 2 closes a report just as state 1 does.
    store.find_report(rep.id)->state = 2;
    EXPECT_FALSE(store.has_open_report(1, 2));
}

// set_staff changes the loaded record and writes the staff file at once, without a call to save.
TEST_F(AccountsStore, StaffRolesAndTheOwner)
{
    store.load(folder, staff);
    Account& a = add_record(5, "Five");
    store.set_staff(5, 3, "Five");
    EXPECT_EQ(a.server_role, 3);
    EXPECT_NE(read(staff).find("role = admin"), std::string::npos);
    // The owner's id goes before the staff list, so the role is 4 although the list still says 3.
    store.owner = 5;
    EXPECT_EQ(store.staff_role(5), 4);
    store.set_staff(5, 4, "Five"); // 4 removes it from the file: the owner comes from `owner`
    EXPECT_EQ(store.staff.count(5), 0u);
    EXPECT_EQ(read(staff).find("account = 5"), std::string::npos);
    EXPECT_EQ(a.server_role, 4);
    store.owner = 0;
    // With the owner cleared and the entry gone from the list, nothing gives the account a role
    // any more.
    EXPECT_EQ(store.staff_role(5), 0);
    // An owner of 0 means that none is set, and account 0 must not match it.
    EXPECT_EQ(store.staff_role(0), 0);
}

// For a soldier not in memory the ware goes straight into his file: the record is read, extended
// and written back, so the stored name and mute survive, and nothing stays loaded.
TEST_F(AccountsStore, PackWareForASoldierOffTheServerKeepsTheStoredName)
{
    std::filesystem::create_directories(folder);
    write(folder + "/44.cfg", "code_name = Stored\nmuted_until = 12\n");
    store.load(folder, staff);
    store.add_pack_ware(44, {"x:pk:gun", 0, tln::shop_weapon});
    EXPECT_EQ(store.find(44), nullptr);
    const std::string text = read(folder + "/44.cfg");
    EXPECT_NE(text.find("code_name = Stored\r\n"), std::string::npos);
    EXPECT_NE(text.find("muted_until = 12\r\n"), std::string::npos);
    EXPECT_NE(text.find("custom = x:pk:gun|0|0\r\n"), std::string::npos);
    // On the server: appended and marked.
    add_record(45, "Here");
    store.add_pack_ware(45, {"x:pk:gun", 0, tln::shop_weapon});
    EXPECT_EQ(store.find(45)->pack_wares.size(), 1u);
    // For a loaded record the ware is only in memory until the next save, so the record must be
    // marked changed.
    EXPECT_EQ(store.changed, std::vector<uint64_t>{45});
}

// Unloading writes a record only if it was marked changed, then drops it together with its mark.
// Record 4 was not marked, so no file appears for it.
TEST_F(AccountsStore, UnloadWritesAChangedRecordAndDropsIt)
{
    store.load(folder, staff);
    add_record(3, "Three").muted_until = 50;
    add_record(4, "Four");
    store.mark_changed(3);
    store.unload(3);
    store.unload(4);
    EXPECT_EQ(store.find(3), nullptr);
    EXPECT_EQ(store.find(4), nullptr);
    EXPECT_TRUE(store.changed.empty());
    EXPECT_NE(read(folder + "/3.cfg").find("muted_until = 50"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder + "/4.cfg"));
}

// Empty paths turn the files off. The store still works in memory, and save reports success
// because there is nothing that could fail.
TEST_F(AccountsStore, NoFolderReadsAndWritesNothing)
{
    store.load("", "");
    add_record(3, "Three");
    store.mark_changed(3);
    store.set_staff(3, 1, "Three");
    store.add_report(nullptr, *store.find(3), 0, "", 0);
    EXPECT_TRUE(store.save());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(AccountsStore, AFailedWriteIsReportedAndTheOldFileStays)
{
    store.load(folder, staff);
    add_record(3, "Three").muted_until = 50;
    store.mark_changed(3);
    // Puts a good file in place first, which the failed write below must leave untouched.
    ASSERT_TRUE(store.save());
    const std::string old = read(folder + "/3.cfg");
    // A folder in the way of the temporary file makes the atomic write fail.
    std::filesystem::create_directories(folder + "/3.cfg.tmp/blocker");
    store.find(3)->muted_until = 60;
    store.mark_changed(3);
    // The new text goes to 3.cfg.tmp first and replaces the real file only when complete, so a
    // failure at that step cannot damage the old one.
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.changed.empty()); // retried only after the next change
    EXPECT_EQ(read(folder + "/3.cfg"), old);
    EXPECT_EQ(store.find(3)->muted_until, 60u); // kept in memory
}

TEST_F(AccountsStore, ALeftOverTemporaryFileIsNotARecord)
{
    std::filesystem::create_directories(folder);
    write(folder + "/5.cfg", "code_name = Whole\n");
    write(folder + "/5.cfg.tmp", "code_name = Hal"); // a save cut off before its rename
    store.load(folder, staff);
    // Had the temporary file been read, it would have added an entry or put the cut-off name in
    // place of the whole one.
    EXPECT_EQ(store.names.size(), 1u);
    EXPECT_EQ(store.names[5], "Whole");
}

} // namespace
} // namespace tlns
