/*
 * Converts between XP and ranks through one table in which the row number is the rank. Each row
 * stores only the last XP of its rank; the first XP is derived from the row before, which leaves
 * no gaps or overlaps. rank_progress builds on both directions: it finds the rank for an XP, then
 * measures how far the XP lies between that rank's two ends.
 */
#include "game/rules/ranks.h"

#include <algorithm>

namespace tln {
namespace {

// last_xp must rise from row to row, because rank_for_xp stops at the first row that reaches the
// XP. A row inserted in the middle renumbers every rank after it.
constexpr RankInfo rank_table[top_rank + 1] = {
    {"Private", "PVT", 3499},
    {"Private 2nd Class", "PV2", 4055},
    {"Private 1st Class", "PFC", 4666},
    {"Corporal", "CPL", 5338},
    {"Sergeant", "SGT", 6077},
    {"Staff Sergeant", "SSG1", 6890},
    {"Staff Sergeant", "SSG2", 7785},
    {"Staff Sergeant", "SSG3", 8769},
    {"Staff Sergeant", "SSG4", 9852},
    {"Staff Sergeant", "SSG5", 11042},
    {"Sergeant 1st Class", "SFC1", 12352},
    {"Sergeant 1st Class", "SFC2", 13793},
    {"Sergeant 1st Class", "SFC3", 15378},
    {"Sergeant 1st Class", "SFC4", 17121},
    {"Sergeant 1st Class", "SFC5", 19039},
    {"Master Sergeant", "MSG1", 21149},
    {"Master Sergeant", "MSG2", 23469},
    {"Master Sergeant", "MSG3", 26022},
    {"Master Sergeant", "MSG4", 28829},
    {"Master Sergeant", "MSG5", 31918},
    {"2nd Lieutenant", "2LT1", 35315},
    {"2nd Lieutenant", "2LT2", 39392},
    {"2nd Lieutenant", "2LT3", 44284},
    {"2nd Lieutenant", "2LT4", 50155},
    {"2nd Lieutenant", "2LT5", 57200},
    {"1st Lieutenant", "1LT1", 65654},
    {"1st Lieutenant", "1LT2", 75798},
    {"1st Lieutenant", "1LT3", 87972},
    {"1st Lieutenant", "1LT4", 102580},
    {"1st Lieutenant", "1LT5", 120110},
    {"Captain", "CPT1", 141145},
    {"Captain", "CPT2", 166388},
    {"Captain", "CPT3", 196680},
    {"Captain", "CPT4", 233029},
    {"Captain", "CPT5", 276649},
    {"Major", "MAJ1", 328993},
    {"Major", "MAJ2", 391805},
    {"Major", "MAJ3", 467180},
    {"Major", "MAJ4", 557630},
    {"Major", "MAJ5", 666169},
    {"Lieutenant Colonel", "LTC1", 796417},
    {"Lieutenant Colonel", "LTC2", 952714},
    {"Lieutenant Colonel", "LTC3", 1140271},
    {"Lieutenant Colonel", "LTC4", 1365339},
    {"Lieutenant Colonel", "LTC5", 1635420},
    {"Colonel", "COL1", 1959518},
    {"Colonel", "COL2", 2348436},
    {"Colonel", "COL3", 2815137},
    {"Colonel", "COL4", 3375178},
    {"Colonel", "COL5", 4047228},
    {"Brigadier General", "BG1", 4853687},
    {"Brigadier General", "BG2", 5821438},
    {"Brigadier General", "BG3", 6982739},
    {"Brigadier General", "BG4", 8376301},
    {"Brigadier General", "BG5", 10048575},
    {"Major General", "MG1", 12055304},
    {"Major General", "MG2", 14463379},
    {"Major General", "MG3", 17353068},
    {"Major General", "MG4", 20820696},
    {"Major General", "MG5", 24981849},
    {"Lieutenant General", "LTG1", 29975232},
    {"Lieutenant General", "LTG2", 35967292},
    {"Lieutenant General", "LTG3", 43157765},
    {"Lieutenant General", "LTG4", 51786331},
    {"Lieutenant General", "LTG5", 62140611},
    {"General", "GEN1", 74565747},
    {"General", "GEN2", 88233397},
    {"General", "GEN3", 103267812},
    {"General", "GEN4", 119805668},
    {"General", "GEN5", 137997309},
    {"General of the Army", "GA1", 158008115},
    {"General of the Army", "GA2", 180020002},
    {"General of the Army", "GA3", 204233077},
    {"General of the Army", "GA4", 230867460},
    {"General of the Army", "GA5", 300000000},
};

} // namespace

int rank_count() { return top_rank + 1; }

// Out-of-range ranks take the nearest end: -5 reads row 0 and 200 reads row top_rank.
const RankInfo& rank_info(int rank) { return rank_table[std::clamp(rank, 0, top_rank)]; }

const char* rank_name(int rank) { return rank_info(rank).name; }

const char* rank_short_name(int rank) { return rank_info(rank).short_name; }

uint32_t rank_xp(int rank) {
    if (rank < 1) return 0;
    // One past the previous rank's last XP: rank 1 starts at 3499 + 1 = 3500. The cap is top_rank
    // + 1 rather than top_rank, so any rank above the table gives 300000001, the first XP beyond
    // the last row, and the index stays in bounds.
    return rank_table[std::min(rank, top_rank + 1) - 1].last_xp + 1;
}

// The bound is inclusive: 3499 is still rank 0 and 3500 is rank 1. XP beyond the last row stays at
// top_rank.
int rank_for_xp(uint32_t xp) {
    for (int r = 0; r <= top_rank; ++r)
        if (rank_table[r].last_xp >= xp) return r;
    return top_rank;
}

float rank_progress(uint32_t xp) {
    const int r = rank_for_xp(xp);
    const int64_t start = rank_xp(r);
    // Counts both ends of the rank: rank 1 runs from 3500 to 4055, a span of 556, so 3778 is 278 /
    // 556 = 0.5 of the way. The signed 64-bit type keeps the subtractions from wrapping.
    const int64_t span = int64_t(rank_table[r].last_xp) + 1 - start;
    if (span <= 0) return 1.0f;
    const double done = double(int64_t(xp) - start) / double(span);
    // Only XP beyond the last row can exceed 1 here, as rank_for_xp keeps it in top_rank; it is
    // held at 1.
    return float(std::min(1.0, done));
}

} // namespace tln
