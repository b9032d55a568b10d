// The channel page and the ID card on a real device, read back: a
// whisper's colour in the chat log, a closed channel's grey row and the
// card's class icon. The shots are kept in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "client/app.h"
#include "ui/menus/channels.h"
#include "ui/kit/classic/space.h"
#include "ui/social/id_card.h"
#include "ui/tests/app_pictures_rig.h"

namespace {

class MenuPictures : public uitest::AppPictures {
protected:
    MenuPictures() : AppPictures("menu-pictures") {}

    void SetUp() override
    {
        AppPictures::SetUp();
        if (HasFatalFailure()) return;
        app.screen = tln::Screen::channels;
        tln::channel_search_text().clear(); // kept from any page drawn before
    }
    // Pixels within two steps of the colour (0xAABBGGRR) in the classic
    // rectangle.
    static int count(const eng::Image& image, uint32_t colour, float l, float t, float r, float b)
    {
        const ImVec2 a = tln::ui::classic_to_screen(l, t), z = tln::ui::classic_to_screen(r, b);
        int n = 0;
        for (int y = int(a.y); y < int(z.y); ++y)
            for (int x = int(a.x); x < int(z.x); ++x) {
                const uint8_t* p = &image.pixels[(size_t(y) * image.width + size_t(x)) * 4];
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(int(p[c]) - int((colour >> (8 * c)) & 0xff)) <= 2;
                n += near;
            }
        return n;
    }
    static bool near(uint32_t a, uint32_t b)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int((a >> (8 * c)) & 0xff) - int((b >> (8 * c)) & 0xff)) > 3) return false;
        return true;
    }
    static uint32_t pixel(const eng::Image& image, float x, float y)
    {
        const ImVec2 at = tln::ui::classic_to_screen(x, y);
        const uint8_t* p = &image.pixels[(size_t(at.y) * image.width + size_t(at.x)) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xff000000u;
    }
};

TEST_F(MenuPictures, AWhisperShowsInItsColourAndAClosedChannelInGrey)
{
    tln::proto::ChannelInfo open, closed;
    open.id = 1;
    open.name = "MMMMMMMMMMMM";
    open.players = 10;
    open.capacity = 100;
    open.may_enter = 1;
    closed = open;
    closed.id = 2;
    closed.may_enter = 0;
    app.session.channels = {open, closed};
    tln::proto::ChatLine whisper;
    whisper.scope = 4;
    whisper.sender = "Vex";
    whisper.text = "MMMMMMMMMMMMMMMMMMMMMMMMMMMM";
    app.session.lobby_chat.push_back({whisper, 0.0});
    eng::Image image;
    picture("channel_page.png", [&] { tln::channels_page(app); }, image);
    // The log (30, 420)-(470, 640): the whisper's first line.
    EXPECT_GT(count(image, 0xffe296ec, 30, 420, 470, 460), 40);
    // Rows 21 high under the title bar (about 22): the open row in its
    // band's green, its kind's colour and the players' light grey, the
    // closed one grey in every cell.
    const float open_top = 173, closed_top = 194;
    EXPECT_PRED2(near, brightest(image, 30, open_top, 120, open_top + 21), 0xff48d060u);
    EXPECT_PRED2(near, brightest(image, 120, open_top, 380, open_top + 21), 0xff5edde0u);
    EXPECT_PRED2(near, brightest(image, 380, open_top, 470, open_top + 21), 0xffc2c8c8u);
    for (float l : {30.0f, 120.0f, 380.0f}) {
        SCOPED_TRACE(l);
        EXPECT_PRED2(near, brightest(image, l, closed_top, l + 90, closed_top + 21), 0xff7a8080u);
    }
}

TEST_F(MenuPictures, TheCardShowsTheRanksClassIconAndALateCardStillAsks)
{
    app.screen = tln::Screen::lobby;
    app.ui->id_card_open = true;
    app.ui->id_card_name = "Vex";
    tln::IdCard card;
    card.found = true;
    card.code_name = "Vex";
    card.xp = 0; // rank 0: the fixture's white class icon
    app.session.id_card = card;
    eng::Image image;
    picture("id_card.png", [&] { tln::id_card_modal(app); }, image);
    EXPECT_EQ(pixel(image, 286, 204), 0xffffffffu);
    EXPECT_NE(pixel(image, 286, 240), 0xffffffffu); // below the icon, the tabs

    app.ui->id_card_name = "Rook"; // a late card for another name
    picture("id_card_asking.png", [&] { tln::id_card_modal(app); }, image);
    EXPECT_NE(pixel(image, 286, 204), 0xffffffffu);
    EXPECT_PRED2(near, brightest(image, 242, 360, 782, 390), 0xff7a8080u); // the asking text
}

} // namespace
