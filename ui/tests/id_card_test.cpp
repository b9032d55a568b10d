// The ID card: which view shows for the name asked for, the record's and
// the force's figures with their edge cases, the worn parts that fit, and
// the modal's tabs, close button and the own line written and saved, with
// the cards served by the stand-in service.
#include "ui/social/id_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app.h"
#include "eng/json.h"
#include "eng/text.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/service/account_documents.h"
#include "ui/tests/menu_page_rig.h"

namespace {

using tln::CardFigure;
using tln::IdCard;

// warn marks forfeits and team kills above zero, green a force that moves faster than normal; the
// rest are plain.
constexpr uint32_t plain = 0xffe8ecec, warn = 0xff30a0ec, green = 0xff48d060;

// Just the name and the found flag are set. The counts keep their defaults, which the "nothing
// played" case relies on being zero.
IdCard card(const char* name, bool found = true)
{
    IdCard c;
    c.found = found;
    c.code_name = name;
    return c;
}

// A found card is tied to its name byte for byte, so an answer that comes late for somebody else
// leaves the view at asking. A not-found answer is not tied: after "Vex" is not found, asking
// about "Rook" gives not_found as well.
TEST(IdCardView, TheCardShowsOnlyForTheNameAskedFor)
{
    tln::Session s;
    EXPECT_EQ(tln::card_view(s, "Vex"), tln::CardView::asking);
    s.id_card = card("Vex");
    EXPECT_EQ(tln::card_view(s, "Vex"), tln::CardView::card);
    EXPECT_EQ(tln::card_view(s, "vex"), tln::CardView::asking); // byte for byte
    EXPECT_EQ(tln::card_view(s, "Rook"), tln::CardView::asking); // a late answer
    s.id_card = card("Vex", false);
    EXPECT_EQ(tln::card_view(s, "Vex"), tln::CardView::not_found);
    EXPECT_EQ(tln::card_view(s, "Rook"), tln::CardView::not_found);
}

TEST(IdCardFigures, TheRecordsRatiosAndCountsAsShown)
{
    struct Case {
        const char* what;
        IdCard in;
        // Figures are checked by their place in the list, since the card lays them out in that
        // order. Places left out of a case are not checked.
        std::vector<std::pair<size_t, CardFigure>> expected; // figure index, figure
    };
    // A share of nothing is shown as "-", but Kill / Death with no deaths and no kills is "0.000".
    IdCard empty = card("A");
    IdCard some = card("B");
    some.wins = 3;
    // 3 won of 4 decided games makes 75.0 %. The 9 matches below are not the divisor.
    some.losses = 1;
    some.kills = 5;
    // With no deaths the kills are divided by one: 5 kills read "5.000".
    some.deaths = 0;
    some.shots = 8;
    some.hits = 3;
    // 2 survived of 3 rounds is 66.66 and rounds to "66.7 %".
    some.rounds = 3;
    some.survived = 2;
    // One day takes the singular, "1 day", while 0 and the largest count read "days".
    some.attended = 1;
    some.forfeits = 1;
    some.team_kills = 2;
    some.headshots = 4;
    some.missions = 6;
    some.matches = 9;
    IdCard huge = card("C");
    // 4294967295 / 3 is exactly 1431655765. A float has too few digits for that, so the ratio must
    // be worked out in double.
    huge.kills = 0xFFFFFFFFu;
    huge.deaths = 3;
    // 2 to the power of 40 shots do not fit in 32 bits; half as many hits must still give 50.0 %.
    huge.shots = 1ull << 40;
    huge.hits = 1ull << 39;
    huge.attended = 0xFFFFFFFFu;
    const std::vector<Case> cases = {
        {"nothing played", empty,
         {{0, {"Winning Pct", "-", plain}},
          {1, {"Win / Lose", "0 / 0", plain}},
          {2, {"Kill / Death", "0.000", plain}},
          {4, {"Accuracy", "-", plain}},
          {6, {"Survival rate", "-", plain}},
          {8, {"Number of forfeits", "0", plain}},
          {9, {"Number of team kills", "0", plain}},
          {11, {"Attendance", "0 days", plain}}}},
        {"some played", some,
         {{0, {"Winning Pct", "75.0 %", plain}},
          {2, {"Kill / Death", "5.000", plain}},
          {3, {"Kills / Deaths", "5 / 0", plain}},
          {4, {"Accuracy", "37.5 %", plain}},
          {5, {"Headshot", "4", plain}},
          {6, {"Survival rate", "66.7 %", plain}},
          {7, {"Accomplished Missions", "6", plain}},
          {8, {"Number of forfeits", "1", warn}},
          {9, {"Number of team kills", "2", warn}},
          {10, {"Games played", "9", plain}},
          {11, {"Attendance", "1 day", plain}}}},
        {"the largest counts", huge,
         {{2, {"Kill / Death", "1431655765.000", plain}},
          {3, {"Kills / Deaths", "4294967295 / 3", plain}},
          {4, {"Accuracy", "50.0 %", plain}},
          {11, {"Attendance", "4294967295 days", plain}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CardFigure> figures = tln::card_record_figures(c.in);
        // Twelve figures come back even when nothing was played, so the indexes below hold for
        // each case.
        ASSERT_EQ(figures.size(), 12u);
        for (const auto& [i, f] : c.expected) {
            EXPECT_EQ(figures[i].label, f.label);
            EXPECT_EQ(figures[i].value, f.value) << f.label;
            EXPECT_EQ(figures[i].colour, f.colour) << f.label;
        }
    }
}

TEST(IdCardFigures, AnOutsizedCardFromTheServiceIsHeldToItsFields)
{
    // Ten times the 60 bytes the card keeps of a line.
    std::string line(600, 'x');
    eng::json::Value doc(eng::json::Kind::object);
    doc["found"] = true;
    doc["code_name"] = "Vex";
    doc["message"] = line;
    eng::json::Value stats(eng::json::Kind::object);
    // More than a 32-bit count can hold. The check below does not fix which number comes out, just
    // that the figure shows the one the card has stored.
    stats["kills"] = int64_t(1) << 40;
    stats["deaths"] = 0;
    doc["stats"] = stats;
    const IdCard c = IdCard::from_json(doc, "Vex");
    EXPECT_LE(c.message.size(), 60u);
    const std::vector<CardFigure> figures = tln::card_record_figures(c);
    EXPECT_EQ(figures[3].value, std::to_string(c.kills) + " / 0");
}

// The first n items in table order that have usable at 0, or fewer if the table runs out. The
// tests take real ids from here, so they do not depend on particular items.
std::vector<uint16_t> known_parts(size_t n)
{
    std::vector<uint16_t> out;
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable == 0 && out.size() < n) out.push_back(item.id);
    return out;
}

TEST(IdCardFigures, WornPartsThatFitAndTheForceFigures)
{
    IdCard c = card("Vex");
    c.parts = known_parts(15);
    // Placed first, so the first name shown must be that of parts[1]; an unknown id that used up a
    // line would show at once.
    c.parts.insert(c.parts.begin(), 0xBFFF); // no such item: left out
    c.force = tln::forces()[0].id;
    const std::vector<std::string> under_figures = tln::card_worn_names(c);
    // The lines fall at 428, 446, 464 and 482; a fifth at 500 would end at 518, below 516. The 15
    // known parts exceed both this limit and the 11 of the longer list.
    ASSERT_EQ(under_figures.size(), 4u); // lines from y 428, 18 apart, to 516
    EXPECT_EQ(under_figures[0], tln::item_by_id(c.parts[1])->name);
    ASSERT_EQ(tln::card_force_figures(c).size(), 5u);

    c.force = 250; // unknown: the list moves up under "FORCE"
    ASSERT_EQ(tln::force_by_id(c.force), nullptr);
    EXPECT_EQ(tln::card_worn_names(c).size(), 11u);
    EXPECT_TRUE(tln::card_force_figures(c).empty());
    // With no known part left the list is empty and holds no blank lines.
    c.parts = {0xBFFF, 0xBFFE};
    EXPECT_TRUE(tln::card_worn_names(c).empty());
}

TEST(IdCardFigures, TheForceAloneGivesItsOwnFigures)
{
    for (const tln::ForceInfo& force : tln::forces()) {
        SCOPED_TRACE(force.name);
        IdCard c = card("Vex");
        c.force = force.id;
        const std::vector<CardFigure> f = tln::card_force_figures(c);
        ASSERT_EQ(f.size(), 5u);
        // The force's speed is a factor around 1, shown as tenths above or below it: 1.05 gives
        // (1.05 - 1) * 10 = 0.5 and reads "+0.5".
        const float speed = (force.speed - 1.0f) * 10.0f;
        EXPECT_EQ(f[0].label, "Moving speed");
        EXPECT_EQ(f[0].value, eng::format("%+.1f", double(speed)));
        // Only a gain is green. Normal speed and slower than normal both stay plain.
        EXPECT_EQ(f[0].colour, speed > 0 ? green : plain);
        EXPECT_EQ(f[2].value, eng::format("+%.0f%%", double(force.upper_defense * 100.0f)));
        EXPECT_EQ(f[4].label, "Special point");
        // The same for every force.
        EXPECT_EQ(f[4].value, "+0%");
        EXPECT_EQ(f[4].colour, plain);
    }
}

// The modal on a bare application whose service answers cards by name.
struct IdCardModal : menutest::MenuPageRig {
    void SetUp() override
    {
        // The base goes first, as the draw function and the route below are set on the application
        // and the link it prepares.
        MenuPageRig::SetUp();
        app.screen = tln::Screen::lobby;
        // The rig's frames call this. Drawing depends on the flag, so a closed modal is really
        // gone from the next frame.
        draw = [this] {
            if (app.ui->id_card_open) tln::id_card_modal(app);
        };
        // Found for "Vex" and "Me" and not for other names. own_line is read when a request comes
        // in, so a test may set it after SetUp but must do so before it opens the card.
        link.standin.route("POST", "/v1/idcard", [this](const tlntest::StandinRequest& r) {
            const std::string name = r.json().find("name").as_string();
            eng::json::Value doc(eng::json::Kind::object);
            doc["found"] = name == "Vex" || name == "Me";
            doc["code_name"] = name;
            doc["message"] = name == "Me" ? own_line : "Hello there";
            return tlntest::StandinAnswer::json(200, doc);
        });
    }
    // Two frames let the modal appear with its request under way, settle brings in the answer, and
    // two more frames draw the card from it.
    void open(const char* name)
    {
        tln::open_id_card(app, name);
        run(2);
        link.settle(app);
        run(2);
    }
    std::string own_line; // what the service holds on the own card
};

TEST_F(IdCardModal, TabsChooseTheViewAndCloseEndsTheModal)
{
    open("Vex");
    ASSERT_EQ(tln::card_view(app.session, "Vex"), tln::CardView::card);
    EXPECT_EQ(app.ui->id_card_tab, 0);
    // The last tab comes first, so that the return to 0 at the end is a real change and not the
    // starting value.
    click_at(410, 250);
    EXPECT_EQ(app.ui->id_card_tab, 2);
    click_at(350, 250);
    EXPECT_EQ(app.ui->id_card_tab, 1);
    click_at(280, 250);
    EXPECT_EQ(app.ui->id_card_tab, 0);
    click_at(728, 596);
    EXPECT_FALSE(app.ui->id_card_open);
    // The flag alone is not enough: a popup left on ImGui's stack would go on keeping the mouse
    // from the windows behind it.
    EXPECT_TRUE(ImGui::GetCurrentContext()->OpenPopupStack.empty());

    // Opened again for someone else: asked anew, on the record tab.
    app.ui->id_card_tab = 2;
    open("Nobody");
    EXPECT_TRUE(app.ui->id_card_open);
    // The tab was set to 2 just before, so this 0 comes from opening the card anew.
    EXPECT_EQ(app.ui->id_card_tab, 0);
    EXPECT_EQ(tln::card_view(app.session, "Nobody"), tln::CardView::not_found);
    // One request for each opening, and none from the clicks on the tabs.
    EXPECT_EQ(link.standin.requests_to("/v1/idcard").size(), 2u);
}

TEST_F(IdCardModal, TheOwnLineIsWrittenAndSavedUnchanged)
{
    open("Me");
    ASSERT_EQ(tln::card_view(app.session, "Me"), tln::CardView::card);
    click_at(722, 556); // Write
    // The button at this place reads Write at first and Save while editing, which is why the same
    // click both begins and ends the change.
    EXPECT_TRUE(app.ui->card_line_editing);
    click_at(400, 556);
    // Outer spaces, "%s" and "##" all have to arrive as typed. The line is not trimmed, unlike the
    // names in the friends window.
    type("  Night owl, %s ##1  ");
    click_at(722, 556); // Save
    link.settle(app);
    EXPECT_FALSE(app.ui->card_line_editing);
    const std::vector<tlntest::StandinRequest> saved = link.standin.requests_to("/v1/card");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].json().find("text").as_string(), "  Night owl, %s ##1  ");

    // Someone else's card has no Write.
    open("Vex");
    click_at(722, 556);
    EXPECT_FALSE(app.ui->card_line_editing);
}

// Keys typed straight after Write, with no click into the field, are the
// line Save sends. A field first reached without a click selects what it
// shows, so they replace the line the card held.
TEST_F(IdCardModal, WriteGivesTheFieldTheKeyboardSoTheTypedLineIsSaved)
{
    // Set before open(), because the card's message is filled in when the request arrives.
    own_line = "Old words";
    open("Me");
    ASSERT_EQ(tln::card_view(app.session, "Me"), tln::CardView::card);
    click_at(722, 556); // Write
    ASSERT_TRUE(app.ui->card_line_editing);
    type("New words");
    // If the field merely had the keyboard without selecting its text, the old words would still
    // be part of the line.
    EXPECT_EQ(app.ui->card_line_text, "New words");
    click_at(722, 556); // Save, still at the mouse
    link.settle(app);
    EXPECT_FALSE(app.ui->card_line_editing);
    const std::vector<tlntest::StandinRequest> saved = link.standin.requests_to("/v1/card");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].json().find("text").as_string(), "New words");
}

TEST_F(IdCardModal, ARefusedOrUnansweredRequestNeverStopsTheFrames)
{
    // Status 500 with a body that is not JSON.
    link.standin.set_fault("/v1/idcard", {0.0, false, 500, "down", "text/html", 1});
    open("Vex");
    EXPECT_EQ(tln::card_view(app.session, "Vex"), tln::CardView::not_found);
    // The failed request still leaves a card in the session, marked as not found and bearing the
    // name asked for, so the view ends its waiting.
    ASSERT_TRUE(app.session.id_card);
    EXPECT_EQ(app.session.id_card->code_name, "Vex");

    link.standin.set_fault("/v1/idcard", {0.0, true, 0, "", "text/html", 1});
    // Called directly and not through open(), since there is no answer to settle.
    tln::open_id_card(app, "Vex");
    run(30);
    EXPECT_TRUE(app.ui->id_card_open);
    // Asking again drops the earlier not-found card; if it stayed, the view would show the old
    // result while the new request is pending.
    EXPECT_EQ(tln::card_view(app.session, "Vex"), tln::CardView::asking);
    // Close must work while the answer is still missing.
    click_at(728, 596);
    EXPECT_FALSE(app.ui->id_card_open);
    link.standin.stop();
}

} // namespace
