// The announcements and the mission panel read from the foreground list of
// a GUI frame: the round result picture hiding everything else, the rebirth
// picture, the item messages with their fades, the centre text, and the
// mission panel's heading, wrapped text and footer.
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/art.h"
#include "client/tests/mode_hud_rig.h"
#include "client/world/hud/hud.h"
#include "client/world/world.h"
#include "data/names.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"

namespace {

using modetest::colour_bounds;
using modetest::has_colour;
using tln::GameWorld;

struct Announcements : testing::Test {
    modetest::HudFrame frame;
    engtest::TempFolder tmp{"hud-announcements"};
    tln::App app;
    std::unique_ptr<GameWorld> w;
    const std::string menu = cv1::data::library_name(4);
    double now = 0;

    void SetUp() override
    {
        ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
        ASSERT_TRUE(app.data.set_root(tmp.path));
        app.frame_time = 100.0;
        now = app.frame_time;
        w = std::make_unique<GameWorld>(app);
        w->own_id = 1;
    }
    void picture(const std::string& path, float width, float height, int id)
    {
        app.sheets.images[menu + "|" + path] = tln::ui::Picture{nullptr, ImTextureID(intptr_t(id)), width, height};
    }
    std::vector<ImDrawVert> announcements()
    {
        return frame.drawn([&] { w->draw_announcements(now); }, true);
    }
    // The image quads (left, top, right, bottom, alpha) of the vertices:
    // four a quad, white tints only.
    static std::vector<ImVec4> white_quads(const std::vector<ImDrawVert>& v, std::vector<uint32_t>* alphas = nullptr)
    {
        std::vector<ImVec4> out;
        for (size_t i = 0; i + 3 < v.size(); i += 4)
            if ((v[i].col & 0x00FFFFFFu) == 0x00FFFFFFu && v[i].uv.x == 0 && v[i + 2].uv.x == 1) {
                out.push_back({v[i].pos.x, v[i].pos.y, v[i + 2].pos.x, v[i + 2].pos.y});
                if (alphas) alphas->push_back(v[i].col >> 24);
            }
        return out;
    }
};

TEST_F(Announcements, RoundResultPictureShrinksFadesAndHidesTheRest)
{
    const auto& palette = tln::ui::palette();
    picture("inf/tab/icon/win.tga", 40, 20, 41);
    picture("inf/tab/icon/draw.tga", 30, 30, 43);
    w->banner = "RED TEAM WINS THE ROUND";
    w->notices.push_back({"REBIRTH", "Back on your feet", now - 1});
    const struct {
        int32_t result;
        double age;
        float height;  // 0: no picture
        uint32_t alpha;
        float aspect;
    } cases[] = {
        {0, 0.06, 174.6f, 61, 2}, {0, 0.11, 170.1f, 112, 2}, {0, 1.0, 150, 255, 2},
        {0, 3.31, 150, 96, 2},    {2, 1.0, 150, 255, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.result << " at " << k.age);
        w->result = k.result;
        w->result_at = now - k.age;
        w->banner_at = now - k.age; // set by the same round end
        const auto v = announcements();
        std::vector<uint32_t> alphas;
        const auto quads = white_quads(v, &alphas);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NEAR(quads[0].w - quads[0].y, k.height, 0.01f);
        EXPECT_NEAR(quads[0].z - quads[0].x, k.height * k.aspect, 0.01f);
        EXPECT_NEAR((quads[0].x + quads[0].z) / 2, 800, 0.01f);
        EXPECT_NEAR((quads[0].y + quads[0].w) / 2, 0.3f * 900, 0.01f);
        EXPECT_EQ(alphas[0], k.alpha);
        // Neither the centre text nor the item message shows under it.
        EXPECT_FALSE(has_colour(v, palette[10].packed(1)));
        EXPECT_EQ(v.size(), 4u);
    }
}

// The match menu is the player's own: a round that ends while it is open
// draws its picture and centre text under it, not over its title and Resume.
TEST_F(Announcements, TheOpenMatchMenuStaysOverTheRoundResult)
{
    const auto& palette = tln::ui::palette();
    picture("inf/tab/icon/win.tga", 40, 20, 41);
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        w->menu_open = open;
        w->result = 0;
        w->result_at = now - 1;
        EXPECT_EQ(white_quads(frame.drawn([&] { w->draw_announcements(now); }, true)).size(), open ? 0u : 1u);
        EXPECT_EQ(white_quads(frame.drawn([&] { w->draw_announcements(now); }, false)).size(), open ? 1u : 0u);
        w->result = -1;
        w->banner = "RED TEAM WINS THE ROUND";
        w->banner_at = now - 1;
        EXPECT_EQ(has_colour(announcements(), palette[10].packed(1)), !open);
    }
}

