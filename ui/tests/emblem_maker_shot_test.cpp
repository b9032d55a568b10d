// The emblem maker on a real display: each layer's colour read back at its
// centre on the canvas, the selected layer's handles in the accent, and the
// picture kept for a look.
#include <fstream>

#include "client/app.h"
#include "eng/image.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/social/clans/emblem_maker.h"
#include "ui/social/emblems.h"

namespace {

class EmblemMakerShot : public uitest::KitOnDisplay {
protected:
    // The RGB of the picture at an emblem point of the canvas last drawn.
    static uint32_t rgb_at(const eng::Image& picture, const tln::UiState& u, float ex, float ey)
    {
        const float x = u.emblem_canvas_min[0] + ex / 200 * (u.emblem_canvas_max[0] - u.emblem_canvas_min[0]);
        const float y = u.emblem_canvas_min[1] + ey / 200 * (u.emblem_canvas_max[1] - u.emblem_canvas_min[1]);
        const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

tln::EmblemLayer layer(uint8_t shape, uint8_t x, uint8_t y, uint8_t size, uint32_t rgb)
{
    tln::EmblemLayer l;
    l.shape = shape;
    l.across = x;
    l.down = y;
    l.width = size;
    l.height = size;
    l.red = uint8_t(rgb >> 16);
    l.green = uint8_t(rgb >> 8);
    l.blue = uint8_t(rgb);
    return l;
}

TEST_F(EmblemMakerShot, EachLayerShowsItsColourAtItsCentre)
{
    tln::App app;
    tln::ClanMark mark;
    mark.layers = {layer(4, 60, 140, 50, 0xDC2824), layer(0, 140, 60, 40, 0x3264D2),
                   layer(4, 150, 150, 30, 0xF4E250)};
    tln::open_emblem_maker(app, mark, true);
    tln::UiState& u = *app.ui;
    eng::Image picture;
    for (int i = 0; i < 20; ++i) {
        begin();
        tln::emblem_modal(app);
        end(i == 19 ? &picture : nullptr);
    }
    ASSERT_EQ(picture.width, 1600u);
    ASSERT_GT(u.emblem_canvas_max[0] - u.emblem_canvas_min[0], 100.0f);
    const auto near = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)) > 6) return false;
        return true;
    };
    struct Case {
        float x, y;
        uint32_t rgb;
    };
    const Case cases[] = {{60, 140, 0xDC2824}, {140, 60, 0x3264D2}, {150, 150, 0xF4E250},
                          {20, 30, 0x22221F}, {30, 30, 0x2A2A26}};
    for (const Case& c : cases) {
        const uint32_t got = rgb_at(picture, u, c.x, c.y);
        EXPECT_TRUE(near(got, c.rgb)) << c.x << ", " << c.y << ": " << std::hex << got;
    }
    // The top layer is selected: its corner handle in the accent.
    EXPECT_TRUE(near(rgb_at(picture, u, 135, 135), 0xCAE450)) << std::hex << rgb_at(picture, u, 135, 135);
    const std::vector<uint8_t> png = eng::encode_png(picture);
    std::ofstream(std::string(TLN_ARTEFACT_DIR) + "/emblem_maker.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

} // namespace
