/*
 * Steps a room's mode through the permitted modes and forces a settings record into valid ranges.
 * Both paths take limits or defaults from mode_info and keep max_players even for team modes.
 * Stepping resets goal and time limit when the mode changes; normalising mostly clamps the values
 * it finds.
 */
#include "game/proto/room_settings.h"

#include <algorithm>

#include "eng/text.h"
#include "game/rules/modes.h"

namespace tln::proto {
namespace {

bool may_take(int mode, uint16_t allowed, bool clan_match) {
    if (!(allowed & (1u << mode))) return false;
    return !clan_match || mode <= 1;
}

} // namespace

void RoomSettings::step_mode(int direction, uint16_t allowed) {
    if (direction == 0) return;
    const int from = mode < mode_count ? mode : mode_count - 1;
    int to = -1;
    if (direction > 0) {
        if (has_no_sniper_variant(mode) && !no_sniper) {
            no_sniper = 1;
            return;
        }
        // k reaches mode_count, so the search ends on the starting mode; if only that one is
        // allowed, stepping just toggles no_sniper.
        for (int k = 1; k <= mode_count && to < 0; ++k) {
            const int m = (from + k) % mode_count;
            if (may_take(m, allowed, clan_match)) to = m;
        }
        if (to < 0) return;
        no_sniper = 0;
    } else {
        if (no_sniper) {
            no_sniper = 0;
            return;
        }
        for (int k = 1; k <= mode_count && to < 0; ++k) {
            // Adding mode_count * 2 keeps the left operand of % from going negative when from - k
            // drops below 0.
            const int m = (from - k + mode_count * 2) % mode_count;
            if (may_take(m, allowed, clan_match)) to = m;
        }
        if (to < 0) return;
        // Stepping back enters a mode at its no-sniper variant, reversing the forward order: 0, 0
        // without snipers, 1.
        no_sniper = has_no_sniper_variant(to) ? 1 : 0;
    }
    if (to == mode) return;
    mode = static_cast<uint8_t>(to);
    const ModeInfo& info = mode_info(mode);
    goal = info.goal_default;
    time_limit = info.time_default;
    if (info.teams && (max_players & 1)) ++max_players;
}

bool RoomSettings::normalise() {
    name = eng::clean_text(name, room_name_max);
    if (name.empty()) name = "Let's play!";
    password = eng::clean_text(password, room_password_max);
    map = eng::to_lower(eng::clean_text(map, room_map_max));
    if (map.empty()) return false;
    for (std::string& clan : clan_names) clan = eng::clean_text(clan, clan_name_max);

    // Must precede the mode_info lookup, so the limits below belong to the replaced mode.
    if (clan_match) {
        if (mode > 1) {
            mode = 0;
            goal = 5;
            time_limit = 3;
        }
        bots = 0;
        join_in_progress = 0;
        balance_teams = 0;
    } else {
        clan_names[0].clear();
        clan_names[1].clear();
    }

    const ModeInfo& info = mode_info(mode);
    max_players = std::clamp<uint8_t>(max_players, 2, 16);
    // Rounding up cannot pass 16: 15 becomes 16, and 16 is already even.
    if (info.teams && (max_players & 1)) ++max_players;

    if (mode == training_mode)
        goal = 0;
    else if (goal < info.goal_min)
        goal = info.goal_min;
    else
        goal = std::min(goal, info.goal_max);

    if (time_limit == 0) time_limit = 1;
    if (time_limit > 60) time_limit = 60;

    if (mode > 2) no_sniper = 0;
    if (night > 1) night = 0;

    // Needs the final max_players; leaves one place free of bots.
    bots = std::min<uint8_t>(bots, max_players - 1);
    bot_level = std::min<uint8_t>(bot_level, 2);
    if (mode == training_mode) {
        // Set after the cap of 2, so level 3 occurs only in training.
        bot_level = 3;
        if (bots == 0) bots = 6;
    }
    return true;
}

} // namespace tln::proto
