// The mode objectives played by scripted soldiers on the arena's mission
// maps: each soldier places himself and holds use through ordinary Inputs,
// the match is ticked on the test's clock, and what the soldiers receive
// (mode events, round ends, damage, scores) is read from their sockets.
// The objects are laid where the round reset lays them from the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "eng/log.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "server/maps/cache.h"
#include "server/match/match.h"
#include "server/modes/objectives.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/shot_rig.h"
#include "server/tests/temp_folder.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// One arena folder and map cache for the whole test binary.
std::shared_ptr<const ServerMap> arena_map(const std::string& name)
{
    // Function-local statics are built in this order on the first call and destroyed in reverse,
    // so the cache goes before the folder it was pointed at. If writing or setting the folder
    // fails, every later call returns null as well, and start() reports the map's name.
    static test::TempFolder folder;
    static const bool written = test::write_arena_folder(folder.path());
    static MapCache cache;
    static const bool set = written && cache.set_folder(folder.path());
    return set ? cache.get_blocking(name) : nullptr;
}

// What one soldier's socket has delivered, sorted by message type and kept in order of arrival. It
// grows until forget_seen() empties it, so counts taken in a test cover everything since then.
struct Seen {
    std::vector<tln::proto::ModeEvent> events;
    std::vector<tln::proto::RoundEnd> round_ends;
    std::vector<tln::proto::Damage> damage;
    std::vector<tln::proto::Score> scores;
    std::vector<tln::proto::HorrorItemUsed> items;
    std::vector<tln::proto::Spawn> spawns;

    // Copies out the events of one kind, oldest first, so of(6)[1] is the second drop. The numbers
    // the tests pass: 0 planting, 1 planted, 2 defusing, 3 defused, 4 gone off, 5 item taken, 6
    // dropped, 7 returned, 8 delivered, 9 escaped.
    std::vector<tln::proto::ModeEvent> of(uint8_t code) const
    {
        std::vector<tln::proto::ModeEvent> out;
        for (const auto& e : events)
            if (e.kind == code) out.push_back(e);
        return out;
    }
    std::vector<uint8_t> codes() const
    {
        std::vector<uint8_t> out;
        for (const auto& e : events)
            out.push_back(e.kind);
        return out;
    }
};

// A test makes its soldiers first, then calls start(), lays objects, and from there alternates
// input() with run(). The clock t moves only when a test ticks the match, so progress values and
// timers can be worked out by hand.
class Objectives : public test::ShotRig {
protected:
    // Playing `mode` on the named arena map (none: no server map) with the
    // soldiers made so far, every one spawned long ago.
    Match& start(uint8_t mode, const char* map_name)
    {
        Match& m = play(mode, t);
        if (map_name) {
            m.map = arena_map(map_name);
            EXPECT_TRUE(m.map) << map_name;
        }
        // A test that wants the match to lay its own objects sets this back to 0 and calls
        // reset_round().
        m.objects_built = 1; // laid by hand below, as the round reset lays them
        m.settings.goal = 0; // no score ends these matches
        // Both marks begin at the test's clock, so time before the start counts neither towards
        // the first tick's progress nor towards the first mode state.
        m.mode_ticked_at = t;
        m.mode_state_sent_at = t;
        server.clock = t;
        return m;
    }
    // The reference points into the match's own list and may dangle after the next add_object().
    // Set the object's fields before adding another, or look it up again with find_object().
    ModeObject& add_object(uint8_t kind, uint8_t index, eng::Vec3 at, float radius)
    {
        ModeObject o;
        o.kind = kind;
        o.index = index;
        // The object starts at home, so an item laid this way counts as not taken, and home is the
        // place a later return brings it back to.
        o.position = o.home = o.goal_point = at;
        o.radius = radius;
        match().objects.push_back(o);
        return match().objects.back();
    }
    // The bomb sites, bases, consoles, marks ... of the match's map.
    void lay_sites()
    {
        // Indexes count the bomb objects alone, in map order, whatever other objects lie between
        // them. On the arena, 0 is the site at site_a and 1 the one at site_b.
        uint8_t i = 0;
        for (const cv::MapObject& o : match().map->objects)
            if (o.kind == "bomb") add_object(object_bomb_site, i++, o.position, 250);
    }
    void lay_zones(uint8_t kind, bool every_zone)
    {
        uint8_t i = 0;
        for (const cv::MapEvacuation& z : match().map->evacuation_zones) {
            // Passing false leaves the blue zones out, which gives red the only base; dual maps
            // and consoles need true.
            if (!every_zone && z.blue) continue;
            // Consoles are numbered 0, 1 and so on in map order, while bases all get index 0 and
            // are told apart by team.
            ModeObject& o =
                add_object(kind, kind == object_console ? i++ : 0, z.position, z.radius);
            // Bases belong to a side from the start, 1 for a blue zone and 0 otherwise. Consoles
            // begin with 2, nobody's.
            o.team = kind == object_base ? (z.blue ? 1 : 0) : 2;
        }
    }
    ModeObject& lay_item()
    {
        // The first map object that is not a bomb becomes the item. As with add_object(), copy
        // what is needed from the returned reference before laying zones.
        for (const cv::MapObject& o : match().map->objects)
            if (o.kind != "bomb") {
                ModeObject& item = add_object(object_item, 0, o.position, 150);
                // Equal to the radius passed above; the drop test expects the item's radius to be
                // 150 both while it lies dropped and once it is home again.
                item.extra = 150;
                return item;
            }
        ADD_FAILURE() << "no item object";
        return match().objects.front();
    }

    // Soldier i stands at `at`, holding use or not.
    void input(size_t i, eng::Vec3 at, bool use)
    {
        // One Input is sent, not one per tick. The place and the held key stay in force over later
        // ticks until the next input() for this soldier.
        tln::proto::Input in;
        in.position = at;
        in.state = tln::proto::soldier_on_ground;
        in.keys = use ? tln::proto::key_use : 0;
        // The clock does not move here, so a release and a new press can be sent at the same
        // moment, as the defuse test does.
        send(i, tln::proto::encode_input(in), t);
    }
    // Ticks the match for `seconds` in 0.05 s steps, reading every soldier's
    // socket now and then so nothing piles up.
    void run(double seconds)
    {
        // Rounded, not cut off: the division may land just under a whole number, and 5.1 s must
        // give 102 steps, not 101.
        const int steps = int(std::lround(seconds / 0.05));
        for (int s = 0; s < steps; ++s) {
            // The clock moves before the tick, so after run() t is the time of the last tick. An
            // event may have fallen a tick or two earlier, which is why timers are compared with a
            // small tolerance.
            t += 0.05;
            server.clock = t;
            match().update(t);
            // Every 100 steps, that is every 5 s of match time.
            if (s % 100 == 99) read_all();
        }
        // Whatever the last ticks sent is collected here, so a test can check seen as soon as
        // run() returns.
        read_all();
    }
    void read_all()
    {
        // Grows with soldiers made later in a test and keeps what earlier ones have already
        // received.
        seen.resize(clients.size());
        for (size_t i = 0; i < clients.size(); ++i)
            for (const eng::net::Bytes& b : inbox(i)) {
                Seen& s = seen[i];
                // The first byte of a message is its type.
                switch (Msg(b[0])) {
                case Msg::ModeEvent:
                    // Each message adds one entry and is decoded into it in place, so the list
                    // sizes are the numbers of messages that arrived.
                    tln::proto::decode_mode_event(b, s.events.emplace_back());
                    break;
                case Msg::RoundEnd:
                    tln::proto::decode_round_end(b, s.round_ends.emplace_back());
                    break;
                case Msg::Damage:
                    tln::proto::decode_damage(b, s.damage.emplace_back());
                    break;
                case Msg::Score:
                    tln::proto::decode_score(b, s.scores.emplace_back());
                    break;
                case Msg::HorrorItemUsed:
                    tln::proto::decode_horror_item_used(b, s.items.emplace_back());
                    break;
                case Msg::Spawn:
                    tln::proto::decode_spawn(b, s.spawns.emplace_back());
                    break;
                // Other messages are taken off the socket and dropped; the tests here do not look
                // at them.
                default:
                    break;
                }
            }
    }
    void forget_seen()
    {
        // Reads first, so messages already waiting in the sockets are thrown away too and do not
        // turn up in the next run().
        read_all();
        for (Seen& s : seen)
            s = {};
    }
    // The messages carry signed ids, while links holds the unsigned keys of the match's players.
    int32_t id(size_t i) const { return int32_t(links[i]); }

