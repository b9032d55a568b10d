// Loading a match over the fixture data: the loader's steps in order, the
// shared soldier models, the weapon list, the hour, the failures that end or
// only thin the load, the upload on a private X server, a world deleted
// while it loads, a MatchLoad from this program's game server over loopback
// with its LoadDone, and a load while the main thread installs and clears
// the pack registry.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "game/pack/registry.h"
#include "game/service/tickets.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/server.h"
#include "tests/quas_standin/standin.h"

using tln::GameWorld;

namespace {

// These ids serve both as loadout entries and as keys into the world's maps, such as
// carried_by_weapon and view_models.
constexpr uint16_t m4a1 = 10, beretta = 39, m9 = 54, m67 = 51;
constexpr uint16_t hat_item = 0xC001; // a pack part of the fixture's hat

// The loader thread appends here through on_load_step while the test thread reads, so seen may
// only be touched with the mutex held. texts() hands back a copy, which a test can search after
// the lock is gone.
struct Steps {
    std::mutex mutex;
    std::vector<std::pair<std::string, float>> seen;
    std::vector<std::string> texts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const auto& s : seen) out.push_back(s.first);
        return out;
    }
};

// Collects what the program logs, as level and text. The sink captures this, so the object must
// stay where it was made, and the destructor has to take the sink out before the members go. Lines
// may come from the loader's thread, hence the mutex.
struct LogLines {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
    LogLines()
    {
        eng::set_log_sink([this](int level, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(level, text);
        });
    }
    ~LogLines() { eng::set_log_sink(nullptr); }
    // Gives the level of the first line that begins with start, or -1 when none does. It takes the
    // mutex itself, so a caller must not already hold it.
    int level_of(const std::string& start)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [level, text] : lines)
            if (text.rfind(start, 0) == 0) return level;
        return -1;
    }
};

// The team follows the id's parity: ids 1, 3 and 5 land in team 1 and ids 2, 4 and 6 in team 0.
// Everything not set here keeps the message's defaults.
tln::proto::MatchPlayer player(int32_t id, uint8_t force, std::vector<uint16_t> worn,
                               std::array<uint16_t, 6> loadout)
{
    tln::proto::MatchPlayer p;
    p.id = id;
    p.name = "Soldier" + std::to_string(id);
    p.team = uint8_t(id % 2);
    p.force = force;
    p.worn = std::move(worn);
    p.loadout.weapons = loadout;
    return p;
}

// Puts a registry holding just this hat in place of whatever was installed. Its force is 11, the
// force six_alike() gives its players, so that they can wear it.
void install_hat()
{
    tln::pack::Registry r;
    tln::pack::PackItem hat;
    hat.info.id = hat_item;
    hat.info.usable = 0;
    hat.info.force = 11;
    hat.code = "x:test:hat";
    hat.model = "parts/cv_p_mulan_hat";
    r.items.push_back(hat);
    tln::pack::install_registry(std::move(r));
}

// An application over the fixture folder, without a window.
class WorldLoad : public ::testing::Test {
protected:
    // A private X server for the fixtures that upload; it must outlive the
    // application's window.
    explicit WorldLoad(bool display = false)
        : xvfb(display ? std::make_unique<engtest::XvfbDisplay>(640, 360) : nullptr)
    {
    }
    // Members are destroyed in reverse order: the application goes while the log sink, the data
    // folder and the X server still exist. Moving app above any of those three would break that.
    std::unique_ptr<engtest::XvfbDisplay> xvfb;
    engtest::TempFolder folder{"world-load"};
    LogLines log;
    tln::App app;
    Steps steps;