// At the match's end the result bar under the board gives the verdict; the
// middle of the picture, where the board's rows are, stays clear.
TEST_F(Announcements, NothingInTheMiddleOnceTheMatchIsOver)
{
    picture("inf/tab/icon/lose.tga", 40, 20, 42);
    w->result = 1;
    w->result_at = now - 1;
    w->banner = "YOU LOSE";
    w->banner_at = now - 0.5;
    ASSERT_FALSE(announcements().empty()) << "the round's picture while the match runs";
    w->match_over = true;
    EXPECT_TRUE(announcements().empty());
    w->result = -1;
    EXPECT_TRUE(announcements().empty());
}

TEST_F(Announcements, WithoutAResultTheCentreTextShows)
{
    const auto& palette = tln::ui::palette();
    w->banner = "RED TEAM WINS THE ROUND";
    const struct {
        const char* name;
        int32_t result;
        double result_age, banner_age;
        bool centre;
    } cases[] = {
        {"no team: no result", -1, 1, 1, true},
        {"result over after 3.5 s", 1, 3.5, 1, true},
        {"centre text over after 3 s", -1, 10, 3.0, false},
        {"a result code out of range", 7, 1, 1, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        w->result = k.result;
        w->result_at = now - k.result_age;
        w->banner_at = now - k.banner_age;
        const auto v = announcements();
        EXPECT_EQ(has_colour(v, palette[10].packed(1)), k.centre);
        if (k.centre) {
            const ImVec4 b = colour_bounds(v, palette[10].packed(1));
            EXPECT_NEAR((b.x + b.z) / 2, 800, 2);
            EXPECT_GE(b.y, 0.28f * 900 - 1);
        }
    }
    // Growing in from 1.15 x 44 and fading in over a quarter second.
    w->result = -1;
    w->banner_at = now - 0.11;
    const auto early = announcements();
    const uint32_t faded = palette[10].packed(0.44f);
    ASSERT_TRUE(has_colour(early, faded));
    w->banner_at = now - 1;
    const auto settled = announcements();
    const float h_early = colour_bounds(early, faded).w - colour_bounds(early, faded).y;
    const float h_settled = colour_bounds(settled, palette[10].packed(1)).w -
                            colour_bounds(settled, palette[10].packed(1)).y;
    EXPECT_NEAR(h_early / h_settled, 1 + 0.15f * 0.67f, 0.03f);
}

TEST_F(Announcements, AMissingResultPictureBlanksEverything)
{
    w->result = 1; // lose: no picture in the cache
    w->result_at = now - 1;
    w->banner = "BLUE TEAM WINS THE ROUND";
    w->banner_at = now - 1;
    w->rebirth_at = now - 1;
    w->notices.push_back({"REBIRTH", "Back on your feet", now - 1});
    EXPECT_TRUE(announcements().empty());
    EXPECT_EQ(app.sheets.images.count(menu + "|inf/tab/icon/lose.tga"), 1u);
    EXPECT_EQ(w->notices.size(), 1u);
}

TEST_F(Announcements, RebirthPicture)
{
    picture("ui/texture/common/ui_image_zombieitem_rebirth.tga", 20, 40, 44);
    const struct {
        double age;
        uint32_t alpha; // 0: nothing
    } cases[] = {{0.11, 112}, {1.0, 255}, {2.0, 191}, {2.5, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.age);
        w->rebirth_at = now - k.age;
        std::vector<uint32_t> alphas;
        const auto quads = white_quads(announcements(), &alphas);
        if (k.alpha == 0) {
            EXPECT_TRUE(quads.empty());
            continue;
        }
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(alphas[0], k.alpha);
        EXPECT_FLOAT_EQ(quads[0].y, 0.42f * 900 - 190);
        EXPECT_FLOAT_EQ(quads[0].w - quads[0].y, 380);
        EXPECT_FLOAT_EQ(quads[0].x, 800 - 95);
    }
}

TEST_F(Announcements, ItemMessagesStackFadeAndExpire)
{
    const auto& palette = tln::ui::palette();
    w->notices.push_back({"OLD", "gone", now - 5.2});
    w->notices.push_back({"FIRST", "first text", now - 1});
    w->notices.push_back({"SECOND", "second text", now - 0.1}); // fading in: 0.5
    w->notices.push_back({"THIRD", "third text", now - 4.8});   // fading out: 0.3
    const auto v = announcements();
    ASSERT_EQ(w->notices.size(), 3u);
    EXPECT_EQ(w->notices.front().title, "FIRST");
    const ImVec4 first = colour_bounds(v, palette[11].packed(1));
    EXPECT_GE(first.y, 0.36f * 900 - 1);
    EXPECT_LT(first.y, 0.36f * 900 + 10);
    const ImVec4 second = colour_bounds(v, palette[11].packed(0.5f));
    EXPECT_NEAR(second.y - first.y, 50, 1);
    const ImVec4 third = colour_bounds(v, palette[11].packed(0.3f));
    EXPECT_NEAR(third.y - first.y, 100, 1);
    // Each text 26 units under its title.
    const ImVec4 text = colour_bounds(v, palette[12].packed(1));
    EXPECT_GE(text.y, 0.36f * 900 + 26 - 1);
    EXPECT_LT(text.y, second.y);
    // Only messages at the front expire; an older one further back waits.
    w->notices.clear();
    w->notices.push_back({"NEW", "", now - 1});
    w->notices.push_back({"STALE", "", now - 6});
    announcements();
    EXPECT_EQ(w->notices.size(), 2u);
}

TEST_F(Announcements, MissionFooter)
{
    const struct {
        int mode;
        unsigned goal, minutes;
        const char* footer;
    } cases[] = {
        {0, 80, 10, "Rounds to win: 80     10 minutes a round"},
        {1, 100, 1, "Points: 100     1 minute"},
        {7, 0, 1, "1 minute"},
        {7, 0, 30, "30 minutes"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.footer);
        EXPECT_EQ(tln::mission_footer(k.mode, k.goal, k.minutes), k.footer);
    }
}

TEST_F(Announcements, MissionTextBySource)
{
    w->settings.map = "missile";
    const struct {
        uint8_t mode;
        std::string text;
    } cases[] = {
        {0, "Wipe out the other side."},
        {1, tln::mode_description(1)},
        {11, tln::mode_description(11)},
        {12, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.mode));
        w->settings.mode = k.mode;
        EXPECT_EQ(w->mission_text(), k.text);
    }
    EXPECT_FALSE(std::string(tln::mode_description(1)).empty());
}

