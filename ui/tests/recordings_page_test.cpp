// The recordings page: its rows and details as texts and colours, and the
// page itself on the Corvane fixture's "PageReplay" with a joined session:
// asking once per opening, picking rows, the memo kept and discarded,
// deleting this PC's copy, watching, the download's bar and Back.
#include "ui/menus/recordings/recordings.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>

#include "eng/files.h"
#include "game/proto/content.h"
#include "game/proto/match_world.h"
#include "game/rules/modes.h"
#include "game/rules/recording.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/text.h"
#include "ui/kit/toasts.h"
#include "ui/tests/menu_page_rig.h"
#include "ui/tests/recording_files.h"

namespace {

using tln::KeptRecording;
using tln::kept_recordings;
using tln::Screen;
using Bytes = std::vector<uint8_t>;

// Packed as ImGui's default colours are, alpha in the top byte, then blue, green and red:
// 0xff5468ec is red 0xec, green 0x68, blue 0x54.
constexpr uint32_t dim = 0xff848c8c;
constexpr uint32_t soft = 0xffc2c8c8;
constexpr uint32_t light = 0xffe8ecec;
constexpr uint32_t red = 0xff5468ec;
constexpr uint32_t green = 0xff5ad66e;

// Central Europe, in summer time in July.
struct LocalZone {
    // The previous TZ. `had` tells a variable that was unset from one set to an empty string, so
    // the destructor can put back either state.
    std::string old;
    bool had = false;
    LocalZone()
    {
        if (const char* z = getenv("TZ")) had = true, old = z;
        // POSIX zone rule, where the sign runs west: CET-1 is one hour ahead of UTC. Summer time
        // starts on the last Sunday of March and ends on the last Sunday of October at 03:00. The
        // rule is spelled out, so the dates expected below don't depend on the zone of the machine
        // running the tests.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // Makes the C library read TZ again; the destructor does the same after restoring it, so
        // later tests see the old zone.
        tzset();
    }
    ~LocalZone()
    {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

// A row with fixed texts and only the varied fields as arguments. No path or size is set here:
// tests that want a copy on this PC fill those in. The default outcome 3 is one that shows as "-"
// instead of a result.
KeptRecording row(uint32_t match, uint64_t start, bool on_server, uint8_t outcome = 3,
                  uint8_t team = 2)
{
    KeptRecording r;
    r.match = match;
    r.start = start;
    r.server = "This PC";
    // A name with no entry among the known maps, so the expected text is the raw name and not a
    // display title.
    r.map = "no_such_map";
    r.mode = 0;
    r.soldiers = 8;
    r.on_server = on_server;
    r.outcome = outcome;
    r.team = team;
    return r;
}

TEST(RecordingRows, CellsAndColoursByWhereTheMatchIsKept)
{
    LocalZone zone;
    tln::App app;
    struct Case {
        KeptRecording in;
        const char* date;
        const char* result;
        uint32_t colour;
    };
    // Nothing counts in Training, whatever outcome a server sends for it.
    const auto training = [](KeptRecording r) {
        // Works on its own copy of the row, so only the mode differs from what row() made.
        r.mode = tln::training_mode;
        return r;
    };
    // The two start times cover both halves of the zone rule: 1782907500 is 12:05 UTC in July,
    // shown as 14:05 (two hours ahead), and 1768519800 is 23:30 UTC on 15 January, shown as 00:30
    // on the 16th (one hour ahead). A start of 0 gives "-". A row that is not on the server reads
    // "Saved" whatever its outcome or mode, and an unknown outcome such as 200 reads "-". Match
    // 4294967295 is the largest 32-bit number and must print unsigned.
    const std::vector<Case> cases = {
        {row(1, 1782907500, true, 0), "2026-07-01 14:05", "Lost", red},
        {row(2, 1768519800, true, 1), "2026-01-16 00:30", "Won", green},
        {row(3, 1768519800, true, 2), "2026-01-16 00:30", "Draw", soft},
        {training(row(9, 1768519800, true, 0)), "2026-01-16 00:30", "-", soft},
        {training(row(10, 1768519800, true, 1)), "2026-01-16 00:30", "-", soft},
        {training(row(11, 1768519800, true, 2)), "2026-01-16 00:30", "-", soft},
        {training(row(12, 1768519800, false, 1)), "2026-01-16 00:30", "Saved", dim},
        {row(4, 0, true, 3), "-", "-", soft},
        {row(5, 0, true, 200), "-", "-", soft},
        {row(4294967295u, 1782907500, false, 1), "2026-07-01 14:05", "Saved", dim},
    };
    std::vector<KeptRecording> in;
    for (const Case& c : cases) in.push_back(c.in);
    const std::vector<tln::ui::ListRow> rows = tln::recording_list_rows(app, in);
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.in.match);
        const tln::ui::ListRow& r = rows[i];
        EXPECT_EQ(r.id, int(i)); // its place: two rows may carry one number
        ASSERT_EQ(r.cells.size(), 6u);
        EXPECT_EQ(r.cells[0].text, std::to_string(c.in.match));
        EXPECT_EQ(r.cells[1].text, c.date);
        EXPECT_EQ(r.cells[2].text, c.in.mode == tln::training_mode ? "Training" : "Team Battle");
        EXPECT_EQ(r.cells[3].text, "8");
        EXPECT_EQ(r.cells[4].text, "no_such_map"); // a map nobody knows keeps its name
        EXPECT_EQ(r.cells[5].text, c.result);
        EXPECT_EQ(r.cells[5].colour, c.colour);
        // The first five cells keep their colours in every case; only the result cell, the sixth,
        // takes its colour from the case.
        const uint32_t colours[] = {dim, soft, light, soft, light};
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(r.cells[k].colour, colours[k]) << k;
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(r.cells[k].align, 1) << k;
            // Bold falls on the mode (cell 2) and the result (cell 5).
            EXPECT_EQ(r.cells[k].bold, k == 2 || k == 5) << k;
        }
    }
}