    // Must stay well above 0, because 0 means "not set" in fields such as use_held_since and the
    // boost end times.
    double t = 100.0;
    // Parallel to clients and links: seen[i] is what soldier i was told.
    std::vector<Seen> seen;
};

// Must lie within 250 of the map's first bomb object, as site_b must of the second; tests rely on
// that order when they check the event's index.
const eng::Vec3 site_a{-400, 0, -400};
const eng::Vec3 site_b{400, 0, 400};

// [SECTION] Team Battle bomb

TEST_F(Objectives, BombPlantedAndDefusedEndsTheRoundForBlue)
{
    soldier("planter", 0);
    soldier("defuser", 1);
    soldier("watcher", 1);
    Match& m = start(0, "arena");
    lay_sites();
    ASSERT_EQ(m.objects.size(), 2u);

    // Taken before the press, as the base for the fuse check: 100 + 5 s of planting + 35 s of fuse
    // gives 140.
    const double pressed = t;
    // About 28 cm from the centre of site A, well inside its reach of 250.
    input(0, {-380, 0, -420}, true);
    run(0.5);
    ASSERT_EQ(seen[0].of(0).size(), 1u); // planting at site A
    EXPECT_EQ(seen[0].of(0)[0].player, id(0));
    EXPECT_EQ(seen[0].of(0)[0].index, 0);
    // The -1 is passed where the index does not matter. The bomb is not laid with the sites: it
    // becomes an object of its own once planting begins.
    const ModeObject* bomb = m.find_object(object_bomb, -1);
    ASSERT_TRUE(bomb);
    // The bomb's states as the tests meet them: 1 being planted, 2 planted, 3 being defused, 4
    // gone off, 5 defused.
    EXPECT_EQ(bomb->state, 1);
    // 0.5 s of the 5 s planting time. One tick is worth 0.01, so the tolerance allows for two.
    EXPECT_NEAR(bomb->progress, 0.1, 0.02);

    run(4.6);
    ASSERT_EQ(seen[2].of(1).size(), 1u); // everyone hears of the plant
    // Looked up again because ticks add and remove objects, and an older pointer into the list may
    // no longer be good.
    bomb = m.find_object(object_bomb, -1);
    EXPECT_EQ(bomb->state, 2);
    EXPECT_EQ(bomb->holder, links[0]);
    EXPECT_EQ(m.players.at(links[0]).use_held_since, 0); // the press is spent
    EXPECT_EQ(m.players.at(links[0]).missions, 1);
    EXPECT_GE(bomb->timer, pressed + 40.0 - 1e-6); // planted after 5 s, 35 s to go
    EXPECT_LE(bomb->timer, pressed + 40.1);

    // A defuser who steps away after 3 s starts again from nothing.
    input(1, {-400, 0, -300}, true);
    run(3.0);
    ASSERT_EQ(seen[1].of(2).size(), 1u);
    EXPECT_EQ(m.find_object(object_bomb, -1)->state, 3);
    // Defusing takes 7 s, so 3 s of it stand at about 0.43.
    EXPECT_NEAR(m.find_object(object_bomb, -1)->progress, 3.0 / 7.0, 0.02);
    input(1, {-400, 0, 0}, true);
    run(0.1);
    EXPECT_EQ(m.find_object(object_bomb, -1)->state, 2);
    // Exactly zero: stepping out of reach throws the progress away at once, it does not fade.
    EXPECT_EQ(m.find_object(object_bomb, -1)->progress, 0.0f);

    input(1, {-400, 0, -300}, false);
    // Release and press in the same instant start a new hold, so the 7 s are counted from now and
    // not from the press made 3.1 s earlier.
    input(1, {-400, 0, -300}, true);
    run(7.1);
    ASSERT_EQ(seen[2].of(3).size(), 1u);
    EXPECT_EQ(seen[2].of(3)[0].player, id(1));
    EXPECT_EQ(m.find_object(object_bomb, -1)->state, 5);
    ASSERT_EQ(seen[0].round_ends.size(), 1u);
    EXPECT_EQ(seen[0].round_ends[0].winner, 1);
    // Cause 2 goes with the rounds that an objective decides in these tests: the bomb, the item
    // and the escape.
    EXPECT_EQ(seen[0].round_ends[0].cause, 2);
    EXPECT_EQ(m.state, Match::State::round_over);
    EXPECT_EQ(m.blue_score, 1);
}

TEST_F(Objectives, BombGoesOffAfterThirtyFiveSecondsAndHurtsOnlyBlue)
{
    soldier("planter", 0);
    soldier("near", 1);
    soldier("far", 1);
    soldier("mate", 0);
    Match& m = start(0, "arena");
    lay_sites();

    // Planting at site B, so the event's index must be 1.
    input(0, site_b, true);
    input(1, {0, 0, 0}, false);
    input(2, {-900, 0, -900}, false);
    input(3, {450, 0, 400}, false);
    // Keeps the round's own time out of the test, which lasts about 40 s in all.
    m.round_ends_at = t + 120;
    run(5.1);
    ASSERT_EQ(seen[0].of(1).size(), 1u);
    EXPECT_EQ(seen[0].of(1)[0].index, 1); // site B
    input(0, {600, 0, 400}, false);
    forget_seen();

    // 5.1 + 34.0 = 39.1 s after the press, still short of 40; the next second reaches 40.1 and
    // passes the end of the fuse.
    run(34.0);
    EXPECT_TRUE(seen[0].of(4).empty());
    run(1.0);
    ASSERT_EQ(seen[1].of(4).size(), 1u);
    EXPECT_EQ(seen[1].of(4)[0].player, id(0));
    ASSERT_EQ(seen[1].round_ends.size(), 1u);
    EXPECT_EQ(seen[1].round_ends[0].winner, 0);
    EXPECT_EQ(seen[1].round_ends[0].cause, 2);
    EXPECT_EQ(m.find_object(object_bomb, -1)->state, 4);
    // The blast: the blue soldier 566 cm away is hurt, the one past 1500 and
    // the planter's teammate beside the bomb are not.
    std::vector<int32_t> hurt;
    // Site B is at (400, 400). The soldier at the origin is 566 cm from it, the one at (-900,
    // -900) about 1838 cm, and the teammate 50 cm.
    for (const auto& d : seen[1].damage) {
        hurt.push_back(d.victim);
        EXPECT_EQ(d.attacker, std::min(id(0), id(3))); // the first red soldier
        EXPECT_EQ(d.zone, cause_blast);
    }
    EXPECT_EQ(hurt, std::vector<int32_t>{id(1)});
}

