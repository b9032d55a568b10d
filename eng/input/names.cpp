/*
 * Turns key codes and pad bits into names and back by linear search over two constant tables. Keys
 * missing from the table fall back to a single letter or digit, then to a numeric form that
 * parse_key_name reads back. Pad buttons have no such fallback: a mask that is not one row's bit
 * has no name.
 */
#include "eng/input/names.h"

#include <cstdlib>

#include "eng/text.h"

namespace eng::input {

namespace {

struct KeyRow {
    int code;
    const char* name;
};

// Searched in this order, so a code named twice would take its first name.
constexpr KeyRow key_rows[] = {
    {256, "MOUSE1"},   {257, "MOUSE2"},    {258, "MOUSE3"},    {259, "MOUSE4"},
    {260, "MOUSE5"},   {32, "SPACE"},      {162, "LCTRL"},     {17, "CTRL"},
    {160, "LSHIFT"},   {16, "SHIFT"},      {164, "LALT"},      {9, "TAB"},
    {13, "ENTER"},     {27, "ESCAPE"},     {8, "BACKSPACE"},   {38, "UP"},
    {40, "DOWN"},      {37, "LEFT"},       {39, "RIGHT"},      {112, "F1"},
    {113, "F2"},       {114, "F3"},        {115, "F4"},        {116, "F5"},
    {117, "F6"},       {118, "F7"},        {119, "F8"},        {120, "F9"},
    {121, "F10"},      {122, "F11"},       {123, "F12"},       {20, "CAPSLOCK"},
    {192, "GRAVE"},    {161, "RSHIFT"},    {163, "RCTRL"},     {165, "RALT"},
    {18, "ALT"},       {45, "INSERT"},     {46, "DELETE"},     {36, "HOME"},
    {35, "END"},       {33, "PGUP"},       {34, "PGDN"},       {96, "NUM0"},
    {97, "NUM1"},      {98, "NUM2"},       {99, "NUM3"},       {100, "NUM4"},
    {101, "NUM5"},     {102, "NUM6"},      {103, "NUM7"},      {104, "NUM8"},
    {105, "NUM9"},     {106, "NUMSTAR"},   {107, "NUMPLUS"},   {109, "NUMMINUS"},
    {110, "NUMDOT"},   {111, "NUMSLASH"},  {186, "SEMICOLON"}, {187, "EQUALS"},
    {188, "COMMA"},    {189, "MINUS"},     {190, "PERIOD"},    {191, "SLASH"},
    {219, "LBRACKET"}, {220, "BACKSLASH"}, {221, "RBRACKET"},  {222, "APOSTROPHE"},
};

// name is the text that parse_pad_button accepts; xbox and playstation are for display alone. "A"
// parses to pad_a, while "Cross" parses to 0.
struct PadRow {
    uint32_t bit;
    const char* name;
    const char* xbox;
    const char* playstation;
};

constexpr PadRow pad_rows[] = {
    {pad_dpad_up, "DPAD_UP", "D-Pad Up", "D-Pad Up"},
    {pad_dpad_down, "DPAD_DOWN", "D-Pad Down", "D-Pad Down"},
    {pad_dpad_left, "DPAD_LEFT", "D-Pad Left", "D-Pad Left"},
    {pad_dpad_right, "DPAD_RIGHT", "D-Pad Right", "D-Pad Right"},
    {pad_start, "START", "Menu", "Options"},
    {pad_back, "BACK", "View", "Share"},
    {pad_ls, "LS", "Left Stick", "L3"},
    {pad_rs, "RS", "Right Stick", "R3"},
    {pad_lb, "LB", "LB", "L1"},
    {pad_rb, "RB", "RB", "R1"},
    {pad_a, "A", "A", "Cross"},
    {pad_b, "B", "B", "Circle"},
    {pad_x, "X", "X", "Square"},
    {pad_y, "Y", "Y", "Triangle"},
    {pad_lt, "LT", "LT", "L2"},
    {pad_rt, "RT", "RT", "R2"},
};

const PadRow* pad_row(uint32_t bit)
{
    // Whole-mask equality, not a bit test, so 0 or a combination such as 0x3 finds no row.
    for (const PadRow& row : pad_rows)
        if (row.bit == bit) return &row;
    return nullptr;
}

bool is_letter_or_digit(int code)
{
    return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
}

} // namespace

std::string key_name(int code)
{
    // The table goes first. 32 gives "SPACE", 65 falls through to "A", and 200 to "KEY200".
    for (const KeyRow& row : key_rows)
        if (row.code == code) return row.name;
    if (is_letter_or_digit(code)) return std::string(1, static_cast<char>(code));
    return format("KEY%u", static_cast<unsigned>(code));
}

int parse_key_name(std::string_view text)
{
    // The input is upper-cased and the rows are not, so a row name with a lower-case letter would
    // never match.
    std::string upper = to_upper(text);
    for (const KeyRow& row : key_rows)
        if (upper == row.name) return row.code;
    if (upper.size() == 1) {
        // Through unsigned char, a byte above 127 stays positive and simply fails the range test.
        int code = static_cast<unsigned char>(upper[0]);
        return is_letter_or_digit(code) ? code : 0;
    }
    // "KEY" without digits gives 0, the same as no key, and "KEY12x" gives 12. With a 64-bit long,
    // a negative code survives the round trip: -1 is written as "KEY4294967295" and its low 32
    // bits are -1 again.
    if (upper.size() >= 3 && upper.starts_with("KEY")) {
        // strtol stops at an embedded NUL just as at the end; the value is
        // kept as the low 32 bits, as the binding stores it.
        long value = strtol(upper.c_str() + 3, nullptr, 10);
        return static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
    }
    return 0;
}

std::string_view pad_button_name(uint32_t bit)
{
    const PadRow* row = pad_row(bit);
    // The view points at a string literal, so it stays valid for the whole run.
    return row ? row->name : "";
}

uint32_t parse_pad_button(std::string_view text)
{
    std::string upper = to_upper(text);
    for (const PadRow& row : pad_rows)
        if (upper == row.name) return row.bit;
    return 0;
}

std::string_view pad_button_label(uint32_t bit, int layout)
{
    const PadRow* row = pad_row(bit);
    if (!row) return "-";
    // The playstation column says "Share" for this button, and this is the one label where layouts
    // 2 and 3 differ.
    if (layout == 3 && bit == pad_back) return "Create";
    return layout == 2 || layout == 3 ? row->playstation : row->xbox;
}

} // namespace eng::input
