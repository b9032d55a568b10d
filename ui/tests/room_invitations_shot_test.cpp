// The invite dialog and a received invitation on a real display, over the
// fixture's data: a friend's name in the friends' green and a name just
// invited in gold, the waiting room's line in green; the pictures kept for
// a look.
#include <fstream>

#include "client/app.h"
#include "data/tests/fixtures/corvane_fixture.h"
#include "eng/image.h"
#include "eng/tests/temp_folder.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/social/invitations.h"

namespace {

// Draws one modal at a time over an App whose session is filled in by hand, with no server behind
// it, then reads the last frame back and counts pixels near a colour inside classic rectangles.
// The tests set the state first, call draw, and judge only the picture it returns.
class RoomInvitationsShot : public uitest::KitOnDisplay {
protected:
    // Declared before app, so it is destroyed after it and the fixture's folder outlasts the data
    // opened from it.
    engtest::TempFolder scratch{"invitations-shot"};
    tln::App app;

    void SetUp() override
    {
        KitOnDisplay::SetUp();
        if (HasFatalFailure()) return;
        const std::string folder = scratch.path + "/data";
        ASSERT_TRUE(cvtest::write_corvane_fixture(folder));
        ASSERT_TRUE(app.data.set_root(folder));
        app.sheets.data = &app.data;
        app.loaded = true;
    }
    // Runs the modal for 30 frames so that it settles, and reads back only the last one, which is
    // also written as a PNG.
    eng::Image draw(void (*modal)(tln::App&), const char* name)
    {
        eng::Image picture;
        for (int i = 0; i < 30; ++i) {
            // The clock is set by hand, from 50.0 to about 50.48, so anything timed looks the same
            // on each run.
            app.frame_time = 50.0 + i / 60.0;
            begin();
            modal(app);
            end(i == 29 ? &picture : nullptr);
        }
        const std::vector<uint8_t> png = eng::encode_png(picture);
        std::ofstream(std::string(TLN_ARTEFACT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return picture;
    }
    // Pixels of a classic rectangle within a few steps of an RGB colour.
    static int near_count(const eng::Image& image, uint32_t packed, float l, float t, float r, float b)
    {
        const ImVec2 a = tln::ui::classic_to_screen(l, t), z = tln::ui::classic_to_screen(r, b);
        int n = 0;
        for (int y = int(a.y); y < int(z.y); ++y)
            for (int x = int(a.x); x < int(z.x); ++x) {
                // Four bytes a pixel, row after row. The rectangle has to lie inside the picture,
                // since nothing clips it.
                const uint8_t* p = &image.pixels[(size_t(y) * image.width + size_t(x)) * 4];
                // The packed colour holds red in its low byte: 0xff50e4ca is red 202, green 228,
                // blue 80. Each channel may differ by at most 23, so red passes from 179 to 225;
                // alpha is ignored.
                if (std::abs(p[0] - int(packed & 0xff)) < 24 && std::abs(p[1] - int(packed >> 8 & 0xff)) < 24 &&
                    std::abs(p[2] - int(packed >> 16 & 0xff)) < 24)
                    ++n;
            }
        return n;
    }
};

TEST_F(RoomInvitationsShot, TheDialogColoursFriendsAndTheInvited)
{
    tln::Session& s = app.session;
    s.own_id = 1;
    s.room.emplace();
    s.room->settings.max_players = 8;
    s.friends.emplace();
    tln::FriendEntry f;
    f.name = "Vex";
    f.online = true;
    f.where = "Lobby, channel 2";
    s.friends->entries = {f};
    tln::proto::LobbyUser a;
    a.id = 2;
    a.name = "Ann";
    s.lobby_users[2] = a;
    app.ui->room_invite_open = true;
    // Keyed by name, one second before draw's first frame at 50.0, so the invitation still counts
    // as fresh.
    app.ui->invited_at["Ann"] = 49.0;
    const eng::Image picture = draw(tln::room_invite_dialog, "room_invite_dialog.png");
    // Checked before counting, because near_count finds its pixels by the picture's width.
    ASSERT_EQ(picture.width, 1600u);
    // Row 0 the friend, row 1 the soldier just invited ("invited" on the right).
    EXPECT_GT(near_count(picture, 0xff50e4ca, 340, 209, 480, 235), 3);
    // The rows are 26 classic units high. The two zero counts show that the green stays off Ann's
    // name and the gold off the friend's row.
    EXPECT_EQ(near_count(picture, 0xff50e4ca, 340, 235, 480, 261), 0);
    EXPECT_EQ(near_count(picture, 0xff6ec4e0, 480, 209, 714, 235), 0);
    EXPECT_GT(near_count(picture, 0xff6ec4e0, 480, 235, 714, 261), 5);
}

TEST_F(RoomInvitationsShot, AReceivedInvitationShowsTheRoomWaiting)
{
    tln::proto::RoomInvited r;
    r.room = 7;
    r.inviter = "Vex";
    r.title = "Come along";
    r.map = "missile";
    r.players = 3;
    r.max_players = 8;
    r.channel = 2;
    r.channel_name = "Veterans";
    // The program stands in channel 1 and the invitation comes from channel 2, so the modal is
    // drawn for a room in another channel.
    app.session.channel = 1;
    app.session.room_invitations = {r};
    const eng::Image picture = draw(tln::room_invitation_modal, "room_invitation.png");
    ASSERT_EQ(picture.width, 1600u);
    EXPECT_GT(near_count(picture, 0xff48d060, 466, 364, 704, 382), 10);
    EXPECT_GT(near_count(picture, 0xff6ec4e0, 466, 300, 704, 320), 10);
}

} // namespace
