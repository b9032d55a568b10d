// The clans window outside a clan, driven by real clicks: the directory
// asked every 5 s and on Refresh, the join button's label, help and
// request, the application banner, the founding form's name rule, pieces,
// picture tiles, Surprise me and emblem buttons, and founding refused,
// unanswered or answered.
#include <string>
#include <vector>

#include "client/ui_state.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "ui/tests/clans_rig.h"

namespace {

using menutest::ClansWindow;
using menutest::directory_entry;
using menutest::ops_of;
using Strings = std::vector<std::string>;

constexpr float join_x = 225, refresh_x = 346, bottom_y = 646;
constexpr float confirm_x = 470, cancel_x = 553;
constexpr float name_x = 558, name_y = 481;

struct ClanFinding : ClansWindow {
    void SetUp() override
    {
        ClansWindow::SetUp();
        // An empty state: the player is in no clan and has asked none.
        app.session.clan = tln::proto::ClanState{};
    }
    // Held as given: the stand-in is not asked for its own.
    void directory(std::vector<tln::ClanSummary> clans)
    {
        // The time of the last request is put far ahead of the clock, so the five seconds never
        // run out and the list given here is not replaced.
        app.ui->clans_browsed = 1e12;
        app.session.clan_directory.emplace();
        app.session.clan_directory->clans = std::move(clans);
    }
    void founding()
    {
        app.ui->clans_tab = 4;
        open();
    }
    // Corvane's fixture data: 2 backgrounds, 1 frame and 3 symbols.
    engtest::TempFolder temp{"clan-founding"};
    void with_pictures()
    {
        const std::string folder = temp.path + "/corvane";
        // A failed ASSERT in a helper ends only the helper; the test that called it goes on.
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(app.data.set_root(folder));
        app.clan_marks.load(app.data);
        // Shows that the pictures really were loaded: row 1, the frames, has its single one.
        ASSERT_EQ(app.clan_marks.count(1), 1);
    }
};

TEST_F(ClanFinding, TheDirectoryIsAskedEveryFiveSecondsAndOnRefresh)
{
    app.ui->clans_tab = 3;
    open();
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/clans"), 1u);
    for (int i = 0; i < 240; ++i) step(); // 4 s
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/clans"), 1u);
    // 310 frames by now, at 60 a second about 5.2 s, so the second request is due.
    for (int i = 0; i < 70; ++i) step();
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/clans"), 2u);
    // The button does not wait for the five seconds: the next request comes after a few frames.
    press(refresh_x, bottom_y);
    step(); // the list, drawn before the button, asks on the next frame
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/clans"), 3u);

    // The founding page shows no list, and asks for none.
    app.ui->clans_tab = 4;
    // Over six seconds, long enough for the list to have asked again if it were shown.
    for (int i = 0; i < 400; ++i) step();
    link.settle(app);
    EXPECT_EQ(link.standin.count("/v1/clans"), 3u);
}

TEST_F(ClanFinding, TheJoinButtonFollowsThePickAndTheApplication)
{
    struct Case {
        const char* what;
        tln::ClanSummary clan;
        bool pick;
        const char* applied;
        const char* help;
        Strings sent;
    };
    // A clan of 60 members is full. Being full is told before having asked already, as the last
    // case shows. A closed clan takes the same request as an open one, and the button without a
    // usable pick sends nothing even when pressed.
    const std::vector<Case> cases = {
        {"nothing picked", directory_entry("Wolves", true), false, "", "Pick a clan first", {}},
        {"an open clan", directory_entry("Wolves", true), true, "", "", {"apply::Wolves"}},
        {"a closed clan", directory_entry("Wolves", false), true, "", "", {"apply::Wolves"}},
        {"a closed clan asked already", directory_entry("Wolves", false), true, "Wolves",
         "You asked already: its officers will answer", {}},
        {"a full clan", directory_entry("Wolves", true, 60), true, "", "That clan is full", {}},
        {"a full clan asked already", directory_entry("Wolves", false, 61), true, "Wolves",
         "That clan is full", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wolves stands in the second row, so a pick that fell on the first one would be noticed.
        directory({directory_entry("Bears", true), c.clan});
        app.session.clan->applied = c.applied;
        app.ui->clans_list_pick.clear();
        app.ui->clans_tab = 3;
        open();
        // The banner moves the list down by 36.
        const float list_shift = *c.applied ? 36.0f : 0.0f;
        if (c.pick) press(400, ClansWindow::directory_y(1) + list_shift);
        EXPECT_EQ(app.ui->clans_list_pick, c.pick ? "Wolves" : "");
        EXPECT_EQ(help_at(join_x, bottom_y), c.help);
        // Empties what was sent so far, so that the next call returns only what the press on the
        // button caused.
        sent();
        press(join_x, bottom_y);
        EXPECT_EQ(ops_of(sent()), c.sent);
    }
}

TEST_F(ClanFinding, TakingTheApplicationBackAsksTheServiceAndTheBannerFollowsTheState)
{
    directory({directory_entry("Wolves", false)});
    app.session.clan->applied = "Wolves";
    app.ui->clans_tab = 3;
    open();
    EXPECT_EQ(help_at(806, 178), "Withdraw your application");
    sent();
    press(806, 178);
    EXPECT_EQ(ops_of(sent()), Strings{"cancel_apply::"});
    // Until the state says otherwise the banner stays and the list below it.
    press(400, ClansWindow::directory_y(0) + 36);
    EXPECT_EQ(app.ui->clans_list_pick, "Wolves");
    // Taken out of the state by hand, in place of an answer from the service. Only this may remove
    // the banner, not the press itself.
    app.session.clan->applied.clear();
    app.ui->clans_list_pick.clear();
    // The banner has to be gone from a drawn frame before the click, which now aims at the row
    // without the shift of 36.
    step();
    press(400, ClansWindow::directory_y(0));
    EXPECT_EQ(app.ui->clans_list_pick, "Wolves");
    EXPECT_EQ(help_at(806, 178), "");
}

TEST_F(ClanFinding, TheNameRuleGuardsFounding)
{
    struct Case {
        const char* typed;
        const char* error;
        const char* founds; // "" for nothing sent
    };
    // The empty name and the one of spaces give no error text, since nothing has been entered yet,
    // but they found nothing either. Spaces at the ends are trimmed, while two in a row inside the
    // name are refused.
    const std::vector<Case> cases = {
        {"A", "A clan name is 2 to 12 characters.", ""},
        // The field holds 12 characters: the 13th never reaches the rule.
        {"Abcdefghijklm", "A clan name is 2 to 12 characters.", "Abcdefghijkl"},
        {"Ab  cd", "Spaces go between words in a clan name.", ""},
        {"Ab!", "Use letters, digits, spaces, _ and - in a clan name.", ""},
        {" Wolf Pack ", "", "Wolf Pack"},
        {"a_b-1", "", "a_b-1"},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The rule is asked directly here, with all the characters typed; the window below is a
        // second check, with the field's own limit in between.
        const tln::FoundName name = tln::found_clan_name(c.typed);
        EXPECT_EQ(name.error, c.error);

        // The stand-in founds what it is asked: each case starts outside.
        app.session.clan = tln::proto::ClanState{};
        app.ui->found_name_text = c.typed;
        // The notice must be sent with its spaces as they are, unlike the name.
        app.ui->found_notice_text = "  Hello there ";
        founding();
        EXPECT_EQ(help_at(confirm_x, bottom_y), "Found the clan");
        sent();
        press(confirm_x, bottom_y);
        const std::vector<eng::json::Value> bodies = sent();
        if (*c.founds) {
            ASSERT_EQ(bodies.size(), 1u);
            EXPECT_EQ(bodies[0].find("op").as_string(), "create");
            EXPECT_EQ(bodies[0].find("name").as_string(), c.founds);
            EXPECT_EQ(bodies[0].find("text").as_string(), "  Hello there ");
            // Read back from the request, so that the mark on the form is seen to survive the way
            // through JSON with its pieces and its layers.
            const tln::ClanMark mark = tln::ClanMark::from_json(bodies[0].find("mark"));
            EXPECT_EQ(mark.background, app.ui->found_mark.background);
            EXPECT_EQ(mark.frame, app.ui->found_mark.frame);
            EXPECT_EQ(mark.symbol, app.ui->found_mark.symbol);
            EXPECT_EQ(mark.layers, app.ui->found_mark.layers);
        } else {
            EXPECT_TRUE(bodies.empty());
        }
    }
}

TEST_F(ClanFinding, EnterInTheNameFieldFoundsAsConfirmDoes)
{
    founding();
    // The click gives the field the keyboard; without it neither the letters nor Enter would reach
    // the form.
    press(name_x, name_y);
    type("Owls");
    key(ImGuiKey_Enter);
    const std::vector<eng::json::Value> bodies = sent();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].find("name").as_string(), "Owls");
    // The window stays open for the reply.
    EXPECT_TRUE(app.ui->clans_open);
    EXPECT_TRUE(drawn_window("Clan"));
}

