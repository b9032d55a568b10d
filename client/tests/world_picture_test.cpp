// The match drawn on a real device: the fixture's "missile" map loaded and
// uploaded, two soldiers posed in front of the camera and the local
// soldier's rifle in first person; frames are read back from the window
// and compared region by region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "data/game_data.h"
#include "eng/collision.h"
#include "game/rules/movement.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/files.h"
#include "eng/image.h"
#include "eng/tests/temp_folder.h"
#include "eng/tests/xvfb_display.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/window/window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr uint16_t m4a1 = 10;
constexpr uint32_t own = 1, mate = 2, rival = 3;

struct Mean {
    double r = 0, g = 0, b = 0;
};

class MatchPicture : public ::testing::Test {
protected:
    engtest::XvfbDisplay xvfb{640, 360};
    engtest::TempFolder folder{"match-picture"};
    tln::App app;
    std::unique_ptr<tln::GameWorld> w;
    int width = 0, height = 0;

    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa keeps its compiler's allocations for the process's life.
        __lsan_disable();
#endif
        ASSERT_TRUE(xvfb.ok()) << xvfb.error;
        std::string error;
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder.path, &error)) << error;
        ASSERT_TRUE(app.data.set_root(folder.path));
        ASSERT_TRUE(app.window.create(eng::WindowDesc{U"match", 480, 270, 0, true}));
        width = app.window.width;
        height = app.window.height;
        eng::DeviceDesc desc;
        desc.native_display = app.window.display;
        ASSERT_TRUE(app.device->init(reinterpret_cast<void*>(app.window.native_window), width, height, desc));
        ASSERT_TRUE(app.frame_pipe.init(app.device));
        app.picture_width = width;
        app.picture_height = height;
        app.settings.keys[size_t(tln::action::blood)] = 0;

        tln::proto::MatchSetup setup;
        setup.seed = 77;
        setup.you = own;
        setup.room.map = "missile";
        setup.room.mode = 0; // Team Battle
        for (uint32_t id : {own, mate, rival}) {
            tln::proto::MatchPlayer p;
            p.id = int32_t(id);
            p.name = "Soldier" + std::to_string(id);
            p.team = id == rival ? 1 : 0;
            p.force = 11;
            p.loadout.weapons = {m4a1, tln::no_weapon, tln::no_weapon, tln::no_weapon, tln::no_weapon,
                                 tln::no_weapon};
            setup.players.push_back(p);
        }
        w = std::make_unique<tln::GameWorld>(app);
        w->start_loading(setup, false);
        const double end = eng::now() + 30.0;
        while (!w->ready() && !w->load_failed.load() && eng::now() < end) {
            w->update(0.016f);
            eng::sleep_for(0.001);
        }
        ASSERT_TRUE(w->ready()) << w->load_status();

        app.frame_time = 100.0;
        place(mate, {-120, 0, -110});
        place(rival, {-120, 0, 110});
        place(own, {-700, 0, 0}); // behind the camera
        w->alive = true;
        w->loadout[0] = m4a1;
        w->slot = 0;
        w->play_fp_motion("idle", true);
        // The stand-in rifle lies along +x from the eye: turned ahead and to
        // the right, and set 40 cm out, it shows in the lower right.
        tln::ViewFraming& framing = app.settings.view_framings[0];
        framing.own_framing = false;
        framing.arm_length = 0;
        framing.gun_below_eye = 7;
        framing.gun_right_of_eye = 40;
        framing.yaw = 1.27f;
        framing.pitch = 0;
        w->camera.eye = {-300, 150, 0};
        w->camera.yaw = 90;
        w->camera.pitch = -10;
        tln::Camera::update(w->camera, float(width) / float(height));
    }
    void TearDown() override
    {
        w.reset();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    void place(uint32_t id, eng::Vec3 at)
    {
        tln::GameWorld::Soldier& s = w->soldiers.at(id);
        s.alive = true;
        s.position = at;
        s.yaw = 270; // facing the camera
        s.weapon = m4a1;
        s.flags = tln::proto::soldier_alive | tln::proto::soldier_on_ground;
        w->animate_soldier(s, 0.016f);
    }

    eng::Image frame()
    {
        const float black[4] = {0, 0, 0, 1};
        app.device->begin_frame(black);
        tln::FrameDescription d;
        d.picture_width = width;
        d.picture_height = height;
        d.area_width = float(width);
        d.area_height = float(height);
        const float clear[4] = {0.02f, 0.02f, 0.018f, 1.0f};
        app.frame_pipe.begin(d, clear);
        w->draw();
        app.frame_pipe.end();
        eng::Image image;
        EXPECT_TRUE(app.device->read_back(image));
        app.device->present();
        return image;
    }

    void save(const eng::Image& image, const std::string& name)
    {
        const std::vector<uint8_t> png = eng::encode_png(image);
        const std::string path = std::string(TLN_ARTEFACT_DIR) + "/" + name + ".png";
        EXPECT_TRUE(eng::fs::write_file_atomic(path, png.data(), png.size())) << path;
    }

    // The pixels that differ between two frames.
    static std::vector<size_t> changed(const eng::Image& a, const eng::Image& b)
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < size_t(a.width) * a.height; ++i) {
            const uint8_t* p = &a.pixels[i * 4];
            const uint8_t* q = &b.pixels[i * 4];
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) out.push_back(i);
        }
        return out;
    }
    static double difference(const Mean& a, const Mean& b)
    {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    }
    static Mean mean(const eng::Image& im, const std::vector<size_t>& at)
    {
        Mean m;
        for (size_t i : at) {
            m.r += im.pixels[i * 4];
            m.g += im.pixels[i * 4 + 1];
            m.b += im.pixels[i * 4 + 2];
        }
        if (!at.empty()) m.r /= double(at.size()), m.g /= double(at.size()), m.b /= double(at.size());
        return m;
    }
    // A frame without that soldier.
    eng::Image frame_without(uint32_t id)
    {
        w->soldiers.at(id).hidden = true;
        const eng::Image image = frame();
        w->soldiers.at(id).hidden = false;
        return image;
    }
    // Pixels of the lower right quarter that differ between two frames.
    static int lower_right_changes(const eng::Image& a, const eng::Image& b)
    {
        int n = 0;
        for (uint32_t y = a.height / 2; y < a.height; ++y)
            for (uint32_t x = a.width / 2; x < a.width; ++x) {
                const uint8_t* p = &a.pixels[(size_t(y) * a.width + x) * 4];
                const uint8_t* q = &b.pixels[(size_t(y) * b.width + x) * 4];
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++n;
            }
        return n;
    }
};

