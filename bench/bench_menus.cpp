// The server list on the CPU (goal: within 1 ms a frame):
//   BM_ServerListFrame  one GUI frame, new frame to render without a
//                       renderer, of the server list with 1,000 entries:
//                       the rows and their four cells made from the entries
//                       under the tab and filters, the selection settled and
//                       the list box of four columns drawn over a page.
//                       Argument 0 is the All tab, 1 the Community tab with
//                       every filter on.
//   BM_ServerRows       the rows alone, 1,000 entries, All tab.
//   BM_ServersPageFrame one GUI frame of the whole server list page on the
//                       fixture's "PageServer" with 1,000 listed entries:
//                       the rows, list box, tabs, buttons, ticker, status
//                       line and page command, signed in.
//   BM_JoinClickToChannels  the server list's join step on This PC (what
//                       Join, Enter and a double click run) to the channels
//                       screen, in a whole application signed in to the
//                       stand-in service, one fresh application each time;
//                       the counter "frames" is the frames it took.
//   BM_OptionsFrame     one GUI frame of the Options window over a bare
//                       application; argument 0 the Display tab, 1 the
//                       Graphics tab, 2 the Sound tab.
//   BM_OptionsControlsFrame  one GUI frame of the Options window on the
//                       controls page; argument 0 the keys tab with a key
//                       capture running, 1 the Controller tab with a pad
//                       holding two buttons, 2 the radio tab.
//   BM_OptionsConfirm   a press and release on Confirm to the closed window
//                       with "settings.cfg" written; the counter "frames"
//                       is the frames from the press.
// The channel page (goal: within 1 ms a frame):
//   BM_ChannelPageFrame one GUI frame of the whole channel page on the
//                       fixture's layout: 64 channels, a 200-line lobby
//                       chat log formatted and shown, the showcase panels
//                       and the furniture.
//   BM_EnterChannelToLobby  on This PC's server, from the channel list's
//                       double click (its request) to the lobby screen; the
//                       counter "frames" is the frames it took.
// The room page (goal: within 1 ms a frame):
//   BM_RoomPageFrame    one GUI frame of the whole room page on the
//                       fixture's layout, as the host of a room of 16 seats
//                       (8 a side) whose soldiers all wear 24-layer clan
//                       emblems, with a 200-line room chat log.
//   BM_StartClickToLoading  on This PC's server, in a Training room with its
//                       six targets, from the start button's request to the
//                       loading screen; the counter "frames" is the frames
//                       it took.
// The match as a player sees it:
//   BM_WalkMatchWholeFrame  on This PC's server in the self-test walk's match
//                       (Team Deathmatch on "crossroad", the rifle in
//                       hand), 1600 x 900,
//                       a new player's settings: one whole application
//                       frame (world, HUD, copy, present) in wall time;
//                       "fps", "cpu_ms" the processor time of every
//                       thread of the process a frame, "sun_map_side" the
//                       side of the sun's depth map in texels.
// The match's end:
//   BM_MatchOverToResult  on This PC's server in a Training match whose
//                       world is ready on the match screen: from the
//                       MatchOver message's arrival at the session to the
//                       first frame that drew the result page; the counter
//                       "frames" is the frames it took.
// The lobby page (goal: within 1 ms a frame):
//   BM_LobbyPageFrame   one GUI frame of the whole lobby page on the
//                       fixture's layout: 512 rooms of every mode and state,
//                       1,024 soldiers, 100 friends and requests, a 200-line
//                       chat log. Argument 0 shows the soldiers tab, 2 the
//                       room details, 3 the friend panel.
//   BM_RoomDoubleClickToRoom  on This PC's server with a second player's
//                       waiting room listed, from what a double click on
//                       that room runs (its join request) to the room
//                       screen; the counter "frames" is the frames it took.
// The recordings page (goal: within 1 ms a frame):
//   BM_RecordingsPageFrame  one GUI frame of the whole recordings page on
//                       the fixture's layout, after the scan: the server's
//                       list of 100 joined with 1,000 recordings kept on
//                       this PC, a row picked with its details and memo.
//   BM_RecordingsScan   the folder of 1,000 kept recordings read again, each
//                       header and match setup decoded, and the list made.
// The clans window (goal: within 1 ms a frame):
//   BM_ClanDirectoryFrame  one GUI frame of the clans window outside a clan
//                       on the joining page: a directory of 1,000 clans,
//                       each with a 24-layer emblem of shape 255 as sent,
//                       one of them picked.
//   BM_FoundingConfirmToOwnClan  from the press on Confirm of the founding
//                       form, at the stand-in service, to the first frame
//                       that drew the own-clan view of the new clan; the
//                       counter "frames" is the frames it took.
// The shop's buy dialog (goal: within 1 ms a frame):
//   BM_BuyDialogFrame   one GUI frame of the buy dialog alone as a gift of a
//                       weapon with three offers to one of 100 friends (half
//                       of them on duty), the friends list and the terms
//                       made anew, over a bare application.
//   BM_BuyConfirmToNewSp  on This PC's server, signed in at the stand-in
//                       service with SP to spend: from what the dialog's
//                       Confirm runs (the purchase of a 7-day rent) to the
//                       first frame whose session holds the SP the service
//                       settled; the counter "frames" is the frames it took.
// The inventory (goal: within 1 ms a frame):
//   BM_InventoryPartTab one GUI frame of the characters tab on the Head
//                       part tab, its list made over every built-in item and
//                       1,000 pack parts of the player's force, all owned
//                       (1,938 inventory entries), on the fixture's layout.
//   BM_InventoryItemsFrame  one GUI frame of the items tab over a 2,048-item
//                       inventory (the built-in items and 1,110 pack game
//                       items), the last one picked with its details.
//   BM_RoomInventoryToShop  on This PC's server in a room of its own, from
//                       what the room's Inventory button runs to the first
//                       frame that drew the inventory; the counter "frames"
//                       is the frames it took.
// The emblem maker (goal: within 1 ms a frame):
//   BM_EmblemMakerDragFrame  one GUI frame of the emblem maker over a bare
//                       application on the fixture data, one of 24 layers
//                       (drawn shapes and pictures) dragged round the
//                       canvas: the pointer moves every frame with the
//                       button held, so the emblem on the canvas and its
//                       three previews are drawn anew each time.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_time.h"
#include "bench/headless_gui.h"
#include "bench/live_rig.h"
#include "client/app.h"
#include "client/ui_state.h"
#include "client/world/world.h"
#include "data/document.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/gfx/device.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/registry.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"
#include "game/rules/ranks.h"
#include "game/rules/recording.h"
#include "game/rules/shop.h"
#include "game/rules/wares.h"
#include "game/rules/weapons.h"
#include "server/server.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/page.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/sheets.h"
#include "ui/kit/space.h"
#include "ui/kit/text.h"
#include "ui/kit/timers.h"
#include "ui/kit/widgets.h"
#include "ui/menus/channels.h"
#include "ui/menus/joining.h"
#include "ui/menus/lobby.h"
#include "ui/menus/options/options.h"
#include "ui/menus/recordings/recordings.h"
#include "ui/menus/room.h"
#include "ui/menus/server_rows.h"
#include "ui/menus/servers.h"
#include "ui/menus/windows.h"
#include "ui/social/clans/clans.h"
#include "ui/social/clans/emblem_maker.h"
#include "ui/social/emblems.h"
#include "ui/social/shop.h"
#include "ui/social/shop/capsules.h"
#include "ui/social/shop/dialogs.h"
#include "ui/social/shop/inventory.h"
#include "ui/social/shop_cards.h"
#include "ui/social/shop_helpers.h"
#include "ui/tests/second_client.h"

