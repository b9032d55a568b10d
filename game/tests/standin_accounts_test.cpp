// The local service scripts/run starts: a stand-in that keeps its accounts
// in a file, so a player made one day signs in the next, and that gives new
// players the starter kit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "eng/files.h"
#include "eng/http.h"
#include "eng/json.h"
#include "eng/tests/temp_folder.h"
#include "game/service/self_test_fixture.h"
#include "game/tests/standin_requests.h"
#include "tests/quas_standin/standin.h"

extern char** environ;

namespace {

using tlntest::QuasStandin;

using standintest::json_of;

// The token stays empty for requests made before any sign-in, such as creating an account or
// opening a session; calls on an existing account pass the one they were given.
eng::net::HttpResponse post(const QuasStandin& standin, const std::string& path,
                            const std::string& body, const std::string& token = {})
{
    return standintest::request(standin, "POST", path, body, token);
}

// Serves both account creation and sign-in, which take the same two members. Nothing is escaped,
// so a name or password holding a quote or a backslash would make broken JSON; other bytes, such
// as the UTF-8 of an accented letter, go through as they are.
std::string sign_in_body(const char* name, const char* password)
{
    return std::string("{\"username\":\"") + name + "\",\"password\":\"" + password + "\"}";
}

// The first run creates an account, names it and changes its password, so the second run must find
// three separate changes in the file, not just the first one written.
TEST(StandinAccounts, AnAccountMadeOneRunSignsInTheNextWithItsBelongings)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    std::string token;
    {
        // The service lives only inside this block: it is gone before the file is examined and
        // before the second service opens the same path.
        QuasStandin first;
        std::string error;
        ASSERT_TRUE(first.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(first.start());
        auto made = post(first, "/v1/account/create", sign_in_body("newcomer", "pw-1"));
        ASSERT_EQ(made.status, 200) << made.error << made.body;
        // The same token serves for the two changes below and is compared again after the restart,
        // so it has to come from the creation reply and not from a later sign-in.
        token = json_of(made).find("token").as_string();
        ASSERT_EQ(post(first, "/v1/account/codename", "{\"name\":\"Rookie\"}", token).status, 200);
        ASSERT_EQ(post(first, "/v1/account/password", "{\"old\":\"pw-1\",\"new\":\"pw-2\"}", token)
                      .status,
                  200);
    }
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds sign-in tokens";
    const std::string text = eng::fs::read_text_bounded(file, 1 << 20).value_or("");
    EXPECT_EQ(text.find("pw-2"), std::string::npos) << "no password in clear";

    QuasStandin second;
    std::string error;
    ASSERT_TRUE(second.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(second.start());
    // The changed password must hold on both sides of the restart: the old one is turned away here
    // with 401, and the new one is accepted next.
    EXPECT_EQ(post(second, "/v1/session", sign_in_body("newcomer", "pw-1")).status, 401);
    auto back = post(second, "/v1/session", sign_in_body("newcomer", "pw-2"));
    ASSERT_EQ(back.status, 200) << back.body;
    // Held by value, since the parsed reply it is taken from is a temporary that ends with this
    // statement.
    const eng::json::Value me = json_of(back).find("me");
    EXPECT_EQ(me.find("code_name").as_string(), "Rookie");
    // The first account made on an empty file gets id 5001. The account created further down by
    // the second run must get 5002, which shows that the numbering goes on from the file and does
    // not begin again with each start.
    EXPECT_EQ(me.find("id").as_uint(0), 5001u);
    // A remembered sign-in resumes with the token of the day before.
    EXPECT_EQ(json_of(back).find("token").as_string(), token);
    // The name alone decides: another password does not make a second account of it, and the
    // answer is 409.
    EXPECT_EQ(post(second, "/v1/account/create", sign_in_body("newcomer", "x")).status, 409);
    auto other = post(second, "/v1/account/create", sign_in_body("second", "x"));
    EXPECT_EQ(json_of(other).find("me").find("id").as_uint(0), 5002u)
        << "ids are never given twice";
}

TEST(StandinAccounts, SigningOutForgetsTheTokenButNotTheAccount)
{
    // No accounts file is given here, so the account lives in memory for as long as this one
    // service does.
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    auto made = post(standin, "/v1/account/create", sign_in_body("leaver", "pw"));
    const std::string token = json_of(made).find("token").as_string();
    // The code name is set before signing out so that the sign-in at the end can tell the old
    // account from a fresh one of the same name.
    ASSERT_EQ(post(standin, "/v1/account/codename", "{\"name\":\"Leaver\"}", token).status, 200);
    ASSERT_EQ(post(standin, "/v1/session/end", "{}", token).status, 200);
    EXPECT_EQ(post(standin, "/v1/poll", "{}", token).status, 401);
    auto again = post(standin, "/v1/session", sign_in_body("leaver", "pw"));
    ASSERT_EQ(again.status, 200) << again.body;
    // After a sign-out a new token is issued. Without one, a later sign-in gives back the token
    // already held, as the restart test above expects.
    EXPECT_NE(json_of(again).find("token").as_string(), token);
    EXPECT_EQ(json_of(again).find("me").find("code_name").as_string(), "Leaver");
}

TEST(StandinAccounts, TokensCannotBeGuessedFromTheName)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    auto a = json_of(post(standin, "/v1/account/create", sign_in_body("alpha", "pw")));
    EXPECT_EQ(a.find("token").as_string().size(), 32u);
    EXPECT_EQ(a.find("token").as_string().find("alpha"), std::string::npos);
}

// Faults in the file as a whole are treated differently from a fault in one entry: here
// keep_accounts returns false with a reason and writes nothing, so a file of an unknown form keeps
// its content.
TEST(StandinAccounts, AFileThatCannotBeReadIsRefusedAndLeftAlone)
{
    engtest::TempFolder dir("standin-accounts");
    struct Case {
        const char* text;
    } cases[] = {
        {"not json"},
        {"{\"version\": 2, \"users\": []}"},
        {"{\"version\": 1}"},
    };
    for (const Case& c : cases) {
        const std::string file = dir.path + "/accounts.json";
        ASSERT_TRUE(eng::fs::write_text_atomic(file, c.text));
        QuasStandin standin;
        std::string error;
        EXPECT_FALSE(standin.keep_accounts(file, &error)) << c.text;
        EXPECT_FALSE(error.empty()) << c.text;
        // The bytes are compared after the refusal, so an implementation that replaced the file
        // with an empty one before reporting the error would fail here.
        EXPECT_EQ(eng::fs::read_text_bounded(file, 1 << 20).value_or(""), c.text);
    }
}

TEST(StandinAccounts, TheStarterKitGivesANewPlayerThreeWeaponsInHandAndSpForAFourth)
{
    QuasStandin standin;
    // The kit is switched on before start, and so before any account is created; the next test
    // leaves it off and expects an account with nothing.
    standin.set_starter_kit(true);
    ASSERT_TRUE(standin.start());
    const eng::json::Value me =
        json_of(post(standin, "/v1/account/create", sign_in_body("rookie", "pw"))).find("me");
    const eng::json::Value& record = me.find("record");
    for (const char* code : QuasStandin::starter_weapons) {
        // The argument of as_uint is a fallback chosen to differ from the expected 0, so a weapon
        // missing from the record yields 1 and fails instead of passing unnoticed. The checks for
        // 0 sp below use the same trick.
        EXPECT_EQ(record.find("weapons").find(code).find("exp").as_uint(1), 0u) << code;
    }
    const eng::json::Value& loadout = record.find("loadout");
    // An ASSERT, because the three slots read next exist only if the list has its full length of
    // six.
    ASSERT_EQ(loadout.items.size(), 6u);
    EXPECT_EQ(loadout.at(0).as_string(), "A006");
    EXPECT_EQ(loadout.at(1).as_string(), "A003");
    EXPECT_EQ(loadout.at(2).as_string(), "K001");
    EXPECT_EQ(me.find("sp").as_uint(0), QuasStandin::starter_sp);

    // The self-test's own account keeps its fixture loadout and nothing more.
    const eng::json::Value self_test =
        json_of(
            post(standin, "/v1/account/create", sign_in_body(tln::autotest::fixture_account, "pw")))
            .find("me");
    EXPECT_EQ(self_test.find("sp").as_uint(1), 0u);
    EXPECT_EQ(self_test.find("record").find("weapons").members.size(), 0u);
}

TEST(StandinAccounts, WithoutTheStarterKitANewAccountHoldsNothing)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    const eng::json::Value me =
        json_of(post(standin, "/v1/account/create", sign_in_body("bare", "pw"))).find("me");
    EXPECT_EQ(me.find("sp").as_uint(1), 0u);
    // With no kit the record is not an empty object but null, which a reader of the reply has to
    // tell apart.
    EXPECT_EQ(me.find("record").kind, eng::json::Kind::null);
}

