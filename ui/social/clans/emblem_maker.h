// The emblem maker's editing rules, which the modal (emblem_modal) applies to
// the menu state's working mark: sizing and turning a layer by a pointer in
// emblem units, the colour-code text, and the undo history. Pure functions on
// values and the menu state; main thread only where they take the menu state.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/rules/clans.h"

namespace tln {

class App;

struct UiState;

inline constexpr size_t emblem_history_steps = 64;

// Width and height from the pointer (mx, my) as a corner of the layer's
// turned box; `keep_shape` keeps the proportion the layer has now.
void size_emblem_layer(EmblemLayer& layer, float mx, float my, bool keep_shape);
// The turn that points the layer's top at (mx, my); `snap` to 15 degrees.
void turn_emblem_layer(EmblemLayer& layer, float mx, float my, bool snap);
// Six hexadecimal digits of either case after trimming blanks and one
// leading "#", as 0xRRGGBB; false for anything else.
bool parse_colour_code(std::string_view text, uint32_t& rgb);

// Takes back (or puts back) one change; false when there is none.
bool emblem_undo(UiState& u);
bool emblem_redo(UiState& u);
// Records the layers as they were before a change made this frame, once
// for as long as the mouse button stays down.
void record_emblem_change(UiState& u, const std::vector<EmblemLayer>& before);

// The emblem maker window.
void emblem_modal(App& app);

} // namespace tln
