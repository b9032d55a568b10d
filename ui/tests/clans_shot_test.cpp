// The clans window and the clan invitation on a real display: the Owner's
// gold and the OPEN green read back from the picture, and the pictures
// kept for a look.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "client/app.h"
#include "client/ui_state.h"
#include "eng/image.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/social/clans/clans.h"
#include "ui/social/emblems.h"

namespace {

// Draws the clan windows from hand-filled session data on a real display, writes each picture to
// the artefact directory and looks for expected colours in it. Each test fills the session and the
// window state first, then shoot() runs the drawing for a number of frames and hands back the last
// one, and found() searches a classic rect of that picture. No service is involved, so what shows
// comes from the data set in the test.
class ClansShot : public uitest::KitOnDisplay {
protected:
    tln::App app;

    void SetUp() override
    {
        KitOnDisplay::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        // The same name as the first member of owned_clan(), which makes that row the player's
        // own.
        app.session.code_name = "Me";
    }
    eng::Image shoot(const std::function<void()>& draw, const char* file)
    {
        eng::Image picture;
        // Forty frames let the window settle before the picture is taken; the last one alone is
        // read back.
        for (int i = 0; i < 40; ++i) {
            begin();
            // Time follows the frame number, from 10.0 to 10.65, so the picture does not depend on
            // how fast the machine draws. Each call starts at 10.0 again.
            app.frame_time = 10.0 + i / 60.0;
            draw();
            end(i == 39 ? &picture : nullptr);
        }
        const std::vector<uint8_t> png = eng::encode_png(picture);
        // Binary mode keeps the PNG bytes from being changed as line ends. The stream is a
        // temporary, so the file is closed when the statement ends.
        std::ofstream(std::string(TLN_ARTEFACT_DIR) + "/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return picture;
    }
    // Whether a pixel within 10 of the colour (0xAABBGGRR) lies in the
    // classic rect.
    static bool found(const eng::Image& p, uint32_t colour, float l, float t, float r, float b)
    {
        // Red is in the lowest byte: 0xff6ec4e0 gives 224, 196, 110. Alpha is not compared.
        const int want[3] = {int(colour & 0xff), int((colour >> 8) & 0xff),
                             int((colour >> 16) & 0xff)};
        // Scales the classic 1024 by 768 space to a picture of 1600 by 900, so the rect must lie
        // inside that space and the picture must have that size. For (640, 128)-(704, 150) it
        // looks at x 1000 to 1099 and y 150 to 174; the far edges are left out.
        for (uint32_t y = uint32_t(t * 900 / 768.0f); y < uint32_t(b * 900 / 768.0f); ++y)
            for (uint32_t x = uint32_t(l * 1600 / 1024.0f); x < uint32_t(r * 1600 / 1024.0f); ++x) {
                // Pixels lie row after row, four bytes each. The index is widened to size_t before
                // the multiplication.
                const uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * 4];
                if (std::abs(px[0] - want[0]) <= 10 && std::abs(px[1] - want[1]) <= 10 &&
                    std::abs(px[2] - want[2]) <= 10)
                    return true;
            }
        return false;
    }
};

tln::proto::ClanState owned_clan()
{
    tln::proto::ClanState c;
    c.member = true;
    c.name = "Wolves";
    c.master = "Me";
    c.founded = "2026-01-02";
    c.notice = "Training on Fridays";
    c.my_rank = 4;
    c.wins = 12;
    c.losses = 3;
    c.points = 1234567;
    c.rank = 7;
    c.mark = tln::random_starter_emblem(7);
    const char* names[] = {"Me", "Rook", "Vex", "Ash"};
    // Ranks run down from 4 for Me to 1 for Ash, so each row has its own rank colour; Me and Vex
    // are online.
    for (int i = 0; i < 4; ++i) {
        tln::ClanMember m;
        m.name = names[i];
        m.rank = uint8_t(4 - i);
        m.online = i % 2 == 0;
        c.members.push_back(m);
    }
    return c;
}

TEST_F(ClansShot, TheOwnClanShowsTheOwnersGold)
{
    app.session.clan = owned_clan();
    app.ui->clans_open = true;
    app.ui->clan_selected_member = "Vex";
    const eng::Image p = shoot([&] { tln::clans_modal(app); }, "clans_own_clan.png");
    // found() scales by a fixed 1600, so a picture of another width would be searched in the wrong
    // place.
    ASSERT_EQ(p.width, 1600u);
    // "You: Owner", right-aligned in (534, 128)-(704, 150).
    EXPECT_TRUE(found(p, 0xff6ec4e0, 640, 128, 704, 150));
    // Nothing of that gold in the empty band left of it.
    EXPECT_FALSE(found(p, 0xff6ec4e0, 540, 128, 560, 150));
}

TEST_F(ClansShot, TheDirectoryShowsOpenInGreen)
{
    app.session.clan = tln::proto::ClanState{};
    // The directory is optional in the session; it has to exist before its list can be filled.
    app.session.clan_directory.emplace();
    tln::ClanSummary open, closed;
    open.name = "Bears";
    open.owner = "Bruno";
    open.open = true;
    open.members = 60;
    open.online = 2;
    closed.name = "Owls";
    closed.owner = "Hoot";
    closed.wins = 1;
    closed.points = 2500;
    closed.mark = tln::random_starter_emblem(3);
    // The order matters: the checks below take Bears for the first row and Owls for the second.
    app.session.clan_directory->clans = {open, closed};
    app.ui->clans_open = true;
    app.ui->clans_tab = 3;
    app.ui->clans_list_pick = "Owls";
    const eng::Image p = shoot([&] { tln::clans_modal(app); }, "clans_directory.png");
    // The state column (x1 - 74, x1 - 6) with x1 = 845 of the first row.
    EXPECT_TRUE(found(p, 0xff48d060, 771, 187, 839, 223));
    // The second row, 36 lower, is Owls, whose open flag was never set. It shows that the green
    // belongs to the state and not to the column.
    EXPECT_FALSE(found(p, 0xff48d060, 771, 223, 839, 259));
}

TEST_F(ClansShot, TheFoundingFormAndTheInvitationAsDrawn)
{
    app.session.clan = tln::proto::ClanState{};
    app.ui->clans_open = true;
    app.ui->clans_tab = 4;
    // Two spaces in the middle, a name the form is expected to complain about.
    app.ui->found_name_text = "Ab  cd";
    const eng::Image form = shoot([&] { tln::clans_modal(app); }, "clans_founding.png");
    // The name rule's message in orange under the fields.
    EXPECT_TRUE(found(form, 0xff2692ec, 160, 522, 500, 540));

    // The second picture is of the invitation alone, in the same ImGui context that just drew the
    // form.
    app.ui->clans_open = false;
    tln::ClanRef r;
    r.clan = "Wolves";
    r.from = "Alpha";
    r.members = 1;
    r.mark = tln::random_starter_emblem(11);
    app.session.clan_invitations.push_back(r);
    const eng::Image inv = shoot([&] { tln::clan_invitation_modal(app); }, "clan_invitation.png");
    // The invitation uses the same gold as the Owner's rank, looked for here in one line of its
    // text.
    EXPECT_TRUE(found(inv, 0xff6ec4e0, 418, 320, 704, 342));
}

} // namespace
