// Where each mode sends a bot and when he holds use: one table per mode over
// a match record laid out by hand. Bot ids are real bot ids (the high bit
// set), so the id rules are checked on the numbers the match hands out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "server/match/spawns.h"
#include "server/tests/match_fixture.h"

namespace tlns {
namespace {

namespace gm = game_mode;

// Only the top bit is added, so the low bits of the serial survive and parity or pair rules read
// them directly: bot(7) is 0x80000007, still odd, and bot(6) still even.
constexpr uint32_t bot(uint32_t serial)
{
    return 0x80000000u | serial;
}

// It lies far outside every coordinate in the tables, so a call that reports an objective but
// never writes the target fails the comparison in check().
constexpr float away = 1e9f; // "no objective": the target is not compared

// `use` is compared in each case, `target` only when `given` is true. That is why the rows without
// an objective can leave the target as {}.
struct Want {
    bool given;
    eng::Vec3 target;
    bool use;
};

// The bot as the case places him.
struct Bot {
    uint32_t id;
    // 0 is red and 1 is blue. Objects also use 2, which belongs to neither side.
    uint8_t team;
    eng::Vec3 at;
    // Matters in the Occupy tables, where red bots are split by odd and even slot. Elsewhere the
    // default 0 stands.
    uint8_t slot = 0;
    uint8_t role = role_none;
};

// One table row. `name` ends up in the failure trace, so it should say which rule the row pins
// down.
struct Case {
    const char* name;
    // A plain function pointer, so only lambdas without captures fit here; whatever a case changes
    // has to be reached through the Match. It runs before the bot is placed, so it cannot look him
    // up among the players.
    void (*arrange)(Match&); // beyond the group's layout; may be null
    Bot who;
    Want want;
};

class BotGoals {
public:
    // `mission` below 0: no server map.
    BotGoals(uint8_t mode, int mission) : rig(mode)
    {
        rig.match->settings.mode = mode;
        // Mission 0 and a negative mission are different set-ups: 0 still gets a map, whose
        // mission is 0, while a negative one skips the map altogether. Testing the sign first also
        // keeps the cast below from turning -1 into 255.
        if (mission >= 0) {
            auto map = std::make_shared<ServerMap>();
            map->game_types.mission = uint8_t(mission);
            rig.match->map = map;
        }
    }

    Match& match() { return *rig.match; }

    // Objects are appended, so call order is list order, and several expectations depend on it:
    // ties between sites, the first red zone, the first girl, and cases that index m.objects
    // directly. Use the returned reference before the next add, since growing the list may move
    // its elements. The default team 2 means held by nobody.
    ModeObject& add(uint8_t kind, uint8_t index, eng::Vec3 at, eng::Vec3 goal, float radius = 150,
                    uint8_t team = 2)
    {
        ModeObject o;
        o.kind = kind;
        o.index = index;
        // Home and position start out equal. The helpers that drop or carry an item later change
        // the position alone, so the two can then be told apart.
        o.position = o.home = at;
        o.goal_point = goal;
        o.radius = radius;
        o.team = team;
        rig.match->objects.push_back(o);
        return rig.match->objects.back();
    }

    // Adds the player through the rig first and then writes the case's position, slot and role
    // over what the rig set, so the row has the last word.
    MatchPlayer& place(const Bot& b)
    {
        MatchPlayer& p = rig.add(b.id, b.team);
        p.position = b.at;
        p.slot = b.slot;
        p.role = b.role;
        return p;
    }

