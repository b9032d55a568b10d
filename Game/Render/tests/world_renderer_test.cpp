// The world renderer drawing the fixture's maps and soldiers on the real
// device: what lands where on the picture, the queues, the grades, the
// upload and bad input.
#include <GLES3/gl3.h>

#include "Game/Render/tests/render_scene.h"

namespace {

using namespace rendertest;
using tln::Camera;

// Draws maps, soldiers, sprites and lines through the fixture's frame() and judges the picture
// read back. Tests either project a world point with Camera::project and look at the pixel there,
// or compare two whole pictures drawn with one setting changed. A map goes through set_map and
// then upload_step until that returns true, before it is drawn inside the body given to frame().
// Settings put on the renderer stay for the following frames of a test, but googletest builds a
// new fixture, and so a new renderer, for the next test. The constant is where a soldier stands:
// 550 units along X from the scene camera at -300.
constexpr eng::Vec3 soldier_place{250, 0, 0};

// [SECTION] A scene of the missile map

TEST_F(RenderScene, MissileWithASoldierShowsSkyFloorHimAndHidesTheWallBehindHim)
{
    cv::Map map = load("missile");
    tln::LevelDraw level;
    renderer.set_map(map, level);
    ASSERT_TRUE(level.from_visuals);
    ASSERT_EQ(renderer.zones.size(), 1u);
    EXPECT_EQ(renderer.zones[0].active, 1);
    EXPECT_EQ(renderer.zones[0].max.y, 400.0f);
    // upload_step returns true once nothing is left to upload. Drawing sooner would show the map
    // without some of its pictures.
    while (!renderer.upload_step(12.0)) {
    }
    // Standing, his upper body turned a little on the spine.
    Soldier man = soldier("artc", "", 0.0f, 15.0f);
    // soldier() hands back an empty Soldier when his files cannot be loaded, and the code below
    // indexes his node matrices, so the test has to stop here in that case.
    ASSERT_FALSE(man.model.meshes.empty());
    tln::RenderHandle body = renderer.upload_model(man.model, 2);
    std::string error;
    std::optional<cv::Model> rifle = cv::load_attachment_points(data, "cv_a_rifle_m4a1", &error);
    ASSERT_TRUE(rifle) << error;
    tln::RenderHandle gun = renderer.upload_model(*rifle, 2);

    const Camera camera = scene_camera();
    // soldier_matrix takes 90 off the yaw, so 270 becomes a turn of 180 degrees, back toward a
    // camera that looks along +X.
    const eng::Mat4 place = soldier_matrix(soldier_place, 270); // facing the camera
    // The last argument is the length of the name, 12 characters for "Bip01 R Hand". Change it
    // together with the string.
    const int hand = cv::Model::node_index(man.model, "Bip01 R Hand", 12);
    ASSERT_GE(hand, 0);
    // Matrices apply from left to right here: the rifle's grip first, then the hand's place within
    // the soldier, then the soldier's place in the world. Another order would put the rifle
    // somewhere else.
    const eng::Mat4 weapon = rifle->grip * man.world[size_t(hand)] * place;
    const tln::Rgba purple{1.0f, 0.1f, 1.0f, 1.0f};
    eng::Image image = frame(camera, light_of(map), [&] {
        renderer.draw_sky(level, camera);
        renderer.draw_level(level, camera);
        renderer.draw_model(body.get(), place, &man.palette, purple);
        renderer.draw_model(gun.get(), weapon, nullptr, purple);
    });
    save(image, "render_missile_soldier");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    float x = 0, y = 0;
    // Sky: the top rows.
    Rgb sky = pixel(image, width / 2, 4);
    EXPECT_GT(sky.b, sky.r) << sky;
    EXPECT_GT(brightness(sky), 300) << sky;
    // His centre (the spine) in his tint: red and blue, hardly any green.
    const int spine = cv::Model::node_index(man.model, "Bip01 Spine1", 12);
    // x and y mean nothing when the projection fails, so this is an assertion that ends the test
    // and not a mere expectation.
    ASSERT_TRUE(Camera::project(camera, (man.world[size_t(spine)] * place).translation(), width,
                                height, x, y));
    Rgb him = pixel(image, int(x), int(y));
    // The tint keeps a tenth of the green and all of the red and blue. Comparing ratios leaves the
    // lighting out of it: a pixel with red 120 passes with green below 40.
    EXPECT_LT(him.g * 3, him.r) << him;
    EXPECT_LT(him.g * 3, him.b) << him;
    // The floor block's top below him, in the ground picture's green.
    ASSERT_TRUE(Camera::project(camera, {-20, 50, 0}, width, height, x, y));
    Rgb floor = pixel(image, int(x), int(y));
    EXPECT_GT(floor.g, floor.r) << floor;
    EXPECT_GT(floor.g, floor.b) << floor;
    // The wall block straight behind him is hidden; beside him it shows, red.
    ASSERT_TRUE(Camera::project(camera, {450, 150, 0}, width, height, x, y));
    Rgb behind = pixel(image, int(x), int(y));
    // The same test as for the soldier himself: the point lies on the wall, but the pixel must
    // carry his tint because he stands nearer to the camera.
    EXPECT_LT(behind.g * 3, behind.r) << behind;
    // The sight line to this point passes him at x 250, which is 550/750 of the way, so it is
    // about 33 units to the side of his axis there and misses his body.
    ASSERT_TRUE(Camera::project(camera, {450, 110, 45}, width, height, x, y));
    Rgb wall = pixel(image, int(x), int(y));
    EXPECT_GT(wall.r, wall.b) << wall;
    // The reverse of the soldier's test: the wall keeps at least a third as much green as red, so
    // his purple cannot pass for the wall.
    EXPECT_GT(wall.g * 3, wall.r) << wall;
    // The rifle in his hand is drawn: its body is not sky.
    ASSERT_TRUE(Camera::project(camera, weapon.translation(), width, height, x, y));
    Rgb rifle_pixel = pixel(image, int(x), int(y));
    EXPECT_LT(rifle_pixel.g * 3, rifle_pixel.r + rifle_pixel.b) << rifle_pixel;
}

// Two paths must agree: the renderer skins the block with the palette, while the test multiplies
// the head node's world matrix itself and projects the result. The middle of the lit pixels is
// then compared with the projected point.
TEST_F(RenderScene, TurnedHeadLandsWhereTheProcessorProjectsIt)
{
    // A soldier with nothing but a small head block, so that the block's
    // pixels show where the head went.
    cv::Model rig = cvtest::make_soldier_rig();
    cv::Model head = cvtest::make_piece(rig, {"Bip01 Head"}, 5);
    tln::RenderHandle handle = renderer.upload_model(head, 2);
    const int spine = cv::Model::node_index(head, "Bip01 Spine", 11);
    const int head_node = cv::Model::node_index(head, "Bip01 Head", 10);
    ASSERT_GE(spine, 0);
    ASSERT_GE(head_node, 0);
    const Camera camera = scene_camera();
    const eng::Mat4 place = soldier_matrix({100, 20, 0}, 300);
    struct Case {
        float yaw, pitch;
    };
    for (const Case c : {Case{0, 0}, Case{40, 25}, Case{-60, -30}}) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch);
        std::vector<eng::Mat4> pose, world, palette;
        cv::Model::bind_pose(head, pose);
        // The order matters: the turn changes the pose, the world matrices are built from the
        // turned pose, and the palette from those. Turning later would leave the palette with the
        // unturned head.
        cv::Model::turn_node(head, pose, world, spine, c.yaw, c.pitch);
        cv::Model::world_matrices(head, pose, world);
        cv::Model::skin_matrices(head, world, palette);
        eng::Image image = frame(camera, tln::LightRecord{}, [&] {
            renderer.draw_model(handle.get(), place, &palette, tln::Rgba{1, 1, 1, 1}, 0, 1.0f);
        });
        float px = 0, py = 0;
        ASSERT_TRUE(Camera::project(camera, (world[size_t(head_node)] * place).translation(), width,
                                    height, px, py));
        // The flash makes the block white on the dark clear colour.
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (brightness(pixel(image, x, y)) > 600) {
                    // A half is added because Camera::project gives positions on the picture's
                    // plane while x counts whole pixels: column 10 spans 10 to 11, with its middle
                    // at 10.5.
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
        // Ends the test when the block is out of sight, which also keeps the divisions below from
        // dividing by zero.
        ASSERT_GT(n, 4);
        EXPECT_NEAR(sx / n, px, 2.0);
        EXPECT_NEAR(sy / n, py, 2.0);
    }
}

