/*
 * Looks up radio messages by group and index, and special-point feats by row, in constant tables.
 * The text and sound getters both go through radio_line, which checks the two numbers and yields
 * null for a bad pair; the getters turn that into an empty string, so callers never receive null.
 */
#include "game/rules/radio.h"

#include <iterator>

namespace tln {
namespace {

struct RadioLine {
    const char* text;
    const char* sound;
};

// A line's position in its array is the index callers pass, so inserting or reordering lines
// changes which message an existing index selects. Text and sound share a row and cannot drift
// apart.
const RadioLine kCommand[] = {
    {"Go go go!", "RadioMessage_MoveOut"},
    {"Fall back!", "RadioMessage_FallBack"},
    {"Move quietly.", "RadioMessage_MoveQuietly"},
    {"Need backup!", "RadioMessage_NeedSupport"},
    {"Circle around the back.", "RadioMessage_AttackingTheBack"},
    {"Stick together.", "RadioMessage_TogetherTeam"},
    {"Follow me.", "RadioMessage_FollowMe"},
};
const RadioLine kGeneral[] = {
    {"Danger!", "RadioMessage_Danger"},
    {"Enemy spotted!", "RadioMessage_EnemyOnSight"},
    {"Enemy down.", "RadioMessage_EnemyDown"},
    {"Man down!", "RadioMessage_ManDown"},
    {"Reached the target.", "RadioMessage_TargetAccquierd"},
    {"Back home.", "RadioMessage_BackHome"},
};
const RadioLine kReply[] = {
    {"Affirmative.", "RadioMessage_Affirmative"},
    {"Negative.", "RadioMessage_Negative"},
    {"Ready.", "RadioMessage_IamReady"},
    {"On my way.", "RadioMessage_OnMyWay"},
    {"Thanks.", "RadioMessage_Thanks"},
    {"Sorry.", "RadioMessage_Sorry"},
};
const RadioLine kAuto[] = {
    {"Fire in the hole!", "RadioMessage_FireIntheHole"},
};

struct RadioGroup {
    const char* name;
    const RadioLine* lines;
    int size;
};

// The row order fixes the group numbers: 0 is Command and 3 is Auto. Sizes are taken from the
// arrays, so a line added to a group is in range at once.
const RadioGroup kGroups[] = {
    {"Command", kCommand, int(std::size(kCommand))},
    {"General", kGeneral, int(std::size(kGeneral))},
    {"Reply", kReply, int(std::size(kReply))},
    {"Auto", kAuto, int(std::size(kAuto))},
};
constexpr int kGroupCount = int(std::size(kGroups));

// The group is checked before kGroups is read, then the index against that group's own size: group
// 3 holds one line, so (3, 0) is found and (3, 1) gives null.
const RadioLine* radio_line(int group, int index) {
    if (group < 0 || group >= kGroupCount) return nullptr;
    const RadioGroup& g = kGroups[group];
    return index >= 0 && index < g.size ? &g.lines[index] : nullptr;
}

} // namespace

const char* radio_group_name(int group) { return group >= 0 && group < kGroupCount ? kGroups[group].name : ""; }

int radio_group_size(int group) { return group >= 0 && group < kGroupCount ? kGroups[group].size : 0; }

const char* radio_message_text(int group, int index) {
    const RadioLine* line = radio_line(group, index);
    return line ? line->text : "";
}

const char* radio_message_sound(int group, int index) {
    const RadioLine* line = radio_line(group, index);
    return line ? line->sound : "";
}

const SpecialPointFeat& special_point_feat(uint32_t index) {
    static const SpecialPointFeat rows[special_point_feat_count] = {
        {"Be the first to kill an enemy", 30},
        {"Kill 3 enemies in a round", 50},
        {"Make 2 kills in a round by using secondary weapon", 50},
        {"Achieve a knife kill during a single round", 40},
        {"Kill all enemy", 100},
        {"Win round within 1 minute", 20},
        {"Love shot", 30},
        {"Achieve 20 kills", 100},
        {"Make round score 7:7", 50},
    };
    // The index is unsigned, so a negative number converted by the caller arrives as a huge value
    // and also ends at row 0. The reference is to static storage and stays valid.
    return index < special_point_feat_count ? rows[index] : rows[0];
}

} // namespace tln
