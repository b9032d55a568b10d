// Calendar arithmetic of the rewards and the events of the calendar.
//
// Every time is an unsigned count of seconds since 1970-01-01 00:00 UTC and
// every date a UTC date of the proleptic Gregorian calendar; no local time
// zone is read anywhere. Reads no clock: callers pass the time. Plain value
// types and pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/boxes.h"

namespace tln {

// Which holiday an event belongs to; a plain byte, so that any value read
// from outside is kept and shows as "?".
using EventTheme = uint8_t;
inline constexpr EventTheme theme_none = 0;
inline constexpr EventTheme theme_christmas = 1;
inline constexpr EventTheme theme_halloween = 2;
inline constexpr EventTheme theme_easter = 3;
inline constexpr EventTheme theme_valentine = 4;
inline constexpr EventTheme theme_summer = 5;
inline constexpr EventTheme theme_new_year = 6;
inline constexpr EventTheme theme_anniversary = 7;
inline constexpr EventTheme theme_weekend = 8;
inline constexpr int event_theme_count = 9;

// Any value outside 0..2 counts as once.
using EventRepeat = uint8_t;
inline constexpr EventRepeat repeat_once = 0;
inline constexpr EventRepeat repeat_weekly = 1;
inline constexpr EventRepeat repeat_yearly = 2;
inline constexpr int event_repeat_count = 3;

inline constexpr uint64_t seconds_a_day = 86400;
inline constexpr uint64_t seconds_a_week = 7 * seconds_a_day;
inline constexpr uint64_t seconds_a_leap_year = 366 * seconds_a_day;

struct Event {
    uint32_t id = 0;
    std::string name;   // "Event" when empty after normalisation
    std::string banner; // the lobby's line while it runs
    EventTheme theme = theme_none;
    EventRepeat repeat = repeat_once;
    uint64_t start = 0; // the first window, [start, end)
    uint64_t end = 0;
    uint16_t sp_pct = 100;
    uint16_t xp_pct = 100;
    uint8_t drop_box = box_none;
    uint16_t drop_permille = 0;
    uint32_t sign_in_sp = 0;
    std::vector<Quest> quests; // added to the day's quests, ids 0
    bool enabled = true;

    // Whether the event runs at t; the window it runs in is written only
    // when it does (either pointer may be null).
    bool window_at(uint64_t t, uint64_t* window_start = nullptr,
                   uint64_t* window_end = nullptr) const;
    // The next time strictly after t at which a window begins; 0: never.
    uint64_t next_start(uint64_t t) const;

    bool operator==(const Event&) const = default;
};

// Seconds of that UTC date and time; a day past the month's end carries into
// the next month, and a result before 1970 gives 0 (one past the last
// representable second gives the largest time).
uint64_t days_from_civil(int64_t year, int month, int day, int hour, int minute);
// The UTC date and time of t, seconds dropped.
void civil_from_seconds(uint64_t t, int64_t& year, int& month, int& day, int& hour, int& minute);
// The same with the year in an int, cut to INT_MAX (times past year 2^31).
void civil_from_seconds(uint64_t t, int& year, int& month, int& day, int& hour, int& minute);
// "YYYY-MM-DD HH:MM" in UTC.
std::string format_utc_minutes(uint64_t t);
// Reads "Y-M-D[ H:M]" (the time may be left out); t is written only when the
// year is 1970..2200 and the other fields are in their ranges.
bool parse_date_time(std::string_view text, uint64_t& t);

// The rewards day that holds t when days begin at the UTC hour day_starts
// (taken as at most 23).
uint64_t game_day(uint64_t t, unsigned day_starts);
uint64_t game_day_start(uint32_t day, unsigned day_starts);

// "?" outside their ranges.
const char* repeat_name(EventRepeat repeat);
const char* event_theme_name(EventTheme theme);

// The built-in event of a theme dated from t: the staff's templates and the
// default events of the rewards configuration.
Event holiday_event(EventTheme theme, uint64_t t);

} // namespace tln
