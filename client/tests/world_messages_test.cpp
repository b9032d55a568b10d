// The server's match messages on a match world of the local player 1 and
// "Rex" 2: each message as the server encodes it, then cut short, made
// longer or given values out of range (dropped whole), and the recording
// feed with its seek that leaves the effects out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "client/app.h"
#include "client/world/world.h"
#include "game/proto/match_world.h"
#include "game/proto/round_score.h"
#include "game/rules/items.h"
#include "game/rules/weapons.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Id 99 has no entry in the world, so messages that name it show how an unknown player is treated.
constexpr uint32_t me = 1, rex = 2, stranger = 99;

// The world takes the application in its constructor, so app is declared first and destroyed last.
// The world sits behind a pointer because the length test replaces it and calls SetUp again to
// fill the new one.
struct WorldMessages : testing::Test {
    tln::App app;
    std::unique_ptr<tln::GameWorld> world = std::make_unique<tln::GameWorld>(app);

    void SetUp() override
    {
        app.frame_time = 100.0;
        world->own_id = me;
        world->team = 0;
        world->settings.mode = 1; // Team Deathmatch: teams, no rounds
        world->alive = true;
        world->health = 100;
        add(me, "Me", 0);
        add(rex, "Rex", 1);
    }
    void add(uint32_t id, const char* name, uint8_t team)
    {
        tln::GameWorld::Soldier& s = world->soldiers[id];
        s.id = id;
        s.name = name;
        s.team = team;
        s.alive = true;
    }
    // Goes straight to on_message, which applies the message at once; the recording tests also use
    // feed, which can queue it.
    void send(const Bytes& m) { world->on_message(m.data(), m.size()); }
    tln::GameWorld::Soldier& rex_entry() { return world->soldiers.at(rex); }
};

Bytes kill_message(uint32_t killer, uint32_t victim, uint16_t flags = 0)
{
    tln::proto::Kill k;
    k.killer = int32_t(killer);
    k.victim = int32_t(victim);
    k.weapon = tln::weapons()[0].id;
    k.flags = flags;
    k.killer_health = 42;
    return tln::proto::encode_kill(k);
}

tln::proto::SoldierState row(uint32_t id, float x, uint16_t state = tln::proto::soldier_alive)
{
    tln::proto::SoldierState s;
    s.id = int32_t(id);
    s.position = {x, 0, 0};
    s.state = state;
    s.health = 80;
    s.weapon = -1;
    return s;
}

Bytes snapshot_of(std::vector<tln::proto::SoldierState> rows, float time_left = 30)
{
    tln::proto::Snapshot s;
    s.time_left = time_left;
    s.soldiers = std::move(rows);
    return tln::proto::encode_snapshot(s);
}

// [SECTION] Exact lengths

struct LengthCase {
    const char* name;
    std::function<Bytes()> message;
    // The trace the message leaves. It must be false on a new world and true once the message is
    // taken, otherwise the wrong lengths would prove nothing.
    std::function<bool(const tln::GameWorld&)> applied;
};