#include "client/app.h"
#include "data/tests/fixtures/corvane_fixture.h"

namespace {

struct StandInTexture : eng::Texture {
    uint64_t native_handle() const override { return 42; }
};

const char* const page_text =
    "WINDOW {\nID 1\nRECT 0 0 1024 768\n"
    "IMAGE { ID 2; RECT 0 0 1024 768; BACKCOLOR 255 20 20 20 }\n"
    "LISTBOX { ID 101; RECT 40 170 980 700; SCROLLID 1\n"
    "COLUMN { TITLE \"Condition\"; WIDTH 110 }\nCOLUMN { TITLE \"Server name\"; WIDTH 600 }\n"
    "COLUMN { TITLE \"Players\"; WIDTH 120 }\nCOLUMN { TITLE \"Ping\" }\n}\n}\n";

// A mix like the service's list: one official server in ten, one locked in
// seven, ranks, packs, favourites and entries that have not answered.
std::vector<tln::ServerEntry> entries(size_t count)
{
    std::vector<tln::ServerEntry> list(count);
    for (size_t i = 0; i < count; ++i) {
        tln::ServerEntry& e = list[i];
        e.id = i + 1;
        e.name = "Community server number " + std::to_string(i);
        e.address = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        e.this_pc = i == 0;
        e.official = i % 10 == 1;
        e.locked = i % 7 == 3;
        e.saved = i % 50 == 7;
        e.tier = uint8_t(i % 3 == 0);
        e.min_rank = uint8_t(i % 11 == 0 ? 12 : 0);
        e.pack_bytes = i % 13 == 0 ? uint32_t(i * 40000) : 0;
        e.slots = 32;
        e.players = uint16_t(i % 33);
        e.online = i % 9 != 0;
        e.ping_ms = e.online ? int32_t(i % 250) : -1;
    }
    return list;
}

struct Sheets {
    tln::ui::SheetSet set;
    Sheets()
    {
        set.sheets.push_back({"main", "sheet.png"});
        for (const char* name : {"list_selected_1", "scroll_up_button_1", "scroll_down_button_1"}) {
            const uint32_t i = uint32_t(set.sprites.size());
            set.sprites.push_back({name, 0, 0, int(i) * 40, 64, int(i) * 40 + 40});
            set.sprite_index[name].push_back(i);
        }
        auto texture = std::make_shared<StandInTexture>();
        texture->desc.width = 256;
        texture->desc.height = 256;
        set.textures.push_back(texture);
        tln::ui::set_sheets(&set);
    }
    ~Sheets() { tln::ui::set_sheets(nullptr); }
};

tln::ServerFilters filters_for(int64_t arg)
{
    if (arg == 0) return {};
    return {tln::servers_community, false, true, true, true, true};
}

void BM_ServerListFrame(benchmark::State& state)
{
    HeadlessGui gui(1600, 900);
    tln::ui::apply_style(ImGui::GetStyle());
    tln::ui::set_fonts(gui.host);
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    Sheets sheets;
    tln::ui::PageHolder page = cv1::data::TextDocument::parse(page_text);
    if (!page) {
        state.SkipWithError("the page does not parse");
        return;
    }
    const std::vector<tln::ServerEntry> list = entries(1000);
    std::vector<uint64_t> favourites, recent;
    for (uint64_t id = 1; id <= 64; ++id) favourites.push_back(id * 15);
    for (uint64_t id = 1; id <= 12; ++id) recent.push_back(id * 31);
    const tln::ServerViewer viewer{5, false, favourites, recent};
    const tln::ServerFilters filters = filters_for(state.range(0));
    const std::string titles[] = {"Condition", "Server name", "Players", "Ping"};
    const int32_t skip[] = {501};
    int selected = 0;
    double clock = 0;
    size_t shown = 0;
    int clicks = 0;
    auto frame = [&] {
        clock += 1.0 / 60.0;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        tln::ui::begin_classic_page("##page_server");
        tln::ui::draw_page(page, skip);
        const std::vector<tln::ui::ListRow> rows = tln::server_rows(list, filters, viewer);
        const int chosen = tln::settle_server_selection(rows, list.size(), selected);
        clicks += tln::ui::node_listbox(page, 101, rows.data(), int(rows.size()), chosen, titles, 4)
                      .row_id;
        shown = rows.size();
        tln::ui::end_classic_page();
        ImGui::Render();
    };
    for (int i = 0; i < 4; ++i) frame();
    for (auto _ : state) frame();
    benchmark::DoNotOptimize(clicks);
    state.counters["rows"] = double(shown);
}
BENCHMARK(BM_ServerListFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ServerRows(benchmark::State& state)
{
    const std::vector<tln::ServerEntry> list = entries(1000);
    std::vector<uint64_t> favourites{15, 30, 45};
    const tln::ServerViewer viewer{5, false, favourites, {}};
    for (auto _ : state) {
        auto rows = tln::server_rows(list, {}, viewer);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ServerRows)->Unit(benchmark::kMicrosecond);

// The program's log silenced for a benchmark's life, whichever way it ends.
struct QuietLog {
    QuietLog() { eng::set_log_sink([](int, const std::string&) {}); }
    ~QuietLog() { eng::set_log_sink(nullptr); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// What a whole-program benchmark stands on: the log silenced from before
// the rig starts, the live rig and the application it brings to a place
// of the menus.
struct LiveMenus {
    QuietLog quiet;
    benchrig::LiveRig rig;
    std::unique_ptr<tln::App> app;

    ~LiveMenus() { app.reset(); }
    // False, with the benchmark skipped, without a display, data or stand-in.
    bool ready(benchmark::State& state)
    {
        if (!rig.ok) state.SkipWithError("no display, data or stand-in");
        return rig.ok;
    }
    // The application `place` brought there; false, with the benchmark
    // skipped for what was `missing`, when the rig or the way there failed.
    bool reach(benchmark::State& state, std::unique_ptr<tln::App> (*place)(benchrig::LiveRig&),
               const char* missing)
    {
        if (!ready(state)) return false;
        app = place(rig);
        if (!app) state.SkipWithError(missing);
        return app != nullptr;
    }
};

void BM_JoinClickToChannels(benchmark::State& state)
{
    LiveMenus live;
    if (!live.ready(state)) return;
    double frames = 0;
    int64_t joins = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<tln::App> app = live.rig.signed_in();
        if (!app || !benchrig::LiveRig::frames_until(
                        *app, [](tln::App& a) { return a.screen == tln::Screen::servers; }, 10.0)) {
            state.SkipWithError("not signed in on the server list");
            break;
        }
        const std::vector<tln::ServerEntry> list = app->server_list();
        const uint32_t first = app->frame_count;
        state.ResumeTiming();
        tln::join_selected_server(*app, &list[0]);
        const bool entered = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::channels; }, 20.0);
        state.PauseTiming();
        if (!entered) {
            state.SkipWithError("the channels screen never came");
            break;
        }
        frames += double(app->frame_count - first);
        ++joins;
        app.reset();
        state.ResumeTiming();
    }
    if (joins > 0) state.counters["frames"] = frames / double(joins);
}
BENCHMARK(BM_JoinClickToChannels)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ServersPageFrame(benchmark::State& state)
{
    HeadlessGui gui(1600, 900);
    tln::ui::apply_style(ImGui::GetStyle());
    tln::ui::set_fonts(gui.host);
    tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
    Sheets sheets;
    engtest::TempFolder folder("bench-servers-page");
    tln::App app;
    if (folder.path.empty() || !cvtest::write_corvane_fixture(folder.path) ||
        !app.data.set_root(folder.path)) {
        state.SkipWithError("no fixture");
        return;
    }
    app.loaded = true;
    app.screen = tln::Screen::servers;
    std::vector<tln::ServerEntry> list = entries(1001);
    list.erase(list.begin()); // the page adds This PC itself
    app.session.servers = std::move(list);
    app.session.signed_in = true;
    app.session.code_name = "Viper";
    // A list request in flight: the page asks nothing of the network.
    app.session.servers_pending = true;
    for (uint64_t id = 1; id <= 64; ++id) app.settings.favourites.push_back(id * 15);
    app.options.user = "viper"; // no sign-in modal
    double clock = 10.0;
    auto frame = [&] {
        clock += 1.0 / 60.0;
        app.frame_time = clock;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        tln::servers_page(app);
        ImGui::Render();
    };
    for (int i = 0; i < 4; ++i) frame();
    for (auto _ : state) frame();
    state.counters["entries"] = double(app.session.servers.size());
}
BENCHMARK(BM_ServersPageFrame)->Unit(benchmark::kMicrosecond);

struct OptionsRig {
    HeadlessGui gui{1600, 900};
    tln::App app;
    double clock = 0;
    OptionsRig()
    {
        tln::ui::apply_style(ImGui::GetStyle());
        tln::ui::set_fonts(gui.host);
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
        app.window.width = 1920;
        app.window.height = 1080;
    }
    void frame()
    {
        clock += 1.0 / 60.0;
        app.frame_time = clock;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        if (app.ui->options_open) tln::options_modal(app);
        ImGui::Render();
    }
};

void BM_OptionsFrame(benchmark::State& state)
{
    OptionsRig rig;
    tln::open_options(rig.app, 0, int(state.range(0)));
    for (int i = 0; i < 4; ++i) rig.frame();
    for (auto _ : state) rig.frame();
    if (!rig.app.ui->options_open) state.SkipWithError("the window closed");
}
BENCHMARK(BM_OptionsFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_OptionsControlsFrame(benchmark::State& state)
{
    OptionsRig rig;
    const int tab = int(state.range(0));
    tln::open_options(rig.app, 1, tab);
    eng::input::PadState pad;
    pad.buttons = eng::input::pad_a | eng::input::pad_lb;
    pad.left_x = 0.5f;
    pad.right_trigger = 0.7f;
    rig.app.pads.set_test_state(&pad);
    rig.app.pads.update();
    for (int i = 0; i < 4; ++i) rig.frame();
    if (tab == 0) {
        rig.app.ui->key_capture = 4;
        rig.app.ui->capture_started = rig.clock;
    }
    for (auto _ : state) rig.frame();
    if (!rig.app.ui->options_open) state.SkipWithError("the window closed");
    if (tab == 0 && rig.app.ui->key_capture != 4) state.SkipWithError("the capture ended");
}
BENCHMARK(BM_OptionsControlsFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_OptionsConfirm(benchmark::State& state)
{
    QuietLog quiet;
    const std::string path =
        (std::filesystem::temp_directory_path() / "tessaline_bench_options.cfg").string();
    tln::Settings::set_path(path);
    OptionsRig rig;
    double frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        tln::open_options(rig.app, 0, 0);
        rig.app.ui->options_settings.fov = float(60 + runs % 40);
        tln::ui::set_classic_space();
        const ImVec2 at = tln::ui::classic_to_screen(708, 616);
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        for (int i = 0; i < 3; ++i) rig.frame();
        state.ResumeTiming();
        int n = 0;
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        rig.frame();
        ++n;
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        while (rig.app.ui->options_open && n < 20) {
            rig.frame();
            ++n;
        }
        state.PauseTiming();
        if (rig.app.ui->options_open || !std::filesystem::exists(path)) {
            state.SkipWithError("Confirm did not close the window and write the file");
            break;
        }
        frames += n;
        ++runs;
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["frames"] = frames / double(runs);
    std::remove(path.c_str());
    tln::Settings::set_path("");
}
BENCHMARK(BM_OptionsConfirm)->Unit(benchmark::kMillisecond)->Iterations(20);

// [SECTION] Channel page

// A GUI without a renderer and a bare application on the fixture data,
// its layouts ready to load, drawing one page a frame.
struct PageBench {
    engtest::TempFolder scratch;
    HeadlessGui gui{1600, 900};
    tln::App app;
    bool ok = false;
    double clock = 0;

    explicit PageBench(const char* name) : scratch{name}
    {
        tln::ui::apply_style(ImGui::GetStyle());
        tln::ui::set_fonts(gui.host);
        tln::ui::set_area({0, 0, 1600, 900}, 1600, 900);
        const std::string folder = scratch.path + "/data";
        ok = cvtest::write_corvane_fixture(folder) && app.data.set_root(folder);
        app.sheets.data = &app.data;
        app.loaded = true;
    }
    void frame(void (*page)(tln::App&))
    {
        clock += 1.0 / 60.0;
        app.frame_time = clock;
        tln::ui::set_time(clock);
        ImGui::NewFrame();
        page(app);
        ImGui::Render();
    }
};

void BM_ChannelPageFrame(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-channels");
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    tln::App& app = bench.app;
    for (int i = 0; i < 64; ++i) {
        tln::proto::ChannelInfo c;
        c.id = uint8_t(i + 1);
        c.name = "Channel " + std::to_string(i + 1) + (i % 3 ? " Rookies" : " Veterans");
        c.kind = uint8_t(i % 8);
        c.players = int16_t(i * 3 % 101);
        c.capacity = 100;
        c.may_enter = i % 5 != 4;
        c.limit_text = i % 4 ? "" : "Below Sergeant";
        app.session.channels.push_back(c);
    }
    for (int i = 0; i < 200; ++i) {
        tln::proto::ChatLine line;
        line.scope = uint8_t(i % 8);
        line.sender = "Soldier" + std::to_string(i % 17);
        line.text = "a line of lobby chat number " + std::to_string(i) + ", long enough to wrap";
        line.target = i % 16 == 4 ? "Viper" : "";
        line.clan = i % 8 == 7 ? "Wolves" : "";
        line.role = uint8_t(i % 11 == 0);
        app.session.lobby_chat.push_back({line, 0.0});
    }
    app.screen = tln::Screen::channels;
    auto frame = [&] { bench.frame(tln::channels_page); };
    for (int i = 0; i < 4; ++i) frame();
    for (auto _ : state) frame();
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_ChannelPageFrame)->Unit(benchmark::kMicrosecond);

// The program signed in at the stand-in service and joined to This PC's
// server on the fixture data, on the channel page with its list; none when
// it did not get there.
std::unique_ptr<tln::App> on_this_pcs_channels(benchrig::LiveRig& rig)
{
    std::unique_ptr<tln::App> app = rig.ok ? rig.signed_in() : nullptr;
    if (!app) return nullptr;
    app->join_server(app->server_list()[0], "");
    if (!benchrig::LiveRig::frames_until(
            *app,
            [](tln::App& a) { return a.screen == tln::Screen::channels && !a.session.channels.empty(); },
            20.0))
        return nullptr;
    return app;
}

// From the channel page.
void BM_EnterChannelToLobby(benchmark::State& state)
{
    LiveMenus live;
    if (!live.reach(state, on_this_pcs_channels, "not on the channel page")) return;
    std::unique_ptr<tln::App>& app = live.app;
    double frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        // What a double click on an open channel asks for.
        const tln::proto::ChannelInfo* open = nullptr;
        for (const tln::proto::ChannelInfo& c : app->session.channels)
            if (c.may_enter && !open) open = &c;
        if (!open) {
            state.SkipWithError("no open channel");
            break;
        }
        const uint32_t first = app->frame_count;
        app->session.enter_channel(open->id);
        const bool in_lobby = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::lobby; }, 10.0);
        state.PauseTiming();
        if (!in_lobby) {
            state.SkipWithError("the lobby never came");
            break;
        }
        frames += double(app->frame_count - first);
        ++runs;
        app->session.leave_channel();
        app->go(tln::Screen::channels);
        benchrig::LiveRig::frames_until(*app, [](tln::App& a) { return a.session.channel == 0; }, 10.0);
        // The server holds each sender to a message budget: let it refill.
        benchrig::LiveRig::frames_until(*app, [](tln::App&) { return false; }, 1.5);
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["frames"] = frames / double(runs);
}
BENCHMARK(BM_EnterChannelToLobby)->Unit(benchmark::kMillisecond)->Iterations(5);

// [SECTION] Room page

tln::ClanMark busy_mark(int seed)
{
    tln::ClanMark mark;
    mark.layers.resize(24);
    for (size_t k = 0; k < mark.layers.size(); ++k) {
        tln::EmblemLayer& l = mark.layers[k];
        l.shape = uint8_t((seed + k * 7) % 30);
        l.across = uint8_t(20 + (k * 13) % 160);
        l.down = uint8_t(20 + (k * 29) % 160);
        l.width = uint8_t(40 + k * 5);
        l.height = uint8_t(30 + k * 4);
        l.turn = uint16_t(k * 15);
        l.red = uint8_t(k * 10);
        l.green = uint8_t(255 - k * 10);
        l.blue = uint8_t(seed * 40);
        l.flags = k % 4 == 0 ? 0x03 : 0;
    }
    return mark;
}

void BM_RoomPageFrame(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-room");
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    tln::App& app = bench.app;
    tln::Session& s = app.session;
    s.own_id = 1;
    s.profile.name = "Soldier0";
    s.profile.clan = "Wolves";
    s.profile.mark = busy_mark(0);
    tln::proto::RoomState room;
    room.room = 12;
    room.settings.mode = 1;
    room.settings.map = "missile";
    for (int i = 0; i < 16; ++i) {
        tln::proto::SeatInfo seat;
        seat.id = uint32_t(i + 1);
        seat.name = "Soldier" + std::to_string(i);
        seat.xp = uint32_t(i * 37000);
        seat.team = uint8_t(i % 2);
        seat.place = uint8_t(i / 2);
        seat.ready = uint8_t(i % 3 == 0);
        seat.host = i == 0;
        seat.force = uint8_t(i % 12);
        seat.ping = uint16_t(20 + i);
        seat.clan = "Clan " + std::to_string(i % 4);
        seat.mark = busy_mark(i);
        room.seats.push_back(seat);
    }
    s.room = room;
    for (int i = 0; i < 200; ++i) {
        tln::proto::ChatLine line;
        line.scope = uint8_t(i % 5);
        line.sender = "Soldier" + std::to_string(i % 16);
        line.text = "a line of room chat number " + std::to_string(i) + ", long enough to wrap";
        s.room_chat.push_back({line, 0.0});
    }
    app.screen = tln::Screen::room;
    auto frame = [&] { bench.frame(tln::room_page); };
    for (int i = 0; i < 4; ++i) frame();
    if (app.screen != tln::Screen::room) {
        state.SkipWithError("the room page left");
        return;
    }
    for (auto _ : state) frame();
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_RoomPageFrame)->Unit(benchmark::kMicrosecond);

// On This PC's server, in the first channel it may enter, in a Training
// room of its own made as `training` asks (on the last map Training plays
// when it names none); none when it did not get there.
// Joined to This PC, in a room of its own made with `room`; `in_lobby`, when
// given, runs first in the lobby and may fail.
std::unique_ptr<tln::App> in_a_room_as(benchrig::LiveRig& rig, tln::proto::RoomSettings room,
                                       bool (*in_lobby)(tln::App&) = nullptr)
{
    std::unique_ptr<tln::App> app = on_this_pcs_channels(rig);
    bool ready = app != nullptr;
    if (ready) {
        for (const tln::proto::ChannelInfo& c : app->session.channels)
            if (c.may_enter) {
                app->session.enter_channel(c.id);
                break;
            }
        ready = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::lobby; }, 10.0);
    }
    if (ready && in_lobby) ready = in_lobby(*app);
    if (ready) {
        if (room.map.empty()) {
            const std::vector<std::string> maps = app->maps_for_mode(room.mode, false);
            room.map = maps.empty() ? std::string() : maps.back();
        }
        ready = room.normalise() && app->session.create_room(room);
    }
    if (ready)
        ready = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::room && a.session.room.has_value(); },
            10.0);
    if (!ready) app.reset();
    return app;
}

