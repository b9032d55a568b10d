// Kills, special points (feats), spawns and the weapons that lie on the
// ground.
//
// [SECTION] Kill rules: chains, points, the SP cap, dropped rounds
#include "server/match_kills.h"

#include <algorithm>

namespace tlns {

// [SECTION] Kill rules

uint32_t next_kill_streak(uint32_t streak, double last_kill_at, double now)
{
    // The gap must be strictly shorter than the window: a kill exactly on its edge starts a new
    // streak at 1.
    return now - last_kill_at < kill_chain_window ? streak + 1 : 1;
}

uint16_t chain_flag(uint32_t streak)
{
    if (streak >= 4) return tln::proto::kill_chain;
    if (streak == 3) return tln::proto::kill_triple;
    if (streak == 2) return tln::proto::kill_double;
    return 0;
}

int kill_points(uint16_t flags)
{
    int points = 2;
    for (uint16_t one : {tln::proto::kill_head_shot, tln::proto::kill_throwing,
                         tln::proto::kill_melee, tln::proto::kill_double})
        if (flags & one) points += 1;
    // Triple and chain share one bonus, so both bits together still add 2. A head shot on a double
    // kill scores 2 + 1 + 1 = 4.
    if (flags & (tln::proto::kill_triple | tln::proto::kill_chain)) points += 2;
    return points;
}

uint16_t add_special_sp(uint16_t earned, uint32_t feat_sp)
{
    // Summed in 64 bits, so a huge feat_sp cannot wrap to a small number before the cap.
    return uint16_t(std::min<uint64_t>(uint64_t(earned) + feat_sp, special_sp_max));
}

uint16_t death_drop_rounds(const tln::WeaponInfo& weapon)
{
    return std::min(weapon.magazine, dropped_rounds_max);
}

uint16_t dropped_clip(const tln::WeaponInfo& weapon, uint16_t clip)
{
    return std::min(weapon.magazine, clip);
}

uint16_t dropped_reserve(const tln::WeaponInfo& weapon, uint16_t reserve)
{
    // A magazine of 30 and a reserve of 90 leave room for 90 + 60 = 150 rounds.
    const uint32_t room = uint32_t(weapon.reserve) + 2u * weapon.magazine;
    return uint16_t(std::min<uint32_t>({reserve, room, dropped_rounds_max}));
}

} // namespace tlns
