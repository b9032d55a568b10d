// Places in the match that later parts of the match fill; most do nothing
// yet, a few do the least their callers rely on.
//
// Server thread only.
#include "server/match.h"

#include "game/proto/round_score.h"

namespace tlns {

void Match::add_bots() {}

void Match::update_bots(double now)
{
    (void)now;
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

void Match::set_bot_mode(uint8_t mode)
{
    (void)mode;
}

void Match::put_bots_in_front(uint32_t player_id, float distance)
{
    (void)player_id, (void)distance;
}

} // namespace tlns
