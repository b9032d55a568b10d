// The radio messages with their sounds, and the special-point feats of a
// round. Constant tables; any thread.
#pragma once

#include <cstdint>

namespace tln {

const char* radio_group_name(int group); // "" outside 0..3
int radio_group_size(int group);         // 7, 6, 6, 1; 0 outside 0..3
// "" when the group is above 3 or the index is not below its size.
const char* radio_message_text(int group, int index);
const char* radio_message_sound(int group, int index);

struct SpecialPointFeat {
    const char* text;
    uint32_t points;
};

inline constexpr int special_point_feat_count = 9;
const SpecialPointFeat& special_point_feat(uint32_t index); // above 8: row 0

} // namespace tln
