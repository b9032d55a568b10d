#include "eng/input/input.h"

#include <cstdlib>
#include <cstring>

#include "eng/text.h"

namespace eng::input {

namespace {

struct KeyNameRow {
    int code;
    const char* name;
};

// Letters and digits are named by their own character and are not here.
constexpr KeyNameRow key_names[] = {
    {256, "MOUSE1"},    {257, "MOUSE2"},   {258, "MOUSE3"},     {259, "MOUSE4"},
    {260, "MOUSE5"},    {32, "SPACE"},     {162, "LCTRL"},      {17, "CTRL"},
    {160, "LSHIFT"},    {16, "SHIFT"},     {164, "LALT"},       {9, "TAB"},
    {13, "ENTER"},      {27, "ESCAPE"},    {8, "BACKSPACE"},    {38, "UP"},
    {40, "DOWN"},       {37, "LEFT"},      {39, "RIGHT"},       {112, "F1"},
    {113, "F2"},        {114, "F3"},       {115, "F4"},         {116, "F5"},
    {117, "F6"},        {118, "F7"},       {119, "F8"},         {120, "F9"},
    {121, "F10"},       {122, "F11"},      {123, "F12"},        {20, "CAPSLOCK"},
    {192, "GRAVE"},     {161, "RSHIFT"},   {163, "RCTRL"},      {165, "RALT"},
    {18, "ALT"},        {45, "INSERT"},    {46, "DELETE"},      {36, "HOME"},
    {35, "END"},        {33, "PGUP"},      {34, "PGDN"},        {96, "NUM0"},
    {97, "NUM1"},       {98, "NUM2"},      {99, "NUM3"},        {100, "NUM4"},
    {101, "NUM5"},      {102, "NUM6"},     {103, "NUM7"},       {104, "NUM8"},
    {105, "NUM9"},      {106, "NUMSTAR"},  {107, "NUMPLUS"},    {109, "NUMMINUS"},
    {110, "NUMDOT"},    {111, "NUMSLASH"}, {186, "SEMICOLON"},  {187, "EQUALS"},
    {188, "COMMA"},     {189, "MINUS"},    {190, "PERIOD"},     {191, "SLASH"},
    {219, "LBRACKET"},  {220, "BACKSLASH"}, {221, "RBRACKET"},  {222, "APOSTROPHE"},
};
static_assert(sizeof(key_names) / sizeof(key_names[0]) == 68);

bool newly_pressed(const Input& in, int code)
{
    if (in.went_down[code]) return true;
    if (code < mouse_button_code) return in.keys[code] && !in.previous_keys[code];
    int b = code - mouse_button_code;
    return in.buttons[b] && !in.previous_buttons[b];
}

} // namespace

void Input::set_key(int code, bool down)
{
    if (code < 0 || code >= 256) return;
    if (down && !keys[code]) went_down[code] = 1;
    keys[code] = down ? 1 : 0;
}

void Input::set_mouse_button(int index, bool down)
{
    if (index < 0 || index >= mouse_button_count) return;
    if (down && !buttons[index]) went_down[mouse_button_code + index] = 1;
    buttons[index] = down ? 1 : 0;
}

void Input::release_all()
{
    std::memset(keys, 0, sizeof keys);
    std::memset(buttons, 0, sizeof buttons);
}

void Input::end_frame()
{
    std::memcpy(previous_keys, keys, sizeof keys);
    std::memcpy(previous_buttons, buttons, sizeof buttons);
    wheel = 0;
    motion_x = 0;
    motion_y = 0;
    std::memset(went_down, 0, sizeof went_down);
}

int Input::first_pressed() const
{
    // Code 0 is "no key" and never counts.
    for (int code = 1; code <= last_key_code; ++code)
        if (newly_pressed(*this, code)) return code;
    return 0;
}

bool Input::any_activity() const
{
    return first_pressed() != 0 || motion_x != 0 || motion_y != 0 || wheel != 0;
}

std::string key_name(int code)
{
    for (const KeyNameRow& row : key_names)
        if (row.code == code) return row.name;
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, char(code));
    return format("KEY%u", unsigned(code));
}

int parse_key_name(std::string_view text)
{
    std::string upper = to_upper(text);
    for (const KeyNameRow& row : key_names)
        if (upper == row.name) return row.code;
    if (upper.size() == 1) {
        char c = upper[0];
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : 0;
    }
    if (upper.size() >= 3 && upper.compare(0, 3, "KEY") == 0)
        return int(std::strtol(upper.c_str() + 3, nullptr, 10));
    return 0;
}

} // namespace eng::input