TEST_F(WorldMessages, HandReadMessagesTakeOnlyTheirExactLength)
{
    using namespace tln::proto;
    const LengthCase cases[] = {
        {"Kill", [] { return kill_message(rex, stranger); },
         [](const tln::GameWorld& w) { return w.kill_feed.size() == 1; }},
        {"RoundStart", [] { return encode_round_start({7, 90.0f}); },
         [](const tln::GameWorld& w) { return w.round == 7 && w.round_time_left == 90.0f; }},
        {"RoundEnd",
         [] {
             RoundEnd e;
             e.winner = 1;
             e.red_rounds = 3;
             e.blue_rounds = 4;
             return encode_round_end(e);
         },
         [](const tln::GameWorld& w) { return w.banner == "BLUE TEAM WINS THE ROUND" && w.blue_score == 4; }},
        {"RadioFx", [] { return encode_radio_fx({int32_t(rex), 1, 2}); },
         [](const tln::GameWorld& w) { return w.sounds->language == "ger"; }},
        {"Rearm", [] { return encode_rearm({int32_t(rex), 4, int16_t(tln::weapons()[1].id), 5, 6}); },
         [](const tln::GameWorld& w) { return w.soldiers.at(rex).loadout[4] == tln::weapons()[1].id; }},
        {"SpecialPoint", [] { return encode_special_point({int32_t(me), 2, 150}); },
         [](const tln::GameWorld& w) {
             return w.notices.size() == 1 && w.notices[0].title == "SPECIAL POINT  +150 SP";
         }},
        {"HorrorItemUsed", [] { return encode_horror_item_used({int32_t(me), 3, 9}); },
         [](const tln::GameWorld& w) { return w.notices.size() == 1 && w.app->session.horror_items[3] == 9; }},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int change : {-1, +1, 0}) {
            // A new world for each length, so the trace of one cannot count for another. The
            // application is not replaced and keeps what a message wrote into it, such as a horror
            // item count; with the full length last, no wrong length of that message meets it.
            world = std::make_unique<tln::GameWorld>(app);
            SetUp();
            app.settings.radio_voice = 1;
            Bytes m = c.message();
            if (change < 0) m.pop_back();
            if (change > 0) m.push_back(0);
            send(m);
            EXPECT_EQ(c.applied(*world), change == 0) << "length change " << change;
        }
    }
}

TEST_F(WorldMessages, ValuesOutOfRangeDropTheMessage)
{
    using namespace tln::proto;
    // Encoded with a valid value first and then changed in the bytes. Offset 5 follows the message
    // type, one byte, and the four-byte player id. The loadout has slots 0 to 5, so 6 is the first
    // one outside.
    Bytes rearm = encode_rearm({int32_t(me), 5, int16_t(tln::weapons()[1].id), 5, 6});
    rearm[5] = 6; // the slot
    send(rearm);
    EXPECT_EQ(world->loadout[5], tln::no_weapon);

    Bytes feat = encode_special_point({int32_t(me), 8, 10});
    feat[5] = 9;
    send(feat);
    Bytes item = encode_horror_item_used({int32_t(me), 6, 1});
    item[5] = 7;
    send(item);
    EXPECT_TRUE(world->notices.empty());

    // A round time that is no number.
    Bytes start = encode_round_start({2, 60.0f});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Offset 2 follows the type byte and the one-byte round number. The round must stay 0, since a
    // bad time drops the valid round 2 with it.
    std::memcpy(start.data() + 2, &nan, 4);
    send(start);
    EXPECT_EQ(world->round, 0);

    // A snapshot of 25 rows: the count is written by hand past the encoder's cut.
    std::vector<SoldierState> rows;
    for (uint32_t i = 0; i < 24; ++i) rows.push_back(row(10 + i, 1));
    Bytes snap = snapshot_of(rows);
    // The count follows the type byte and two four-byte fields; the assertion on 24 confirms the
    // offset before the byte is overwritten.
    const size_t count_at = 1 + 4 + 4;
    ASSERT_EQ(snap[count_at], 24);
    // The count and the bytes agree on 25 rows, so the length is right and it is the limit of 24
    // that refuses the message. No row may be applied, which the missing soldier 10, the first in
    // the list, shows.
    snap[count_at] = 25;
    Bytes extra;
    write_soldier_state(extra, row(40, 1));
    snap.insert(snap.end(), extra.begin(), extra.end());
    send(snap);
    EXPECT_FALSE(world->soldiers.count(10)) << "a list over 24 is dropped whole";

    // A position that is no number.
    Bytes bad = snapshot_of({row(rex, 1)});
    std::memcpy(bad.data() + count_at + 1 + 4, &nan, 4);
    send(bad);
    EXPECT_TRUE(rex_entry().snapshots.empty());

    // Ids outside the match letters, and an empty buffer, do nothing.
    const Bytes chat{uint8_t(Msg::ChatLine), 0, 0};
    send(chat);
    world->on_message(nullptr, 0);
    EXPECT_TRUE(world->kill_feed.empty());
}