TEST(RecordingRows, DetailsSayWhereTheMatchIsKept)
{
    LocalZone zone;
    tln::App app;
    KeptRecording both = row(42, 1782907500, true, 1, 1);
    both.path = "/x/1782907500_42.replay";
    // 5220 bytes, expected as "5 KB": the odd 100 bytes don't show.
    both.size = 5 * 1024 + 100;
    // The row with its gaps: an empty server name shows as "?", a start of 0 as "-", and a size of
    // 0 still counts as kept because the path is set.
    KeptRecording here = row(7, 0, false);
    here.server = "";
    here.path = "/x/0_7.replay";
    here.size = 0;
    // On the server with no path, which is what makes the last line say "not yet".
    const KeptRecording gone = row(8, 1782907500, true);
    struct Case {
        KeptRecording in;
        const char* text;
    };
    const Case cases[] = {
        {both, "Match #42 on This PC\n2026-07-01 14:05\nno_such_map\nOn the server: kept\n"
               "On this PC: kept, 5 KB"},
        {here, "Match #7 on ?\n-\nno_such_map\nOn the server: no longer kept\n"
               "On this PC: kept, 0 KB"},
        {gone, "Match #8 on This PC\n2026-07-01 14:05\nno_such_map\nOn the server: kept\n"
               "On this PC: not yet (Play keeps it)"},
    };
    for (const Case& c : cases) EXPECT_EQ(tln::recording_details(app, c.in), c.text);
}

TEST(RecordingsPageBare, NothingIsAskedWhileNotJoined)
{
    tln::App app;
    tln::recordings_page(app);
    // The page sends its request while this flag is false. Were it set before a session is joined,
    // the list would not be asked for after joining.
    EXPECT_FALSE(app.ui->server_recordings_asked);
}


// An entry of the server's list. Number and start time together tell whether it is the same match
// as a kept file, so tests vary just these two; the 8 players are what the details later count.
tln::proto::ReplayEntry server_entry(uint32_t match, uint64_t started)
{
    tln::proto::ReplayEntry e;
    e.match = match;
    e.started = started;
    e.map = "shanghai";
    e.seconds = 300;
    e.players = 8;
    e.bytes = 5000;
    e.outcome = 1;
    return e;
}

