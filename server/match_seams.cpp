// Places in the match that later parts of the match fill; apart from the
// mode tick's two steps below, none of them does anything yet.
//
// Server thread only.
#include "server/match.h"

namespace tlns {

void Match::add_bots() {}

void Match::report_anticheat(MatchPlayer& player)
{
    (void)player;
}

// Until the objectives come, the mode tick runs only its steps that belong
// to the round reset: the late map and the Horror Mode hosts.
void Match::mode_events(double now)
{
    rebuild_late_map(now);
    turn_horror_hosts(now);
}

void Match::round_timeout(double now)
{
    (void)now;
}

void Match::round_goal(double now)
{
    (void)now;
}

void Match::send_mode_state(double now)
{
    (void)now;
}

void Match::send_mode_event(uint8_t code, uint32_t player, uint8_t team, uint8_t value,
                            const eng::Vec3& position, uint32_t other)
{
    (void)code;
    (void)player;
    (void)team;
    (void)value;
    (void)position;
    (void)other;
}

void Match::update_bots(double now)
{
    (void)now;
}

void Match::send_report(double now, uint32_t minutes)
{
    (void)now;
    (void)minutes;
}

// The mode rules' kill hook.
void Match::on_kill(MatchPlayer& killer, MatchPlayer& victim, uint16_t weapon, uint16_t flags,
                    double now)
{
    (void)killer, (void)victim, (void)weapon, (void)flags, (void)now;
}

// A bot's spawn point when the mode rules give none: where it stands.
eng::Vec3 Match::place_bot(MatchPlayer& bot, uint32_t spawn_index)
{
    (void)spawn_index;
    return bot.position;
}

bool Match::bot_respawns_soon(const MatchPlayer& bot) const
{
    (void)bot;
    return false;
}

void Match::respawn_brain(MatchPlayer& bot, const tln::proto::Spawn& record)
{
    (void)bot, (void)record;
}

// The mode rules' share of a damage: none yet, so it passes unchanged.
int32_t Match::adjust_damage(MatchPlayer& attacker, MatchPlayer& victim, int32_t amount,
                             uint16_t weapon, bool weapon_hit, double now)
{
    (void)attacker, (void)victim, (void)weapon, (void)weapon_hit, (void)now;
    return amount;
}

// The horror modes' skills, class choice and items, and the cannons.
void Match::use_skill(MatchPlayer& player, uint8_t skill, eng::Vec3 aim, double now)
{
    (void)player, (void)skill, (void)aim, (void)now;
}

void Match::pick_class(MatchPlayer& player, uint8_t horror_class, double now)
{
    (void)player, (void)horror_class, (void)now;
}

void Match::use_horror_item(MatchPlayer& player, uint8_t item, double now)
{
    (void)player, (void)item, (void)now;
}

void Match::use_cannon(MatchPlayer& player, const tln::proto::CannonUse& use, double now)
{
    (void)player, (void)use, (void)now;
}

} // namespace tlns
