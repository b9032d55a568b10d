// Recordings kept on this PC: the folder's listing joined with the server's
// list, the memo file both ways and against hostile text, the keeping of a
// finished match through every outcome of its download, and playing a row.
#include "ui/menus/recordings/kept_recordings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "client/tests/linked_app_rig.h"
#include "eng/files.h"
#include "eng/tests/temp_folder.h"
#include "game/proto/content.h"
#include "game/proto/match_world.h"
#include "game/rules/recording.h"
#include "ui/kit/toasts.h"
#include "ui/tests/bare_menu_rig.h"
#include "ui/tests/recording_files.h"

namespace {

using tln::KeptRecording;
using tln::kept_recordings;
using Bytes = std::vector<uint8_t>;
using menutest::recording;


// The fixed values differ from those in the recordings the tests write, such as this map against
// Shanghai and 300 seconds against 0, so a row shows which source its fields came from.
tln::proto::ReplayEntry server_entry(uint32_t match, uint64_t started)
{
    tln::proto::ReplayEntry e;
    e.match = match;
    e.started = started;
    e.map = "Server map";
    e.seconds = 300;
    e.players = 8;
    e.bytes = 5000;
    e.team = 1;
    e.outcome = 1;
    return e;
}

// Runs the keeping code against real files in a temporary folder and a linked server end whose
// received messages can be read back. Toasts are caught as pairs of kind and text instead of being
// looked for on screen.
struct Kept : menutest::BareMenuRig {
    engtest::TempFolder temp{"kept"};
    menutest::LinkedApp link;
    std::string folder, scratch, old_settings;
    std::vector<std::pair<int, std::string>> toasts;