// [SECTION] Sprites and beams

TEST_F(RenderScene, OverlappingAlphaSpritesBlendFarFirstWhateverTheQueueOrder)
{
    const uint32_t white_pixel = 0xFFFFFFFFu;
    // One RGBA8 texel, so a row is 4 bytes long. White lets the sprites show their own colour
    // unchanged.
    eng::SubresourceData level{&white_pixel, 4};
    std::shared_ptr<eng::Texture> white = device->create_texture(eng::TextureDesc{}, &level, 1);
    Camera camera;
    camera.eye = {0, 0, 0};
    // The matrices are computed from the fields, so update has to follow a change to the eye or
    // the angles. With the yaw left alone the camera looks along +Z, where the sprites stand.
    Camera::update(camera, float(width) / float(height));
    // The lowest byte is red and the highest alpha: 0x800000FF is full red at alpha 128 of 255,
    // about a half.
    const uint32_t half_red = 0x800000FFu, half_green = 0x8000FF00u;
    for (bool near_first : {true, false}) {
        SCOPED_TRACE(near_first);
        eng::Image image = frame(camera, tln::LightRecord{}, [&] {
            // Green is the nearer sprite, at 300 against 500. It is queued before red in one round
            // and after it in the other, and both rounds must give the same picture.
            if (near_first)
                renderer.add_sprite(white, {0, 0, 300}, half_green, nullptr, tln::blend_alpha, 100, 0, 1);
            renderer.add_sprite(white, {0, 0, 500}, half_red, nullptr, tln::blend_alpha, 200, 0, 1);
            if (!near_first)
                renderer.add_sprite(white, {0, 0, 300}, half_green, nullptr, tln::blend_alpha, 100, 0, 1);
            EXPECT_EQ(renderer.queued_sprites(), 2u);
            renderer.draw_sprites(camera);
            EXPECT_EQ(renderer.queued_sprites(), 0u);
        });
        // Red over the clear colour, then green over that.
        Rgb c = pixel(image, width / 2, height / 2);
        // The clear colour of 0.02 is about 5. Red over it gives 130, and green over that halves
        // it to 65, while green itself ends near 129. Blended the wrong way round, red would be
        // near 129 and green near 65, far outside the tolerance of 3.
        EXPECT_NEAR(c.r, 0.5 * (0.5 * 255 + 0.5 * 5), 3) << c;
        EXPECT_NEAR(c.g, 0.5 * 255 + 0.25 * 5, 3) << c;
    }
}

// Runs calls that have nothing to show and looks at the queue's length after each. No frame is
// begun, as queueing alone is under test.
TEST_F(RenderScene, BeamsAndSpritesThatCannotBeSeenQueueNothing)
{
    const uint32_t white_pixel = 0xFFFFFFFFu;
    eng::SubresourceData level{&white_pixel, 4};
    std::shared_ptr<eng::Texture> white = device->create_texture(eng::TextureDesc{}, &level, 1);
    const std::shared_ptr<eng::Texture> none;
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::function<void()> add;
    };
    const Case cases[] = {
        {"beam of width 0", [&] { renderer.add_beam(white, {0, 0, 0}, {0, 0, 100}, ~0u, nullptr, 0); }},
        {"beam of negative width", [&] { renderer.add_beam(white, {0, 0, 0}, {0, 0, 100}, ~0u, nullptr, -2); }},
        {"beam without a picture", [&] { renderer.add_beam(none, {0, 0, 0}, {0, 0, 100}, ~0u, nullptr, 4); }},
        {"beam of points 1e-5 apart", [&] { renderer.add_beam(white, {1, 2, 3}, {1, 2, 3.00001f}, ~0u, nullptr, 4); }},
        {"beam to a NaN point", [&] { renderer.add_beam(white, {0, 0, 0}, {nan, 0, 0}, ~0u, nullptr, 4); }},
        {"sprite of size 0", [&] { renderer.add_sprite(white, {0, 0, 100}, ~0u, nullptr, 1, 0, 0, 1); }},
        {"sprite without a picture", [&] { renderer.add_sprite(none, {0, 0, 100}, ~0u, nullptr, 1, 10, 0, 1); }},
        {"streak with a short normal", [&] { renderer.add_streak(white, {0, 0, 0}, {0, 0.0005f, 0}, ~0u, nullptr, 10, 0); }},
        {"streak of size 0", [&] { renderer.add_streak(white, {0, 0, 0}, {0, 1, 0}, ~0u, nullptr, 0, 0); }},
    };
    // Nothing empties the queue between the cases, so one that wrongly queues something also fails
    // those after it. The first message names the real culprit.
    for (const Case& c : cases) {
        c.add();
        EXPECT_EQ(renderer.queued_sprites(), 0u) << c.what;
    }
    // The counterpart to the beam of points 1e-5 apart: a short beam that is still long enough.
    // The count of 1 also relies on the cases above having queued nothing.
    renderer.add_beam(white, {1, 2, 3}, {1, 2, 3.02f}, ~0u, nullptr, 4);
    EXPECT_EQ(renderer.queued_sprites(), 1u) << "points 0.02 apart make a beam";
}

