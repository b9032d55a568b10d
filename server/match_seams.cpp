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

} // namespace tlns
