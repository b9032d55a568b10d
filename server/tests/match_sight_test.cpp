// Sight inside the match on the test arena: the sight memory a snapshot
// tick refreshes, who may know where whom is, what each viewer's snapshot
// shows of his enemies, and the match that waits for its map.
//
// The arena (server/tests/arena_fixture.h): a solid wall at x -10..10,
// z -300..300, 300 high; a glass wall at z = 600, x -300..300.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/net/client.h"
#include "game/proto/match_world.h"
#include "game/rules/weapons.h"
#include "server/tests/test_options.h"
#include "server/maps/cache.h"
#include "server/match/shots.h"
#include "server/tests/arena_fixture.h"
#include "server/tests/match_fixture.h"
#include "server/tests/shot_rig.h"

namespace tlns {
namespace {

using namespace tln::proto;

// Builds the folder on the first call and hands out the same path afterwards. The three statics
// are initialised top to bottom, so the folder exists before the arena is written into it. The
// result of the write is kept, so a failed write is reported again in whichever caller asks next.
// The reference stays valid until the program ends.
const std::string& arena_folder()
{
    static test::TempFolder folder;
    static const bool written = test::write_arena_folder(folder.path());
    static const std::string path = folder.path();
    EXPECT_TRUE(written);
    return path;
}

// One arena for the whole binary, built by the map cache as a match gets it.
std::shared_ptr<const ServerMap> arena()
{
    // The statics run in this order once per binary: the cache, its folder, then the map, because
    // the lookup needs the folder set first. A null map would be kept too, so the check below
    // fails for later callers as well.
    static MapCache cache;
    static const bool set = cache.set_folder(arena_folder());
    static const std::shared_ptr<const ServerMap> map = cache.get_blocking("arena");
    EXPECT_TRUE(set);
    EXPECT_TRUE(map);
    return map;
}

// [SECTION] Sight memory and who sees whom

struct Soldier {
    // The cases fill these fields by position, so their order is part of every row. A row that
    // gives only a place means a living, loaded soldier of team 0 without a role.
    eng::Vec3 at;
    uint8_t team = 0;
    bool alive = true;
    uint8_t role = role_none;
    // The default of 10 s lies far beyond the 1.4 and 1.6 s that the firing rows compare, so a
    // soldier counts as silent unless his row says otherwise.
    double fired_ago = 10; // seconds before the sight tick
    bool loaded = true;
};

// One viewer, one target and the answer expected with the arena loaded. The answer without a map
// is not part of the row, since it is true for every case.
struct SightCase {
    const char* what;
    uint8_t mode;
    Soldier viewer, target;
    bool sees;
};

// Far enough above zero that a shot 10 s earlier still has a positive time, 190, and a deadline
// one second on, 201, cannot be mistaken for an unset field.
constexpr double tick_at = 200.0;

// Builds a new match for each call, so no sight memory leaks from one case into the next. It runs
// one sight tick and asks at the same instant; a true answer may come from what the tick stored or
// from a rule that needs no memory.
bool sees_after_one_tick(const SightCase& c, bool with_map)
{
    test::MatchRig rig(c.mode);
    if (with_map) rig.match->map = arena();
    // The returned reference to the viewer is held while the target is added, so adding a soldier
    // must not move those already in the match.
    auto place = [&](uint32_t id, const Soldier& s) -> MatchPlayer& {
        MatchPlayer& p = rig.add(id, s.team);
        p.position = s.at;
        p.alive = s.alive;
        p.loaded = s.loaded;
        p.role = s.role;
        // With the tick at 200, a shot 1.4 s ago is stamped 198.6 and one 1.6 s ago 198.4, so the
        // moment at which firing stops giving a soldier away lies between the two.
        p.fired_last_at = tick_at - s.fired_ago;
        return p;
    };
    MatchPlayer& viewer = place(11, c.viewer);
    MatchPlayer& target = place(12, c.target);
    // The search runs to 205, so it is active at the tick. Only the viewer is given one: in the
    // last row the zombie is the target, and the human gains nothing from it.
    if (c.viewer.role == role_zombie) viewer.search_until = tick_at + 5;
    rig.match->update_sight(tick_at);
    return rig.match->sees(viewer, target, tick_at);
}

TEST(MatchSight, WhoSeesWhomAfterASightTickOnTheArena)
{
    // Stops here if the arena could not be built. With a null map everyone sees everyone, and the
    // rows that expect true would pass without testing the walls.
    ASSERT_TRUE(arena());
    // Team Deathmatch unless the case says; red viewer, blue target.
    const SightCase cases[] = {
        {"599 cm behind the wall", 1, {{-300, 0, 0}}, {{299, 0, 0}, 1}, true},
        {"601 cm behind the wall", 1, {{-300, 0, 0}}, {{301, 0, 0}, 1}, false},
        {"601 cm behind the wall, fired 1.4 s ago", 1, {{-300, 0, 0}},
         {{301, 0, 0}, 1, true, role_none, 1.4}, true},
        {"601 cm behind the wall, fired 1.6 s ago", 1, {{-300, 0, 0}},
         {{301, 0, 0}, 1, true, role_none, 1.6}, false},
        {"2999 cm behind the wall, just fired", 1, {{-30, 0, 0}},
         {{2969, 0, 0}, 1, true, role_none, 0}, true},
        {"3001 cm behind the wall, just fired", 1, {{-30, 0, 0}},
         {{2971, 0, 0}, 1, true, role_none, 0}, false},
        {"1400 cm behind the wall", 1, {{-700, 0, 0}}, {{700, 0, 0}, 1}, false},
        {"past the wall's end", 1, {{-700, 0, 500}}, {{700, 0, 500}, 1}, true},
        {"through the glass", 1, {{0, 0, 300}}, {{0, 0, 950}, 1}, true},
        {"a teammate behind the wall", 1, {{-700, 0, 0}}, {{700, 0, 0}, 0}, true},
        {"an observer sees all", 1, {{-700, 0, 0}, 3}, {{700, 0, 0}, 1}, true},
        {"a dead target", 1, {{-700, 0, 0}}, {{700, 0, 0}, 1, false}, true},
        {"a viewer still loading", 1, {{-700, 0, 500}, 0, true, role_none, 10, false},
         {{700, 0, 500}, 1}, false},
        {"Single Battle: another soldier behind the wall", 2, {{-700, 0, 0}, 2},
         {{700, 0, 0}, 2}, false},
        {"Single Battle: another soldier in the open", 2, {{-700, 0, 500}, 2},
         {{700, 0, 500}, 2}, true},
        {"Captain Mode: a captain behind the wall", 5, {{-700, 0, 0}},
         {{700, 0, 0}, 1, true, role_captain}, true},
        {"Captain Mode: a soldier behind the wall", 5, {{-700, 0, 0}}, {{700, 0, 0}, 1}, false},
        {"Horror: a searching zombie knows of a human behind the wall", 6,
         {{-700, 0, 0}, 0, true, role_zombie}, {{700, 0, 0}, 1}, true},
        {"Horror: a human knows nothing of a zombie behind the wall", 6, {{-700, 0, 0}, 1},
         {{700, 0, 0}, 0, true, role_zombie}, false},
    };
    // The distances bracket the limits: -300 to 299 is 599 cm and to 301 is 601, around 600; -30
    // to 2969 is 2999 cm and to 2971 is 3001, around 3000 for one who just fired. The glass row
    // spans 650 cm, so nearness cannot explain its answer.
    for (const SightCase& c : cases) {
        EXPECT_EQ(sees_after_one_tick(c, true), c.sees) << c.what;
        // Without a map even the rows that expect false must turn true, the viewer who is still
        // loading included.
        EXPECT_TRUE(sees_after_one_tick(c, false)) << c.what << ", without a map";
    }
}

// The match's sight test looks from the viewer's eye for his stance to the
// target's body for his: over the 300 cm top of the wall, a standing eye or
// head clears it where a crouched one does not.
TEST(MatchSight, LineOfSightTakesEachSoldiersStance)
{
    // Standing is written as 0 in the rows, so a crouching soldier differs from a standing one by
    // both of these bits.
    constexpr uint16_t crouched = tln::stance_crouched | tln::stance_on_ground;
    // Every row sets the place and stance of both soldiers, because the loop reuses the same two
    // and nothing may carry over.
    struct Case {
        const char* what;
        eng::Vec3 viewer;
        uint16_t viewer_stance;
        eng::Vec3 target;
        uint16_t target_stance;
        bool visible;
    };
    // The rows come in pairs that differ in one stance alone. Feet at 150 put a standing eye, 164
    // cm up as in the shots further down, at 314, just over the wall's 300; crouching has to bring
    // it below the top.
    const Case cases[] = {
        {"a raised viewer standing sees over the wall", {-30, 150, 0}, 0, {700, 0, 0}, 0, true},
        {"a raised viewer crouched does not", {-30, 150, 0}, crouched, {700, 0, 0}, 0, false},
        {"a raised target's head shows over the wall", {-700, 0, 0}, 0, {30, 150, 0}, 0, true},
        {"a raised target crouched does not", {-700, 0, 0}, 0, {30, 150, 0}, crouched, false},
    };
    test::MatchRig rig(1);
    rig.match->map = arena();
    MatchPlayer& viewer = rig.add(11, 0);
    MatchPlayer& target = rig.add(12, 1);
    // Asks for the line itself and never runs a sight tick, so neither the memory nor the 600 cm
    // rule can turn a blocked line into a seen one.
    for (const Case& c : cases) {
        viewer.position = c.viewer;
        viewer.input_flags = c.viewer_stance;
        target.position = c.target;
        target.input_flags = c.target_stance;
        const SightResult r = rig.match->line_of_sight(viewer, target, tick_at);
        EXPECT_EQ(r.visible, c.visible) << c.what;
    }
    // At z = 500 the line passes the end of the wall at z = 300. The soldiers differ only in x, so
    // the distance is exactly 700 + 700 = 1400.
    viewer.position = {-700, 0, 500};
    target.position = {700, 0, 500};
    EXPECT_FLOAT_EQ(rig.match->line_of_sight(viewer, target, tick_at).distance, 1400);
    // Only this match lets go of the map; the shared arena stays alive for the other tests. With
    // the wall straight between the two, the line must now count as clear.
    rig.match->map.reset();
    viewer.position = {-700, 0, 0};
    target.position = {700, 0, 0};
    EXPECT_TRUE(rig.match->line_of_sight(viewer, target, tick_at).visible);
}

// Follows one memory entry through two ticks. The tick at 200 stores 201; the tick at 200.5 finds
// the line blocked and must neither extend nor drop the entry, so the target stays known until 201
// and not at 201 itself.
TEST(MatchSight, ASoldierWhoStepsBehindCoverStaysKnownForASecond)
{
    test::MatchRig rig(1);
    rig.match->map = arena();
    MatchPlayer& viewer = rig.add(11, 0);
    MatchPlayer& target = rig.add(12, 1);
    // A missing entry reads as -1, which no deadline in the test can equal, so an erased entry
    // shows up as a plain wrong number.
    auto seen_until = [](const MatchPlayer& p, uint32_t id) {
        const auto it = p.sight.find(id);
        return it == p.sight.end() ? -1.0 : it->second;
    };
    viewer.position = {-700, 0, 500};
    target.position = {700, 0, 500}; // past the wall's end
    rig.match->update_sight(tick_at);
    EXPECT_DOUBLE_EQ(seen_until(viewer, target.id), tick_at + 1);
    EXPECT_DOUBLE_EQ(seen_until(target, viewer.id), tick_at + 1);

    // Only z changes, so the two remain 1400 cm apart. That is beyond the 600 cm at which a wall
    // would not matter, and leaves the stored deadline as the one reason he is still seen.
    target.position = {700, 0, 0}; // behind it
    rig.match->update_sight(tick_at + 0.5);
    EXPECT_DOUBLE_EQ(seen_until(viewer, target.id), tick_at + 1); // not refreshed, not erased
    EXPECT_TRUE(rig.match->sees(viewer, target, tick_at + 0.99));
    EXPECT_FALSE(rig.match->sees(viewer, target, tick_at + 1.0));
}

// A dead viewer has no memory of his own, so the answer is put together from his teammates'
// memories when it is asked. A teammate counts only while he is alive and has not left.
TEST(MatchSight, ADeadViewerSeesWhatHisLivingTeammatesSee)
{
    struct Case {
        const char* what;
        uint8_t mode;
        bool mate_sees, mate_alive, mate_left;
        bool sees;
    };
    const Case cases[] = {
        {"Team Deathmatch, a living teammate sees him", 1, true, true, false, true},
        {"Team Deathmatch, nobody of his team sees him", 1, false, true, false, false},
        {"Team Deathmatch, the one who saw him died", 1, true, false, false, false},
        {"Team Deathmatch, the one who saw him left", 1, true, true, true, false},
        {"Single Battle, the dead see everyone", 2, false, true, false, true},
    };
    for (const Case& c : cases) {
        test::MatchRig rig(c.mode);
        rig.match->map = arena();
        // In Single Battle all three carry team 2. Equal numbers do not make them teammates there,
        // as the rows of the first test show; the dead see everyone by a rule of that mode.
        const uint8_t team = c.mode == 2 ? 2 : 0;
        MatchPlayer& dead = rig.add(11, team);
        MatchPlayer& mate = rig.add(12, team);
        MatchPlayer& enemy = rig.add(13, c.mode == 2 ? 2 : 1);
        dead.alive = 0;
        dead.position = {700, 0, 500}; // beside the enemy: a corpse's place does not count
        enemy.position = {700, 0, 0};
        // From z = 900 to z = 0 along x = 700 nothing stands between the two, and 900 cm is too
        // far for nearness to count. The other place is 1400 cm away behind the wall.
        mate.position = c.mate_sees ? eng::Vec3{700, 0, 900} : eng::Vec3{-700, 0, 0};
        // The tick runs while the teammate is alive and present, and his flags change only
        // afterwards. His memory therefore still holds the enemy, and it is the question that must
        // ignore it.
        rig.match->update_sight(tick_at);
        mate.alive = c.mate_alive;
        mate.left = c.mate_left;
        // His body lies 500 cm from the enemy in the open, where a living soldier would get an
        // entry, so an empty memory shows that the tick passes over dead viewers.
        EXPECT_TRUE(dead.sight.empty()) << c.what;
        EXPECT_EQ(rig.match->sees(dead, enemy, tick_at), c.sees) << c.what;
    }
}

// Without a map the tick stores nothing, yet the soldiers see each other. An empty memory
// therefore means unseen only when the match has a map.
TEST(MatchSight, WithoutAMapNothingIsRemembered)
{
    test::MatchRig rig(1);
    MatchPlayer& viewer = rig.add(11, 0);
    MatchPlayer& target = rig.add(12, 1);
    viewer.position = {-700, 0, 500};
    target.position = {700, 0, 500};
    rig.match->update_sight(tick_at);
    EXPECT_TRUE(viewer.sight.empty());
    EXPECT_TRUE(rig.match->sees(viewer, target, tick_at));
}

// [SECTION] Snapshots on the arena, over loopback

// A started server recording its match, whose one viewer is a real client
// on loopback; the other soldiers are put in by hand and have no link.
class ArenaSnapshots : public ::testing::Test {
protected:
    // The server starts first because the match and its recording both work through it. The match
    // is put straight into play, without the loading stage, and the recording is open before the
    // first snapshot so that the snapshot lands in it.
    void SetUp() override
    {
        ServerOptions o = test::test_server_options(dir);
        std::string error;
        ASSERT_TRUE(server.start(o, &error)) << error;
        room.settings.mode = 1;
        match = std::make_unique<Match>(server, room, "arena");
        match->state = Match::State::playing;
        tln::RecordingHeader header;
        header.version = 24;
        header.match_id = match->id;
        recording_path = dir / "arena.replay";
        match->recording.open(&server.disk, match->id, recording_path, header);
        match->recording.begin();
        ASSERT_TRUE(match->recording.is_open());
        match->recording_started_at = server.clock;
        match->last_flush_at = server.clock;
    }
    // The match goes before the server shuts down, since it was built on that server and its
    // recording writes through the server's disk queue.
    void TearDown() override
    {
        match.reset();
        server.shut_down();
    }
    // Writes the record straight into the match, as a join would not be possible for a soldier
    // without a link. The health differs from 100 for the others, so a real value can be told from
    // a masked one.
    MatchPlayer& soldier(uint32_t id, uint8_t team, eng::Vec3 at, int32_t health)
    {
        MatchPlayer& p = match->players[id];
        p.id = id;
        p.team = team;
        p.loaded = 1;
        p.alive = 1;
        p.health = health;
        p.position = at;
        p.owned_loadout = tln::Loadout::unpack(tln::default_loadout());
        p.loadout = p.owned_loadout;
        return p;
    }
    // Connects the client and pumps until the server lists a peer, then uses the link number as
    // the soldier's id, which is how his snapshots find the connection. The checks are EXPECTs
    // because an ASSERT cannot be used in a function that returns a value.
    MatchPlayer& viewer(uint8_t team, eng::Vec3 at)
    {
        EXPECT_TRUE(client.connect({0x7F000001, server.host.socket.local_port},
                                   tln::proto::protocol_version, eng::now()));
        uint32_t id = 0;
        for (int i = 0; i < 500 && id == 0; ++i) {
            pump();
            for (auto& [link, peer] : server.host.peers)
                id = link;
        }
        EXPECT_NE(id, 0u);
        return soldier(id, team, at, 100);
    }
    // One exchange in both directions: the server sends, the packets get 2 ms to arrive, then each
    // end reads. What the server received is dropped before the list is reused for the client. The
    // client's replies leave last and are read in the next round.
    void pump()
    {
        server.host.flush(eng::now());
        eng::sleep_for(0.002);
        std::vector<eng::net::Event> events;
        server.host.poll(events, eng::now());
        events.clear();
        client.poll(events, eng::now());
        client.flush(eng::now());
        for (eng::net::Event& e : events)
            if (e.kind == eng::net::Event::kMessage) inbox.push_back(std::move(e.bytes));
    }
    // The one snapshot the viewer got, by row id.
    std::map<int32_t, SoldierState> received()
    {
        std::map<int32_t, SoldierState> rows;
        for (int i = 0; i < 15; ++i)
            pump();
        // Rows are merged by id, so a second snapshot would silently overwrite the first. The
        // count makes sure that the rows returned are those of a single one.
        size_t snapshots = 0;
        for (const eng::net::Bytes& b : inbox) {
            Snapshot s;
            if (b.empty() || b[0] != uint8_t(Msg::Snapshot)) continue;
            ++snapshots;
            EXPECT_TRUE(decode_snapshot(b, s));
            for (const SoldierState& row : s.soldiers)
                rows[row.id] = row;
        }
        EXPECT_EQ(snapshots, 1u);
        return rows;
    }
    std::map<int32_t, SoldierState> recorded()
    {
        // Closing the recording and then letting the disk queue finish puts everything in the file
        // before it is read back. No further snapshot can be recorded after this call.
        match->recording.close();
        server.disk.finish();
        const std::vector<tln::RecordingEntry> entries = test::read_recording(recording_path);
        std::map<int32_t, SoldierState> rows;
        for (const tln::RecordingEntry& e : entries) {
            Snapshot s;
            if (e.message.empty() || e.message[0] != uint8_t(Msg::Snapshot)) continue;
            EXPECT_TRUE(decode_snapshot(e.message, s));
            for (const SoldierState& row : s.soldiers)
                rows[row.id] = row;
        }
        return rows;
    }