TEST_F(Announcements, MissionTextWrapsAt524Units)
{
    const auto width = [](const std::string& s) {
        return tln::ui::measure_text(tln::ui::font_regular(), s, 15).x / tln::ui::scale();
    };
    frame.drawn([] {}); // the fonts are measured inside a frame
    ImGui::NewFrame();
    std::string paragraph;
    for (int i = 0; i < 60; ++i) paragraph += (i % 3 ? "word " : "longerword ");
    const auto lines = tln::mission_lines("  " + paragraph + "\n\nSecond paragraph.", 100, 210, 900);
    ASSERT_GE(lines.size(), 3u);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(lines[i + 1].y - lines[i].y, 20);
        EXPECT_LE(width(lines[i].text), 524);
    }
    // Each wrapped line is as full as it may be: its next word did not fit.
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        const std::string next = lines[i + 1].text.substr(0, lines[i + 1].text.find(' '));
        EXPECT_GT(width(lines[i].text + " " + next), 524) << i;
    }
    // The paragraph started above the limit runs on past it, and the one
    // after it is not started.
    EXPECT_GT(lines.back().y, 210);
    EXPECT_NE(lines.back().text, "Second paragraph.");
    // Paragraphs short enough all show; words lose their extra spaces.
    const auto short_ones = tln::mission_lines("One  two\n\nthree\nfour", 100, 210, 900);
    ASSERT_EQ(short_ones.size(), 3u);
    EXPECT_EQ(short_ones[0].text, "One two");
    EXPECT_EQ(short_ones[2].text, "four");
    EXPECT_FLOAT_EQ(short_ones[2].y, 140);
    ImGui::EndFrame();
}

