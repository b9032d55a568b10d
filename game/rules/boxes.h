// The vocabulary of reward boxes and daily quests: the ten box kinds with
// their names and pictures, the prize a box holds, the quest record with its
// fifteen goals, and the words the screens show for a prize and a quest.
//
// The central service opens boxes and judges quests; this module only
// describes them. Constant tables; any thread. Returned names are static C
// strings that live until exit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tln {

// A box kind, 0..9; in every rewards record a box field of box_none means
// that there is no box.
using BoxKind = uint8_t;
inline constexpr int box_kind_count = 10;
inline constexpr uint8_t box_none = 255;
inline constexpr size_t box_prizes_max = 16;

struct BoxKindInfo {
    const char* key; // the text form's word, also the words of a box prize
    const char* display_name;
    const char* picture; // a Corvane interface picture of this name
    const char* description;
};

enum class BoxPrizeKind : uint8_t { Sp = 0, Xp = 1, Boost = 2, Part = 3, Weapon = 4, Box = 5 };
inline constexpr int box_prize_kind_count = 6;

// lo and hi by kind: sp/xp an amount from lo to hi; boost/part lo to hi days;
// weapon lo the most it may cost in SP (0: any) and hi the SP paid instead
// when the player owns every weapon that qualifies; box lo to hi boxes of the
// kind whose key is `match`.
struct BoxPrize {
    BoxPrizeKind kind = BoxPrizeKind::Sp;
    uint16_t weight = 1;
    uint32_t lo = 0;
    uint32_t hi = 0;
    std::string match; // alternatives separated by '|'

    bool operator==(const BoxPrize&) const = default;
};

struct RewardBox {
    uint8_t box = 0;
    std::vector<BoxPrize> prizes;

    bool operator==(const RewardBox&) const = default;
};

enum class QuestGoal : uint8_t {
    Kills = 0,
    Headshots,
    Wins,
    Matches,
    Minutes,
    EarnSp,
    MultiKills,
    KnifeKills,
    GrenadeKills,
    PistolKills,
    RifleKills,
    SmgKills,
    SniperKills,
    ShotgunKills,
    MgKills,
};
inline constexpr int quest_goal_count = 15;

struct Quest {
    uint16_t id = 0; // 0 in an event's own quests
    QuestGoal goal = QuestGoal::Kills;
    uint16_t target = 1;
    uint32_t sp = 0;
    uint32_t xp = 0;
    uint16_t weight = 1;
    std::string text; // empty: the goal's words

    bool operator==(const Quest&) const = default;
};

// One counter per goal, in goal order.
using QuestCounters = std::array<uint32_t, quest_goal_count>;

// The row of a kind by its low 8 bits; a kind outside 0..9 gives row 0.
const BoxKindInfo& box_kind_info(unsigned kind);
// The kind whose key equals the text with ASCII case ignored, else -1.
int box_kind_from_name(std::string_view text);
// The duffle bag that a promotion to the rank of this index pays.
BoxKind promotion_box(int rank);

// "?" outside 0..5.
const char* prize_type_name(BoxPrizeKind kind);
std::string prize_text(const BoxPrize& prize);
// Both numbers grouped by thousands: "lo<unit>" when they are equal, else
// "lo - hi<unit>".
std::string amount_range_text(const BoxPrize& prize, std::string_view unit);

// "?" outside 0..14.
const char* quest_goal_name(QuestGoal goal);
std::string quest_text(const Quest& quest);
// 0 for a goal outside 0..14.
uint32_t quest_progress(const Quest& quest, const QuestCounters& counters);

} // namespace tln
