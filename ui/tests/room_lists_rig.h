// The two player-list nodes of a room layout, where their rows fall, and
// the seat records the lists' tests fill them with. Test code.
#pragma once

#include <cstdint>

#include "game/proto/lobby.h"

namespace roomlists {

constexpr const char* page_text = R"(WINDOW
{
    ID 2
    RECT 0 0 1024 768
    USERCTRL { ID 50; RECT 330 100 660 340 }
    USERCTRL { ID 51; RECT 664 110 994 350 }
}
)";

struct Rect {
    float l, t, r, b;
};

// Node 50's top is raised to 107; the rows start under the 22-unit header.
constexpr Rect list50{330, 107, 660, 340};
constexpr Rect list51{664, 110, 994, 350};

inline Rect row_of(const Rect& list, int i)
{
    const float h = (list.b - list.t - 22) / 8;
    const float y0 = list.t + 22 + float(i) * h;
    return {list.l, y0, list.r, y0 + h};
}
inline float row_middle(const Rect& list, int i)
{
    const Rect r = row_of(list, i);
    return (r.t + r.b) / 2;
}

inline tln::proto::SeatInfo seat(const char* name, uint8_t team, uint8_t place, uint32_t id = 0)
{
    tln::proto::SeatInfo s;
    s.id = id;
    s.name = name;
    s.team = team;
    s.place = place;
    return s;
}

} // namespace roomlists