// [SECTION] What the messages do

TEST_F(WorldMessages, KillFeedNamesUnknownPlayersAndFillsTheDeathRecord)
{
    // A killer without an entry is shown as a question mark, and the fall flag puts "fell" in
    // place of the weapon's name although the message carries a weapon. The victim is marked dead.
    send(kill_message(stranger, rex, tln::proto::kill_fall));
    ASSERT_EQ(world->kill_feed.size(), 1u);
    EXPECT_EQ(world->kill_feed[0].killer, "?");
    EXPECT_EQ(world->kill_feed[0].victim, "Rex");
    EXPECT_EQ(world->kill_feed[0].weapon, "fell");
    EXPECT_FALSE(rex_entry().alive);

    send(kill_message(rex, me));
    ASSERT_TRUE(world->death.has_value());
    EXPECT_EQ(world->death->killer_name, "Rex");
    EXPECT_EQ(world->death->killer_id, int32_t(rex));

    // The message still carries a killer health of 42, but for a self-kill the record written by
    // Rex's kill is replaced with id 0, an empty name and health -1.
    send(kill_message(me, me));
    EXPECT_EQ(world->kill_feed.back().killer, "") << "a self-kill has no killer name";
    ASSERT_TRUE(world->death.has_value());
    EXPECT_EQ(world->death->killer_id, 0);
    EXPECT_EQ(world->death->killer_name, "") << "nor has the death record of a self-kill";
    EXPECT_EQ(world->death->killer_health, -1);
    EXPECT_FALSE(world->alive);

    // Three entries are there already; eight more make eleven, and the feed keeps the newest six.
    // The front entry's victim is then unknown, so the older ones went first.
    for (int i = 0; i < 8; ++i) send(kill_message(rex, stranger));
    EXPECT_EQ(world->kill_feed.size(), 6u);
    EXPECT_EQ(world->kill_feed.front().victim, "?");
}

TEST_F(WorldMessages, ScoreRowsCarryAssistsAndSkipUnknownPlayers)
{
    tln::proto::Score score;
    score.red_rounds = 11;
    score.blue_rounds = 12;
    tln::proto::ScoreRow r;
    r.id = int32_t(rex);
    r.kills = 5;
    r.deaths = 2;
    // The assists travel in the row's reserved_a field and arrive in the soldier's assists.
    r.reserved_a = 3;
    r.points = 50;
    r.head_kills = 1;
    score.rows.push_back(r);
    // The same row under an unknown id. A lookup that creates entries would add a soldier here,
    // which the last check rules out.
    r.id = int32_t(stranger);
    score.rows.push_back(r);
    send(tln::proto::encode_score(score));
    EXPECT_EQ(world->red_score, 11);
    EXPECT_EQ(world->blue_score, 12);
    EXPECT_EQ(rex_entry().assists, 3);
    EXPECT_EQ(rex_entry().points, 50);
    EXPECT_EQ(rex_entry().head_kills, 1);
    EXPECT_FALSE(world->soldiers.count(stranger));
}

TEST_F(WorldMessages, SecondMatchBeginKeepsTheBanner)
{
    send(tln::proto::encode_match_begin(1));
    EXPECT_EQ(world->banner, "Team Deathmatch");
    world->banner = "ROUND 2";
    send(tln::proto::encode_match_begin(2));
    EXPECT_EQ(world->banner, "ROUND 2");
}

TEST_F(WorldMessages, RoundStartBannerNamesTheRoundAndARecentSideChange)
{
    struct Case {
        uint8_t mode;
        double sides_changed_ago;
        const char* banner;
    };
    const Case cases[] = {
        {0, 100, "ROUND 2"},                         // Team Battle plays rounds
        {0, 2.5, "SIDES CHANGED  -  ROUND 2"},
        {0, 3.5, "ROUND 2"},
        {1, 1.0, "SIDES CHANGED  -  Team Deathmatch"}, // no rounds: the mode's name
    };
    for (const Case& c : cases) {
        world->settings.mode = c.mode;
        world->mode_event_times[1] = app.frame_time - c.sides_changed_ago;
        send(tln::proto::encode_round_start({2, 120.0f}));
        EXPECT_EQ(world->banner, c.banner) << int(c.mode) << " " << c.sides_changed_ago;
        EXPECT_EQ(world->banner_at, app.frame_time);
    }
}

