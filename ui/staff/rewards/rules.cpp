// What the rewards windows show, as rules over the session's rewards state
// and box result; the lobby's badge and ticker line.
#include <algorithm>
#include <cmath>

#include "client/app.h"
#include "eng/text.h"
#include "ui/staff/rewards/reward_text.h"
#include "ui/staff/rewards/rewards.h"

namespace tln {

void open_rewards(App& app, int tab)
{
    app.ui->rewards_open = true;
    // A negative tab keeps the one last viewed.
    if (tab >= 0) app.ui->rewards_tab = tab;
    // Asked on every opening. A state received earlier stays on show until the answer replaces it.
    app.session.request_rewards();
}

bool rewards_waiting(const Session& session)
{
    // Without a state nothing is known to be waiting, so the badge stays off.
    if (!session.rewards) return false;
    const RewardsState& s = *session.rewards;
    if (!s.signed_today) return true;
    // Stops at the steps the window draws, so the badge never points to a step that has no button.
    for (size_t i = 0; i < s.play.size() && i < rewards_steps_shown; ++i)
        if (play_step_reached(s, i) && !play_step_claimed(s, i)) return true;
    for (const QuestState& q : s.quests)
        if (quest_done(q) && !q.claimed) return true;
    return box_total(s) != 0;
}

std::string running_events_line(const Session& session)
{
    std::string line;
    if (!session.rewards) return line;
    for (const EventView& e : session.rewards->events)
        if (e.running && !e.banner.empty()) append_spaced(line, e.banner);
    return line;
}

unsigned rewards_today(const RewardsState& state)
{
    // After signing in, the position already names the next day, so today is one back, round the
    // week: position 3 gives 2, and 0 gives (0 + 6) % 7 = 6, the seventh day.
    return state.signed_today ? (unsigned(state.week_at) + 6) % 7 : state.week_at;
}

bool week_day_collected(const RewardsState& state, size_t day)
{
    // The second part matters once the seventh day is collected: the position is then back at 0,
    // no day lies before it, and only day 6 shows as collected until the next day begins.
    return day < state.week_at || (state.signed_today && day == rewards_today(state));
}

unsigned play_bar_scale(const RewardsState& state)
{
    if (state.play.empty()) return 60;
    // Takes the last step as the longest, so the list has to be in rising order of minutes.
    return std::max<unsigned>(state.play.back().minutes, 60);
}

bool play_step_claimed(const RewardsState& state, size_t step)
{
    // Bit n of the mask stands for step n: a mask of 5 means steps 0 and 2 are claimed. The shift
    // binds before the `&`, and the bound keeps it within the mask.
    return step < rewards_steps_shown && (state.play_claimed >> step & 1) != 0;
}

bool play_step_reached(const RewardsState& state, size_t step)
{
    return step < state.play.size() && state.minutes >= state.play[step].minutes;
}

uint32_t event_sign_in_bonus(const RewardsState& state)
{
    uint32_t best = 0;
    for (const EventView& e : state.events)
        if (e.running) best = std::max(best, e.sign_in_sp);
    return best;
}

float quest_bar_fraction(const QuestState& quest)
{
    const uint32_t goal = std::max<uint32_t>(quest.quest.target, 1);
    return float(std::min(double(quest.progress) / double(goal), 1.0));
}

bool quest_done(const QuestState& quest)
{
    // A target of 0 is done from the start.
    return quest.progress >= quest.quest.target;
}

QuestTally own_quest_tally(const RewardsState& state)
{
    QuestTally tally;
    for (const QuestState& q : state.quests) {
        if (q.event != 0) continue;
        ++tally.own;
        tally.claimed += q.claimed;
    }
    return tally;
}

bool all_quests_collectable(const RewardsState& state)
{
    const QuestTally tally = own_quest_tally(state);
    // Without the first test, a day with no quests of its own would count 0 of 0 as complete.
    return tally.own != 0 && tally.claimed == tally.own;
}

std::string event_effects_line(const EventView& event)
{
    std::string line;
    // Rates are percentages with 100 as normal: 150 reads "SP x1.5", while 100 or less adds
    // nothing.
    if (event.sp_pct > 100) append_spaced(line, eng::format("SP x%.2g", event.sp_pct / 100.0));
    if (event.xp_pct > 100) append_spaced(line, eng::format("XP x%.2g", event.xp_pct / 100.0));
    // The chance is in thousandths: 25 reads "2.5%". The kind is checked first because it selects
    // the name.
    if (event.drop_box < box_kind_count && event.drop_permille != 0)
        append_spaced(line, eng::format("%s: %.1f%% a match", box_kind_info(event.drop_box).display_name,
                                        event.drop_permille / 10.0));
    if (event.sign_in_sp != 0)
        append_spaced(line, eng::format("+%s SP signing in",
                                        eng::group_thousands(event.sign_in_sp).c_str()));
    return line;
}

uint32_t event_theme_colour(uint8_t theme)
{
    static constexpr uint32_t colours[] = {0xFF50E4CA, 0xFF4854E8, 0xFF2892F0,
                                           0xFFEC9CB4, 0xFFAA6EF0, 0xFFECC850,
                                           0xFF60C8EC, 0xFF50E4CA, 0xFFFFAA78};
    // A theme number past the table takes the first colour.
    return theme < std::size(colours) ? colours[theme] : colours[0];
}

unsigned box_total(const RewardsState& state)
{
    unsigned total = 0;
    for (uint16_t n : state.boxes) total += n;
    return total;
}

BoxOpeningLook box_opening_look(double t)
{
    constexpr double shake = 0.9, grow = 0.35;
    BoxOpeningLook look;
    // Set before the early return, so the angle follows the time in both phases.
    look.ray_turn = float(0.4 * t);
    if (t < shake) {
        look.shaking = true;
        // The swing widens from 0 towards 7 units as the shaking nears its end.
        look.shift = float(t / shake * 7.0 * std::sin(48.0 * t));
        return look;
    }
    // At t = 1.075 this is 0.175 / 0.35 = 0.5, giving an outer ray radius of 56, a circle radius
    // of 24 and an amount alpha of 127.
    const float j = float(std::min((t - shake) / grow, 1.0));
    look.reveal = j;
    look.ray_outer = 30 + 52 * j;
    look.circle_radius = 48 * j;
    look.ray_alpha = int(120 * j);
    look.circle_alpha = int(60 * j);
    look.amount_alpha = int(255 * j);
    return look;
}

OpenAnotherButton open_another_button(const Session& session, const OpenBoxReply& result, double t)
{
    OpenAnotherButton button;
    // The kind is limited to the last slot, so a reply with a number out of range cannot read past
    // the counts.
    const unsigned left =
        session.rewards ? session.rewards->boxes[std::min<size_t>(result.box, box_kind_count - 1)] : 0;
    button.label = left != 0 ? eng::format("Open another (%u)", left) : std::string("None left");
    // The 0.9 is the shaking time in `box_opening_look`; change both together.
    button.enabled = result.ok && left != 0 && t > 0.9;
    return button;
}

} // namespace tln