TEST_F(Objectives, APlantedBombOutlastsTheRoundTimeAndTheLastRedDown)
{
    for (bool defused : {false, true}) {
        SCOPED_TRACE(defused ? "defused" : "goes off");
        soldier("planter", 0);
        soldier("defuser", 1);
        Match& m = start(0, "arena");
        // The fixture keeps the soldiers of the first pass, so this pass's pair is the last two.
        const size_t red = links.size() - 2, blue = links.size() - 1;
        // Also drops the round end of the first pass, so the count of one below belongs to this
        // pass.
        forget_seen();
        lay_sites();
        input(red, site_a, true);
        run(5.1);
        const ModeObject* bomb = m.find_object(object_bomb, -1);
        ASSERT_TRUE(bomb && bomb->state == 2);
        // Copied now, since the pointer is not to be relied on after more ticks.
        const double fuse_ends = bomb->timer;
        m.round_ends_at = t + 10;           // the round's time runs out 25 s before the bomb
        m.players.at(links[red]).alive = 0; // and the planter is killed
        run(10.1);
        EXPECT_EQ(m.state, Match::State::playing);
        EXPECT_TRUE(seen[blue].round_ends.empty());
        // With a bomb planted, the round's end was moved to one second past the fuse, so the clock
        // cannot decide the round before the bomb does.
        EXPECT_NEAR(m.round_ends_at, fuse_ends + 1, 1e-6);
        if (defused) {
            input(blue, site_a, true);
            run(7.1);
        } else {
            // Runs out whatever is left of the fuse, about 25 s, plus two ticks.
            run(fuse_ends - t + 0.1);
        }
        ASSERT_EQ(seen[blue].round_ends.size(), 1u);
        EXPECT_EQ(seen[blue].round_ends[0].winner, defused ? 1 : 0);
        EXPECT_EQ(seen[blue].round_ends[0].cause, 2);
    }
}

TEST_F(Objectives, PlantingStopsWhenUseIsLetGoAndStartsOverFromNothing)
{
    soldier("planter", 0);
    Match& m = start(0, "arena");
    lay_sites();
    input(0, site_a, true);
    // 4.9 of 5 s is 0.98, as close to planted as the test can get without planting.
    run(4.9);
    ASSERT_TRUE(m.find_object(object_bomb, -1));
    EXPECT_GT(m.find_object(object_bomb, -1)->progress, 0.95f);
    input(0, site_a, false);
    run(0.05);
    // An unfinished bomb does not stay at state 0 or keep its progress: the object itself is
    // removed.
    EXPECT_FALSE(m.find_object(object_bomb, -1));
    input(0, site_a, true);
    run(0.5);
    ASSERT_TRUE(m.find_object(object_bomb, -1));
    // 0.5 s into the new press gives 0.1. Had the first attempt been kept, the bomb would be
    // planted by now.
    EXPECT_LT(m.find_object(object_bomb, -1)->progress, 0.15f);
    // Each attempt is announced again, so there are two starts and no plant.
    EXPECT_EQ(seen[0].of(0).size(), 2u);
    EXPECT_TRUE(seen[0].of(1).empty());
}

TEST_F(Objectives, UseHeldByTheWrongPlayersPlantsAndDefusesNothing)
{
    soldier("dead red", 0);
    soldier("blue", 1);
    // Team 3 is that of an observer, neither red (0) nor blue (1).
    soldier("observer", 3);
    soldier("red", 0);
    Match& m = start(0, "arena");
    lay_sites();
    m.players.at(links[0]).alive = 0;
    for (size_t i = 0; i < 3; ++i)
        input(i, site_a, true);
    // Longer than the 5 s a plant takes, so a wrongly accepted press would have finished.
    run(6.0);
    // The objects are still just the two sites.
    EXPECT_TRUE(m.objects.size() == 2u && !m.find_object(object_bomb, -1));

    // A planted bomb: the dead, red and the observer cannot defuse it.
    input(3, site_b, true);
    run(5.1);
    ASSERT_EQ(m.find_object(object_bomb, -1)->state, 2);
    // With the only blue soldier down, nobody left in the match may defuse.
    m.players.at(links[1]).alive = 0;
    for (size_t i = 0; i < 4; ++i)
        input(i, site_b, true);
    // More than the 7 s of a defuse and far less than the 35 s fuse, so state 2 can only mean that
    // the bomb was left alone.
    run(8.0);
    EXPECT_EQ(m.find_object(object_bomb, -1)->state, 2);
    EXPECT_TRUE(seen[0].of(2).empty());
}

TEST_F(Objectives, APlanterWhoDiesOrLeavesLosesTheBomb)
{
    for (bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "leaves" : "dies");
        soldier("planter", 0);
        Match& m = start(0, "arena");
        // Clears what the first pass laid, so the sites are not there twice and no old bomb can be
        // found.
        m.objects.clear();
        lay_sites();
        // The newest soldier; the planter of the first pass is still in links.
        input(links.size() - 1, site_a, true);
        run(2.0);
        ASSERT_TRUE(m.find_object(object_bomb, -1));
        if (leaves)
            m.remove_player(links.back(), false);
        else
            m.players.at(links.back()).alive = 0;
        // Both ways of losing the planter take the unfinished bomb with them.
        run(0.1);
        EXPECT_FALSE(m.find_object(object_bomb, -1));
    }
}

TEST_F(Objectives, ADefuserWhoLeavesKeepsTheDefuseUntilAnotherComes)
{
    soldier("planter", 0);
    soldier("leaver", 1);
    soldier("second", 1);
    Match& m = start(0, "arena");
    lay_sites();
    input(0, site_a, true);
    run(5.1);
    input(0, {-900, 0, 0}, false);
    input(1, site_a, true);
    run(2.0);
    ASSERT_EQ(m.find_object(object_bomb, -1)->state, 3);
    // About 2 / 7, or 0.29.
    const float left_at = m.find_object(object_bomb, -1)->progress;
    m.remove_player(links[1], false);
    run(1.0);
    EXPECT_EQ(m.find_object(object_bomb, -1)->state, 3);
    // Compared exactly: while the holder is missing from the match, nothing touches the progress.
    // This differs from a defuser who steps away, whose progress drops to 0.
    EXPECT_EQ(m.find_object(object_bomb, -1)->progress, left_at);
    input(2, site_a, true);
    run(0.2);
    // The newcomer becomes the holder and begins again: 0.2 s of 7 is about 0.03, well below the
    // 0.29 left behind.
    EXPECT_EQ(m.find_object(object_bomb, -1)->holder, links[2]);
    EXPECT_LT(m.find_object(object_bomb, -1)->progress, 0.1f);
}

TEST_F(Objectives, MapsWithoutBombsOrWithoutAServerMapHaveNoBomb)
{
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // let the compiler deduce it.
    for (const char* name : {"arenabare", static_cast<const char*>(nullptr), "arenatakeback"}) {
        SCOPED_TRACE(name ? name : "no map");
        soldier("red", 0);
        Match& m = start(0, name);
        m.objects.clear();
        // Sites laid by hand where the map has none: only a destroy map plants.
        add_object(object_bomb_site, 0, site_a, 250);
        input(links.size() - 1, site_a, true);
        // A second more than planting takes.
        run(6.0);
        EXPECT_FALSE(m.find_object(object_bomb, -1));
        EXPECT_EQ(m.state, Match::State::playing);
    }
}

TEST_F(Objectives, SitesOfTheRoundResetArePlantedOnAndEscapeZonesCountTheReds)
{
    soldier("planter", 0);
    soldier("red", 0);
    soldier("red", 0);
    soldier("blue", 1);
    Match& m = start(0, "arena");
    // Undoes what start() set, so reset_round() lays the sites from the map itself.
    m.objects_built = 0;
    m.reset_round(t);
    ASSERT_TRUE(m.objects_built);
    ASSERT_TRUE(m.find_object(object_bomb_site, 1));
    // The place comes from the laid object and not from site_b, so this also checks where the
    // reset put it.
    input(0, m.find_object(object_bomb_site, 1)->position, true);
    run(5.1);
    ASSERT_EQ(seen[3].of(1).size(), 1u);
    EXPECT_EQ(seen[3].of(1)[0].index, 1);

    // The escape map's round: zones that are not blue, half the reds rounded up.
    Match& e = start(0, "arenaescape");
    e.objects_built = 0;
    e.reset_round(t);
    // Three reds: half is 1.5, rounded up to 2. The blue soldier does not count.
    EXPECT_EQ(e.escapes_needed, 2);
    ASSERT_TRUE(e.find_object(object_base, -1));
    // Exactly as many reds as needed walk into the zone, and the round must end with them.
    for (size_t i = 0; i < 2; ++i)
        input(i, e.find_object(object_base, -1)->position, false);
    run(0.1);
    ASSERT_EQ(seen[3].round_ends.size(), 1u);
    EXPECT_EQ(seen[3].round_ends[0].winner, 0);
}

