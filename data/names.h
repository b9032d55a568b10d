// Names of the Corvane data: library ids and folder names, surface
// materials, and the small text rules every reader shares.
//
// Pure functions over text, except is_data_folder, which asks the file
// system whether two folders exist and reads nothing else. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cv1::data {

// The nine asset libraries; the number is also the index the data root takes.
enum class LibraryId : uint8_t { area, weapon, force, lobby, menu, effect, sound, clan, scr };

inline constexpr int library_count = 9;

// The library's folder name inside the data folder ("area" .. "scr"), "?"
// for a number that names no library.
const char* library_name(int id);

// "Soil" .. "Sand" for 0..12, "Default" for anything else; these are the
// sound table's entry names for surfaces.
const char* material_name(int material);

// A copy with ASCII A-Z lowered, as archive keys are written.
std::string lower_name(std::string_view name);

// The part after the last "/", or all of it when there is none.
std::string_view file_name(std::string_view path);

// True when the folder holds the sub-folders "area" and "lobby".
bool is_data_folder(const std::string& folder);

} // namespace cv1::data
