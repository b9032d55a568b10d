// The server's match messages applied to the world, once a frame, and the
// feed of a watched recording. Every message comes from a stranger: it is
// read whole through its decoder (lengths, list sizes, finite floats, slot,
// feat and item ranges are the decoders'), and anything malformed is
// dropped without a word. Main thread.
#include <algorithm>
#include <cmath>
#include <span>

#include "client/app.h"
#include "client/world/vec_ops.h"
#include "client/world/world.h"
#include "eng/text.h"
#include "game/proto/lobby.h"
#include "game/rules/forces.h"
#include "game/rules/items.h"
#include "game/rules/modes.h"
#include "game/rules/radio.h"
#include "game/rules/wares.h"
#include "ui/kit/space.h"

namespace tln {

namespace {

using proto::Msg;

// Each of these three caps is enforced right after an insert by dropping the oldest entry, so the
// lists stay bounded however many messages arrive.
constexpr size_t kill_feed_kept = 6;
constexpr size_t notices_kept = 4;
constexpr size_t sprays_kept = 64;

// Body kind 2 picks the female variant of hit sounds and radio voices. Callers pass force 0 when
// the soldier is unknown.
bool is_female(uint8_t force)
{
    return force_body_kind(force) == 2;
}

// Appends a notice and drops the oldest ones past the cap. The strings are taken by value and
// moved in, so callers can hand over temporaries. notice_at is the time of the newest notice,
// whichever older ones remain.
void push_notice(GameWorld& world, std::string title, std::string text, double now)
{
    world.notices.push_back({std::move(title), std::move(text), now});
    while (world.notices.size() > notices_kept) world.notices.pop_front();
    world.notice_at = now;
}

} // namespace

// [SECTION] The queue and the recording feed

void GameWorld::drain_messages()
{
    std::deque<std::vector<uint8_t>>& queue =
        showing_recording ? recording_queue : app->session.match_queue;
    // A handler never queues, so the queue is walked as it stands.
    while (!queue.empty()) {
        // The message is moved out before the pop, so its bytes stay alive in this local for the
        // whole of on_message.
        const std::vector<uint8_t> message = std::move(queue.front());
        queue.pop_front();
        on_message(message.data(), message.size());
    }
}

// Raises showing_recording, which points drain_messages at recording_queue and keeps on_message
// from rumbling the controller or leaving for the result screen, then loads the match from its
// description.
void GameWorld::start_loading_replay(const proto::MatchSetup& description)
{
    showing_recording = true;
    start_loading(description, true);
}

// Takes one recorded message. In normal playback the bytes are copied into the queue for the next
// drain_messages, so the caller may reuse its buffer. While seeking, the message is applied at
// once, so the world's state catches up without waiting for frames.
void GameWorld::feed(const uint8_t* data, size_t size, bool seeking)
{
    if (!seeking) {
        recording_queue.emplace_back(data, data + size);
        return;
    }
    // The type is read from the first byte below, so an empty message has to leave here. On the
    // queued path on_message makes the same check.
    if (size == 0) return;
    switch (Msg(data[0])) {
    // These five are momentary sounds, marks and lines that would all burst out together during a
    // seek. Skipping Damage does not lose health, because Snapshot rows carry it too.
    case Msg::ChatLine:
    case Msg::Damage:
    case Msg::ShotFx:
    case Msg::GrenadeFx:
    case Msg::RadioFx: return;
    default: on_message(data, size);
    }
}

// Clears what the old playback position left behind, so that messages fed from the new one do not
// mix with it. Soldier entries stay in the map with their names, teams and looks; their life,
// snapshots and score counters are wiped.
void GameWorld::reset_for_seek()
{
    // Messages still queued belong to the position being left and would otherwise be applied after
    // the jump.
    recording_queue.clear();
    tracers.clear();
    grenades.clear();
    smokes.clear();
    effects = MatchEffects{};
    kill_feed.clear();
    blinded_until = long_ago;
    banner.clear();
    red_score = 0;
    blue_score = 0;
    for (auto& [id, soldier] : soldiers) {
        soldier.alive = false;
        soldier.snapshots.clear();
        // Zero means no visible snapshot yet: the next row places the soldier directly and makes
        // no reload or weapon change sound against stale state.
        soldier.last_snapshot_time = 0;
        soldier.kills = soldier.deaths = soldier.assists = soldier.points = 0;
    }
}

// Collects the hits the local player lands on one victim into a running series. A gap of more than
// 3 seconds starts a new one: 30 at t=10 and 40 at t=12 total 70, then 25 at t=15.5 starts again
// at 25. The total also counts hits that have already dropped off the capped list.
void GameWorld::note_hit_given(uint32_t victim, int damage, bool headshot, double now)
{
    HitsGiven& entry = hits_given[victim];
    // Measured from the latest hit, not the first, so a series can run on for as long as hits keep
    // coming within 3 seconds of each other.
    if (now - entry.last > 3.0) {
        entry.hits.clear();
        entry.total = 0;
    }
    entry.hits.push_back({damage, headshot, now});
    while (entry.hits.size() > hits_kept) entry.hits.pop_front();
    entry.total += damage;
    entry.last = now;
}

// [SECTION] One message

namespace {

// Copies one row of the server's table over the soldier's counters. The values are totals that
// replace the old ones, so applying a row twice does no harm. With keep_fifth set, fifth_counter
// keeps its value; MatchOver asks for that, Score does not.
void apply_score_row(GameWorld::Soldier& s, const proto::ScoreRow& row, bool keep_fifth)
{
    s.kills = row.kills;
    s.deaths = row.deaths;
    s.assists = row.reserved_a;
    s.points = row.points;
    if (!keep_fifth) s.fifth_counter = row.reserved_b;
    s.goal_a = row.goal_a;
    s.goal_b = row.goal_b;
    s.goal_c = row.goal_c;
    s.head_kills = row.head_kills;
}

} // namespace

// Applies one message, chosen by its first byte. Each case decodes into a local struct before
// using any field. Times come from the frame clock, so messages handled in the same frame share
// one time, and a recording is stamped with playback time.
void GameWorld::on_message(const uint8_t* data, size_t size)
{
    // The size test must come first, since it guards the read of data[0]. The range test turns
    // away types outside the match block before the cast to Msg.
    if (size == 0 || data[0] < uint8_t(Msg::MatchBegin) || data[0] > uint8_t(Msg::CannonFx)) return;
    const std::span<const uint8_t> message(data, size);
    const double now = app->frame_time;

    switch (Msg(data[0])) {
    case Msg::MatchBegin: {
        // A second MatchBegin is ignored, so it cannot put the mode's name back on the banner in
        // the middle of a match.
        if (match_begun || !proto::decode_empty(message, Msg::MatchBegin)) return;
        match_begun = true;
        banner = mode_info(settings.mode).name;
        banner_at = now;
        return;
    }

    case Msg::Snapshot: {
        proto::Snapshot snapshot;
        if (!proto::decode_snapshot(message, snapshot)) return;
        round_time_left = snapshot.time_left;
        for (const proto::SoldierState& row : snapshot.soldiers) {
            const uint32_t id = uint32_t(row.id);
            const bool row_alive = (row.state & proto::soldier_alive) != 0;
            // The local player's row gives health and can end his life but never begin it: coming
            // alive is left to Spawn. His position and view are not taken from the snapshot.
            if (id == own_id) {
                health = row.health;
                if (!row_alive && alive) alive = false;
                continue;
            }
            Soldier& s = soldiers[id];
            s.id = id;
            // A hidden soldier's track is thrown away, so that when he is seen again he appears at
            // his new place instead of gliding there from where he vanished.
            if (row.state & proto::soldier_hidden) {
                s.hidden = true;
                s.alive = row_alive;
                s.snapshots.clear();
                s.last_snapshot_time = 0;
                continue;
            }
            s.hidden = false;
            // Sounds need an earlier snapshot and a soldier alive in both, otherwise first sight
            // or a respawn would be heard as a reload or a weapon change.
            if (s.last_snapshot_time > 0 && s.alive && row_alive) {
                const uint16_t weapon = uint16_t(row.weapon);
                // The reload sound starts on the change into reloading, not on each snapshot that
                // still carries the bit. An unknown weapon passes a reload time of 0.
                if ((row.state & proto::soldier_reloading) && !(s.flags & proto::soldier_reloading)) {
                    const WeaponInfo* info = weapon_by_id(weapon);
                    sounds->queue_weapon_sounds(id, row.weapon, &row.position, info ? info->reload : 0.0f);
                } else if (weapon != s.weapon && row.weapon != -1 && s.weapon != no_weapon) {
                    sounds->end_fire(id, weapon, &row.position);
                }
            }
            // A respawn is never blended with the old life.
            if (row_alive && !s.alive) s.snapshots.clear();
            s.snapshots.push_back({now, row.position, row.velocity, row.yaw, row.pitch, row.state});
            while (s.snapshots.size() > snapshots_kept) s.snapshots.pop_front();
            // On first sight there is nothing to blend from, so position and yaw are set directly.
            // Later rows just extend the snapshot list here.
            if (!(s.last_snapshot_time > 0)) {
                s.position = row.position;
                s.yaw = row.yaw;
            }
            // These are written last because the tests above compare the new row with the previous
            // alive state, weapon and time.
            s.alive = row_alive;
            s.health = row.health;
            s.weapon = uint16_t(row.weapon);
            s.last_snapshot_time = now;
        }
        return;
    }

    case Msg::Spawn: {
        proto::Spawn spawn;
        if (!proto::decode_spawn(message, spawn)) return;
        const uint32_t id = uint32_t(spawn.id);
        Soldier& s = soldiers[id];
        s.id = id;
        s.alive = true;
        s.health = spawn.health;
        s.team = spawn.team;
        s.force = spawn.force;
        s.loadout = spawn.loadout.weapons;
        // A horror class takes precedence over force and worn items when the look is chosen. The
        // undead: prefix keeps those keys in a group of their own.
        const ModePlayer* entry = find_player(id);
        const std::string key = entry && entry->horror_class != 0
                                    ? std::string("undead:") + horror_class_info(entry->horror_class).code
                                    : look_key(s.force, s.worn);
        // Runs when the look changed or no model is set yet. If the wanted look is not among the
        // loaded models, the earlier model stays. The motions are cleared so the new look does not
        // go on with the old one's animation.
        if (key != s.look_key || !s.model) {
            s.look_key = key;
            const auto model = soldier_models.find(key);
            if (model != soldier_models.end()) s.model = model->second;
            s.upper_motion.clear();
            s.leg_motion.clear();
        }
        s.out_of_mode = false;
        // Undoes what Rearm changed in shown_weapons during the previous life.
        s.shown_weapons = s.saved_weapons;
        // A spawn message either carries an exact position or names a numbered spawn point of the
        // team, which is looked up here.
        s.position = spawn.placed ? spawn.position : spawn_point(spawn.team, spawn.spawn);
        s.snapshots.clear();
        s.death_motion.clear();
        if (id == own_id && is_ready) spawn_local(spawn);
        return;
    }

    case Msg::Damage: {
        proto::Damage d;
        if (!proto::decode_damage(message, d)) return;
        const uint32_t attacker = uint32_t(d.attacker), victim = uint32_t(d.victim);
        const bool victim_local = victim == own_id;
        if (victim_local) {
            health = d.health;
            hit_flash_at = now;
            hit_taken_at = now;
            if (!showing_recording) app->rumble(0.75f, 0.18f);
            attacker_position = d.from;
            // Damage done to oneself is left out of the tally, which the death summary in Kill
            // later looks up by killer.
            if (attacker != own_id) {
                DamageTally& t = damage_taken[attacker];
                t.total += d.amount;
                t.hits += 1;
            }
        }
        const bool given = attacker == own_id && !victim_local;
        // The hit marker and hit count react even when the amount is 0; just the damage series
        // skips such hits.
        if (given) {
            DamageTally& t = damage_given[victim];
            t.total += d.amount;
            t.hits += 1;
            if (d.amount != 0) note_hit_given(victim, d.amount, d.zone == 1, now);
            hit_marker_at = now;
            hit_given_at = now;
            hit_marker_zone = d.zone;
            // Cleared by each hit, so the marker turns into a kill marker only when a Kill message
            // comes after it.
            hit_marker_kill = false;
        }
        const auto found = soldiers.find(victim);
        Soldier* entry = found == soldiers.end() ? nullptr : &found->second;
        if (entry) entry->health = d.health;
        // From here on come body sound and blood, which a hit without damage does not get.
        if (d.amount == 0) return;
        // The local player's feet come from his own movement state, others' from their entry. With
        // no entry for the victim, the local position stands in.
        const eng::Vec3 feet = victim_local ? move.pos : entry ? entry->position : move.pos;
        const uint8_t force = entry ? entry->force : 0;
        sounds->play_body_hit(vec::add(feet, {0, 110, 0}), d.zone, victim_local, is_female(force), 0);
        // The local player's own hits on others stop here and add no blood mark from this message.
        if (given) return;
        const float height = victim_local ? tuning.stand_height
                             : entry      ? stance_height(tuning, uint8_t(entry->flags))
                                          : tuning.stand_height;
        // Turns the hit zone into a height above the feet. For a height of 180, zone 1 gives 166,
        // zone 5 gives 54 and the rest 122.4.
        const float raise = d.zone == 1 ? height - 14.0f : d.zone == 5 ? height * 0.3f : height * 0.68f;
        const eng::Vec3 point = vec::add(feet, {0, raise, 0});
        add_blood_mark(point, vec::sub(point, d.from), !victim_local || third_person_view());
        return;
    }

    case Msg::Kill: {
        proto::Kill k;
        if (!proto::decode_kill(message, k)) return;
        const uint32_t killer = uint32_t(k.killer), victim = uint32_t(k.victim);
        const auto killer_it = soldiers.find(killer);
        const auto victim_it = soldiers.find(victim);
        const Soldier* killer_entry = killer_it == soldiers.end() ? nullptr : &killer_it->second;
        KillFeedLine line;
        // An empty killer name marks a death by one's own hand; a question mark stands for an id
        // with no soldier entry.
        line.killer = killer == victim ? std::string() : killer_entry ? killer_entry->name : "?";
        line.victim = victim_it != soldiers.end() ? victim_it->second.name : "?";
        line.killer_id = killer;
        line.victim_id = victim;
        if (killer_entry) {
            line.killer_team = killer_entry->team;
            line.killer_colour = killer_entry->name_colour;
        }
        if (victim_it != soldiers.end()) {
            line.victim_team = victim_it->second.team;
            line.victim_colour = victim_it->second.name_colour;
            victim_it->second.alive = false;
        }
        line.weapon_id = k.weapon;
        const WeaponInfo* weapon = weapon_by_id(k.weapon);
        // The fall flag wins over the weapon, so a fatal fall reads "fell" whatever weapon id came
        // with it.
        line.weapon = (k.flags & proto::kill_fall) ? "fell" : weapon ? weapon->name : "";
        line.flags = k.flags;
        line.time = now;
        kill_feed.push_back(std::move(line));
        while (kill_feed.size() > kill_feed_kept) kill_feed.pop_front();

        if (killer == own_id && victim != own_id) {
            show_kill_effect(k.flags);
            hit_marker_at = now;
            hit_marker_kill = true;
            // Without the head shot flag, the zone from the last Damage message is kept.
            hit_marker_zone = (k.flags & proto::kill_head_shot) ? 1 : hit_marker_zone;
        }
        if (victim == own_id) {
            alive = false;
            died_at = now;
            // Gathers the death summary before it replaces the previous one. For a self-inflicted
            // death the killer id is 0, the name empty and the killer's health -1.
            DeathInfo info;
            const bool self = killer == victim;
            info.killer_id = self ? 0 : int32_t(killer);
            info.killer_name = self ? std::string() : killer_entry ? killer_entry->name : "?";
            if (killer_entry) {
                info.killer_team = killer_entry->team;
                info.killer_extra = killer_entry->name_colour;
            }
            info.weapon = k.weapon;
            info.flags = k.flags;
            info.killer_health = self ? -1 : int32_t(k.killer_health);
            // Skipped for a hidden killer, whose stored position is not refreshed by snapshots.
            // World units are divided by 100, so 2500 units become 25.
            if (killer_entry && !killer_entry->hidden)
                info.distance = vec::length(vec::sub(killer_entry->position, move.pos)) / 100.0f;
            // Looked up with find, as indexing would add an empty tally for a killer who never
            // traded damage with the player.
            const auto taken = damage_taken.find(killer);
            if (taken != damage_taken.end()) info.from_killer = taken->second;
            const auto given = damage_given.find(killer);
            if (given != damage_given.end()) info.to_killer = given->second;
            info.seen = 0;
            death = info;
        }
        return;
    }

    case Msg::ShotFx: {
        proto::ShotFx fx;
        if (!proto::decode_shot_fx(message, fx)) return;
        // A shot that cannot be placed leaves nothing behind: its tracer,
        // sound and impact would all carry the same bad point.
        if (!finite3(fx.origin) || !finite3(fx.end)) return;
        const uint32_t shooter = uint32_t(fx.shooter);
        // The server decides how many shots arrive; the oldest tracer gives
        // way so a flood costs a fixed amount until its 1.5 s run out.
        if (tracers.size() >= tracers_kept) tracers.erase(tracers.begin());
        tracers.push_back({fx.origin, fx.end, now, 0, shooter});
        const WeaponInfo* weapon = weapon_by_id(uint16_t(fx.weapon));
        const auto found = soldiers.find(shooter);
        if (found != soldiers.end()) {
            Soldier& s = found->second;
            // A pause of more than 0.35 s between shots counts as a new burst. The test must run
            // before last_shot_at is overwritten.
            if (now - s.last_shot_at > 0.35) s.burst_started_at = now;
            s.last_shot_at = now;
            if (shooter != own_id) ++s.shots_seen;
            // The case point is used only if the soldier was drawn within the last quarter second;
            // an older one could lie well away from where he is now.
            if (s.has_case_point && now - s.drawn_at < 0.25) {
                // Degrees to radians. Yaw 0 with pitch 0 looks along +z, and yaw 90 along +x. The
                // second axis is level and at right angles to the view, the third is world up.
                const float a = s.yaw * 0.017453292f, e = s.pitch * 0.017453292f;
                const eng::Vec3 forward{std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
                const eng::Vec3 axes[3] = {forward, {std::cos(a), 0, -std::sin(a)}, {0, 1, 0}};
                eject_case(s.case_point, axes, s.velocity, uint16_t(fx.weapon));
            }
        }
        sounds->play_fire(shooter, uint16_t(fx.weapon), &fx.origin);
        const eng::Vec3 along = vec::sub(fx.end, fx.origin);
        const float length = vec::length(along);
        // The length test keeps the division below away from zero; a shot that short gets no
        // impact.
        if (collision && length > 1.0f) {
            const eng::Vec3 unit = vec::scale(along, 1.0f / length);
            ++effect_rays;
            // The message gives an end point but no surface, so a short ray finds it: from 20
            // units before the end to 20 beyond, along the shot. The margin catches a wall even if
            // the end point lies slightly in front of or behind it.
            const eng::CollisionHit hit = collision->ray_cast(vec::sub(fx.end, vec::scale(unit, 20.0f)),
                                                               vec::add(fx.end, vec::scale(unit, 20.0f)));
            if (vec::blocked(hit)) {
                const bool knife = weapon && weapon->weapon_class == 6;
                sounds->play_impact(hit.point, unit, knife);
                // Knives leave no bullet mark, and neither does a ray that began inside solid
                // matter, where the normal is no guide to the surface.
                if (!knife && !hit.started_inside) add_bullet_mark(hit.point, hit.normal);
            }
        }
        return;
    }

    case Msg::GrenadeFx: {
        proto::GrenadeFx fx;
        if (!proto::decode_grenade_fx(message, fx)) return;
        if (!finite3(fx.start) || !finite3(fx.velocity)) return;
        if (fx.burst) {
            // The burst does not say which ball it ends, so the one whose computed position now
            // lies nearest is removed, if it is under 600 units away. The list size serves as
            // "none found": with balls at 900 and 700 units, nothing is erased.
            size_t nearest = cannon_balls.size();
            float best = 600.0f;
            for (size_t i = 0; i < cannon_balls.size(); ++i) {
                const CannonBall& ball = cannon_balls[i];
                const eng::Vec3 at =
                    cannon_ball_position(ball.origin, ball.velocity, float(now - ball.fired_at));
                const float distance = vec::length(vec::sub(at, fx.start));
                if (distance < best) {
                    best = distance;
                    nearest = i;
                }
            }
            if (nearest < cannon_balls.size()) cannon_balls.erase(cannon_balls.begin() + ptrdiff_t(nearest));
            grenade_effect(fx.start, uint16_t(fx.weapon));
            return;
        }
        const WeaponInfo* weapon = weapon_by_id(uint16_t(fx.weapon));
        ThrownGrenade g;
        g.position = fx.start;
        g.velocity = fx.velocity;
        // An unknown weapon still gets a fuse, of 2 seconds.
        g.fuse = weapon ? weapon->fuse : 2.0f;
        g.weapon = uint16_t(fx.weapon);
        g.own = 0;
        g.bounced_at = long_ago;
        grenades.push_back(g);
        const uint32_t thrower = uint32_t(fx.thrower);
        sounds->play_fire(thrower, uint16_t(fx.weapon), &fx.start);
        const auto found = soldiers.find(thrower);
        if (found != soldiers.end()) {
            found->second.last_shot_at = now;
            found->second.burst_started_at = now;
        }
        return;
    }

    case Msg::RoundStart: {
        proto::RoundStart start;
        if (!proto::decode_round_start(message, start)) return;
        round = start.round;
        round_time_left = start.time_left;
        const ModeInfo& mode = mode_info(settings.mode);
        std::string text = mode.rounds ? eng::format("ROUND %u", unsigned(start.round)) : std::string(mode.name);
        // A mode event of kind 1 within the last 3 seconds puts the side change in front, as in
        // "SIDES CHANGED  -  ROUND 3". Otherwise this banner would overwrite the news.
        if (now - mode_event_times[1] < 3.0) text = "SIDES CHANGED  -  " + text;
        banner = std::move(text);
        banner_at = now;
        return;
    }

    case Msg::RoundEnd: {
        proto::RoundEnd end;
        if (!proto::decode_round_end(message, end)) return;
        red_score = uint16_t(end.red_rounds);
        blue_score = uint16_t(end.blue_rounds);
        result_red = red_score;
        result_blue = blue_score;
        round_end_reason = end.cause;
        banner = end.winner == 0   ? "RED TEAM WINS THE ROUND"
                 : end.winner == 1 ? "BLUE TEAM WINS THE ROUND"
                                   : "DRAW";
        banner_at = now;
        // The result is seen from the player's side: 0 won, 1 lost, 2 drawn. Team 1 with winner 0
        // gives 1. A player on neither team gets no result.
        if (team == 0 || team == 1) {
            result = end.winner != 0 && end.winner != 1 ? 2 : end.winner == team ? 0 : 1;
            result_at = now;
        }
        return;
    }

    case Msg::Score: {
        proto::Score score;
        if (!proto::decode_score(message, score)) return;
        red_score = score.red_rounds;
        blue_score = score.blue_rounds;
        for (const proto::ScoreRow& row : score.rows) {
            const auto found = soldiers.find(uint32_t(row.id));
            // Rows for ids without an entry are skipped, so a score table never creates soldiers.
            if (found != soldiers.end()) apply_score_row(found->second, row, false);
        }
        return;
    }

    case Msg::MatchOver: {
        // The end of the match does not hang on the body: the flag and the screen change below
        // happen even if decoding fails, and just the scores and banner are left as they were.
        match_over = true;
        proto::MatchOver over;
        if (proto::decode_match_over(message, over)) {
            for (const proto::ScoreRow& row : over.scores) {
                const auto found = soldiers.find(uint32_t(row.id));
                if (found != soldiers.end()) apply_score_row(found->second, row, true);
            }
            const ModeInfo& mode = mode_info(settings.mode);
            // The horror modes as every team mode: the server's winner side
            // against the side the player ends on (his role's, set by the
            // mode state).
            if (mode.teams) {
                banner = over.winner == 2 ? "DRAW" : over.winner == team ? "YOU WIN" : "YOU LOSE";
            } else {
                // Without teams, winning means being the top player named by the server.
                banner = uint32_t(over.top) == own_id ? "YOU WIN" : "YOU LOSE";
            }
            banner_at = now;
        }
        // A recording stays on screen after its end. In a live match the mouse is released first,
        // since the result screen follows.
        if (!showing_recording) {
            app->window.set_mouse_captured(false);
            app->go(Screen::result);
        }
        return;
    }

    case Msg::RadioFx: {
        proto::RadioFx fx;
        if (!proto::decode_radio_fx(message, fx)) return;
        // Set again before each line, so a change of the radio voice setting takes effect with the
        // next one.
        sounds->language = std::string(Settings::language_code(app->settings.radio_voice));
        const auto found = soldiers.find(uint32_t(fx.speaker));
        const uint8_t force = found != soldiers.end() ? found->second.force : 0;
        sounds->play_voice(fx.group, fx.line, is_female(force));
        return;
    }

    case Msg::ModeState: {
        proto::ModeState state;
        if (proto::decode_mode_state(message, state)) on_mode_state(state);
        return;
    }

    case Msg::ModeEvent: {
        proto::ModeEvent event;
        if (proto::decode_mode_event(message, event)) on_mode_event(event);
        return;
    }

    case Msg::SprayFx: {
        proto::SprayFx fx;
        // The spray id is checked here against the table, which is what allows spray_by_id to be
        // dereferenced below without another test.
        if (!proto::decode_spray_fx(message, fx) || !spray_by_id(uint16_t(fx.spray))) return;
        if (!finite3(fx.point) || !finite3(fx.normal)) return;
        const uint32_t player = uint32_t(fx.player);
        // A player has one spray in the world at a time; a new one replaces his old one before the
        // overall cap is applied.
        std::erase_if(sprays, [&](const SprayMark& m) { return m.owner == player; });
        sprays.push_back({fx.point, fx.normal, uint16_t(fx.spray), player, now});
        if (sprays.size() > sprays_kept) sprays.erase(sprays.begin());
        const uint16_t spray = uint16_t(fx.spray);
        // The picture is loaded the first time a spray id appears and shared by later marks with
        // the same id.
        if (renderer_ok && !spray_pictures.count(spray))
            spray_pictures[spray] =
                renderer.textures.load_keyed(int(cv1::data::LibraryId::effect), spray_by_id(spray)->texture);
        app->sound_bank.play_event("Spray", "Default", fx.point, 1.0f, 1.0f);
        return;
    }

    case Msg::Rearm: {
        proto::Rearm r;
        if (!proto::decode_rearm(message, r)) return;
        const uint32_t player = uint32_t(r.player);
        const uint16_t weapon = uint16_t(r.weapon);
        const auto found = soldiers.find(player);
        if (found != soldiers.end()) {
            found->second.loadout[r.slot] = weapon;
            // Losing a weapon (-1) leaves the shown one in place; a new weapon replaces it.
            if (r.weapon != -1) found->second.shown_weapons[r.slot] = weapon;
        }
        if (player != own_id) return;
        loadout[r.slot] = weapon;
        if (r.weapon == -1) {
            // When the lost weapon was the one in hand, the lowest filled slot is taken up. Losing
            // a weapon from another slot leaves the hand alone, and with no slot filled nothing is
            // selected.
            if (slot == r.slot)
                for (int32_t i = 0; i < 6; ++i)
                    if (loadout[size_t(i)] != no_weapon) {
                        select_weapon(i);
                        break;
                    }
            return;
        }
        rearmed[r.slot] = weapon;
        magazine[r.slot] = r.magazine;
        reserve[r.slot] = r.reserve;
        // The bounds tests come first, so a slot outside 0 to 5 counts as an empty hand and is
        // never used as an index.
        const bool empty_hand = slot < 0 || slot > 5 || loadout[size_t(slot)] == no_weapon;
        // The new weapon is drawn if the player wants automatic switching, if it replaces the one
        // in hand, or if the hand is empty; otherwise it waits in its slot.
        if (app->settings.auto_switch || slot == r.slot || empty_hand) {
            select_weapon(r.slot);
            sounds->end_fire(own_id, weapon, nullptr);
        }
        return;
    }

    case Msg::SpecialPoint: {
        proto::SpecialPoint sp;
        // Other players' special points are dropped without a notice.
        if (!proto::decode_special_point(message, sp) || uint32_t(sp.player) != own_id) return;
        push_notice(*this, eng::format("SPECIAL POINT  +%u SP", unsigned(sp.sp)),
                    special_point_feat(sp.feat).text, now);
        return;
    }

    case Msg::HorrorItemUsed: {
        proto::HorrorItemUsed used;
        if (!proto::decode_horror_item_used(message, used)) return;
        const HorrorItemInfo& item = horror_item_info(used.item);
        const uint32_t player = uint32_t(used.player);
        if (player == own_id) {
            // The server sends how many are left, so the count is replaced, not decremented. Item
            // 0 is the rebirth and also records its time.
            app->session.horror_items[used.item] = used.left;
            if (used.item == 0) rebirth_at = now;
            push_notice(*this, item.name, item.description, now);
            return;
        }
        const auto found = soldiers.find(player);
        // The line needs the player's name, so a use by an unknown id shows nothing.
        if (found == soldiers.end()) return;
        const std::string text = used.item == 0 ? found->second.name + " is reborn"
                                                : found->second.name + " used " + item.name;
        push_event_line(text, ui::palette()[9].packed(1.0f));
        return;
    }

    case Msg::CannonFx: {
        proto::CannonFx fx;
        if (!proto::decode_cannon_fx(message, fx)) return;
        // Only the start, velocity and time are stored; the flight is computed from them on
        // demand, as the burst branch of GrenadeFx does.
        cannon_balls.push_back({fx.start, fx.velocity, now});
        const WeaponInfo* m67 = weapon_by_code("m67");
        sounds->play_explosion(m67 ? m67->id : -1, fx.start);
        // Taking the larger value lets the shot raise the kick to 0.5 without weakening a stronger
        // one still running.
        if (uint32_t(fx.gunner) == own_id) camera_kick = std::max(camera_kick, 0.5f);
        return;
    }

    default: return;
    }
}

} // namespace tln