// [SECTION] The item and the escape

TEST_F(Objectives, TakeBackItemCarriedToTheRedBaseWinsForRed)
{
    soldier("carrier", 0);
    soldier("defender", 1);
    Match& m = start(0, "arenatakeback");
    // Taken as a copy, because lay_zones() adds to the same list and the item's reference may not
    // outlive that.
    const eng::Vec3 item_at = lay_item().position;
    lay_zones(object_base, false);

    input(1, item_at, false); // blue on an item at home does nothing
    run(0.5);
    // The item's states in these tests: 0 at home, 1 carried, 2 dropped, 3 delivered.
    EXPECT_EQ(m.find_object(object_item, -1)->state, 0);
    // Taking the item needs no use key; a red soldier standing on it is enough.
    input(0, item_at, false);
    run(0.1);
    ASSERT_EQ(seen[1].of(5).size(), 1u);
    EXPECT_EQ(seen[1].of(5)[0].player, id(0));
    EXPECT_EQ(m.find_object(object_item, -1)->holder, links[0]);

    input(0, {0, 0, 0}, false);
    run(0.1);
    // A carried item has its carrier's position, which is why a drop leaves it where he was last.
    EXPECT_EQ(m.find_object(object_item, -1)->position, (eng::Vec3{0, 0, 0}));
    input(0, {0, 0, 780}, false); // the red zone: (0, 0, 800), 100 across
    run(0.1);
    ASSERT_EQ(seen[1].of(8).size(), 1u);
    EXPECT_EQ(m.find_object(object_item, -1)->state, 3);
    ASSERT_EQ(seen[1].round_ends.size(), 1u);
    EXPECT_EQ(seen[1].round_ends[0].winner, 0);
    EXPECT_EQ(seen[1].round_ends[0].cause, 2);
}

TEST_F(Objectives, DroppedItemReturnsByBlueOrByItselfAfterForty)
{
    soldier("carrier", 0);
    soldier("defender", 1);
    soldier("lookout", 0); // keeps red in the round once the carrier is down
    Match& m = start(0, "arenatakeback");
    // Written straight into the player, without an Input, to keep the lookout off the item and out
    // of the base.
    m.players.at(links[2]).position = {-900, 0, -900};
    lay_item();
    lay_zones(object_base, false);
    const eng::Vec3 home = m.find_object(object_item, -1)->home;

    input(0, home, false);
    run(0.1);
    input(0, {300, 0, 0}, false);
    run(0.1);
    m.players.at(links[0]).alive = 0; // killed carrying it
    run(0.1);
    ASSERT_EQ(seen[1].of(6).size(), 1u);
    EXPECT_EQ(seen[1].of(6)[0].position, (eng::Vec3{300, 0, 0}));
    // This pointer is used through the rest of the test. That holds because the ticks here change
    // the item in place and add or remove no object.
    const ModeObject* item = m.find_object(object_item, -1);
    EXPECT_EQ(item->state, 2);
    EXPECT_EQ(item->radius, 150.0f);

    // Blue stands on it for 2 s, leaves: the return is reset.
    input(1, {300, 0, 0}, false);
    run(2.0);
    EXPECT_EQ(item->side, 1);
    // The return takes 3 s, so 2 s give 0.67; side shows who is returning it, 1 for blue and 2 for
    // nobody.
    EXPECT_NEAR(item->progress, 2.0 / 3.0, 0.03);
    input(1, {900, 0, 0}, false);
    run(0.1);
    EXPECT_EQ(item->side, 2);
    EXPECT_EQ(item->progress, 0.0f);
    input(1, {300, 0, 0}, false);
    // A full 3 s again, since the earlier 2 s were lost when he left.
    run(3.1);
    ASSERT_EQ(seen[0].of(7).size(), 1u);
    EXPECT_EQ(seen[0].of(7)[0].player, id(1));
    EXPECT_EQ(seen[0].of(7)[0].side, 1);
    EXPECT_EQ(item->state, 0);
    EXPECT_EQ(item->position, home);

    // Dropped again and left alone: home by itself 40 s later.
    input(1, {900, 0, 900}, false);
    // Brought back by hand, so the same soldier can take the item a second time.
    m.players.at(links[0]).alive = 1;
    input(0, home, false);
    run(0.1);
    m.remove_player(links[0], false); // a carrier who leaves drops it where it is
    run(0.1);
    ASSERT_EQ(seen[1].of(6).size(), 2u);
    EXPECT_EQ(item->state, 2);
    // With the 0.1 s above this is at most 39.1 s after the drop; the next second passes 40.
    run(39.0);
    EXPECT_EQ(item->state, 2);
    run(1.0);
    ASSERT_EQ(seen[1].of(7).size(), 2u);
    // Player 0 and side 2 mark a return that no soldier made, unlike the first one by id(1) for
    // side 1.
    EXPECT_EQ(seen[1].of(7)[1].player, 0);
    EXPECT_EQ(seen[1].of(7)[1].side, 2);
    EXPECT_EQ(item->state, 0);
    EXPECT_EQ(item->radius, 150.0f);
}

TEST_F(Objectives, OnDualMapsBlueCarriesTheItemToTheBlueBase)
{
    soldier("red", 0);
    soldier("blue", 1);
    Match& m = start(0, "arenadual");
    const eng::Vec3 item_at = lay_item().position;
    // Both bases are laid, so the item could be delivered to the wrong one.
    lay_zones(object_base, true);
    bool found = false;
    EXPECT_EQ(m.base_position(1, found), (eng::Vec3{0, 0, -800}));
    EXPECT_TRUE(found);

    input(1, item_at, false);
    run(0.1);
    EXPECT_EQ(m.find_object(object_item, -1)->holder, links[1]);
    // 20 cm from the centre of the red zone, so only its team can keep the item from being
    // delivered.
    input(1, {0, 0, 780}, false); // the red base is not his
    run(0.1);
    EXPECT_EQ(m.find_object(object_item, -1)->state, 1);
    input(1, {0, 0, -790}, false);
    run(0.1);
    ASSERT_EQ(seen[0].of(8).size(), 1u);
    EXPECT_EQ(seen[0].of(8)[0].side, 1);
    ASSERT_EQ(seen[0].round_ends.size(), 1u);
    EXPECT_EQ(seen[0].round_ends[0].winner, 1);
}

TEST_F(Objectives, EscapesUntilEnoughWinTheRoundForRed)
{
    for (int i = 0; i < 5; ++i)
        soldier("runner", 0);
    // Index 5, after the five runners; the events are read from his socket.
    soldier("blue", 1);
    Match& m = start(0, "arenaescape");
    lay_zones(object_base, false);
    // Set by hand because no round reset runs here to work it out from the number of reds.
    m.escapes_needed = 3;
    const eng::Vec3 zone{0, 0, 800};

    input(5, zone, false); // blue does not escape
    input(0, zone, false);
    input(1, zone, false);
    run(0.1);
    EXPECT_EQ(m.escaped, 2);
    EXPECT_EQ(seen[5].of(9).size(), 2u);
    // The event's index is the running count of escaped soldiers, so the second one says 2.
    EXPECT_EQ(seen[5].of(9)[1].index, 2);
    // The reference stays good because an escaped soldier remains among the players: he is merely
    // down, in a role of his own and with a respawn time of -1.
    const MatchPlayer& out = m.players.at(links[0]);
    EXPECT_FALSE(out.alive);
    EXPECT_EQ(out.role, role_escaped);
    EXPECT_EQ(out.respawn_at, -1);
    EXPECT_EQ(m.state, Match::State::playing);
    input(2, zone, false);
    run(0.1);
    EXPECT_EQ(m.escaped, 3);
    ASSERT_EQ(seen[5].round_ends.size(), 1u);
    EXPECT_EQ(seen[5].round_ends[0].winner, 0);
    EXPECT_EQ(seen[5].round_ends[0].cause, 2);
    // An escaped soldier counts as surviving the round.
    EXPECT_EQ(out.rounds_survived, 1);
}