    void SetUp() override
    {
        BareMenuRig::SetUp();
        ASSERT_FALSE(temp.path.empty());
        old_settings = tln::Settings::path();
        // The replays folder is found beside the settings file, so moving this path moves
        // recordings and memos into the temporary folder. TearDown puts the old path back for
        // later tests.
        tln::Settings::set_path(temp.path + "/settings.cfg");
        folder = temp.path + "/replays";
        scratch = temp.path + "/scratch";
        // Recordings are built here, away from the listed folder, so the helper's own files never
        // turn up as rows. The replays folder itself is not created, which the first test relies
        // on.
        std::filesystem::create_directories(scratch);
        // This state is shared by the whole process. It is cleared before and after each test, so
        // no cached rows, memos or pending request carry over.
        kept_recordings() = {};
        // The sink captures the fixture, so TearDown has to remove it before the fixture is gone.
        tln::ui::set_toast_sink([this](int kind, const std::string& text) { toasts.emplace_back(kind, text); });
        link.join(app);
        // Recordings carry a server's name, and a file can join a server row only under the same
        // name, so this has to equal the name the tests write into their files.
        app.session.server_name = "This PC";
    }
    void TearDown() override
    {
        tln::ui::set_toast_sink(nullptr);
        kept_recordings() = {};
        tln::Settings::set_path(old_settings);
        BareMenuRig::TearDown();
    }
    // Writes the file but does not mark the listing stale. Once the folder has been read, a test
    // must rescan or reset the state before the new file shows.
    void put(const std::string& name, const Bytes& bytes)
    {
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(eng::fs::write_file_atomic(folder + "/" + name, bytes.data(), bytes.size()));
    }
    // One application frame's keeping step at frame time `t`.
    void keep_at(double t)
    {
        app.frame_time = t;
        // The session steps first, so whatever it has just received or given up on is seen by the
        // keeping step of the same frame. The link runs on its own clock, not on t.
        link.step(app);
        tln::keep_recording(app);
    }
    // The recording requests the server received, their match numbers.
    std::vector<uint32_t> asked()
    {
        // Gives requests still on their way time to reach the server end. The received messages
        // pile up over a test, so the result is every recording asked for so far, in order, unless
        // a test clears them.
        for (int i = 0; i < 20; ++i) link.step(app);
        std::vector<uint32_t> out;
        for (const Bytes& m : link.received) {
            tln::proto::Request r;
            // The client sends other messages too; those that are no request, or a request of
            // another kind, are passed over.
            if (tln::proto::decode_request(m, r) && r.op == uint8_t(tln::proto::RequestOp::recording))
                out.push_back(r.match);
        }
        return out;
    }
    // Stands for the server's result. Only a positive number names a recording; the tests below
    // use 0 and -3 for results that must not be asked for.
    void finish(int32_t match)
    {
        tln::proto::MatchOver over;
        over.recording = match;
        app.session.match_over = over;
    }
    // The download as the session holds it once every chunk came.
    void arrive(const Bytes& bytes)
    {
        // Fills only the data fields. Whether a download is active, and for which match, stays as
        // the request left it, so a request has to come first.
        app.session.replay_bytes = bytes;
        app.session.replay_total = uint32_t(bytes.size());
        app.session.replay_received = uint32_t(bytes.size());
        app.session.replay_done = true;
    }
};

// [SECTION] The list

TEST_F(Kept, NoFolderAndNoServerListGiveNothing)
{
    EXPECT_TRUE(tln::list_kept_recordings(app.session).empty());
    // Starts at 9 so that the 0 below proves the count was written even though there was nothing
    // to count.
    uint32_t here = 9;
    EXPECT_EQ(tln::count_kept_recordings(app, &here), 0u);
    EXPECT_EQ(here, 0u);
}

TEST_F(Kept, OnlyReadableRecordingsEndingInReplayAreListed)
{
    const Bytes good = recording(scratch, 42, 1000, "This PC");
    ASSERT_FALSE(good.empty());
    put("1000_42.replay", good);
    // The match number is read from the file, not from its name: this one has no digits in it and
    // still lists as match 43.
    put("any name at all.replay", recording(scratch, 43, 900, "This PC"));
    // The ending is matched by case, so the same good bytes under this name are not listed.
    put("loud.REPLAY", good);
    put("1000_42.replay.tmp", good);
    put("empty.replay", {});
    put("text.replay", Bytes{'h', 'e', 'l', 'l', 'o'});
    // Twelve bytes of a good recording are too few to hold its header, so the right ending alone
    // does not make a row.
    Bytes cut_header(good.begin(), good.begin() + 12);
    put("cut.replay", cut_header);
    std::filesystem::create_directories(folder + "/folder.replay");
    // Opening a pipe that has no writer blocks the reader, so a listing that tried to read it
    // would hang. Only plain files may be opened.
    ASSERT_EQ(mkfifo((folder + "/pipe.replay").c_str(), 0600), 0);

    const std::vector<KeptRecording> rows = tln::list_kept_recordings(app.session);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].match, 42u);
    EXPECT_EQ(rows[0].start, 1000u);
    EXPECT_EQ(rows[0].server, "This PC");
    EXPECT_EQ(rows[0].map, "Shanghai");
    EXPECT_EQ(rows[0].mode, 1);
    EXPECT_EQ(rows[0].soldiers, 2u);
    EXPECT_EQ(rows[0].size, good.size());
    // A row known only from its file has no length, so 0 stands for unknown here. Rows from the
    // server's list carry one.
    EXPECT_EQ(rows[0].seconds, 0u);
    EXPECT_EQ(rows[0].team, 2);
    EXPECT_EQ(rows[0].outcome, 3);
    EXPECT_FALSE(rows[0].on_server);
    EXPECT_EQ(rows[0].path, folder + "/1000_42.replay");
    EXPECT_EQ(rows[1].match, 43u);
    // This key has no start time, so two recordings of one server and number share it.
    // recording_key adds the start to tell them apart.
    EXPECT_EQ(tln::memo_key(rows[0]), "This PC#42");
}

