// Soldier ranks and their XP thresholds, which the menus show and which
// gate the channels.
//
// Constant data; every function may be called from any thread.
#pragma once

#include <cstdint>

namespace tln {

struct RankInfo {
    const char* name;
    const char* short_name;
    uint32_t last_xp;  // the last XP that still belongs to the rank
};

// The highest rank; as a channel's or server's upper limit it means none.
inline constexpr int top_rank = 74;

int rank_count();
// Rows 0..top_rank; rank_name and rank_short_name keep the rank within that
// range.
const RankInfo& rank_info(int rank);
const char* rank_name(int rank);
const char* rank_short_name(int rank);
// The first XP of a rank: 0 below rank 1.
uint32_t rank_xp(int rank);
int rank_for_xp(uint32_t xp);
// How far `xp` is through its rank, 0..1.
float rank_progress(uint32_t xp);

} // namespace tln
