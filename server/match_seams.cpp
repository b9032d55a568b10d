// Places in the match that later parts of the match fill; most do nothing
// yet, a few do the least their callers rely on.
//
// Server thread only.
#include "server/match.h"

#include "game/proto/round_score.h"

namespace tlns {

void Match::add_bots() {}

void Match::report_anticheat(MatchPlayer& player)
{
    (void)player;
}

void Match::round_timeout(double now)
{
    (void)now;
}

void Match::round_goal(double now)
{
    (void)now;
}

// Until the mode state is written, the pace it keeps is: the time of the
// last one, and a picture no longer changed since.
void Match::send_mode_state(double now)
{
    mode_state_sent_at = now;
    objects_dirty = 0;
}

// Until the mode events have their own module: broadcast and recorded, the
// picture changed, and a mission done counted.
void Match::send_mode_event(uint8_t code, uint32_t player, uint8_t team, uint8_t value,
                            const eng::Vec3& position, uint32_t other)
{
    tln::proto::ModeEvent event;
    event.kind = code;
    event.player = int32_t(player);
    event.value = int32_t(other);
    event.side = team;
    event.index = value;
    event.position = position;
    broadcast(tln::proto::encode_mode_event(event), true, 0);
    objects_dirty = 1;
    const bool mission = code == 1 || code == 3 || code == 8 || code == 9 || code == 14 ||
                         code == 17 || code == 18 || (code == 16 && player != 0);
    if (!mission) return;
    if (MatchPlayer* p = find_player(player); p && !p->left) ++p->missions;
}

// Until the horror rounds' own rules: the winners' horror wins, then the
// round's end.
void Match::end_round_for(uint8_t winner, uint8_t reason, double now)
{
    if (state != State::playing) return;
    if (settings.mode == 6 || settings.mode == 10)
        for (auto& [id, p] : players)
            if (!p.left && (winner == 0 || winner == 1) && p.team == winner) ++p.horror_wins;
    end_round(winner, reason, now);
    objects_dirty = 1;
    send_mode_state(now);
}

void Match::update_cannons(double now, double dt)
{
    (void)now, (void)dt;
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
