/*
 * Turns numeric codes and scores into fixed display texts. A code without a case of its own falls
 * to a default text, so no call returns null, and the results are string literals that the caller
 * must not free.
 */
#include "game/rules/name_tables.h"

namespace tln {

const char* global_role_name(int role) {
    switch (role) {
    case 1: return "Moderator";
    case 2: return "Game Master";
    case 3: return "Server Admin";
    case 4: return "Owner";
    default: return "Player";
    }
}

const char* global_staff_title(int role) {
    switch (role) {
    case 1: return "Tessaline Moderator";
    case 2: return "Tessaline Game Master";
    case 3: return "Tessaline Admin";
    default: return "Player";
    }
}

const char* platform_name(int platform) {
    switch (platform) {
    case 0: return "Windows";
    case 1: return "Android";
    case 2: return "macOS";
    case 3: return "Linux";
    default: return "?";
    }
}

const char* report_reason_name(int reason) {
    switch (reason) {
    case 0: return "Cheating";
    case 1: return "Abusive chat";
    case 2: return "Team killing / griefing";
    case 3: return "Leaving / idling";
    case 4: return "Offensive name";
    default: return "Other";
    }
}

// The bounds are tested from the highest down and the first one reached decides: 44 misses 60 and
// 45, passes 35 and gives "A". Below 3, negatives included, it is "F".
const char* grade_letter(int score) {
    if (score >= 60) return "S";
    if (score >= 45) return "A+";
    if (score >= 35) return "A";
    if (score >= 25) return "B+";
    if (score >= 18) return "B";
    if (score >= 12) return "C";
    if (score >= 7) return "D";
    if (score >= 3) return "E";
    return "F";
}

} // namespace tln