    // The fixture files must be on disk before set_root() is pointed at them, and the hat must be
    // registered before a test starts a world whose players wear it.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder.path, &error)) << error;
        ASSERT_TRUE(app.data.set_root(folder.path));
        install_hat();
    }
    // The registry belongs to the whole process and not to the fixture, so it is cleared here to
    // keep one test's packs out of the next.
    void TearDown() override { tln::pack::clear_registry(); }

    // The callback is set before start_loading(), because the loader may publish its first step at
    // once and it would be lost otherwise. The callback writes into steps, so the returned world
    // has to die before the fixture does; the tests hold it in a local variable.
    std::unique_ptr<GameWorld> start(const tln::proto::MatchSetup& setup, bool watch = false)
    {
        auto w = std::make_unique<GameWorld>(app);
        w->on_load_step = [this](const std::string& text, float progress) {
            std::lock_guard<std::mutex> lock(steps.mutex);
            steps.seen.emplace_back(text, progress);
        };
        w->start_loading(setup, watch);
        return w;
    }
    // Polls the flag the loader raises at its end, for at most 30 seconds of real time. The flag
    // is raised after a failed load too, so callers check load_failed separately. It returns void
    // because gtest's ASSERT macros require that.
    static void wait_read(GameWorld& w)
    {
        const double end = eng::now() + 30.0;
        while (!w.read_done.load() && eng::now() < end) eng::sleep_for(0.001);
        ASSERT_TRUE(w.read_done.load());
    }
    // Six players with the same force and hat, the local one having id 1. The room is left at its
    // defaults, which the tests rely on to get the map missile and mode 0.
    static tln::proto::MatchSetup six_alike()
    {
        tln::proto::MatchSetup setup;
        setup.seed = 4242;
        setup.you = 1;
        for (int32_t id = 1; id <= 6; ++id)
            setup.players.push_back(player(id, 11, {hat_item},
                                           {m4a1, tln::no_weapon, m9, m67, tln::no_weapon,
                                            tln::no_weapon}));
        // Indices 3 and 5 are the players with ids 4 and 6. Two of them carry the sidearm and the
        // local player does not, so a test can see that it is checked for the others' sake and
        // only once.
        setup.players[3].loadout.weapons[1] = beretta;
        setup.players[5].loadout.weapons[1] = beretta;
        return setup;
    }
};

