// The frame pipeline on the real device: its targets, the copy into the UI
// area with the letterbox kept, the render scale, the lamp list, the sky
// pictures and the finishing passes.
#include <GLES3/gl3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "Game/Render/shaders.h"
#include "Game/Render/tests/refusing_device.h"
#include "Game/Render/tests/render_scene.h"

namespace {

using namespace rendertest;

// Magenta clears the window and green the pipe's picture, so a pixel's colour tells whether the
// copy reached it.
const float magenta[4] = {1, 0, 1, 1};
const float green[4] = {0, 1, 0, 1};

// Runs one empty frame through the pipe and reads the window back before it is presented. The
// check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
eng::Image pipe_frame(eng::Device& device, tln::FramePipe& pipe,
                      const tln::FrameDescription& description, const float clear[4])
{
    device.begin_frame(magenta);
    pipe.begin(description, clear);
    pipe.end();
    eng::Image image;
    EXPECT_TRUE(device.read_back(image));
    device.present();
    return image;
}

TEST_F(RenderScene, EndCopiesIntoTheUiAreaAndKeepsTheLetterbox)
{
    tln::FrameDescription d;
    d.picture_width = 64; // a render scale of 0.2 on the area
    d.picture_height = 36;
    d.area_x = 40;
    d.area_y = 10;
    d.area_width = 240;
    d.area_height = 135;
    eng::Image image = pipe_frame(*device, pipe, d, green);
    EXPECT_EQ(pipe.width(), 64);
    EXPECT_EQ(pipe.height(), 36);
    struct Case {
        int x, y;
        bool inside;
    };
    // The area covers columns 40 to 279 and rows 10 to 144. Two points lie 5 pixels or so inside
    // opposite corners, and the other four lie outside, one beyond each side. All four outer
    // points must keep the window's magenta.
    for (const Case c : {Case{20, 90, false}, Case{45, 15, true}, Case{275, 140, true},
                         Case{300, 90, false}, Case{160, 5, false}, Case{160, 150, false}}) {
        Rgb p = pixel(image, c.x, c.y);
        if (c.inside)
            EXPECT_TRUE(p.g > 250 && p.r < 5 && p.b < 5) << c.x << "," << c.y << " " << p;
        else
            EXPECT_TRUE(p.r > 250 && p.g < 5 && p.b > 250) << c.x << "," << c.y << " " << p;
    }
    // After end() no pipe may be left as the current one.
    EXPECT_FALSE(tln::FramePipe::current());
}

// Random blocks of 1 to 3 pixels, no two rows or columns alike: a copy that
// turned, moved or filtered the picture would show on them.
std::vector<uint32_t> block_texels(int32_t width, int32_t height)
{
    std::vector<uint32_t> texels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The divisor changes with x % 3 and y % 2, which makes the blocks uneven, and the x *
            // 31 term changes the value from one column to the next as well.
            uint32_t seed = uint32_t(x / (1 + x % 3) * 7919 + y / (1 + y % 2) * 104729 + x * 31);
            seed = seed * 1664525u + 1013904223u;
            // The lowest four bits, the least mixed after a multiply and add modulo 2^32, are
            // shifted out. Alpha is forced to 255 so that only colour can differ.
            texels[size_t(y) * size_t(width) + size_t(x)] = (seed >> 4) | 0xFF000000u;
        }
    return texels;
}