TEST_F(Objectives, AnEscapeMapWithoutItsRuleEndsNothing)
{
    soldier("runner", 0);
    Match& m = start(0, "arenaescape");
    // None escaped out of none needed must not be taken for "enough have escaped", or the round
    // would end on the first tick.
    m.escapes_needed = 0; // the round reset built no zones
    run(1.0);
    EXPECT_EQ(m.state, Match::State::playing);
}

// [SECTION] Occupy

TEST_F(Objectives, ConsolesTakenByRedInTenSecondsAndFadingWithoutRed)
{
    soldier("red", 0);
    soldier("blue", 1);
    Match& m = start(9, "arenaoccupy");
    // Laid in map order, so objects[0] is the console at `first` and objects[1] the one at
    // `second`.
    lay_zones(object_console, true);
    ASSERT_EQ(m.objects.size(), 2u);
    const eng::Vec3 first{0, 0, -800}, second{0, 0, 800};

    input(0, first, false);
    run(5.0);
    // Ten seconds take a console, so 5 s give half.
    EXPECT_NEAR(m.objects[0].progress, 0.5, 0.02);
    EXPECT_EQ(m.objects[0].side, 0);
    input(1, first, false); // both there: no change
    run(1.0);
    EXPECT_NEAR(m.objects[0].progress, 0.5, 0.02);
    input(0, {500, 0, 0}, false);
    input(1, {500, 0, 0}, false);
    run(2.0); // nobody there: it fades at the same rate
    // Two seconds of fading at a tenth per second: 0.5 - 0.2 = 0.3.
    EXPECT_NEAR(m.objects[0].progress, 0.3, 0.02);

    input(0, first, false);
    // From 0.3 the missing 0.7 takes 7 s, and two ticks are added for rounding.
    run(7.1);
    ASSERT_EQ(seen[1].of(14).size(), 1u);
    EXPECT_EQ(seen[1].of(14)[0].player, id(0));
    EXPECT_EQ(m.objects[0].team, 0);
    EXPECT_EQ(m.players.at(links[0]).mode_counts[0], 1);
    // One console of two does not decide the round; red must hold both.
    EXPECT_EQ(m.state, Match::State::playing);

    input(0, second, false);
    run(10.1);
    ASSERT_EQ(seen[1].of(14).size(), 2u);
    ASSERT_EQ(seen[1].round_ends.size(), 1u);
    EXPECT_EQ(seen[1].round_ends[0].winner, 0);
}

TEST_F(Objectives, OccupyItemBroughtToAConsoleCountsAndWins)
{
    soldier("red", 0);
    Match& m = start(9, "arenaoccupy");
    lay_zones(object_console, true);
    lay_item();
    // Where the map's item lies; standing there for a tick picks it up.
    input(0, {0, 0, -600}, false);
    run(0.1);
    input(0, {0, 0, 800}, false);
    run(0.1);
    // Deliveries are counted in slot 1, apart from the consoles taken, which are counted in slot
    // 0.
    EXPECT_EQ(m.players.at(links[0]).mode_counts[1], 1);
    ASSERT_EQ(seen[0].of(8).size(), 1u);
    // A single delivery wins at once, without either console having been held for 10 s.
    ASSERT_EQ(seen[0].round_ends.size(), 1u);
    EXPECT_EQ(seen[0].round_ends[0].winner, 0);
}

// [SECTION] Horror modes

TEST_F(Objectives, HorrorHostsWaitForTwoHumansThenTurnAQuarter)
{
    soldier("a", 1);
    soldier("b", 1);
    soldier("c", 1);
    soldier("d", 1);
    soldier("e", 1);
    Match& m = start(6, "arena");
    m.mode_timer = t + 20;
    // Leaves one living candidate, one fewer than a draw needs.
    for (size_t i = 1; i < 5; ++i)
        m.players.at(links[i]).alive = 0;
    run(20.1);
    EXPECT_FALSE(m.hosts_turned);
    // The failed draw happened up to 0.1 s before t and put the next one 5 s after itself, hence
    // the wider tolerance.
    EXPECT_NEAR(m.mode_timer, t + 5, 0.11);
    run(5.0);
    EXPECT_FALSE(m.hosts_turned); // still one candidate: again 5 s later
    for (size_t i = 1; i < 5; ++i)
        m.players.at(links[i]).alive = 1;
    // Clears the sockets, so the spawns counted below come from the turning alone.
    forget_seen();
    run(5.0);
    ASSERT_TRUE(m.hosts_turned);
    ASSERT_EQ(seen[0].of(13).size(), 1u); // 5 candidates: max(1, 5 / 4) = 1
    // Which of the five is drawn is not fixed, so the test takes the host's id from the event.
    const MatchPlayer& host = m.players.at(uint32_t(seen[0].of(13)[0].player));
    EXPECT_EQ(host.role, role_host_zombie);
    EXPECT_EQ(host.team, 0);
    EXPECT_TRUE(host.alive);
    ASSERT_EQ(seen[0].spawns.size(), 1u); // spawned at once, where he stood
    EXPECT_EQ(seen[0].spawns[0].id, int32_t(host.id));
    // A long stretch after the draw, to show that it is not repeated.
    run(30.0);
    EXPECT_EQ(seen[0].of(13).size(), 1u);
}

TEST_F(Objectives, HorrorTwoCratesGiveTheirContentAndCloseForThirty)
{
    soldier("human", 1);
    soldier("other", 1);
    soldier("undead", 0);
    Match& m = start(10, "arena");
    m.players.at(links[2]).role = role_zombie;
    // Starting from 30 and 50 health: content 0 takes the user to 80 and leaves the other alone, 1
    // adds 30 to both, 2 doubles damage for 15 s, 3 triples it for 8 s. Contents 4 and 5 change
    // neither health nor damage.
    struct Case {
        uint16_t content;
        int32_t health, other_health;
        float boost;
        double boost_for;
    } cases[] = {
        {0, 80, 50, 1.0f, 0}, {1, 60, 80, 1.0f, 0}, {2, 30, 50, 2.0f, 15},
        {3, 30, 50, 3.0f, 8}, {4, 30, 50, 1.0f, 0}, {5, 30, 50, 1.0f, 0},
    };
    const eng::Vec3 at{-50, 0, 500};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Each pass starts with one fresh open crate; the one used before would stay closed for 30
        // s.
        m.objects.clear();
        ModeObject& crate = add_object(object_crate, 0, at, 120);
        crate.state = 1;
        crate.extra = c.content;
        // Put back before each case, so healing and boosts do not carry over. With a maximum of
        // 100, the highest result of 80 is not cut short.
        for (size_t i = 0; i < 2; ++i) {
            MatchPlayer& p = m.players.at(links[i]);
            p.health = i == 0 ? 30 : 50;
            p.max_health = 100;
            p.damage_boost = 1.0f;
            p.damage_boost_until = 0;
        }
        input(2, at, false); // the undead go first in id order but never use it
        input(1, {900, 0, 900}, false);
        input(0, at, false);
        forget_seen();
        // One tick is enough: a human who stands at an open crate uses it without pressing
        // anything.
        run(0.05);
        const MatchPlayer& p = m.players.at(links[0]);
        EXPECT_EQ(p.health, c.health);
        EXPECT_EQ(m.players.at(links[1]).health, c.other_health);
        EXPECT_EQ(p.damage_boost, c.boost);
        if (c.boost_for > 0) {
            EXPECT_NEAR(p.damage_boost_until, t + c.boost_for, 0.06);
        }
        ASSERT_EQ(seen[1].of(17).size(), 1u);
        EXPECT_EQ(seen[1].of(17)[0].player, id(0));
        EXPECT_EQ(seen[1].of(17)[0].index, c.content);
        EXPECT_EQ(m.objects[0].state, 0);
        EXPECT_NEAR(m.objects[0].timer, t + 30, 0.06);
    }
    // Closed for 30 s, then open with a new content drawn.
    run(29.0);
    EXPECT_EQ(m.objects[0].state, 0);
    // The human steps away, or he would use the crate again on the tick it opens.
    input(0, {900, 0, -900}, false);
    run(1.1);
    EXPECT_EQ(m.objects[0].state, 1);
    // Six contents, 0 to 5; which one is drawn is left open.
    EXPECT_LT(m.objects[0].extra, 6);
}

