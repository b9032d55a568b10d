// Horror items and Horror Mode 2's class choice, asked for the way a client
// asks: UseHorrorItem and PickClass handed to the match as messages from
// joined soldiers whose accounts hold the stock, and what every soldier's
// client then gets read from its socket.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/proto/lobby.h"
#include "game/proto/match.h"
#include "game/proto/match_world.h"
#include "server/bots/brain.h"
#include "server/match/match.h"
#include "server/match/spawns.h"
#include "server/tests/shot_rig.h"

namespace tlns {
namespace {

using tln::proto::Msg;

// The play, use and pick calls take this one fixed time, so an effect's end can be compared
// exactly: a ten-second boost must end at 1010, however long the test takes to run.
constexpr double now = 1000.0;
// Zero lies before the test's clock, so a time left at this value reads as an effect that has
// already ended and blocks nothing.
constexpr double unset = 0.0;

// Requests go through send as encoded bytes, so the message handler is tested along with the rules
// behind it. Results are checked twice: in the player and account records on the server, and in
// what a client's inbox received.
class HorrorItems : public test::ShotRig {
protected:
    // Soldier 0 uses the items, soldier 1 watches; both blue, in `mode`.
    Match& two(uint8_t mode)
    {
        // The order of these two calls fixes the indices used below: 0 in player, accounts and
        // links is the user, 1 is the watcher. Both have to join before play.
        soldier("user", 1);
        soldier("watcher", 1);
        Match& m = play(mode, now);
        // At 30 seconds the round is past its first 11, in which a class choice shortens the wait
        // for a respawn. Tests that depend on the round's age set their own afterwards.
        m.round_started_at = now - 30;
        return m;
    }
    void use(size_t i, uint8_t item)
    {
        send(i, tln::proto::encode_byte_request(Msg::UseHorrorItem, item), now);
    }
    void pick(size_t i, uint8_t horror_class, double at)
    {
        send(i, tln::proto::encode_byte_request(Msg::PickClass, horror_class), at);
    }
    std::vector<tln::proto::HorrorItemUsed> items_seen(size_t i)
    {
        // Each inbox call hands over what arrived since the one before, so a second call without a
        // new request gives an empty list. The tests count on that to tie a message to its
        // request.
        std::vector<tln::proto::HorrorItemUsed> out;
        for (const eng::net::Bytes& b : of(inbox(i), Msg::HorrorItemUsed)) {
            tln::proto::HorrorItemUsed u;
            // A message that fails to decode is reported but still added, so the counts in the
            // tests stay those of the messages received.
            EXPECT_TRUE(tln::proto::decode_horror_item_used(b, u));
            out.push_back(u);
        }
        return out;
    }
};

// [SECTION] Items

// Each row: the user's state before the request, the request, and what he
// holds after it. Times are absolute on the test's clock (now = 1000).
struct ItemCase {
    const char* what;
    uint8_t mode;
    uint8_t role;
    // A rescue kit heals by 100 up to the larger of max_health and 100. With 240 of 250 it stops
    // at 250, and with 60 of 40 it stops at 100.
    int32_t health, max_health;
    float boost;
    // The four end times are independent: a running one refuses the item that would set it, and an
    // item leaves the other three as they were.
    double boost_until, sight_until, steal_until, speed_until;
    uint8_t item;
    uint16_t stock;
    // Decides five expectations at once: whether the stock falls, the use is counted, the objects
    // are marked dirty, the watcher hears of it, and what number he hears.
    bool taken;
    // After:
    int32_t health_after;
    float boost_after;
    double boost_until_after, sight_until_after, steal_until_after, speed_until_after;
};

constexpr uint8_t hor = game_mode::hor, hr2 = game_mode::hr2;
constexpr uint8_t human = role_none, host = role_host_zombie, zombie = role_zombie;

const ItemCase item_cases[] = {
    // Effects.
    {"rescue kit heals 100", hor, human, 30, 100, 1, unset, unset, unset, unset, 1, 2, true,
     100, 1, unset, unset, unset, unset},
    {"rescue kit up to a higher max health", hor, human, 100, 250, 1, unset, unset, unset, unset,
     1, 1, true, 200, 1, unset, unset, unset, unset},
    {"rescue kit stops at max health", hr2, human, 240, 250, 1, unset, unset, unset, unset, 1, 1,
     true, 250, 1, unset, unset, unset, unset},
    {"rescue kit cap is never below 100", hor, human, 60, 40, 1, unset, unset, unset, unset, 1, 1,
     true, 100, 1, unset, unset, unset, unset},
    {"silver bullet", hor, human, 100, 100, 1, unset, unset, unset, unset, 2, 1, true, 100, 1.3f,
     now + 10, unset, unset, unset},
    {"silver bullet after a boost that just ended", hr2, human, 100, 100, 2, now, unset, unset,
     unset, 2, 1, true, 100, 1.3f, now + 10, unset, unset, unset},
    {"blind cleanse", hr2, human, 100, 100, 1, unset, unset, unset, unset, 3, 1, true, 100, 1,
     unset, now + 6, unset, unset},
    {"blood sucking", hr2, zombie, 200, 200, 1, unset, unset, unset, unset, 4, 1, true, 200, 1,
     unset, unset, now + 10, unset},
    {"shout of anger by a host", hor, host, 1500, 1500, 1, unset, unset, unset, unset, 5, 1,
     true, 1500, 1.3f, now + 10, unset, unset, unset},
    {"undead speed up", hr2, zombie, 200, 200, 1, unset, unset, unset, unset, 6, 3, true, 200, 1,
     unset, unset, unset, now + 7},

    // Refusals: nothing changes.
    {"outside the horror modes", game_mode::tdm, human, 30, 100, 1, unset, unset, unset, unset,
     1, 1, false, 30, 1, unset, unset, unset, unset},
    {"in training", game_mode::trn, human, 30, 100, 1, unset, unset, unset, unset, 1, 1, false,
     30, 1, unset, unset, unset, unset},
    {"rebirth is only for death", hor, human, 30, 100, 1, unset, unset, unset, unset, 0, 1, false,
     30, 1, unset, unset, unset, unset},
    {"unknown item 7", hor, human, 30, 100, 1, unset, unset, unset, unset, 7, 1, false, 30, 1,
     unset, unset, unset, unset},
    {"unknown item 255", hr2, zombie, 30, 200, 1, unset, unset, unset, unset, 255, 1, false, 30,
     1, unset, unset, unset, unset},
    {"an undead item for a human", hor, human, 100, 100, 1, unset, unset, unset, unset, 4, 1,
     false, 100, 1, unset, unset, unset, unset},
    {"a human item for an undead", hr2, zombie, 50, 200, 1, unset, unset, unset, unset, 1, 1,
     false, 50, 1, unset, unset, unset, unset},
    {"a human item for a host", hor, host, 100, 1500, 1, unset, unset, unset, unset, 2, 1, false,
     100, 1, unset, unset, unset, unset},
    {"rescue kit at full health", hor, human, 100, 100, 1, unset, unset, unset, unset, 1, 1,
     false, 100, 1, unset, unset, unset, unset},
    {"rescue kit above the cap", hor, human, 130, 100, 1, unset, unset, unset, unset, 1, 1, false,
     130, 1, unset, unset, unset, unset},
    {"silver bullet while a crate's boost runs", hr2, human, 100, 100, 2, now + 4, unset, unset,
     unset, 2, 1, false, 100, 2, now + 4, unset, unset, unset},
    {"shout of anger while a boost runs", hor, zombie, 200, 200, 1.3f, now + 0.1, unset, unset,
     unset, 5, 1, false, 200, 1.3f, now + 0.1, unset, unset, unset},
    {"blind cleanse while it runs", hor, human, 100, 100, 1, unset, now + 3, unset, unset, 3, 1,
     false, 100, 1, unset, now + 3, unset, unset},
    {"blood sucking while it runs", hr2, zombie, 200, 200, 1, unset, unset, now + 9, unset, 4, 1,
     false, 200, 1, unset, unset, now + 9, unset},
    {"speed up while super speed runs", hr2, host, 200, 200, 1, unset, unset, unset, now + 2, 6, 1,
     false, 200, 1, unset, unset, unset, now + 2},
    {"an empty stock", hor, human, 30, 100, 1, unset, unset, unset, unset, 1, 0, false, 30, 1,
     unset, unset, unset, unset},
};

TEST_F(HorrorItems, EffectsAndRefusals)
{
    Match& m = two(hor);
    MatchPlayer& p = player(0);
    Account& a = accounts[0];
    // All rows share one match and one soldier, so whatever a row can change has to be set again
    // here before its request. A new field in ItemCase needs its own line in this block.
    for (const ItemCase& c : item_cases) {
        SCOPED_TRACE(c.what);
        m.settings.mode = c.mode;
        p.role = c.role;
        // Undead play on team 0 and humans on team 1. The watcher stays on team 1, so the rows
        // with an undead user also show the news reaching the other team.
        p.team = c.role == human ? 1 : 0;
        p.health = c.health;
        p.max_health = c.max_health;
        p.damage_boost = c.boost;
        p.damage_boost_until = c.boost_until;
        p.clear_sight_until = c.sight_until;
        p.lifesteal_until = c.steal_until;
        p.speed_until = c.speed_until;
        p.horror_used = {};
        a.horror = {};
        // An id at or above horror_item_count has no entry to index. Those rows put their stock
        // under item 1 instead and check that this stock stays untouched.
        const size_t row = c.item < horror_item_count ? c.item : 1;
        a.horror[row] = c.stock;
        // Cleared last, so that a 1 after the request can come from this row alone.
        m.objects_dirty = 0;

        use(0, c.item);

        EXPECT_EQ(p.health, c.health_after);
        EXPECT_FLOAT_EQ(p.damage_boost, c.boost_after);
        EXPECT_DOUBLE_EQ(p.damage_boost_until, c.boost_until_after);
        EXPECT_DOUBLE_EQ(p.clear_sight_until, c.sight_until_after);
        EXPECT_DOUBLE_EQ(p.lifesteal_until, c.steal_until_after);
        EXPECT_DOUBLE_EQ(p.speed_until, c.speed_until_after);
        // A row with an empty stock is never marked as taken, so the subtraction cannot go below
        // zero.
        EXPECT_EQ(a.horror[row], c.taken ? c.stock - 1 : c.stock);
        EXPECT_EQ(p.horror_used[row], c.taken ? 1 : 0);
        EXPECT_EQ(m.objects_dirty, c.taken ? 1 : 0);
        // This is read on refusals too: it proves the silence and leaves an empty inbox, so the
        // next row starts its count at zero.
        const std::vector<tln::proto::HorrorItemUsed> seen = items_seen(1);
        if (c.taken) {
            // A failed ASSERT ends the whole test, rows still to come included, but without it the
            // next line could index an empty list.
            ASSERT_EQ(seen.size(), 1u);
            // The message names the user by his link's number and carries what is left after the
            // use: a stock of 2 is announced as 1.
            EXPECT_EQ(seen[0], (tln::proto::HorrorItemUsed{int32_t(links[0]), c.item,
                                                           uint16_t(c.stock - 1)}));
        } else {
            EXPECT_TRUE(seen.empty());
        }
    }
}

// Everyone hears of a spent item, the user included, and each use lowers
// the same stock until it is gone.
TEST_F(HorrorItems, EveryUseIsAnnouncedUntilTheStockRunsOut)
{
    Match& m = two(hr2);
    MatchPlayer& p = player(0);
    accounts[0].horror[1] = 2;
    // Health goes back to 10 before each request because a kit at full health is refused, which
    // would hide what the stock does.
    p.health = 10;
    use(0, 1);
    p.health = 10;
    use(0, 1);
    p.health = 10;
    use(0, 1); // none left
    // The third request finds no stock, so his health stays at the 10 set just before it.
    EXPECT_EQ(p.health, 10);
    EXPECT_EQ(accounts[0].horror[1], 0);
    EXPECT_EQ(p.horror_used[1], 2);
    const tln::proto::HorrorItemUsed first{int32_t(links[0]), 1, 1}, second{int32_t(links[0]), 1, 0};
    // Index 0 is the user himself. Both clients must get the two messages in order, with 1 and
    // then 0 left.
    for (size_t i : {0u, 1u}) {
        const std::vector<tln::proto::HorrorItemUsed> seen = items_seen(i);
        ASSERT_EQ(seen.size(), 2u) << i;
        EXPECT_EQ(seen[0], first);
        EXPECT_EQ(seen[1], second);
    }
    (void)m;
}

// The handler's own gates: a dead soldier and a match between rounds spend
// nothing; nor does a bot, which owns no items whatever it asks for.
TEST_F(HorrorItems, TheDeadBetweenRoundsAndBotsSpendNothing)
{
    Match& m = two(hor);
    MatchPlayer& p = player(0);
    accounts[0].horror[1] = 1;
    // He is hurt and holds a kit, so his health and stock give no reason to refuse; what remains
    // is his death, and then the state of the round.
    p.health = 20;
    p.alive = 0;
    use(0, 1);
    EXPECT_EQ(accounts[0].horror[1], 1);
    p.alive = 1;
    m.state = Match::State::round_over;
    use(0, 1);
    EXPECT_EQ(accounts[0].horror[1], 1);
    EXPECT_EQ(p.health, 20);

    m.state = Match::State::playing;
    // Having a brain is what makes a soldier a bot to the match. The item is then asked for by a
    // direct call, which goes past the handler's gates and reaches the rule inside
    // use_horror_item.
    p.brain = std::make_shared<BotBrain>();
    m.use_horror_item(p, 1, now);
    EXPECT_EQ(p.health, 20);
    EXPECT_EQ(accounts[0].horror[1], 1);
    p.role = role_zombie;
    m.use_horror_item(p, 6, now);
    EXPECT_DOUBLE_EQ(p.speed_until, 0);
    // Nothing was read before this point, so the one check covers all four requests of the test.
    EXPECT_TRUE(items_seen(1).empty());
}

// [SECTION] Class choice

struct ClassCase {
    const char* what;
    uint8_t mode;
    uint8_t role;
    uint8_t level;
    uint8_t horror_class;
    bool alive;
    double respawn_in; // from the request, when dead
    double round_age;  // seconds since the round began
    bool taken;
    double respawn_in_after;
};

// Within the first 11 seconds a dead undead's wait is cut to 0.5 seconds unless it is already
// shorter: 7 becomes 0.5 and 0.3 stays. At exactly 11 the wait is kept. Classes 3 to 6 can be
// chosen, class 4 from level 2 on, and a refused choice never shortens a wait.
const ClassCase class_cases[] = {
    {"a living zombie picks the hunter", hr2, zombie, 1, 6, true, 0, 30, true, 0},
    {"a host picks the boss", hr2, host, 1, 3, true, 0, 2, true, 0},
    {"the heavy", hr2, zombie, 1, 5, true, 0, 2, true, 0},
    {"the driller at rank 2", hr2, zombie, 2, 4, true, 0, 2, true, 0},
    {"a dead host early in the round comes back soon", hr2, host, 1, 6, false, 7, 3, true, 0.5},
    {"still early at 10.9 s", hr2, zombie, 1, 5, false, 10, 10.9, true, 0.5},
    {"at 11 s the wait stays", hr2, zombie, 1, 5, false, 10, 11, true, 10},
    {"15 s into the round the wait stays", hr2, zombie, 1, 6, false, 7, 15, true, 7},
    {"a sooner respawn is kept", hr2, zombie, 1, 6, false, 0.3, 3, true, 0.3},
    {"a respawn exactly 0.5 s away is kept", hr2, zombie, 1, 6, false, 0.5, 3, true, 0.5},

    {"the driller at rank 1", hr2, zombie, 1, 4, true, 0, 2, false, 0},
    {"a dead rank-1 driller keeps his wait", hr2, zombie, 1, 4, false, 7, 3, false, 7},
    {"the plain zombie", hr2, zombie, 5, 1, true, 0, 2, false, 0},
    {"the plain zombie woman", hr2, zombie, 5, 2, true, 0, 2, false, 0},
    {"class 0", hr2, zombie, 5, 0, true, 0, 2, false, 0},
    {"class 7", hr2, zombie, 5, 7, true, 0, 2, false, 0},
    {"class 255", hr2, zombie, 5, 255, true, 0, 2, false, 0},
    {"a human", hr2, human, 5, 6, true, 0, 2, false, 0},
    {"horror mode has no classes to choose", hor, zombie, 5, 6, false, 7, 3, false, 7},
    {"team deathmatch", game_mode::tdm, zombie, 5, 6, true, 0, 2, false, 0},
};

TEST_F(HorrorItems, ClassChoice)
{
    Match& m = two(hr2);
    MatchPlayer& p = player(0);
    for (const ClassCase& c : class_cases) {
        SCOPED_TRACE(c.what);
        m.settings.mode = c.mode;
        m.round_started_at = now - c.round_age;
        p.role = c.role;
        p.team = c.role == human ? 1 : 0;
        p.level = c.level;
        p.alive = c.alive;
        // The living have no respawn pending, which -1 stands for; the choice must not turn it
        // into a real time.
        p.respawn_at = c.alive ? -1 : now + c.respawn_in;
        // The old choice is 3, so a refusal shows as a 3 that stayed. In the row that picks 3
        // itself, choosing_class and objects_dirty tell the two outcomes apart.
        p.chosen_class = 3;
        p.choosing_class = 1;
        p.horror_class = 3;
        m.objects_dirty = 0;

        pick(0, c.horror_class, now);

        EXPECT_EQ(p.chosen_class, c.taken ? c.horror_class : 3);
        EXPECT_EQ(p.choosing_class, c.taken ? 0 : 1);
        EXPECT_EQ(p.horror_class, 3); // only the next spawn applies it
        EXPECT_EQ(m.objects_dirty, c.taken ? 1 : 0);
        if (c.alive)
            EXPECT_DOUBLE_EQ(p.respawn_at, -1);
        else
            EXPECT_DOUBLE_EQ(p.respawn_at, now + c.respawn_in_after);
    }
}

// The choice is the class he comes back as, with that class's health.
TEST_F(HorrorItems, TheChosenClassComesWithTheNextSpawn)
{
    Match& m = two(hr2);
    MatchPlayer& p = player(0);
    // He starts as class 3, so finding 4 after the spawn proves that the choice was applied. Level
    // 2 below is the least that class 4 accepts.
    m.make_zombie(p, role_zombie, 3);
    p.alive = 0;
    p.level = 2;
    p.respawn_at = now + 7;
    m.round_started_at = now - 3;
    pick(0, 4, now); // the driller
    EXPECT_DOUBLE_EQ(p.respawn_at, now + 0.5);
    // Spawned by hand at the moment he is due, since no match tick runs here to do it.
    m.spawn(p, now + 0.5);
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.horror_class, 4);
    // The expected health comes from the game's own function, so a change of its numbers does not
    // break this test.
    EXPECT_EQ(p.health, undead_health(4, 2));
}

} // namespace
} // namespace tlns