TEST_F(ClanFinding, PictureTilesSetThePieceAndFramesAndSymbolsOfferNone)
{
    with_pictures();
    // Tiles of 44 with 4 gaps from (330, 184), ten a row.
    const auto tile_x = [](int i) { return 352.0f + 48.0f * float(i); };
    // The middle of a tile: 184 + 22 = 206, as 330 + 22 = 352 is across.
    const float tile_y = 206;
    struct Case {
        int piece;
        float radio_y;
        int tile;
        int want; // the piece's value after the click
    };
    // Backgrounds have no tile for none, so tile 1 is background 2. Frames and symbols start with
    // that tile, so there tile and value are equal. The order of the cases matters: the mark is
    // kept between them, and the click where a third background would be must leave the 1 set just
    // before.
    const std::vector<Case> cases = {
        {0, 347, 1, 2}, {0, 347, 0, 1}, {0, 347, 2, 1}, // no third background
        {1, 371, 1, 1}, {1, 371, 0, 0}, {2, 395, 3, 3}, {2, 395, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.piece << " tile " << c.tile);
        founding();
        press(168, c.radio_y);
        ASSERT_EQ(app.ui->clan_mark_part, c.piece);
        press(tile_x(c.tile), tile_y);
        const tln::ClanMark& m = app.ui->found_mark;
        const int value = c.piece == 0 ? m.background : c.piece == 1 ? m.frame : m.symbol;
        EXPECT_EQ(value, c.want);
    }
}

