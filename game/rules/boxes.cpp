/*
 * Turns box kinds, prizes and quests into the names and sentences shown to players. Constant
 * tables are indexed directly by the enum or kind number, so the order of their rows is part of
 * the contract. Lookups check the index first and fall back to a placeholder, the first row or
 * zero. The prize and quest texts are assembled from these tables and a few small helpers.
 */
#include "game/rules/boxes.h"

#include "eng/text.h"

namespace tln {

namespace {

// A row's position is its box kind. promotion_box returns 0 to 3 and so relies on the four duffle
// bags staying first.
constexpr BoxKindInfo box_kinds[box_kind_count] = {
    {"duffle_a", "Duffle Bag (A)", "dufflebag_a_lb.bmp", "A promotion up to Sergeant."},
    {"duffle_b", "Duffle Bag (B)", "dufflebag_b_lb.bmp",
     "A promotion from Staff Sergeant to Master Sergeant."},
    {"duffle_c", "Duffle Bag (C)", "dufflebag_c_lb.bmp",
     "A promotion through the lieutenants and captains."},
    {"duffle_d", "Duffle Bag (D)", "dufflebag_d_lb.bmp", "A promotion from Major up."},
    {"gift", "Gift Box", "gift_box_lb.bmp",
     "Christmas and the year's other events; the day's quests, all done."},
    {"horror", "Horror Gift Box", "horror gift box_lb.bmp", "Halloween."},
    {"rabbit", "Rabbit Gift Box", "rabbit_giftbox_lb.bmp", "Easter."},
    {"pirate", "Pirate Gift Box", "gift_box_pirate_lb.bmp", "Summer."},
    {"devil", "Black Devil Gift Box", "blackdevil giftbox_lb.bmp", "Valentine's."},
    {"tiger", "White Tiger Lucky Bag", "cv_o_gsg9_pockettiger_LB.tga", "The new year."},
};

constexpr const char* prize_type_names[box_prize_kind_count] = {
    "SP", "XP", "Boost item", "Character part", "Weapon", "Box",
};

struct GoalRow {
    const char* name;
    const char* format; // filled by quest_text
};

// Rows follow QuestGoal. Each format must agree with the arguments quest_text passes: a number and
// a plural ending for Wins and Matches, a string for EarnSp, one number for the rest.
constexpr GoalRow goals[quest_goal_count] = {
    {"Kills", "Get %u kills"},
    {"Head shots", "Get %u head shot kills"},
    {"Wins", "Win %u match%s"},
    {"Matches", "Play %u match%s to the end"},
    {"Minutes played", "Play for %u minutes"},
    {"SP earned", "Earn %s SP in matches"},
    {"Multi kills", "Get %u multi kills"},
    {"Knife kills", "Get %u kills with a knife"},
    {"Grenade kills", "Get %u kills with grenades"},
    {"Pistol kills", "Get %u kills with a pistol"},
    {"Rifle kills", "Get %u kills with a rifle"},
    {"SMG kills", "Get %u kills with an SMG"},
    {"Sniper kills", "Get %u kills with a sniper rifle"},
    {"Shotgun kills", "Get %u kills with a shotgun"},
    {"Machine gun kills", "Get %u kills with a machine gun"},
};

// The upper bound picks the word: 1 to 1 gives "1 day", 1 to 3 gives "1 - 3 days".
std::string day_range(const BoxPrize& p)
{
    return amount_range_text(p, p.hi == 1 ? " day" : " days");
}

// Shows the match words as stored, separators included; without any, nothing is added, not even
// the space.
std::string label(const BoxPrize& p)
{
    return p.match.empty() ? std::string() : " (" + p.match + ")";
}

} // namespace

const BoxKindInfo& box_kind_info(unsigned kind)
{
    // The mask comes before the range check, so 259 becomes 3 and finds a real row, while 255
    // falls back to row 0.
    const unsigned k = kind & 0xFF;
    return box_kinds[k < box_kind_count ? k : 0];
}

int box_kind_from_name(std::string_view text)
{
    for (int k = 0; k < box_kind_count; ++k)
        if (eng::equals_nocase(text, box_kinds[k].key)) return k;
    return -1;
}

// Each limit is the first rank of the next bag: 4 gives 0, 5 and 19 give 1, 20 and 34 give 2, 35
// gives 3. A negative rank gives 0.
BoxKind promotion_box(int rank)
{
    if (rank < 5) return 0;
    if (rank < 20) return 1;
    if (rank < 35) return 2;
    return 3;
}

const char* prize_type_name(BoxPrizeKind kind)
{
    const unsigned k = unsigned(kind);
    return k < box_prize_kind_count ? prize_type_names[k] : "?";
}

std::string amount_range_text(const BoxPrize& p, std::string_view unit)
{
    std::string out = eng::group_thousands(p.lo);
    if (p.lo != p.hi) {
        out += " - ";
        out += eng::group_thousands(p.hi);
    }
    out += unit;
    return out;
}

std::string prize_text(const BoxPrize& p)
{
    switch (p.kind) {
    case BoxPrizeKind::Sp:
        return amount_range_text(p, " SP");
    case BoxPrizeKind::Xp:
        return amount_range_text(p, " XP");
    case BoxPrizeKind::Boost:
        return "a boost item for " + day_range(p) + label(p);
    case BoxPrizeKind::Part:
        return "a character part for " + day_range(p) + label(p);
    case BoxPrizeKind::Weapon: {
        std::string out = "a gun to keep";
        // For a weapon `lo` is a price ceiling, not an amount, and zero means no ceiling to
        // mention.
        if (p.lo != 0) out += ", up to " + eng::group_thousands(p.lo) + " SP";
        return out;
    }
    case BoxPrizeKind::Box: {
        // The match must be one whole key; anything else yields -1 and the plain word "box". With
        // the key "gift", 1 to 1 reads "1 Gift Box" and 1 to 3 reads "1 - 3 x Gift Box".
        const int kind = box_kind_from_name(p.match);
        return amount_range_text(p, p.hi == 1 ? " " : " x ") +
               (kind >= 0 ? box_kinds[kind].display_name : "box");
    }
    }
    // Reached only by a kind value outside the enumerators, since every case returns.
    return "?";
}

const char* quest_goal_name(QuestGoal goal)
{
    const unsigned g = unsigned(goal);
    return g < quest_goal_count ? goals[g].name : "?";
}

std::string quest_text(const Quest& q)
{
    // A quest's own text wins before the goal is checked, so it shows even with an unknown goal.
    if (!q.text.empty()) return q.text;
    const unsigned g = unsigned(q.goal);
    if (g >= quest_goal_count) return "?";
    const unsigned target = q.target;
    switch (q.goal) {
    case QuestGoal::Wins:
    case QuestGoal::Matches:
        // The ending completes "match": a target of 1 gives "Win 1 match", 3 gives "Win 3
        // matches".
        return eng::format(goals[g].format, target, target == 1 ? "" : "es");
    case QuestGoal::EarnSp:
        // The temporary string lives until the full expression ends, so its pointer stays valid
        // during the call.
        return eng::format(goals[g].format, eng::group_thousands(target).c_str());
    default:
        return eng::format(goals[g].format, target);
    }
}

// Returns the raw counter, not capped at the quest's target.
uint32_t quest_progress(const Quest& q, const QuestCounters& counters)
{
    const unsigned g = unsigned(q.goal);
    return g < quest_goal_count ? counters[g] : 0;
}

} // namespace tln
