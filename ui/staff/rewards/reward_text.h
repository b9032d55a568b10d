// The words of the rewards window that other screens share: a reward's
// line (SP and a box), the events' effects line built piece by piece, the
// window's countdowns and the play steps' time labels.
//
// Pure functions of their arguments; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tln {

// "1,234 SP", "Duffle Bag (A)", "1,234 SP + Duffle Bag (A)"; "-" for no SP
// and a box outside 0..9.
std::string reward_line_text(uint32_t sp, uint8_t box);
// The piece after five spaces, or alone on an empty line.
void append_spaced(std::string& line, std::string_view piece);
// Seconds left as the rewards window counts down: "%u s" below a minute,
// "%u min", "%u h %u min" below two days, else whole days.
std::string rewards_countdown_text(uint64_t seconds);
// "%u h" for a whole number of hours, else "%u min".
std::string play_step_time_text(uint16_t minutes);

} // namespace tln