TEST_F(WorldLoad, TheLoaderPublishesEachStepInOrderThenHandsOver)
{
    auto w = start(six_alike());
    wait_read(*w);
    // The local loadout as it is, empty slots included, then another
    // player's sidearm once.
    const float n = 7;
    // Seven checks share the stretch from 0.65 to 0.85: the six local slots, then the Beretta.
    // Slot 0 is the M4A1 at 0.65; slots 1, 4 and 5 are empty and publish the general text, yet
    // still move the bar; the Beretta comes at 0.65 + 0.2 x 6 / 7, about 0.821. The first
    // "Checking the weapons" opens the stage and is not a slot, which is why 0.65 appears twice.
    const std::vector<std::pair<std::string, float>> expected = {
        {"Reading missile", 0.02f},
        {"Building the collision", 0.35f},
        {"Dressing the soldiers", 0.5f},
        {"Checking the weapons", 0.65f},
        {"Checking the M4A1", 0.65f},
        {"Checking the weapons", 0.65f + 0.2f * 1 / n},
        {"Checking the M9 Knife", 0.65f + 0.2f * 2 / n},
        {"Checking the M67 Grenade", 0.65f + 0.2f * 3 / n},
        {"Checking the weapons", 0.65f + 0.2f * 4 / n},
        {"Checking the weapons", 0.65f + 0.2f * 5 / n},
        {"Checking the Beretta M92F", 0.65f + 0.2f * 6 / n},
        {"Arming the soldiers", 0.86f},
        {"Teaching the soldiers to move", 0.9f},
        {"Tuning the sounds", 0.95f},
        {"Putting the textures on the card", 1.0f},
    };
    std::lock_guard<std::mutex> lock(steps.mutex);
    ASSERT_EQ(steps.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(steps.seen[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ(steps.seen[i].second, expected[i].second) << i;
    }
    // Entry 10 is the last weapon check. It must stay under the 0.86 of the next stage, or the bar
    // would run backwards.
    EXPECT_LT(steps.seen[10].second, 0.86f);
    EXPECT_EQ(w->load_status(), "Putting the textures on the card");
    EXPECT_FALSE(w->load_failed.load());
    EXPECT_FLOAT_EQ(w->light.exposure, app.settings.brightness);
}

TEST_F(WorldLoad, TheVoiceLinesArePreloadedInThePlayersLanguage)
{
    app.settings.radio_voice = 1; // German
    // The bank gets its data, mixer and sound table before start(), since the loader preloads
    // through it from its own thread.
    app.sound_bank.data = &app.data;
    app.sound_bank.mixer = &app.mixer; // silent: no device is opened in tests
    std::string error;
    ASSERT_TRUE(app.sound_bank.sound_table.load(app.data, &error)) << error;
    auto w = start(six_alike());
    wait_read(*w);
    std::lock_guard<std::mutex> lock(app.sound_bank.mutex);
    EXPECT_EQ(app.sound_bank.sounds.count("radio_ger_go.wav"), 1u);
    // Checking that the English line is absent matters as much as the German one being present:
    // loading both languages would satisfy the line above.
    EXPECT_EQ(app.sound_bank.sounds.count("radio_eng_go.wav"), 0u);
}

TEST_F(WorldLoad, SixSoldiersDressedAlikeShareOneModelAndItsMotions)
{
    auto w = start(six_alike());
    wait_read(*w);
    ASSERT_EQ(w->soldier_models.size(), 1u);
    // A look's key is the force, a comma and the worn item's id in decimal, here "11,49153".
    // Motions are filed under the motion's name, a bar and this same key, so soldiers who share a
    // look share its motions as well.
    const std::string key = "11," + std::to_string(hat_item);
    ASSERT_EQ(w->soldier_models.count(key), 1u);
    for (const auto& [id, s] : w->soldiers) EXPECT_EQ(s.look_key, key) << id;
    // Motions load once per model and name; missing ones are skipped.
    EXPECT_EQ(w->motions.count("l_us|" + key), 1u);
    EXPECT_EQ(w->motions.count("u_05_reload|" + key), 1u);
    EXPECT_EQ(w->motions.count("u_01_wait|" + key), 0u);
    // First-person weapons of the listed ids that the data folder holds;
    // third-person models once per carried key.
    EXPECT_EQ(w->carried_by_weapon.count(m4a1), 1u);
    EXPECT_EQ(w->carried_by_weapon.count(beretta), 1u);
    EXPECT_EQ(w->attachment_models.count("cv_a_rifle_m4a1"), 1u);
    EXPECT_TRUE(w->cartridge_model);
    EXPECT_TRUE(w->shotgun_cartridge_model);
    EXPECT_FALSE(w->cannon_model); // mode 0 loads no cannon
    ASSERT_TRUE(w->map);
    EXPECT_EQ(w->map->name, "missile");
    EXPECT_EQ(w->collision, w->map->collision);
}

TEST_F(WorldLoad, OnlyAMatchAtAnotherHourThanTheMapsOwnMeasuresIt)
{
    // The fixture's horror map names no picture: measured, it finds none.
    struct Case {
        const char* map;
        uint8_t night;
        bool measured;
        bool bright;
    };
    // The fixture's missile is a day map and villagehorror a night one, so the hour is measured
    // just where the night flag disagrees with the map. A brightness of -1 stands both for "not
    // measured" and for "measured, nothing found"; the third case is the latter, and only the
    // published step tells it from the fourth.
    const Case cases[] = {
        {"missile", 1, true, true},
        {"missile", 0, false, false},
        {"villagehorror", 0, true, false},
        {"villagehorror", 1, false, false},
    };
    for (const Case& c : cases) {
        tln::proto::MatchSetup setup = six_alike();
        setup.room.map = c.map;
        setup.room.night = c.night;
        {
            // The cases share one fixture, so the steps of the previous load are dropped. That
            // load's world was destroyed at the end of its round, so no older loader can still add
            // to the list.
            std::lock_guard<std::mutex> lock(steps.mutex);
            steps.seen.clear();
        }
        auto w = start(setup);
        wait_read(*w);
        const std::vector<std::string> texts = steps.texts();
        const bool set_hour =
            std::find(texts.begin(), texts.end(), "Setting the hour") != texts.end();
        EXPECT_EQ(set_hour, c.measured) << c.map << " " << int(c.night);
        if (c.bright)
            EXPECT_GT(w->map_brightness, 0.0f) << c.map;
        else
            EXPECT_EQ(w->map_brightness, -1.0f) << c.map;
    }
}

TEST_F(WorldLoad, AnUnreadableMapFailsWithAFullBarAndNeverBecomesReady)
{
    tln::proto::MatchSetup setup = six_alike();
    setup.room.map = "nosuchmap";
    auto w = start(setup);
    wait_read(*w);
    EXPECT_TRUE(w->load_failed.load());
    EXPECT_EQ(w->load_status().rfind("The map could not be read: ", 0), 0u) << w->load_status();
    // The status has to go on after the prefix, so that the player is told a reason and not just
    // that the load failed.
    EXPECT_GT(w->load_status().size(), std::string("The map could not be read: ").size());
    EXPECT_EQ(w->load_progress(), 1.0f);
    EXPECT_EQ(log.level_of("Map nosuchmap: "), 3);
    // Several frames are run because the failure has to last: neither finish_loading() nor
    // update() may start the upload later on.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w->finish_loading(0.016f));
        w->update(0.016f);
    }
    EXPECT_FALSE(w->ready());
    EXPECT_FALSE(w->map);
    EXPECT_TRUE(w->soldier_models.empty());
    EXPECT_FALSE(w->upload_started); // never reached the device
}

TEST_F(WorldLoad, MissingModelsAreLoggedAndTheLoadGoesOn)
{
    tln::proto::MatchSetup setup = six_alike();
    const tln::WeaponInfo* ak = tln::weapon_by_code("ak74");
    ASSERT_TRUE(ak);
    // A part the data folder lacks, a rifle without any model, an id
    // without a record.
    setup.players.push_back(player(7, 11, {}, {ak->id, 0x7ABC, m9, m67, 0xFFFF, 0xFFFF}));
    // Takes the first listed part that fits force 11 and names a model. The fixture folder does
    // not hold that model, so player 7 cannot be dressed, while the six others still can.
    const tln::ItemInfo* part = nullptr;
    for (const tln::ItemInfo& item : tln::items())
        if (item.usable == 0 && item.force == 11 && item.model && *item.model) {
            part = &item;
            break;
        }
    ASSERT_TRUE(part);
    setup.players.back().worn = {part->id};
    auto w = start(setup);
    wait_read(*w);
    EXPECT_FALSE(w->load_failed.load());
    // Missing models are logged at level 2, one below the level 3 of an unreadable map, which does
    // end the load.
    EXPECT_EQ(log.level_of("Force Mulan: "), 2);
    EXPECT_EQ(log.level_of("Carried " + ak->carried + ": "), 2);
    EXPECT_EQ(w->soldier_models.size(), 1u); // only the look that could be dressed
    // A failed read leaves the key in the map with a null model, and that entry is what stops a
    // second try. Code that looks a model up here must therefore check the pointer and not just
    // that the key exists.
    ASSERT_EQ(w->attachment_models.count(ak->carried), 1u);
    EXPECT_EQ(w->attachment_models[ak->carried], nullptr); // not read again
    EXPECT_EQ(w->carried_by_weapon.count(ak->id), 0u);
}

TEST_F(WorldLoad, DeletingAWorldMidLoadWaitsForItsLoader)
{
    auto w = start(six_alike());
    // The world is dropped right after its loader starts, most likely in the middle of the work.
    // The destructor has to wait for the thread, which would otherwise go on writing into freed
    // memory. That the final step is the last text seen shows the loader ran to its end first.
    w.reset();
    const std::vector<std::string> texts = steps.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Putting the textures on the card");
}

TEST_F(WorldLoad, UndeadModesRaiseTheirClassesWithRenamedMotions)
{
    tln::proto::MatchSetup setup = six_alike();
    setup.room.mode = 6;
    setup.room.map = "villagehorror";
    setup.room.night = 1;
    auto w = start(setup);
    wait_read(*w);
    const std::vector<std::string> texts = steps.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Raising the dead"), texts.end());
    EXPECT_EQ(log.level_of("Undead zwoman: "), 2); // the fixture has no such folder
    // Undead looks are keyed by "undead:" and the class folder's name instead of force and worn
    // items. A class without a folder, like zwoman, is logged and left out without failing the
    // load.
    ASSERT_EQ(w->soldier_models.count("undead:zman"), 1u);
    EXPECT_EQ(w->motions.count("u_05_shoot01|undead:zman"), 0u); // no u_01_shoot01 in the folder
    EXPECT_EQ(w->motions.count("u_05_shoot|undead:zman"), 1u);    // from u_01_shoot
    EXPECT_EQ(w->motions.count("u_02_take|undead:zman"), 1u);     // from u_01_wait
    EXPECT_EQ(w->motions.count("l_uwf_01|undead:zman"), 1u);      // from l_uwf01
    EXPECT_EQ(w->motions.count("l_us|undead:zman"), 1u);
}

TEST_F(WorldLoad, OnlyThePirateModeOnAMapWithCannonsLoadsTheCannon)
{
    struct Case {
        uint8_t mode;
        const char* map;
        bool cannon;
    };
    // Both conditions are needed: the second case has the mode without a map that has cannons, the
    // third has such a map in another mode. The cannon and its ball come together or not at all.
    const Case cases[] = {
        {11, "pirateship", true},
        {11, "missile", false},
        {0, "pirateship", false},
    };
    for (const Case& c : cases) {
        tln::proto::MatchSetup setup = six_alike();
        setup.room.mode = c.mode;
        setup.room.map = c.map;
        auto w = start(setup);
        wait_read(*w);
        EXPECT_EQ(bool(w->cannon_model), c.cannon) << int(c.mode) << " " << c.map;
        EXPECT_EQ(bool(w->cannon_ball_model), c.cannon) << int(c.mode) << " " << c.map;
    }
}

TEST_F(WorldLoad, AWeaponsSkinRetexturesOnlyItsTexturedGunMeshes)
{
    cv::Model model;
    model.textures = {{1, "bhw/m4a1/gun.tga"}, {1, "bhw/m4a1/hands.tga"}};
    auto mesh = [](const char* name, int32_t texture) {
        cv::ModelMesh m;
        m.name = name;
        m.texture = texture;
        return m;
    };
    // One mesh for each way through apply_skin(): a gun mesh with a texture, a mesh that is not
    // the gun's, a gun mesh with no texture (-1), and a gun mesh whose index 7 lies past the two
    // textures.
    model.meshes = {mesh("gun:body", 0), mesh("hands:left", 1), mesh("gun:sight", -1),
                    mesh("gun:grip", 7)};
    struct Case {
        const char* skin;
        std::vector<int32_t> textures;
        size_t entries;
    };
    // The skin is appended as a third texture, so gun:body moves from index 0 to 2 while the old
    // entries keep their places. hands:left still points at 1, and the indices -1 and 7 are left
    // as they were. When the picture is missing, nothing is appended either.
    const Case cases[] = {
        {"desert", {2, 1, -1, 7}, 3}, // the fixture's desert.png answers for .jpg
        {"jungle", {0, 1, -1, 7}, 2}, // no such picture: nothing changes
    };
    for (const Case& c : cases) {
        cv::Model m = model;
        GameWorld::apply_skin(app.data, m, c.skin);
        ASSERT_EQ(m.textures.size(), c.entries) << c.skin;
        for (size_t i = 0; i < m.meshes.size(); ++i)
            EXPECT_EQ(m.meshes[i].texture, c.textures[i]) << c.skin << " " << i;
    }
    cv::Model m = model;
    GameWorld::apply_skin(app.data, m, "desert");
    // The key names the file that was really found, with its own extension.
    EXPECT_EQ(m.textures[2].key, "bhw/cv_a_texture/desert.png");
    EXPECT_EQ(m.textures[2].library, 1);
}

// The same over a device on a private X server: the upload.
class WorldUpload : public WorldLoad {
protected:
    WorldUpload() : WorldLoad(true) {}

    // The order matters: the window needs the private X server, and the device needs the window,
    // whose display connection and size it is given.
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa keeps its compiler's allocations for the process's life.
        __lsan_disable();
#endif
        ASSERT_TRUE(xvfb->ok()) << xvfb->error;
        WorldLoad::SetUp();
        ASSERT_TRUE(app.window.create(eng::WindowDesc{U"world", 320, 180, 0, true}));
        eng::DeviceDesc desc;
        desc.native_display = app.window.display;
        ASSERT_TRUE(app.device->init(reinterpret_cast<void*>(app.window.native_window),
                                     app.window.width, app.window.height, desc));
    }
    void TearDown() override
    {
        WorldLoad::TearDown();
#if defined(__SANITIZE_ADDRESS__)
        // Ends the stretch opened in SetUp(). LeakSanitizer's disable and enable calls have to be
        // paired on the same thread, so neither may be removed alone.
        __lsan_enable();
#endif
    }

    // Runs frames until the world is ready and returns the number of the frame, or -1 if the load
    // failed or 1999 frames were not enough. There is no sleep between frames, so tests call
    // wait_read() first. first_upload_progress is taken once, in the first frame that has the
    // upload started, and stays -1 if none does.
    static int frames_to_ready(GameWorld& w, float& first_upload_progress)
    {
        first_upload_progress = -1;
        for (int frame = 1; frame < 2000; ++frame) {
            w.update(0.016f);
            if (w.upload_started && first_upload_progress < 0)
                first_upload_progress = w.load_progress();
            if (w.ready()) return frame;
            if (w.load_failed.load()) return -1;
        }
        return -1;
    }
};

