// The names of keys and gamepad buttons: the texts the settings file and the
// binding screens use, both ways.
//
// Key codes are one number space: 0 no key, 1-255 a keyboard key as its
// Windows virtual-key code, 256-260 mouse buttons 1-5. Pad buttons are bits
// of one 32-bit mask. Pure functions over constant tables; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng::input {

constexpr int key_mouse1 = 256;
constexpr int key_mouse5 = 260;

constexpr uint32_t pad_dpad_up = 0x1;
constexpr uint32_t pad_dpad_down = 0x2;
constexpr uint32_t pad_dpad_left = 0x4;
constexpr uint32_t pad_dpad_right = 0x8;
constexpr uint32_t pad_start = 0x10;
constexpr uint32_t pad_back = 0x20;
constexpr uint32_t pad_ls = 0x40;
constexpr uint32_t pad_rs = 0x80;
constexpr uint32_t pad_lb = 0x100;
constexpr uint32_t pad_rb = 0x200;
constexpr uint32_t pad_a = 0x1000;
constexpr uint32_t pad_b = 0x2000;
constexpr uint32_t pad_x = 0x4000;
constexpr uint32_t pad_y = 0x8000;
constexpr uint32_t pad_lt = 0x10000;
constexpr uint32_t pad_rt = 0x20000;

// The table's name, else "A"-"Z" and "0"-"9" for their codes, else "KEY%u".
std::string key_name(int code);
// Case-insensitive; "KEY" and a decimal number gives that number unchecked.
// 0 when the text names nothing.
int parse_key_name(std::string_view text);

// Empty for 0, for several bits and for bits that name no button.
std::string_view pad_button_name(uint32_t bit);
// Case-insensitive; 0 when the text names no button.
uint32_t parse_pad_button(std::string_view text);
// layout: 1 Xbox-style labels, 2 DualShock 4, 3 DualSense. "-" for anything
// that is not one button.
std::string_view pad_button_label(uint32_t bit, int layout);

} // namespace eng::input