// Draws two frames with the line queued only for the first. Whatever is lit in the second would
// have to be left over from the queue.
TEST_F(RenderScene, QueuedLinesAreDrawnOnceAndTheQueueEmpties)
{
    tln::Camera camera;
    Camera::update(camera, float(width) / float(height));
    auto lit_row = [&](const eng::Image& image) {
        // The line lies between two rows; either may take it.
        int n = 0;
        // Four rows about the middle are searched: with a height of 180 these are rows 88 to 91,
        // the line lying between 89 and 90.
        for (int y = height / 2 - 2; y <= height / 2 + 1; ++y)
            for (int x = 0; x < width; ++x)
                n += brightness(pixel(image, x, y)) > 600;
        return n;
    };
    eng::Image first = frame(camera, tln::LightRecord{}, [&] {
        renderer.add_line({-50, 0, 200}, {50, 0, 200}, 0xFFFFFFFFu);
        renderer.draw_lines();
    });
    // A quarter of the width, 80 pixels in a picture 320 wide, rules out stray bright pixels
    // without fixing the line's exact length.
    EXPECT_GT(lit_row(first), width / 4);
    eng::Image second = frame(camera, tln::LightRecord{}, [&] { renderer.draw_lines(); });
    EXPECT_EQ(lit_row(second), 0);
}

// [SECTION] The hour

TEST_F(RenderScene, NightGradeDarkensAnOrdinaryMapButNotAHorrorMapAtNight)
{
    struct Case {
        const char* map;
        bool horror;
        bool darker;
    };
    for (const Case c : {Case{"missile", false, true}, Case{"villagehorror", true, false}}) {
        SCOPED_TRACE(c.map);
        cv::Map map = load(c.map);
        tln::LevelDraw level;
        upload_level(map, level);
        ASSERT_FALSE(level.batches.empty());
        const Camera camera = scene_camera();
        auto draw = [&](int hour, bool horror) {
            // Set before the frame starts. The hour stays on the renderer until the next call, so
            // every draw here states its own.
            renderer.set_time_of_day(hour, horror, -1.0f);
            return frame(camera, light_of(map), [&] { renderer.draw_level(level, camera); });
        };
        float x = 0, y = 0;
        // The sampled point must lie on a surface in view: the top of the floor block at height 50
        // on the missile map, height 0 on the other.
        ASSERT_TRUE(Camera::project(camera, {-20, c.horror ? 0.0f : 50.0f, 0}, width, height, x, y));
        // The picture by day without horror is the yardstick. The grade is asked for right after
        // it, since the next draw changes the hour.
        const Rgb plain = pixel(draw(0, false), int(x), int(y));
        EXPECT_FALSE(renderer.grade_active());
        eng::Image night_image = draw(1, c.horror);
        const Rgb night = pixel(night_image, int(x), int(y));
        EXPECT_EQ(renderer.night_grade(), c.darker);
        EXPECT_EQ(renderer.grade_active(), c.darker);
        if (c.darker) {
            // Whole-number arithmetic for "less than 70 percent": a plain brightness of 200 needs
            // a night below 140.
            EXPECT_LT(brightness(night) * 10, brightness(plain) * 7) << plain << " " << night;
        } else {
            // Exact equality is meant: with no grade active the two pictures go through the same
            // steps, so not even rounding may differ.
            EXPECT_EQ(brightness(night), brightness(plain)) << plain << " " << night;
            save(night_image, "render_villagehorror_night");
        }
    }
    // By day a horror map is darkened, but not with the night grade.
    renderer.set_time_of_day(0, true, -1.0f);
    // No frame is drawn between: the grade follows from set_time_of_day alone.
    EXPECT_TRUE(renderer.grade_active());
    EXPECT_FALSE(renderer.night_grade());
}

// [SECTION] The upload

TEST_F(RenderScene, UploadAtOneMillisecondAFrameMatchesOneWholeUpload)
{
    cv::Map map = load("missile");
    ASSERT_EQ(map.textures.size(), 2u);
    tln::LevelDraw stepped, whole;
    renderer.set_map(map, stepped);
    // With pictures still waiting, the progress starts at 0; a map that has none to upload reports
    // 1 from the start, as the next test shows.
    EXPECT_EQ(renderer.upload_progress(), 0.0f);
    int steps = 0;
    float last = 0.0f;
    while (!renderer.upload_step(1.0)) {
        ++steps;
        // Each unfinished step must move the progress on, however small its budget, or a loading
        // screen could stand still for good.
        EXPECT_GT(renderer.upload_progress(), last);
        last = renderer.upload_progress();
        // Bounds the loop, so that an upload which never finishes fails the test and does not hang
        // it.
        ASSERT_LT(steps, 100);
    }
    EXPECT_EQ(renderer.upload_progress(), 1.0f);
    // A further call after the end is harmless and still says that all is done.
    EXPECT_TRUE(renderer.upload_step(1.0));
    // The second set_map starts over; the pictures come from the cache.
    tln::WorldRenderer other;
    ASSERT_TRUE(other.init(device.get()));
    other.textures.init(device.get(), &data);
    other.set_map(map, whole);
    // A budget this large lets a single call do the whole upload.
    EXPECT_TRUE(other.upload_step(1e9));
    EXPECT_EQ(other.upload_progress(), 1.0f);

    const Camera camera = scene_camera();
    eng::Image a = frame(camera, light_of(map), [&] { renderer.draw_level(stepped, camera); });
    eng::Image b = frame(camera, light_of(map), [&] {
        // frame() begins only the fixture's renderer. The second one needs its own begin_frame for
        // the camera and the light before it can draw the same view.
        other.begin_frame(camera, light_of(map), 1.0);
        other.draw_level(whole, camera);
    });
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    EXPECT_TRUE(a.pixels == b.pixels);
}

