// The staff panel on the CPU (goal: within 1 ms a frame):
//   BM_StaffTab  one GUI frame, new frame to render without a renderer, of
//                the staff panel with every tab shown and the session's lists
//                at their largest (500 reports, 200 recordings, 64 channels,
//                256 maps off), on the tab given as the argument (0 Reports).
//                A report is selected, so the details are drawn too; so are
//                a recording, a server (of 200) and a channel in the editor,
//                with an account card of a ban for good.
//   BM_StaffShopPage  the same frame on the Shop tab's page given as the
//                argument (0 the catalog's items with the 101st picked, 1 coins and
//                gifts, 2 capsules, 3 the lobby line, 4 duffle bags) over an
//                official server's shop of 32 capsules and 32 bags of 16
//                prizes each.
//   BM_StaffRewardsPage  the same frame on the Events tab (argument -1) or
//                on a page of the Rewards tab (0 Boxes .. 4 The day), over a
//                rewards configuration at the editors' limits: 64 events of
//                6 quests, the last selected; 48 pool quests; 10 boxes of 16
//                prizes; 6 play steps.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "bench/headless_gui.h"
#include "client/app.h"
#include "eng/text.h"
#include "game/rules/calendar.h"
#include "game/rules/rewards.h"
#include "ui/kit/space.h"
#include "ui/kit/timers.h"
#include "game/rules/shop.h"
#include "ui/staff/editors/shop.h"
#include "ui/staff/panel.h"
#include "ui/staff/rewards/rewards.h"
#include "ui/staff/tabs.h"

namespace {

// An application whose session holds every staff right and full lists;
// `frame` draws one frame of the panel on the current tab.
struct StaffBench {
    HeadlessGui gui{1280, 720};
    tln::App app;
    double clock = 10.0;