TEST_F(Kept, ServerRowsTakeTheirKeptFileAndSortNewestFirst)
{
    put("a.replay", recording(scratch, 42, 1000, "This PC"));
    put("b.replay", recording(scratch, 42, 1000, "Elsewhere"));
    put("c.replay", recording(scratch, 5, 3000, "This PC"));
    // Match 42 is listed and also kept in a.replay. The file from Elsewhere has the same number
    // and start but another server's name, so it must stay a row of its own.
    app.session.replay_list = std::vector<tln::proto::ReplayEntry>{
        server_entry(42, 1000), server_entry(77, 2000), server_entry(6, 1000)};

    const std::vector<KeptRecording> rows = tln::list_kept_recordings(app.session);
    struct Want {
        uint32_t match;
        const char* server;
        bool on_server;
        bool here;
    };
    // Equal start times keep the server's rows before this PC's own.
    const Want want[] = {{5, "This PC", false, true},
                         {77, "This PC", true, false},
                         {42, "This PC", true, true},
                         {6, "This PC", true, false},
                         {42, "Elsewhere", false, true}};
    ASSERT_EQ(rows.size(), std::size(want));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].match, want[i].match) << i;
        EXPECT_EQ(rows[i].server, want[i].server) << i;
        EXPECT_EQ(rows[i].on_server, want[i].on_server) << i;
        // An empty path is how a row says that no file for it is on this PC.
        EXPECT_EQ(!rows[i].path.empty(), want[i].here) << i;
    }
    EXPECT_EQ(rows[2].map, "Server map"); // the server's fields stand
    EXPECT_EQ(rows[2].seconds, 300u);
    uint32_t here = 0;
    EXPECT_EQ(tln::count_kept_recordings(app, &here), 5u);
    // Matches 5 and 42 and the 42 from Elsewhere have files here; 77 and 6 are only on the server.
    EXPECT_EQ(here, 3u);
}

TEST_F(Kept, TheFolderIsReadAgainOnlyOnceStale)
{
    // This first call reads the folder while it is still missing and remembers that. The file put
    // next therefore stays unseen until the rescan.
    EXPECT_TRUE(tln::list_kept_recordings(app.session).empty());
    put("a.replay", recording(scratch, 1, 10, "This PC"));
    EXPECT_TRUE(tln::list_kept_recordings(app.session).empty());
    tln::rescan_kept_recordings();
    EXPECT_EQ(tln::list_kept_recordings(app.session).size(), 1u);
}