// This map carries no visuals, so the level is made from its collision geometry, which brings no
// pictures to wait for.
TEST_F(RenderScene, AMapWithNothingToUploadIsDoneAtOnce)
{
    cv::Map map = load("villagehorror");
    EXPECT_FALSE(map.visuals);
    tln::LevelDraw level;
    renderer.set_map(map, level);
    EXPECT_FALSE(level.from_visuals);
    // Three indices make a triangle, so the count shows that the whole geometry was taken over.
    EXPECT_EQ(level.triangles, map.geometry.indices.size() / 3);
    EXPECT_EQ(renderer.upload_progress(), 1.0f);
    // Even a budget of zero reports the end, because there is no work to fit into it.
    EXPECT_TRUE(renderer.upload_step(0.0));
}

// [SECTION] Passes and settings

TEST_F(RenderScene, ShadowsNeedASunThatShinesDown)
{
    cv::Map map = load("missile");
    const Camera camera = scene_camera();
    struct Case {
        eng::Vec3 sun;
        bool runs;
    };
    // The sun's height counts, not its vector's length.
    for (const Case c : {Case{{-0.3f, -0.9f, 0.3f}, true}, Case{{1, -0.04f, 0}, false},
                         Case{{0.1f, -0.04f, 0}, true}, Case{{0, 0.5f, 1}, false},
                         Case{{0, 0, 0}, false}}) {
        tln::LightRecord light = light_of(map);
        light.sun = c.sun;
        frame(camera, light, [&] {
            bool ran = renderer.begin_shadows({0, 0, 800}, 2600);
            EXPECT_EQ(ran, c.runs) << c.sun.x << " " << c.sun.y << " " << c.sun.z;
            // end_shadows belongs only to a begin_shadows that returned true; after a refusal
            // there is no shadow pass to close.
            if (ran) renderer.end_shadows();
        });
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Compares one floor pixel with and without the shadow pass, the sun, camera and map staying the
// same.
TEST_F(RenderScene, TheSoldiersSunShadowDarkensTheFloorUnderHim)
{
    cv::Map map = load("missile");
    tln::LevelDraw level;
    upload_level(map, level);
    Soldier man = soldier("artc", "");
    tln::RenderHandle body = renderer.upload_model(man.model, 2);
    tln::Camera camera;
    camera.eye = {0, 400, -250};
    camera.pitch = -60;
    Camera::update(camera, float(width) / float(height));
    tln::LightRecord light = light_of(map);
    light.sun = {0, -1, 0}; // straight down: the shadow falls right under him
    const eng::Mat4 place = soldier_matrix({0, -45, 0}, 0);
    auto draw = [&](bool shadows) {
        return frame(camera, light, [&] {
            if (shadows && renderer.begin_shadows({0, 0, 0}, 600)) {
                // He is drawn only into the shadow map and not into the world, so the sampled
                // pixel is floor in both pictures and he cannot cover it himself.
                renderer.draw_model(body.get(), place, &man.palette, tln::Rgba{});
                renderer.end_shadows();
            }
            renderer.draw_level(level, camera);
        });
    };
    float x = 0, y = 0;
    ASSERT_TRUE(Camera::project(camera, {0, 50, 0}, width, height, x, y));
    Rgb lit = pixel(draw(false), int(x), int(y));
    eng::Image shaded_image = draw(true);
    Rgb shaded = pixel(shaded_image, int(x), int(y));
    save(shaded_image, "render_sun_shadow");
    // Whole-number arithmetic for "at least a tenth darker": a lit floor of 300 needs a shaded one
    // below 270.
    EXPECT_LT(brightness(shaded) * 10, brightness(lit) * 9) << lit << " " << shaded;
}

// The sun's map drawn only over its casters' area gives the whole map's
// picture. The soldier's palette carries him five metres from where his
// model and world matrix stand, so an area taken from those alone would miss
// him; weights that add up to less than one leave only the whole map.
TEST_F(RenderScene, TheSunsMapCutToItsCastersGivesTheWholeMapsPicture)
{
    cv::Map map = load("missile");
    tln::LevelDraw level;
    upload_level(map, level);
    Soldier man = soldier("artc", "");
    // Moves the skinned body by (-400, 0, 300), a length of 500. The world matrix below stands at
    // (400, -45, -300), so the two cancel in X and Z and he is drawn about the origin, where the
    // camera looks.
    for (eng::Mat4& bone : man.palette)
        bone = bone * eng::Mat4::translation({-400, 0, 300});
    // Changes a copy, so that the model uploaded as `whole` keeps its full weights and both kinds
    // can be compared.
    cv::Model light_weights = man.model;
    for (cv::ModelMesh& mesh : light_weights.meshes)
        for (cv::ModelVertex& v : mesh.vertices)
            for (float& w : v.weights)
                w *= 0.5f;
    tln::RenderHandle whole = renderer.upload_model(man.model, 2);
    tln::RenderHandle halved = renderer.upload_model(light_weights, 2);
    tln::Camera camera;
    camera.eye = {0, 400, -250};
    camera.pitch = -60;
    Camera::update(camera, float(width) / float(height));
    tln::LightRecord light = light_of(map);
    light.sun = {-0.1f, -1, 0.15f};
    const eng::Mat4 place = soldier_matrix({400, -45, -300}, 90); // no turn
    struct Case {
        const tln::RenderModel* model;
        bool cut; // to a smaller map
    };
    for (const Case c : {Case{whole.get(), true}, Case{halved.get(), false}}) {
        // Written by every call of draw, so the value of the cut picture has to be copied before
        // the full one is drawn.
        int32_t side = -1;
        auto draw = [&](bool shadows, bool fit) {
            // A setting on the renderer that outlasts the frame; it is written before each one so
            // that no picture depends on the last.
            renderer.fit_sun_map = fit;
            return frame(camera, light, [&] {
                // Off the box's centre, so that the part's place counts.
                if (shadows && renderer.begin_shadows({250, 0, -200}, 600)) {
                    renderer.draw_model(c.model, place, &man.palette, tln::Rgba{});
                    renderer.end_shadows();
                }
                // Read after the shadow pass is closed, when the side used for this frame's
                // casters is known.
                side = renderer.sun_map_side();
                renderer.draw_level(level, camera);
            });
        };
        const eng::Image unshaded = draw(false, true);
        const eng::Image cut = draw(true, true);
        const int32_t cut_side = side;
        const eng::Image full = draw(true, false);
        EXPECT_EQ(side, tln::shadow_map_size);
        if (c.cut)
            EXPECT_LT(cut_side, tln::shadow_map_size / 4);
        else
            EXPECT_EQ(cut_side, tln::shadow_map_size);
        int shaded = 0, apart = 0, largest = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgb a = pixel(cut, x, y), b = pixel(full, x, y), u = pixel(unshaded, x, y);
                const int d =
                    std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                // Kept only for the failure message: it tells a rounding difference of 1 from a
                // shadow in the wrong place.
                largest = std::max(largest, d);
                apart += d > 0;
                shaded += brightness(b) * 10 < brightness(u) * 9;
            }
        // Two pictures without any shadow would also be equal, so enough pixels must be at least a
        // tenth darker than in the unshaded picture before the comparison counts.
        EXPECT_GT(shaded, 200) << "the shadow is out of sight";
        EXPECT_EQ(apart, 0) << "largest difference " << largest;
        if (c.cut) save(cut, "render_sun_map_cut");
    }
    renderer.fit_sun_map = true;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The level's depth put down first shades each pixel once and changes
// nothing: on the walk's map, from the red spawn toward the crossing, the
// street's floor runs on behind the blocks and the walls that cover it.
TEST_F(RenderScene, TheLevelsDepthFirstGivesThePictureOfItsBatchesAlone)
{
    ASSERT_TRUE(cvtest::write_walk_fixture(folder.path));
    // The root is set again now that the walk's files have been added to the folder SetUp already
    // used.
    ASSERT_TRUE(data.set_root(folder.path));
    cv::Map map = load("crossroad");
    tln::LevelDraw level;
    upload_level(map, level);
    // With a single batch the order of the batches could make no difference, and the comparison
    // would prove little.
    ASSERT_GT(level.batches.size(), 1u);
    tln::Camera camera;
    camera.eye = {-900, 170, 0};
    camera.yaw = 90;
    camera.pitch = -5;
    Camera::update(camera, float(width) / float(height));
    auto draw = [&](bool depth_first, bool with_level) {
        renderer.level_depth_first = depth_first;
        return frame(camera, light_of(map), [&] {
            renderer.draw_sky(level, camera);
            if (with_level) renderer.draw_level(level, camera);
        });
    };
    // The sky alone is the yardstick for how much of the picture the level covers.
    const eng::Image sky = draw(true, false);
    const eng::Image first = draw(true, true);
    const eng::Image as_they_come = draw(false, true);
    renderer.level_depth_first = true;
    EXPECT_EQ(pixels_apart(first, as_they_come), 0);
    // Guards against two equal pictures that show no level. A third of a 320 by 180 picture is
    // 19200 pixels.
    EXPECT_GT(pixels_apart(first, sky), width * height / 3) << "the level is out of sight";
    save(first, "render_crossroad_depth_first");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Draws the same scene with the shorter program allowed and forbidden. With rim and flash at zero
// both must give the same colour in every pixel, so the choice may change the cost but not the
// picture.
TEST_F(RenderScene, ThePlainProgramGivesTheFullOnesPictureWhereRimAndFlashAreNone)
{
    cv::Map map = load("missile");
    tln::LevelDraw level;
    upload_level(map, level);
    Soldier man = soldier("mulan", "");
    tln::RenderHandle body = renderer.upload_model(man.model, 2);
    const Camera camera = scene_camera();
    const eng::Mat4 place = soldier_matrix(soldier_place, 270);
    // The rim stays at 0 throughout; only the program setting and the flash vary.
    auto draw = [&](bool plain, float flash) {
        renderer.plain_shading = plain;
        return frame(camera, light_of(map), [&] {
            renderer.draw_sky(level, camera);
            renderer.draw_level(level, camera);
            renderer.draw_model(body.get(), place, &man.palette, tln::Rgba{}, 0.0f, flash);
        });
    };
    const eng::Image plain = draw(true, 0.0f), full = draw(false, 0.0f);
    EXPECT_EQ(pixels_apart(plain, full), 0);
    // A flash still shows: its draws keep the full program.
    EXPECT_GT(pixels_apart(draw(true, 1.0f), plain), 200);
    renderer.plain_shading = true;
}

TEST_F(RenderScene, AnisotropyIsHeldToOneToSixteen)
{
    struct Case {
        int in, out;
    };
    // Values at and beyond both ends: -3 and 0 are raised to 1, 64 is lowered to 16, and 1, 8 and
    // 16 pass unchanged. The getter gives back the held value, not the one asked for.
    for (const Case c : {Case{-3, 1}, Case{0, 1}, Case{1, 1}, Case{8, 8}, Case{16, 16}, Case{64, 16}}) {
        renderer.set_anisotropy(c.in);
        EXPECT_EQ(renderer.anisotropy(), c.out) << c.in;
    }
}

// Draws the same block at the same place twice, after the level and with a full flash. The only
// way it may appear is through begin_view_model.
TEST_F(RenderScene, ViewModelsDrawOnlyInTheViewModelPassAndOnTopOfTheWorld)
{
    cv::Map map = load("missile");
    tln::LevelDraw level;
    upload_level(map, level);
    cv::Model rig = cvtest::make_soldier_rig();
    cv::Model block = cvtest::make_piece(rig, {"Bip01"}, 10);
    tln::RenderHandle view_model = renderer.upload_model(block, 1);
    const Camera camera = scene_camera();
    // Placed inside the floor block: the world pass would hide it.
    const eng::Mat4 place = eng::Mat4::translation({0, -130, 0});
    float x = 0, y = 0;
    // Makes sure the block's surroundings are on the picture. Otherwise finding no white in the
    // world pass would mean nothing.
    ASSERT_TRUE(Camera::project(camera, {0, -35, 0}, width, height, x, y));
    eng::Image world_pass = frame(camera, light_of(map), [&] {
        renderer.draw_level(level, camera);
        renderer.draw_model(view_model.get(), place, nullptr, tln::Rgba{}, 0.0f, 1.0f);
    });
    eng::Image view_pass = frame(camera, light_of(map), [&] {
        renderer.draw_level(level, camera);
        // Comes after the level, so that what follows is drawn over the finished world rather than
        // tested against its depth.
        renderer.begin_view_model(camera, 56.0f);
        renderer.draw_model(view_model.get(), place, nullptr, tln::Rgba{}, 0.12f, 1.0f);
    });
    // The flash makes it white wherever it is drawn.
    int white_in_world = 0, white_in_view = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            // Full white is 765, so above 740 only pixels almost fully white count, which the
            // map's lit surfaces should not reach.
            white_in_world += brightness(pixel(world_pass, px, py)) > 740;
            white_in_view += brightness(pixel(view_pass, px, py)) > 740;
        }
    EXPECT_EQ(white_in_world, 0);
    EXPECT_GT(white_in_view, 20);
}

// Two shortcuts are tried singly and together: a mask laid down before the world, and the view
// model's own depth before its shading. Both may spare work but must not alter a pixel.
TEST_F(RenderScene, TheViewModelsMaskAndDepthFirstGiveThePictureOfItsMeshesAsTheyCome)
{
    cv::Map map = load("missile");
    tln::LevelDraw level;
    upload_level(map, level);
    Soldier man = soldier("mulan", "");
    // One mesh becomes the cut-out one below, so at least one more is needed to remain solid and
    // enter the mask.
    ASSERT_GT(man.model.meshes.size(), 1u);
    // The first mesh cut out in stripes two texels wide over each of its
    // faces: the world must show between them, so it stays out of the mask.
    std::vector<cv::ModelVertex>& corners = man.model.meshes[0].vertices;
    for (size_t i = 0; i < corners.size(); ++i) {
        // Every four vertices form one face. Their texture corners become (0,0), (1,0), (1,1) and
        // (0,1) in turn, so the whole striped picture lies once over each face.
        corners[i].u = i % 4 == 1 || i % 4 == 2 ? 1.0f : 0.0f;
        corners[i].v = i % 4 >= 2 ? 1.0f : 0.0f;
    }
    // Uploaded only after the texture corners were rewritten, as the upload takes the vertices as
    // they are at this moment.
    tln::RenderHandle arms = renderer.upload_model(man.model, 1);
    ASSERT_GT(arms->bones_needed, 1u);
    std::vector<uint32_t> stripes(16 * 16);
    // i / 16 is the row, and rows go in pairs: 0 and 1 are transparent, 2 and 3 opaque, and so on.
    // The colour is white in both, so only alpha makes the stripes.
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = i / 16 / 2 % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // Put on the uploaded mesh directly, in place of its own picture. The cutout flag has to go
    // with it, for it marks the mesh as one with holes.
    arms->meshes[0].texture.texture = picture_of(*device, stripes, 16, 16);
    arms->meshes[0].texture.cutout = true;
    const Camera camera = scene_camera();
    // Close before the eye and below it, over the lower half of the picture.
    const eng::Mat4 place = soldier_matrix({-220, 40, 10}, 250);
    auto draw = [&](bool masked, bool depth_first, bool with_arms) {
        renderer.view_model_depth_first = depth_first;
        return frame(camera, light_of(map), [&] {
            // The mask goes down before sky and level so that they can skip the pixels it covers.
            // It takes the same camera, angle, place and palette as the draw below; any difference
            // would leave uncovered gaps.
            if (masked) renderer.mask_view_model(camera, 56.0f, arms.get(), place, &man.palette);
            renderer.draw_sky(level, camera);
            renderer.draw_level(level, camera);
            if (!with_arms) return;
            renderer.begin_view_model(camera, 56.0f);
            renderer.draw_model(arms.get(), place, &man.palette, tln::Rgba{}, 0.12f, 0.0f);
        });
    };
    const eng::Image world = draw(false, false, false);
    const eng::Image as_they_come = draw(false, false, true);
    // An eighth of the picture, 7200 pixels at 320 by 180, must change, or equal pictures below
    // would prove nothing.
    EXPECT_GT(pixels_apart(as_they_come, world), width * height / 8)
        << "the view model is out of sight";
    // The mask before the world, the view model's depth before its shading:
    // each alone and both give the picture drawn as it comes.
    eng::Image masked;
    for (const bool mask : {false, true})
        for (const bool depth_first : {false, true}) {
            // Both off is the reference picture itself, so that round is left out.
            if (!mask && !depth_first) continue;
            SCOPED_TRACE(testing::Message() << "mask " << mask << " depth first " << depth_first);
            masked = draw(mask, depth_first, true);
            EXPECT_EQ(pixels_apart(masked, as_they_come), 0);
        }
    renderer.view_model_depth_first = true;
    // Holds the picture of the last round, with mask and depth both on.
    save(masked, "render_view_model_mask");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// [SECTION] Bad input

TEST_F(RenderScene, BadInputIsDrawnWithoutItOrSkippedAndLeavesNoGlError)
{
    cv::Map map = load("missile");
    // A picture the data lacks: logged once, the batch drawn white.
    map.textures[1].key = "texture/missing.tga";
    tln::LevelDraw level;
    upload_level(map, level);
    // Asks again for a picture the upload has already failed to find. The failure is remembered:
    // null comes back and the log still holds the message once.
    EXPECT_FALSE(renderer.textures.load(0, "texture/missing.tga"));
    EXPECT_EQ(logged_count("Texture texture/missing.tga: not found"), 1u);
    EXPECT_FALSE(level.textures[1].texture);

    Soldier man = soldier("mulan", "");
    tln::RenderHandle body = renderer.upload_model(man.model, 2);
    ASSERT_GT(body->bones_needed, 1u);
    // One matrix where the model needs more than one, as asserted above. Reading on past its end
    // would be out of bounds, so the renderer has to notice the length.
    std::vector<eng::Mat4> short_palette(man.palette.begin(), man.palette.begin() + 1);
    std::vector<eng::Mat4> nan_palette = man.palette;
    // A single bad number in the third matrix: a look at the first matrix alone would miss it.
    nan_palette[2].m[5] = std::nanf("");
    eng::Mat4 nan_world = soldier_matrix(soldier_place, 270);
    // Element 12 belongs to the translation, so here the place is spoilt while the rotation stays
    // good.
    nan_world.m[12] = std::nanf("");
    const Camera camera = scene_camera();
    const eng::Mat4 place = soldier_matrix(soldier_place, 270);
    float x = 0, y = 0;
    const int spine = cv::Model::node_index(man.model, "Bip01 Spine1", 12);
    ASSERT_TRUE(Camera::project(camera, (man.world[size_t(spine)] * place).translation(), width,
                                height, x, y));
    const tln::Rgba red{1, 0, 0, 1};
    struct Case {
        const char* what;
        std::function<void()> draw;
        bool drawn;
    };
    const Case cases[] = {
        {"a palette shorter than the bones: drawn unskinned",
         [&] { renderer.draw_model(body.get(), place, &short_palette, red); }, true},
        {"NaN in the palette: skipped",
         [&] { renderer.draw_model(body.get(), place, &nan_palette, red); }, false},
        {"NaN in the world matrix: skipped",
         [&] { renderer.draw_model(body.get(), nan_world, &man.palette, red); }, false},
        {"no model: skipped", [&] { renderer.draw_model(nullptr, place, nullptr, red); }, false},
    };
    for (const Case& c : cases) {
        eng::Image image = frame(camera, light_of(map), [&] {
            renderer.draw_level(level, camera);
            c.draw();
        });
        Rgb at = pixel(image, int(x), int(y));
        // Red must be clear and more than four times each of the others: (120, 20, 20) passes,
        // since 80 is below 120, while the green floor and the wall's duller red do not count as
        // him.
        bool red_there = at.r > 60 && at.g * 4 < at.r && at.b * 4 < at.r;
        EXPECT_EQ(red_there, c.drawn) << c.what << " " << at;
        // Asked after every case, because glGetError clears the flag it returns and the message
        // can then name the case at fault.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }

    // An empty model and a map with neither visuals nor geometry draw nothing.
    tln::RenderHandle empty = renderer.upload_model(cv::Model{}, 2);
    // A map as constructed, with nothing loaded into it. set_map must accept it and leave a level
    // that can be passed to draw_level.
    cv::Map bare;
    tln::LevelDraw nothing;
    renderer.set_map(bare, nothing);
    EXPECT_TRUE(nothing.batches.empty());
    frame(camera, tln::LightRecord{}, [&] {
        renderer.draw_level(nothing, camera);
        renderer.draw_model(empty.get(), place, nullptr, red);
    });
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A camera that is not finite anywhere (its eye, its angles, a matrix) is
// never handed to the device: the frame is drawn with the last usable view,
// the same picture as that view's, and the device reports no error.
TEST_F(RenderScene, ACameraThatIsNotFiniteDrawsTheLastUsableView)
{
    cv::Map map = load("missile");
    tln::LevelDraw level;
    upload_level(map, level);
    Soldier man = soldier("artc", "");
    tln::RenderHandle body = renderer.upload_model(man.model, 2);
    const Camera good = scene_camera();
    const eng::Mat4 place = soldier_matrix(soldier_place, 270);
    // The same camera goes to begin_frame and to each draw that takes one, so a spoilt camera has
    // to be caught at all of these places.
    const auto draw = [&](const Camera& camera) {
        return frame(camera, light_of(map), [&] {
            renderer.draw_sky(level, camera);
            renderer.draw_level(level, camera);
            renderer.draw_model(body.get(), place, &man.palette, tln::Rgba{});
            renderer.draw_sprites(camera);
        });
    };
    // Must come first: it gives the renderer the usable view that the spoilt frames fall back to,
    // as well as the picture to compare with.
    const eng::Image expected = draw(good);
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::function<void(Camera&)> spoil;
    };
    // The first three spoil an input and recompute the matrices from it. The last spoils a
    // finished matrix while eye and angles stay finite, so checking the inputs alone would not
    // find it.
    const Case cases[] = {
        {"an eye that is not a number", [&](Camera& c) { c.eye.x = nan; tln::Camera::update(c, c.aspect); }},
        {"a yaw that is not a number", [&](Camera& c) { c.yaw = nan; tln::Camera::update(c, c.aspect); }},
        {"an infinite eye", [&](Camera& c) { c.eye.y = INFINITY; tln::Camera::update(c, c.aspect); }},
        {"a matrix that is not a number", [&](Camera& c) { c.view_projection.m[5] = nan; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the faults do not add up.
        Camera spoilt = good;
        c.spoil(spoilt);
        ASSERT_FALSE(Camera::usable(spoilt)) << c.what;
        const eng::Image image = draw(spoilt);
        EXPECT_EQ(pixels_apart(image, expected), 0) << c.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
    EXPECT_TRUE(Camera::usable(good));
}

} // namespace

namespace {

using namespace rendertest;

// [SECTION] Set-up, textures and read-backs

TEST(RenderSetUp, FailsWithoutADeviceAndAnUnsetRendererDrawsNothing)
{
    // Works without a window or context: both init calls get a null device and must refuse, and
    // the calls after them must return without drawing.
    tln::WorldRenderer renderer;
    EXPECT_FALSE(renderer.init(nullptr));
    tln::FramePipe pipe;
    EXPECT_FALSE(pipe.init(nullptr));
    const float clear[4] = {0, 0, 0, 1};
    pipe.begin(tln::FrameDescription{}, clear);
    tln::Camera camera;
    renderer.begin_frame(camera, tln::LightRecord{}, 0.0);
    EXPECT_FALSE(renderer.begin_shadows({0, 0, 0}, 100));
    renderer.draw_sky(tln::LevelDraw{}, camera);
    renderer.draw_sprites(camera);
    EXPECT_FALSE(renderer.upload_model(cv::Model{}, 2));
    // With no map set there is nothing to wait for, which counts as done.
    EXPECT_EQ(renderer.upload_progress(), 1.0f);
    pipe.end();
    // No pipe may remain registered as the current one after begin and end on a pipe that was
    // never set up.
    EXPECT_FALSE(tln::FramePipe::current());
}

// First checks that the cache returns the same texture for the same request, then shows each kind
// of transparency by drawing a sprite, and last tries a picture without pixels.
TEST_F(RenderScene, TexturesAreCachedByNameCountedAndKeyedOrMaskedToAlpha)
{
    ASSERT_TRUE(cvtest::write_plain_archive(
        folder.path + "/effect/e01.cvf",
        {{"spray\\magenta.tga", cvtest::make_tga(4, 4, 0xFFFF00FF)},
         {"shadow\\blob.png", cvtest::make_png(4, 4, 0xFFFFFFFF)},
         {"shadow\\blob_mask.png", cvtest::make_png(4, 4, 0xFF000000)},
         {"shadow\\plain.png", cvtest::make_png(4, 4, 0xFFFFFFFF)},
         {"spray\\empty.tga", cvtest::make_tga(0, 0, 0xFFFFFFFF)}}));
    std::shared_ptr<eng::Texture> flare = renderer.textures.load(1, "flare/4.tga");
    ASSERT_TRUE(flare);
    // The form with both options off asks for the same thing as the plain form, so it must find
    // the same texture and leave the count at 1.
    EXPECT_EQ(renderer.textures.load(1, tln::TextureOptions{false, false}, "flare/4.tga"), flare);
    EXPECT_EQ(renderer.textures.count(), 1u);

    tln::Camera camera;
    Camera::update(camera, float(width) / float(height));
    struct Case {
        const char* what;
        std::shared_ptr<eng::Texture> picture;
        bool seen;
    };
    const Case cases[] = {
        {"magenta keyed out", renderer.textures.load_keyed(5, "spray/magenta.tga"), false},
        {"the same picture unkeyed", renderer.textures.load(5, "spray/magenta.tga"), true},
        {"a black mask beside it", renderer.textures.load_masked(5, "shadow/blob.png"), false},
        {"no mask: its own brightness", renderer.textures.load_masked(5, "shadow/plain.png"), true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.picture) << c.what;
        eng::Image image = frame(camera, tln::LightRecord{}, [&] {
            renderer.add_sprite(c.picture, {0, 0, 200}, 0xFFFFFFFFu, nullptr, tln::blend_alpha, 100, 0, 1);
            renderer.draw_sprites(camera);
        });
        // A picture made fully transparent leaves the clear colour, about 15 in sum. Magenta gives
        // 510 and white 765, so 300 parts seen from unseen with room on both sides.
        EXPECT_EQ(brightness(pixel(image, width / 2, height / 2)) > 300, c.seen) << c.what;
    }
    // The flare, magenta keyed, magenta unkeyed and the two masked pictures make five. One file
    // loaded in two ways takes two entries, and the mask's own file takes none.
    EXPECT_EQ(renderer.textures.count(), 5u);

    // A picture of no pixels is no texture in any form, and is told of once.
    EXPECT_FALSE(renderer.textures.load(5, "spray/empty.tga"));
    EXPECT_FALSE(renderer.textures.load_keyed(5, "spray/empty.tga"));
    EXPECT_FALSE(renderer.textures.load_masked(5, "spray/empty.tga"));
    EXPECT_FALSE(renderer.textures.load(5, "spray/empty.tga"));
    // The four failed requests add nothing to the number of textures held.
    EXPECT_EQ(renderer.textures.count(), 5u);
    // Counted by prefix, as the rest of the line gives a reason that this test does not fix;
    // logged_count would need the exact text.
    size_t told = 0;
    for (const std::string& line : log)
        told += line.rfind("Texture spray/empty.tga: ", 0) == 0;
    EXPECT_EQ(told, 1u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Reads the values back after a frame with an empty body, as begin_frame is what hands the
// renderer the map's light.
TEST_F(RenderScene, TheHourReadsBackItsGradeMoonAndSunColour)
{
    cv::Map map = load("missile");
    const tln::Camera camera = scene_camera();
    renderer.set_time_of_day(0, false, 0.8f);
    frame(camera, light_of(map), [] {});
    const eng::Vec3 day = renderer.sun_color();
    EXPECT_FLOAT_EQ(day.x, map.light[0]);
    renderer.set_time_of_day(1, false, 0.8f);
    frame(camera, light_of(map), [] {});
    const eng::Vec3 night = renderer.sun_color();
    // The night's sun must lose at least 40 percent of the sum of its colours: a day of 2.0 needs
    // a night below 1.2.
    EXPECT_LT(night.x + night.y + night.z, (day.x + day.y + day.z) * 0.6f);
    const eng::Vec3 moon = renderer.moon_direction();
    EXPECT_NEAR(std::sqrt(moon.x * moon.x + moon.y * moon.y + moon.z * moon.z), 1.0f, 1e-4f);
    EXPECT_GT(moon.y, 0.0f) << "above the horizon";
}

} // namespace

namespace {

using namespace rendertest;

// Asks for the moon at three moments: on a renderer without a device, after the map and hour are
// set, and after a frame.
TEST_F(RenderScene, TheMoonIsAUnitVectorBeforeTheFirstFrameAndFollowsTheMapsSun)
{
    auto unit = [](eng::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    tln::WorldRenderer fresh;
    EXPECT_NEAR(unit(fresh.moon_direction()), 1.0f, 1e-5f);
    EXPECT_GT(fresh.moon_direction().y, 0.0f);

    // The match reads it right after set_map and set_time_of_day, before it
    // draws a frame.
    cv::Map map = load("missile");
    map.sun = {0.6f, -0.3f, 0.2f};
    tln::LevelDraw level;
    renderer.set_map(map, level);
    renderer.set_time_of_day(1, false, -1.0f);
    const eng::Vec3 before = renderer.moon_direction();
    EXPECT_NEAR(unit(before), 1.0f, 1e-5f);
    // Toward the sun is (-0.6, 0.3, -0.2); the moon keeps its bearing.
    EXPECT_LT(before.x, 0.0f);
    EXPECT_LT(before.z, 0.0f);
    // The ratio of X to Z is the bearing whatever the vector's length or height: -0.6 / -0.2 is 3.
    // The moon may therefore stand higher than the sun without failing here.
    EXPECT_NEAR(before.x / before.z, 3.0f, 1e-4f);
    // light_of carries the same changed sun into the frame, so beginning it must not move the
    // moon. Otherwise what was read before the first frame would disagree with what is drawn.
    frame(scene_camera(), light_of(map), [] {});
    const eng::Vec3 after = renderer.moon_direction();
    EXPECT_NEAR(after.x, before.x, 1e-6f);
    EXPECT_NEAR(after.y, before.y, 1e-6f);
    EXPECT_NEAR(after.z, before.z, 1e-6f);
}

} // namespace