TEST_F(WorldUpload, TheUploadMakesOneRenderHandlePerLookThenTheWorldIsReady)
{
    auto w = start(six_alike());
    wait_read(*w);
    EXPECT_FLOAT_EQ(w->load_progress(), 1.0f); // no upload steps before the map
    float first = -1;
    ASSERT_GT(frames_to_ready(*w, first), 0) << w->load_status();
    // The bar read 1.0 when the loader finished; once the upload's own steps count, it may drop
    // back, but not below 0.7.
    EXPECT_GE(first, 0.7f);
    EXPECT_LE(first, 1.0f);
    EXPECT_EQ(w->load_progress(), 1.0f);
    EXPECT_TRUE(w->renderer_ok);
    ASSERT_EQ(w->soldier_render_models.size(), 1u);
    EXPECT_TRUE(w->soldier_render_models.begin()->second);
    const cv::Model* shared = w->soldier_models.begin()->second.get();
    for (const auto& [id, s] : w->soldiers) EXPECT_EQ(s.model.get(), shared) << id;
    ASSERT_EQ(w->view_models.count(m4a1), 1u);
    EXPECT_TRUE(w->view_models[m4a1].render);
    EXPECT_TRUE(w->view_models[m4a1].hands.valid());
    EXPECT_TRUE(w->view_models[m4a1].gun.valid());
    // The third-person weapons of the match, ready to draw.
    tln::GameWorld::CarriedWeapon* rifle = w->carried_model(m4a1);
    ASSERT_TRUE(rifle);
    EXPECT_EQ(w->carried_model(m4a1), rifle); // made once, then found
    const cv::Box box = cv::Model::bounds(*w->attachment_models["cv_a_rifle_m4a1"]);
    ASSERT_TRUE(box.valid());
    const float side = std::max({box.max.x - box.min.x, box.max.y - box.min.y,
                                 box.max.z - box.min.z});
    // The weapon is scaled so that the longest side of its bounds becomes 11 units: a side of 22
    // would give a scale of 0.5. The centre is the middle of the same box.
    EXPECT_FLOAT_EQ(rifle->scale, 11.0f / side);
    EXPECT_FLOAT_EQ(rifle->centre.y, (box.min.y + box.max.y) * 0.5f);
    EXPECT_EQ(rifle->rest.size(), rifle->model->nodes.size());
    // The points on their nodes, at the rest pose: the flame at the muzzle.
    EXPECT_EQ(rifle->flame_node, 1);
    EXPECT_EQ(rifle->cartridge_node, 0);
    EXPECT_EQ(rifle->flame.translation(), rifle->rest[1].translation());
    // Two untouched matrices would also agree in the line above, so the muzzle must lie away from
    // the origin too.
    EXPECT_GT(rifle->flame.translation().x, 0.0f);
    EXPECT_TRUE(w->flash_pictures[0]); // the fixture's flare/4.tga
    EXPECT_EQ(log.level_of("Match world ready: missile"), 1);
    // Ready once: later frames do not upload again.
    for (int i = 0; i < 10; ++i) w->update(0.016f);
    // Taken only now because level_of() above locks the same mutex, and a std::mutex must not be
    // locked twice by one thread.
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const auto& l) { return l.second.rfind("Match world ready", 0) == 0; }),
              1);
}

