// A scripted cheater plays a Team Deathmatch over loopback on the arena,
// through the server's own tick: he teleports, flicks onto heads and claims
// hits on a soldier behind the solid wall. Every statistic grows from his
// messages alone; when he leaves, or when the match ends with him still in
// it, the server files one report of its own, logs it and tells the staff.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/log.h"
#include "game/proto/match.h"
#include "game/rules/forces.h"
#include "game/rules/weapons.h"
#include "server/match/match.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/seated_rig.h"

namespace tlns {
namespace {

using Msg = tln::proto::Msg;

// Where everyone stands: the cheater and the open victim along z = -600,
// clear of the solid wall (x -10..10, z -300..300); the hidden victim behind
// it, so that the line from the cheater's eye crosses the wall slantwise
// through more than a rifle pierces.
constexpr eng::Vec3 start_spot{-700, 0, 0}; // by the red spawns
constexpr eng::Vec3 cheater_spot{-300, 0, -600};
constexpr eng::Vec3 open_spot{300, 0, -600};
constexpr eng::Vec3 hidden_spot{100, 0, 250};

constexpr uint32_t flicks = 3;
constexpr uint32_t teleports = 7;
constexpr uint32_t blind_hits = 5;
// The real seconds a match's minute of the rig's clock may take: thousands
// of steps, each of which sleeps for the datagrams to cross, and a sleep on
// a busy machine lasts a time slice or more.
constexpr double minute_played = 120.0;

class AnticheatScenario : public test::SeatedRig {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::write_arena_folder(arena.path()));
        ServerOptions o = test::seated_options(dir);
        o.data_dir = arena.path();
        start(o);
        eng::set_log_sink([this](int level, const std::string& text) {
            if (level == 2 && text.starts_with("anticheat: ")) warnings.push_back(text);
        });

        soldier("Cheater", 7001); // red
        soldier("Target", 7002);  // blue, in the open
        soldier("Hidden", 7003);  // red by seat; moved to blue below
        soldier("Warden", 7004);  // staff, in the lobby
        peer(3).account->server_role = 1;
        // The profile documents here carry no loadout: the cheater's is the
        // issued one, with the rifle he shoots.
        peer(0).account->loadout = tln::Loadout::unpack(tln::default_loadout());

        for (size_t i = 0; i < 3; ++i)
            server.enter_channel(peer(i), 11);
        tln::proto::RoomSettings settings;
        settings.mode = 1; // Team Deathmatch
        settings.map = "arena";
        settings.goal = 250;
        settings.time_limit = 1;
        settings.max_players = 16;
        room = &server.make_room(peer(0), settings);
        std::string why;
        for (size_t i = 1; i < 3; ++i) {
            ASSERT_TRUE(server.join_room(peer(i), *room, false, &why)) << why;
            room->seats[i].ready = 1;
        }
        room->seats[2].team = 1;
        player(0).send(tln::proto::encode_empty(Msg::StartMatch), rig.t);
        ASSERT_TRUE(rig.run_until([&] { return room->match != nullptr; }));
        match = room->match.get();
        ASSERT_EQ(match->settings.map, "arena");
        for (size_t i = 0; i < 3; ++i)
            player(i).send(tln::proto::encode_empty(Msg::LoadDone), rig.t);
        ASSERT_TRUE(rig.run_until([&] {
            return match->state == Match::State::playing && match->map != nullptr &&
                   nth(0).alive && nth(1).alive && nth(2).alive;
        }));
        ASSERT_EQ(nth(0).team, 0);
        ASSERT_EQ(nth(1).team, 1);
        ASSERT_EQ(nth(2).team, 1);
        rig.step_seconds = 0.02;
        // The victims take any number of hits: the cheater's kills are not
        // what this is about.
        nth(1).health = nth(2).health = 1'000'000;
    }
    void TearDown() override
    {
        eng::set_log_sink(nullptr);
        test::SeatedRig::TearDown();
    }

    MatchPlayer& nth(size_t i) { return match->players.at(links[i]); }

    void input(size_t i, eng::Vec3 at, float yaw)
    {
        tln::proto::Input in;
        in.position = at;
        in.yaw = yaw;
        in.state = tln::proto::soldier_on_ground;
        player(i).send(tln::proto::encode_input(in), rig.t);
        rig.step();
    }
    void shoot(size_t target, uint8_t zone)
    {
        const eng::Vec3 from = nth(0).position;
        const eng::Vec3 at = nth(target).position;
        tln::proto::Shoot shot;
        shot.step = ++step_;
        shot.weapon = int16_t(rifle);
        shot.origin = {from.x, from.y + 164, from.z};
        shot.direction = {0, 0, 1};
        shot.end = {at.x, at.y + 100, at.z};
        shot.hits.push_back({int32_t(links[target]), zone, {at.x, at.y + 100, at.z}, 0});
        player(0).send(tln::proto::encode_shoot(shot), rig.t);
        pass(0.2); // past the rifle's rate of fire
    }