    test::MatchRig rig;
};

// Returns the earliest object of the kind in list order, or null if there is none. Callers here
// dereference the result unchecked, so a case may only use it when its layout adds that kind. The
// pointer should not be kept across a push_back.
ModeObject* first(Match& m, uint8_t kind)
{
    for (ModeObject& o : m.objects)
        if (o.kind == kind) return &o;
    return nullptr;
}

// Uses EXPECT rather than ASSERT, so one wrong field does not hide the others and the remaining
// rows of the table still run.
void check(Match& m, const MatchPlayer& p, const Case& c)
{
    SCOPED_TRACE(c.name);
    // Preset to a value no case expects, so a target left unwritten shows up as a mismatch instead
    // of passing as the origin.
    eng::Vec3 target{away, away, away};
    bool use = true; // must come back false whenever there is no use
    const bool given = m.bot_objective(p, target, use);
    EXPECT_EQ(given, c.want.given);
    EXPECT_EQ(use, c.want.use);
    // Without an objective the target has no meaning and is left unchecked; `use` has already been
    // compared above.
    if (c.want.given) {
        EXPECT_FLOAT_EQ(target.x, c.want.target.x);
        EXPECT_FLOAT_EQ(target.y, c.want.target.y);
        EXPECT_FLOAT_EQ(target.z, c.want.target.z);
    }
}

// Runs each case on a fresh match: the group's layout, then the case's.
template <typename Layout>
void run_cases(uint8_t mode, int mission, Layout layout, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        // A new match for each row keeps one case's moved sites, bombs or holders from leaking
        // into the next.
        BotGoals g(mode, mission);
        // The layout must come before the case's own change, because arrange edits objects that
        // the layout added, for example m.objects[1] or the first item.
        layout(g);
        if (c.arrange) c.arrange(g.match());
        // The bot comes last. A case that makes him the planter or carrier therefore writes his id
        // by hand, and it must match the id in the row's Bot.
        const MatchPlayer& p = g.place(c.who);
        check(g.match(), p, c);
    }
}

// [SECTION] Team Battle, destroy

// Site A (index 0) west, site B (index 1) east; each site's goal cell lies
// 50 cm north of it, so "goal point" and "position" are told apart.
void two_sites(BotGoals& g)
{
    // The radius of 250 is deliberately not the reach for use: a bot 210 cm away is inside the
    // site yet is expected not to hold use.
    g.add(object_bomb_site, 0, {-1000, 0, 0}, {-1000, 0, 50}, 250);
    g.add(object_bomb_site, 1, {1000, 0, 0}, {1000, 0, 50}, 250);
}

// Appends a bomb at site B. Going by the cases, state 1 is being planted, 2 planted, 3 being
// defused and 4 exploded. The holder is the planter in states 1 and 2; the state 3 case for red
// names a blue defuser.
ModeObject& add_bomb(Match& m, uint8_t state, uint32_t holder)
{
    ModeObject b;
    b.kind = object_bomb;
    b.state = state;
    b.index = 1;
    b.holder = holder;
    // 30 cm north of site B, so z tells the three possible targets apart: 0 is the site, 50 its
    // goal cell and 30 the bomb.
    b.position = {1000, 0, 30};
    b.radius = 200;
    m.objects.push_back(b);
    return m.objects.back();
}

// Red picks the site by the lowest id bit: odd goes to index 1, even to index 0. The target is the
// site's goal cell, but the reach for use is taken from the site's position and includes the
// limit: z 200 passes, x 790 is 210 cm off and fails. In the last row the goal cell is moved under
// the bot, who is 0 cm from it but 205 cm from the site, so no use.
TEST(BotObjectives, RedBotsPlantAtTheSiteOfTheirIdAndHoldUseWithin200)
{
    run_cases(gm::tb, 1, two_sites,
              {
                  {"odd id to B", nullptr, {bot(7), 0, {0, 0, 0}}, {true, {1000, 0, 50}, false}},
                  {"even id to A", nullptr, {bot(6), 0, {0, 0, 0}}, {true, {-1000, 0, 50}, false}},
                  {"the id rule beats a nearer site",
                   nullptr,
                   {bot(7), 0, {-900, 0, 0}},
                   {true, {1000, 0, 50}, false}},
                  {"190 cm from the site holds use",
                   nullptr,
                   {bot(7), 0, {810, 0, 0}},
                   {true, {1000, 0, 50}, true}},
                  {"exactly 200 cm holds use",
                   nullptr,
                   {bot(7), 0, {1000, 0, 200}},
                   {true, {1000, 0, 50}, true}},
                  {"210 cm does not", nullptr, {bot(7), 0, {790, 0, 0}}, {true, {1000, 0, 50}, false}},
                  {"200 cm above holds use",
                   nullptr,
                   {bot(7), 0, {1000, 200, 0}},
                   {true, {1000, 0, 50}, true}},
                  {"201 cm above does not",
                   nullptr,
                   {bot(7), 0, {1000, 201, 0}},
                   {true, {1000, 0, 50}, false}},
                  // Near is measured at the site, not at its goal cell.
                  {"near the goal cell but 205 cm from the site",
                   [](Match& m) { m.objects[1].goal_point = {1000, 0, 205}; },
                   {bot(7), 0, {1000, 0, 205}},
                   {true, {1000, 0, 205}, false}},
              });
}

TEST(BotObjectives, RedBotsFallBackToAnySiteAndTheNearestOfAnIndex)
{
    // With index 1 absent, an odd id must settle for A instead of getting no objective. Blue
    // differs here: it has no such fallback.
    const auto only_a = [](BotGoals& g) {
        g.add(object_bomb_site, 0, {-1000, 0, 0}, {-1000, 0, 50}, 250);
    };
    run_cases(gm::tb, 1, only_a,
              {
                  {"odd id, only A", nullptr, {bot(7), 0, {0, 0, 0}}, {true, {-1000, 0, 50}, false}},
                  {"even id, only A", nullptr, {bot(6), 0, {0, 0, 0}}, {true, {-1000, 0, 50}, false}},
              });
    // Three sites share index 1, so the id alone cannot decide and distance must. From {0, 0, 300}
    // the third is 300 cm away and the others about 1044. Once the third is raised to y 2000 it is
    // about 2005 cm from {100, 0, 500}, so the first wins at about 1030. From {0, 0, -600} the
    // first two tie at about 1166, ahead of the third at 1200, and list order decides.
    const auto two_b = [](BotGoals& g) {
        g.add(object_bomb_site, 1, {1000, 0, 0}, {1000, 0, 50}, 250);
        g.add(object_bomb_site, 1, {-1000, 0, 0}, {-1000, 0, 50}, 250);
        g.add(object_bomb_site, 1, {0, 0, 600}, {0, 0, 650}, 250);
    };
    run_cases(gm::tb, 1, two_b,
              {
                  {"the nearest of the index", nullptr, {bot(7), 0, {0, 0, 300}}, {true, {0, 0, 650}, false}},
                  {"nearest counts height too",
                   [](Match& m) { m.objects[2].position.y = 2000; },
                   {bot(7), 0, {100, 0, 500}},
                   {true, {1000, 0, 50}, false}},
                  {"equal distances: the earlier site",
                   nullptr,
                   {bot(7), 0, {0, 0, -600}},
                   {true, {1000, 0, 50}, false}},
                  {"even id without an index 0 site takes the nearest",
                   nullptr,
                   {bot(6), 0, {-700, 0, 0}},
                   {true, {-1000, 0, 50}, false}},
              });
    // An empty layout: neither side may invent a target when there is no site at all.
    run_cases(gm::tb, 1, [](BotGoals&) {},
              {
                  {"no site: none", nullptr, {bot(7), 0, {0, 0, 0}}, {false, {}, false}},
                  {"no site, blue: none", nullptr, {bot(6), 1, {0, 0, 0}}, {false, {}, false}},
              });
}

// Blue reads the second lowest id bit, not the lowest, so ids go in pairs: 4 and 5 have it clear
// and guard A, 6 and 7 have it set and guard B. Bomb states 1 and 4 leave this choice alone; only
// a planted bomb or one being defused overrides it.
TEST(BotObjectives, BlueBotsGuardTheSiteOfTheirIdPairWithoutUse)
{
    run_cases(gm::tb, 1, two_sites,
              {
                  {"id 6 guards B", nullptr, {bot(6), 1, {0, 0, 0}}, {true, {1000, 0, 50}, false}},
                  {"id 7 guards B", nullptr, {bot(7), 1, {0, 0, 0}}, {true, {1000, 0, 50}, false}},
                  {"id 4 guards A", nullptr, {bot(4), 1, {0, 0, 0}}, {true, {-1000, 0, 50}, false}},
                  {"id 5 guards A", nullptr, {bot(5), 1, {0, 0, 0}}, {true, {-1000, 0, 50}, false}},
                  {"standing on B he still holds no use",
                   nullptr,
                   {bot(6), 1, {1000, 0, 0}},
                   {true, {1000, 0, 50}, false}},
                  {"a bomb being planted changes nothing for him",
                   [](Match& m) { add_bomb(m, 1, bot(9)); },
                   {bot(6), 1, {1000, 0, 0}},
                   {true, {1000, 0, 50}, false}},
                  {"nor an exploded one",
                   [](Match& m) { add_bomb(m, 4, bot(9)); },
                   {bot(4), 1, {0, 0, 0}},
                   {true, {-1000, 0, 50}, false}},
              });
    // Bot 6 wants index 1 and only index 0 exists. Blue gets no objective here, where a red bot
    // would have taken the remaining site.
    const auto only_a = [](BotGoals& g) {
        g.add(object_bomb_site, 0, {-1000, 0, 0}, {-1000, 0, 50}, 250);
    };
    run_cases(gm::tb, 1, only_a,
              {
                  {"no site of his pair: none", nullptr, {bot(6), 1, {0, 0, 0}}, {false, {}, false}},
              });
}

TEST(BotObjectives, BlueBotsDefuseAPlantedBombFrom160)
{
    // Both states must give the same answers, so a blue bot goes on helping when a defuse is
    // already under way.
    for (uint8_t state : {uint8_t(2), uint8_t(3)}) {
        // Cast to int because a uint8_t would be printed as a character in the trace.
        SCOPED_TRACE(int(state));
        // This lambda may capture the state because run_cases takes the layout as a template
        // parameter; Case::arrange could not.
        const auto planted = [state](BotGoals& g) {
            two_sites(g);
            add_bomb(g.match(), state, bot(9));
        };
        // Bot 4 would guard site A by his id, so a target at the bomb shows that the bomb takes
        // precedence. The reach is 160 cm inclusive: x 840 passes, x 830 is 170 cm off and fails.
        // Height is judged apart from it, since 200 cm straight below still defuses although that
        // exceeds 160; 250 cm above does not.
        run_cases(gm::tb, 1, planted,
                  {
                      {"far: runs to the bomb", nullptr, {bot(4), 1, {0, 0, 0}}, {true, {1000, 0, 30}, false}},
                      {"150 cm: defuses", nullptr, {bot(4), 1, {1000, 0, 180}}, {true, {1000, 0, 30}, true}},
                      {"160 cm: defuses", nullptr, {bot(4), 1, {840, 0, 30}}, {true, {1000, 0, 30}, true}},
                      {"170 cm: not yet", nullptr, {bot(4), 1, {830, 0, 30}}, {true, {1000, 0, 30}, false}},
                      {"200 cm below: defuses", nullptr, {bot(4), 1, {1000, -200, 30}}, {true, {1000, 0, 30}, true}},
                      {"250 cm above: not", nullptr, {bot(4), 1, {1000, 250, 30}}, {true, {1000, 0, 30}, false}},
                  });
    }
}

// From planting until the defuse is done, red's target is the bomb itself, whichever site the id
// would pick. Use is held only in state 1, only by the bot whose id is the holder, and only near
// the bomb: 30 cm off keeps it, x 780 is 220 cm off and drops it. Once planted, even the planter
// must release use.
TEST(BotObjectives, RedBotsKeepPlantingThenGuardTheBomb)
{
    run_cases(gm::tb, 1, two_sites,
              {
                  {"the planter keeps use",
                   [](Match& m) { add_bomb(m, 1, bot(7)); },
                   {bot(7), 0, {1000, 0, 0}},
                   {true, {1000, 0, 30}, true}},
                  {"a planter pushed 220 cm off lets go",
                   [](Match& m) { add_bomb(m, 1, bot(7)); },
                   {bot(7), 0, {780, 0, 30}},
                   {true, {1000, 0, 30}, false}},
                  {"a teammate of the planter stands by",
                   [](Match& m) { add_bomb(m, 1, bot(7)); },
                   {bot(9), 0, {1000, 0, 0}},
                   {true, {1000, 0, 30}, false}},
                  {"a teammate with the other site's id joins too",
                   [](Match& m) { add_bomb(m, 1, bot(7)); },
                   {bot(6), 0, {0, 0, 0}},
                   {true, {1000, 0, 30}, false}},
                  {"planted: the planter guards without use",
                   [](Match& m) { add_bomb(m, 2, bot(7)); },
                   {bot(7), 0, {1000, 0, 0}},
                   {true, {1000, 0, 30}, false}},
                  {"being defused: guard",
                   [](Match& m) { add_bomb(m, 3, bot(4)); },
                   {bot(6), 0, {0, 0, 0}},
                   {true, {1000, 0, 30}, false}},
              });
}

TEST(BotObjectives, ModesAndMissionsWithoutAnObjective)
{
    // The same red bot gets site B in the plant table with mission 1, so a "none" here comes from
    // the mode or mission and not from the bot.
    const Bot red{bot(7), 0, {0, 0, 0}};
    const struct {
        const char* name;
        uint8_t mode;
        int mission;
    } cases[] = {
        {"Team Battle without a server map", gm::tb, -1},
        {"Team Battle, no mission", gm::tb, 0},
        {"Team Battle, unknown mission", gm::tb, 9},
        {"Team Deathmatch", gm::tdm, 1},
        {"Single Battle", gm::sb, 1},
        {"Sniper Mode", gm::snp, 1},
        {"Capture the Captain", gm::ctc, 1},
        {"Captain Mode", gm::cpt, 1},
        {"Horror Mode", gm::hor, 1},
        {"Training", gm::trn, 1},
        {"Team Slayer", gm::ts, 1},
    };
    // Written as its own loop because run_cases takes one mode and mission for the whole table,
    // while here they change with each row.
    for (const auto& c : cases) {
        // Every kind of object there is, so only the mode can say no.
        BotGoals g(c.mode, c.mission);
        two_sites(g);
        g.add(object_item, 0, {0, 0, 0}, {0, 0, 0});
        g.add(object_base, 0, {0, 0, 500}, {0, 0, 500}, 150, 0);
        g.add(object_console, 0, {0, 0, 900}, {0, 0, 900});
        g.add(object_girl, 0, {0, 0, 0}, {0, 0, 0});
        g.add(object_stronghold, 0, {0, 0, 900}, {0, 0, 900});
        // State 1 is the state in which Pirate Mode sends bots to the box, so the treasure is a
        // live target and not a dormant one.
        g.add(object_treasure, 0, {0, 0, 0}, {0, 0, 0}).state = 1;
        const MatchPlayer& p = g.place(red);
        // The bot is already placed, so this Case only carries the name and the expected result;
        // check() does not read arrange or who.
        check(g.match(), p, {c.name, nullptr, red, {false, {}, false}});
    }
}

// [SECTION] Team Battle, take back, dual and escape

// The item's home lies south with its goal cell beside it; the red base
// north, the blue base further north.
void item_and_bases(BotGoals& g)
{
    // The goal cell is 40 cm off in x, which shows whether a bot was sent to the cell or to the
    // item. The reference is finished with before the bases are added.
    ModeObject& item = g.add(object_item, 0, {0, 0, -1000}, {40, 0, -1000});
    item.extra = 150;
    // Each base has a goal point 50 cm beyond its position, and the carrier cases expect the
    // position: z 1000 and not 1050. Both bases have index 0, so only the team separates them.
    g.add(object_base, 0, {0, 0, 1000}, {0, 0, 1050}, 200, 0);
    g.add(object_base, 0, {0, 0, 2000}, {0, 0, 2050}, 200, 1);
}

// Puts the item in the carried state at a given spot, leaving home and goal point alone. The
// holder is not checked against the players, which lets a case name a carrier nobody knows. The
// layout must already hold an item.
void carried_by(Match& m, uint32_t holder, eng::Vec3 at)
{
    ModeObject& item = *first(m, object_item);
    item.state = 1;
    item.holder = holder;
    item.position = at;
}

TEST(BotObjectives, TheItemIsBroughtHomeEscortedAndChased)
{
    // Missions 2 and 4 share the item rules, so the whole table runs under both.
    for (int mission : {2, 4}) {
        SCOPED_TRACE(mission);
        run_cases(gm::tb, mission, item_and_bases,
                  {
                      {"at home: its goal cell", nullptr, {bot(3), 0, {0, 0, 0}}, {true, {40, 0, -1000}, false}},
                      {"blue goes there too", nullptr, {bot(4), 1, {0, 0, 0}}, {true, {40, 0, -1000}, false}},
                      {"standing on it, still no use", nullptr, {bot(3), 0, {0, 0, -1000}}, {true, {40, 0, -1000}, false}},
                      {"dropped: where it lies",
                       [](Match& m) {
                           // State 2 is dropped: the target switches from the goal cell to the
                           // item's current position.
                           first(m, object_item)->state = 2;
                           first(m, object_item)->position = {300, 0, -200};
                       },
                       {bot(3), 0, {0, 0, 0}},
                       {true, {300, 0, -200}, false}},
                      {"red carrier: the red base",
                       [](Match& m) { carried_by(m, bot(3), {0, 0, 0}); },
                       {bot(3), 0, {0, 0, 0}},
                       {true, {0, 0, 1000}, false}},
                      {"blue carrier: the blue base",
                       [](Match& m) { carried_by(m, bot(4), {0, 0, 0}); },
                       {bot(4), 1, {0, 0, 0}},
                       {true, {0, 0, 2000}, false}},
                      {"a teammate escorts 150 cm off in x",
                       [](Match& m) {
                           // Creates the carrier directly in the player table, since the row's own
                           // Bot is the one being judged. The id field is set as well as the key.
                           // Red bot 3 is his teammate and is sent to x 300 + 150 = 450, with y
                           // and z taken from the carrier.
                           MatchPlayer& c = m.players[bot(20)];
                           c.id = bot(20), c.team = 0, c.position = {300, 10, 300};
                           carried_by(m, bot(20), {300, 10, 300});
                       },
                       {bot(3), 0, {0, 0, 0}},
                       {true, {450, 10, 300}, false}},
                      {"an enemy chases the carrier",
                       [](Match& m) {
                           MatchPlayer& c = m.players[bot(20)];
                           c.id = bot(20), c.team = 0, c.position = {300, 10, 300};
                           // The item is put 10 cm off the carrier on each axis, so the expected
                           // {300, 10, 300} proves that the chase follows the player and not the
                           // item.
                           carried_by(m, bot(20), {290, 0, 290});
                       },
                       {bot(4), 1, {0, 0, 0}},
                       {true, {300, 10, 300}, false}},
                      {"a carrier who left: where the item is",
                       [](Match& m) {
                           MatchPlayer& c = m.players[bot(20)];
                           // Only `left` differs from the chase case, and it alone moves the
                           // target back to the item at {290, 0, 290}: a player who has left is no
                           // longer followed, even though his entry is still there.
                           c.id = bot(20), c.team = 0, c.left = 1, c.position = {300, 10, 300};
                           carried_by(m, bot(20), {290, 0, 290});
                       },
                       {bot(4), 1, {0, 0, 0}},
                       {true, {290, 0, 290}, false}},
                      {"an unknown carrier: where the item is",
                       [](Match& m) { carried_by(m, 77, {290, 0, 290}); },
                       {bot(4), 1, {0, 0, 0}},
                       {true, {290, 0, 290}, false}},
                  });
    }
    // The only base is blue's. A red carrier must not be sent there, so he gets no objective at
    // all.
    const auto no_own_base = [](BotGoals& g) {
        g.add(object_item, 0, {0, 0, -1000}, {40, 0, -1000});
        g.add(object_base, 0, {0, 0, 2000}, {0, 0, 2050}, 200, 1);
    };
    run_cases(gm::tb, 2, no_own_base,
              {
                  {"a carrier without a base of his side: none",
                   [](Match& m) { carried_by(m, bot(3), {0, 0, 0}); },
                   {bot(3), 0, {0, 0, 0}},
                   {false, {}, false}},
              });
    // A base alone is no objective in this mission: without an item nobody has anything to bring
    // to it.
    run_cases(gm::tb, 2, [](BotGoals& g) { g.add(object_base, 0, {0, 0, 1000}, {}, 200, 0); },
              {
                  {"no item: none", nullptr, {bot(3), 0, {0, 0, 0}}, {false, {}, false}},
              });
}

TEST(BotObjectives, EveryoneHeadsForTheRedEscapeZone)
{
    // List order matters here. The blue zone comes first and has to be skipped by team; then the
    // red zone at z 1000 precedes the one at z 500. The red bot at z 400 is only 100 cm from the
    // later one, yet is expected at 1000, so the first red zone wins, not the nearest.
    const auto zones = [](BotGoals& g) {
        g.add(object_base, 0, {0, 0, 2000}, {0, 0, 2050}, 200, 1);
        g.add(object_base, 0, {0, 0, 1000}, {0, 0, 1050}, 200, 0);
        g.add(object_base, 0, {0, 0, 500}, {0, 0, 550}, 200, 0);
    };
    run_cases(gm::tb, 3, zones,
              {
                  {"red: the first red zone", nullptr, {bot(3), 0, {0, 0, 400}}, {true, {0, 0, 1000}, false}},
                  {"blue: the same", nullptr, {bot(4), 1, {0, 0, 0}}, {true, {0, 0, 1000}, false}},
                  {"inside it, no use", nullptr, {bot(3), 0, {0, 0, 1000}}, {true, {0, 0, 1000}, false}},
              });
    run_cases(gm::tb, 3, [](BotGoals& g) { g.add(object_base, 0, {0, 0, 2000}, {}, 200, 1); },
              {
                  {"only a blue zone: none", nullptr, {bot(3), 0, {0, 0, 0}}, {false, {}, false}},
              });
}

// [SECTION] Occupy

// Consoles: C0 west, free; C1 east, held by red; C2 north, held by blue.
// The item's home lies south.
void consoles(BotGoals& g)
{
    // Left at the default team 2, which makes it the console that nobody holds.
    g.add(object_console, 0, {-1000, 0, 0}, {-1000, 0, 40});
    g.add(object_console, 1, {1000, 0, 0}, {1000, 0, 40}, 150, 0);
    g.add(object_console, 2, {0, 0, 1500}, {0, 0, 1540}, 150, 1);
}

void consoles_and_item(BotGoals& g)
{
    consoles(g);
    g.add(object_item, 0, {0, 0, -500}, {0, 0, -460});
}

// State 1 is carried, 2 dropped and 3 delivered. For state 1 the caller must also set the holder,
// as this helper does not. Only a dropped item is moved, so its position then differs from its
// goal cell.
void item_state(Match& m, uint8_t state)
{
    ModeObject& item = *first(m, object_item);
    item.state = state;
    if (state == 2) item.position = {200, 0, -500};
}

TEST(BotObjectives, OccupyFetchersCarriersAndConsoleTakers)
{
    // The goal points of the three consoles: bots are sent to these, 40 cm north of the console
    // positions.
    const eng::Vec3 c0{-1000, 0, 40}, c1{1000, 0, 40}, c2{0, 0, 1540};
    // Runs without a server map, so Occupy must not depend on a mission. Red splits by slot and
    // blue by id: bot 3 fetches in slot 1 and takes consoles in slot 2. Consoles held by red are
    // skipped for both sides: from x 900, C1 is 100 cm away but red's, and C2 at about 1749 beats
    // C0 at 1900, so even a blue bot goes to blue's own C2. A carrier ignores ownership and gets
    // C1.
    run_cases(
        gm::occ, -1, consoles_and_item,
        {
            {"red, odd slot, item home: its goal cell",
             nullptr,
             {bot(3), 0, {0, 0, 0}, 1},
             {true, {0, 0, -460}, false}},
            {"red, odd slot, item dropped: where it lies",
             [](Match& m) { item_state(m, 2); },
             {bot(3), 0, {0, 0, 0}, 1},
             {true, {200, 0, -500}, false}},
            {"red, odd slot, item carried by another: a console",
             [](Match& m) {
                 item_state(m, 1);
                 first(m, object_item)->holder = bot(9);
             },
             {bot(3), 0, {-100, 0, 0}, 1},
             {true, c0, false}},
            {"red, odd slot, item delivered: a console",
             [](Match& m) { item_state(m, 3); },
             {bot(3), 0, {-100, 0, 0}, 1},
             {true, c0, false}},
            // From the east, C1 is nearest but red's own: the next is C2.
            {"red, even slot: the nearest console not held by red",
             nullptr,
             {bot(3), 0, {900, 0, 0}, 2},
             {true, c2, false}},
            {"blue, even id: the same rule", nullptr, {bot(4), 1, {900, 0, 0}}, {true, c2, false}},
            {"blue, even id, from the west", nullptr, {bot(4), 1, {-900, 0, 0}}, {true, c0, false}},
            {"blue, odd id: none", nullptr, {bot(5), 1, {0, 0, 0}}, {false, {}, false}},
            {"the carrier: the nearest console of any owner",
             [](Match& m) {
                 item_state(m, 1);
                 first(m, object_item)->holder = bot(3);
             },
             {bot(3), 0, {900, 0, 0}, 1},
             {true, c1, false}},
            {"standing on a console, still no use", nullptr, {bot(4), 1, {-1000, 0, 0}}, {true, c0, false}},
        });
    // With nothing to fetch, red's odd slot falls back to the console rule, while an odd blue id
    // still gets nothing.
    run_cases(gm::occ, -1, consoles,
              {
                  {"no item, red: a console", nullptr, {bot(3), 0, {900, 0, 0}, 1}, {true, c2, false}},
                  {"no item, blue even", nullptr, {bot(4), 1, {-900, 0, 0}}, {true, c0, false}},
                  {"no item, blue odd: none", nullptr, {bot(5), 1, {0, 0, 0}}, {false, {}, false}},
              });
    // The only console is red's, which leaves the console rule without a candidate. The fetching
    // rule does not depend on consoles, so the odd slot keeps its target.
    const auto red_consoles_and_item = [](BotGoals& g) {
        g.add(object_console, 0, {-1000, 0, 0}, {-1000, 0, 40}, 150, 0);
        g.add(object_item, 0, {0, 0, -500}, {0, 0, -460});
    };
    run_cases(gm::occ, -1, red_consoles_and_item,
              {
                  {"every console red: none for the even slot",
                   nullptr,
                   {bot(3), 0, {0, 0, 0}, 2},
                   {false, {}, false}},
                  {"the odd slot still fetches",
                   nullptr,
                   {bot(3), 0, {0, 0, 0}, 1},
                   {true, {0, 0, -460}, false}},
              });
    // A carrier needs a console to deliver to. He is not sent back to the item's home when there
    // is none.
    run_cases(gm::occ, -1, [](BotGoals& g) { g.add(object_item, 0, {0, 0, -500}, {0, 0, -460}); },
              {
                  {"a carrier without consoles: none",
                   [](Match& m) {
                       item_state(m, 1);
                       first(m, object_item)->holder = bot(3);
                   },
                   {bot(3), 0, {0, 0, 0}, 1},
                   {false, {}, false}},
              });
}

// [SECTION] Horror Mode 2 and Pirate Mode

TEST(BotObjectives, HumanBotsRescueTheWaitingGirl)
{
    // The radius of 150 differs from the reach for use, which the rows put at 120 cm inclusive:
    // 130 cm is inside the radius and still gives no use.
    const auto girl = [](BotGoals& g) {
        g.add(object_girl, 0, {0, 0, 0}, {0, 0, 40}, 150);
    };
    // The target is her goal cell but the reach is measured from the girl: at z -120 the bot is
    // 120 cm from her and 160 cm from the cell, and use is expected. Being 210 cm above her is too
    // high, even with no horizontal distance.
    run_cases(gm::hr2, 0, girl,
              {
                  {"far: her goal cell", nullptr, {bot(4), 1, {900, 0, 0}}, {true, {0, 0, 40}, false}},
                  {"110 cm: use", nullptr, {bot(4), 1, {110, 0, 0}}, {true, {0, 0, 40}, true}},
                  {"120 cm: use", nullptr, {bot(4), 1, {0, 0, -120}}, {true, {0, 0, 40}, true}},
                  {"130 cm: not yet", nullptr, {bot(4), 1, {130, 0, 0}}, {true, {0, 0, 40}, false}},
                  {"210 cm above: not", nullptr, {bot(4), 1, {0, 210, 0}}, {true, {0, 0, 40}, false}},
                  {"host zombie: none",
                   nullptr,
                   {bot(3), 0, {0, 0, 0}, 0, role_host_zombie},
                   {false, {}, false}},
                  {"zombie: none", nullptr, {bot(3), 0, {0, 0, 0}, 0, role_zombie}, {false, {}, false}},
                  {"rescued: none",
                   [](Match& m) { first(m, object_girl)->state = 1; },
                   {bot(4), 1, {0, 0, 0}},
                   {false, {}, false}},
                  {"only the first girl counts",
                   [](Match& m) {
                       first(m, object_girl)->state = 1;
                       // Copied by value before the push_back, which may move the list's elements.
                       // The copy is set back to waiting, yet the bot gets nothing: the search
                       // stops at the first girl, who is already rescued.
                       ModeObject second = *first(m, object_girl);
                       second.state = 0;
                       m.objects.push_back(second);
                   },
                   {bot(4), 1, {0, 0, 0}},
                   {false, {}, false}},
              });
    run_cases(gm::hr2, 0, [](BotGoals&) {},
              {
                  {"no girl: none", nullptr, {bot(4), 1, {0, 0, 0}}, {false, {}, false}},
              });
}

// The box at the centre; strongholds north (red), far south (neutral) and
// east (blue).
void pirate_isle(BotGoals& g)
{
    // State 1 means the box is out. Its goal point is 60 cm off, but the cases expect the box's
    // own position, while strongholds are expected at their goal points.
    g.add(object_treasure, 0, {0, 0, 0}, {0, 0, 60}, 150).state = 1;
    g.add(object_stronghold, 0, {0, 0, 3000}, {0, 0, 3050}, 300, 0);
    g.add(object_stronghold, 1, {0, 0, -3500}, {0, 0, -3550}, 300, 2);
    g.add(object_stronghold, 2, {3000, 0, 0}, {3050, 0, 0}, 300, 1);
}

TEST(BotObjectives, PirateBotsTakeANearTreasureElseAStrongholdNotTheirs)
{
    const eng::Vec3 box{0, 0, 0}, east{3050, 0, 0}, south{0, 0, -3550}, north{0, 0, 3050};
    // The box counts only when strictly closer than 2500 cm; at exactly 2500 the bot takes the
    // south stronghold, 1000 cm away. From z 3000 a red bot stands on the north one, but it is
    // red's, so east at about 4243 beats south at 6500. States 1 and 2 both attract bots to the
    // box, 0 and 3 do not, and use needs it within reach: 110 cm passes, 130 fails.
    run_cases(gm::pir, 0, pirate_isle,
              {
                  {"3000 cm from the box: the nearest stronghold not red",
                   nullptr,
                   {bot(3), 0, {0, 0, 3000}},
                   {true, east, false}},
                  {"2500 cm is not closer than 2500",
                   nullptr,
                   {bot(3), 0, {0, 0, -2500}},
                   {true, south, false}},
                  {"2000 cm: the box itself", nullptr, {bot(3), 0, {0, 0, 2000}}, {true, box, false}},
                  {"110 cm: open it", nullptr, {bot(3), 0, {110, 0, 0}}, {true, box, true}},
                  {"130 cm: not yet", nullptr, {bot(3), 0, {130, 0, 0}}, {true, box, false}},
                  {"being opened: still the box",
                   [](Match& m) { first(m, object_treasure)->state = 2; },
                   {bot(4), 1, {0, 0, 100}},
                   {true, box, true}},
                  {"not out: strongholds",
                   [](Match& m) { first(m, object_treasure)->state = 0; },
                   {bot(4), 1, {0, 0, 100}},
                   {true, north, false}},
                  {"opened: strongholds",
                   [](Match& m) { first(m, object_treasure)->state = 3; },
                   {bot(3), 0, {1000, 0, 0}},
                   {true, east, false}},
                  {"every stronghold his side's: none",
                   [](Match& m) {
                       // The bot stands on the box, so it has to be out of play, or it would be
                       // his target whoever holds the strongholds.
                       first(m, object_treasure)->state = 0;
                       for (ModeObject& o : m.objects)
                           if (o.kind == object_stronghold) o.team = 1;
                   },
                   {bot(4), 1, {0, 0, 0}},
                   {false, {}, false}},
              });
}

} // namespace
} // namespace tlns
