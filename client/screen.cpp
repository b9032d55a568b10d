/*
 * Looks up a screen's name in a table kept in the enum's order.
 */
#include "client/screen.h"

namespace tln {

const char* screen_name(Screen screen)
{
    static const char* const names[] = {"boot",    "servers", "codename", "channels",
                                        "lobby",   "room",    "shop",     "loading",
                                        "match",   "result",  "replay",   "recordings"};
    // Unsigned, so one comparison also rejects negative values: -1 becomes 4294967295.
    uint32_t index = static_cast<uint32_t>(screen);
    return index < sizeof(names) / sizeof(names[0]) ? names[index] : "?";
}

} // namespace tln