// Classic points of the fixture's "PageReplay".
constexpr float list_x = 100;
// The y to click for row i, counted from 0: rows are 21 apart and the last 10 lands near the
// middle of one. Row 0 gives 153, row 1 gives 174.
float row_y(int i) { return 120 + 23 + 21.0f * i + 10; }
constexpr float watch_x = 770, watch_y = 615;
constexpr float delete_x = 920, delete_y = 615;
constexpr float again_x = 770, again_y = 580;
constexpr float memo_x = 920, memo_y = 580;
constexpr float back_x = 80, back_y = 715;

// Drives the page by clicks and keys over drawn frames. The server's side is played by hand: tests
// write its answers straight into app.session and read the page's requests from link.received.
// What is kept on this PC lives in the global kept_recordings() and in real files, so both are set
// up afresh for each test.
struct RecordingsPage : menutest::MenuPageRig {
    // `folder` is where the game looks for kept recordings; `scratch` lies beside it, so the files
    // made while building test bytes are not picked up by a rescan.
    std::string folder, scratch, old_settings;
    std::vector<std::pair<int, std::string>> toasts;

    void SetUp() override
    {
        MenuPageRig::SetUp();
        // Read before set_path replaces it, as TearDown restores this value.
        old_settings = tln::Settings::path();
        // Moves the settings into the rig's temporary folder, and with them the replays folder
        // next to the settings file, so no real recordings or memos are touched.
        tln::Settings::set_path(temp.path + "/settings.cfg");
        folder = temp.path + "/replays";
        scratch = temp.path + "/scratch";
        std::filesystem::create_directories(scratch);
        // The kept list is global and outlives a fixture, so it is emptied before and after each
        // test.
        kept_recordings() = {};
        // The sink captures `this`; TearDown has to remove it before the fixture is destroyed.
        tln::ui::set_toast_sink(
            [this](int kind, const std::string& text) { toasts.emplace_back(kind, text); });
        app.session.server_name = "This PC";
        app.screen = Screen::recordings;
        draw = [this] { tln::recordings_page(app); };
    }
    // Undoes SetUp in reverse order, the base class last.
    void TearDown() override
    {
        tln::ui::set_toast_sink(nullptr);
        kept_recordings() = {};
        tln::Settings::set_path(old_settings);
        MenuPageRig::TearDown();
    }
    // Puts a complete recording into the kept folder and has the game find it. Returns void
    // because the ASSERT macros need that.
    void keep_file(uint32_t match, int64_t started)
    {
        std::filesystem::create_directories(folder);
        // Made with 0 players: tests using this helper look at the number, start and file, not at
        // the soldiers.
        const Bytes bytes = menutest::recording(scratch, match, started, "This PC", "shanghai", 0);
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(eng::fs::write_file_atomic(file_of(match, started), bytes.data(), bytes.size()));
        // The page lists what the last scan found, so a file written without this call would not
        // show up.
        tln::rescan_kept_recordings();
    }
    // The start time comes first, then the number: match 10 started at 1000 is "1000_10.replay".
    std::string file_of(uint32_t match, int64_t started)
    {
        return folder + "/" + std::to_string(started) + "_" + std::to_string(match) + ".replay";
    }
    // The requests of that kind the server took since the last call.
    std::vector<uint32_t> asked(tln::proto::RequestOp op)
    {
        // Runs ten frames first, so that a click just made has time to become a message on the
        // link.
        run(10);
        std::vector<uint32_t> out;
        for (const Bytes& m : link.received) {
            tln::proto::Request r;
            if (tln::proto::decode_request(m, r) && r.op == uint8_t(op)) out.push_back(r.match);
        }
        // Drops messages of every kind, not only those of `op`. Tests also call this just to
        // discard the request made on opening, so that the next count starts from nothing.
        link.received.clear();
        return out;
    }
    // The match number of the row the page has selected, 0 none.
    uint32_t picked_match()
    {
        // The selection is held as a string naming a row, not as a position, so it is matched
        // against a fresh list. With two rows of one number this can't tell which is picked; the
        // tests for that case compare paths.
        for (const KeptRecording& r : tln::list_kept_recordings(app.session))
            if (tln::names_recording_row(r, app.ui->recordings_selected)) return r.match;
        return 0;
    }
    // The server's list as the session holds it once it answered.
    void listed(std::vector<tln::proto::ReplayEntry> entries) { app.session.replay_list = entries; }
    std::string memo_file()
    {
        // Reads at most 1 MiB. A file that is missing or can't be read gives "".
        return eng::fs::read_text_bounded(folder + "/memos.cfg", 1 << 20).value_or("");
    }
    // The right edge (classic x) of what the last frame drew in that colour;
    // -1 when nothing was.
    float right_edge(uint32_t colour)
    {
        float right = -1;
        const ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l)
            for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
                if ((v.col & 0xffffffu) == (colour & 0xffffffu) && (v.col >> 24) != 0)
                    right = std::max(right, v.pos.x);
        if (right < 0) return -1;
        // Two known points give the scale back from screen to classic units. With 0 at screen x 50
        // and 1000 at 2050, a vertex at 1050 is classic 500.
        const ImVec2 origin = tln::ui::classic_to_screen(0, 0);
        const ImVec2 unit = tln::ui::classic_to_screen(1000, 0);
        return (right - origin.x) * 1000 / (unit.x - origin.x);
    }
};