// [SECTION] Entries the file cannot use

// The file a service left with the accounts made through it.
eng::json::Value file_with_users(const std::string& file, std::initializer_list<const char*> names)
{
    {
        // The maker is gone at the end of this block, before the file is read back. All accounts
        // get the password \"pw\", and the entries are expected in the order of the names given.
        QuasStandin maker;
        std::string error;
        // EXPECT and not ASSERT throughout this function: an ASSERT returns without a value, which
        // a function returning a Value cannot do. A failure is recorded and the caller still gets
        // a document, so callers check what they need of it.
        EXPECT_TRUE(maker.keep_accounts(file, &error)) << error;
        EXPECT_TRUE(maker.start());
        for (const char* name : names)
            EXPECT_EQ(post(maker, "/v1/account/create", sign_in_body(name, "pw")).status, 200)
                << name;
    }
    eng::json::Value doc;
    EXPECT_TRUE(eng::json::parse(eng::fs::read_text_bounded(file, 1 << 20).value_or(""), doc));
    return doc;
}

TEST(StandinAccounts, AnUnusableEntryIsLeftOutTheOthersKeptAndTheFileCopiedBesideIt)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    eng::json::Value doc = file_with_users(file, {"alice", "bob"});
    ASSERT_EQ(doc.find("users").items.size(), 2u);
    // Copies, not references: the list they come from is replaced below, while both entries are
    // still needed to build the new one.
    const eng::json::Value alice = doc.find("users").at(0), bob = doc.find("users").at(1);

    // Each a copy of alice's entry with one fault, between the two good ones.
    struct Case {
        const char* member;
        eng::json::Value value; // null: the member taken out
        const char* told;
    };
    // The entry numbers in the messages count from 1 and include alice in front, so the first case
    // is entry 2 and the fifth is entry 6. Once an entry has a usable name the message quotes it,
    // which is why only the first case has none.
    const Case cases[] = {
        {"name", eng::json::Value(std::string(300, 'x')), "entry 2: no username of 1 to 256 bytes"},
        {"hash", eng::json::Value(), "entry 3 (\"carol\"): no usable password hash"},
        {"aid", eng::json::Value(0), "entry 4 (\"carol\"): no account id"},
        {"name", eng::json::Value("alice"),
         "entry 5 (\"alice\"): the username of an earlier entry"},
        {"token", eng::json::Value(alice.find("token").as_string()),
         "entry 6 (\"carol\"): the token of an earlier entry"},
    };
    // Replaces the list inside doc and keeps a reference to the new one, so everything pushed to
    // users ends up in the text dumped below.
    eng::json::Value& users = doc["users"] = eng::json::Value(eng::json::Kind::array);
    users.push_back(alice);
    uint64_t last_aid = 0;
    for (const Case& c : cases) {
        eng::json::Value damaged(eng::json::Kind::object);
        // Everything but the faulty member is taken over from alice, so members this test does not
        // know about stay valid in the copy.
        for (const auto& member : alice.members)
            if (member->first != c.member) damaged[member->first] = member->second;
        const std::string member = c.member;
        // Name, token and id must be unlike alice's, or the entry would also count as a duplicate
        // and the message could be about that instead. The member under test is skipped here and
        // set from the case afterwards.
        if (member != "name") damaged["name"] = "carol";
        if (member != "token") damaged["token"] = "token-of-carol";
        // The id grows with the place in the list: 6002 for entry 2, 6003 for entry 3, none for
        // entry 4 whose id is the fault, then 6005 and 6006. last_aid therefore ends at 6006, the
        // highest id in the file, although its entry is left out.
        if (member != "aid") damaged["aid"] = last_aid = 6001 + users.items.size();
        // A null value leaves the member out altogether; this is how the entry without a password
        // hash is made.
        if (c.value.kind != eng::json::Kind::null) damaged[c.member] = c.value;
        users.push_back(std::move(damaged));
    }
    // A bare number makes entry 7, which is no object at all. Bob comes last as entry 8, so he is
    // only kept if reading goes on past every bad entry.
    users.push_back(eng::json::Value(7));
    users.push_back(bob);
    const std::string damaged_text = doc.dump();

    {
        QuasStandin reader;
        std::string error;
        std::vector<std::string> unusable;
        ASSERT_TRUE(reader.read_accounts(damaged_text, &error, &unusable)) << error;
        // Five cases and the bare number make six. Carol and her token occur in several left-out
        // entries, yet each message must name the planted fault and not a clash with one of the
        // others.
        ASSERT_EQ(unusable.size(), std::size(cases) + 1);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(unusable[i], cases[i].told);
        EXPECT_EQ(unusable.back(), "entry 7: not an object");
    }

    ASSERT_TRUE(eng::fs::write_text_atomic(file, damaged_text));
    // The same text now goes through the file: keep_accounts still succeeds, and what it left out
    // is told in the notice while error is for refusals.
    QuasStandin standin;
    std::string error, notice;
    ASSERT_TRUE(standin.keep_accounts(file, &error, &notice)) << error;
    const std::string copy = file + ".damaged";
    // The count covers all six entries but only the first three are described, so the rest appear
    // as \"and 3 more\".
    EXPECT_NE(notice.find("6 entries could not be used"), std::string::npos) << notice;
    EXPECT_NE(notice.find(cases[0].told), std::string::npos) << notice;
    EXPECT_NE(notice.find("and 3 more"), std::string::npos) << notice;
    EXPECT_NE(notice.find("kept at " + copy + ":"), std::string::npos) << notice;
    // Nothing is lost: the file as it was beside it, for its owner only.
    EXPECT_EQ(eng::fs::read_text_bounded(copy, 1 << 20).value_or(""), damaged_text);
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(standin.start());
    for (const char* name : {"alice", "bob"})
        EXPECT_EQ(post(standin, "/v1/session", sign_in_body(name, "pw")).status, 200) << name;
    // None of the entries named carol may open an account, whatever their fault was.
    EXPECT_EQ(post(standin, "/v1/session", sign_in_body("carol", "pw")).status, 401);
    // The ids of entries left out are not given again: they may be mended.
    auto made = post(standin, "/v1/account/create", sign_in_body("dave", "pw"));
    // The next id is 6007, one above the highest id among the entries left out. Counting on from
    // the kept ones alone would come to 5003, and an entry mended later could then meet a newer
    // account with its number.
    EXPECT_EQ(json_of(made).find("me").find("id").as_uint(0), last_aid + 1);

    // The file was written again with the usable ones: the next start is quiet.
    {
        QuasStandin again;
        std::string again_error, again_notice;
        ASSERT_TRUE(again.keep_accounts(file, &again_error, &again_notice)) << again_error;
        EXPECT_EQ(again_notice, "");
        // Dave was added after the clean-up, so finding him shows that the rewritten file also
        // takes later changes.
        EXPECT_NE(again.accounts_text().find("\"dave\""), std::string::npos);
    }
    // The start on the mended file must not make another copy; a copy on every start would fill
    // the folder.
    EXPECT_NE(access((file + ".damaged-2").c_str(), F_OK), 0);

    // A second damaged file does not take the place of the first copy.
    const std::string second_text = "{\"version\": 1, \"users\": [5]}";
    ASSERT_TRUE(eng::fs::write_text_atomic(file, second_text));
    QuasStandin later;
    // The string still holds the first notice and is used again, so it is emptied to keep old text
    // from satisfying the check below.
    notice.clear();
    ASSERT_TRUE(later.keep_accounts(file, &error, &notice)) << error;
    EXPECT_NE(notice.find(file + ".damaged-2"), std::string::npos) << notice;
    EXPECT_EQ(eng::fs::read_text_bounded(copy, 1 << 20).value_or(""), damaged_text);
    EXPECT_EQ(eng::fs::read_text_bounded(file + ".damaged-2", 1 << 20).value_or(""), second_text);
}