TEST_F(ClanFinding, SurpriseMeStaysWithinThePicturesAndDropsTheEmblem)
{
    struct Case {
        bool pictures;
        int backgrounds, frames, symbols;
    };
    // Without pictures the ranges shrink to one outcome: background 1, no frame and symbol 1. With
    // them the fixture's 2 backgrounds, 1 frame and 3 symbols are the limits.
    for (const Case& c : {Case{false, 0, 0, 0}, Case{true, 2, 1, 3}}) {
        SCOPED_TRACE(c.pictures);
        if (c.pictures) with_pictures();
        bool frame_seen[2] = {false, false};
        for (int i = 0; i < 12; ++i) {
            // Given a layer each time, because a mark with layers would hide the pieces that the
            // button has just picked.
            app.ui->found_mark.layers = {tln::EmblemLayer{}};
            founding();
            clock += 0.137 * i; // another millisecond seed each time
            press(233, 427);
            const tln::ClanMark& m = app.ui->found_mark;
            EXPECT_TRUE(m.layers.empty());
            EXPECT_GE(m.background, 1);
            EXPECT_LE(m.background, std::max(c.backgrounds, 1));
            EXPECT_LE(m.frame, c.frames);
            EXPECT_GE(m.symbol, 1);
            EXPECT_LE(m.symbol, std::max(c.symbols, 1));
            frame_seen[m.frame] = true;
        }
        // With one frame picture, "no frame" is among the outcomes too.
        if (c.frames) {
            EXPECT_TRUE(frame_seen[0] && frame_seen[1]);
        }
    }
}