// Draws the same picture twice, first with the blit forbidden as the reference, then with it
// allowed, and asks for identical pixels. It then checks that the pipe declines the blit wherever
// a plain copy would not do.
TEST_F(RenderScene, APlainCopyOntoTheWholeWindowGoesByTheBlitAndGivesTheDrawnCopysPicture)
{
    const std::vector<uint32_t> texels = block_texels(width, height);
    std::shared_ptr<eng::Texture> picture = picture_of(*device, texels, width, height);
    ASSERT_TRUE(picture);
    bool blitted = false;
    auto frame = [&](const tln::FrameDescription& d, bool by_blit) {
        pipe.copy_by_blit = by_blit;
        device->begin_frame(magenta);
        pipe.begin(d, green);
        // Replaces the green clear with the test picture inside the pipe's own target, so that
        // end() has something detailed to copy. Skipped if begin() opened no frame.
        if (tln::FramePipe::current()) device->blit(pipe.colour_target(), picture.get());
        pipe.end();
        // Asked only after end(), which makes the copy and so settles which way it went.
        blitted = pipe.blitted();
        eng::Image image;
        EXPECT_TRUE(device->read_back(image));
        device->present();
        return image;
    };
    const eng::Image drawn = frame(whole_window(), false);
    EXPECT_FALSE(blitted);
    const eng::Image by_blit = frame(whole_window(), true);
    EXPECT_TRUE(blitted);
    // The sizes must agree before the two images are compared pixel by pixel.
    ASSERT_EQ(by_blit.pixels.size(), drawn.pixels.size());
    EXPECT_EQ(pixels_apart(by_blit, drawn), 0);
    // Texel for pixel, the picture's top row at the window's top.
    for (const int x : {0, 1, width / 2, width - 1})
        for (const int y : {0, 1, height / 2, height - 1}) {
            // The comparison above would pass if both ways turned the picture alike, so corners,
            // edges and middle are also held against the source texels. Red is the lowest byte,
            // then green, then blue; the shift binds tighter than the mask.
            const uint32_t t = texels[size_t(y) * size_t(width) + size_t(x)];
            const Rgb p = pixel(by_blit, x, y);
            EXPECT_TRUE(p.r == int(t & 255) && p.g == int(t >> 8 & 255) &&
                        p.b == int(t >> 16 & 255))
                << x << "," << y << " " << p;
        }

    // Every other copy is drawn: a finished picture, a letterbox, a picture
    // of another size than the window.
    struct Case {
        const char* name;
        std::function<void(tln::FrameDescription&)> change;
    };
    // Each case changes one thing about a frame that would otherwise be blitted. The letterbox
    // leaves 10 rows free above and below, and the scaled one halves the picture but not the area.
    const Case cases[] = {
        {"finished", [](tln::FrameDescription& d) { d.fidelity = true; }},
        {"letterboxed",
         [](tln::FrameDescription& d) {
             d.area_y = 10;
             d.area_height -= 20;
         }},
        {"scaled",
         [](tln::FrameDescription& d) {
             d.picture_width /= 2;
             d.picture_height /= 2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tln::FrameDescription d = whole_window();
        c.change(d);
        // The blit stays allowed here, so a false answer is the pipe's own choice and not the
        // switch's.
        frame(d, true);
        EXPECT_FALSE(blitted);
    }
}

// The cases share one pipe and their order matters: a skipped frame must leave the width of the
// last drawn one, so both refused sizes expect the 16 of the case before them.
TEST_F(RenderScene, PictureSizeFollowsTheDescriptionAndAZeroSizeSkipsTheFrame)
{
    struct Case {
        int32_t w, h;
        bool drawn;
        int32_t kept_w;
    };
    for (const Case c : {Case{320, 180, true, 320}, Case{960, 540, true, 960}, Case{16, 16, true, 16},
                         Case{0, 180, false, 16}, Case{320, -4, false, 16}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        tln::FrameDescription d = whole_window();
        d.picture_width = c.w;
        d.picture_height = c.h;
        eng::Image image = pipe_frame(*device, pipe, d, green);
        Rgb p = pixel(image, 160, 90);
        // A skipped frame leaves the window magenta, whose green is 0, so the test on green comes
        // out false just when nothing was copied.
        EXPECT_EQ(p.g > 250 && p.r < 5, c.drawn) << p;
        EXPECT_EQ(pipe.width(), c.kept_w);
        // Asked in every round, so that a GL error is reported under the size that raised it.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(RenderScene, BeginEmptiesTheLampListAndMultisamplingResolves)
{
    // A lamp left over from before the frame, which begin() has to drop.
    pipe.lamps.push_back({0, 0, 0, 100, 1, 1, 1, 0.3f});
    tln::FrameDescription d = whole_window();
    d.antialiasing = 4;
    eng::Image image = pipe_frame(*device, pipe, d, green);
    EXPECT_TRUE(pipe.lamps.empty());
    // The device may offer fewer than four samples, so the expected count is what it grants for a
    // request of four.
    EXPECT_EQ(pipe.samples(), device->max_samples(4));
    // The pixel is read from the window, so it is green only if the multisampled picture was
    // resolved on its way there.
    Rgb p = pixel(image, 10, 10);
    EXPECT_TRUE(p.g > 250 && p.r < 5) << p;
    EXPECT_FALSE(pipe.surface_targets());
    EXPECT_FALSE(pipe.surface_bound());
}

// Counts what the pipe asks of a device that refuses multisampled targets. The refusal has to be
// remembered for as long as the size stays the same, and forgotten when it changes.
TEST_F(RenderScene, RefusedMultisamplingFallsBackOnceAndIsNotAskedForEveryFrame)
{
    RefusingDevice refusing(*device);
    // A pipe of its own, set up on the refusing device, so its targets are requested through the
    // counters.
    tln::FramePipe msaa;
    ASSERT_TRUE(msaa.init(&refusing));
    tln::FrameDescription d = whole_window();
    d.antialiasing = 4;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Rgb p = pixel(pipe_frame(refusing, msaa, d, green), 160, 90);
        EXPECT_TRUE(p.g > 250 && p.r < 5) << p;
        EXPECT_EQ(msaa.samples(), 1);
    }
    // Three frames, yet one refusal: the second and third reused the single-sampled targets
    // without asking again.
    EXPECT_EQ(refusing.refused, 1);
    const int made = refusing.textures_made;
    // A new size is tried afresh, multisampled first.
    d.picture_width = 200;
    pipe_frame(refusing, msaa, d, green);
    EXPECT_EQ(refusing.refused, 2);
    // The count is relative to the snapshot taken after the first size, so only textures made for
    // the new width enter into it.
    EXPECT_EQ(refusing.textures_made, made + 2);
    EXPECT_EQ(msaa.width(), 200);
}

TEST_F(RenderScene, SkyArtComesFromTheContentFolderAndAMissingPictureIsLogged)
{
    engtest::TempFolder content{"content"};
    std::filesystem::create_directories(content.path + "/fidelity");
    // Only the corona is written, so that one call shows both a picture that loads and one that is
    // missing.
    ASSERT_TRUE(cvtest::write_file(content.path + "/fidelity/corona.png",
                                   cvtest::make_png(8, 8, 0xFFFFFFFF)));
    pipe.load_sky_art(content.path);
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_TRUE(pipe.corona_picture);
    EXPECT_EQ(pipe.corona_picture->desc.width, 8);
    EXPECT_FALSE(pipe.moon_picture);
    EXPECT_TRUE(logged("Texture " + content.path + "/fidelity/moon.png: not found"));
}

// Renders the same view three times: without finishing, with finishing but no sun, and with both.
// Comparing them at the sun's place on screen shows that the disc needs both switches.
TEST_F(RenderScene, FinishingPassesNeedTheSwitchAndDrawTheSunOverTheSky)
{
    cv::Map map = load("missile");
    tln::Camera camera;
    camera.eye = {0, 200, 0};
    camera.pitch = 20;
    tln::Camera::update(camera, float(width) / float(height));
    // The first and third vectors are opposites. The third points to where the disc is looked for
    // below.
    const tln::FinishLight sun{{0, -0.5f, -1}, {1, 0.95f, 0.8f}, {0, 0.5f, 1}};
    auto draw = [&](bool fidelity, bool sun_on) {
        tln::FrameDescription d = whole_window();
        d.fidelity = fidelity;
        d.fidelity_style.sun = sun_on;
        bool finishing = false;
        eng::Image image = frame(
            camera, light_of(map),
            [&] {
                // Asked inside the frame, while the pipe is between begin and end, and checked
                // once the frame is over.
                finishing = pipe.finishing();
                // The sky goes first, since finish_opaque lays the sun over what is already in the
                // picture.
                renderer.draw_sky(tln::LevelDraw{}, camera);
                pipe.finish_opaque(camera, sun);
            },
            &d);
        EXPECT_EQ(finishing, fidelity);
        return image;
    };
    float x = 0, y = 0;
    // A far point from the eye along (0, 0.5, 1), the sun's direction scaled by 10000. Its
    // projection is the pixel where the disc's centre must fall, and a point off screen would make
    // the rest meaningless.
    ASSERT_TRUE(tln::Camera::project(camera, {0, 200 + 5000, 10000}, width, height, x, y));
    // The sun is switched on here but finishing is off, so no disc may appear.
    const Rgb plain = pixel(draw(false, true), int(x), int(y));
    const eng::Image no_sun_image = draw(true, false);
    const Rgb no_sun = pixel(no_sun_image, int(x), int(y));
    eng::Image sun_image = draw(true, true);
    save(sun_image, "render_sun_disc");
    const Rgb with_sun = pixel(sun_image, int(x), int(y));
    EXPECT_GT(brightness(with_sun), brightness(no_sun) + 60) << no_sun << " " << with_sun;
    EXPECT_GT(brightness(with_sun), brightness(plain) + 60) << plain << " " << with_sun;
    // The disc is round: a ring about it is one brightness all round, and
    // beyond its glow the sky shows, the square it is drawn on nowhere.
    int ring_low = 1000, ring_high = 0;
    // Eight points an eighth of a turn apart, 10 pixels from the centre. Taking away the image
    // without the sun cancels the sky's own shading and leaves what the disc added.
    for (int step = 0; step < 8; ++step) {
        const float angle = float(step) * 0.785398f;
        const int px = int(x + 10 * std::cos(angle)), py = int(y + 10 * std::sin(angle));
        const int b = brightness(pixel(sun_image, px, py)) - brightness(pixel(no_sun_image, px, py));
        ring_low = std::min(ring_low, b);
        ring_high = std::max(ring_high, b);
    }
    EXPECT_LE(ring_high - ring_low, 30) << ring_low << " .. " << ring_high;
    // Each corner is 14 pixels out both ways, about 20 from the centre and so twice as far as the
    // ring. A visible edge of the square would show here as a difference from the bare sky.
    for (const int dx : {-14, 14})
        for (const int dy : {-14, 14}) {
            const Rgb sky = pixel(no_sun_image, int(x) + dx, int(y) + dy);
            const Rgb corner = pixel(sun_image, int(x) + dx, int(y) + dy);
            EXPECT_NEAR(brightness(corner), brightness(sky), 6) << dx << "," << dy << " " << sky << " " << corner;
        }
}

// The finishing copy of a picture of hard-edged random blocks through one
// variant of ps_finish into the whole window, read back.
eng::Image finish_through(eng::Device& device, int variant, eng::Texture* picture, int32_t width,
                          int32_t height)
{
    std::string error;
    std::shared_ptr<eng::Program> program =
        device.create_program(tln::post_shader_module(), "vs_quad",
                              tln::finish_entry_name(variant).c_str(), &error, tln::quad_layout);
    // A variant that fails to build is reported and returns an empty image, so callers must check
    // the size before comparing two results.
    EXPECT_TRUE(program) << variant << ": " << error;
    if (!program) return {};
    // Two triangles over the whole clip space, with v = 0 at y = 1, so the picture's first row
    // lands at the top.
    const tln::QuadVertex quad[6] = {{-1, 1, 0, 0}, {1, 1, 1, 0},  {-1, -1, 0, 1},
                                     {1, 1, 1, 0},  {1, -1, 1, 1}, {-1, -1, 0, 1}};
    std::shared_ptr<eng::Buffer> vertices =
        device.create_buffer(eng::BufferKind::vertex, quad, sizeof quad, false);
    // The block is the same in every call, so two results differ only through the entry point.
    // Members not set here stay zero, among them curve, dither and edge smoothing, which the
    // variant selects.
    tln::PostBlock block{};
    block.tone[0] = 1.1f;
    block.tone[2] = 1.04f;
    block.tone[3] = 1.03f;
    block.look[0] = 0.12f;
    block.texel[0] = 1.0f / float(width);
    block.texel[1] = 1.0f / float(height);
    // A fixed frame number, so that nothing depending on it changes between calls.
    block.texel[2] = 5;
    std::shared_ptr<eng::Buffer> post =
        device.create_buffer(eng::BufferKind::uniform, &block, sizeof block, false);
    device.begin_frame(magenta);
    eng::TargetView window{device.window_color(), 0};
    device.set_targets(&window, 1, nullptr, 0);
    device.set_viewport({0, 0, float(width), float(height)});
    device.set_program(program.get());
    device.set_uniform_buffer(0, post.get());
    device.set_texture(0, picture);
    device.set_sampler(0, device.sampler({1, 1, 0, false}));
    device.set_blend(nullptr);
    device.set_depth(device.depth_state({false, false}));
    device.set_raster(device.raster_state({0, 0, 0.0f, 0.0f}));
    device.set_vertex_buffer(vertices.get(), sizeof(tln::QuadVertex));
    device.draw(eng::primitive_triangles, 6, 0);
    // Undoes the depth state set for this draw before the device is used again.
    device.set_depth(nullptr);
    eng::Image image;
    EXPECT_TRUE(device.read_back(image));
    device.present();
    return image;
}

// Smoothing 1 and smoothing 2 must give the same bytes when picture and window are of one size,
// under each curve and with dither on or off.
TEST_F(RenderScene, TheUnfilteredSmoothingOfAnAreaOfThePicturesSizeDrawsTheFilteredPicture)
{
    // Blocks of 1 to 4 pixels in random colours: steps in every direction,
    // at the picture's edges too.
    std::vector<uint32_t> texels(size_t(width) * size_t(height));
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The divisor is 2 or 3 across and 1 to 3 down. At x = 6, 6 % 4 / 2 is 1, so bx = 6 /
            // 3 = 2; at y = 5, by = 5 / 3 = 1.
            const int bx = x / (1 + x % 4 / 2 + 1), by = y / (1 + y % 3);
            // Seeded afresh from the block's numbers, so pixels with equal bx and by get the same
            // colour and form hard-edged patches.
            seed = uint32_t(bx * 7919 + by * 104729) ^ 0x9E3779B9u;
            next();
            texels[size_t(y) * size_t(width) + size_t(x)] = next() | 0xFF000000u;
        }
    std::shared_ptr<eng::Texture> picture = picture_of(*device, texels, width, height);
    ASSERT_TRUE(picture);
    for (int curve = 0; curve < 3; ++curve)
        for (bool dither : {false, true}) {
            SCOPED_TRACE(testing::Message() << "curve " << curve << " dither " << dither);
            const eng::Image filtered = finish_through(
                *device, tln::finish_variant(true, 1, curve, dither), picture.get(), width, height);
            const eng::Image unfiltered = finish_through(
                *device, tln::finish_variant(true, 2, curve, dither), picture.get(), width, height);
            const eng::Image unsmoothed = finish_through(
                *device, tln::finish_variant(true, 0, curve, dither), picture.get(), width, height);
            // Two empty images from failed builds would compare equal, so the full size, 4 bytes a
            // pixel, is required first.
            ASSERT_EQ(filtered.pixels.size(), size_t(width) * size_t(height) * 4);
            EXPECT_TRUE(filtered.pixels == unfiltered.pixels);
            // The smoothing did work on these blocks.
            EXPECT_FALSE(filtered.pixels == unsmoothed.pixels);
        }
}

TEST_F(RenderScene, EveryFinishingVariantBuildsAndTheSettingsPickDistinctOnes)
{
    std::vector<int> picked;
    // With finishing off one plain variant is expected whatever the other settings say, so they
    // are given values that would matter if it were on.
    picked.push_back(tln::finish_variant(false, 2, 2, true));
    for (int smooth = 0; smooth < 3; ++smooth)
        for (int curve = 0; curve < 3; ++curve)
            for (bool dither : {false, true})
                picked.push_back(tln::finish_variant(true, smooth, curve, dither));
    std::vector<int> sorted = picked;
    // Sorting brings equal numbers side by side, where adjacent_find sees them. One plain variant
    // and 3 * 3 * 2 finishing ones make 19, so distinct numbers within range use up every variant
    // there is.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    for (int v : picked) {
        // The range is asserted before the number is turned into an entry name.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, tln::finish_variant_count);
        std::string error;
        EXPECT_TRUE(device->create_program(tln::post_shader_module(), "vs_quad",
                                           tln::finish_entry_name(v).c_str(), &error,
                                           tln::quad_layout))
            << v << ": " << error;
    }
}

} // namespace