TEST_F(Announcements, MissionTextOfHostileSizeStaysBounded)
{
    frame.drawn([] {});
    ImGui::NewFrame();
    // 10 kB word: never split, drawn on one line.
    const std::string word(10 * 1024, 'w');
    const auto one = tln::mission_lines(word, 100, 210, 900);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text.size(), word.size());
    // 64 kB of words in one paragraph: no line is kept below the picture.
    std::string big;
    while (big.size() < 64 * 1024) big += "abcdefg ";
    const auto many = tln::mission_lines(big, 100, 210, 900);
    ASSERT_FALSE(many.empty());
    EXPECT_LE(many.back().y, 900);
    EXPECT_EQ(many.size(), size_t((900 - 100) / 20 + 1));
    ImGui::EndFrame();
}

TEST_F(Announcements, MissionPanelDrawsHeadingTextAndFooter)
{
    const auto& palette = tln::ui::palette();
    w->settings.mode = 0;
    w->settings.map = "missile";
    w->settings.goal = 80;
    w->settings.time_limit = 10;
    const auto v = frame.drawn([&] { w->draw_mission(); }, true);
    const float x0 = 800 - 280, y0 = 450 - 175;
    // The panel's body, then the texts inside it.
    const ImVec4 body = colour_bounds(v, 0xDB1C1E1E);
    EXPECT_EQ(body.x, x0);
    EXPECT_EQ(body.y, y0);
    EXPECT_EQ(body.z, x0 + 560);
    EXPECT_EQ(body.w, y0 + 230);
    const ImVec4 label = colour_bounds(v, palette[13].packed());
    EXPECT_GE(label.x, x0 + 18);
    EXPECT_GE(label.y, y0 + 12);
    EXPECT_LT(label.w, y0 + 28 + 4);
    const ImVec4 heading = colour_bounds(v, palette[10].packed());
    EXPECT_GE(heading.y, y0 + 28);
    const ImVec4 text = colour_bounds(v, palette[12].packed());
    EXPECT_GE(text.y, y0 + 66);
    EXPECT_LT(text.w, y0 + 66 + 20);
    const ImVec4 footer = colour_bounds(v, palette[11].packed());
    EXPECT_GE(footer.y, y0 + 196);
    EXPECT_GT(footer.z - footer.x, 100);
}

TEST_F(Announcements, TheHudFrameShowsTheMissionWhileItsKeyIsHeld)
{
    w->is_ready = true;
    w->alive = true;
    const struct {
        bool held, hidden, tab;
        bool shown;
    } cases[] = {
        {true, false, false, true},
        {true, false, true, false}, // the score table takes its place
        {true, true, true, true},   // with the HUD hidden it shows whatever else does
        {false, false, false, false},
        {false, true, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.held << k.hidden << k.tab);
        w->objective_key_held = k.held;
        w->hud_hidden = k.hidden;
        w->scores_key_held = k.tab;
        const auto v = frame.drawn([&] { w->draw_hud(); }, true);
        EXPECT_EQ(has_colour(v, 0xDB1C1E1E), k.shown); // the panel's body
    }
}

} // namespace