    // Declared first and so destroyed last: the server and the match, which keep their files in
    // this folder, are gone before it is.
    test::TempFolder dir;
    Server server;
    Room room;
    std::unique_ptr<Match> match;
    std::string recording_path;
    eng::net::Client client;
    std::vector<eng::net::Bytes> inbox;
};

TEST_F(ArenaSnapshots, AnEnemyBehindTheWallIsHiddenOneBehindGlassShowsAndTheRecordingKeepsBoth)
{
    match->map = arena();
    const MatchPlayer& me = viewer(0, {-300, 0, 200});
    const MatchPlayer& walled = soldier(0x10, 1, {700, 0, 0}, 64);  // behind the solid wall
    const MatchPlayer& glassed = soldier(0x11, 1, {-200, 0, 1000}, 52); // behind the glass
    const MatchPlayer& mate = soldier(0x12, 0, {700, 0, 100}, 37);  // behind the wall too
    // No sight tick is run by hand, so this call has to refresh the memory itself before it
    // decides who is hidden. The glassed enemy is about 806 cm away, so he shows through the glass
    // and not by nearness.
    match->send_snapshots(server.clock);

    const auto rows = received();
    ASSERT_EQ(rows.size(), 4u);
    // A hidden enemy keeps his row, so the viewer still knows that he exists and lives, but place,
    // speed and weapon are blanked and his health reads 100 instead of 64.
    const SoldierState& hidden = rows.at(int32_t(walled.id));
    EXPECT_EQ(hidden.state, soldier_hidden | soldier_alive);
    EXPECT_EQ(hidden.position, eng::Vec3{});
    EXPECT_EQ(hidden.velocity, eng::Vec3{});
    EXPECT_EQ(hidden.weapon, -1);
    EXPECT_EQ(hidden.health, 100);
    const SoldierState& shown = rows.at(int32_t(glassed.id));
    EXPECT_EQ(shown.state, soldier_alive);
    EXPECT_EQ(shown.position, glassed.position);
    EXPECT_EQ(shown.weapon, int16_t(glassed.loadout.weapons[0]));
    EXPECT_EQ(shown.health, 100); // never his real health
    EXPECT_EQ(rows.at(int32_t(mate.id)).position, mate.position);
    EXPECT_EQ(rows.at(int32_t(mate.id)).health, 37);
    EXPECT_EQ(rows.at(int32_t(me.id)).position, me.position);

    // The recording is written from the real records, not from what one viewer may know: the
    // walled enemy has his true place and 64 health in it.
    const auto kept = recorded();
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.at(int32_t(walled.id)).position, walled.position);
    EXPECT_EQ(kept.at(int32_t(walled.id)).health, 64);
    EXPECT_EQ(kept.at(int32_t(walled.id)).state, soldier_alive);
    EXPECT_EQ(kept.at(int32_t(glassed.id)).health, 52);
}

// Without a map nothing is masked, not even health: the enemy's row carries 64, where a visible
// enemy on the arena shows 100.
TEST_F(ArenaSnapshots, WithoutAMapTheViewerGetsEveryRealRow)
{
    viewer(0, {-300, 0, 200});
    const MatchPlayer& walled = soldier(0x10, 1, {700, 0, 0}, 64);
    match->send_snapshots(server.clock);
    const auto rows = received();
    EXPECT_EQ(rows.at(int32_t(walled.id)).position, walled.position);
    EXPECT_EQ(rows.at(int32_t(walled.id)).health, 64);
}

// [SECTION] Shots on the arena

const tln::WeaponInfo& weapon(const char* code)
{
    // An unknown code fails the test but still returns a reference, to an empty entry that lives
    // as long as the program, so the caller does not dereference null.
    const tln::WeaponInfo* w = tln::weapon_by_code(code);
    EXPECT_NE(w, nullptr) << code;
    static const tln::WeaponInfo none;
    return w ? *w : none;
}

float distance(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

constexpr double shots_at = 500.0;

// Team Deathmatch on the arena: the shooter is soldier 0; the sight memory
// is refreshed at each shot's time, as the snapshot tick does.
class ArenaShots : public test::ShotRig {
protected:
    // The order of the list gives the numbers used by player(i), the shooter being 0. The map and
    // the health are set after play, which creates the match. A health of 1000 lets a soldier take
    // hits without dying and changing who sees whom.
    void shooters(const std::vector<std::pair<const char*, uint8_t>>& soldiers)
    {
        for (const auto& [name, team] : soldiers)
            soldier(name, team);
        play(1, shots_at);
        match().map = arena();
        for (auto& [id, p] : match().players)
            p.health = 1000;
    }
    // A Shoot from the shooter's eye towards `to`, with its claimed hits.
    void fire(const tln::WeaponInfo& w, eng::Vec3 to, std::vector<tln::proto::ShotHit> hits,
              double now)
    {
        const MatchPlayer& me = player(0);
        tln::proto::Shoot s;
        s.weapon = int16_t(w.id);
        s.origin = {me.position.x, me.position.y + 164, me.position.z};
        s.direction = {1, 0, 0};
        s.end = to;
        s.hits = std::move(hits);
        // Sight is refreshed at the shot's own time before the message goes in, because a seen
        // target and an unseen one are judged differently.
        match().update_sight(now);
        send(0, tln::proto::encode_shoot(s), now);
    }
    // 0.6 x 178 is 106.8 cm above the feet. The aim and the claimed point both come from here, so
    // they agree with each other.
    static eng::Vec3 chest(const MatchPlayer& p)
    {
        return {p.position.x, p.position.y + 0.6f * 178, p.position.z};
    }
    // Claims zone 2, the same zone the expected damage is worked out with, and the wall thickness
    // the client says the shot went through.
    static tln::proto::ShotHit claim(const MatchPlayer& target, uint8_t wall)
    {
        tln::proto::ShotHit h;
        h.target = int32_t(target.id);
        h.zone = 2;
        h.point = chest(target);
        h.wall = wall;
        return h;
    }
};

TEST_F(ArenaShots, ShotFxGoesToThoseWhoSeeTheShooterOrStandWithin3000cm)
{
    shooters({{"shooter", 1},
              {"far mate", 1},
              {"behind the wall", 0},
              {"far behind the wall", 0},
              {"far in the open", 0},
              {"dead, far behind the wall", 0}});
    player(0).position = {700, 0, 0};
    player(1).position = {700, 0, -4000}; // a teammate: always seen
    player(2).position = {-700, 0, 0};    // 1400 cm, unseen
    player(3).position = {-2500, 0, 0};   // 3200 cm, unseen
    player(4).position = {700, 0, 3800};  // 3800 cm, seen along x = 700
    player(5).position = {-2500, 0, 100}; // dead: sees through his teammates' eyes
    player(5).alive = 0;
    // Who gets it is settled at the shot; it leaves with the next snapshot.
    auto got_shot_fx = [&](double snapshot_at) {
        match().send_snapshots(snapshot_at);
        std::vector<bool> out;
        for (size_t i = 0; i < links.size(); ++i)
            out.push_back(!of(inbox(i), tln::proto::Msg::ShotFx).empty());
        return out;
    };
    fire(weapon("m4a1"), {700, 164, -1000}, {}, shots_at + 1);
    EXPECT_EQ(got_shot_fx(shots_at + 1), (std::vector<bool>{false, true, true, false, true, true}));

    // Once the one who saw him is behind the wall too and his sight memory
    // has run out, the far and the dead get nothing.
    player(4).position = {-2500, 0, -100};
    // Soldier 4's memory was last refreshed at +1 and ran out at +2, so at +3 neither he nor the
    // dead man who relies on him knows the shooter. Soldier 2 still gets the effect at 1400 cm.
    fire(weapon("m4a1"), {700, 164, -1000}, {}, shots_at + 3);
    EXPECT_EQ(got_shot_fx(shots_at + 3), (std::vector<bool>{false, true, true, false, false, false}));
}

TEST_F(ArenaShots, HitsThroughTheArenasWallsAreJudgedByTheirThickness)
{
    shooters({{"shooter", 0}, {"target", 1}});
    const tln::WeaponInfo& rifle = weapon("m4a1"); // power 40
    ASSERT_EQ(tln::penetration_limit(rifle), 40);
    struct Case {
        const char* what;
        eng::Vec3 shooter, target;
        uint8_t claimed_wall;
        bool accepted, through_wall;
    };
    // The slanting line runs 240 cm in x over a length of about 628, so 20 cm of wall becomes
    // about 52, more than the limit of 40. The shorter slant crosses just as much, but at 520 cm
    // the target counts as seen and the hit is a plain one.
    const Case cases[] = {
        {"straight through the 20 cm wall", {-700, 0, 0}, {700, 0, 0}, 20, true, true},
        {"straight through it, no wall claimed", {-700, 0, 0}, {700, 0, 0}, 0, true, true},
        {"slanting through it: 50 cm and more", {-120, 0, -290}, {120, 0, 290}, 20, false, false},
        {"slanting, no wall claimed", {-120, 0, -290}, {120, 0, 290}, 0, false, false},
        {"slanting but within 600 cm: seen", {-100, 0, -240}, {100, 0, 240}, 0, true, false},
        {"through the glass: a plain hit", {-200, 0, 300}, {-200, 0, 1000}, 0, true, false},
    };
    // Shots are 2 s apart, longer than the one second a sight memory lasts, so a target seen in
    // one case is not still known in the next.
    double now = shots_at + 10;
    for (const Case& c : cases) {
        MatchPlayer& me = player(0);
        MatchPlayer& target = player(1);
        me.position = c.shooter;
        target.position = c.target;
        target.health = 1000;
        // The counters run on across the cases, so each case compares against their values just
        // before its own shot.
        const uint32_t rejected = me.rejected_hits, hits = me.hits;
        fire(rifle, chest(target), {claim(target, c.claimed_wall)}, now += 2);
        EXPECT_EQ(me.rejected_hits, rejected + (c.accepted ? 0 : 1)) << c.what;
        EXPECT_EQ(me.hits, hits + (c.accepted ? 1 : 0)) << c.what;
        const int full = hit_damage(damage_at(rifle, 2, distance(c.shooter, c.target)), 1);
        if (!c.accepted)
            EXPECT_EQ(target.health, 1000) << c.what;
        else if (c.through_wall)
            EXPECT_GT(target.health, 1000 - full) << c.what << ": weakened by the wall";
        else
            EXPECT_EQ(target.health, 1000 - full) << c.what;
    }
}

TEST_F(ArenaShots, TheServersOwnTraceHitsAnUnseenSoldierBehindAWall)
{
    shooters({{"shooter", 0}, {"target", 1}});
    const tln::WeaponInfo& rifle = weapon("m4a1");
    player(0).position = {-700, 0, 0};
    player(1).position = {700, 0, 0};
    // The line falls from 164 at x = -700 to 110 at x = 1300 and passes the target at about 126
    // cm, inside a standing body. With no claim in the message, the damage can only come from the
    // server's own trace.
    fire(rifle, {1300, 110, 0}, {}, shots_at + 10); // no hit claimed
    EXPECT_LT(player(1).health, 1000);
    EXPECT_GT(player(1).health,
              1000 - hit_damage(damage_at(rifle, 2, 1400), 1)); // through 20 cm of wall
    EXPECT_EQ(player(0).hits, 1u);

    // One the shooter sees is his own client's business: no trace.
    player(1).health = 1000;
    player(1).position = {700, 0, 500};
    player(0).position = {-700, 0, 500};
    fire(rifle, {1300, 110, 500}, {}, shots_at + 12);
    EXPECT_EQ(player(1).health, 1000);
}

// [SECTION] The match waits for its map

TEST(MatchOnTheArena, WaitsForItsMapBuiltOnceOnAThread)
{
    test::MatchRig rig(1);
    // Sets the folder on this server's own cache, so the map is really built during the loop and
    // not taken ready-made from the shared arena.
    ASSERT_TRUE(rig.server.maps.set_folder(arena_folder()));
    rig.match->state = Match::State::loading;
    rig.match->state_since = 100;
    rig.add(11, 0);
    rig.add(12, 1);
    double now = 100;
    // Every update asks the cache, which never blocks; the match begins
    // only once its map is there (well inside the loading limit).
    for (int i = 0; i < 2000 && !rig.match->map; ++i) {
        // Match time moves 1 ms a turn while each turn really sleeps 2 ms, so the thread gets at
        // least 4 s to build while the match sees at most 2 s pass.
        rig.match->update(now += 0.001);
        // Must hold after every update: the state leaves loading in the same update that brings
        // the map, neither before nor after it.
        EXPECT_EQ(rig.match->state == Match::State::loading, !rig.match->map);
        eng::sleep_for(0.002);
    }
    ASSERT_TRUE(rig.match->map);
    EXPECT_EQ(rig.match->map, rig.server.maps.get("arena")); // one build, shared
    EXPECT_EQ(rig.match->map->name, "arena");
    rig.match->update(now += 0.001);
    EXPECT_NE(rig.match->state, Match::State::loading);
}

} // namespace
} // namespace tlns
