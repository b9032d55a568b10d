// A clan's mark wherever a clan is shown: its own emblem when it has
// layers, else Corvane's mark of three pictures (background, frame,
// symbol); opening the emblem maker on a copy of a mark; and the random
// starter emblem the maker offers.
//
// Main thread only, inside the frame's GUI pass (drawing needs a current
// window). Keeps nothing: the maker's state lives in the menu state.
#pragma once

#include <cstdint>

#include "game/rules/clans.h"

namespace tln {

class App;

// The rect in the 1024 x 768 classic page space, on the current window's
// draw list.
void draw_emblem(App& app, const ClanMark& mark, float left, float top, float right, float bottom);

// For the clan: confirming sends the mark to the clan; otherwise it becomes
// the emblem of the clan being founded.
void open_emblem_maker(App& app, const ClanMark& mark, bool for_clan);

// A seed from the frame time: its milliseconds, the low 32 bits (0 for a
// time that is no number or past 64 bits).
uint32_t frame_seed(double now);

// Background 1, frame 0, symbol 1 and three layers (base, rim, symbol)
// picked from the seed; the same seed always gives the same emblem.
ClanMark random_starter_emblem(uint32_t seed);

} // namespace tln
