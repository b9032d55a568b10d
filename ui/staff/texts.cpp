// The staff tabs' texts: times, lengths and the cleaning of typed and
// received texts.
#include <cstdio>
#include <ctime>

#include "ui/staff/tabs.h"

namespace tln {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
}

} // namespace

std::string trim_blanks(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string one_line(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) c = ' ';
    return out;
}

std::string staff_local_time(uint64_t unix_seconds)
{
    // time_t and the calendar's int year hold far less than 64 bits: a
    // time past year 9999 is no date anyone set.
    constexpr uint64_t year_10000 = 253402300800ull;
    if (unix_seconds == 0 || unix_seconds >= year_10000) return "-";
    const time_t t = time_t(unix_seconds);
    tm local{};
    if (!localtime_r(&t, &local)) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

std::string recording_length_text(uint64_t seconds)
{
    const unsigned long long t = seconds;
    char text[48];
    if (t < 3600)
        std::snprintf(text, sizeof text, "%llum %02llus", t / 60, t % 60);
    else
        std::snprintf(text, sizeof text, "%lluh %llum", t / 3600, t / 60 % 60);
    return text;
}

std::string staff_time_left(uint64_t seconds)
{
    if (seconds < 86400) return recording_length_text(seconds);
    const unsigned long long t = seconds;
    char text[48];
    std::snprintf(text, sizeof text, "%llud %lluh", t / 86400, t / 3600 % 24);
    return text;
}

} // namespace tln