// Every server may be called alike and numbers its matches from 1: a file
// joins the server's row only when it is that recording, start time and
// all, one file to a row; any other file is a row of its own.
TEST_F(Kept, AFileJoinsTheServersRowOnlyWhenItIsThatRecording)
{
    struct File {
        const char* name;
        uint32_t match;
        int64_t start;
    };
    // A round sets up the folder and the server's list together and compares the complete rows, so
    // an extra or doubled row fails as well.
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<tln::proto::ReplayEntry> listed;
        // Per row, newest first: the match, whether the server lists it and
        // the file it shows ("" none).
        std::vector<std::tuple<uint32_t, bool, std::string>> rows;
    };
    // In the second case the numbers agree but the starts are 1000 and 2000, so nothing joins and
    // two rows result. In the last case both files fit: a.replay takes the server's row, and
    // b.replay follows as its own because equal starts put server rows first.
    const Case cases[] = {
        {"the same recording", {{"a.replay", 3, 1000}}, {server_entry(3, 1000)},
         {{3, true, "a.replay"}}},
        {"another server's match of that number",
         {{"a.replay", 3, 1000}},
         {server_entry(3, 2000)},
         {{3, true, ""}, {3, false, "a.replay"}}},
        {"two files of one name and number, one of them the server's",
         {{"a.replay", 3, 1000}, {"b.replay", 3, 500}},
         {server_entry(3, 1000)},
         {{3, true, "a.replay"}, {3, false, "b.replay"}}},
        {"two files of the very same recording",
         {{"a.replay", 3, 1000}, {"b.replay", 3, 1000}},
         {server_entry(3, 1000)},
         {{3, true, "a.replay"}, {3, false, "b.replay"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        for (const File& f : c.files) put(f.name, recording(scratch, f.match, f.start, "This PC"));
        app.session.replay_list = c.listed;
        // The folder's contents changed behind the cached listing, so without this the round would
        // still see the files of the one before.
        tln::rescan_kept_recordings();
        const std::vector<KeptRecording> rows = tln::list_kept_recordings(app.session);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& [match, on_server, file] = c.rows[i];
            EXPECT_EQ(rows[i].match, match) << i;
            EXPECT_EQ(rows[i].on_server, on_server) << i;
            EXPECT_EQ(rows[i].path, file.empty() ? std::string() : folder + "/" + file) << i;
        }
    }
}

// [SECTION] Memos

TEST_F(Kept, MemosAreWrittenInKeyOrderAndReadBackUnchanged)
{
    // A reference to the live table, not a copy: the entries set here are what save_memos writes.
    auto& memos = kept_recordings().memos;
    memos["This PC#9"] = "second # with a hash";
    // The writer puts one pair of quotes around the value and does not escape the inner ones, and
    // the reader takes only the outer pair off again. The same pair keeps the spaces around edges.
    memos["Alpha#10"] = "\"in quotes\"";
    memos["Alpha#2"] = "";
    memos["Zed#1"] = " edges ";
    ASSERT_TRUE(tln::save_memos());
    // The exact bytes are pinned: the heading line ends in a bare newline, the entries in CRLF,
    // and a blank line stands between entries. The empty memo of Alpha#2 is left out.
    EXPECT_EQ(eng::fs::read_text(folder + "/memos.cfg").value_or(""),
              "# Tessaline: your notes on your recordings.\n"
              "[memo]\r\nmatch = \"Alpha#10\"\r\ntext = \"\"in quotes\"\"\r\n"
              "\r\n[memo]\r\nmatch = \"This PC#9\"\r\ntext = \"second # with a hash\"\r\n"
              "\r\n[memo]\r\nmatch = \"Zed#1\"\r\ntext = \" edges \"\r\n");

    // A real copy, because memos refers to the table that the next listing fills again from the
    // file.
    const auto saved = memos;
    tln::rescan_kept_recordings();
    tln::list_kept_recordings(app.session);
    auto want = saved;
    want.erase("Alpha#2"); // an empty memo is how one is deleted
    EXPECT_EQ(kept_recordings().memos, want);
}

// Memos are kept by recording; one kept under the old key of server and
// number still shows on each row of that server and number, and is handed
// to every such listed row once one of them is written.
TEST_F(Kept, MemosFollowTheRecordingAndAnOldKeyStillShows)
{
    put("a.replay", recording(scratch, 3, 1000, "This PC"));
    // The file started at 1000 and the listed match at 2000, so they stay two rows, although both
    // answer to the old key of This PC and 3.
    app.session.replay_list = std::vector<tln::proto::ReplayEntry>{server_entry(3, 2000)};
    put("memos.cfg", Bytes{});
    const std::string old_file = "[memo]\nmatch = \"This PC#3\"\ntext = \"from before\"\n";
    put("memos.cfg", Bytes(old_file.begin(), old_file.end()));
    tln::rescan_kept_recordings();
    const std::vector<KeptRecording> rows = tln::list_kept_recordings(app.session);
    ASSERT_EQ(rows.size(), 2u);
    // The later start sorts first, so the server's row is 0 and the file's is 1. Both references
    // point into rows, which has to stay alive while they are used.
    const KeptRecording& listed = rows[0];
    const KeptRecording& here = rows[1];
    ASSERT_TRUE(listed.on_server);
    ASSERT_FALSE(here.on_server);
    EXPECT_EQ(tln::recording_key(listed), "This PC#3@2000");
    EXPECT_EQ(tln::recording_key(here), "This PC#3@1000");
    EXPECT_EQ(tln::recording_memo(listed), "from before");
    EXPECT_EQ(tln::recording_memo(here), "from before");

    // All rows are passed so the old memo can be handed out before its key goes. Afterwards This
    // PC#3@1000 holds mine, This PC#3@2000 holds from before, and This PC#3 is gone.
    tln::set_recording_memo(rows, here, "mine");
    ASSERT_TRUE(tln::save_memos());
    tln::rescan_kept_recordings();
    const std::vector<KeptRecording> again = tln::list_kept_recordings(app.session);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(tln::recording_memo(again[1]), "mine");
    EXPECT_EQ(tln::recording_memo(again[0]), "from before");
    EXPECT_EQ(kept_recordings().memos.count("This PC#3"), 0u);

    // A memo cleared is gone, not the old one shown again.
    tln::set_recording_memo(again, again[0], "");
    // Empty memos are not written, so the reloaded table has no entry for this row, and with the
    // old key gone there is nothing for it to fall back on.
    ASSERT_TRUE(tln::save_memos());
    tln::rescan_kept_recordings();
    const std::vector<KeptRecording> last = tln::list_kept_recordings(app.session);
    EXPECT_EQ(tln::recording_memo(last[0]), "");
    EXPECT_EQ(tln::recording_memo(last[1]), "mine");
}

TEST_F(Kept, HostileMemoFilesGiveWhatTheyHoldOrNothing)
{
    std::string many = "# notes\n";
    // 20000 entries share 1000 keys, so each key is written twenty times and the last one wins.
    // For S#7 that is i = 19007, hence the n19007 below.
    for (int i = 0; i < 20000; ++i)
        many += "[memo]\nmatch = S#" + std::to_string(i % 1000) + "\ntext = n" + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string text;
        std::map<std::string, std::string> memos;
    };
    // The explicit length carries the string past the NUL byte, where one built from the bare
    // literal would stop.
    const std::string nul("[memo]\nmatch = A#1\ntext = x\0y\n\0\n", 29);
    // A broken file never fails the listing. Text without a match goes under the empty key, a
    // match without text gives an empty memo, and a section heading that is not closed yields
    // nothing.
    const Case cases[] = {
        {"long line", "[memo]\nmatch = A#1\ntext = " + std::string(3 << 20, 'w') + "\n",
         {{"A#1", std::string(3 << 20, 'w')}}},
        {"nul bytes", nul, {{"A#1", std::string("x\0y", 3)}}},
        {"no key", "[memo]\ntext = orphan\n[memo]\nmatch = B#2\n", {{"", "orphan"}, {"B#2", ""}}},
        {"later wins", "[memo]\nmatch = A#1\ntext = old\n[memo]\nmatch = A#1\ntext = new\n",
         {{"A#1", "new"}}},
        {"not configuration", "[memo\nmatch = A#1\n", {}},
        {"past the bound", std::string((16 << 20) + 1, '#'), {}},
    };
    for (const Case& c : cases) {
        put("memos.cfg", Bytes(c.text.begin(), c.text.end()));
        // Replacing the whole state drops the last round's memos and makes the next listing read
        // the folder, memo file included, again.
        kept_recordings() = {};
        tln::list_kept_recordings(app.session);
        EXPECT_EQ(kept_recordings().memos, c.memos) << c.name;
    }

    put("memos.cfg", Bytes(many.begin(), many.end()));
    kept_recordings() = {};
    tln::list_kept_recordings(app.session);
    ASSERT_EQ(kept_recordings().memos.size(), 1000u);
    EXPECT_EQ(kept_recordings().memos["S#7"], "n19007");
}