std::unique_ptr<tln::App> in_a_training_room_as(benchrig::LiveRig& rig,
                                                tln::proto::RoomSettings training)
{
    training.mode = tln::training_mode;
    return in_a_room_as(rig, training);
}

std::unique_ptr<tln::App> in_a_training_room(benchrig::LiveRig& rig)
{
    return in_a_training_room_as(rig, {});
}

// From the channel page through the lobby into a Training room of its own.
void BM_StartClickToLoading(benchmark::State& state)
{
    LiveMenus live;
    if (!live.reach(state, in_a_training_room, "not in a Training room")) return;
    std::unique_ptr<tln::App>& app = live.app;
    auto in_idle_room = [](tln::App& a) {
        return a.screen == tln::Screen::room && a.session.room && !a.session.room->playing &&
               a.session.room->seats.size() >= 7;
    };
    if (!benchrig::LiveRig::frames_until(*app, in_idle_room, 10.0)) {
        state.SkipWithError("not in a Training room");
        return;
    }
    double frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        // What the host's start button asks for.
        const uint32_t first = app->frame_count;
        app->session.start_game();
        const bool loading = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::loading; }, 10.0);
        state.PauseTiming();
        if (!loading) {
            state.SkipWithError("the loading screen never came");
            break;
        }
        frames += double(app->frame_count - first);
        ++runs;
        app->leave_match();
        if (!benchrig::LiveRig::frames_until(*app, in_idle_room, 20.0)) {
            state.SkipWithError("the room never came back");
            break;
        }
        // The server holds each sender to a message budget: let it refill.
        benchrig::LiveRig::frames_until(*app, [](tln::App&) { return false; }, 1.5);
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["frames"] = frames / double(runs);
}
// The server lets a player start three matches a minute.
BENCHMARK(BM_StartClickToLoading)->Unit(benchmark::kMillisecond)->Iterations(3);