TEST_F(RecordingsPage, AsksOncePerOpeningAndAgainOnlyWhenTold)
{
    run(5);
    EXPECT_EQ(asked(tln::proto::RequestOp::recordings).size(), 1u);
    run(20);
    EXPECT_TRUE(asked(tln::proto::RequestOp::recordings).empty());
    // Clearing the flag is all it takes for the page to ask anew on its next frame.
    app.ui->server_recordings_asked = false; // the common bar opened it again
    EXPECT_EQ(asked(tln::proto::RequestOp::recordings).size(), 1u);
    click_at(again_x, again_y);
    EXPECT_EQ(asked(tln::proto::RequestOp::recordings).size(), 1u);
}

TEST_F(RecordingsPage, ARowPickedShowsItsDetailsAndTheMemoIsKeptCleaned)
{
    // Newest first, as the page orders them: match 11 is row 0 and match 10 is row 1.
    listed({server_entry(11, 2000), server_entry(10, 1000)});
    run(3);
    click_at(list_x, row_y(1));
    EXPECT_EQ(picked_match(), 10u);
    click_at(memo_x, memo_y);
    ASSERT_TRUE(app.ui->memo_editing);
    click_at(800, 500); // into the field
    type("  a # note // here  ");
    key(ImGuiKey_Enter);
    EXPECT_FALSE(app.ui->memo_editing);
    // A memo's key is server, number and start, so the same number on another server or at another
    // time has its own memo. Blanks at both ends are trimmed, while "#" and "//" inside must
    // survive.
    EXPECT_EQ(kept_recordings().memos["This PC#10@1000"], "a # note // here");
    // The quotes in the file keep "#" and "//" part of the text.
    EXPECT_NE(memo_file().find("text = \"a # note // here\""), std::string::npos) << memo_file();

    // Another row clicked while writing drops the edit unsaved.
    click_at(memo_x, memo_y);
    click_at(800, 500);
    type(" more");
    click_at(list_x, row_y(0));
    EXPECT_EQ(picked_match(), 11u);
    EXPECT_FALSE(app.ui->memo_editing);
    EXPECT_EQ(kept_recordings().memos["This PC#10@1000"], "a # note // here");

    // A memo of blanks only is no memo: its section leaves the file.
    click_at(list_x, row_y(1));
    click_at(memo_x, memo_y);
    // Set directly, since typing would add to the memo already in the field.
    app.ui->memo_text = "     ";
    click_at(memo_x, memo_y); // Keep the memo
    EXPECT_FALSE(app.ui->memo_editing);
    EXPECT_EQ(kept_recordings().memos["This PC#10@1000"], "");
    EXPECT_EQ(memo_file().find("[memo]"), std::string::npos) << memo_file();
}

TEST_F(RecordingsPage, TheDetailsCountOneSoldierOrManySoldiers)
{
    tln::proto::ReplayEntry alone = server_entry(11, 2000), eight = server_entry(10, 1000);
    alone.players = 1;
    listed({alone, eight});
    run(3);
    // Rows 0 and 1 are matches 11 and 10, the order of the list above.
    const struct {
        int row;
        const char* text;
    } cases[] = {{0, "1 soldier"}, {1, "8 soldiers"}};
    for (const auto& c : cases) {
        click_at(list_x, row_y(c.row));
        std::vector<tln::ui::DrawnText> texts;
        // The recorder writes into this local vector, so it is switched off before the vector goes
        // out of scope. Only one frame is recorded, otherwise each text would be counted once per
        // frame.
        tln::ui::record_drawn_texts(&texts);
        run(1);
        tln::ui::record_drawn_texts(nullptr);
        std::vector<std::string> counts;
        for (const tln::ui::DrawnText& t : texts)
            if (t.text.find("soldier") != std::string::npos) counts.push_back(t.text);
        EXPECT_EQ(counts, std::vector<std::string>{c.text}) << c.row;
    }
}