TEST_F(Kept, AMemoFileThatCannotBeWrittenLeavesTheTableAlone)
{
    // Neither a write nor a rename can put a file over a folder, so saving fails whatever rights
    // the test runs with.
    std::filesystem::create_directories(folder + "/memos.cfg"); // a folder in its place
    kept_recordings().memos["A#1"] = "note";
    EXPECT_FALSE(tln::save_memos());
    EXPECT_EQ(kept_recordings().memos.at("A#1"), "note");
}

// [SECTION] Keeping

TEST_F(Kept, AFinishedMatchIsAskedForOnceTwoSecondsAfterItsResult)
{
    app.ui->keep_recordings = true;
    // The result is noticed at 50.0, so the request is due at 52.0: 51.9 is too early and 52.1
    // sends it. The result still stands at 60.0, yet the match is not asked for again.
    finish(42);
    keep_at(50.0);
    keep_at(51.9);
    EXPECT_TRUE(asked().empty());
    keep_at(52.1);
    keep_at(60.0);
    EXPECT_EQ(asked(), std::vector<uint32_t>{42});
    // Stays pending until the download ends one way or another. The watch flag is for recordings
    // asked for by playing a row, so this one is kept without being opened.
    EXPECT_TRUE(kept_recordings().request_pending);
    EXPECT_FALSE(kept_recordings().request_watch);
}

TEST_F(Kept, NothingIsAskedWhenKeepingWasOffAsTheResultCame)
{
    struct Case {
        const char* name;
        bool keep;
        int32_t recording;
    };
    const Case cases[] = {{"switch off", false, 42}, {"no recording", true, 0}, {"odd number", true, -3}};
    for (const Case& c : cases) {
        kept_recordings() = {};
        app.ui->keep_recordings = c.keep;
        finish(c.recording);
        keep_at(50.0);
        // Turning the switch on later must not revive the match: the choice is made when the
        // result is first noticed. 55.0 is well past the two seconds, so a late request would
        // show.
        app.ui->keep_recordings = true;
        app.session.match_over.reset();
        keep_at(55.0);
        EXPECT_TRUE(asked().empty()) << c.name;
    }
}