TEST_F(WorldUpload, AThirdPersonWeaponThatCannotBeReadIsTriedOnce)
{
    auto w = start(six_alike());
    wait_read(*w);
    float first = -1;
    ASSERT_GT(frames_to_ready(*w, first), 0);
    const tln::WeaponInfo* ak = tln::weapon_by_code("ak74");
    ASSERT_TRUE(ak);
    // Nobody in this match carries the rifle, so the world looks for its model at this call. Both
    // calls give null, but only the first may read the folder and log, which the count below
    // checks.
    EXPECT_EQ(w->carried_model(ak->id), nullptr);
    EXPECT_EQ(w->carried_model(ak->id), nullptr);
    std::lock_guard<std::mutex> lock(log.mutex);
    const auto count = std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& l) {
        return l.second.rfind("Carried " + ak->carried + ": ", 0) == 0;
    });
    EXPECT_EQ(count, 1);
    // This runs with log.mutex still held, so an id without a record has to give null without
    // logging: the sink would try to lock the same mutex again.
    EXPECT_EQ(w->carried_model(0x7ABC), nullptr); // no record
}

// This program's game server on loopback: the session joins, makes a room,
// starts the match and hands the MatchLoad to the world.
class WorldLoopback : public WorldUpload {
protected:
    tlntest::QuasStandin standin;
    tlns::ServerOptions options;
    tlns::Server server;
    // The clock shared by session, server and application. Only step() moves it, so game time does
    // not depend on how fast the machine runs.
    double t = 1000.0;

