// Places in the match that later parts of the match fill; none of them does
// anything yet.
//
// Server thread only.
#include "server/match.h"

namespace tlns {

void Match::add_bots() {}

void Match::report_anticheat(MatchPlayer& player)
{
    (void)player;
}

void Match::first_round(double now)
{
    (void)now;
}

void Match::reset_round(double now)
{
    (void)now;
}

void Match::mode_events(double now)
{
    (void)now;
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

void Match::award(MatchPlayer& player, uint8_t feat)
{
    (void)player;
    (void)feat;
}

void Match::spawn(MatchPlayer& player, double now)
{
    (void)player;
    (void)now;
}

void Match::broadcast(const eng::net::Bytes& bytes, bool reliable, uint32_t except)
{
    (void)bytes;
    (void)reliable;
    (void)except;
}

void Match::send_snapshots(double now)
{
    (void)now;
}

std::vector<tln::proto::ScoreRow> Match::score_rows() const
{
    return {};
}

void Match::send_scores() {}

} // namespace tlns