TEST(StandinAccounts, TheProgramStartsOnAFileWithAnUnusableEntryAndSaysWhereTheCopyIs)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    eng::json::Value doc = file_with_users(file, {"alice"});
    eng::json::Value long_name = doc.find("users").at(0);
    // 300 bytes are more than the 256 an entry may have, so the entry after alice becomes
    // unusable.
    long_name["name"] = std::string(300, 'x');
    // With alice's token left in place the entry would have a second reason to be left out.
    long_name["token"] = "another-token";
    doc["users"].push_back(std::move(long_name));
    const std::string damaged_text = doc.dump();
    ASSERT_TRUE(eng::fs::write_text_atomic(file, damaged_text));

    const std::string log = dir.path + "/service.log";
    int out[2];
    // The child's standard output comes back through this pipe, while its standard error goes to
    // the log file, so the line awaited below is never mixed with notices.
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv needs writable char pointers, so the arguments are kept in named strings that outlive
    // the spawn call.
    std::string program = TLN_QUAS_STANDIN_PROGRAM, accounts = "--accounts", path = file;
    char* argv[] = {program.data(), accounts.data(), path.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end: as long as it is open, read would not report the
    // end of the stream when the child exits early, and the loop would wait out its full timeout.
    close(out[1]);
    ASSERT_EQ(spawned, 0) << program;
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    char c;
    // Reads byte by byte up to the first newline and no further. It also stops when the child
    // closes its output or is silent for 30 seconds, so a program that never starts serving cannot
    // hang the test.
    while (poll(&p, 1, 30000) == 1 && read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    // The first line is expected to begin with a positive number. An empty line or an error text
    // gives 0 from atoi and counts as not serving.
    const bool serving = std::atoi(line.c_str()) > 0;
    // The child is ended and waited for before the checks on its output, so a failed check leaves
    // no process behind and the log is complete when it is read.
    kill(pid, SIGTERM);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(serving) << eng::fs::read_text_bounded(log, 1 << 16).value_or("");
    // A process killed by the signal itself would not count as exited, so the program has to catch
    // SIGTERM and leave with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string said = eng::fs::read_text_bounded(log, 1 << 16).value_or("");
    // On a line of its own that scripts/run shows the player.
    const std::string told = "quas_standin: notice: the accounts file " + file +
                             ": 1 entry could not be used and was left out";
    const size_t at = said.find(told);
    // The notice may be the very first line or follow a newline; found in the middle of a line it
    // does not count.
    EXPECT_TRUE(at != std::string::npos && (at == 0 || said[at - 1] == '\n')) << said;
    EXPECT_NE(said.find("entry 2: no username of 1 to 256 bytes"), std::string::npos) << said;
    EXPECT_NE(said.find("kept at " + file + ".damaged:"), std::string::npos) << said;
    EXPECT_EQ(eng::fs::read_text_bounded(file + ".damaged", 1 << 20).value_or(""), damaged_text);
}

// [SECTION] The names the windows ask for

TEST(StandinAccounts, AUsernameTheFileCouldNotHoldIsRefusedAndTheNextStartKeepsEveryAccount)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    {
        // The name is refused when the account is made, before it can reach the file. Were it
        // accepted, the next start would find an entry it cannot use and report it in the notice,
        // which must stay empty below.
        QuasStandin first;
        std::string error;
        ASSERT_TRUE(first.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(first.start());
        ASSERT_EQ(post(first, "/v1/account/create", sign_in_body("alice", "pw")).status, 200);
        const std::string long_name(300, 'a');
        auto refused = post(first, "/v1/account/create", sign_in_body(long_name.c_str(), "pw"));
        EXPECT_EQ(refused.status, 400) << refused.body;
        EXPECT_EQ(json_of(refused).find("code").as_string(), "bad_name");
    }
    QuasStandin second;
    std::string error, notice;
    ASSERT_TRUE(second.keep_accounts(file, &error, &notice)) << error;
    EXPECT_EQ(notice, "");
    ASSERT_TRUE(second.start());
    EXPECT_EQ(post(second, "/v1/session", sign_in_body("alice", "pw")).status, 200);
}

// The lengths are tried on both sides of each limit: usernames of 2 and 17 fail where 3 and 16
// pass, code names of 1 and 17 fail where 2 and 16 pass. Rookie_5 appears in both lists because
// the underscore is allowed in a username but not in a code name.
TEST(StandinAccounts, UsernamesAndCodeNamesKeepTheRulesTheWindowsShowAndARefusalNamesTheRule)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    struct Case {
        std::string name;
        int status;
        const char* error; // the text the client shows
    };
    // An accepted request is expected to carry no error text, hence the empty strings. A message
    // about a wrong character names it, with a space and characters outside ASCII put into words.
    const Case usernames[] = {
        {"new-player", 400, "A username has only letters, digits or _, not \"-\"."},
        {"new player", 400, "A username has only letters, digits or _, not a space."},
        {"j\xc3\xb6rg", 400, "A username has only letters, digits or _, not other characters."},
        {"ab", 400, "A username has 3 to 16 letters, digits or _; this one has 2."},
        {std::string(17, 'a'), 400,
         "A username has 3 to 16 letters, digits or _; this one has 17."},
        {"abc", 200, ""},
        {"Rookie_5", 200, ""},
        {std::string(16, 'b'), 200, ""},
    };
    std::string token;
    for (const Case& c : usernames) {
        auto r = post(standin, "/v1/account/create", sign_in_body(c.name.c_str(), "pw"));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        EXPECT_EQ(json_of(r).find("error").as_string(), c.error) << c.name;
        // Each accepted username replaces the token, so the code names below are all tried on the
        // last account made, the one with 16 letters.
        if (r.status == 200) token = json_of(r).find("token").as_string();
    }
    // 255 characters are the longest password accepted. Both attempts use fresh usernames, so the
    // name cannot be the reason for the refusal.
    const std::string longest(255, 'p'), too_long(256, 'p');
    EXPECT_EQ(post(standin, "/v1/account/create", sign_in_body("pass255", longest.c_str())).status,
              200);
    auto r = post(standin, "/v1/account/create", sign_in_body("pass256", too_long.c_str()));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(json_of(r).find("error").as_string(), "A password has at most 255 characters.");

    ASSERT_FALSE(token.empty());
    const Case code_names[] = {
        {"X", 400, "A code name has 2 to 16 letters and digits; this one has 1."},
        {"Rookie_5", 400, "A code name has only letters and digits, not \"_\"."},
        {"Two words", 400, "A code name has only letters and digits, not a space."},
        {std::string(17, 'C'), 400, "A code name has 2 to 16 letters and digits; this one has 17."},
        {"Xy", 200, ""},
        {"Rookie5", 200, ""},
        {std::string(16, 'D'), 200, ""},
    };
    // The accepted names replace one another on the same account, so an account that already has a
    // code name must be able to change it.
    for (const Case& c : code_names) {
        auto answer = post(standin, "/v1/account/codename", "{\"name\":\"" + c.name + "\"}", token);
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
        EXPECT_EQ(json_of(answer).find("error").as_string(), c.error) << c.name;
        if (c.status == 200) {
            EXPECT_EQ(json_of(answer).find("code_name").as_string(), c.name);
        }
    }
}