    void SetUp() override
    {
        WorldUpload::SetUp();
        // A failed ASSERT in the base SetUp() returns only from that function, so it has to be
        // asked about here before a server is started.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(standin.start());
        const tln::KeyPair key = tln::KeyPair::generate();
        options.identity_required = true;
        options.base_url = standin.base();
        options.server_id = standin.register_server(key);
        options.key = key;
        options.loopback_only = true;
        // Port 0 lets the system choose a free one; the test reads it back from the server's
        // socket when connecting.
        options.port = 0;
        options.accounts_dir = folder.path + "/accounts";
        options.staff_file = folder.path + "/staff.cfg";
        options.channels_file = folder.path + "/channels.cfg";
        options.recordings_dir.clear();
        options.packs_dir.clear();
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
    }
    void TearDown() override
    {
        server.shut_down();
        tln::forget_ticket_keys();
        WorldUpload::TearDown();
    }

    // One round trip: the session's messages go out, a short real sleep lets the loopback deliver
    // them, the server ticks 10 ms later in game time, and the session reads the answers at that
    // same time. A second of game time is 100 steps, with about 20 ms of sleep in all.
    void step()
    {
        app.session.flush(t);
        eng::sleep_for(0.0002);
        server.tick(t += 0.01);
        app.session.update(t);
        app.frame_time = t;
    }
    // The limit is in real seconds, not in steps. If done() already holds, no step is run. It is
    // called once more after the loop for the result, so a condition that also does work, such as
    // updating a world, must bear being called again after it has come true.
    bool until(const std::function<bool()>& done, double seconds = 15.0)
    {
        const double end = eng::now() + seconds;
        while (!done() && eng::now() < end) step();
        return done();
    }
    // Whether the server's match has this player's LoadDone.
    bool loaded_on_server(uint32_t id)
    {
        for (const auto& [number, room] : server.rooms) {
            if (!room->match) continue;
            const auto found = room->match->players.find(id);
            if (found != room->match->players.end() && found->second.loaded) return true;
        }
        return false;
    }
};

