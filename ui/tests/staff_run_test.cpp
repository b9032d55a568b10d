// The staff panel in the program itself, by real keys and clicks on This
// PC's server, with two more soldiers joined to it as sessions of this test:
// one reports the other, F9 opens the panel on the Reports tab, which lists
// the report; a click shows it, "Look up the account" goes to Accounts and
// "Mark actioned" takes it off the open list. A shot of each tab is kept.
#include <regex>

#include "client/session/session.h"
#include "eng/log.h"
#include "ui/tests/menu_run.h"

namespace {

using uitest::SignedInRun;
using namespace std::chrono_literals;

constexpr uint32_t green = 0xFF46DCAA, light = 0xFFE8ECEC;

class StaffRun : public SignedInRun {
protected:
    std::vector<std::unique_ptr<tln::Session>> soldiers;

    // A moderator of the central service: staff on every server.
    tlntest::StandinAccount account() const override { return {2001, "Vip", 0, 0, 1, 1, 0}; }

    void TearDown() override
    {
        soldiers.clear();
        SignedInRun::TearDown();
    }
    // A soldier of this test on This PC's server, as the program's log names it.
    tln::Session* join(uint64_t account, const std::string& name)
    {
        std::smatch m;
        const std::string text = log();
        if (!std::regex_search(text, m,
                               std::regex("Server \"This PC\" \\(id (\\d+)\\) on UDP (\\d+)")))
            return nullptr;
        auto s = std::make_unique<tln::Session>();
        const std::string token = "token-" + std::to_string(account);
        standin.add_account(token, {account, name, 0, 0, 0, 1, 0});
        s->cache_folder = home.path + "/cache" + std::to_string(account);
        s->set_service(standin.base(), "");
        s->quas.token = token;
        s->signed_in = true;
        s->code_name = name;
        if (!s->connect("127.0.0.1:" + m[2].str(), std::stoull(m[1].str()), "", eng::now()))
            return nullptr;
        soldiers.push_back(std::move(s));
        return soldiers.back().get();
    }
    bool until(const std::function<bool()>& done, double seconds = 30.0)
    {
        return wait_for(
            [&] {
                for (auto& s : soldiers) {
                    s->update(eng::now());
                    s->flush(eng::now());
                }
                return done();
            },
            seconds);
    }
    // A shot kept for a person once it shows what `ready` looks for, or
    // the last one after 30 s: a loaded machine draws few frames a second.
    eng::Image shot_when(const std::string& name,
                         const std::function<bool(const eng::Image&)>& ready,
                         std::chrono::seconds within = 30s)
    {
        eng::Image image;
        const auto end = std::chrono::steady_clock::now() + within;
        do {
            std::this_thread::sleep_for(300ms);
            image = eng::Image{};
            if (!keep_shot(name, &image)) ADD_FAILURE() << "no shot";
        } while (!ready(image) && std::chrono::steady_clock::now() < end);
        return image;
    }
    // The open reports the list shows (their first lines are light): the
    // server beside the program keeps the reports of earlier runs too.
    int open_rows(const eng::Image& image)
    {
        int n = 0;
        for (int i = 0; i < 14; ++i)
            n += classic_has(image, light, 114, 187 + 34.0f * float(i), 400, 201 + 34.0f * float(i),
                             30);
        return n;
    }
    // The light pixels of the text in the channel search field, once more
    // than `more_than` (the caret alone makes a dozen; the pointer's hover
    // only tints the field), or after 20 s.
    int field_text(int more_than)
    {
        int n = 0;
        const auto end = std::chrono::steady_clock::now() + 20s;
        do {
            std::this_thread::sleep_for(200ms);
            eng::Image now;
            if (!keep_shot("staff_typing", &now)) ADD_FAILURE() << "no shot";
            n = classic_count(
                now, [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }, 124, 376,
                296, 389);
        } while (n <= more_than && std::chrono::steady_clock::now() < end);
        return n;
    }
    // The search field has let the keyboard go: nothing light in it (no
    // text, no caret) for longer than the caret's blink of 1.2 s, while
    // the program draws on (the news ticker moves between the shots).
    bool field_let_go()
    {
        const auto end = std::chrono::steady_clock::now() + 30s;
        std::optional<std::chrono::steady_clock::time_point> dark_since;
        eng::Image first_dark;
        while (std::chrono::steady_clock::now() < end) {
            eng::Image now;
            if (!shot(home.path + "/shots/let_go.png", &now)) return false;
            const int n = classic_count(
                now, [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }, 124, 376,
                296, 389);
            const auto t = std::chrono::steady_clock::now();
            if (n > 0) {
                dark_since.reset();
            } else if (!dark_since) {
                dark_since = t;
                first_dark = now;
            } else if (t - *dark_since > 1500ms &&
                       classic_changes(first_dark, now, 340, 70, 1004, 86) > 0) {
                return true;
            }
        }
        return false;
    }
    // The tab bar under the k-th of four shown tabs (102 wide from 106).
    bool bar_under(const eng::Image& image, int k)
    {
        const float x = 106 + 102.0f * float(k);
        return classic_has(image, green, x + 10, 142, x + 90, 144, 24);
    }
};

TEST_F(StaffRun, AReportedSoldierIsListedLookedUpAndActionedByRealClicks)
{
    ASSERT_TRUE(on_channels()) << log();
    // This PC's server keeps its accounts and reports beside the program:
    // accounts of this run only, and the report aimed by the link's id.
    const uint64_t run = 300000 + uint64_t(getpid()) % 100000 * 2;
    tln::Session* bravo = join(run, "Bravo");
    tln::Session* charlie = join(run + 1, "Charlie");
    ASSERT_TRUE(bravo && charlie) << log();
    ASSERT_TRUE(until([&] { return bravo->welcomed && charlie->welcomed; }))
        << bravo->failure_text << " / " << charlie->failure_text;
    bravo->report_player(uint32_t(charlie->own_id), "Charlie", 2, "shoots his own side");
    ASSERT_TRUE(until([&] { return !bravo->staff_results.empty(); }));
    ASSERT_EQ(bravo->staff_results.back().result, 1) << bravo->staff_results.back().text;

    // F9 while the channel search field has the keyboard: nothing. Then,
    // the field let go, the panel on its Reports tab, the newest report its
    // first row, light while it is open.
    // The field has the keyboard once what is typed shows in it; the keys
    // come in order, so once a letter typed after F9 shows, F9 was read.
    click(210, 382);
    type("zzzz");
    const int four = field_text(30);
    ASSERT_GT(four, 30) << "the search field never showed what was typed";
    key("F9");
    type("zz");
    EXPECT_GT(field_text(four + 15), four + 15) << "the letters after F9 never showed";
    eng::Image typing;
    ASSERT_TRUE(keep_shot("staff_not_while_typing", &typing));
    EXPECT_FALSE(bar_under(typing, 0));
    for (int i = 0; i < 6; ++i) key("BackSpace");
    click(40, 740);
    // ... and lets it go on a later frame: the F9 the program reads itself
    // would otherwise come while the field still has the keyboard.
    ASSERT_TRUE(field_let_go()) << "the search field kept its caret";
    const auto listed = [&](const eng::Image& i) {
        return bar_under(i, 0) && classic_has(i, light, 114, 187, 400, 201, 30);
    };
    key("F9");
    EXPECT_TRUE(listed(shot_when("staff_reports", listed, 30s)));

    ASSERT_TRUE(click_row(300, 202, 108, 186, 560, 220));
    const auto open_shown = [&](const eng::Image& i) {
        return classic_has(i, green, 628, 288, 700, 302, 30); // "Open"
    };
    EXPECT_TRUE(open_shown(shot_when("staff_report_detail", open_shown)));

    click(630, 429); // "Look up the account"
    const auto on_tab = [&](int k) {
        return [this, k](const eng::Image& i) {
            for (int other = 0; other < 4; ++other)
                if (bar_under(i, other) != (other == k)) return false;
            return true;
        };
    };
    EXPECT_TRUE(on_tab(1)(shot_when("staff_accounts", on_tab(1))));
    click(106 + 102 * 2 + 49, 129);
    EXPECT_TRUE(on_tab(2)(shot_when("staff_recordings", on_tab(2))));
    click(106 + 102 * 3 + 49, 129);
    EXPECT_TRUE(on_tab(3)(shot_when("staff_servers", on_tab(3))));

    click(106 + 49, 129);
    const int before = open_rows(shot_when("staff_reports_again", listed));
    ASSERT_GE(before, 1);
    // The report can still be the one picked, its details shown: a picked
    // row shows no light under the pointer, and a click on it changes
    // nothing. Otherwise it is picked again.
    eng::Image again;
    ASSERT_TRUE(settled(again, 106, 150, 920, 680, listed));
    if (!open_shown(again)) {
        ASSERT_TRUE(click_row(300, 202, 108, 186, 560, 220));
    }
    ASSERT_TRUE(open_shown(shot_when("staff_report_detail", open_shown)));
    click(630, 463); // "Mark actioned"
    // Asked for again with open reports only: it has left the list and
    // nothing is selected.
    const auto emptied = [&](const eng::Image& i) {
        return bar_under(i, 0) && open_rows(i) == before - 1 && !open_shown(i);
    };
    EXPECT_TRUE(emptied(shot_when("staff_reports_actioned", emptied)));

    // F9 closes it again.
    key("F9");
    const auto closed = [&](const eng::Image& i) { return !bar_under(i, 0); };
    EXPECT_TRUE(closed(shot_when("staff_closed", closed)));
}

} // namespace