TEST_F(RecordingsPage, TenKilobytesTypedIntoAMemoKeepTwoHundredPrintableBytes)
{
    listed({server_entry(10, 1000)});
    run(3);
    click_at(list_x, row_y(0));
    click_at(memo_x, memo_y);
    click_at(800, 500);
    // Each repeat is 11 bytes with a tab and a DEL in it; 931 repeats make 10241 bytes. The space
    // after \x7f also ends the hex escape.
    std::string paste;
    while (paste.size() < 10240) paste += "note\tline\x7f ";
    type(paste.c_str()); // as a paste arrives: all in one frame
    EXPECT_FALSE(app.ui->memo_text.empty());
    // While a memo is being edited the same button saves it.
    click_at(memo_x, memo_y);
    const std::string memo = kept_recordings().memos["This PC#10@1000"];
    ASSERT_FALSE(memo.empty());
    EXPECT_LE(memo.size(), 200u);
    // Printable ASCII only: the tab, the DEL and any byte above 127 fail this test.
    EXPECT_TRUE(std::all_of(memo.begin(), memo.end(), [](char c) { return c >= 32 && c < 127; }))
        << memo;
}

TEST_F(RecordingsPage, DeletingThisPcsCopyKeepsTheServersRowAndDropsALocalOne)
{
    keep_file(10, 1000); // the server's too
    keep_file(12, 3000); // only here
    listed({server_entry(10, 1000)});
    run(3);
    // Newest first: 12 (here only), then 10.
    click_at(list_x, row_y(1));
    ASSERT_EQ(picked_match(), 10u);
    click_at(delete_x, delete_y);
    EXPECT_FALSE(std::filesystem::exists(file_of(10, 1000)));
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), std::make_pair(int(tln::ui::ToastInfo),
                                            std::string("This PC's copy of match 10 is deleted.")));
    std::vector<KeptRecording> rows = tln::list_kept_recordings(app.session);
    // Match 10 stays because the server still lists it; it has only lost its path, which is what
    // Delete goes by.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[1].on_server);
    EXPECT_TRUE(rows[1].path.empty());

    // Nothing on this PC any more: the button does nothing.
    toasts.clear();
    click_at(delete_x, delete_y);
    EXPECT_TRUE(toasts.empty());

    click_at(list_x, row_y(0));
    click_at(delete_x, delete_y);
    EXPECT_FALSE(std::filesystem::exists(file_of(12, 3000)));
    rows = tln::list_kept_recordings(app.session);
    // Match 12 was known from its file alone, so its row goes with the file and match 10 moves up
    // to row 0.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].match, 10u);
}