TEST_F(WorldLoopback, AMatchLoadFromTheServerLoadsTheWorldAndOnlyThePlayedOneSaysLoadDone)
{
    tln::Session& session = app.session;
    const tlntest::StandinAccount soldier{5101, "Loader", 0, 0, 0, 1, 0};
    standin.add_account("token-5101", soldier);
    session.set_service(standin.base(), "");
    session.quas.token = "token-5101";
    session.signed_in = true;
    ASSERT_TRUE(session.connect("127.0.0.1:" + std::to_string(server.host.socket.local_port),
                                options.server_id, "", t));
    // Waiting for failure as well lets a refused connection end the wait at once, and the next
    // line then prints the session's reason.
    ASSERT_TRUE(until([&] { return session.welcomed || session.state == tln::Session::failed; },
                      30.0));
    ASSERT_TRUE(session.welcomed) << session.failure_text;
    ASSERT_TRUE(until([&] { return session.channels_changed; }));
    const auto open = std::find_if(session.channels.begin(), session.channels.end(),
                                   [](const tln::proto::ChannelInfo& c) { return c.may_enter; });
    ASSERT_NE(open, session.channels.end());
    ASSERT_TRUE(session.enter_channel(open->id));
    ASSERT_TRUE(until([&] { return session.channel_joined; }));
    tln::proto::RoomSettings settings;
    settings.name = "World room";
    settings.map = "missile";
    ASSERT_TRUE(session.create_room(settings));
    ASSERT_TRUE(until([&] { return session.room.has_value(); }));
    ASSERT_TRUE(session.set_ready(1));
    ASSERT_TRUE(session.start_game());
    ASSERT_TRUE(until([&] { return session.match_load.has_value(); }));
    ASSERT_EQ(session.match_load->you, uint32_t(session.own_id));

    // A recording of the same match loads to ready and keeps silent.
    auto watched = std::make_unique<GameWorld>(app);
    // Both worlds get the same MatchLoad; what differs is this flag, set before loading starts,
    // and the watch argument.
    watched->showing_recording = true;
    watched->start_loading(*session.match_load, true);
    ASSERT_TRUE(until([&] {
        watched->update(0.016f);
        return watched->ready() || watched->load_failed.load();
    }));
    ASSERT_TRUE(watched->ready()) << watched->load_status();
    // Half a second of game time, in which a LoadDone sent by mistake could reach the server.
    // Without these steps the check below might pass only because the message was still on its
    // way.
    for (int i = 0; i < 50; ++i) step();
    EXPECT_FALSE(loaded_on_server(uint32_t(session.own_id)));
    watched.reset();

    auto played = std::make_unique<GameWorld>(app);
    played->start_loading(*session.match_load, false);
    EXPECT_EQ(played->own_id, uint32_t(session.own_id));
    EXPECT_EQ(played->soldiers.count(played->own_id), 1u);
    ASSERT_TRUE(until([&] {
        played->update(0.016f);
        return played->ready() || played->load_failed.load();
    }));
    ASSERT_TRUE(played->ready()) << played->load_status();
    EXPECT_TRUE(until([&] { return loaded_on_server(uint32_t(session.own_id)); }));
    // The match's own messages follow the LoadDone.
    EXPECT_TRUE(until([&] { return !session.match_queue.empty(); }));
}