TEST(StandinAccounts, ACodeNameAnotherSoldierHasIsRefusedWhateverItsCapitals)
{
    QuasStandin standin;
    ASSERT_TRUE(standin.start());
    std::string alice, bob;
    // The pair carries a pointer to the outer string, so the token is stored there and not in the
    // loop's own copy.
    for (auto [name, token] : {std::pair{"alice", &alice}, std::pair{"bob", &bob}}) {
        auto made = post(standin, "/v1/account/create", sign_in_body(name, "pw"));
        ASSERT_EQ(made.status, 200) << made.body;
        *token = json_of(made).find("token").as_string();
    }
    // The steps build on each other and cannot be reordered. Bob gets Rookie5 in the last one only
    // because alice, who had it as rookie5, took Veteran just before. A refused step must leave
    // the old name in place, which now_named records.
    const struct {
        const std::string* token;
        const char* name;
        int status;
        const char* now_named; // the code name the account has after it
    } steps[] = {
        {&alice, "Rookie5", 200, "Rookie5"},
        {&bob, "Rookie5", 409, ""},
        {&bob, "ROOKIE5", 409, ""},
        {&bob, "rookie5", 409, ""},
        {&alice, "rookie5", 200, "rookie5"}, // one's own, in other capitals
        {&alice, "rookie5", 200, "rookie5"}, // one's own, again
        {&bob, "Rookie6", 200, "Rookie6"},
        {&alice, "ROOKIE6", 409, "rookie5"},
        {&alice, "Veteran", 200, "Veteran"},
        {&bob, "Rookie5", 200, "Rookie5"}, // given up, so free again
    };
    for (const auto& step : steps) {
        const std::string who = step.token == &alice ? "alice" : "bob";
        auto r = post(standin, "/v1/account/codename",
                      std::string("{\"name\":\"") + step.name + "\"}", *step.token);
        EXPECT_EQ(r.status, step.status) << who << " -> " << step.name << ": " << r.body;
        if (step.status == 409) {
            // The client shows the text as the code name page's notice.
            EXPECT_EQ(json_of(r).find("code").as_string(), "name_taken") << step.name;
            EXPECT_EQ(json_of(r).find("error").as_string(),
                      "Another soldier already goes by that code name, or one that differs only "
                      "in capitals: choose another.");
        }
        // Asks the service anew instead of trusting the reply to the change, so a refusal that had
        // altered the account anyway would show.
        eng::net::HttpRequest me;
        me.url = standin.base() + "/v1/me";
        me.headers.emplace_back("Authorization", "Bearer " + *step.token);
        EXPECT_EQ(json_of(eng::net::http_request(me)).find("code_name").as_string(), step.now_named)
            << who << " after " << step.name;
    }
}

} // namespace