// [SECTION] Lobby page

void BM_LobbyPageFrame(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-lobby");
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    tln::App& app = bench.app;
    tln::Session& s = app.session;
    for (int i = 0; i < 512; ++i) {
        tln::proto::RoomSummary r;
        r.number = uint16_t(i + 1);
        r.name = "Room of soldier " + std::to_string(i) + (i % 4 ? " rookies" : " veterans only");
        r.mode = uint8_t(i % 12);
        r.map = i % 2 ? "shanghai" : "missile";
        r.host = "Soldier" + std::to_string(i);
        r.players = uint8_t(i % 17);
        r.max_players = 16;
        r.playing = uint8_t(i % 3);
        r.locked = uint8_t(i % 7 == 3);
        r.join_in_progress = uint8_t(i % 2);
        r.no_sniper = uint8_t(i % 5 == 1);
        r.clan_match = uint8_t(i % 11 == 0);
        r.clan_names[0] = "Wolves";
        s.rooms[r.number] = r;
    }
    for (uint32_t i = 0; i < 1024; ++i) {
        tln::proto::LobbyUser u;
        u.id = 1000 + i;
        u.name = "Soldier" + std::to_string(i);
        u.xp = i * 977;
        u.room = uint16_t(i % 3 ? 0 : 1 + i % 512);
        u.clan = i % 4 ? "" : "Wolves";
        u.name_colour = uint8_t(i % 9);
        s.lobby_users[u.id] = u;
    }
    s.own_id = 1000;
    s.friends.emplace();
    for (int i = 0; i < 100; ++i) {
        tln::FriendEntry f;
        f.name = "Friend" + std::to_string(i);
        f.state = uint8_t(i % 10 == 9 ? 1 : 0);
        f.online = i % 3 != 0;
        f.where = "In the lobby of Rookies";
        f.last_seen = 1700000000 + uint64_t(i);
        s.friends->entries.push_back(f);
    }
    s.mail.emplace();
    for (int i = 0; i < 200; ++i) {
        tln::proto::ChatLine line;
        line.scope = uint8_t(i % 8);
        line.sender = "Soldier" + std::to_string(i % 17);
        line.text = "a line of lobby chat number " + std::to_string(i) + ", long enough to wrap";
        s.lobby_chat.push_back({line, 0.0});
    }
    s.channel_name = "Rookies";
    app.screen = tln::Screen::lobby;
    app.ui->lobby_tab = int(state.range(0));
    app.ui->room_selected = 5;
    app.ui->selected_friend = "Friend4";
    auto frame = [&] { bench.frame(tln::lobby_page); };
    for (int i = 0; i < 4; ++i) frame();
    for (auto _ : state) frame();
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_LobbyPageFrame)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The program in the lobby of This PC's server's first channel, and a
// second player there who made a waiting room.
void BM_RoomDoubleClickToRoom(benchmark::State& state)
{
    LiveMenus live;
    if (!live.ready(state)) return;
    live.rig.standin.add_account("bravo-token", tlntest::StandinAccount{2002, "Bravo", 0, 0, 0, 1, 0});
    if (!live.reach(state, on_this_pcs_channels, "not on the channel page")) return;
    std::unique_ptr<tln::App>& app = live.app;
    app->session.enter_channel(app->session.channels.front().id);
    bool ready = benchrig::LiveRig::frames_until(*app, [](tln::App& a) { return a.screen == tln::Screen::lobby; },
                                                 10.0);
    uitest::SecondClient bravo;
    if (ready) ready = bravo.join(live.rig.standin, "bravo-token", "Bravo", app->local_server->host.socket.local_port);
    if (ready) {
        tln::proto::RoomSettings room;
        room.name = "Bravo's den";
        room.mode = 2;
        room.map = "shanghai";
        room.normalise();
        bravo.session.create_room(room);
        ready = bravo.until([&] { return bravo.session.room.has_value(); }, 10.0);
    }
    const tln::proto::RoomSummary* listed = nullptr;
    const double end = eng::now() + 10.0;
    while (ready && !listed && eng::now() < end) {
        app->frame();
        bravo.step();
        for (const auto& [number, r] : app->session.rooms)
            if (r.name == "Bravo's den") listed = &r;
    }
    if (!listed) {
        state.SkipWithError("no room of the second player in the lobby");
        return;
    }
    const tln::proto::RoomSummary target = *listed;
    double frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const uint32_t first = app->frame_count;
        tln::enter_room(*app, target);
        const bool in_room = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::room; }, 10.0);
        state.PauseTiming();
        if (!in_room) {
            state.SkipWithError("the room screen never came");
            break;
        }
        frames += double(app->frame_count - first);
        ++runs;
        app->session.leave_room();
        const double back = eng::now() + 10.0;
        while (app->screen != tln::Screen::lobby && eng::now() < back) {
            app->frame();
            bravo.step();
        }
        bravo.until([] { return false; }, 0.2);
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["frames"] = frames / double(runs);
}
BENCHMARK(BM_RoomDoubleClickToRoom)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