    StaffBench()
    {
        tln::ui::set_area({0, 0, 1280, 720}, 1280, 720);
        tln::Session& s = app.session;
        s.profile.role = 4;
        s.profile.server_role = 4;
        s.profile.global_role = 3;
        s.staff_here = true;
        s.games_flag = 1;
        fill_lists(s);
        fill_rewards(s);
        app.ui->staff_open = true;
        app.ui->staff_selected_report = 250;
        app.ui->staff_selected_match = 100;
        app.ui->staff_selected_server = 100;
        app.ui->staff_channel_selected = 32;
        tln::open_channel_editor(*app.ui, app.session.channels[31]);
    }
    static void fill_lists(tln::Session& s)
    {
        s.report_list.emplace();
        for (uint32_t i = 0; i < 500; ++i) {
            tln::proto::ReportEntry& r = s.report_list->emplace_back();
            r.id = i;
            r.reporter = i % 7 ? eng::format("Reporter%u (#%u)", i, i) : std::string("System");
            r.target_ref = eng::format("#%u", 100000 + i);
            r.target = eng::format("Soldier%u", i);
            r.reason = uint8_t(i % 6);
            r.status = uint8_t(i % 3);
            r.time = 1700000000 + i * 60;
            r.note = std::string(200, 'n');
            r.recording = i % 2 ? i : 0;
        }
        s.recording_entries.emplace();
        for (uint32_t i = 0; i < 200; ++i) {
            tln::proto::RecordingEntry& r = s.recording_entries->emplace_back();
            r.match = i + 1;
            r.started = 1700000000 + i * 600;
            r.map = eng::format("map%u", i);
            r.mode = uint8_t(i % 12);
            r.seconds = uint16_t(60 + i);
            r.players = uint8_t(i % 16);
            r.bytes = 100000 * i;
            r.reports = uint16_t(i % 3);
            r.names = std::string(400, 'p');
        }
        for (uint32_t i = 0; i < 64; ++i) {
            tln::proto::ChannelInfo& c = s.channels.emplace_back();
            c.id = uint8_t(i + 1);
            c.name = eng::format("Channel %u", i + 1);
            c.capacity = 200;
            c.players = int16_t(i);
        }
        for (int i = 0; i < 256; ++i)
            s.maps_off.push_back(eng::format("map%d", i));
        s.staff_servers.emplace();
        for (uint64_t i = 0; i < 200; ++i) {
            tln::Session::StaffServer& v = s.staff_servers->emplace_back();
            v.id = i + 1;
            v.name = eng::format("Server %u", unsigned(i + 1));
            v.owner = "Owner";
            v.address = "10.0.0.1:27240";
            v.reach_note = std::string(160, 'r');
            v.tier = uint8_t(i % 3);
            v.last_beat = 1700000000 + i;
        }
        tln::proto::AccountCard& card = s.account_card.emplace();
        card.ref = "#100250 soldier250";
        card.code_name = "Soldier250";
        card.clan = "Wolves";
        card.banned_until = UINT64_MAX;
        card.ban_reason = std::string(120, 'b');
    }
    static void fill_rewards(tln::Session& s)
    {
        tln::RewardsConfig& c = s.staff_rewards.emplace();
        c.set_defaults();
        c.events.clear();
        for (uint32_t i = 0; i < tln::rewards_events_max; ++i) {
            tln::Event e = tln::holiday_event(tln::EventTheme(i % 9), 1790000000 + i * 86400ull);
            e.id = i + 1;
            e.repeat = tln::EventRepeat(i % 3);
            e.quests.resize(tln::event_quests_max);
            c.events.push_back(std::move(e));
        }
        c.quests.clear();
        for (uint16_t i = 0; i < tln::rewards_quests_max; ++i) {
            tln::Quest q;
            q.id = uint16_t(i + 1);
            q.goal = tln::QuestGoal(i % 15);
            q.target = 20;
            c.quests.push_back(q);
        }
        for (tln::RewardBox& box : c.boxes) {
            box.prizes.clear();
            for (uint32_t k = 0; k < tln::box_prizes_max; ++k)
                box.prizes.push_back({tln::BoxPrizeKind(k % 6), 10, 500, 1000, "duffle_a"});
        }
        c.play.clear();
        for (uint16_t k = 0; k < tln::rewards_play_steps_max; ++k)
            c.play.push_back({uint16_t(60 * (k + 1)), 500, tln::box_none});
        s.staff_rewards_now = 1798000000;
    }
    void frame()
    {
        clock += 1.0 / 60.0;
        app.frame_time = clock;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        tln::staff_panel(app);
        ImGui::Render();
    }
};

void BM_StaffTab(benchmark::State& state)
{
    StaffBench bench;
    bench.app.ui->staff_tab = int(state.range(0));
    for (int i = 0; i < 4; ++i)
        bench.frame();
    for (auto _ : state)
        bench.frame();
    benchmark::DoNotOptimize(bench.app.ui->staff_tab);
}
void BM_StaffShopPage(benchmark::State& state)
{
    StaffBench bench;
    tln::ShopConfig shop = tln::ShopConfig::defaults();
    for (std::vector<tln::ShopCapsule>* list : {&shop.capsules, &shop.bags}) {
        list->resize(tln::shop_capsules_max);
        for (size_t i = 0; i < list->size(); ++i) {
            tln::ShopCapsule& c = (*list)[i];
            c.id = uint16_t(1000 + i);
            c.name = eng::format("Capsule %zu", i);
            c.picture = "dufflebag_a_lb.bmp";
            c.price = 10000;
            c.prizes.assign(tln::capsule_prizes_max, {tln::prize_sp, 0, 0, 500, 1500, 10});
            for (size_t k = 0; k < 4; ++k)
                c.prizes[k] = {tln::prize_weapon, 0, 7, 0, 0, 5};
        }
    }
    bench.app.session.server_shop = shop;
    tln::proto::ServerInfo info;
    info.tier = 2;
    bench.app.session.server_info = info;
    tln::UiState& u = *bench.app.ui;
    u.staff_tab = tln::staff_tab_shop;
    u.staff_shop_page = int(state.range(0));
    u.staff_catalog_kind = tln::shop_item;
    u.staff_catalog_ware = tln::catalog_wares(tln::shop_item, "").at(100);
    for (int i = 0; i < 4; ++i)
        bench.frame();
    for (auto _ : state)
        bench.frame();
    benchmark::DoNotOptimize(u.staff_shop);
}
BENCHMARK(BM_StaffShopPage)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_StaffTab)
    ->Arg(tln::staff_tab_reports)
    ->Arg(tln::staff_tab_accounts)
    ->Arg(tln::staff_tab_recordings)
    ->Arg(tln::staff_tab_channels)
    ->Arg(tln::staff_tab_games)
    ->Arg(tln::staff_tab_servers)
    ->Unit(benchmark::kMicrosecond);

