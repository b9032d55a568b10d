// The twelve screens of the client, and their names as the log and the
// timed effects use them. Pure; any thread.
#pragma once

#include <cstdint>

namespace tln {

enum class Screen : int32_t {
    boot = 0,
    servers = 1,
    codename = 2,
    channels = 3,
    lobby = 4,
    room = 5,
    shop = 6,
    loading = 7,
    match = 8,
    result = 9,
    replay = 10,
    recordings = 11,
};

// "boot" .. "recordings"; "?" for any other value.
const char* screen_name(Screen screen);

} // namespace tln