TEST_F(Objectives, HorrorTwoGirlRescuedAfterTwoSecondsHealsEveryHuman)
{
    soldier("rescuer", 1);
    soldier("human", 1);
    Match& m = start(10, "arena");
    const eng::Vec3 npc = m.map->npc_spawns.at(0);
    ModeObject& girl = add_object(object_girl, 0, npc, 150);
    m.players.at(links[0]).health = 10;
    m.players.at(links[1]).health = 20;
    input(0, npc, true);
    // The rescue takes 2 s of held use, so 1 s is half.
    run(1.0);
    EXPECT_NEAR(girl.progress, 0.5, 0.03);
    EXPECT_EQ(girl.holder, links[0]);
    run(1.05);
    ASSERT_EQ(seen[1].of(18).size(), 1u);
    EXPECT_EQ(m.players.at(links[0]).health, 100);
    EXPECT_EQ(m.players.at(links[1]).health, 100);
    EXPECT_EQ(m.players.at(links[0]).mode_counts[2], 1);
    // The press is used up, as after a plant: going on holding use does not start another rescue.
    EXPECT_EQ(m.players.at(links[0]).use_held_since, 0);
    EXPECT_EQ(m.find_object(object_girl, -1)->state, 2);
    // She is gone for 45 s and then back in state 0.
    run(45.1);
    EXPECT_EQ(m.find_object(object_girl, -1)->state, 0);
    EXPECT_EQ(m.find_object(object_girl, -1)->position, npc); // the one NPC point
}

TEST_F(Objectives, TheGirlStaysRescuedOnAMapWithoutNpcPoints)
{
    soldier("human", 1);
    Match& m = start(10, "arenabare");
    ModeObject& girl = add_object(object_girl, 0, {0, 0, 0}, 150);
    girl.state = 2;
    // Due after one second, so the 5 s run gives her return ample time to happen if it were
    // possible.
    girl.timer = t + 1;
    run(5.0);
    EXPECT_EQ(m.find_object(object_girl, -1)->state, 2);
}

TEST_F(Objectives, ClassChoiceEndsAtItsTime)
{
    soldier("undead", 0);
    Match& m = start(10, "arena");
    MatchPlayer& p = m.players.at(links[0]);
    p.choosing_class = 1;
    p.choose_until = t + 1;
    // Just before the limit of 1 s; the second run goes just past it.
    run(0.9);
    EXPECT_EQ(p.choosing_class, 1);
    run(0.2);
    EXPECT_EQ(p.choosing_class, 0);
}

// [SECTION] Pirate Mode

TEST_F(Objectives, StrongholdTurnsFromRedToBlueThroughNeutralAndScoresEveryThree)
{
    soldier("red", 0);
    soldier("blue", 1);
    Match& m = start(11, "arenapirate");
    const eng::Vec3 at{0, 0, 300};
    ModeObject& hold = add_object(object_stronghold, 0, at, 150);
    // Wholly red's at the start, so blue must first bring it down to neutral and then build it up
    // as its own.
    hold.team = 0;
    hold.progress = 1;
    // The 3 s scoring is counted from here, so the counts fall at 3, 6, 9 s and so on after t.
    m.mode_timer = t;
    input(0, {900, 0, 900}, false);
    input(1, at, false);
    run(3.05);
    EXPECT_EQ(m.red_score, 1); // still red's at the first count
    // Now at 8.05 s. Wearing red's hold down took 8 s, and the count at 6 s still found it red's,
    // which makes 2.
    run(5.0);
    EXPECT_EQ(m.objects[0].team, 2);
    EXPECT_EQ(m.objects[0].side, 1);
    EXPECT_EQ(m.red_score, 2);
    // Now at 16.15 s, after another 8 s to become blue's. The counts at 9, 12 and 15 s found it
    // neutral and gave nobody a point.
    run(8.1);
    EXPECT_EQ(m.objects[0].team, 1);
    ASSERT_EQ(seen[0].of(15).size(), 1u);
    EXPECT_EQ(seen[0].of(15)[0].side, 1);
    // The capture is announced for a side, with no player named; the soldier standing there still
    // gets his 3 points.
    EXPECT_EQ(seen[0].of(15)[0].player, 0);
    EXPECT_EQ(m.players.at(links[1]).pirate_points, 3);
    EXPECT_EQ(m.players.at(links[1]).mode_counts[0], 3);
    const uint16_t blue_before = m.blue_score;
    EXPECT_EQ(blue_before, 0);
    // Reaches 19.2 s, so it takes in the count at 18 s, the first one with the stronghold in
    // blue's hands.
    run(3.05);
    EXPECT_EQ(m.blue_score, 1);
    EXPECT_EQ(m.red_score, 2); // red scored at 3 and 6 s only

    // Neither side there: a neutral one fades over 24 s, an owned one stays.
    input(1, {900, 0, -900}, false);
    run(1.0);
    // Exactly 1: an owned stronghold does not fade when it is left empty.
    EXPECT_EQ(m.objects[0].progress, 1.0f);
    EXPECT_EQ(m.objects[0].side, 2);
}

TEST_F(Objectives, ANeutralStrongholdFadesOnlyWhenNobodyStandsThere)
{
    soldier("red", 0);
    soldier("blue", 1);
    Match& m = start(11, "arenapirate");
    const eng::Vec3 at{0, 0, 300};
    ModeObject& hold = add_object(object_stronghold, 0, at, 150);
    hold.progress = 0.5f;
    input(0, at, false);
    input(1, at, false);
    run(2.0); // contested
    // With both sides present nothing moves, not even the fading.
    EXPECT_EQ(m.objects[0].progress, 0.5f);
    input(0, {900, 0, 900}, false);
    input(1, {900, 0, 900}, false);
    run(6.0);
    // 6 s of a 24 s fade take off 0.25, from 0.5 down to 0.25.
    EXPECT_NEAR(m.objects[0].progress, 0.25, 0.01);
}

TEST_F(Objectives, SideScoresStopAt65535)
{
    soldier("red", 0);
    Match& m = start(11, "arenapirate");
    // Three red strongholds bring 3 points a count: 65534 + 3 would wrap to 1 in 16 bits, so the
    // score has to stop at the top.
    for (uint8_t i = 0; i < 3; ++i) {
        ModeObject& hold = add_object(object_stronghold, i, {900, 0, float(i) * 10}, 150);
        hold.team = 0;
        hold.progress = 1;
    }
    m.red_score = 65534;
    m.mode_timer = t;
    input(0, {-900, 0, -900}, false);
    run(3.05);
    EXPECT_EQ(m.red_score, 65535);
    // The next count starts from the full score and must leave it there.
    run(3.0);
    EXPECT_EQ(m.red_score, 65535);
}