// Two rows of match 7 kept here under two names, from two servers, with or
// without the server's own row of it: the row picked is the one whose
// details show, that plays and whose file is deleted, never the other.
TEST_F(RecordingsPage, EachOfTwoRowsOfOneNumberIsShownPlayedAndDeletedAsPicked)
{
    struct File {
        std::string name, server, map;
        int players;
    };
    // Same number and start, different server, map and player count, so each check below can tell
    // which of the two was used.
    const File files[] = {{"5000_7.replay", "This PC", "shanghai", 2},
                          {"5000_7_2.replay", "Elsewhere", "crossroad", 3}};
    for (bool listed_too : {false, true}) {
        for (size_t pick = 0; pick < 2; ++pick) {
            SCOPED_TRACE(std::string(listed_too ? "the server lists it, " : "kept here only, ") +
                         files[pick].name);
            // Files are written again on every pass, since the pass before deleted one and then
            // removed the folder.
            std::filesystem::create_directories(folder);
            for (const File& f : files) {
                const Bytes bytes = menutest::recording(scratch, 7, 5000, f.server, f.map, f.players);
                ASSERT_FALSE(bytes.empty());
                ASSERT_TRUE(
                    eng::fs::write_file_atomic(folder + "/" + f.name, bytes.data(), bytes.size()));
            }
            tln::rescan_kept_recordings();
            if (listed_too)
                listed({server_entry(7, 5000)}); // 8 players, on "This PC"
            else
                app.session.replay_list.reset();
            // The page object lives through all four passes; a selection left from the last one
            // would name a file that exists again.
            app.ui->recordings_selected.clear();
            run(3);
            const std::vector<KeptRecording> rows = tln::list_kept_recordings(app.session);
            ASSERT_EQ(rows.size(), 2u);
            // Ties row `pick` to files[pick], which the clicks and the expected values below rely
            // on.
            ASSERT_EQ(rows[pick].path, folder + "/" + files[pick].name);

            click_at(list_x, row_y(int(pick)));
            std::vector<tln::ui::DrawnText> texts;
            tln::ui::record_drawn_texts(&texts);
            run(1);
            tln::ui::record_drawn_texts(nullptr);
            // The server's entry joins the file from "This PC" and its 8 players win over the
            // file's 2. The file from "Elsewhere" stays a row of its own with 3.
            const int soldiers = listed_too && pick == 0 ? 8 : files[pick].players;
            const std::string count = std::to_string(soldiers) + " soldiers";
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const tln::ui::DrawnText& t) { return t.text == count; }))
                << count;

            click_at(watch_x, watch_y);
            ASSERT_TRUE(app.replay);
            EXPECT_EQ(app.replay->map, files[pick].map);
            // Back to the list by hand, with the selection still in place: the Delete below acts
            // on the row picked before watching.
            app.leave_replay();
            app.screen = Screen::recordings;
            run(2);

            click_at(delete_x, delete_y);
            EXPECT_FALSE(std::filesystem::exists(folder + "/" + files[pick].name));
            EXPECT_TRUE(std::filesystem::exists(folder + "/" + files[1 - pick].name));
            std::filesystem::remove_all(folder);
        }
    }
}

// Another server's match 3 beside the player's kept match 3: two rows, the
// server's with no file of this PC's, so its Delete takes nothing; the
// kept row deleted leaves no selection for the next file of that name.
TEST_F(RecordingsPage, AKeptMatchIsNeverTakenForAnotherServersOfTheSameNumber)
{
    keep_file(3, 1000);
    // Number and server name are the same as the kept file's, and only the start differs, 2000
    // against 1000. That alone must keep the rows apart.
    listed({server_entry(3, 2000)});
    run(3);
    const std::vector<KeptRecording> rows = tln::list_kept_recordings(app.session);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_TRUE(rows[0].on_server);
    EXPECT_TRUE(rows[0].path.empty());
    EXPECT_EQ(rows[1].path, file_of(3, 1000));

    click_at(list_x, row_y(0));
    click_at(delete_x, delete_y);
    EXPECT_TRUE(std::filesystem::exists(file_of(3, 1000)));
    click_at(watch_x, watch_y);
    EXPECT_FALSE(app.replay); // asked of the server, not played from the file
    EXPECT_EQ(asked(tln::proto::RequestOp::recording), std::vector<uint32_t>{3});
    // No answer will come to this request, so its state is cleared by hand; while it is pending
    // the page holds its buttons.
    app.session.replay_active = false;
    kept_recordings().request_pending = false;

    click_at(list_x, row_y(1));
    click_at(delete_x, delete_y);
    EXPECT_FALSE(std::filesystem::exists(file_of(3, 1000)));
    EXPECT_TRUE(app.ui->recordings_selected.empty());
    keep_file(3, 1000); // kept again under the same name
    run(2);
    // Had the old selection stayed, the new file of the same name would now be picked and this
    // would be 3.
    EXPECT_EQ(picked_match(), 0u);
}