TEST_F(MatchPicture, TwoSoldiersAndTheViewModelInTheLowerRight)
{
    const eng::Image shown = frame();
    save(shown, "match_two_soldiers_and_rifle");
    ASSERT_EQ(shown.width, uint32_t(width));
    ASSERT_EQ(shown.height, uint32_t(height));
    EXPECT_TRUE(w->fp_muzzle_valid);

    app.settings.hide_weapon = true;
    const eng::Image hidden = frame();
    save(hidden, "match_two_soldiers_no_rifle");
    const int quarter = (width / 2) * (height / 2);
    EXPECT_GT(lower_right_changes(shown, hidden), quarter / 20);
    app.settings.hide_weapon = false;

    struct Case {
        const char* what;
        std::function<void(bool)> set;
    } const cases[] = {
        {"scoped", [this](bool on) { w->scoped = on; }},
        {"third person", [this](bool on) { w->third_person = on; }},
    };
    for (const Case& c : cases) {
        c.set(true);
        const eng::Image without = frame();
        c.set(false);
        EXPECT_EQ(lower_right_changes(without, hidden), 0) << c.what;
    }

    // Each soldier shows on his side of the picture: the mate (at -z) on
    // the right, the rival on the left.
    for (uint32_t id : {mate, rival}) {
        const std::vector<size_t> his = changed(shown, frame_without(id));
        ASSERT_GT(his.size(), 200u) << id;
        double x = 0;
        for (size_t i : his) x += double(i % size_t(width));
        x /= double(his.size());
        if (id == mate)
            EXPECT_GT(x, width / 2) << id;
        else
            EXPECT_LT(x, width / 2) << id;
    }
    save(frame_without(mate), "match_without_the_mate");
}

