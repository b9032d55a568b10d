/*
 * Builds the short texts for rewards: what a line grants, the time left and the length of a play
 * step.
 */
#include "ui/staff/rewards/reward_text.h"

#include "eng/text.h"
#include "game/rules/boxes.h"

namespace tln {

std::string reward_line_text(uint32_t sp, uint8_t box)
{
    // A number past the known kinds means no box and is never looked up. 500 SP without one reads
    // "500 SP"; neither gives "-".
    const bool has_box = box < box_kind_count;
    const char* name = has_box ? box_kind_info(box).display_name : "";
    if (sp == 0) return has_box ? std::string(name) : std::string("-");
    const std::string amount = eng::group_thousands(sp);
    if (!has_box) return eng::format("%s SP", amount.c_str());
    return eng::format("%s SP + %s", amount.c_str(), name);
}

void append_spaced(std::string& line, std::string_view piece)
{
    if (!line.empty()) line.append(5, ' ');
    line += piece;
}

std::string rewards_countdown_text(uint64_t seconds)
{
    // Rounds down: 3599 gives "59 min", 90000 "25 h 0 min", and days begin at 172800, "2 days".
    const unsigned long long c = seconds;
    if (c < 60) return eng::format("%llu s", c);
    if (c < 3600) return eng::format("%llu min", c / 60);
    if (c < 172800) return eng::format("%llu h %llu min", c / 3600, c % 3600 / 60);
    return eng::format("%llu days", c / 86400);
}

std::string play_step_time_text(uint16_t minutes)
{
    // 120 gives "2 h", but 90 stays "90 min".
    if (minutes % 60 == 0) return eng::format("%u h", unsigned(minutes / 60));
    return eng::format("%u min", unsigned(minutes));
}

} // namespace tln
