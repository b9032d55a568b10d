// The friends window on a real display: the online dot's green read back
// from the picture, and the picture kept for a look.
#include <filesystem>
#include <fstream>

#include "client/app.h"
#include "eng/image.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/social/friends.h"

namespace {

class FriendsShot : public uitest::KitOnDisplay {};

TEST_F(FriendsShot, TheFriendsTabAsDrawn)
{
    tln::App app;
    app.session.signed_in = true;
    app.session.friends.emplace();
    tln::FriendEntry on, off;
    on.name = "Vex";
    on.online = true;
    on.where = "Lobby, channel 2";
    on.clan = "Wolves";
    off.name = "Rook";
    off.last_seen = 1;
    app.session.friends->entries = {on, off};
    app.session.mail.emplace();
    tln::open_friends(app, 0, "Vex");
    eng::Image picture;
    for (int i = 0; i < 40; ++i) {
        begin();
        tln::friends_modal(app);
        end(i == 39 ? &picture : nullptr);
    }
    ASSERT_EQ(picture.width, 1600u);
    // The first row's dot: classic (172, 232) on a 1600 x 900 area.
    const uint32_t x = uint32_t(172 * 1600 / 1024.0), y = uint32_t(232 * 900 / 768.0);
    const uint8_t* p = &picture.pixels[(size_t(y) * picture.width + x) * 4];
    EXPECT_NEAR(p[0], 0x60, 12);
    EXPECT_NEAR(p[1], 0xd0, 12);
    EXPECT_NEAR(p[2], 0x48, 12);
    const std::vector<uint8_t> png = eng::encode_png(picture);
    std::ofstream(std::string(TLN_ARTEFACT_DIR) + "/friends_window.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

} // namespace