TEST_F(Kept, AnotherDownloadUnderWayHoldsTheAskingBack)
{
    app.ui->keep_recordings = true;
    // The session holds one download at a time, so asking for 42 now would push out the download
    // of 7.
    app.session.request_recording(7); // as the staff panel would
    finish(42);
    keep_at(50.0);
    // Three seconds after the result the request is due but held back. It is put off, not dropped,
    // and goes out on the first step after recording 7 is complete.
    keep_at(53.0);
    EXPECT_EQ(asked(), std::vector<uint32_t>{7});
    arrive(recording(scratch, 7, 70, "This PC"));
    keep_at(53.5);
    EXPECT_EQ(asked(), (std::vector<uint32_t>{7, 42}));
}

TEST_F(Kept, EachOutcomeOfTheDownloadIsToldAndNothingKeptIsLost)
{
    const Bytes good = recording(scratch, 42, 1765660000, "This PC");
    const Bytes cut_short = recording(scratch, 42, 1765660000, "This PC", "Shanghai", 2, false);
    // A last block whose times run backwards, before the end marker.
    Bytes damaged(good.begin(), good.end() - 8);
    for (uint32_t v : {16u, 16u, 5u, 0u, 1u, 0u, 0u, 0u}) eng::net::put_u32(damaged, v);
    // The name is the recording's start time, an underscore and its match number.
    const std::string file = folder + "/1765660000_42.replay";
    const std::string failed = "The recording of match 42 could not be kept on this PC.";
    struct Case {
        const char* name;
        Bytes bytes;
        // When set, the server's answer is this error text and no bytes arrive; the player is then
        // shown the same text.
        std::string refusal;
        bool replays_is_a_file;
        int toast_kind;
        std::string toast;
        bool written;
    };
    // A recording cut short is still kept just as it came, while one with a damaged body is
    // refused. A refusal by the server is a warning, a failure on this PC an error.
    const Case cases[] = {
        {"kept", good, "", false, tln::ui::ToastSuccess, "The recording of match 42 is kept under Replay.", true},
        {"cut short", cut_short, "", false, tln::ui::ToastSuccess, "The recording of match 42 is kept under Replay.", true},
        {"refused", {}, "That recording is not kept on this server.", false, tln::ui::ToastWarning,
         "That recording is not kept on this server.", false},
        {"no recording", Bytes(3000, 0x41), "", false, tln::ui::ToastError, failed, false},
        {"damaged", damaged, "", false, tln::ui::ToastError, failed, false},
        {"cannot be written", good, "", true, tln::ui::ToastError, failed, false},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        if (c.replays_is_a_file) {
            // A plain file where the folder should be stops both the folder and the recording from
            // being created.
            ASSERT_TRUE(eng::fs::write_text_atomic(folder, "in the way"));
        }
        kept_recordings() = {};
        toasts.clear();
        app.ui->keep_recordings = true;
        finish(42);
        keep_at(50.0);
        keep_at(52.5);
        if (!c.refusal.empty()) {
            app.session.replay_error = c.refusal;
        } else {
            arrive(c.bytes);
        }
        keep_at(53.0);

        // These three hold for every outcome: the request is closed, and the session's download
        // and its buffer are let go, so a failure cannot block the next match.
        EXPECT_FALSE(kept_recordings().request_pending) << c.name;
        EXPECT_FALSE(app.session.replay_active) << c.name;
        EXPECT_TRUE(app.session.replay_bytes.empty()) << c.name;
        ASSERT_EQ(toasts.size(), 1u) << c.name;
        EXPECT_EQ(toasts[0].first, c.toast_kind) << c.name;
        EXPECT_EQ(toasts[0].second, c.toast) << c.name;
        // An optional covers both cases: a kept file must equal the download byte for byte, and
        // otherwise there must be no readable file at all.
        EXPECT_EQ(eng::fs::read_file(file), c.written ? std::optional<Bytes>(c.bytes) : std::nullopt)
            << c.name;
        // A leftover temporary file would mean a write that was begun but never finished or
        // cleaned up.
        EXPECT_FALSE(std::filesystem::exists(file + ".tmp")) << c.name;
        if (c.written) {
            const std::vector<KeptRecording> rows = tln::list_kept_recordings(app.session);
            ASSERT_EQ(rows.size(), 1u) << c.name;
            EXPECT_EQ(rows[0].path, file);
        }
        keep_at(60.0);
        // Parentheses make one element of value 42; braces would make the two elements 1 and 42.
        EXPECT_EQ(asked(), std::vector<uint32_t>(1, 42)) << c.name << ": asked once";
        link.received.clear();
    }
}

