// The mode tick: the objectives every mode plays for while a round runs. The
// Team Battle bomb, the item one side brings home, the escape, the Occupy
// consoles, the Horror Mode hosts (turned by the round reset's rules), the crates and the girl of
// Horror Mode 2, the Pirate Mode strongholds and treasure box, the Team Slayer tags, the end of
// passing boosts and the pace of the mode state; also the area damage the bomb and the undead
// skills deal, and the horror items taken from an account's stock.
//
// Objects are visited in list order and players in id order, so "the first
// player" is always the lowest id that qualifies. Server thread only.
//
// [SECTION] Reach and players
// [SECTION] Helpers
// [SECTION] Team Battle bomb
// [SECTION] The item and the escape
// [SECTION] Occupy consoles
// [SECTION] Horror modes
// [SECTION] Pirate Mode
// [SECTION] Tags, boosts and pacing
// [SECTION] The tick
// [SECTION] Blast
// [SECTION] Horror items
#include "server/modes/objectives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/log.h"
#include "game/proto/match_world.h"
#include "server/match/match.h"
#include "server/match/spawns.h"
#include "server/server.h"

namespace tlns {

// [SECTION] Reach and players

float horizontal_distance(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The reach is an upright cylinder, not a ball: the flat distance and the height difference are
// tested apart, and both limits are inclusive. With reach 250 and height 200, a player 240 away
// and 190 above still counts.
bool within_reach(eng::Vec3 player, eng::Vec3 object, float reach, float height)
{
    return horizontal_distance(player, object) <= reach && std::fabs(player.y - object.y) <= height;
}

// The result is a team number, 0 for red and 1 for blue, so it can be compared with an object's
// team directly. 2 stands both for nobody and for both sides at once; a caller who must tell these
// apart has to look at the counts again.
uint8_t stronghold_presence(uint32_t red, uint32_t blue)
{
    if (red && !blue) return 0;
    if (blue && !red) return 1;
    return 2;
}

// The sum is taken in 64 bits so that it cannot wrap before the cap is applied: 65530 plus 10
// gives 65535, not 4.
uint16_t add_capped(uint16_t value, uint32_t add)
{
    return uint16_t(std::min<uint64_t>(uint64_t(value) + add, 65535u));
}

namespace {

constexpr uint8_t mode_team_battle = game_mode::tb;
constexpr uint8_t mode_horror = game_mode::hor;
constexpr uint8_t mode_team_slayer = game_mode::ts;
constexpr uint8_t mode_occupy = game_mode::occ;
constexpr uint8_t mode_horror2 = game_mode::hr2;
constexpr uint8_t mode_pirate = game_mode::pir;

constexpr uint8_t mission_destroy = 1;
constexpr uint8_t mission_escape = 3;
constexpr uint8_t mission_dual = 4;

constexpr uint8_t reason_objective = 2;

// ModeEvent codes.
constexpr uint8_t event_planting = 0;
constexpr uint8_t event_planted = 1;
constexpr uint8_t event_defusing = 2;
constexpr uint8_t event_defused = 3;
constexpr uint8_t event_exploded = 4;
constexpr uint8_t event_item_taken = 5;
constexpr uint8_t event_item_dropped = 6;
constexpr uint8_t event_item_home = 7;
constexpr uint8_t event_item_delivered = 8;
constexpr uint8_t event_escaped = 9;
constexpr uint8_t event_console_taken = 14;
constexpr uint8_t event_stronghold_taken = 15;
constexpr uint8_t event_treasure = 16;
constexpr uint8_t event_crate = 17;
constexpr uint8_t event_girl = 18;
constexpr uint8_t event_tag = 21;

constexpr float reach_height = 200.0f;
constexpr float plant_reach = 250.0f;
constexpr float defuse_reach = 200.0f;
// Stored as the bomb object's radius only. Planting and defusing measure with their own reaches
// above, so changing this does not change who can defuse.
constexpr float bomb_radius = 200.0f;
constexpr double plant_seconds = 5.0;
constexpr double defuse_seconds = 7.0;
constexpr double bomb_fuse = 35.0;
constexpr float bomb_damage = 200.0f;
constexpr float bomb_blast_radius = 1500.0f;
constexpr float dropped_item_radius = 150.0f;
constexpr double item_return_after = 40.0;
constexpr double item_return_seconds = 3.0;
// Added to the player's height before the distance to the item is taken. On a dropped item (radius
// 150) at the player's own height this leaves a flat reach of about 102, since 102² + 110² is
// about 150².
constexpr float item_reach_raise = 110.0f;
constexpr double console_seconds = 10.0;
constexpr double crate_closed = 30.0;
constexpr double girl_away = 45.0;
constexpr double girl_rescue_seconds = 2.0;
constexpr double stronghold_score_every = 3.0;
constexpr double treasure_open_seconds = 3.0;
constexpr double treasure_away = 60.0;
constexpr double mode_state_busy = 0.1;
constexpr double mode_state_quiet = 1.0;
constexpr float blast_body_raise = 90.0f;
constexpr float blast_ray_raise = 50.0f;

bool is_undead(const MatchPlayer& p)
{
    return p.role == role_host_zombie || p.role == role_zombie;
}

// Alive, still in the match and on one of the two sides: observers and
// players of no team take part in no objective.
bool in_play(const MatchPlayer& p)
{
    return p.alive && !p.left && (p.team == 0 || p.team == 1);
}

// Zero means the use key is not held. The objectives write zero themselves after a finished plant,
// rescue or treasure, so that one long press does not run on into the next action.
bool holds_use(const MatchPlayer& p)
{
    return p.use_held_since > 0;
}

// Ask this only when holds_use() is true: with the start at zero it would return the whole clock.
// The time runs from the press of the key, so progress is computed afresh each tick rather than
// added up.
double action_time(const MatchPlayer& p, double now)
{
    return now - p.use_held_since;
}

bool in_reach(const MatchPlayer& p, const ModeObject& o, float reach)
{
    return within_reach(p.position, o.position, reach, reach_height);
}

bool in_reach(const MatchPlayer& p, const ModeObject& o)
{
    return in_reach(p, o, o.radius);
}

float distance3(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

eng::Vec3 raised(eng::Vec3 v, float by)
{
    return {v.x, v.y + by, v.z};
}

// The step shown to clients: 0.37 gives 3. Comparing it before and after a change marks the
// objects dirty about ten times over a full run instead of on every tick.
int tenths(float progress)
{
    return int(std::floor(10.0f * progress));
}

// A present player by id, or null: the objects keep ids, never pointers.
MatchPlayer* present(Match& m, uint32_t id)
{
    if (id == 0) return nullptr;
    MatchPlayer* p = m.find_player(id);
    return p && !p->left ? p : nullptr;
}

} // namespace

// [SECTION] Helpers

ModeObject* Match::find_object(uint8_t kind, int index)
{
    // A negative index matches every object of the kind, and the first in list order wins. The
    // pointer leads into the list, so it must not be kept across an insertion or removal.
    for (ModeObject& o : objects)
        if (o.kind == kind && (index < 0 || o.index == index)) return &o;
    return nullptr;
}

// The caller must look at found: without a base the returned position is all zeros, which cannot
// be told from a real place on the map.
eng::Vec3 Match::base_position(uint8_t team, bool& found) const
{
    for (const ModeObject& o : objects)
        if (o.kind == object_base && o.team == team) {
            found = true;
            return o.position;
        }
    found = false;
    return {};
}

// Puts the item on the ground: state 2, no holder and side 2, meaning nobody is returning it. The
// timer set here sends it home by itself after 40 seconds. The radius is replaced by the dropped
// one; item() takes the home radius back from extra.
void Match::drop_item(ModeObject& item, eng::Vec3 position, double now)
{
    item.state = 2;
    item.holder = 0;
    item.position = position;
    item.started = now;
    item.timer = now + item_return_after;
    item.side = 2;
    item.radius = dropped_item_radius;
    item.progress = 0;
    send_mode_event(event_item_dropped, 0, 2, item.index, position, 0);
}

namespace {

// Built anew for each call of mode_events(), with the time and step of that tick, so nothing in it
// survives between ticks. All lasting state sits in the match's objects, players and scores. The
// methods that return void cannot end the tick.
class ObjectiveTick {
public:
    ObjectiveTick(Match& m, double now, double dt) : m_(m), now_(now), dt_(dt) {}

    // Each returns true when it ended the tick.
    bool bomb();
    bool item();
    bool escape();
    bool consoles();
    void horror2();
    void pirate();
    void tags();
    void boosts();

private:
    // In a dual mission either team may pick the item up, and each carries it to its own base. In
    // other missions only red takes it. Without a map the answer is false.
    bool dual() const
    {
        return m_.settings.mode == mode_team_battle && m_.map &&
               m_.map->game_types.mission == mission_dual;
    }
    void win(uint8_t team) { m_.end_round_for(team, reason_objective, now_); }
    // A team other than 0 or 1 adds nothing. Scores stop at 65535.
    void count_mission_side(uint8_t team, uint32_t add)
    {
        if (team == 0) m_.red_score = add_capped(m_.red_score, add);
        if (team == 1) m_.blue_score = add_capped(m_.blue_score, add);
    }
    void stronghold(ModeObject& o);
    void treasure(ModeObject& box);
    // The size must not be zero, as the remainder would be undefined; both callers test for an
    // empty spawn list first.
    uint32_t draw_index(size_t n) { return uint32_t(m_.draw_random() % n); }

    Match& m_;
    double now_;
    double dt_;
};

// [SECTION] Team Battle bomb

bool ObjectiveTick::bomb()
{
    // Bomb states: 1 being planted, 2 planted, 3 being defused, 4 exploded, 5 defused. No object
    // exists before the first plant begins, and an abandoned plant removes it again.
    ModeObject* found = m_.find_object(object_bomb, -1);
    if (!found || found->state == 1) {
        // While a plant runs, only its holder passes the test below, so a second red player at the
        // site cannot add to it or take it over.
        for (auto& [id, p] : m_.players) {
            if (!in_play(p) || p.team != 0 || !holds_use(p)) continue;
            if (found && found->holder != id) continue;
            const ModeObject* site = nullptr;
            for (const ModeObject& o : m_.objects)
                if (o.kind == object_bomb_site && in_reach(p, o, plant_reach)) {
                    site = &o;
                    break;
                }
            if (!site) continue;
            if (!found) {
                ModeObject b;
                b.kind = object_bomb;
                b.state = 1;
                // The site is read before the insertion below on purpose: push_back may move the
                // list, which leaves site dangling. For the same reason found is taken from the
                // list again afterwards.
                b.index = site->index;
                b.holder = id;
                b.position = p.position;
                b.radius = bomb_radius;
                m_.objects.push_back(b);
                found = &m_.objects.back();
                m_.send_mode_event(event_planting, id, 0, b.index, p.position, 0);
            }
            ModeObject& b = *found;
            // Two seconds of holding give 2 / 5 = 0.4. The value is capped at 1, so a late tick
            // cannot overshoot.
            b.progress = float(std::min(action_time(p, now_) / plant_seconds, 1.0));
            m_.objects_dirty = 1;
            if (b.progress >= 1.0f) {
                b.state = 2;
                b.timer = now_ + bomb_fuse;
                b.progress = 0;
                b.holder = id;
                // Ends this press. The planter must press again before another timed action can
                // start for him.
                p.use_held_since = 0;
                m_.send_mode_event(event_planted, id, 0, b.index, b.position, 0);
                eng::log_message(1, "Match %u: %s planted the bomb at site %c", unsigned(m_.id),
                                 p.name.c_str(), char('A' + b.index));
            }
            break;
        }
        // Checked after the loop, because the loop skips a planter who died, left or let go. Any
        // of these, or stepping more than 250 from where he began, discards the bomb and all
        // progress; the next attempt starts from nothing.
        if (found && found->state == 1) {
            const MatchPlayer* h = present(m_, found->holder);
            if (!h || !h->alive || !holds_use(*h) || !in_reach(*h, *found, plant_reach)) {
                m_.objects.erase(m_.objects.begin() + (found - m_.objects.data()));
                m_.objects_dirty = 1;
                return false;
            }
        }
    }
    // Lets only a planted bomb through. After an explosion or a defuse the object stays in the
    // list in state 4 or 5, and this line keeps it from acting twice.
    if (!found || (found->state != 2 && found->state != 3)) return false;

    ModeObject& b = *found;
    MatchPlayer* defuser = nullptr;
    // A defuser who is still present but died, let go or walked off loses his progress and the
    // bomb falls back to state 2. The search below runs in the same tick, so another blue player
    // can take over at once.
    if (b.state == 3) {
        MatchPlayer* h = present(m_, b.holder);
        if (h && (!h->alive || !holds_use(*h) || !in_reach(*h, b, defuse_reach))) {
            b.state = 2;
            b.holder = 0;
            b.progress = 0;
            m_.objects_dirty = 1;
        } else if (h) {
            defuser = h;
        }
    }
    // A defuser who left leaves the defuse as it stood until another comes.
    if (!defuser) {
        for (auto& [id, p] : m_.players)
            if (in_play(p) && p.team == 1 && holds_use(p) && in_reach(p, b, defuse_reach)) {
                b.state = 3;
                b.holder = id;
                defuser = &p;
                m_.send_mode_event(event_defusing, id, 1, b.index, b.position, 0);
                break;
            }
    }
    // The defuse is settled before the fuse is looked at. When both run out in the same tick, the
    // defuse wins.
    if (defuser) {
        b.progress = float(std::min(action_time(*defuser, now_) / defuse_seconds, 1.0));
        m_.objects_dirty = 1;
        if (b.progress >= 1.0f) {
            b.state = 5;
            m_.send_mode_event(event_defused, defuser->id, 1, b.index, b.position, 0);
            eng::log_message(1, "Match %u: %s defused the bomb", unsigned(m_.id),
                             defuser->name.c_str());
            if (m_.state == Match::State::playing) win(1);
            return true;
        }
    }
    if (now_ >= b.timer) {
        b.state = 4;
        // Copied before the round is ended, so the blast does not depend on the object still being
        // in the list.
        const eng::Vec3 at = b.position;
        m_.send_mode_event(event_exploded, b.holder, 0, b.index, at, 0);
        eng::log_message(1, "Match %u: the bomb went off", unsigned(m_.id));
        if (m_.state == Match::State::playing) win(0);
        // The damage needs an attacker, and the first red player still in the match serves, dead
        // or alive, whether or not he planted. Through him blast() picks its victims, his enemies.
        // With no red player left the bomb hurts nobody, but red has already been given the round.
        for (auto& [id, p] : m_.players)
            if (!p.left && p.team == 0) {
                m_.blast(p, at, bomb_damage, tln::no_weapon, bomb_blast_radius, now_);
                break;
            }
        return true;
    }
    return false;
}

// [SECTION] The item and the escape

bool ObjectiveTick::item()
{
    ModeObject* found = m_.find_object(object_item, -1);
    if (!found) return false;
    // Item states: 0 at home, 1 carried, 2 dropped, 3 delivered. A delivered item is left alone by
    // the tests below.
    ModeObject& item = *found;
    const bool is_dual = dual();

    if (item.state == 1) {
        MatchPlayer* h = present(m_, item.holder);
        if (!h || !h->alive) {
            // A dead carrier drops the item where he lies. One who has left gives no position, so
            // the item falls where it was last carried, which the line below keeps up to date each
            // tick.
            m_.drop_item(item, h ? h->position : item.position, now_);
            return false;
        }
        item.position = h->position;
        bool home = false;
        // Home depends on the mode: any console in Occupy, the carrier's own team's base in Team
        // Battle. In other modes home stays false, so a carried item cannot be delivered.
        for (const ModeObject& goal : m_.objects) {
            if (m_.settings.mode == mode_occupy)
                home = goal.kind == object_console && in_reach(*h, goal);
            else if (m_.settings.mode == mode_team_battle)
                home = goal.kind == object_base && goal.team == h->team && in_reach(*h, goal);
            if (home) break;
        }
        if (!home) return false;
        item.state = 3;
        if (m_.settings.mode == mode_occupy) h->mode_counts[1] = add_capped(h->mode_counts[1], 1);
        m_.send_mode_event(event_item_delivered, h->id, h->team, item.index, h->position, 0);
        eng::log_message(1, "Match %u: %s brought the item home", unsigned(m_.id), h->name.c_str());
        win(h->team);
        return true;
    }
    if (item.state != 0 && item.state != 2) return false;

    bool returning = false;
    for (auto& [id, p] : m_.players) {
        if (!in_play(p) ||
            distance3(raised(p.position, item_reach_raise), item.position) > item.radius)
            continue;
        // A taker beats a returner: the loop goes on past blue players who are returning the item,
        // so a red player with a higher id still takes it, unless the return completes first in
        // this pass.
        if (p.team == 0 || is_dual) {
            item.state = 1;
            item.holder = id;
            item.side = 2;
            item.progress = 0;
            m_.send_mode_event(event_item_taken, id, p.team, item.index, p.position, 0);
            break;
        }
        // Only blue players outside a dual mission get here. An item lying at home gives them
        // nothing to do.
        if (item.state != 2) continue;
        returning = true;
        // Side 1 marks a return in progress. The clock starts with the first blue player in reach
        // and is shared: others may relieve him without a restart, as long as someone is in reach
        // on every tick.
        if (item.side != 1) {
            item.side = 1;
            item.started = now_;
        }
        item.progress = float(std::min((now_ - item.started) / item_return_seconds, 1.0));
        m_.objects_dirty = 1;
        if (item.progress >= 1.0f) {
            item.state = 0;
            item.position = item.home;
            item.side = 2;
            item.progress = 0;
            // The drop replaced the radius, so the one used at home is restored from extra.
            item.radius = float(item.extra);
            m_.send_mode_event(event_item_home, id, 1, item.index, item.home, 0);
        }
    }
    if (item.state == 2) {
        // Nobody is in reach any more, so the return is given up and the next one starts again
        // from zero.
        if (!returning && item.side == 1) {
            item.side = 2;
            item.progress = 0;
            m_.objects_dirty = 1;
        }
        if (now_ >= item.timer) {
            item.state = 0;
            item.position = item.home;
            item.radius = float(item.extra);
            m_.send_mode_event(event_item_home, 0, 2, item.index, item.home, 0);
        }
    }
    return false;
}

bool ObjectiveTick::escape()
{
    for (auto& [id, p] : m_.players) {
        if (!in_play(p) || p.team != 0) continue;
        bool out = false;
        for (const ModeObject& o : m_.objects)
            if (o.kind == object_base && o.team == 0 && in_reach(p, o)) {
                out = true;
                break;
            }
        if (!out) continue;
        // No longer alive, he fails in_play() on later ticks and is counted once, even if he still
        // stands in the zone.
        p.alive = 0;
        p.role = role_escaped;
        p.respawn_at = -1;
        m_.escaped = add_capped(m_.escaped, 1);
        // The event has one byte for the count, so it stops at 255 while the match's own counter
        // goes on.
        m_.send_mode_event(event_escaped, id, 0, uint8_t(std::min<uint32_t>(m_.escaped, 255)),
                           p.position, 0);
        eng::log_message(1, "Match %u: %s escaped (%u of %u)", unsigned(m_.id), p.name.c_str(),
                         unsigned(m_.escaped), unsigned(m_.escapes_needed));
    }
    // No escapes needed means the round had no escape rule (its zones were
    // never built), not that red has already won.
    if (m_.escapes_needed > 0 && m_.escaped >= m_.escapes_needed &&
        m_.state == Match::State::playing) {
        win(0);
        return true;
    }
    return false;
}

// [SECTION] Occupy consoles

bool ObjectiveTick::consoles()
{
    // The share of a console gained or lost in one tick, whatever the number of players. A step of
    // 0.05 seconds gives 0.005; the largest step mode_events() allows, 0.25, gives 0.025.
    const float rate = float(dt_ / console_seconds);
    uint32_t total = 0, held = 0;
    for (ModeObject& o : m_.objects) {
        if (o.kind != object_console) continue;
        ++total;
        // A console taken by red stays red: it is counted as held and skipped, so blue cannot win
        // it back here.
        if (o.team == 0) {
            ++held;
            continue;
        }
        uint32_t red = 0, blue = 0;
        MatchPlayer* first_red = nullptr;
        for (auto& [id, p] : m_.players) {
            if (!in_play(p) || !in_reach(p, o)) continue;
            if (p.team == 0) {
                if (!first_red) first_red = &p;
                ++red;
            } else {
                ++blue;
            }
        }
        const int before = tenths(o.progress);
        // Red alone raises the progress. With red absent it falls at the same rate, whether blue
        // is there or not. With both sides in reach it stands still.
        if (red && !blue) {
            o.progress = std::min(o.progress + rate, 1.0f);
            o.side = 0;
            o.holder = first_red->id;
        } else if (!red && o.progress > 0) {
            o.progress = std::max(o.progress - rate, 0.0f);
        }
        if (tenths(o.progress) != before) m_.objects_dirty = 1;
        if (o.progress >= 1.0f) {
            o.team = 0;
            // Each red player in reach gets the credit, not just the first one, whom the event
            // names.
            for (auto& [id, p] : m_.players)
                if (in_play(p) && p.team == 0 && in_reach(p, o))
                    p.mode_counts[0] = add_capped(p.mode_counts[0], 1);
            ++held;
            m_.send_mode_event(event_console_taken, o.holder, 0, o.index, o.position, 0);
        }
    }
    // Without the test of total, a map with no consoles would count as won, since zero held equals
    // zero in all.
    if (total > 0 && held == total && m_.state == Match::State::playing) {
        win(0);
        return true;
    }
    return false;
}

// [SECTION] Horror modes

void ObjectiveTick::horror2()
{
    for (auto& [id, p] : m_.players)
        if (p.choosing_class && now_ >= p.choose_until) {
            p.choosing_class = 0;
            m_.objects_dirty = 1;
        }

    auto human = [](const MatchPlayer& p) { return in_play(p) && !is_undead(p); };
    for (ModeObject& crate : m_.objects) {
        if (crate.kind != object_crate) continue;
        if (crate.state == 0 && now_ >= crate.timer) {
            crate.state = 1;
            // Drawn when the crate opens, not when it is taken. Values 0 to 3 choose a gift below;
            // 4 and 5 fall to the default, an empty crate that still closes and sends its event.
            crate.extra = uint16_t(m_.draw_random() % 6);
            m_.objects_dirty = 1;
        }
        if (crate.state != 1) continue;
        for (auto& [id, p] : m_.players) {
            if (!human(p) || !in_reach(p, crate)) continue;
            switch (crate.extra) {
            case 0:
                // The outer max keeps health that is already above the maximum. With 120 of 100,
                // the inner min gives 100 and the player keeps 120; with 70 of 100 he gets 100,
                // not 120.
                p.health = std::max(p.health, std::min(p.health + 50, p.max_health));
                break;
            case 1:
                for (auto& [oid, other] : m_.players)
                    if (human(other))
                        other.health =
                            std::max(other.health, std::min(other.health + 30, other.max_health));
                break;
            case 2:
                p.damage_boost = 2.0f;
                p.damage_boost_until = now_ + 15.0;
                break;
            case 3:
                p.damage_boost = 3.0f;
                p.damage_boost_until = now_ + 8.0;
                break;
            default:
                break;
            }
            crate.state = 0;
            // The first human in id order takes the crate, which then stays closed for 30 seconds
            // before a new draw.
            crate.timer = now_ + crate_closed;
            m_.send_mode_event(event_crate, id, p.team, uint8_t(crate.extra), crate.position, 0);
            break;
        }
    }

    ModeObject* girl = m_.find_object(object_girl, -1);
    if (!girl) return;
    // State 2 is away, state 0 waiting for rescue. Without a map or spawn points she stays away,
    // as there is no place to draw.
    if (girl->state == 2 && now_ >= girl->timer && m_.map && !m_.map->npc_spawns.empty()) {
        girl->state = 0;
        girl->position = m_.map->npc_spawns[draw_index(m_.map->npc_spawns.size())];
        m_.objects_dirty = 1;
    }
    if (girl->state != 0) return;
    for (auto& [id, p] : m_.players) {
        if (!human(p) || !in_reach(p, *girl) || !holds_use(p)) continue;
        girl->holder = id;
        const double held = action_time(p, now_);
        // The factor is one over girl_rescue_seconds, written out. If that constant changes, this
        // must change with it, or the shown progress and the rescue will disagree.
        girl->progress = float(std::min(held * 0.5, 1.0));
        m_.objects_dirty = 1;
        if (held >= girl_rescue_seconds) {
            for (auto& [oid, other] : m_.players)
                if (human(other)) other.health = other.max_health;
            p.mode_counts[2] = add_capped(p.mode_counts[2], 1);
            girl->state = 2;
            girl->progress = 0;
            girl->timer = now_ + girl_away;
            p.use_held_since = 0;
            m_.send_mode_event(event_girl, id, p.team, 0, girl->position, 0);
        }
        break;
    }
}

// [SECTION] Pirate Mode

void ObjectiveTick::stronghold(ModeObject& o)
{
    // A full run up takes 8 seconds and an abandoned one fades in 24. The number of players does
    // not speed it up. Taking a fully held enemy stronghold needs 16 seconds: 8 down to neutral,
    // then 8 up.
    const float up = float(dt_ * 0.125);
    const float down = float(dt_ / 24.0);
    uint32_t red = 0, blue = 0;
    for (const auto& [id, p] : m_.players)
        if (in_play(p) && in_reach(p, o)) (p.team == 0 ? red : blue) += 1;
    const uint8_t presence = stronghold_presence(red, blue);
    const int before = tenths(o.progress);

    if (presence == 2) {
        // Presence 2 also covers a contested stronghold, hence the look at both counts. Only an
        // empty, neutral one fades; a contested one stands still, and an owned one keeps its
        // progress while empty.
        if (o.team == 2 && o.progress > 0 && red == 0 && blue == 0)
            o.progress = std::max(o.progress - down, 0.0f);
    } else if (presence == o.team) {
        // An owner who stands there alone restores the stronghold at once, however far the enemy
        // had brought it down.
        o.progress = 1;
        o.side = 2;
    } else {
        o.side = presence;
        if (o.team == 2) {
            o.progress = std::min(o.progress + up, 1.0f);
            if (o.progress >= 1.0f) {
                o.team = presence;
                for (auto& [id, p] : m_.players)
                    if (in_play(p) && p.team == presence && in_reach(p, o)) {
                        p.pirate_points = add_capped(p.pirate_points, 3);
                        p.mode_counts[0] = p.pirate_points;
                    }
                m_.send_mode_event(event_stronghold_taken, 0, presence, o.index, o.position, 0);
            }
        } else {
            o.progress = std::max(o.progress - up, 0.0f);
            if (o.progress <= 0.0f) {
                o.team = 2;
                // Marked by hand because the tenths below may not show it: going from 0.05 to 0 is
                // step 0 both times, yet the owner has changed.
                m_.objects_dirty = 1;
            }
        }
    }
    if (tenths(o.progress) != before) m_.objects_dirty = 1;
}

void ObjectiveTick::treasure(ModeObject& box)
{
    // Box states: 0 away, 1 waiting to be opened, 2 being opened. It appears at a random spawn
    // point once its timer has passed, and can be opened from the next tick on.
    if (box.state == 0) {
        if (now_ >= box.timer && m_.map && !m_.map->npc_spawns.empty()) {
            box.state = 1;
            box.position = m_.map->npc_spawns[draw_index(m_.map->npc_spawns.size())];
            m_.send_mode_event(event_treasure, 0, 2, 0, box.position, 0);
        }
        return;
    }
    MatchPlayer* opener = nullptr;
    if (box.state == 2) {
        MatchPlayer* h = present(m_, box.holder);
        // As with the defuse, an opener who dies, lets go or walks off loses the progress. One who
        // left the match does not reset the box; the search below hands it to the next player
        // holding use.
        if (h && (!h->alive || !holds_use(*h) || !in_reach(*h, box))) {
            box.state = 1;
            box.holder = 0;
            box.progress = 0;
            m_.objects_dirty = 1;
        } else if (h) {
            opener = h;
        }
    }
    if (!opener && (box.state == 1 || box.state == 2)) {
        for (auto& [id, p] : m_.players)
            if (in_play(p) && holds_use(p) && in_reach(p, box)) {
                box.state = 2;
                box.holder = id;
                opener = &p;
                break;
            }
    }
    if (!opener) return;
    box.progress = float(std::min(action_time(*opener, now_) / treasure_open_seconds, 1.0));
    m_.objects_dirty = 1;
    if (box.progress < 1.0f) return;
    // The team gets 10 points and the opener 5 of his own. The mode count is a copy of the pirate
    // points and must be set again whenever they change.
    count_mission_side(opener->team == 0 ? 0 : 1, 10);
    m_.send_scores();
    opener->pirate_points = add_capped(opener->pirate_points, 5);
    opener->mode_counts[0] = opener->pirate_points;
    opener->use_held_since = 0;
    m_.send_mode_event(event_treasure, opener->id, opener->team, 1, box.position, 0);
    box.state = 0;
    box.holder = 0;
    box.progress = 0;
    box.timer = now_ + treasure_away;
}

void ObjectiveTick::pirate()
{
    m_.update_cannons(now_, dt_);
    for (ModeObject& o : m_.objects)
        if (o.kind == object_stronghold) stronghold(o);

    // Each stronghold gives its owner one point per interval: two red and one blue add 2 and 1.
    // The timer restarts at the present time, so a late tick delays the next score and missed
    // intervals are not made up.
    if (now_ - m_.mode_timer >= stronghold_score_every) {
        m_.mode_timer = now_;
        uint32_t red = 0, blue = 0;
        for (const ModeObject& o : m_.objects)
            if (o.kind == object_stronghold) {
                red += o.team == 0;
                blue += o.team == 1;
            }
        count_mission_side(0, red);
        count_mission_side(1, blue);
        if (red + blue > 0) {
            m_.objects_dirty = 1;
            m_.send_scores();
        }
    }
    if (ModeObject* box = m_.find_object(object_treasure, -1)) treasure(*box);
}

// [SECTION] Tags, boosts and pacing

void ObjectiveTick::tags()
{
    for (ModeObject& tag : m_.objects) {
        if (tag.kind != object_tag || tag.state != 0) continue;
        // An expired tag is only marked and goes without an event; the time is tested before the
        // players, so it cannot be collected in that tick.
        if (now_ >= tag.timer) {
            tag.state = 1;
            continue;
        }
        for (auto& [id, p] : m_.players)
            if (in_play(p) && in_reach(p, tag)) {
                tag.state = 1;
                m_.send_mode_event(event_tag, id, p.team, 0, tag.position, 0);
                break;
            }
    }
    const size_t before = m_.objects.size();
    // Removal waits until the loop is done, as erasing inside it would upset the iteration.
    std::erase_if(m_.objects,
                  [](const ModeObject& o) { return o.kind == object_tag && o.state != 0; });
    if (m_.objects.size() != before) m_.objects_dirty = 1;
}

void ObjectiveTick::boosts()
{
    for (auto& [id, p] : m_.players) {
        bool ended = false;
        // Zero means no boost. Clearing an expired time makes its end count once; otherwise each
        // later tick would mark the objects dirty again.
        for (double* until : {&p.speed_until, &p.jump_until, &p.search_until, &p.rage_until,
                              &p.spawn_protected_until, &p.clear_sight_until})
            if (*until > 0 && *until <= now_) {
                *until = 0;
                ended = true;
            }
        if (ended) m_.objects_dirty = 1;
    }
}

} // namespace

bool mode_state_due(bool dirty, double since_sent)
{
    // Changes go out at most every 0.1 seconds and an unchanged state once a second. At 0.4
    // seconds since the last send, the state is due only if something changed.
    return dirty ? since_sent >= mode_state_busy : since_sent >= mode_state_quiet;
}

// [SECTION] The tick

void Match::mode_events(double now)
{
    // A stalled server must not hand out progress in one jump: after a pause of 2 seconds only
    // 0.25 count, and a clock that went back counts as zero. This bounds what is added up by
    // steps; actions timed from a key press use the full time.
    const double dt = std::clamp(now - mode_ticked_at, 0.0, 0.25);
    mode_ticked_at = now;

    // Must run before the map is read for the mission below, so that the tick goes by the map as
    // it stands after this call.
    rebuild_late_map(now);

    ObjectiveTick tick(*this, now, dt);
    const uint8_t mode = settings.mode;
    const uint8_t mission = map ? map->game_types.mission : 0;
    // An objective that ended the tick returns at once, so the later objectives, the boosts and
    // the regular state message are skipped for that tick.
    if (mode == mode_team_battle && mission == mission_destroy && tick.bomb()) return;
    if (tick.item()) return;
    if (mode == mode_team_battle && mission == mission_escape && tick.escape()) return;
    if (mode == mode_occupy && tick.consoles()) return;
    if (mode == mode_horror) turn_horror_hosts(now);
    if (mode == mode_horror2) tick.horror2();
    if (mode == mode_pirate) tick.pirate();
    if (mode == mode_team_slayer) tick.tags();
    tick.boosts();

    if (mode_state_due(objects_dirty != 0, now - mode_state_sent_at)) send_mode_state(now);
}

// [SECTION] Blast

void Match::blast(MatchPlayer& attacker, eng::Vec3 centre, float damage, uint16_t weapon,
                  float radius, double now)
{
    // The ids are collected first because a kill may change the player records while the damage is
    // being dealt.
    std::vector<uint32_t> victims;
    for (const auto& [id, p] : players)
        if (id != attacker.id && !p.left && p.alive && is_enemy(attacker, p)) victims.push_back(id);
    const uint32_t attacker_id = attacker.id;
    for (uint32_t id : victims) {
        MatchPlayer* victim = find_player(id);
        // A kill may have changed the record; the attacker is looked up again too.
        MatchPlayer* by = find_player(attacker_id);
        // Each hit checks again, since an earlier one in this blast may have removed either player
        // or killed the victim.
        if (!victim || !by || !victim->alive) continue;
        const float amount = blast_amount(centre, raised(victim->position, blast_body_raise),
                                          damage, radius, map.get() ? &map->world : nullptr);
        // A negative amount means out of range, as opposed to a small hit.
        if (amount < 0) continue;
        apply_damage(*by, *victim, int32_t(std::lround(amount)), cause_blast, weapon, now, true,
                     weapon == tln::no_weapon ? damage_not_explosive : 0);
    }
}

// The damage falls in a straight line with distance, but not below a fifth inside the radius. The
// bomb (200 damage, radius 1500) deals 120 at 600 and 40 at 1400; beyond 1500 the result is -1. If
// the world blocks the ray to the body the amount is halved, so 120 becomes 60. Without a world
// there is no cover.
float blast_amount(eng::Vec3 centre, eng::Vec3 body, float damage, float radius,
                   const eng::CollisionTree* world)
{
    const float d = distance3(centre, body);
    // Written as a negated test so that a distance that is not a number is also out of range.
    if (!(d <= radius)) return -1;
    float amount = std::max(1.0f - d / radius, 0.2f) * damage;
    if (world && world->ray_cast(raised(centre, blast_ray_raise), body).fraction < 1.0f)
        amount *= 0.5f;
    return amount;
}

// [SECTION] Horror items

bool Match::consume_horror_item(MatchPlayer& player, uint8_t item)
{
    // The bound on item also guards the two arrays indexed below. Bots have no stock, so they
    // cannot use items this way.
    if (player.is_bot() || item >= horror_item_count) return false;
    Peer* peer = server ? server->find_peer(player.id) : nullptr;
    if (!peer || !peer->account) return false;
    Account& account = *peer->account;
    // Up to here nothing has changed, so false means nothing was spent. Callers should make their
    // own checks first, as use_horror_item() does, because true means the item is gone.
    if (account.horror[item] == 0) return false;
    --account.horror[item];
    server->accounts.mark_changed(account.id);
    player.horror_used[item] = add_capped(player.horror_used[item], 1);

    tln::proto::HorrorItemUsed used;
    used.player = int32_t(player.id);
    used.item = item;
    // Read after the count went down, so clients get what is left.
    used.left = account.horror[item];
    broadcast(tln::proto::encode_horror_item_used(used), true, 0);
    objects_dirty = 1;
    return true;
}

} // namespace tlns
