// Dates count years from 1 March, so that the leap day is the last day of the
// counting year, in eras of 400 years (146,097 days); day 0 is 1970-01-01.
#include "game/rules/calendar.h"

#include <algorithm>
#include <climits>

#include "eng/text.h"

namespace tln {

namespace {

// Past about +-10^12 years the day count would leave 64 bits; no caller gets
// near, but the year of a time near 2^64 is about 5.8 * 10^11.
constexpr int64_t year_limit = 1'000'000'000'000;

// Splits the year into an era of 400 years and a year within it, so the leap rules apply only to
// 0..399. For 1970-01-01 the counting year is 1969: era 4, yoe 369, doy 306, doe 135080, and 4 *
// 146097 + 135080 - 719468 = 0.
int64_t civil_to_days(int64_t y, int m, int d)
{
    y -= m <= 2;
    // C++ division rounds towards zero; taking 399 off first rounds a negative year down, so that
    // -1 gives era -1 and yoe 399 rather than a negative yoe.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // (153 * month + 2) / 5 is the number of days before a month counted from March: 0, 31, 61, 92
    // and so on. It needs no table because February, the irregular month, comes last.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void days_to_civil(int64_t z, int64_t& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days already passed, so that dividing by 365 lands on the right year. On
    // the era's last day 146096 - 100 + 4 - 1 = 145999 gives 399; without the last term it would
    // give 400, a year outside the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

// Signed seconds of a date, for candidates that may fall before 1970.
__int128 civil_seconds(int64_t year, int month, int day, int hour, int minute)
{
    // A month outside 1..12 carries into the years, as a day carries into
    // the months, so no input leaves the method's table.
    int64_t m0 = int64_t(month) - 1;
    // Rounds down for negative months as well: month 0 gives carry -1 and December of the year
    // before, month 13 gives carry 1 and January of the next.
    int64_t carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    year = std::clamp<int64_t>(year, -year_limit, year_limit) + carry;
    const int m = int(m0 - carry * 12) + 1;
    // The day is added in 128 bits to the first of the month, so any int is accepted: 30 February
    // of a common year becomes 2 March.
    const __int128 days = civil_to_days(year, m, 1) + (__int128)day - 1;
    return days * 86400 + (__int128)hour * 3600 + (__int128)minute * 60;
}

uint64_t clamp_time(__int128 s)
{
    if (s < 0) return 0;
    if (s > (__int128)UINT64_MAX) return UINT64_MAX;
    return uint64_t(s);
}

uint64_t add_sat(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// A yearly event's start in a given year: its month, day, hour and minute,
// the leap day read as 28 February in every year.
__int128 yearly_candidate(uint64_t start, int64_t year)
{
    int64_t y;
    int mo, d, h, mi;
    civil_from_seconds(start, y, mo, d, h, mi);
    // Left at 29, the day would carry to 1 March in common years and the event would shift between
    // years.
    if (mo == 2 && d == 29) d = 28;
    return civil_seconds(year, mo, d, h, mi);
}

int64_t year_of(uint64_t t)
{
    int64_t y;
    int mo, d, h, mi;
    civil_from_seconds(t, y, mo, d, h, mi);
    return y;
}

// Reads like sscanf's "%d": blanks skipped, a sign, at least one digit. The
// value saturates instead of overflowing; every caller refuses it then.
bool scan_int(std::string_view text, size_t& pos, int& out)
{
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
    int64_t v = 0;
    // Capping at each digit keeps v * 10 within 64 bits and the result within int, while the rest
    // of a long number is still consumed.
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        v = std::min<int64_t>(v * 10 + (text[p] - '0'), 1'000'000'000);
    out = int(negative ? -v : v);
    pos = p;
    return true;
}

bool scan_literal(std::string_view text, size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

bool scan_blanks(std::string_view text, size_t& pos)
{
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    return true;
}

} // namespace

uint64_t days_from_civil(int64_t year, int month, int day, int hour, int minute)
{
    return clamp_time(civil_seconds(year, month, day, hour, minute));
}

void civil_from_seconds(uint64_t t, int64_t& year, int& month, int& day, int& hour, int& minute)
{
    days_to_civil(int64_t(t / 86400), year, month, day);
    const uint64_t rest = t % 86400;
    hour = int(rest / 3600);
    minute = int(rest % 3600 / 60);
}

void civil_from_seconds(uint64_t t, int& year, int& month, int& day, int& hour, int& minute)
{
    // The 64-bit type selects the other overload; with an int here the function would call itself
    // without end.
    int64_t y = 0;
    civil_from_seconds(t, y, month, day, hour, minute);
    year = int(std::min<int64_t>(y, INT_MAX));
}

std::string format_utc_minutes(uint64_t t)
{
    int64_t y;
    int mo, d, h, mi;
    civil_from_seconds(t, y, mo, d, h, mi);
    return eng::format("%04lld-%02d-%02d %02d:%02d", (long long)y, mo, d, h, mi);
}

bool parse_date_time(std::string_view text, uint64_t& t)
{
    const std::string_view s = eng::trim(text);
    int fields[5] = {0, 0, 0, 0, 0};
    size_t pos = 0;
    int read = 0;
    // The format "%d-%d-%d %d:%d": each field after the first needs its
    // separator first; the blank of the format takes any run of blanks.
    if (scan_int(s, pos, fields[0])) {
        read = 1;
        if (scan_literal(s, pos, '-') && scan_int(s, pos, fields[1])) {
            read = 2;
            if (scan_literal(s, pos, '-') && scan_int(s, pos, fields[2])) {
                read = 3;
                scan_blanks(s, pos);
                if (scan_int(s, pos, fields[3])) {
                    read = 4;
                    if (scan_literal(s, pos, ':') && scan_int(s, pos, fields[4])) read = 5;
                }
            }
        }
    }
    if (read < 3) return false;
    const int y = fields[0], mo = fields[1], d = fields[2], h = fields[3], mi = fields[4];
    // Numbers capped by scan_int fall outside these ranges. The day is held to 31 whatever the
    // month, so 31 February 2023 is accepted and becomes 3 March.
    if (y < 1970 || y > 2200 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 ||
        mi > 59)
        return false;
    t = days_from_civil(y, mo, d, h, mi);
    return true;
}

// Counts whole days on a clock set back by the starting hour. With day_starts 6, 2 January 1970
// 05:59 is still day 0 and 06:00 begins day 1. Times before the first start would wrap and are
// given day 0.
uint64_t game_day(uint64_t t, unsigned day_starts)
{
    const uint64_t offset = uint64_t(std::min(day_starts, 23u)) * 3600;
    return t < offset ? 0 : (t - offset) / 86400;
}

uint64_t game_day_start(uint32_t day, unsigned day_starts)
{
    return uint64_t(day) * 86400 + uint64_t(std::min(day_starts, 23u)) * 3600;
}

const char* repeat_name(EventRepeat repeat)
{
    switch (repeat) {
    case repeat_once:
        return "Once";
    case repeat_weekly:
        return "Every week";
    case repeat_yearly:
        return "Every year";
    }
    return "?";
}

const char* event_theme_name(EventTheme theme)
{
    static constexpr const char* names[event_theme_count] = {
        "Its own", "Christmas", "Halloween",   "Easter",  "Valentine's",
        "Summer",  "New Year",  "Anniversary", "Weekend",
    };
    const unsigned k = unsigned(theme);
    return k < unsigned(event_theme_count) ? names[k] : "?";
}

// [SECTION] Windows

bool Event::window_at(uint64_t t, uint64_t* window_start, uint64_t* window_end) const
{
    if (!enabled || end <= start) return false;
    const uint64_t len = end - start;
    uint64_t ws = 0, we = 0;
    switch (repeat) {
    case repeat_yearly: {
        if (len > seconds_a_leap_year) return false;
        const int64_t year = year_of(t);
        bool found = false;
        // This year's window, else the one that began last year and may
        // still run across the new year.
        for (int64_t y : {year, year - 1}) {
            // Windows are equally long, so of those begun before t the latest also ends last, and
            // looking back one year is enough. For an event from 20 December, 2 January falls
            // before this year's start but inside last year's window.
            const __int128 s = yearly_candidate(start, y);
            const __int128 e = s + len;
            if (s <= (__int128)t && (__int128)t < e) {
                ws = clamp_time(s);
                we = clamp_time(e);
                found = true;
                break;
            }
        }
        if (!found) return false;
        break;
    }
    case repeat_weekly: {
        if (len > seconds_a_week || t < start) return false;
        // k whole weeks have passed, so ws is the latest start not after t. Measuring t - ws
        // against len avoids a sum that could overflow. A two-day window from Saturday ends after
        // 172800 seconds, at Monday 00:00.
        const uint64_t k = (t - start) / seconds_a_week;
        ws = start + k * seconds_a_week;
        if (t - ws >= len) return false;
        we = add_sat(ws, len);
        break;
    }
    default:
        if (t < start || t >= end) return false;
        ws = start;
        we = end;
        break;
    }
    if (window_start) *window_start = ws;
    if (window_end) *window_end = we;
    return true;
}

uint64_t Event::next_start(uint64_t t) const
{
    if (!enabled || end <= start) return 0;
    switch (repeat) {
    case repeat_yearly: {
        const int64_t year = year_of(t);
        for (int64_t y : {year, year + 1}) {
            const __int128 s = yearly_candidate(start, y);
            // A start past the last representable second never comes.
            if (s > (__int128)t) return s > (__int128)UINT64_MAX ? 0 : uint64_t(s);
        }
        return 0;
    }
    case repeat_weekly: {
        if (t < start) return start;
        // base is the latest weekly start not after t, so at a start itself the answer is a week
        // on: start 1000 and t 1000 give 605800. A start beyond the largest time gives 0.
        const uint64_t base = t - (t - start) % seconds_a_week;
        return base > UINT64_MAX - seconds_a_week ? 0 : base + seconds_a_week;
    }
    default:
        return t < start ? start : 0;
    }
}

// [SECTION] Holiday templates

namespace {

// One yearly template. Days count from 1 March so that a leap day never shifts them: Christmas,
// 294 to 308, is 20 December up to but not including 3 January. Valentine's comes before the March
// of its own year and so counts from the year before: 346 is 10 February.
struct HolidayRow {
    const char* name;
    int counting_year_offset; // 0: from 1 March of Y; -1: of Y - 1
    int first_day, end_day;   // days of that counting year
    uint16_t sp_pct, xp_pct;
    uint8_t drop_box;
    uint16_t drop_permille;
    uint32_t sign_in_sp;
    const char* banner;
};

// Themes 1 to 6, by theme - 1.
constexpr HolidayRow holidays[6] = {
    {"Christmas", 0, 294, 308, 150, 100, 4, 150, 1000,
     "Merry Christmas, soldiers! SP x1.5 and a Gift Box chance every match, until January 3."},
    {"Halloween", 0, 237, 246, 100, 150, 5, 150, 0,
     "Halloween: XP x1.5, and a Horror Gift Box chance every match, until November 2."},
    {"Easter", 0, 31, 45, 100, 100, 6, 150, 500,
     "Easter: a Rabbit Gift Box chance every match for two weeks."},
    {"Valentine's", -1, 346, 353, 100, 100, 8, 120, 0,
     "Valentine's week: a Black Devil Gift Box chance every match."},
    {"Summer", 0, 122, 153, 125, 100, 7, 100, 0,
     "Summer: SP x1.25 and a Pirate Gift Box chance every match through July."},
    {"New Year", 0, 305, 313, 100, 100, 9, 120, 1000,
     "Happy New Year! A White Tiger Lucky Bag chance every match, and more for signing in."},
};

Quest holiday_quest(QuestGoal goal, uint16_t target, uint32_t sp, const char* text)
{
    Quest q;
    q.id = 0;
    q.goal = goal;
    q.target = target;
    q.sp = sp;
    q.xp = 0;
    q.weight = 10;
    q.text = text;
    return q;
}

} // namespace

Event holiday_event(EventTheme theme, uint64_t t)
{
    Event e;
    e.theme = theme;
    e.repeat = repeat_yearly;
    // The dates fall in the calendar year of t. A Christmas event made on 2 January 2025 starts on
    // 20 December 2025, yet window_at finds it running that day, through last year's candidate.
    const int64_t year = year_of(t);
    const uint64_t day_of_t = t / 86400;
    const unsigned k = unsigned(theme);

    if (k >= 1 && k <= 6) {
        const HolidayRow& row = holidays[k - 1];
        // Kept signed until the days are added: for Valentine's of 1970 march1 is day -306, and
        // -306 + 346 = 40 is 10 February.
        const __int128 march1 = civil_seconds(year + row.counting_year_offset, 3, 1, 0, 0);
        e.name = row.name;
        e.banner = row.banner;
        e.start = clamp_time(march1 + (__int128)row.first_day * 86400);
        e.end = clamp_time(march1 + (__int128)row.end_day * 86400);
        e.sp_pct = row.sp_pct;
        e.xp_pct = row.xp_pct;
        e.drop_box = row.drop_box;
        e.drop_permille = row.drop_permille;
        e.sign_in_sp = row.sign_in_sp;
        if (theme == theme_christmas)
            e.quests.push_back(
                holiday_quest(QuestGoal::Kills, 25, 1500, "Get 25 kills for the holidays"));
        if (theme == theme_halloween)
            e.quests.push_back(
                holiday_quest(QuestGoal::KnifeKills, 3, 1200, "Get 3 knife kills in the dark"));
        return e;
    }
    if (theme == theme_anniversary) {
        e.name = "Anniversary";
        e.banner = "Happy birthday, Tessaline: SP and XP x2 all week.";
        e.repeat = repeat_once;
        e.start = day_of_t * 86400;
        e.end = add_sat(e.start, 7 * seconds_a_day);
        e.sp_pct = 200;
        e.xp_pct = 200;
        e.drop_box = 4;
        e.drop_permille = 100;
        return e;
    }
    if (theme == theme_weekend) {
        // Day 0 was a Thursday: the Saturday of the Sunday-to-Saturday week.
        e.name = "Weekend";
        e.banner = "Weekend: XP x1.5 until Monday.";
        e.repeat = repeat_weekly;
        // Adding 4 makes the division step on Sundays. Day 0 gives 0 + 2, Saturday 3 January 1970;
        // day 3, a Sunday, belongs to the next week and gives 7 + 2 = 9.
        const uint64_t saturday = (day_of_t + 4) / 7 * 7 + 2;
        e.start = saturday * 86400;
        e.end = add_sat(e.start, 2 * seconds_a_day);
        e.xp_pct = 150;
        return e;
    }
    // Reached by theme_none and any byte past the known themes: a single three-day event from the
    // midnight after t, with the reward percentages left at their defaults.
    e.name = "Event";
    e.repeat = repeat_once;
    e.start = add_sat(day_of_t * 86400, seconds_a_day);
    e.end = add_sat(e.start, 3 * seconds_a_day);
    return e;
}

} // namespace tln