// A load on its thread while this PC's server, starting and stopping,
// installs and clears the pack registry on another.
TEST_F(WorldLoad, LoaderThreadReadsPackRecordsWhileTheRegistryIsReplaced)
{
    tln::proto::MatchSetup setup = six_alike();
    // 0x8001 is the gun that the loop below installs and removes, and 0x8002 is in no registry
    // here, so the loader meets ids that come and go as well as one it can never find.
    setup.players[2].loadout.weapons = {0x8001, 0x8002, m9, m67, 0xFFFF, 0xFFFF};
    setup.players[4].force = 0x81;
    for (int round = 0; round < 3; ++round) {
        auto w = start(setup);
        int swaps = 0;
        while (!w->read_done.load()) {
            tln::pack::Registry r;
            tln::WeaponInfo gun;
            gun.id = 0x8001;
            gun.name = "Pack gun";
            gun.code = "x:test:gun";
            gun.carried = "cv_a_rifle_m4a1";
            r.weapons.push_back(gun);
            tln::pack::PackForce force;
            force.info.id = 0x81;
            force.code = "artc";
            force.title = "Pack force";
            r.forces.push_back(force);
            // Even rounds install the new registry and odd ones clear it. The first install
            // already replaces the hat from SetUp(), so what the loader finds depends on timing.
            // That is why the test asks only that the load did not fail and the map is there.
            if (swaps % 2)
                tln::pack::clear_registry();
            else
                tln::pack::install_registry(std::move(r));
            ++swaps;
        }
        EXPECT_FALSE(w->load_failed.load());
        EXPECT_TRUE(w->map);
    }
}

} // namespace