// [SECTION] Changes that cannot be kept

namespace {

// Writing the accounts file fails while its temporary file's name is taken
// by a folder, whoever the test runs as (root writes into a read-only
// folder); the file itself stays as last written.
struct UnwritableAccounts {
    // This has to be the very name the service writes to before it replaces the file. With another
    // name the writes would go through and the tests would see 200 where they expect 503.
    std::string tmp;
    // Only one may exist for a file at a time: a second would find the folder of the first and
    // spin until that one is gone.
    explicit UnwritableAccounts(const std::string& file) : tmp(file + ".tmp")
    {
        // A write going on has the name for a moment.
        int made = -1;
        // EEXIST means that a write has its temporary file there just now, so the loop yields and
        // tries again until the name is free. Any other error ends the loop and is reported below.
        while ((made = ::mkdir(tmp.c_str(), 0700)) != 0 && errno == EEXIST)
            std::this_thread::yield();
        EXPECT_EQ(made, 0) << std::strerror(errno);
    }
    // Writes work again from here on. rmdir removes nothing but an empty folder, so a regular file
    // under that name would be left alone.
    ~UnwritableAccounts() { ::rmdir(tmp.c_str()); }
};

eng::net::HttpResponse get(const QuasStandin& standin, const std::string& path,
                           const std::string& token)
{
    return standintest::request(standin, "GET", path, "", token);
}

} // namespace