TEST_F(Kept, ARequestReplacedInTheSessionEndsAsNotKept)
{
    app.ui->keep_recordings = true;
    finish(42);
    keep_at(50.0);
    keep_at(52.5);
    // The session now names match 9, so the keeping step sees that the download is no longer its
    // own. It gives up on 42 and must not clear what belongs to the other page.
    app.session.request_recording(9); // another page takes the session's download
    keep_at(53.0);
    EXPECT_FALSE(kept_recordings().request_pending);
    EXPECT_TRUE(app.session.replay_active); // the other download is left alone
    EXPECT_EQ(app.session.replay_match, 9u);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].second, "The recording of match 42 could not be kept on this PC.");
}

// The file's name is made of two numbers any server chooses: a recording
// from another server with the same numbers, or any other bytes, is kept
// beside the one already here, never over it; the same bytes again are
// not kept twice.
TEST_F(Kept, AKeptRecordingIsNeverReplacedByAnotherOfTheSameName)
{
    const Bytes ours = recording(scratch, 42, 1765660000, "This PC");
    // Start and number equal those of ours, so both lead to the same file name although the bytes
    // differ.
    const Bytes theirs = recording(scratch, 42, 1765660000, "Elsewhere", "Other map");
    const std::string first = folder + "/1765660000_42.replay";
    const std::string second = folder + "/1765660000_42_2.replay";
    put("1765660000_42.replay", ours);
    app.ui->keep_recordings = true;
    // The first round finds the name taken by other bytes and writes the _2 file. The second
    // matches the first file and the third matches _2, so neither adds a file and _3 never
    // appears.
    for (const Bytes* bytes : {&theirs, &ours, &theirs}) {
        // A match number already noticed is skipped, so forgetting it lets the same match finish
        // again in each round.
        kept_recordings().noticed_match = 0;
        finish(42);
        keep_at(50.0);
        keep_at(52.5);
        arrive(*bytes);
        keep_at(53.0);
        EXPECT_FALSE(kept_recordings().request_pending);
    }
    EXPECT_EQ(eng::fs::read_file(first), std::optional<Bytes>(ours));
    EXPECT_EQ(eng::fs::read_file(second), std::optional<Bytes>(theirs));
    EXPECT_FALSE(std::filesystem::exists(folder + "/1765660000_42_3.replay"));
    ASSERT_EQ(toasts.size(), 3u);
    // The player is told the recording is kept even when the same bytes were already here and
    // nothing new was written.
    for (const auto& toast : toasts)
        EXPECT_EQ(toast.second, "The recording of match 42 is kept under Replay.");
    EXPECT_EQ(tln::list_kept_recordings(app.session).size(), 2u);
}

// A server that never sends the recording it was asked for fails the
// download after the stall time: the player is told, the buffer is let
// go, and the next finished match is asked for again.
TEST_F(Kept, AnUnansweredDownloadFailsAndTheNextMatchIsKept)
{
    app.session.replay_stall_seconds = 1.0;
    app.ui->keep_recordings = true;
    finish(42);
    keep_at(50.0);
    keep_at(52.5);
    ASSERT_TRUE(kept_recordings().request_pending);
    // The frame time stands still while 150 link steps of 0.01 s pass the 1.0 s limit, so the
    // stall is measured on the session's clock.
    for (int i = 0; i < 150; ++i) keep_at(53.0); // the link's clock runs 1.5 s on
    EXPECT_FALSE(kept_recordings().request_pending);
    ASSERT_EQ(toasts.size(), 1u);
    // Told like a server's refusal, as a warning with the session's own text, not as a failure to
    // write on this PC.
    EXPECT_EQ(toasts[0].first, tln::ui::ToastWarning);
    EXPECT_EQ(toasts[0].second, tln::Session::replay_stalled);
    EXPECT_TRUE(app.session.replay_bytes.empty());

    // The failed download must leave nothing behind that holds back the next request, which goes
    // out after its usual two seconds.
    finish(43);
    keep_at(60.0);
    keep_at(62.5);
    EXPECT_EQ(asked(), (std::vector<uint32_t>{42, 43}));
}

