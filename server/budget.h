// A soldier's allowance for one kind of message: a burst at once, then a
// steady rate (a token bucket kept as the debt it owes). Chat keeps its own
// older limit; room, channel, ready, team and loadout changes, radio,
// throws, room password guesses and match starts each hold a Budget of
// their own with the rule that suits them.
//
// Plain data on the server thread; reads no clock: the caller passes `now`
// (the server's monotonic clock).
#pragma once

namespace tlns {

struct BudgetRule {
    double burst = 1;      // messages taken at once from a rested budget
    double per_second = 1; // what comes back each second after that
};

struct Budget {
    double owed = 0; // messages taken and not yet paid back
    double at = 0;   // when `owed` was last brought up to date

    // Whether one more message fits now.
    bool allows(const BudgetRule& rule, double now) const
    {
        return owed_at(rule, now) + 1 <= rule.burst;
    }
    // Counts one message, whether or not it fitted.
    void spend(const BudgetRule& rule, double now)
    {
        owed = owed_at(rule, now) + 1;
        at = now;
    }
    // Counts the message and says whether it fitted; one that did not is
    // not counted, so a flood does not push the next allowed one further off.
    bool take(const BudgetRule& rule, double now)
    {
        if (!allows(rule, now)) return false;
        spend(rule, now);
        return true;
    }
    // Seconds until one more message fits (0 when it fits now).
    double wait(const BudgetRule& rule, double now) const
    {
        const double over = owed_at(rule, now) + 1 - rule.burst;
        return over > 0 ? over / rule.per_second : 0;
    }

private:
    double owed_at(const BudgetRule& rule, double now) const
    {
        const double paid = now > at ? (now - at) * rule.per_second : 0;
        return owed > paid ? owed - paid : 0;
    }
};

} // namespace tlns