// With nothing picked the memo has nothing to be on and says so; Ask again
// tells what it did and, once the server answers, what it keeps.
TEST_F(RecordingsPage, NothingPickedLeavesTheMemoOffAndAskAgainIsTold)
{
    listed({server_entry(11, 2000), server_entry(10, 1000)});
    run(3);
    ASSERT_TRUE(app.ui->recordings_selected.empty());
    std::vector<tln::ui::DrawnText> texts;
    tln::ui::record_drawn_texts(&texts);
    run(1);
    tln::ui::record_drawn_texts(nullptr);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const tln::ui::DrawnText& t) {
        return t.text == "Pick a recording to see it and write a memo.";
    }));
    click_at(memo_x, memo_y);
    EXPECT_FALSE(app.ui->memo_editing);

    // Takes away the request made on opening, so the count below is that of the button alone.
    asked(tln::proto::RequestOp::recordings);
    toasts.clear();
    click_at(again_x, again_y);
    EXPECT_EQ(asked(tln::proto::RequestOp::recordings).size(), 1u);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].second, "Asking the server for your recordings...");
    // The same two, as the server answers them.
    app.session.replay_list_time = app.session.now + 1.0;
    run(2);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1].second, "The server keeps 2 of your recordings.");
    run(3);
    // The answer is told once, not on each frame that follows.
    EXPECT_EQ(toasts.size(), 2u);
}

TEST_F(RecordingsPage, WatchingAServerRowFetchesItWithItsBarAndHoldsTheButtons)
{
    listed({server_entry(10, 1000)});
    run(3);
    asked(tln::proto::RequestOp::recordings);
    click_at(watch_x, watch_y); // nothing selected yet
    EXPECT_TRUE(asked(tln::proto::RequestOp::recording).empty());
    // With the last argument true the click on the row starts watching by itself, without the
    // Watch button.
    click_at(list_x, row_y(0), true);
    EXPECT_EQ(asked(tln::proto::RequestOp::recording), std::vector<uint32_t>{10});
    ASSERT_TRUE(kept_recordings().request_pending);
    EXPECT_TRUE(kept_recordings().request_watch);

    // While it comes, neither watching nor asking again is taken.
    click_at(watch_x, watch_y);
    click_at(again_x, again_y);
    EXPECT_TRUE(asked(tln::proto::RequestOp::recording).empty());
    EXPECT_TRUE(asked(tln::proto::RequestOp::recordings).empty());

    tln::Session& s = app.session;
    struct Case {
        uint32_t total, received;
        float right; // of the green fill, -1 none
    };
    // The bar runs from classic x 682 to 997, 315 wide. 250 of 1000 bytes fill a quarter, up to
    // 760.75; a total of 0, before the size is known, draws the track with no fill.
    const Case cases[] = {{0, 0, -1}, {1000, 250, 682 + 315 * 0.25f}, {1000, 1000, 997}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        s.replay_total = c.total;
        s.replay_received = c.received;
        run(2);
        EXPECT_GE(right_edge(0xff121414), 996.0f); // the track
        const float right = right_edge(0xff50d296);
        if (c.right < 0)
            EXPECT_LT(right, 0);
        else
            EXPECT_NEAR(right, c.right, 1.5f);
    }
}

TEST_F(RecordingsPage, NothingIsWatchedFromTheResultScreen)
{
    keep_file(12, 3000);
    run(3);
    click_at(list_x, row_y(0));
    ASSERT_EQ(picked_match(), 12u);
    // The page is still drawn here, because `draw` calls it whatever the screen is. The clicks do
    // reach it, and the kept file would otherwise play at once.
    app.screen = Screen::result;
    click_at(watch_x, watch_y);
    click_at(list_x, row_y(0), true);
    EXPECT_EQ(app.screen, Screen::result);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(RecordingsPage, BackGoesWhereThePageWasOpenedFromButNeverToTheShopOrItself)
{
    // Pairs of the screen the page was opened from and the one Back must lead to. The shop and the
    // page itself fall back to the channels.
    const std::pair<Screen, Screen> cases[] = {{Screen::lobby, Screen::lobby},
                                               {Screen::room, Screen::room},
                                               {Screen::shop, Screen::channels},
                                               {Screen::recordings, Screen::channels}};
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(int(from));
        app.screen = Screen::recordings;
        app.ui->back_screen = from;
        // Left open on purpose: Back must also end an unfinished memo, or the page would open next
        // time in the middle of editing.
        app.ui->memo_editing = true;
        run(2);
        click_at(back_x, back_y);
        EXPECT_EQ(app.screen, to);
        EXPECT_FALSE(app.ui->memo_editing);
    }
}

} // namespace