TEST_F(ClanFinding, TheEmblemButtonsOpenTheMakerForTheFoundingAndGoBackToThePieces)
{
    app.ui->found_mark = tln::ClanMark{2, 1, 3, {}};
    founding();
    press(426, 427);
    ASSERT_TRUE(app.ui->emblem_open);
    EXPECT_FALSE(app.ui->emblem_for_clan);
    EXPECT_EQ(app.ui->emblem_work.background, 2);
    // The mark had no layers of its own, so the maker begins with the three of the starter emblem
    // while it keeps background 2.
    EXPECT_EQ(app.ui->emblem_work.layers.size(), 3u); // the starter
    step();
    // The clans window steps aside while the maker is open, and its popup must leave ImGui's stack
    // too. The open flag stays set, which is how the window comes back afterwards.
    EXPECT_FALSE(drawn_window("Clan"));
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0);
    EXPECT_TRUE(app.ui->clans_open);

    // The maker hands its layers back; "Use Corvane's" drops them.
    app.ui->emblem_open = false;
    app.ui->found_mark.layers = app.ui->emblem_work.layers;
    founding();
    EXPECT_TRUE(drawn_window("Clan"));
    EXPECT_EQ(help_at(699, 427), "Back to the pieces of Corvane's own mark builder");
    press(699, 427);
    EXPECT_TRUE(app.ui->found_mark.layers.empty());
    // Only the layers are dropped; the pieces chosen before the emblem are still there.
    EXPECT_EQ(app.ui->found_mark.background, 2);
}

TEST_F(ClanFinding, CancelClosesTheWindowAndKeepsTheForm)
{
    app.ui->found_name_text = "Owls";
    founding();
    press(cancel_x, bottom_y);
    EXPECT_FALSE(app.ui->clans_open);
    // The flag is cleared by the press, but the window disappears from the next frame drawn.
    step();
    EXPECT_FALSE(drawn_window("Clan"));
    EXPECT_EQ(app.ui->found_name_text, "Owls");
    EXPECT_EQ(app.ui->clans_tab, 4);
}

TEST_F(ClanFinding, AFoundingRefusedOrNeverAnsweredLeavesTheWindowOpen)
{
    struct Case {
        const char* what;
        tlntest::StandinFault fault;
    };
    // Two ways to fail: an answer with status 409 and an error in JSON, and a service that takes
    // the request and stays silent.
    tlntest::StandinFault refused;
    refused.status = 409;
    refused.body = R"({"error":"That name is taken.","code":"name_taken"})";
    refused.content_type = "application/json";
    tlntest::StandinFault silent;
    silent.silent = true;
    for (const Case& c : {Case{"refused", refused}, Case{"never answered", silent}}) {
        SCOPED_TRACE(c.what);
        link.standin.set_fault("/v1/clan", c.fault);
        app.ui->found_name_text = "Owls";
        founding();
        press(confirm_x, bottom_y);
        // Frames go on while the service is asked, up to 2 s.
        const double end = eng::now() + 2.0;
        // Runs at least 120 frames, so that a refusal has time to be handled. After that it goes
        // on only while the request has not arrived and the two seconds are not over.
        for (int i = 0; i < 120 || (link.standin.count("/v1/clan") == 0 && eng::now() < end); ++i) {
            link.step(app);
            step();
            eng::sleep_for(0.002);
        }
        // Exactly one: a founding that failed or has no answer yet must not be sent again by the
        // frames that follow.
        EXPECT_EQ(link.standin.count("/v1/clan"), 1u);
        EXPECT_TRUE(app.ui->clans_open);
        EXPECT_TRUE(drawn_window("Clan"));
        EXPECT_FALSE(app.session.clan->member);
        EXPECT_EQ(app.ui->clans_tab, 4);
        // The next case uses the same address. A fault left behind would decide its answer, and a
        // request left behind would make its count 2.
        link.standin.clear_faults();
        link.standin.clear_requests();
    }
}

