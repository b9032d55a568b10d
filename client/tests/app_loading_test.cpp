// The loading thread over the fixture data, the news text, and the map
// questions the menus ask.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/app.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/tests/temp_folder.h"
#include "game/pack/registry.h"

namespace {

// Gathers log lines for as long as it lives. The sink it installs holds its own address, so the
// object must stay where it was made. The tests declare it before the App, so it dies after the
// App and lines logged while the App goes down still find a live object.
struct LogCapture {
    std::mutex mutex;
    std::vector<std::string> lines;
    LogCapture()
    {
        // The loading thread logs through this sink, so the append takes the same lock that has()
        // takes when the test reads.
        eng::set_log_sink([this](int, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(text);
        });
    }
    // The destructor body runs before the members are destroyed, so the sink is gone before the
    // mutex and the vector it writes to.
    ~LogCapture() { eng::set_log_sink(nullptr); }
    // Matches any part of a line, so a test can stop before text that differs from run to run,
    // such as the temporary folder's path.
    bool has(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// Filled by the step callback on the loading thread. The tests read seen without the lock, which
// works because load() has joined that thread before it returns.
struct Steps {
    std::mutex mutex;
    std::vector<std::pair<std::string, float>> seen;
};

// Runs the loading thread over a fixture folder, as init starts it.
void load(tln::App& app, const std::string& folder, Steps& steps)
{
    // A failed ASSERT leaves this helper but not the test that called it; the test then fails on
    // its own checks, with no steps seen.
    ASSERT_TRUE(app.data.set_root(folder));
    // The sound bank is wired by hand, and before the thread starts, since load_data() runs over
    // there with whatever it finds in the App.
    app.sound_bank.data = &app.data;
    app.sound_bank.mixer = &app.mixer;
    // The callback keeps a reference to the caller's Steps, so that object has to outlive the
    // thread; the join below sees to it.
    app.on_loading_step = [&steps](const std::string& text, float progress) {
        std::lock_guard<std::mutex> lock(steps.mutex);
        steps.seen.emplace_back(text, progress);
    };
    app.loading_thread = std::thread([&app] { app.load_data(); });
    // Joining at once makes all that the thread wrote visible here, so the tests can read the
    // App's plain fields such as map_names and notice without locks.
    app.loading_thread.join();
}

// Compared with == as a whole, so the order, the wording and the exact float values must all match
// what load_data() publishes. A new or renamed step has to be entered here too.
const std::vector<std::pair<std::string, float>> expected_steps = {
    {"Opening the lobby archives", 0.05f},
    {"Reading the interface", 0.15f},
    {"Opening the map archives", 0.45f},
    {"Listing the maps", 0.60f},
    {"Reading the map notes", 0.70f},
    {"Opening the weapon and force archives", 0.80f},
    {"Opening the menu archives", 0.92f},
    {"Tuning the radio", 0.96f},
    {"Ready", 1.0f},
};

TEST(LoadingThread, PublishesEachStepTextAndProgressInOrderThenTheLoadedFlag)
{
    engtest::TempFolder tmp("loading");
    ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
    LogCapture log;
    tln::App app;
    // The state a menu would see before the thread has run: a text to show, no progress, and the
    // flag still down.
    EXPECT_EQ(app.loading_text(), "Starting");
    EXPECT_EQ(app.loading_progress.load(), 0.0f);
    EXPECT_FALSE(app.loaded.load());
    Steps steps;
    load(app, tmp.path, steps);
    EXPECT_EQ(steps.seen, expected_steps);
    EXPECT_EQ(app.loading_text(), "Ready");
    EXPECT_EQ(app.loading_progress.load(), 1.0f);
    EXPECT_TRUE(app.loaded.load());
    // The hand-over: the map-names table and the news text.
    ASSERT_EQ(app.map_names.size(), 3u);
    EXPECT_EQ(app.map_names[1].title, "Missile Base");
    EXPECT_EQ(app.notice, "Welcome to Corvane\n\nServers are up.\n\n");
    // Only maps with their world script are kept.
    std::vector<std::string> listed;
    for (const cv::MapListEntry& m : app.map_list) {
        EXPECT_EQ(m.flag, 1);
        listed.push_back(m.name);
    }
    EXPECT_NE(std::find(listed.begin(), listed.end(), "missile"), listed.end());
    EXPECT_EQ(app.map_title("missile"), "Missile Base");
    // Every listed map here offers some mode, and is named once.
    std::vector<std::string> room = app.room_map_names();
    // Only the set of names matters here, so both lists are sorted first. A map named twice by
    // room_map_names() would still fail, because the sorted lists would differ in length.
    std::vector<std::string> sorted_room = room, sorted_listed = listed;
    std::sort(sorted_room.begin(), sorted_room.end());
    std::sort(sorted_listed.begin(), sorted_listed.end());
    EXPECT_EQ(sorted_room, sorted_listed);
    // Stops after "music " and leaves the length and rate of the music open; the test with the
    // sound folder removed checks those as well.
    EXPECT_TRUE(log.has("Sounds: 10 of 10 menu sounds, music "));
    EXPECT_FALSE(log.has("no archives or files"));
}

TEST(LoadingThread, SurvivesMissingLibrariesAndNamesThemInTheLog)
{
    engtest::TempFolder tmp("loading");
    ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
    std::error_code ec;
    // Whole library folders go, from inside an otherwise complete fixture. The error code keeps
    // remove_all from throwing.
    for (const char* gone : {"menu", "weapon", "sound"})
        std::filesystem::remove_all(tmp.path + "/" + gone, ec);
    LogCapture log;
    tln::App app;
    Steps steps;
    load(app, tmp.path, steps);
    // A missing library skips no step: the texts and the progress are the same as in a complete
    // run, and the loaded flag still goes up.
    EXPECT_EQ(steps.seen, expected_steps);
    EXPECT_TRUE(app.loaded.load());
    EXPECT_EQ(app.map_names.size(), 3u);
    EXPECT_TRUE(log.has("CV: library menu: no archives or files of it in "));
    EXPECT_TRUE(log.has("CV: library weapon: no archives or files of it in "));
    // The force library shares its loading step with the weapon library but is still on disk, so
    // the complaint must be made for each library and not for the step.
    EXPECT_FALSE(log.has("CV: library force: no archives"));
    EXPECT_TRUE(log.has("Sound bu4.mp3: not in the sound archives"));
    EXPECT_TRUE(log.has("Sounds: 0 of 10 menu sounds, music 0.0 s at 0 Hz"));
}

TEST(LoadingThread, WithoutNoticeOrMapNamesTheListsStayEmpty)
{
    engtest::TempFolder tmp("loading");
    ASSERT_TRUE(cvtest::write_corvane_fixture(tmp.path));
    std::error_code ec;
    // Both files go while the rest of the lobby folder stays, so this tests the missing files and
    // not a missing library.
    std::filesystem::remove(tmp.path + "/lobby/Notice.txt", ec);
    std::filesystem::remove(tmp.path + "/lobby/MapName.txt", ec);
    tln::App app;
    Steps steps;
    load(app, tmp.path, steps);
    EXPECT_TRUE(app.loaded.load());
    EXPECT_TRUE(app.map_names.empty());
    // A missing file leaves the text empty. An empty text put through build_notice() would give
    // "\n" instead, as the last of the Notice cases shows.
    EXPECT_EQ(app.notice, "");
}

struct NoticeCase {
    const char* text;
    const char* notice;
};

// A newline follows each line that is kept, and what stands after the last newline counts as a
// line too. So "\n" is two empty lines and gives "\n\n", while "  a  \n\n  b" gives "a", "" and
// "b", each trimmed and ended. A version line goes together with its newline, and "Good day endl"
// is cut at "endl" and then trimmed.
TEST(Notice, DropsVersionLinesCutsEndlAndKeepsEmptyLines)
{
    const NoticeCase cases[] = {
        {"*VERSION 3\nhello", "hello\n"},
        {"   *VERSION 3   \nhello", "hello\n"},          // trimmed first
        {"*version 3\n", "*version 3\n\n"},              // exact compare
        {"*VERSIO\n", "*VERSIO\n\n"},                    // under 8 characters
        {"Good day endl", "Good day\n"},
        {"endl", "\n"},
        {"\n", "\n\n"},
        {"  a  \n\n  b", "a\n\nb\n"},
        {"", "\n"},
    };
    for (const NoticeCase& c : cases) EXPECT_EQ(tln::build_notice(c.text), c.notice) << c.text;
}

// [SECTION] Map questions over hand-filled lists

cv1::data::MapNameRow row(const char* name, const char* title)
{
    cv1::data::MapNameRow r;
    r.map_name = name;
    r.title = title;
    return r;
}

// A plain map offers modes 1, 2, 4, 5, 7 and 8 (and 0 with a mission); a
// horror map only mode 6.
tln::MapModes modes(const char* name, uint8_t mission = 0, bool horror = false)
{
    tln::MapModes m;
    m.name = name;
    m.types.name = name;
    m.types.mission = mission;
    // One spawn for each side is enough for the map to count as playable in the team modes; with
    // none, the lists below would come out empty.
    m.types.red_spawns = 1;
    m.types.blue_spawns = 1;
    m.types.horror = horror ? 1 : 0;
    m.objective = mission;
    return m;
}

TEST(MapNames, FindsARowByItsPlainNameOrTitle)
{
    // An App that was never initialised is enough for these questions: they read the lists the
    // test fills in, and no thread runs.
    tln::App app;
    app.map_names = {row("cv_m_desert camp.map", "Sandy-Camp"), row("cv_m_old.town", "Town"),
                     row("cv_m_new.town.map", "New")};
    ASSERT_NE(app.find_map_name("Desert Camp"), nullptr);
    // The row is "cv_m_desert camp.map": the prefix and the ending are left out of the comparison,
    // and so is the case of the letters.
    EXPECT_EQ(app.find_map_name("Desert Camp")->title, "Sandy-Camp");
    // Found by its title this time, with "-" and the space treated alike. The result points into
    // map_names, so it holds only until that vector changes.
    EXPECT_EQ(app.find_map_name("SANDY camp"), &app.map_names[0]);
    // Only the part before the last "." counts.
    EXPECT_EQ(app.find_map_name("oldtown"), nullptr);
    // "cv_m_old.town" loses ".town" as if it were an ending and is left as "old", which is why
    // "oldtown" misses it.
    EXPECT_EQ(app.find_map_name("old"), &app.map_names[1]);
    EXPECT_EQ(app.find_map_name("new.town"), &app.map_names[2]);
    // Here only ".map" is cut, leaving "new.town", and the dot inside it does not count in the
    // comparison.
    EXPECT_EQ(app.find_map_name("NewTown"), &app.map_names[2]);
    EXPECT_EQ(app.find_map_name("nowhere"), nullptr);
}

TEST(MapNames, TitleComesFromTheTableThenTheMapListThenTheName)
{
    tln::App app;
    app.map_names = {row("cv_m_shanghai.map", "Shanghai Streets")};
    cv::MapListEntry listed;
    listed.name = "canyon";
    listed.title = "Red Canyon";
    listed.flag = 1;
    app.map_list = {listed};
    EXPECT_EQ(app.map_title("shanghai"), "Shanghai Streets");
    EXPECT_EQ(app.map_title("canyon"), "Red Canyon");
    // A name that nothing knows comes back as it is, so a menu has something to print.
    EXPECT_EQ(app.map_title("nowhere"), "nowhere");
    // The random choices are titled too, unless the table titles them.
    EXPECT_EQ(app.map_title("allrandom"), "Random map");
    EXPECT_EQ(app.map_title("hotrandom"), "Random hot map");
    // The same App gives a new answer right after the row is added, so a title must not be
    // remembered from an earlier call.
    app.map_names.push_back(row("cv_m_allrandom.map", "Any Map"));
    EXPECT_EQ(app.map_title("allrandom"), "Any Map");
}

TEST(MapsForMode, RandomChoicesLeadWhenTwoOrMoreMapsRemain)
{
    tln::App app;
    // With a single map there is nothing to choose between, so no random choice is offered.
    app.map_modes = {modes("zeta")};
    EXPECT_EQ(app.maps_for_mode(1, true), (std::vector<std::string>{"zeta"}));
    app.map_modes = {modes("zeta"), modes("alpha")};
    EXPECT_EQ(app.maps_for_mode(1, true), (std::vector<std::string>{"allrandom", "alpha", "zeta"}));
    // It is this map that brings "hotrandom", not the number of maps: the next test has three maps
    // named a, b and c and gets "allrandom" alone. The random choices stay in front and take no
    // part in the sorting.
    app.map_modes.push_back(modes("missile"));
    EXPECT_EQ(app.maps_for_mode(1, true),
              (std::vector<std::string>{"allrandom", "hotrandom", "alpha", "missile", "zeta"}));
}

TEST(MapsForMode, SortsByTitleAndHonoursTheServersMapSwitches)
{
    tln::App app;
    // The titles run against the names, so a list sorted by name would give a, b, c and fail.
    app.map_names = {row("cv_m_b.map", "Aa"), row("cv_m_a.map", "Ab")};
    app.map_modes = {modes("a"), modes("b"), modes("c")};
    // Titles: b "Aa", a "Ab", c "c".
    EXPECT_EQ(app.maps_for_mode(1, true), (std::vector<std::string>{"allrandom", "b", "a", "c"}));
    app.session.maps_off = {"b"};
    // The second argument decides about the switches: false leaves out what the server turned off,
    // true lists it regardless. That makes two maps here and three below, each time with
    // "allrandom" on top.
    EXPECT_EQ(app.maps_for_mode(1, false), (std::vector<std::string>{"allrandom", "a", "c"}));
    EXPECT_EQ(app.maps_for_mode(1, true).size(), 4u);
}

TEST(MapsForMode, RoomMapNamesListEachMapOnceWithoutRandomChoices)
{
    tln::App app;
    // One map of each kind: missile has a mission and so offers mode 0, canyon is plain, and zeta
    // is a horror map found in mode 6 alone.
    app.map_modes = {modes("missile", 1), modes("canyon"), modes("zeta", 0, true)};
    EXPECT_EQ(app.maps_for_mode(6, true), (std::vector<std::string>{"zeta"}));
    EXPECT_EQ(app.maps_for_mode(0, true), (std::vector<std::string>{"missile"}));
    std::vector<std::string> names = app.room_map_names();
    // Canyon and missile share several modes, so each is met more than once and "allrandom" would
    // lead their lists; neither may show in the room names.
    EXPECT_EQ(names, (std::vector<std::string>{"canyon", "missile", "zeta"}));
    EXPECT_EQ(app.map_flag("missile"), 1);
    EXPECT_EQ(app.map_flag("canyon"), 0);
    // An unknown map answers 0 as well, so 0 does not tell a map without the flag from one that is
    // not there.
    EXPECT_EQ(app.map_flag("unknown"), 0);
}

tln::pack::PackMap pack_map(const std::string& id, const std::string& title)
{
    tln::pack::PackMap map;
    map.id = id;
    map.pack = "dock";
    map.title = title;
    map.folder = "x/dock/ground/cv_m_" + id;
    return map;
}

TEST(PackMaps, FoundByTheNameReducedToLettersAndDigitsWithEmptyMissionTexts)
{
    tln::App app;
    tln::pack::Registry registry;
    registry.maps = {pack_map("x-dock-pier_2", "Pier Two"), pack_map("x-dock-yard", "Yard")};
    // The registry belongs to the process and not to the App, so what a test installs here stays
    // for the next one until it is cleared.
    tln::pack::install_registry(std::move(registry));
    const struct {
        const char* name;
        const char* id; // null: no entry
    } cases[] = {
        {"x-dock-pier_2", "x-dock-pier_2"}, {"xdockpier2", "x-dock-pier_2"}, {"X-DOCK-PIER 2", "x-dock-pier_2"},
        {"x.dock.yard", "x-dock-yard"},     {"x-dock-pier", nullptr},        {"Pier Two", nullptr},
        {"", nullptr},                      {"--", nullptr},                 {"missile", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tln::PackMapEntry* entry = app.find_pack_map(c.name);
        if (!c.id) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, c.id);
        EXPECT_TRUE(entry->mission.empty() && entry->attack.empty() && entry->defend.empty());
    }
    EXPECT_EQ(app.find_pack_map("xdockyard")->title, "Yard");
    // The next test starts by expecting that no pack map is found.
    tln::pack::clear_registry();
}

TEST(PackMaps, FollowTheRegistryAcrossInstallsAndClears)
{
    tln::App app;
    // Asked once before anything is installed, so that an empty answer the App might hold on to
    // would show up below.
    EXPECT_EQ(app.find_pack_map("x-dock-yard"), nullptr);
    tln::pack::Registry first;
    first.maps = {pack_map("x-dock-yard", "Yard")};
    tln::pack::install_registry(std::move(first));
    ASSERT_NE(app.find_pack_map("x-dock-yard"), nullptr);
    tln::pack::Registry second;
    second.maps = {pack_map("x-dock-quay", "Quay")};
    // An install replaces the registry and does not add to it: the yard is gone once the quay is
    // there. The App is not told of either change and has to notice by itself.
    tln::pack::install_registry(std::move(second));
    EXPECT_EQ(app.find_pack_map("x-dock-yard"), nullptr);
    ASSERT_NE(app.find_pack_map("x-dock-quay"), nullptr);
    EXPECT_EQ(app.find_pack_map("x-dock-quay")->title, "Quay");
    tln::pack::clear_registry();
    EXPECT_EQ(app.find_pack_map("x-dock-quay"), nullptr);
}

} // namespace