TEST_F(Objectives, TreasureBoxWashesUpOpensForTenAndReturnsSixtyLater)
{
    soldier("red", 0);
    soldier("opener", 1);
    Match& m = start(11, "arenapirate");
    ModeObject& box = add_object(object_treasure, 0, {}, 150);
    // The box is away in state 0 and has no place of its own yet; when the timer passes, it washes
    // up at an NPC point.
    box.timer = t + 1;
    m.mode_timer = t;
    // Ten points for opening it would make 65540, so this also checks the cap.
    m.blue_score = 65530;
    run(1.05);
    ASSERT_EQ(seen[0].of(16).size(), 1u);
    const eng::Vec3 npc = m.map->npc_spawns.at(0);
    // The two events of kind 16 are told apart by index: 0 when the box washes up, 1 when it is
    // opened.
    EXPECT_EQ(seen[0].of(16)[0].index, 0);
    EXPECT_EQ(seen[0].of(16)[0].position, npc);
    EXPECT_EQ(m.objects[0].state, 1);

    // Let go halfway: back to washed up; then 3 s of use opens it.
    input(1, npc, true);
    // Half of the 3 s an opening takes; state 2 means that someone is at it.
    run(1.5);
    EXPECT_EQ(m.objects[0].state, 2);
    input(1, npc, false);
    run(0.05);
    EXPECT_EQ(m.objects[0].state, 1);
    EXPECT_EQ(m.objects[0].progress, 0.0f);
    input(1, npc, true);
    run(3.05);
    ASSERT_EQ(seen[0].of(16).size(), 2u);
    EXPECT_EQ(seen[0].of(16)[1].player, id(1));
    EXPECT_EQ(seen[0].of(16)[1].index, 1);
    EXPECT_EQ(m.blue_score, 65535);
    EXPECT_EQ(m.red_score, 0);
    // The opener's own 5 points are separate from what his side gets.
    EXPECT_EQ(m.players.at(links[1]).pirate_points, 5);
    EXPECT_EQ(m.players.at(links[1]).mode_counts[0], 5);
    EXPECT_EQ(m.players.at(links[1]).missions, 1);
    EXPECT_EQ(m.objects[0].state, 0);
    EXPECT_NEAR(m.objects[0].timer, t + 60, 0.06);
    // Still away at 59 s; the next run takes it to 60.1 s and the box is back.
    run(59.0);
    EXPECT_EQ(m.objects[0].state, 0);
    run(1.1);
    EXPECT_EQ(m.objects[0].state, 1);
}

TEST_F(Objectives, TreasureOpenerWhoDiesStopsTheOpeningOneWhoLeavesLeavesItToTheNext)
{
    for (bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "leaves" : "dies");
        soldier("opener", 1);
        soldier("next", 0);
        Match& m = start(11, "arenapirate");
        // Soldiers of the first pass stay in links, so this pass's two are the last ones.
        const size_t opener = links.size() - 2, next = links.size() - 1;
        const eng::Vec3 npc = m.map->npc_spawns.at(0);
        ModeObject& box = add_object(object_treasure, 0, npc, 150);
        box.state = 1;
        input(opener, npc, true);
        run(1.5);
        ASSERT_EQ(m.objects[0].state, 2);
        ASSERT_EQ(m.objects[0].holder, links[opener]);
        if (leaves)
            m.remove_player(links[opener], false);
        else
            m.players.at(links[opener]).alive = 0;
        run(0.1);
        // A dead opener is seen among the players and his opening is cancelled, holder included.
        // One who left the match is no longer there, so the box keeps his id and its state until
        // someone else takes over.
        EXPECT_EQ(m.objects[0].state, leaves ? 2 : 1);
        EXPECT_EQ(m.objects[0].holder, leaves ? links[opener] : 0u);
        input(next, npc, true);
        // A full 3 s, enough in both cases even if the next opener has to start from nothing.
        run(3.05);
        EXPECT_EQ(m.red_score, 10); // the next opener's side
        EXPECT_EQ(m.blue_score, 0);
    }
}

TEST_F(Objectives, NoTreasureOnAMapWithoutNpcPoints)
{
    soldier("red", 0);
    Match& m = start(11, "arenabare");
    ModeObject& box = add_object(object_treasure, 0, {}, 150);
    // Due at once, yet without an NPC point there is nowhere for the box to wash up.
    box.timer = t;
    run(2.0);
    EXPECT_EQ(m.objects[0].state, 0);
}

// [SECTION] Tags, boosts and the mode state's pace

TEST_F(Objectives, TagsAreCollectedOrExpireAndGo)
{
    soldier("collector", 0);
    Match& m = start(8, nullptr);
    ModeObject& a = add_object(object_tag, 0, {0, 0, 0}, 100);
    // Set before the second add_object(), which may move the list and leave `a` dangling.
    a.timer = t + 20;
    ModeObject& b = add_object(object_tag, 0, {900, 0, 900}, 100);
    b.timer = t + 1;
    // About 71 cm from the first tag, inside its 100, and far from the second.
    input(0, {50, 0, 50}, false);
    run(0.05);
    ASSERT_EQ(seen[0].of(21).size(), 1u);
    EXPECT_EQ(seen[0].of(21)[0].player, id(0));
    // The collected tag is gone from the list, so what remains is the far one.
    ASSERT_EQ(m.objects.size(), 1u);
    run(1.0);
    EXPECT_TRUE(m.objects.empty());
    // A tag that runs out is removed silently: the one event is still the collection.
    EXPECT_EQ(seen[0].of(21).size(), 1u);
}

TEST_F(Objectives, PassedBoostsAreClearedInEveryMode)
{
    soldier("p", 1);
    Match& m = start(1, nullptr);
    MatchPlayer& p = m.players.at(links[0]);
    // Pointers to members, so one loop can set and check all the end times that are put back to 0
    // once passed.
    double MatchPlayer::*const ends[] = {
        &MatchPlayer::speed_until,           &MatchPlayer::jump_until,
        &MatchPlayer::search_until,          &MatchPlayer::rage_until,
        &MatchPlayer::spawn_protected_until, &MatchPlayer::clear_sight_until};
    for (auto end : ends)
        p.*end = t + 0.5;
    p.damage_boost_until = t + 0.5;
    p.lifesteal_until = t + 0.5;
    run(0.4);
    for (auto end : ends)
        EXPECT_GT(p.*end, 0);
    // 0.6 s in all, past the 0.5 s ends.
    run(0.2);
    for (auto end : ends)
        EXPECT_EQ(p.*end, 0);
    EXPECT_GT(p.damage_boost_until, 0); // only compared with the clock
    EXPECT_GT(p.lifesteal_until, 0);
}

TEST_F(Objectives, ModeStateTenTimesASecondWhileThingsChangeElseOnce)
{
    soldier("p", 0);
    Match& m = start(1, nullptr);
    std::vector<double> sent;
    double last = m.mode_state_sent_at;
    // Ticks by itself in steps of 0.02 s, because the 0.05 s steps of run() are too coarse to
    // judge a pace of 0.1 s. A send is noticed by the change of mode_state_sent_at.
    auto watch = [&](double seconds, bool busy) {
        const double end = t + seconds;
        // The small margin keeps rounding in the summed steps from adding one tick too many.
        while (t < end - 1e-9) {
            // Marked again before every tick, to act as objects that never stop changing.
            if (busy) m.objects_dirty = 1;
            t += 0.02;
            server.clock = t;
            m.update(t);
            if (m.mode_state_sent_at != last) sent.push_back(last = m.mode_state_sent_at);
        }
    };
    watch(3.5, false);
    // One a second: at about 1, 2 and 3 s, with the fourth not yet due at 3.5 s.
    EXPECT_EQ(sent.size(), 3u);
    sent.clear();
    watch(1.0, true);
    // A send can slip by one step to 0.12 s apart, which still fits 8 into the second; the gaps
    // checked below are never under 0.1 s.
    EXPECT_GE(sent.size(), 8u);
    EXPECT_LE(sent.size(), 10u);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i] - sent[i - 1], 0.1 - 1e-9);
}