    // Everyone's first Input puts him in his place: a first Input is never
    // measured against the one before.
    void place_everyone()
    {
        input(1, open_spot, 270);
        input(2, hidden_spot, 180);
        input(0, start_spot, 90);
        pass(0.5);
        ASSERT_EQ(nth(0).impossible_moves, 0u);
    }
    void cheat()
    {
        // A client sends an Input every step: the next one is timed from here.
        input(0, start_spot, 90);
        // Teleports between the start and his spot, ending on the spot.
        for (uint32_t k = 0; k < teleports; ++k)
            input(0, k % 2 == 0 ? cheater_spot : start_spot, 90);
        pass(0.5);
        // Flicks: a quarter turn onto the open victim's head, then the shot.
        for (uint32_t k = 0; k < flicks; ++k) {
            input(0, cheater_spot, 0);
            input(0, cheater_spot, 90);
            shoot(1, 1);
        }
        // Hits through a wall no rifle pierces.
        for (uint32_t k = 0; k < blind_hits; ++k)
            shoot(2, 2);
        pass(0.3);
    }
    size_t automatic_reports() const
    {
        size_t n = 0;
        for (const Report& r : server.accounts.reports) n += r.note.starts_with("Automatic: ");
        return n;
    }
    // The report, the log line and the single staff Notice of one cheater.
    void expect_one_report(const std::string& findings)
    {
        ASSERT_EQ(automatic_reports(), 1u);
        const Report& r = server.accounts.reports[0];
        EXPECT_EQ(r.reporter, 0u);
        EXPECT_EQ(r.target, 7001u);
        EXPECT_EQ(r.note, "Automatic: " + findings);
        EXPECT_EQ(r.match, match_id);
        EXPECT_EQ(warnings, std::vector<std::string>{"anticheat: Cheater (#7001) in match " +
                                                     std::to_string(match_id) + ": " + findings});
        ASSERT_TRUE(server.accounts.save());
        server.disk.finish();
        const auto text = eng::fs::read_text(server.accounts.reports_path());
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find("note = Automatic: " + findings), std::string::npos) << *text;
        EXPECT_NE(text->find("match = " + std::to_string(match_id)), std::string::npos) << *text;
        pass(0.3);
        EXPECT_EQ(notices(player(3)), std::vector<std::string>{"Automatic report: Cheater (" +
                                                               findings + "). F9 to review."});
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(notices(player(i)).empty()) << i;
    }

    test::TempFolder arena;
    Room* room = nullptr;
    Match* match = nullptr;
    uint32_t match_id = 0;
    std::vector<std::string> warnings;
    const uint16_t rifle = tln::weapon_by_code("m4a1")->id;
    int32_t step_ = 0;
};

const std::string cheater_findings =
    "3 head shots a moment after a 30-degree swing; moved further than possible 7 times; "
    "5 hits on soldiers out of sight";

TEST_F(AnticheatScenario, ACheaterWhoLeavesIsReportedOnceThenNotAgainAtTheEnd)
{
    place_everyone();
    cheat();
    EXPECT_EQ(nth(0).snap_headshots, flicks);
    EXPECT_EQ(nth(0).impossible_moves, teleports);
    EXPECT_EQ(nth(0).rejected_hits, blind_hits);
    EXPECT_TRUE(warnings.empty()); // nothing is said while he plays
    match_id = match->id;

    player(0).send(tln::proto::encode_empty(Msg::LeaveMatch), rig.t);
    ASSERT_TRUE(rig.run_until([&] { return nth(0).left != 0; }));
    expect_one_report(cheater_findings);

    // The minute runs out with the two honest soldiers: nobody else is
    // reported, and the leaver is not looked at again.
    ASSERT_TRUE(rig.run_until([&] { return match->state >= Match::State::over; }, minute_played));
    pass(0.5);
    EXPECT_EQ(automatic_reports(), 1u);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(notices(player(3)).size(), 1u);
}

TEST_F(AnticheatScenario, ACheaterWhoStaysIsReportedAtTheMatchsEnd)
{
    place_everyone();
    cheat();
    match_id = match->id;
    ASSERT_TRUE(rig.run_until([&] { return match->state >= Match::State::over; }, minute_played));
    expect_one_report(cheater_findings);

    // Leaving the finished room files nothing more.
    player(0).send(tln::proto::encode_empty(Msg::LeaveMatch), rig.t);
    pass(0.5);
    EXPECT_EQ(automatic_reports(), 1u);
    EXPECT_EQ(notices(player(3)).size(), 1u);
}

// The same play by an honest hand: he walks to his spot, turns slowly and
// shoots only the soldier he sees. Nothing is reported.
TEST_F(AnticheatScenario, AnHonestPlayerIsNotReported)
{
    place_everyone();
    const eng::Vec3 from = nth(0).position;
    for (int k = 1; k <= 20; ++k) {
        const float f = float(k) / 20;
        input(0,
              {from.x + (cheater_spot.x - from.x) * f, 0, from.z + (cheater_spot.z - from.z) * f},
              90);
    }
    for (int k = 0; k < 3; ++k)
        shoot(1, 2);
    match_id = match->id;
    ASSERT_TRUE(rig.run_until([&] { return match->state >= Match::State::over; }, minute_played));
    pass(0.3);
    EXPECT_EQ(nth(0).impossible_moves, 0u);
    EXPECT_EQ(nth(0).rejected_hits, 0u);
    EXPECT_EQ(nth(0).hits, 3u);
    EXPECT_EQ(automatic_reports(), 0u);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(notices(player(3)).empty());
}

} // namespace
} // namespace tlns