// [SECTION] Playing

TEST_F(Kept, WatchingAServerRowKeepsItAndShowsNothingOnceThePageIsLeft)
{
    app.session.replay_list = std::vector<tln::proto::ReplayEntry>{server_entry(42, 1765660000)};
    app.screen = tln::Screen::recordings;
    // False means that no playing was started: here because no row has match 41, and two lines
    // down because a request is already pending.
    EXPECT_FALSE(tln::play_kept_recording(app, 41));
    ASSERT_TRUE(tln::play_kept_recording(app, 42));
    EXPECT_FALSE(tln::play_kept_recording(app, 42)); // pending
    keep_at(50.0);
    // Asked for on the first step, without the two-second wait that follows a finished match.
    EXPECT_EQ(asked(), std::vector<uint32_t>{42});
    EXPECT_TRUE(kept_recordings().request_watch);

    // Leaving the page cancels only the watching. The recording is still written, but no toast
    // appears and the screen does not change.
    app.screen = tln::Screen::lobby;
    const Bytes good = recording(scratch, 42, 1765660000, "This PC");
    arrive(good);
    keep_at(51.0);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(eng::fs::read_file(folder + "/1765660000_42.replay"), std::optional<Bytes>(good));
    EXPECT_FALSE(app.session.replay_active);
    EXPECT_EQ(app.screen, tln::Screen::lobby);
}

TEST_F(Kept, WatchingBytesThatAreNoRecordingTellsBothFailuresOnThePage)
{
    app.session.replay_list = std::vector<tln::proto::ReplayEntry>{server_entry(42, 10)};
    app.screen = tln::Screen::recordings;
    ASSERT_TRUE(tln::play_kept_recording(app, 42));
    keep_at(50.0);
    // A hundred equal bytes arrive as a complete download, so the failure comes from the contents,
    // not from the transfer.
    arrive(Bytes(100, 7));
    keep_at(51.0);
    // Keeping and watching fail one after the other, and each tells the player, in that order.
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].second, "The recording of match 42 could not be kept on this PC.");
    // rfind from position 0 tests only how the text begins, so the detail after it may change
    // freely.
    EXPECT_EQ(toasts[1].second.rfind("That recording cannot be read", 0), 0u) << toasts[1].second;
    EXPECT_FALSE(app.session.replay_active);
    EXPECT_EQ(app.screen, tln::Screen::recordings);
}

TEST_F(Kept, AKeptRowIsNotPlayedDuringAMatchNorWhenItsFileIsGoneOrTooLarge)
{
    const std::string file = folder + "/1000_42.replay";
    enum Change { none, removed, grown };
    struct Case {
        tln::Screen screen;
        Change change;
        std::string toast;
        // Whether the listing must be read again afterwards. A failed read proves the row out of
        // date; being in a match says nothing about the file.
        bool stale;
    };
    const Case cases[] = {
        {tln::Screen::result, none, "Leave the match first.", false},
        {tln::Screen::loading, none, "Leave the match first.", false},
        {tln::Screen::recordings, removed, "That recording could not be read from this PC.", true},
        // Its header still lists it; the whole file is past what the reader holds.
        {tln::Screen::recordings, grown, "That recording could not be read from this PC.", true},
    };
    for (const Case& c : cases) {
        put("1000_42.replay", recording(scratch, 42, 1000, "This PC"));
        if (c.change == grown) {
            // Growing the file with truncate adds zero bytes after the real ones, so the header
            // still reads well while the size is one byte over the limit.
            ASSERT_EQ(truncate(file.c_str(), off_t(tln::recording_load_max) + 1), 0);
        }
        kept_recordings() = {};
        toasts.clear();
        // The listing must come before the removal: the row then stays in the cached rows, and
        // only playing it finds the file gone.
        ASSERT_EQ(tln::list_kept_recordings(app.session).size(), 1u);
        if (c.change == removed) std::filesystem::remove(file);
        app.screen = c.screen;
        // True even though nothing plays: the row was found and the toast has given the reason.
        // False would mean, as for match 41 above, that there was no such row.
        EXPECT_TRUE(tln::play_kept_recording(app, 42));
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].second, c.toast);
        EXPECT_EQ(kept_recordings().stale, c.stale);
        EXPECT_EQ(app.screen, c.screen);
    }
}

} // namespace