TEST(StandinAccounts, AChangeThatCannotBeWrittenIsRefusedUndoneAndUnknownAfterARestart)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    std::string token;
    {
        QuasStandin service;
        std::string error;
        ASSERT_TRUE(service.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(service.start());
        auto made = post(service, "/v1/account/create", sign_in_body("keeper", "pw-1"));
        ASSERT_EQ(made.status, 200) << made.body;
        token = json_of(made).find("token").as_string();
        // Taken after the creation was agreed to, this is the last content the service wrote;
        // every refusal below must leave both the file and the memory equal to it.
        const std::string written = eng::fs::read_text_bounded(file, 1 << 20).value_or("");
        ASSERT_NE(written.find("keeper"), std::string::npos);

        // Declared after the service, so it is destroyed first and the folder is gone before the
        // service ends.
        UnwritableAccounts full(file);
        struct Case {
            const char* path;
            std::string body;
            std::string token;
        } cases[] = {
            {"/v1/account/create", sign_in_body("lost", "pw-x"), ""},
            {"/v1/account/password", "{\"old\":\"pw-1\",\"new\":\"pw-2\"}", token},
            {"/v1/account/codename", "{\"name\":\"Renamed\"}", token},
            {"/v1/session/end", "{}", token},
        };
        for (const Case& c : cases) {
            auto refused = post(service, c.path, c.body, c.token);
            EXPECT_EQ(refused.status, 503) << c.path << ": " << refused.body;
            EXPECT_EQ(json_of(refused).find("code").as_string(), "not_kept") << c.path;
            const std::string text = json_of(refused).find("error").as_string();
            EXPECT_NE(text.find("could not keep this change"), std::string::npos) << text;
            // This is the system's own text for opening a folder as a file for writing, so the
            // player is told the real cause and not just that something failed.
            EXPECT_NE(text.find("Is a directory"), std::string::npos) << "why: " << text;
            // A refused creation must not hand out a token for an account that does not exist.
            EXPECT_EQ(json_of(refused).find("token").kind, eng::json::Kind::null) << c.path;
            // The service holds what the file holds.
            EXPECT_EQ(service.accounts_text(), written) << c.path;
        }
        EXPECT_EQ(post(service, "/v1/session", sign_in_body("lost", "pw-x")).status, 401)
            << "an account that was not kept does not sign in";
        // The new password was refused along with its change, so it must not work even though the
        // request itself was well formed.
        EXPECT_EQ(post(service, "/v1/session", sign_in_body("keeper", "pw-2")).status, 401);
        auto me = get(service, "/v1/me", token);
        ASSERT_EQ(me.status, 200) << "a sign-out that was not kept leaves the token in use";
        EXPECT_EQ(json_of(me).find("code_name").as_string(), "");
        EXPECT_EQ(eng::fs::read_text_bounded(file, 1 << 20).value_or(""), written);
    }
    {
        // Once the disk takes it again, the next change is kept.
        QuasStandin service;
        std::string error;
        ASSERT_TRUE(service.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(service.start());
        EXPECT_EQ(post(service, "/v1/session", sign_in_body("lost", "pw-x")).status, 401);
        auto back = post(service, "/v1/session", sign_in_body("keeper", "pw-1"));
        ASSERT_EQ(back.status, 200) << back.body;
        // The sign-out was refused, so the token was never taken out of the file and the sign-in
        // after the restart returns the same one.
        EXPECT_EQ(json_of(back).find("token").as_string(), token);
        EXPECT_EQ(post(service, "/v1/account/codename", "{\"name\":\"Kept\"}", token).status, 200);
    }
    QuasStandin third;
    std::string error;
    ASSERT_TRUE(third.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(third.start());
    auto back = post(third, "/v1/session", sign_in_body("keeper", "pw-1"));
    EXPECT_EQ(json_of(back).find("me").find("code_name").as_string(), "Kept");
}

// What one soldier's refused change would have put into another's lists,
// and the news of it his poll would carry, goes with the change; what an
// earlier change that was kept put there, and its news, stays.
TEST(StandinAccounts, ASocialChangeThatCannotBeWrittenIsUndoneOnBothSidesAndItsNewsWithIt)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    std::string ann, bob;
    // Used once on the running service and once after a restart, because both must show the same:
    // no friends, no clan, and the one letter that was kept.
    auto views = [&](const QuasStandin& service, const char* when) {
        SCOPED_TRACE(when);
        for (const std::string* token : {&ann, &bob}) {
            EXPECT_EQ(json_of(get(service, "/v1/friends", *token)).find("entries").items.size(), 0u);
            // The fallback is true, so a reply without the member fails the check instead of
            // looking like somebody with no clan.
            EXPECT_EQ(json_of(get(service, "/v1/clan", *token)).find("member").as_bool(true), false);
        }
        const auto letters = json_of(get(service, "/v1/mail", bob)).find("items").items;
        // Inside a lambda this ASSERT leaves the lambda and not the test. It keeps the next line
        // from reading a letter that is not there.
        ASSERT_EQ(letters.size(), 1u);
        EXPECT_EQ(letters[0].find("text").as_string(), "kept letter");
        EXPECT_EQ(json_of(get(service, "/v1/mail", ann)).find("items").items.size(), 0u);
        // Bob looks at Ann's card, where the refused line of text would have appeared.
        EXPECT_EQ(json_of(post(service, "/v1/idcard", "{\"name\":\"Ann\"}", bob))
                      .find("message").as_string(), "");
        EXPECT_EQ(json_of(get(service, "/v1/clans", ann)).find("clans").items.size(), 0u);
    };
    {
        QuasStandin service;
        std::string error;
        ASSERT_TRUE(service.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(service.start());
        for (auto [name, token, cn] : {std::tuple{"ann", &ann, "Ann"}, std::tuple{"bob", &bob, "Bob"}}) {
            auto made = post(service, "/v1/account/create", sign_in_body(name, "pw"));
            ASSERT_EQ(made.status, 200) << made.body;
            *token = json_of(made).find("token").as_string();
            ASSERT_EQ(post(service, "/v1/account/codename",
                           std::string("{\"name\":\"") + cn + "\"}", *token).status, 200);
        }
        ASSERT_EQ(post(service, "/v1/mail/send", "{\"to\":\"Bob\",\"text\":\"kept letter\"}", ann)
                      .status, 200);
        // Read after the kept letter was sent, so that letter belongs to the state every refusal
        // must return to.
        const std::string written = eng::fs::read_text_bounded(file, 1 << 20).value_or("");
        {
            // The inner block ends the failure before the polls below, which then run on a service
            // whose writes work again.
            UnwritableAccounts full(file);
            struct Case {
                const char* path;
                const char* body;
            } cases[] = {
                {"/v1/friends", "{\"op\":\"add\",\"code_name\":\"Bob\"}"},
                {"/v1/mail/send", "{\"to\":\"Bob\",\"text\":\"lost letter\"}"},
                {"/v1/card", "{\"text\":\"lost line\"}"},
                {"/v1/clan", "{\"op\":\"create\",\"name\":\"Lost\",\"text\":\"\"}"},
            };
            for (const Case& c : cases) {
                auto refused = post(service, c.path, c.body, ann);
                EXPECT_EQ(refused.status, 503) << c.path << ": " << refused.body;
                EXPECT_EQ(json_of(refused).find("code").as_string(), "not_kept") << c.path;
                EXPECT_EQ(service.accounts_text(), written) << c.path;
            }
            views(service, "after the refusals");
        }
        // Bob's program hears of the kept letter only; Ann's of nothing.
        const auto news = json_of(post(service, "/v1/poll", "{\"cursor\":0}", bob)).find("events");
        ASSERT_EQ(news.items.size(), 1u) << news.dump();
        EXPECT_EQ(news.items[0].find("kind").as_string(), "mail");
        EXPECT_EQ(news.items[0].find("data").find("from").as_string(), "Ann");
        EXPECT_EQ(json_of(post(service, "/v1/poll", "{\"cursor\":0}", ann)).find("events").items.size(),
                  0u);
    }
    QuasStandin restarted;
    std::string error;
    ASSERT_TRUE(restarted.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(restarted.start());
    views(restarted, "after a restart");
}

// Two players change their accounts at once while the disk comes and goes:
// a refused change is undone without undoing the other player's, which was
// written and agreed to, so what a restart finds is each player's last
// agreed change.
TEST(StandinAccounts, TwoPlayersChangingAtOnceWhileWritesFailKeepEveryAgreedChange)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    constexpr int players = 2, rounds = 40;
    std::string tokens[players];
    // Each thread writes its own slot only, and the slots are read after the join, so they need no
    // lock. The value -1 stands for no change agreed to yet, for which an empty code name is
    // expected at the end.
    int last_kept[players] = {-1, -1};
    {
        QuasStandin service;
        std::string error;
        ASSERT_TRUE(service.keep_accounts(file, &error)) << error;
        ASSERT_TRUE(service.start());
        for (int p = 0; p < players; ++p) {
            auto made = post(service, "/v1/account/create",
                             sign_in_body(p == 0 ? "first" : "second", "pw"));
            ASSERT_EQ(made.status, 200);
            tokens[p] = json_of(made).find("token").as_string();
        }
        std::atomic<int> refused{0}, answered{0};
        std::vector<std::thread> threads;
        for (int p = 0; p < players; ++p)
            threads.emplace_back([&, p] {
                for (int round = 0; round < rounds; ++round) {
                    // Ann0 to Ann39 and Bob0 to Bob39 never meet, so no request can fail because a
                    // name is taken and every round is a real change. That leaves 200 and 503 as
                    // the only answers allowed.
                    const std::string name = std::string(p == 0 ? "Ann" : "Bob") +
                                             std::to_string(round);
                    const int status = post(service, "/v1/account/codename",
                                            "{\"name\":\"" + name + "\"}", tokens[p])
                                           .status;
                    if (status == 200) last_kept[p] = round;
                    if (status == 503) ++refused;
                    if (status != 200 && status != 503) ADD_FAILURE() << status;
                    ++answered;
                }
            });
        // The disk fails every other stretch of ten answers, and from the
        // sixtieth on.
        std::optional<UnwritableAccounts> full;
        // The folder is put up at 10, 30 and 50 answers and taken away at 20, 40 and 60. After six
        // turns it is absent, so the line after the loop puts it up once more for what is left of
        // the 80 requests.
        for (int stretch = 1; stretch <= 6; ++stretch) {
            while (answered.load() < stretch * 10) std::this_thread::yield();
            if (full)
                full.reset();
            else
                full.emplace(file);
        }
        if (!full) full.emplace(file);
        // Both threads must be done before the texts are compared, or a change still under way
        // could make memory and file differ for a moment.
        for (std::thread& t : threads) t.join();
        // Holds although the last writes fail: a refused change has been taken back in memory, so
        // both sides show the last agreed state of both players.
        EXPECT_EQ(service.accounts_text(),
                  eng::fs::read_text_bounded(file, 1 << 20).value_or(""));
        EXPECT_GT(refused.load(), 0) << "the last stretch fails";
    }
    QuasStandin restarted;
    std::string error;
    ASSERT_TRUE(restarted.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(restarted.start());
    for (int p = 0; p < players; ++p) {
        const std::string expected =
            last_kept[p] < 0 ? std::string()
                             : std::string(p == 0 ? "Ann" : "Bob") + std::to_string(last_kept[p]);
        EXPECT_EQ(json_of(get(restarted, "/v1/me", tokens[p])).find("code_name").as_string(),
                  expected)
            << p;
    }
}

TEST(StandinAccounts, AChangeThatWouldOutgrowTheFileIsRefusedNamingTheSize)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    QuasStandin service;
    std::string error;
    ASSERT_TRUE(service.keep_accounts(file, &error)) << error;
    ASSERT_TRUE(service.start());
    ASSERT_EQ(post(service, "/v1/account/create", sign_in_body("roomy", "pw")).status, 200);
    const std::string written = eng::fs::read_text_bounded(file, 1 << 20).value_or("");
    // The bound is lowered only after the first account is written. The 20 bytes left cannot hold
    // another entry, whose token alone has 32 characters.
    service.set_accounts_file_most(written.size() + 20);
    auto refused = post(service, "/v1/account/create", sign_in_body("toomany", "pw"));
    EXPECT_EQ(refused.status, 503);
    const std::string text = json_of(refused).find("error").as_string();
    EXPECT_NE(text.find("would grow to"), std::string::npos) << text;
    // The message has to name the bound in force, here the lowered one, and not a fixed figure.
    EXPECT_NE(text.find(std::to_string(written.size() + 20) + " bytes"), std::string::npos) << text;
    EXPECT_EQ(service.accounts_text(), written);
}

TEST(StandinAccounts, AFileLargerThanTheBoundIsRefusedNamingItsSize)
{
    engtest::TempFolder dir("standin-accounts");
    const std::string file = dir.path + "/accounts.json";
    // One byte over the bound, and all of it blanks: the size must be the reason given, not that
    // the text is no JSON.
    const std::string text(QuasStandin::accounts_file_most + 1, ' ');
    ASSERT_TRUE(eng::fs::write_text_atomic(file, text));
    QuasStandin service;
    std::string error;
    EXPECT_FALSE(service.keep_accounts(file, &error));
    // The text is a clause without the file's name, which the caller has to put in front. The 64
    // MiB is written out here, so a change of accounts_file_most needs this line changed as well.
    EXPECT_EQ(error, "is larger than 64 MiB (it holds " + std::to_string(text.size()) + " bytes)");
}

// The file may live elsewhere, behind a link (a synced folder, a second
// disk): the writes go to the file the link names, and the link stays.
TEST(StandinAccounts, ALinkedAccountsFileIsWrittenWhereTheLinkPoints)
{
    engtest::TempFolder dir("standin-accounts");
    ASSERT_EQ(::mkdir((dir.path + "/elsewhere").c_str(), 0700), 0);
    const std::string target = dir.path + "/elsewhere/accounts.json";
    const std::string link = dir.path + "/accounts.json";
    struct Case {
        const char* name;
        // False means that the link points at nothing when the service opens it; the first write
        // then has to create the target. True starts from a file that already holds an account,
        // which must survive the writes made through the link.
        bool target_exists;
    } cases[] = {{"linked", false}, {"linked2", true}};
    // Both names are cleared for each round. Unlinking the link removes the link itself and leaves
    // its target, so the target is removed on its own.
    for (const Case& c : cases) {
        ::unlink(target.c_str());
        ::unlink(link.c_str());
        if (c.target_exists) {
            QuasStandin maker;
            std::string error;
            ASSERT_TRUE(maker.keep_accounts(target, &error)) << error;
            ASSERT_TRUE(maker.start());
            ASSERT_EQ(post(maker, "/v1/account/create", sign_in_body("before", "pw")).status, 200);
        }
        // The path in the link is relative and counts from the folder holding the link, not from
        // where the test runs, so a service that used the text as it stands would write elsewhere.
        ASSERT_EQ(::symlink("elsewhere/accounts.json", link.c_str()), 0);
        {
            QuasStandin service;
            std::string error;
            ASSERT_TRUE(service.keep_accounts(link, &error)) << error;
            ASSERT_TRUE(service.start());
            ASSERT_EQ(post(service, "/v1/account/create", sign_in_body(c.name, "pw")).status, 200);
        }
        struct stat st {};
        // lstat looks at the link itself. Replacing the file by renaming over the link's name
        // would leave a regular file here and the target unchanged.
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name << ": the link is still a link";
        const std::string text = eng::fs::read_text_bounded(target, 1 << 20).value_or("");
        EXPECT_NE(text.find(c.name), std::string::npos) << c.name;
        // The account made beforehand must be present in the second round and absent in the first,
        // which also shows that nothing was carried over between rounds.
        EXPECT_EQ(text.find("before") != std::string::npos, c.target_exists) << c.name;
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // A new service that opens the link must find the account too, so reading follows the link
        // just as writing does.
        QuasStandin again;
        std::string error;
        ASSERT_TRUE(again.keep_accounts(link, &error)) << error;
        ASSERT_TRUE(again.start());
        EXPECT_EQ(post(again, "/v1/session", sign_in_body(c.name, "pw")).status, 200) << c.name;
    }
}
