// Who may know where whom is: the sight test between two soldiers of the
// match, the sight memory every snapshot tick refreshes, and the question
// the snapshots, ShotFx and the hit checks ask. Without a server map every
// soldier sees every other. Server thread only.
//
// [SECTION] Sight test
// [SECTION] Sight memory
// [SECTION] Who sees whom
#include <cmath>

#include "server/match/match.h"
#include "server/maps/sight.h"

namespace tlns {

namespace {

// Close soldiers always know of each other; a firing one gives himself away
// at middle range for a while.
constexpr float always_seen_within = 600.0f;
constexpr float fire_seen_within = 3000.0f;
constexpr double fire_seen_for = 1.5;
// One look keeps a soldier known this long, so one who steps behind cover
// stays known for up to this.
constexpr double sight_memory = 1.0;
constexpr uint8_t captain_mode = 5;

bool undead(const MatchPlayer& p)
{
    return p.role == role_host_zombie || p.role == role_zombie;
}

float distance(eng::Vec3 a, eng::Vec3 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool seen_until_after(const MatchPlayer& viewer, uint32_t target, double now)
{
    const auto it = viewer.sight.find(target);
    return it != viewer.sight.end() && it->second > now;
}

} // namespace

// [SECTION] Sight test

SightResult Match::line_of_sight(const MatchPlayer& viewer, const MatchPlayer& target,
                                 double now) const
{
    (void)now; // the test looks at where they stand now; the clock is the caller's
    const float eye = tln::Stance::height(tuning, uint8_t(viewer.input_flags));
    const float body = tln::stance_height(tuning, uint8_t(target.input_flags));
    return tlns::line_of_sight(map.get(), viewer.position, eye, target.position, body);
}

// [SECTION] Sight memory

void Match::update_sight(double now)
{
    if (!map) return;
    for (auto& [viewer_id, viewer] : players) {
        if (viewer.left || !viewer.loaded || !viewer.alive || viewer.team == 3) continue;
        for (const auto& [target_id, target] : players) {
            if (target_id == viewer_id || target.left || !target.alive) continue;
            if (mode_info.teams && target.team == viewer.team) continue;
            const float d = distance(viewer.position, target.position);
            const bool seen = d < always_seen_within ||
                              (d < fire_seen_within && now - target.fired_last_at < fire_seen_for) ||
                              line_of_sight(viewer, target, now).visible;
            if (seen) viewer.sight[target_id] = now + sight_memory;
        }
    }
}

// [SECTION] Who sees whom

bool Match::sees(const MatchPlayer& viewer, const MatchPlayer& target, double now) const
{
    if (!map || &viewer == &target || viewer.id == target.id || viewer.team == 3 || !target.alive)
        return true;
    if (mode_info.teams && viewer.team == target.team) return true;
    if (always_seen(viewer, target, now)) return true;
    if (viewer.alive) return seen_until_after(viewer, target.id, now);
    if (!mode_info.teams) return true;
    // A dead soldier watches through his living teammates' eyes.
    for (const auto& [id, mate] : players)
        if (!mate.left && mate.alive && mate.team == viewer.team &&
            seen_until_after(mate, target.id, now))
            return true;
    return false;
}

// The mode rules' share of sight: Captain Mode's captains are known to all,
// and an undead soldier searching knows where every human is.
bool Match::always_seen(const MatchPlayer& viewer, const MatchPlayer& target, double now) const
{
    if (settings.mode == captain_mode && target.role == role_captain) return true;
    return viewer.search_until > now && undead(viewer) && !undead(target);
}

} // namespace tlns