namespace {

// The match of the room `app` is in, loaded and under way.
std::unique_ptr<tln::App> started_match(std::unique_ptr<tln::App> app)
{
    using benchrig::LiveRig;
    if (!app) return nullptr;
    app->session.set_ready(1);
    app->session.start_game();
    if (!LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::match && a.world && a.world->ready(); },
            30.0))
        return nullptr;
    return app;
}

// Joined to This PC, in a Training room of one player and its targets, its
// match loaded and under way.
std::unique_ptr<tln::App> in_training_match(benchrig::LiveRig& rig)
{
    tln::proto::RoomSettings settings;
    settings.name = "Result bench";
    settings.map = "missile";
    return started_match(in_a_training_room_as(rig, settings));
}

// The walk's rifle bought and carried, as the walk does in the lobby.
bool carrying_the_rifle(tln::App& app)
{
    using benchrig::LiveRig;
    static uint16_t rifle = tln::no_weapon;
    for (const tln::WeaponInfo& w : tln::weapons())
        if (w.code == "m4a1") rifle = w.id;
    if (rifle == tln::no_weapon) return false;
    app.session.buy(tln::shop_weapon, rifle, 0);
    if (!LiveRig::frames_until(
            app,
            [](tln::App& a) {
                const std::vector<uint16_t>& owned = a.session.owned_weapons;
                return std::find(owned.begin(), owned.end(), rifle) != owned.end();
            },
            20.0))
        return false;
    tln::Loadout loadout = app.session.profile.loadout;
    loadout.weapons[size_t(loadout.slot_of(rifle))] = rifle;
    app.session.set_loadout(app.session.profile.force, loadout);
    return LiveRig::frames_until(
        app,
        [](tln::App& a) {
            const auto& carried = a.session.profile.loadout.weapons;
            return std::find(carried.begin(), carried.end(), rifle) != carried.end();
        },
        20.0);
}

// The self-test walk's match: Team Deathmatch on "crossroad" (the walk's
// fixture map, written beside the rig's data), one player, who has bought
// the walk's rifle and carries it.
std::unique_ptr<tln::App> in_crossroad_match(benchrig::LiveRig& rig)
{
    if (!cvtest::write_walk_fixture(rig.options.data_folder)) return nullptr;
    rig.standin.add_user("viper", "secret", "token-viper",
                         tlntest::StandinAccount{2001, "Viper", 0, 0, 0, 1, 0, 4000000000u});
    tln::proto::RoomSettings settings;
    settings.name = "Frame bench";
    settings.mode = 1;
    settings.map = "crossroad";
    settings.goal = 100;
    settings.time_limit = 10;
    return started_match(in_a_room_as(rig, settings, carrying_the_rifle));
}

