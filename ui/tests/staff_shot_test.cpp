// The staff panel with every tab, the report and kick-vote windows and the
// vote banner on a real display: a few colours read back from the picture,
// and each picture kept for a look.
#include <fstream>
#include <string>

#include "client/app.h"
#include "eng/image.h"
#include "ui/kit/tests/display_rig.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"
#include "ui/staff/votes.h"

namespace {

// Draws the staff panel, its windows and the vote banner on a display and checks them by looking
// for expected colours in parts of the picture. Each test fills the session and the UI state by
// hand, hands one draw call to shot(), and searches the image it returns with has() or a loop of
// its own. SetUp() seats four soldiers first, and the tests refer to them by id. The fixture's
// clock drives the frame time and also stamps the votes, so both run on the same time.
class StaffShot : public uitest::KitOnDisplay {
protected:
    tln::App app;
    // In seconds. It runs on from one shot to the next within a test and never goes back.
    double clock = 100.0;

    void SetUp() override
    {
        KitOnDisplay::SetUp();
        // A fatal assert in the base class only leaves that function, so without this check the
        // set-up would carry on without a display.
        if (HasFatalFailure()) return;
        tln::Session& s = app.session;
        s.own_id = 3;
        s.room.emplace();
        s.room->settings.mode = 0; // Team Battle: sides
        const auto seat = [](uint32_t id, const char* name, uint8_t team) {
            tln::proto::SeatInfo seat;
            seat.id = id;
            seat.name = name;
            seat.team = team;
            return seat;
        };
        // Seat 3 is the player's own, matching own_id. Rook shares its side, Vex is on the other,
        // and Eye's team is neither of the two.
        s.room->seats = {seat(3, "Me", 0), seat(5, "Vex", 1), seat(9, "Rook", 0),
                         seat(11, "Eye", 3)};
    }
    // Forty frames of `draw`, the last one read back and kept as `name`.
    eng::Image shot(const std::string& name, const std::function<void()>& draw)
    {
        eng::Image picture;
        // Forty frames move the clock by 40/60, about 0.67 seconds. Only the last one, number 39,
        // is read back.
        for (int i = 0; i < 40; ++i) {
            clock += 1.0 / 60.0;
            app.frame_time = clock;
            begin();
            draw();
            end(i == 39 ? &picture : nullptr);
        }
        const std::vector<uint8_t> png = eng::encode_png(picture);
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the picture is returned.
        std::ofstream(std::string(TLN_ARTEFACT_DIR) + "/" + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return picture;
    }
    // Whether a colour (0xAABBGGRR, alpha aside) is near any pixel of the
    // classic rectangle on the 1600 x 900 picture.
    static bool has(const eng::Image& p, uint32_t colour, float left, float top, float right,
                    float bottom, int within = 24)
    {
        // Scales classic 1024 x 768 points to picture pixels, with the far edges left out: 108 to
        // 528 across becomes columns 168 to 824. The rectangle must lie on the classic screen and
        // the picture must be 1600 x 900, so the tests assert the width before they search.
        for (uint32_t y = uint32_t(top * 900 / 768); y < uint32_t(bottom * 900 / 768); ++y)
            for (uint32_t x = uint32_t(left * 1600 / 1024); x < uint32_t(right * 1600 / 1024);
                 ++x) {
                const uint8_t* c = &p.pixels[(size_t(y) * p.width + x) * 4];
                bool near = true;
                // Red is the lowest byte of the colour and the first of the pixel's four, so
                // channel k is compared with byte k. The shift binds tighter than the mask.
                // Stopping at 3 leaves alpha out.
                for (int k = 0; k < 3; ++k)
                    near = near && std::abs(int(c[k]) - int(colour >> (8 * k) & 0xff)) <= within;
                if (near) return true;
            }
        return false;
    }
};

TEST_F(StaffShot, ThePanelWithEveryTab)
{
    tln::Session& s = app.session;
    s.profile.role = 4;
    s.profile.server_role = 4;
    s.profile.global_role = 3;
    s.staff_here = true;
    s.games_flag = 1;
    s.report_list.emplace();
    // The three reports differ so that one picture shows several cases: statuses 0, 1 and 2, the
    // second from the System, the third with no time, and only the first with a recording.
    for (uint32_t i = 1; i <= 3; ++i) {
        tln::proto::ReportEntry& r = s.report_list->emplace_back();
        r.id = i;
        r.reporter = i == 2 ? "System" : "Rook (#9)";
        r.target_ref = "#1234";
        r.target = "Vex";
        r.reason = uint8_t(i);
        r.status = uint8_t(i - 1);
        r.time = i == 3 ? 0 : 1700000000 + i * 3600;
        r.note = std::string("A note long enough to wrap into the second and third lines of the "
                             "panel, and on past them, cut after the third of them as it must "
                             "be, whatever more it says after that point in it.");
        r.recording = i == 1 ? 77 : 0;
    }
    app.ui->staff_open = true;
    app.ui->staff_selected_report = 1;
    const eng::Image p = shot("staff_panel_all_tabs", [&] { tln::staff_panel(app); });
    ASSERT_EQ(p.width, 1600u);
    // Nine tabs share 812 units, about 90.2 each. The 10 units cut from both ends of a tab keep
    // its neighbour's line out of the search.
    const float w = 812.0f / 9;
    EXPECT_TRUE(has(p, tln::staff::good, 106 + 10, 142, 106 + w - 10, 144));
    // The green line belongs to the open tab only, so the second tab must be without it.
    EXPECT_FALSE(has(p, tln::staff::good, 106 + w + 10, 142, 106 + 2 * w - 10, 144));
    EXPECT_TRUE(has(p, tln::staff::attention, 108, 219, 528, 253)) << "the System's report row";
}

TEST_F(StaffShot, TheReportWindow)
{
    app.ui->report_open = true;
    // Vex's seat from SetUp(), with the matching name set below.
    app.ui->report_soldier = 5;
    app.ui->report_code_name = "Vex";
    app.ui->report_reason = 2;
    app.ui->report_note = "shoots his own side";
    const eng::Image p = shot("staff_report_window", [&] { tln::report_modal(app); });
    ASSERT_EQ(p.width, 1600u);
    EXPECT_TRUE(has(p, tln::staff::grey, 278, 186, 340, 204)) << "\"Who\"";
}

TEST_F(StaffShot, TheKickVoteWindowGreysWhomNoOneCanVoteOn)
{
    app.ui->vote_call_open = true;
    // Rook, who is on the player's own side.
    app.ui->vote_soldier = 9;
    const eng::Image p = shot("staff_kick_vote_window", [&] { tln::vote_call_modal(app); });
    ASSERT_EQ(p.width, 1600u);
    // Vex on the other side, grey with its note; Rook light.
    EXPECT_TRUE(has(p, tln::staff::grey, 334, 233, 400, 251, 30));
    // The rows are 26 units apart, so Rook's search area is Vex's moved down by one row.
    EXPECT_TRUE(has(p, tln::staff::light, 334, 259, 400, 277, 30));
}

TEST_F(StaffShot, TheVoteBannerWhileVotingAndItsResult)
{
    tln::proto::VoteState v;
    v.running = 1;
    v.target = 9;
    v.target_name = "Rook";
    v.caller_name = "Vex";
    v.yes = 1;
    v.needed = 2;
    v.voters = 3;
    v.seconds_left = 30;
    v.may_vote = 1;
    app.session.vote = v;
    // Stamped with the current clock, so the 30 seconds left have hardly begun to run when the
    // picture is taken.
    app.session.vote_time = clock;
    const eng::Image voting = shot("staff_vote_banner", [&] { tln::vote_banner(app); });
    ASSERT_EQ(voting.width, 1600u);
    v.running = 0;
    v.text = "Rook was voted out of the room.";
    // The session holds its own copy of the vote, so the changed one has to be assigned again.
    app.session.vote = v;
    // The first shot moved the clock on, so the result gets a new stamp and counts as just
    // arrived.
    app.session.vote_time = clock;
    const eng::Image result = shot("staff_vote_result", [&] { tln::vote_banner(app); });
    // The result must still be held after the 40 frames, or the picture would have no banner to
    // search.
    ASSERT_TRUE(app.session.vote.has_value());
    // The banner's light-gold title in the UI band it lies in.
    const uint32_t gold = tln::ui::palette()[10].packed();
    // These bounds are pixels of the picture itself and not classic points, so has(), which scales
    // its rectangle, would look in the wrong place.
    const auto in_band = [&](const eng::Image& p) {
        for (uint32_t y = 100; y < 120; ++y)
            for (uint32_t x = 554; x < 1000; ++x) {
                const uint8_t* c = &p.pixels[(size_t(y) * p.width + x) * 4];
                if (std::abs(int(c[0]) - int(gold & 0xff)) < 20 &&
                    std::abs(int(c[1]) - int(gold >> 8 & 0xff)) < 20 &&
                    std::abs(int(c[2]) - int(gold >> 16 & 0xff)) < 20)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(in_band(voting));
    EXPECT_TRUE(in_band(result));
}

} // namespace