TEST_F(Objectives, AMapThatArrivesLateKeepsRolesAndSides)
{
    soldier("host", 1);
    soldier("human", 1);
    Match& m = start(6, nullptr);
    // With objects_built at 0 the next tick finds a map whose objects are still to be laid, as
    // when loading ends in the middle of a round.
    m.objects_built = 0;
    MatchPlayer& host = m.players.at(links[0]);
    host.role = role_host_zombie;
    host.team = 0;
    host.max_health = 1500;
    host.horror_class = 3;
    // Given only after the roles are set, so a full round reset on arrival would show up as lost
    // values.
    m.map = arena_map("arena");
    run(0.05);
    EXPECT_EQ(host.role, role_host_zombie);
    EXPECT_EQ(host.team, 0);
    EXPECT_EQ(host.max_health, 1500);
    EXPECT_EQ(host.horror_class, 3);
    EXPECT_EQ(m.players.at(links[1]).team, 1);
}

// [SECTION] Blast and horror items

TEST_F(Objectives, BlastHitsOnlyLivingEnemiesInReach)
{
    soldier("attacker", 0);
    soldier("enemy", 1);
    soldier("mate", 0);
    soldier("far", 1);
    soldier("dead", 1);
    Match& m = start(0, "arena");
    // Places are written directly, since blast() is called without a tick. From the centre at z =
    // 400 the enemy is 100 cm away and the far one 1600, past the reach of 1500; the mate and the
    // dead man are right on it.
    m.players.at(links[1]).position = {0, 0, 500};
    m.players.at(links[2]).position = {0, 0, 400};
    m.players.at(links[3]).position = {0, 0, 2000};
    m.players.at(links[4]).position = {0, 0, 400};
    m.players.at(links[4]).alive = 0;
    m.blast(m.players.at(links[0]), {0, 0, 400}, 200, tln::no_weapon, 1500, t);
    // No run() here, so the sockets have to be read by hand.
    read_all();
    ASSERT_EQ(seen[0].damage.size(), 1u);
    EXPECT_EQ(seen[0].damage[0].victim, id(1));
    EXPECT_EQ(seen[0].damage[0].zone, cause_blast);
}

TEST(BlastAmount, FallsOffToAFifthAndHalvesBehindCover)
{
    // Held for the whole test, because the cases pass a plain pointer to its world.
    const std::shared_ptr<const ServerMap> map = arena_map("arena");
    ASSERT_TRUE(map);
    // The amount falls in a straight line, 200 * (1 - distance / 1500), but not below a fifth: at
    // 1400 cm the line gives 13 and the floor 40. In the wall case the distance is 410 cm, which
    // gives 145.3, and the cover halves it. A negative amount stands for "out of reach".
    struct Case {
        eng::Vec3 centre, body;
        bool world;
        float amount;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, 200},             // at the centre
        {{0, 0, 0}, {0, 90, 0}, false, 188},            // a soldier on the bomb
        {{0, 0, 0}, {750, 0, 0}, false, 100},           // halfway
        {{0, 0, 0}, {1200, 0, 0}, false, 40},           // the floor
        {{0, 0, 0}, {1400, 0, 0}, false, 40},           // still the floor
        {{0, 0, 0}, {1501, 0, 0}, false, -1},           // out of reach
        {{-200, 0, 0}, {200, 90, 0}, true, 72.7f},      // behind the solid wall: 145.3 / 2
        {{-200, 0, 700}, {200, 90, 700}, true, 145.3f}, // in the open
    };
    for (const Case& c : cases) {
        // Without a world there is nothing to take cover behind, so the first cases test distance
        // alone.
        const float got =
            blast_amount(c.centre, c.body, 200, 1500, c.world ? &map->world : nullptr);
        if (c.amount < 0)
            EXPECT_LT(got, 0);
        else
            EXPECT_NEAR(got, c.amount, 0.5f) << c.body.x << " " << c.body.z;
    }
}

TEST_F(Objectives, HorrorItemsComeFromTheAccountsStock)
{
    soldier("owner", 1);
    soldier("watcher", 1);
    Match& m = start(6, nullptr);
    // The first soldier's account; the stock is changed here and read back after each attempt.
    Account& a = accounts[0];
    a.horror[0] = 2;
    a.horror[3] = 0;
    MatchPlayer& p = m.players.at(links[0]);
    EXPECT_TRUE(m.consume_horror_item(p, 0));
    EXPECT_EQ(a.horror[0], 1);
    EXPECT_EQ(p.horror_used[0], 1);
    EXPECT_FALSE(m.consume_horror_item(p, 3)); // none owned
    // An index past the known items is refused without touching the stock.
    EXPECT_FALSE(m.consume_horror_item(p, 7)); // no such item
    EXPECT_EQ(p.horror_used[3], 0);
    read_all();
    // Three attempts, one message: the refused ones are not announced.
    ASSERT_EQ(seen[1].items.size(), 1u);
    EXPECT_EQ(seen[1].items[0], (tln::proto::HorrorItemUsed{id(0), 0, 1}));

    // Nor for a bot, nor for a player whose peer has no account.
    p.brain = std::make_shared<BotBrain>();
    EXPECT_FALSE(m.consume_horror_item(p, 0));
    // No longer a bot, so the next refusal can come only from the missing account.
    p.brain = nullptr;
    server.peers.at(links[0]).account = nullptr;
    EXPECT_FALSE(m.consume_horror_item(p, 0));
    // One is still in stock, so the last refusals were not for want of the item.
    EXPECT_EQ(a.horror[0], 1);
}

// [SECTION] Rules without a match

TEST(ObjectiveRules, ReachPresencePaceAndCaps)
{
    // Sideways and vertical distance are measured apart and both limits are inclusive: this point
    // is 250 away in a straight line, yet in reach at exactly 150 and 200.
    EXPECT_TRUE(within_reach({0, 0, 0}, {150, 200, 0}, 150, 200));
    EXPECT_FALSE(within_reach({0, 0, 0}, {150.1f, 0, 0}, 150, 200));
    EXPECT_FALSE(within_reach({0, 0, 0}, {0, 200.5f, 0}, 150, 200));
    // The arguments are the numbers of reds and blues; 2 comes back both when the place is
    // contested and when it is empty.
    EXPECT_EQ(stronghold_presence(2, 0), 0);
    EXPECT_EQ(stronghold_presence(0, 1), 1);
    EXPECT_EQ(stronghold_presence(1, 1), 2);
    EXPECT_EQ(stronghold_presence(0, 0), 2);
    // The flag says whether things are changing, and the number is the seconds since the last
    // send: due from 0.1 s when busy, from 1 s when not.
    EXPECT_TRUE(mode_state_due(true, 0.1));
    EXPECT_FALSE(mode_state_due(true, 0.09));
    EXPECT_FALSE(mode_state_due(false, 0.99));
    EXPECT_TRUE(mode_state_due(false, 1.0));
    EXPECT_EQ(add_capped(65530, 10), 65535);
    // In 32 bits this sum would wrap round to 65534 and slip under the cap, so the addition has to
    // allow for the largest amount too.
    EXPECT_EQ(add_capped(65535, 0xFFFFFFFFu), 65535);
    EXPECT_EQ(add_capped(1, 2), 3);
}

} // namespace
} // namespace tlns