// The whole frame a player waits for in a match on the walk's map at
// 1600 x 900 with the settings a new player has: the world, the HUD, the copy
// into the window and the present, as the application's own loop runs them.
// The first two seconds of the match run untimed (the programs compile at
// their first use). "cpu_ms" is the processor time of every thread of the
// process a frame.
void BM_WalkMatchWholeFrame(benchmark::State& state)
{
    LiveMenus live;
    if (!live.reach(state, in_crossroad_match, "no match under way")) return;
    tln::App& app = *live.app;
    const double warm = eng::now() + 2.0;
    while (eng::now() < warm)
        app.frame();
    if (app.screen != tln::Screen::match || !app.world || !app.world->alive) {
        state.SkipWithError("the match ended or its soldier is not alive");
        return;
    }
    const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
        app.frame();
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start) * 1000.0 / n;
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["window_width"] = float(app.window.width);
    state.counters["sun_map_side"] = float(app.world->renderer.sun_map_side());
}
BENCHMARK(BM_WalkMatchWholeFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_MatchOverToResult(benchmark::State& state)
{
    LiveMenus live;
    if (!live.reach(state, in_training_match, "no Training match under way")) return;
    std::unique_ptr<tln::App>& app = live.app;
    tln::proto::MatchOver over;
    tln::proto::RewardRow own;
    own.id = app->session.own_id;
    own.xp = 120;
    own.sp = 45;
    over.rewards.push_back(own);
    const tln::proto::Bytes message = tln::proto::encode_match_over(over);
    double frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const uint32_t first = app->frame_count;
        app->session.on_message(message, app->frame_time);
        const bool shown = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::result; }, 10.0);
        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("the result never came");
            break;
        }
        frames += double(app->frame_count - first);
        ++runs;
        // Back into the match as it stood.
        app->world->match_over = false;
        app->session.match_over.reset();
        app->go(tln::Screen::match);
        app->frame();
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["frames"] = frames / double(runs);
}
BENCHMARK(BM_MatchOverToResult)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

namespace {

// [SECTION] Recordings page

// 1,000 recordings kept under the bench's own settings folder, matches 1 to
// 1,000, and the server's list of 100, half of them kept here too.
struct RecordingsBench : PageBench {
    std::string old_settings = tln::Settings::path();