TEST_F(ClanFinding, AnAnsweredFoundingShowsTheOwnClan)
{
    link.standin.route("POST", "/v1/clan", [](const tlntest::StandinRequest& r) {
        const eng::json::Value body = r.json();
        eng::json::Value doc;
        doc["ok"] = true;
        doc["text"] = "Founded.";
        eng::json::Value& state = doc["state"];
        state["member"] = true;
        // Taken from the request, so "Owls" in the session shows that the name went to the service
        // and came back.
        state["name"] = body.find("name").as_string();
        state["master"] = "Me";
        state["my_rank"] = 4;
        eng::json::Value me;
        me["name"] = "Me";
        me["rank"] = 4;
        // Made an array explicitly before the member is added to its items.
        state["members"] = eng::json::Value(eng::json::Kind::array);
        state["members"].items.push_back(me);
        return tlntest::StandinAnswer::json(200, doc);
    });
    app.ui->found_name_text = "Owls";
    founding();
    press(confirm_x, bottom_y);
    link.settle(app);
    step();
    ASSERT_TRUE(app.session.clan->member);
    EXPECT_EQ(app.session.clan->name, "Owls");
    step();
    EXPECT_TRUE(drawn_window("Clan"));
    // The founding page has no use inside a clan, so the window moves from tab 4 to tab 0 by
    // itself.
    EXPECT_EQ(app.ui->clans_tab, 0);
    EXPECT_EQ(help_at(235, 646),
              "Every member is let go and the clan is gone. To leave it standing, hand it over "
              "first (Members, Make Owner)");
}

TEST_F(ClanFinding, AThousandClansWithFullMarksDrawOnlyTheRowsShown)
{
    std::string layers;
    // 24 layers of 24 hex digits each, 576 characters in all.
    for (int i = 0; i < 24; ++i) layers += "ff6464c8c8000000ff00ff00";
    // A bad digit in the second layer ends the layers there.
    std::string bad = layers;
    // Position 30 lies in the second layer, which spans 24 to 47, so the first one is still whole
    // and is kept.
    bad[30] = 'z';
    eng::json::Value doc;
    doc["clans"] = eng::json::Value(eng::json::Kind::array);
    for (int i = 0; i < 1000; ++i) {
        eng::json::Value c;
        std::string name(1, 'C');
        name += std::to_string(i);
        c["name"] = name;
        // From 0 to 69 members, so full clans are among the rows too.
        c["members"] = i % 70;
        eng::json::Value mark;
        mark["background"] = 1;
        mark["emblem"] = i == 9 ? bad : layers; // the tenth clan keeps one layer
        c["mark"] = mark;
        doc["clans"].items.push_back(c);
    }
    app.session.clan_directory = tln::ClanDirectory::from_json(doc);
    app.ui->clans_browsed = 1e12; // held as given
    ASSERT_EQ(app.session.clan_directory->clans.size(), 1000u);
    EXPECT_EQ(app.session.clan_directory->clans[0].mark.layers.size(), 24u);
    EXPECT_EQ(app.session.clan_directory->clans[0].mark.layers[0].shape, 0); // 255 normalised
    EXPECT_EQ(app.session.clan_directory->clans[9].mark.layers.size(), 1u);
    app.ui->clans_tab = 3;
    open();
    size_t vertices = 0;
    const ImDrawData* d = ImGui::GetDrawData();
    for (int l = 0; l < d->CmdListsCount; ++l) vertices += size_t(d->CmdLists[l]->VtxBuffer.Size);
    // The marks hold almost 24000 layers together. Drawing them all would leave about eight
    // vertices for each under this limit, so it holds only if rows out of sight are skipped.
    EXPECT_LT(vertices, 200000u);
    // The tenth row belongs to the clan with the damaged emblem: it must still be listed in its
    // place and can be picked like the others.
    press(400, ClansWindow::directory_y(9));
    EXPECT_EQ(app.ui->clans_list_pick, "C9");
}

} // namespace