TEST_F(MatchPicture, ASoldierOfTeamOneIsTintedInATeamModeOnly)
{
    const std::vector<size_t> his = changed(frame(), frame_without(rival));
    ASSERT_GT(his.size(), 200u);
    struct Case {
        uint8_t mode;
        bool tinted;
    } const cases[] = {{0, true}, {2, false}, {7, false}};
    for (const Case& c : cases) {
        w->settings.mode = c.mode;
        w->soldiers.at(rival).team = 1;
        const Mean blue = mean(frame(), his);
        w->soldiers.at(rival).team = 0;
        const Mean red = mean(frame(), his);
        if (c.tinted) {
            EXPECT_LT(blue.r, red.r - 3) << int(c.mode);
            EXPECT_LT(blue.g, red.g - 1) << int(c.mode);
            EXPECT_GE(blue.b, red.b - 0.5) << int(c.mode);
        } else {
            EXPECT_LT(difference(blue, red), 0.5) << int(c.mode);
        }
    }
}

TEST_F(MatchPicture, ADeadSoldierIsDrawnForFiveSecondsThenVanishes)
{
    const eng::Image empty = frame_without(mate);
    tln::GameWorld::Soldier& s = w->soldiers.at(mate);
    s.alive = false;
    s.death_started_at = app.frame_time - 4.9;
    EXPECT_GT(changed(frame(), empty).size(), 200u);
    s.death_started_at = app.frame_time - 5.1;
    EXPECT_EQ(changed(frame(), empty).size(), 0u);
    // The local soldier stays drawn (in third person) however long ago.
    w->alive = false;
    tln::GameWorld::Soldier& me = w->soldiers.at(own);
    me.alive = false;
    me.death_started_at = app.frame_time - 60;
    me.position = {-120, 0, -110};
    w->third_person = true;
    EXPECT_GT(changed(frame(), empty).size(), 200u);
}

TEST_F(MatchPicture, TheSoldiersWeaponGivesHisMuzzlePointOutsideTheShadowPass)
{
    tln::GameWorld::Soldier& s = w->soldiers.at(rival);
    ASSERT_TRUE(w->carried_model(m4a1));
    frame();
    EXPECT_EQ(s.drawn_at, app.frame_time);
    EXPECT_NEAR(std::hypot(s.muzzle_direction.x, s.muzzle_direction.y, s.muzzle_direction.z), 1.0, 1e-4);
    // The muzzle lies near his hands, ahead of him (toward the camera).
    EXPECT_LT(s.muzzle_point.x, s.position.x);
    EXPECT_GT(s.muzzle_point.y, s.position.y + 10);
    EXPECT_LT(s.muzzle_point.y, s.position.y + 200);
    EXPECT_LT(std::fabs(s.muzzle_point.z - s.position.z), 100);

    // An undead is drawn without a weapon and leaves the point alone.
    auto& models = w->soldier_render_models;
    models["undead:zombie"] = std::move(models[s.look_key]);
    s.look_key = "undead:zombie";
    s.drawn_at = tln::long_ago;
    frame();
    EXPECT_EQ(s.drawn_at, tln::long_ago);
}

} // namespace

