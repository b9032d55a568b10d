// The bits of a kill's 16-bit flags word, set by the game server and carried
// by the Kill message. Several may be set at once; each reader (the feed,
// the centre effect, the death screen, the kill calls) keeps its own order
// of precedence. 0x0008 and the bits above 0x2000 mean nothing to the
// client: such a kill shows as a plain one.
#pragma once

#include <cstdint>

namespace tln {

enum KillFlag : uint16_t {
    kill_headshot = 0x0001,
    kill_grenade = 0x0002,
    kill_knife = 0x0004,
    kill_double = 0x0010,
    kill_multi = 0x0020,
    kill_taskmere = 0x0040,
    kill_revenge = 0x0080,
    kill_through_wall = 0x0100,
    kill_rage = 0x0200,
    kill_captain = 0x0400,
    kill_c4_bomb = 0x0800,
    kill_team = 0x1000,
    kill_fall = 0x2000,
};

// The feed's two icons beside the weapon text.
inline bool feed_shows_headshot(uint16_t flags)
{
    return (flags & kill_headshot) != 0;
}
inline bool feed_shows_wall(uint16_t flags)
{
    return (flags & kill_through_wall) != 0;
}
// No bit the client shows is set.
inline bool plain_kill(uint16_t flags)
{
    return (flags & 0x3FF7) == 0;
}

} // namespace tln