    RecordingsBench() : PageBench("bench-recordings")
    {
        tln::Settings::set_path(scratch.path + "/settings.cfg");
        const std::string folder = tln::replays_folder();
        std::filesystem::create_directories(folder);
        tln::proto::MatchSetup setup;
        setup.room.map = "shanghai";
        for (int i = 0; i < 16; ++i) {
            tln::proto::MatchPlayer p;
            p.id = uint32_t(10 + i);
            p.name = "Soldier" + std::to_string(i);
            setup.players.push_back(p);
        }
        const std::vector<uint8_t> load = tln::proto::encode_match_load(setup);
        const uint8_t message[64] = {};
        for (uint32_t m = 1; m <= 1000 && ok; ++m) {
            tln::RecordingHeader h;
            h.version = 24;
            h.match_id = m;
            h.started = 1765000000 + int64_t(m) * 600;
            h.server_name = "This PC";
            h.setup = load;
            tln::RecordingWriter w;
            ok = w.open(folder + "/" + std::to_string(h.started) + "_" + std::to_string(m) +
                            ".replay",
                        h);
            for (int t = 0; t < 20 && ok; ++t) w.append(t * 50, message, sizeof message);
            w.close();
        }
        std::vector<tln::proto::ReplayEntry> list;
        for (uint32_t i = 0; i < 100; ++i) {
            tln::proto::ReplayEntry e;
            e.match = i % 2 ? 1000 - i : 2000 + i;
            e.started = 1765000000 + uint64_t(e.match) * 600;
            e.map = "missile";
            e.mode = uint8_t(i % 12);
            e.seconds = uint16_t(60 + i);
            e.players = uint8_t(i % 17);
            e.bytes = 40000;
            e.team = uint8_t(i % 3);
            e.outcome = uint8_t(i % 4);
            list.push_back(e);
        }
        app.session.server_name = "This PC";
        app.session.replay_list = list;
        app.screen = tln::Screen::recordings;
        tln::kept_recordings() = {};
    }
    ~RecordingsBench()
    {
        tln::kept_recordings() = {};
        tln::Settings::set_path(old_settings);
    }
};

void BM_RecordingsPageFrame(benchmark::State& state)
{
    QuietLog quiet;
    RecordingsBench bench;
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    for (const tln::KeptRecording& row : tln::list_kept_recordings(bench.app.session))
        if (row.match == 990) bench.app.ui->recordings_selected = tln::recording_row_key(row);
    for (int i = 0; i < 4; ++i) bench.frame(tln::recordings_page);
    state.counters["rows"] = double(tln::list_kept_recordings(bench.app.session).size());
    for (auto _ : state) bench.frame(tln::recordings_page);
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_RecordingsPageFrame)->Unit(benchmark::kMicrosecond);

void BM_RecordingsScan(benchmark::State& state)
{
    RecordingsBench bench;
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    for (auto _ : state) {
        tln::rescan_kept_recordings();
        benchmark::DoNotOptimize(tln::list_kept_recordings(bench.app.session));
    }
}
BENCHMARK(BM_RecordingsScan)->Unit(benchmark::kMillisecond);

// [SECTION] Clans window

void BM_ClanDirectoryFrame(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-clans");
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    tln::App& app = bench.app;
    app.session.clan = tln::proto::ClanState{};
    app.session.clan_directory.emplace();
    for (int i = 0; i < 1000; ++i) {
        tln::ClanSummary c;
        c.name = "Clan " + std::to_string(i);
        c.owner = "Owner" + std::to_string(i);
        c.notice = "We meet every evening for clan wars on the desert maps";
        c.members = uint16_t(i % 70);
        c.online = uint16_t(i % 5);
        c.open = i % 2 == 0;
        c.wins = uint32_t(i);
        c.points = uint32_t(i * 1234);
        for (int l = 0; l < 24; ++l) {
            tln::EmblemLayer layer;
            layer.shape = 255;
            layer.across = uint8_t(8 * l);
            layer.down = 100;
            layer.width = 120;
            layer.height = 60;
            layer.turn = uint16_t(15 * l);
            layer.red = uint8_t(10 * l);
            layer.opacity = 200;
            c.mark.layers.push_back(layer);
        }
        app.session.clan_directory->clans.push_back(c);
    }
    tln::UiState& u = *app.ui;
    u.clans_open = true;
    u.clans_tab = 3;
    u.clans_list_pick = "Clan 2";
    u.clans_browsed = 1e12; // no service to ask
    for (int i = 0; i < 4; ++i) bench.frame(tln::clans_modal);
    for (auto _ : state) bench.frame(tln::clans_modal);
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
    if (!u.clans_open) state.SkipWithError("the window closed");
}
BENCHMARK(BM_ClanDirectoryFrame)->Unit(benchmark::kMicrosecond);

void BM_FoundingConfirmToOwnClan(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-founding");
    tlntest::QuasStandin standin;
    if (!bench.ok || !standin.start()) {
        state.SkipWithError("no fixture data or no stand-in");
        return;
    }
    standin.add_account("token-me", {77, "Me", 0, 0, 0, 1, 0});
    standin.route("POST", "/v1/clan", [](const tlntest::StandinRequest& r) {
        eng::json::Value doc;
        doc["ok"] = true;
        eng::json::Value& s = doc["state"];
        s["member"] = true;
        s["name"] = r.json().find("name").as_string();
        s["master"] = "Me";
        s["my_rank"] = 4;
        return tlntest::StandinAnswer::json(200, doc);
    });
    tln::App& app = bench.app;
    tln::Session& session = app.session;
    session.set_service(standin.base(), "");
    session.quas.token = "token-me";
    session.signed_in = true;
    session.code_name = "Me";
    session.last_poll = 1e12; // no polls in the way
    tln::UiState& u = *app.ui;
    // True when the frame drew the own-clan view.
    auto frame = [&] {
        session.update(eng::now());
        const bool member = session.clan && session.clan->member;
        bench.frame(tln::clans_modal);
        return member && u.clans_open;
    };
    double frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        session.clan = tln::proto::ClanState{};
        u.clans_open = true;
        u.clans_tab = 4;
        u.found_name_text = "Owls " + std::to_string(runs % 1000);
        tln::ui::set_classic_space();
        const ImVec2 at = tln::ui::classic_to_screen(470, 646);
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        for (int i = 0; i < 3; ++i) frame();
        state.ResumeTiming();
        int n = 0;
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        frame();
        ++n;
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        bool own = false;
        const double end = eng::now() + 5.0;
        while (!own && eng::now() < end) {
            own = frame();
            ++n;
        }
        state.PauseTiming();
        if (!own) {
            state.SkipWithError("the founding was not answered");
            break;
        }
        frames += n;
        ++runs;
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["frames"] = frames / double(runs);
}
BENCHMARK(BM_FoundingConfirmToOwnClan)->Unit(benchmark::kMillisecond)->Iterations(20);

// [SECTION] The shop's buy dialog

// A weapon the shop in force sells with at least two offers.
const tln::WeaponInfo* weapon_on_sale(const tln::Session& session)
{
    for (const tln::WeaponInfo& w : tln::weapons()) {
        const tln::WareListing l = session.shop_config().ware_offers(tln::shop_weapon, w.id);
        if (tln::weapon_is_sellable(w) && l.on_sale && l.giftable && l.offers.size() >= 2 && l.offers[0].price > 0)
            return &w;
    }
    return nullptr;
}

void BM_BuyDialogFrame(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-buy-dialog");
    tln::App& app = bench.app;
    tln::Session& s = app.session;
    s.server_shop = tln::ShopConfig{};
    const tln::WeaponInfo* gun = weapon_on_sale(s);
    if (!bench.ok || !gun) {
        state.SkipWithError("no fixture data or no weapon on sale");
        return;
    }
    s.server_shop->set_entry(tln::shop_weapon, gun->id, true, {{7, 1200}, {30, 3400}, {0, 9900}}, true);
    s.server_shop->gift_discount = 20;
    s.xp = tln::rank_xp(20);
    s.sp = 100000;
    s.friends = tln::FriendList{};
    for (int i = 0; i < 100; ++i) {
        tln::FriendEntry f;
        f.name = "Friend" + std::to_string(i);
        f.state = 0;
        f.online = i % 2 == 0;
        s.friends->entries.push_back(f);
    }
    tln::open_buy_dialog(*app.ui, tln::shop_weapon, gun->id);
    app.ui->buy_as_gift = true;
    app.ui->gift_to = "Friend57";
    auto frame = [&] { bench.frame(tln::buy_dialog); };
    for (int i = 0; i < 4; ++i) frame();
    if (app.ui->buy_ware_id != gun->id || !tln::buy_terms(app).can_confirm) {
        state.SkipWithError("the dialog did not stay open with a gift it could send");
        return;
    }
    for (auto _ : state) frame();
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_BuyDialogFrame)->Unit(benchmark::kMicrosecond);

void BM_BuyConfirmToNewSp(benchmark::State& state)
{
    LiveMenus live;
    if (!live.ready(state)) return;
    live.rig.standin.add_user("viper", "secret", "token-viper",
                              tlntest::StandinAccount{2001, "Viper", 0, 0, 0, 1, 0, 4000000000u});
    if (!live.reach(state, on_this_pcs_channels, "not on the channel page")) return;
    std::unique_ptr<tln::App>& app = live.app;
    const tln::WeaponInfo* gun = nullptr;
    app->go(tln::Screen::shop);
    if (benchrig::LiveRig::frames_until(*app, [](tln::App& a) { return a.session.sp == 4000000000u; }, 10.0))
        gun = weapon_on_sale(app->session);
    if (!gun) {
        state.SkipWithError("not on This PC's shop with SP and a weapon on sale");
        return;
    }
    static uint32_t expected = 0;
    double frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const uint32_t price = app->session.shop_config().ware_offers(tln::shop_weapon, gun->id).offers[0].price;
        expected = app->session.sp - price;
        const uint32_t first = app->frame_count;
        // What Confirm runs for the first offer.
        app->session.buy(tln::shop_weapon, gun->id, 0);
        const bool shown = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.session.sp == expected; }, 20.0);
        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("the new SP never came");
            break;
        }
        frames += double(app->frame_count - first);
        ++runs;
        // The server holds each sender to a message budget: let it refill.
        benchrig::LiveRig::frames_until(*app, [](tln::App&) { return false; }, 0.5);
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["frames"] = frames / double(runs);
}
BENCHMARK(BM_BuyConfirmToNewSp)->Unit(benchmark::kMillisecond)->Iterations(5);

// [SECTION] Inventory

// Pack items installed for the benchmark's life; parts of `force` in the
// Head slot, or game items when `force` is negative.
struct PackItems {
    explicit PackItems(size_t count, int force)
    {
        tln::pack::Registry r;
        for (size_t i = 0; i < count; ++i) {
            tln::pack::PackItem p;
            p.info.id = uint16_t(tln::first_pack_item_id + i);
            p.info.usable = force < 0 ? 1 : 0;
            p.info.force = force < 0 ? 255 : uint8_t(force);
            p.info.function = uint8_t(i % 8);
            p.info.offers[0].price = uint32_t((i * 7919) % 5000);
            p.code = "pack_item_" + std::to_string(i);
            p.name = "Pack item " + std::to_string(i);
            p.description = "A pack item to fill the inventory.";
            p.slot = force < 0 ? "" : "Head";
            r.items.push_back(std::move(p));
        }
        tln::pack::install_registry(r);
    }
    ~PackItems() { tln::pack::clear_registry(); }
};

void own_every_item(tln::Session& s, size_t limit)
{
    for (const tln::ItemInfo* item : tln::items_with_packs())
        if (s.item_times.size() < limit) s.item_times.push_back({item->id, 86400, 1});
}

