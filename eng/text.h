// Small text helpers shared by every subsystem. Text is bytes; case folding
// is ASCII only; views returned point into the caller's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

std::u32string utf8_to_utf32(std::string_view text);
std::string utf32_to_utf8(const char32_t* cps, size_t count);

std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// Whitespace here is exactly NUL, tab, line feed, carriage return and blank.
std::string_view trim(std::string_view text);
std::vector<std::string_view> split(std::string_view text, char sep, bool skip_empty);

bool equals(std::string_view a, std::string_view b);
// Same length and the same bytes once ASCII letters are folded: catalogue
// codes, names and keywords compare this way.
bool equals_nocase(std::string_view a, std::string_view b);
bool starts_with_nocase(std::string_view text, std::string_view prefix);
bool ends_with_nocase(std::string_view text, std::string_view suffix);

std::string group_thousands(uint64_t value);
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The parsers leave the out value untouched when they fail.
bool parse_int(std::string_view text, int& out);
bool parse_float(std::string_view text, float& out);
bool parse_bool(std::string_view text, bool& out);

std::string_view path_name(std::string_view text);
std::string_view path_stem(std::string_view text);
std::string_view path_parent(std::string_view text);

// Keeps printable ASCII only, at most max_len bytes, trimmed: for text that
// arrives from servers, the central service or data files.
std::string clean_text(std::string_view text, size_t max_len);

} // namespace eng