// While the Options window is open the frame draws the match with the
// working copy's Fidelity, so a change shows behind the window at once.
TEST_F(MatchPicture, TheFramesPictureFollowsTheOptionsWorkingCopyWhileItIsOpen)
{
    app.settings.max_fps = 0;
    app.screen = tln::Screen::match;
    app.frame_targets_ready = true;
    app.world = std::move(w);
    struct Case {
        const char* what;
        bool open;
        bool live, working; // Fidelity on
        float live_scale, working_scale;
        float drawn_at; // 0: the picture's own size
    };
    const Case cases[] = {
        {"closed: the live settings", false, false, true, 1.0f, 0.5f, 0},
        {"open: the working copy", true, false, true, 1.0f, 0.5f, 0.5f},
        {"open, Fidelity off in the working copy", true, true, false, 2.0f, 0.5f, 0},
        {"closed, live Fidelity", false, true, false, 2.0f, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        app.ui->options_open = c.open;
        app.settings.fidelity = c.live;
        app.settings.fidelity_style.render_scale = c.live_scale;
        app.ui->options_settings.fidelity = c.working;
        app.ui->options_settings.fidelity_style.render_scale = c.working_scale;
        app.frame();
        const int32_t w = c.drawn_at > 0 ? tln::scaled_picture_side(app.picture_width, c.drawn_at)
                                         : app.picture_width;
        const int32_t h = c.drawn_at > 0 ? tln::scaled_picture_side(app.picture_height, c.drawn_at)
                                         : app.picture_height;
        EXPECT_EQ(app.frame_pipe.width(), w) << c.what;
        EXPECT_EQ(app.frame_pipe.height(), h) << c.what;
    }
    app.ui->options_open = false;
    w = std::move(app.world);
}

// [SECTION] The own camera against a wall

namespace {

// A floor at y = 0 and a wall across x = at, facing both ways.
std::shared_ptr<eng::CollisionTree> floor_and_wall_at(float at)
{
    const std::vector<eng::Vec3> v = {{-5000, 0, -5000}, {5000, 0, -5000}, {5000, 0, 5000},  {-5000, 0, 5000},
                                      {at, -10, -5000},  {at, -10, 5000},  {at, 1000, 5000}, {at, 1000, -5000}};
    const std::vector<uint32_t> i = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7};
    auto tree = std::make_shared<eng::CollisionTree>();
    tree->build(v, i, {});
    return tree;
}

} // namespace

