// The rewards configuration's second form, a configuration text (the INI
// form of eng/ini.h): the root keys, one section per box, quest and event,
// and compact one-line records. RewardsConfig::to_text and from_text are
// defined with these helpers; nothing reads or writes the form at run time.
//
//   day_starts = 0            quests_a_day = 3
//   all_quests_sp = 800       all_quests_box = gift | none
//   [box]    box = <key>      prize = <kind> <weight> <lo> <hi> <match...>
//   [play]   step = <minutes> <sp> [<box key>]
//   [week]   day = <sp> [<box key>]
//   [quest]  id = <n>         quest = <goal> <target> <sp> <xp> <weight> <text...>
//   [event]  id, name, banner, theme, repeat, start, end ("YYYY-MM-DD HH:MM"
//            UTC), sp_pct, xp_pct, [drop = <box key> <permille>],
//            [sign_in_sp], quest = ... (repeated), enabled
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/boxes.h"
#include "game/rules/calendar.h"

namespace tln {

// Up to n words split at runs of blanks or tabs, then the trimmed rest (maybe
// empty) as the last element, inner spaces kept.
std::vector<std::string> split_words(std::string_view text, size_t n);
// The trimmed word as strtoul reads it in base 10, all 64 bits of it (the shop
// file's parse_count cuts to 32 bits instead); no digits: 0. Callers keep
// the low bits that fit their field.
uint64_t parse_count64(std::string_view word);
// "<goal> <target> <sp> <xp> <weight> <text...>"; false (quest untouched)
// when the first word is no goal word.
bool parse_quest_line(std::string_view text, Quest& quest);

// The words of the text form: "kills", "headshots", ...; "kills" outside
// 0..14. quest_goal_from_word ignores ASCII case and gives -1 for no word.
const char* quest_goal_word(QuestGoal goal);
int quest_goal_from_word(std::string_view word);
// "none", "christmas", ...; "none" outside 0..8.
const char* event_theme_word(EventTheme theme);
// "once", "weekly", "yearly"; "once" outside 0..2.
const char* repeat_word(EventRepeat repeat);

} // namespace tln