void BM_StaffRewardsPage(benchmark::State& state)
{
    StaffBench bench;
    tln::UiState& u = *bench.app.ui;
    const int page = int(state.range(0));
    u.staff_tab = page < 0 ? tln::staff_tab_events : tln::staff_tab_rewards;
    u.staff_rewards_page = page < 0 ? 0 : page;
    u.staff_rewards_asked = true; // the configuration is there: nothing to ask
    u.staff_event_index = int(tln::rewards_events_max) - 1;
    u.staff_box_kind = 9;
    for (int i = 0; i < 4; ++i)
        bench.frame();
    for (auto _ : state)
        bench.frame();
    benchmark::DoNotOptimize(u.staff_rewards_dirty);
}
BENCHMARK(BM_StaffRewardsPage)->DenseRange(-1, 4)->Unit(benchmark::kMicrosecond);

} // namespace

// BM_RewardsWindow  one GUI frame of the player's Rewards window, on the tab
//                   given as the argument (0 Today, 1 Quests, 2 Events), over
//                   a state at the service's own limits: a week with boxes,
//                   six play steps, 48 quests of the day and six of each of
//                   64 events, and 64 events of which five are shown.
namespace {

void fill_rewards(tln::Session& s)
{
    tln::RewardsState& r = s.rewards.emplace();
    r.now = 1800000000;
    r.day_ends = r.now + 5000;
    r.minutes = 95;
    for (uint32_t d = 0; d < 7; ++d)
        r.week.push_back({1000 * (d + 1), uint8_t(d % 3 == 2 ? d : tln::box_none)});
    r.week_at = 3;
    for (uint16_t m : {30, 60, 90, 120, 180, 240})
        r.play.push_back({m, 2500, uint8_t(m % 60 == 0 ? 4 : tln::box_none)});
    r.play_claimed = 1;
    for (uint32_t e = 0; e < 64; ++e) {
        tln::EventView& v = r.events.emplace_back();
        v.id = e + 1;
        v.name = eng::format("Event %u", e + 1);
        v.banner = std::string(160, 'b');
        v.theme = uint8_t(e % 9);
        v.from = r.now - 3600;
        v.to = r.now + 86400 * (e + 1);
        v.running = e % 2 == 0;
        v.sp_pct = 150;
        v.xp_pct = 200;
        v.drop_box = uint8_t(e % 10);
        v.drop_permille = 25;
        v.sign_in_sp = 1500;
    }
    for (uint32_t q = 0; q < 48 + 64 * 6; ++q) {
        tln::QuestState& v = r.quests.emplace_back();
        v.quest.goal = tln::QuestGoal(q % tln::quest_goal_count);
        v.quest.target = uint16_t(10 + q);
        v.quest.sp = 1200;
        v.quest.xp = 300;
        v.progress = q % 2 ? 5 : 10 + q;
        v.claimed = q % 3 == 0;
        v.event = q < 48 ? 0 : (q - 48) / 6 + 1;
    }
    r.all_quests_sp = 5000;
    r.all_quests_box = 4;
    r.boxes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

void BM_RewardsWindow(benchmark::State& state)
{
    StaffBench bench;
    tln::App& app = bench.app;
    app.ui->staff_open = false;
    fill_rewards(app.session);
    app.ui->rewards_open = true;
    app.ui->rewards_tab = int(state.range(0));
    auto frame = [&] {
        bench.clock += 1.0 / 60.0;
        app.frame_time = bench.clock;
        tln::ui::set_time(bench.clock);
        ImGui::NewFrame();
        tln::rewards_modal(app);
        ImGui::Render();
    };
    for (int i = 0; i < 4; ++i)
        frame();
    for (auto _ : state)
        frame();
    benchmark::DoNotOptimize(app.ui->rewards_open);
}
BENCHMARK(BM_RewardsWindow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
