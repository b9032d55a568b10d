// The card grid of the shop and inventory pages: goods as cards three to a
// row on a "BTNON3BTNCTRL" node, each on its plate in the normal, hover or
// selected look, a scroll column beside the grid, and the small sprite
// buttons the screens put on the card faces. The screen draws each face
// through its card drawer.
//
// Main thread only, on the current GUI window (the page window). Kept: the
// grids' scroll positions, per node, for the whole run.
#pragma once

#include <functional>
#include <string_view>

#include "ui/kit/classic/page.h"

namespace tln::ui {

// One cell, in classic units, already moved by the scroll position; it may
// reach past the grid, where drawing is clipped.
struct Card {
    float left = 0, top = 0, right = 0, bottom = 0;
    int index = 0;
    bool hovered = false;
    bool selected = false;
};

using CardDrawer = std::function<void(const Card&)>;

// Cards 203 x 144 at a pitch of 213 x 152. The index of the card clicked
// this frame, else -1; without the node (or with an unusable rectangle)
// nothing is drawn. The drawer is required.
int node_card_grid(const PageHolder& page, int id, int count, int selected,
                   const CardDrawer& drawer);

// A 43 x 23 button with its top-left at (x, y): true when clicked while
// enabled. The help shows on hover, enabled or not.
bool card_button(int id, std::string_view sprite, bool enabled, const char* help, float x,
                 float y);

} // namespace tln::ui