TEST_F(WorldMessages, DamageWithoutAmountOnlySetsHealth)
{
    tln::proto::Damage d;
    d.attacker = int32_t(rex);
    d.victim = int32_t(me);
    d.amount = 0;
    d.health = 77;
    send(tln::proto::encode_damage(d));
    EXPECT_EQ(world->health, 77);
    // The amount is 0, but the message still counts as a hit in damage_taken besides setting the
    // health.
    EXPECT_EQ(world->damage_taken[rex].hits, 1);

    // The same message turned round: now the local player hits Rex. It fills hits_given, which
    // keeps a list of single hits where damage_taken keeps a number, and zone 1 counts as a
    // headshot.
    d.attacker = int32_t(me);
    d.victim = int32_t(rex);
    d.amount = 30;
    d.health = 40;
    d.zone = 1;
    send(tln::proto::encode_damage(d));
    EXPECT_EQ(rex_entry().health, 40);
    ASSERT_EQ(world->hits_given[rex].hits.size(), 1u);
    EXPECT_TRUE(world->hits_given[rex].hits[0].headshot);
    EXPECT_EQ(world->hit_marker_zone, 1);
}

// The hit on the local soldier asks the application for its rumble, so the
// pad and vibration settings and the never-weaker rule hold for it too.
TEST_F(WorldMessages, DamageToTheLocalSoldierRumblesThroughTheApplication)
{
    tln::proto::Damage d;
    d.attacker = int32_t(rex);
    d.victim = int32_t(me);
    d.amount = 10;
    d.health = 90;
    struct Case {
        bool pad_active, vibration, recording;
        float strength;
        double until;
    };
    // A rumble needs an active pad, the vibration setting and a world that is not showing a
    // recording; with one of them missing, strength and end time stay at 0. The end is the clock
    // of 100 plus 0.18 s.
    const Case cases[] = {
        {true, true, false, 0.75f, 100.18},
        {true, false, false, 0.0f, 0.0},
        {false, true, false, 0.0f, 0.0},
        {true, true, true, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        app.pad_active = c.pad_active;
        app.settings.pad_vibration = c.vibration;
        app.rumble_strength = 0.0f;
        app.rumble_until = 0.0;
        world->showing_recording = c.recording;
        send(tln::proto::encode_damage(d));
        EXPECT_FLOAT_EQ(app.rumble_strength, c.strength) << c.pad_active << c.vibration << c.recording;
        EXPECT_NEAR(app.rumble_until, c.until, 1e-6) << c.pad_active << c.vibration << c.recording;
    }
    // A stronger rumble already running is not weakened by the hit.
    world->showing_recording = false;
    app.pad_active = true;
    app.settings.pad_vibration = true;
    // The hit asks for 0.75 until 100.18. The running rumble is stronger and ends later, and both
    // its values must stay.
    app.rumble_strength = 1.0f;
    app.rumble_until = 101.0;
    send(tln::proto::encode_damage(d));
    EXPECT_FLOAT_EQ(app.rumble_strength, 1.0f);
    EXPECT_DOUBLE_EQ(app.rumble_until, 101.0);
}

TEST_F(WorldMessages, RearmOfNothingIntoTheHeldSlotPicksTheFirstWeapon)
{
    const uint16_t a = tln::weapons()[0].id, b = tln::weapons()[1].id;
    world->loadout = {tln::no_weapon, tln::no_weapon, a, b, tln::no_weapon, tln::no_weapon};
    world->select_weapon(3);
    // A weapon id of -1 empties the slot. The held slot 3 is now empty and slots 0 and 1 hold
    // nothing, so the choice falls on slot 2.
    send(tln::proto::encode_rearm({int32_t(me), 3, -1, 0, 0}));
    EXPECT_EQ(world->loadout[3], tln::no_weapon);
    EXPECT_EQ(world->slot, 2) << "the first later non-empty slot";

    world->loadout[0] = b;
    send(tln::proto::encode_rearm({int32_t(me), 2, -1, 0, 0}));
    EXPECT_EQ(world->slot, 0) << "slot 0 first when it holds a weapon";

    // A weapon into another slot: taken with its rounds, selected only by
    // the switch-on-pick-up setting.
    app.settings.auto_switch = false;
    send(tln::proto::encode_rearm({int32_t(me), 1, int16_t(a), 7, 21}));
    EXPECT_EQ(world->loadout[1], a);
    EXPECT_EQ(world->magazine[1], 7);
    EXPECT_EQ(world->reserve[1], 21);
    EXPECT_EQ(world->slot, 0);
    app.settings.auto_switch = true;
    send(tln::proto::encode_rearm({int32_t(me), 4, int16_t(a), 1, 2}));
    EXPECT_EQ(world->slot, 4);
}

TEST_F(WorldMessages, SprayOfOnePlayerReplacesHisFirstAndTheSixtyFifthDropsTheOldest)
{
    tln::proto::SprayFx fx;
    fx.spray = 1;
    // Players 100 to 164 spray once each. The 65th pushes out the first, so the list starts with
    // 101.
    for (int i = 0; i < 65; ++i) {
        fx.player = 100 + i;
        fx.point = {float(i), 0, 0};
        send(tln::proto::encode_spray_fx(fx));
    }
    ASSERT_EQ(world->sprays.size(), 64u);
    EXPECT_EQ(world->sprays.front().owner, 101u);
    // Player 150 already has a spray: the old one goes and the new one is added at the back, so
    // the count stays at 64.
    fx.player = 150;
    send(tln::proto::encode_spray_fx(fx));
    EXPECT_EQ(world->sprays.size(), 64u);
    EXPECT_EQ(world->sprays.back().owner, 150u);
    fx.spray = 999;
    fx.player = 7;
    send(tln::proto::encode_spray_fx(fx));
    EXPECT_EQ(world->sprays.back().owner, 150u) << "an unknown spray is ignored";
}

TEST_F(WorldMessages, AnotherPlayersHorrorItemGoesToTheEventLines)
{
    // Item 0 has a sentence of its own, item 2 is told by its name, and the unknown player gives
    // no line: three messages, two lines. The notices stay empty because the item was not the
    // local player's.
    send(tln::proto::encode_horror_item_used({int32_t(rex), 0, 1}));
    send(tln::proto::encode_horror_item_used({int32_t(rex), 2, 1}));
    send(tln::proto::encode_horror_item_used({int32_t(stranger), 2, 1}));
    ASSERT_EQ(world->event_lines.size(), 2u);
    EXPECT_EQ(world->event_lines[0].text, "Rex is reborn");
    EXPECT_EQ(world->event_lines[1].text, std::string("Rex used ") + tln::horror_item_info(2).name);
    EXPECT_TRUE(world->notices.empty());
}

// [SECTION] Recordings

TEST_F(WorldMessages, SeekingLeavesEveryEffectOut)
{
    using namespace tln::proto;
    world->showing_recording = true;
    app.settings.radio_voice = 1;
    // Gives the shot something to hit at x = 500, so that effect_rays can tell a traced impact
    // from a skipped one.
    auto wall = std::make_shared<eng::CollisionTree>();
    const std::vector<eng::Vec3> corners = {{500, -100, -100}, {500, 300, -100}, {500, 300, 100}};
    wall->build(corners, std::vector<uint32_t>{0, 1, 2}, {});
    world->collision = wall;
    ShotFx shot;
    shot.shooter = int32_t(rex);
    shot.origin = {0, 100, 0};
    shot.end = {500, 100, 0};
    GrenadeFx thrown;
    thrown.thrower = int32_t(rex);
    thrown.velocity = {0, 300, 0};
    Damage hurt;
    hurt.attacker = int32_t(rex);
    hurt.victim = int32_t(me);
    hurt.amount = 20;
    hurt.health = 80;
    const Bytes effects[] = {encode_shot_fx(shot), encode_grenade_fx(thrown), encode_damage(hurt),
                             encode_radio_fx({int32_t(rex), 0, 1})};
    // The last argument of true means seeking. The effects are dropped for good, not queued: the
    // checks below find even the health unchanged, since the damage message counts as an effect as
    // well.
    for (const Bytes& m : effects) world->feed(m.data(), m.size(), true);
    EXPECT_TRUE(world->tracers.empty());
    EXPECT_TRUE(world->grenades.empty());
    EXPECT_EQ(world->health, 100);
    EXPECT_EQ(world->hit_flash_at, tln::long_ago);
    EXPECT_EQ(world->sounds->language, "eng");
    EXPECT_EQ(rex_entry().last_shot_at, tln::long_ago);
    EXPECT_EQ(world->effect_rays, 0u) << "no impact traced";

    // Everything else is applied at once while seeking...
    const Bytes kill = kill_message(rex, me);
    world->feed(kill.data(), kill.size(), true);
    EXPECT_EQ(world->kill_feed.size(), 1u);
    EXPECT_TRUE(world->recording_queue.empty());

    // ...and while playing, every message waits for the frame.
    for (const Bytes& m : effects) world->feed(m.data(), m.size(), false);
    EXPECT_EQ(world->recording_queue.size(), 4u);
    EXPECT_TRUE(world->tracers.empty());
    // Messages fed while playing wait in the queue until this call applies them; the same four now
    // leave their traces, among them one tracer, one grenade and health 80.
    world->drain_messages();
    EXPECT_TRUE(world->recording_queue.empty());
    EXPECT_EQ(world->tracers.size(), 1u);
    EXPECT_EQ(world->grenades.size(), 1u);
    EXPECT_EQ(world->health, 80);
    EXPECT_EQ(world->sounds->language, "ger");
    EXPECT_EQ(world->effect_rays, 1u) << "the shot's impact traced once";
}

TEST_F(WorldMessages, ResetForSeekBringsTheRecordingBackToItsStart)
{
    world->showing_recording = true;
    send(snapshot_of({row(rex, 5)}));
    send(kill_message(me, stranger));
    world->tracers.push_back({});
    world->blinded_until = 200;
    world->red_score = 3;
    rex_entry().kills = 4;
    rex_entry().goal_a = 2;
    world->banner = "x";
    world->cannon_balls.push_back({});
    // A message still in the queue belongs to the time before the seek and must be thrown away,
    // otherwise the next drain would apply it at the new place in the recording.
    const Bytes queued = kill_message(rex, me);
    world->feed(queued.data(), queued.size(), false);

    world->reset_for_seek();
    EXPECT_TRUE(world->recording_queue.empty());
    EXPECT_TRUE(world->tracers.empty());
    EXPECT_TRUE(world->kill_feed.empty());
    EXPECT_EQ(world->blinded_until, tln::long_ago);
    EXPECT_EQ(world->red_score, 0);
    EXPECT_TRUE(world->banner.empty());
    // Rex keeps his entry in the world but loses his life, his snapshot history and his kills, so
    // what the recording sends after the seek fills it afresh.
    EXPECT_FALSE(rex_entry().alive);
    EXPECT_TRUE(rex_entry().snapshots.empty());
    EXPECT_EQ(rex_entry().last_snapshot_time, 0);
    EXPECT_EQ(rex_entry().kills, 0);
    EXPECT_EQ(rex_entry().goal_a, 2) << "only the first four counters start again";
    EXPECT_EQ(world->cannon_balls.size(), 1u) << "cannon balls stay";
}

} // namespace