// The own soldier in third person backing onto a wall: every frame's view is
// finite and costs no more than twice a normal frame, counted in pixels: the
// picture's, which the level covers, and those his own body covers over it
// (a camera on the wall's plane put his head across the whole picture);
// once the camera has gone to his eyes his body is left out and his rifle
// is drawn in first person.
TEST_F(MatchPicture, TheOwnCameraAgainstAWallKeepsTheFrameToTwiceANormalOnesCost)
{
    w->spawned_once = true;
    w->third_person = true;
    w->yaw = 90; // facing +x, toward the two others; the camera goes -x
    w->pitch = -5;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const eng::Vec3 feet{-500, 0, 0};
    const auto stand = [&](eng::Vec3 at) {
        w->move = {};
        w->move.pos = at;
        w->move.on_ground = 1;
        w->move_prev = w->move;
        app.frame_time += 1.0 / 60;
        w->update_local(1.0f / 60);
    };
    // His body's pixels: those a frame without him does not show.
    const auto body_pixels = [&] {
        const eng::Image with = frame();
        return changed(with, frame_without(own)).size();
    };

    app.settings.shadows = 0; // his shadow on the floor is not his body
    const size_t picture = size_t(width) * size_t(height);
    w->collision = floor_and_wall_at(-5000 + 10);
    stand(feet);
    ASSERT_TRUE(w->third_person_view());
    const size_t normal = body_pixels();
    ASSERT_GT(normal, 100u);

    const struct {
        const char* what;
        float wall_behind; // cm behind the eye; 0: a wall in the plane of the camera's way
        bool nan_eye;
    } cases[] = {
        {"backed onto the wall", 18, false}, {"10 cm of room", 28, false}, {"30 cm of room", 48, false},
        {"a metre of room", 100, false},     {"in the wall's plane", 0, false}, {"an eye that is not a number", 18, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->collision = floor_and_wall_at(c.wall_behind > 0 ? feet.x - c.wall_behind : 0);
        stand(c.wall_behind > 0 ? feet : eng::Vec3{0, 0, 0});
        if (c.nan_eye) stand({nan, 0, 0});
        ASSERT_TRUE(tln::Camera::usable(w->camera));
        EXPECT_GT(w->camera.eye.x, (c.wall_behind > 0 ? feet.x - c.wall_behind : -1e9f) + 5);
        // The level covers the picture once; his body is drawn over it.
        const size_t body = body_pixels();
        EXPECT_LE(picture + body, 2 * (picture + normal)) << body << " against " << normal;
        // Nearer than 70 cm his head alone would span a quarter of the view.
        EXPECT_LE(body, picture / 4) << body;
        if (w->own_camera_at_eyes) {
            EXPECT_EQ(body, 0u);
            const eng::Image armed = frame();
            app.settings.hide_weapon = true;
            const eng::Image unarmed = frame();
            app.settings.hide_weapon = false;
            EXPECT_GT(lower_right_changes(armed, unarmed), 100);
        }
    }
    // Backed onto the wall the camera is at his eyes.
    w->collision = floor_and_wall_at(feet.x - 18);
    stand(feet);
    EXPECT_TRUE(w->own_camera_at_eyes);
    save(frame(), "match_third_person_backed_onto_a_wall");
}

// A recording watched through a soldier's eyes: nothing of his own body is
// in the picture, standing or crouched, whichever way he looks, and his
// weapon is drawn in first person.
TEST_F(MatchPicture, ARecordingsEyesViewLeavesTheWatchedSoldiersBodyOut)
{
    app.settings.shadows = 0; // his shadow on the floor is not his body
    // The recorder's own soldier is one of the watched: his first-person
    // weapon is not the picture's.
    w->showing_recording = true;
    w->spectator_view = 0;
    const struct {
        uint16_t flags;
        float yaw, pitch;
    } cases[] = {
        {tln::proto::soldier_alive | tln::proto::soldier_on_ground, 90, 0},
        {tln::proto::soldier_alive | tln::proto::soldier_on_ground, 90, -60},
        {tln::proto::soldier_alive | tln::proto::soldier_on_ground | tln::proto::soldier_crouched, 90, -30},
        {tln::proto::soldier_alive | tln::proto::soldier_on_ground, 270, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.yaw << " " << c.pitch);
        tln::GameWorld::Soldier& s = w->soldiers.at(mate);
        s.flags = c.flags;
        s.yaw = c.yaw;
        s.pitch = c.pitch;
        w->animate_soldier(s, 0.016f);
        w->followed_id = mate;
        w->update_spectator(0.016f);
        ASSERT_EQ(w->followed_id, mate);
        ASSERT_EQ(w->followed_player(), mate);
        const eng::Image seen = frame();
        EXPECT_EQ(changed(seen, frame_without(mate)).size(), 0u);
        save(seen, "match_recording_eyes_" + std::to_string(int(c.pitch)));
        // His rifle is in his hands, in first person.
        app.settings.hide_weapon = true;
        const eng::Image unarmed = frame();
        app.settings.hide_weapon = false;
        EXPECT_GT(lower_right_changes(seen, unarmed), 100);
    }
    // Behind him his rifle is on his body, not in first person.
    w->spectator_view = 1;
    w->update_spectator(0.016f);
    ASSERT_EQ(w->followed_player(), 0u);
    const eng::Image behind = frame();
    app.settings.hide_weapon = true;
    EXPECT_EQ(lower_right_changes(behind, frame()), 0);
    app.settings.hide_weapon = false;
}

// Loaded but not yet placed by the server: the level is seen from its first
// spawn point, at eye height and facing its way, not from wherever the
// soldier's empty state puts the eye (the level's origin, inside a wall).
TEST_F(MatchPicture, BeforeTheFirstSpawnTheLevelIsSeenFromItsFirstSpawnPoint)
{
    ASSERT_TRUE(w->map && !w->map->spawns.empty());
    const cv::MapSpawn& first = w->map->spawns.front();
    // A mode with respawns: no teammate's eyes to watch meanwhile.
    w->settings.mode = 1;
    w->alive = false;
    w->spawned_once = false;
    w->move = {};
    w->move_prev = w->move;
    app.frame_time += 1.0 / 60;
    w->update_local(1.0f / 60);
    const eng::Vec3 feet = tln::ground_below(w->tuning, *w->collision, first.position);
    EXPECT_NEAR(w->camera.eye.x, feet.x, 0.01f);
    EXPECT_NEAR(w->camera.eye.y, feet.y + w->tuning.stand_eye, 0.01f);
    EXPECT_NEAR(w->camera.eye.z, feet.z, 0.01f);
    EXPECT_FLOAT_EQ(w->camera.yaw, first.yaw);
    EXPECT_FLOAT_EQ(w->camera.pitch, 0);
    EXPECT_FALSE(w->collision->overlap(w->camera.eye, {5, 5, 5}));
    save(frame(), "match_before_the_first_spawn");

    // Once placed, his own eye takes over.
    w->spawned_once = true;
    w->move.pos = {-300, 0, 0};
    w->move_prev = w->move;
    w->update_local(1.0f / 60);
    EXPECT_NEAR(w->camera.eye.x, -300, 0.01f);
}