void BM_InventoryPartTab(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-inventory-parts");
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    tln::App& app = bench.app;
    PackItems packs(1000, 0);
    app.session.profile.force = 0;
    own_every_item(app.session, tln::proto::inventory_items_max);
    app.screen = tln::Screen::shop;
    app.ui->shop_kind = 2;
    app.ui->inventory_page = 0;
    app.ui->inventory_sub_tab = 1;
    auto frame = [&] { bench.frame(tln::shop_page); };
    for (int i = 0; i < 4; ++i) frame();
    const size_t listed = tln::part_list(app.session, 0, 1, true).size();
    if (app.screen != tln::Screen::shop || listed < 1000) {
        state.SkipWithError("the part tab is not showing the pack parts");
        return;
    }
    for (auto _ : state) frame();
    state.counters["parts"] = double(listed);
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_InventoryPartTab)->Unit(benchmark::kMicrosecond);

void BM_InventoryItemsFrame(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-inventory-items");
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    tln::App& app = bench.app;
    const size_t built_in = tln::items().size();
    PackItems packs(tln::proto::inventory_items_max - built_in, -1);
    own_every_item(app.session, tln::proto::inventory_items_max);
    app.screen = tln::Screen::shop;
    app.ui->shop_kind = 2;
    app.ui->inventory_page = 2;
    const std::vector<const tln::ItemInfo*> listed = tln::inventory_items(app.session);
    if (app.session.item_times.size() != tln::proto::inventory_items_max || listed.empty()) {
        state.SkipWithError("the inventory is not full");
        return;
    }
    app.ui->inventory_card = listed.back()->id;
    auto frame = [&] { bench.frame(tln::shop_page); };
    for (int i = 0; i < 4; ++i) frame();
    for (auto _ : state) frame();
    state.counters["listed"] = double(listed.size());
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_InventoryItemsFrame)->Unit(benchmark::kMicrosecond);

void BM_RoomInventoryToShop(benchmark::State& state)
{
    LiveMenus live;
    if (!live.reach(state, in_a_training_room, "not in a room")) return;
    std::unique_ptr<tln::App>& app = live.app;
    auto in_room = [](tln::App& a) { return a.screen == tln::Screen::room && a.session.room.has_value(); };
    double frames = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        // What the room's Inventory button runs.
        const uint32_t first = app->frame_count;
        tln::UiState& u = *app->ui;
        u.shop_kind = 2;
        u.back_screen = tln::Screen::room;
        app->go(tln::Screen::shop);
        // The kit bar notes the kit on the inventory's first frame.
        const bool drawn = benchrig::LiveRig::frames_until(
            *app, [](tln::App& a) { return a.screen == tln::Screen::shop && a.ui->kit_snapshot_taken; }, 10.0);
        state.PauseTiming();
        if (!drawn) {
            state.SkipWithError("the inventory was never drawn");
            break;
        }
        frames += double(app->frame_count - first);
        ++runs;
        tln::leave_shop(*app);
        benchrig::LiveRig::frames_until(*app, in_room, 5.0);
        state.ResumeTiming();
    }
    if (runs > 0) state.counters["frames"] = frames / double(runs);
}
BENCHMARK(BM_RoomInventoryToShop)->Unit(benchmark::kMillisecond)->Iterations(10);

// A capsule machine frame with 100 capsules of 64 prizes each, the first
// picked and shaking: the page of six cells, the prize list rarest first
// and the turn's bar.
void BM_CapsuleMachineFrame(benchmark::State& state)
{
    QuietLog quiet;
    PageBench bench("bench-capsules");
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    tln::App& app = bench.app;
    tln::Session& s = app.session;
    s.service_shop = tln::ShopConfig{};
    for (uint16_t id = 1; id <= 100; ++id) {
        tln::ShopCapsule capsule;
        capsule.id = id;
        capsule.name = "Capsule " + std::to_string(id);
        capsule.picture = "capsule_" + std::to_string(id) + ".bmp";
        capsule.coins = uint8_t(1 + id % 5);
        for (uint16_t k = 0; k < 64; ++k) {
            tln::CapsulePrize prize;
            prize.kind = uint8_t(k % 5);
            prize.item = uint16_t(k % 5 == 0 ? 1 + k % 40 : k % 5 == 2 ? 1 + k % 16 : 0);
            prize.days = uint16_t(k % 3 == 0 ? 0 : 7);
            prize.lo = 100;
            prize.hi = 100 + 10 * k;
            prize.weight = uint16_t(1 + (k * 37) % 100);
            capsule.prizes.push_back(prize);
        }
        s.service_shop->capsules.push_back(std::move(capsule));
    }
    s.inventory_coins = 50;
    s.sp = 1'000'000;
    app.screen = tln::Screen::shop;
    app.ui->shop_kind = 4;
    app.ui->capsule_machine = 1;
    auto frame = [&] {
        bench.frame(tln::capsule_shop);
        // Shaking for good: the result never comes.
        app.capsule_turn.capsule = 1;
        app.capsule_turn.turned_at = app.frame_time - 0.5;
    };
    for (int i = 0; i < 4; ++i) frame();
    for (auto _ : state) frame();
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_CapsuleMachineFrame)->Unit(benchmark::kMicrosecond);

// [SECTION] Emblem maker

void BM_EmblemMakerDragFrame(benchmark::State& state)
{
    PageBench bench("bench-emblem");
    if (!bench.ok) {
        state.SkipWithError("no fixture data");
        return;
    }
    tln::ClanMark mark;
    for (int i = 0; i < 24; ++i) {
        tln::EmblemLayer l;
        l.shape = uint8_t(i * 5 % 60);
        l.across = uint8_t(20 + i * 7);
        l.down = uint8_t(180 - i * 6);
        l.width = uint8_t(40 + i * 4);
        l.height = uint8_t(30 + i * 3);
        l.turn = uint16_t(i * 15);
        l.red = uint8_t(i * 10);
        l.green = 200;
        l.blue = uint8_t(255 - i * 10);
        l.flags = uint8_t(i % 3 == 0 ? 1 | (2 << 1) : 0);
        mark.layers.push_back(l);
    }
    mark.layers[12].across = 100;
    mark.layers[12].down = 100;
    // Nothing above the dragged layer covers the canvas's middle.
    mark.layers[12].shape = 4;
    tln::open_emblem_maker(bench.app, mark, true);
    tln::UiState& u = *bench.app.ui;
    u.emblem_selected = 12;
    for (int i = 0; i < 4; ++i) bench.frame(tln::emblem_modal);
    const auto at = [&](float ex, float ey) {
        return ImVec2(u.emblem_canvas_min[0] + ex / 200 * (u.emblem_canvas_max[0] - u.emblem_canvas_min[0]),
                      u.emblem_canvas_min[1] + ey / 200 * (u.emblem_canvas_max[1] - u.emblem_canvas_min[1]));
    };
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 start = at(100, 100);
    io.AddMousePosEvent(start.x, start.y);
    bench.frame(tln::emblem_modal);
    io.AddMouseButtonEvent(0, true);
    bench.frame(tln::emblem_modal);
    if (u.emblem_drag != 1) {
        state.SkipWithError("the layer was not taken up");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        const float a = float(step++ % 360) * 3.14159265f / 180.0f;
        const ImVec2 p = at(100 + 40 * std::cos(a), 100 + 40 * std::sin(a));
        io.AddMousePosEvent(p.x, p.y);
        bench.frame(tln::emblem_modal);
    }
    io.AddMouseButtonEvent(0, false);
    bench.frame(tln::emblem_modal);
    state.counters["layers"] = double(u.emblem_work.layers.size());
    state.counters["undo_steps"] = double(u.emblem_undo.size());
}
BENCHMARK(BM_EmblemMakerDragFrame)->Unit(benchmark::kMicrosecond);

} // namespace
