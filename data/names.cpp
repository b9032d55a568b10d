/*
 * Maps numbers to fixed names and applies the shared text rules for keys and paths. Numbers out of
 * range get a fallback string, so the name lookups never return null.
 */
#include "data/names.h"

#include <filesystem>

#include "eng/text.h"

namespace cv1::data {

const char* library_name(int id)
{
    // The id is used directly as the index, so the order must match LibraryId.
    static const char* const names[library_count] = {"area",   "weapon", "force", "lobby", "menu",
                                                     "effect", "sound",  "clan",  "scr"};
    return id >= 0 && id < library_count ? names[id] : "?";
}

const char* material_name(int material)
{
    // "Concret" is the sound table's own spelling.
    static const char* const names[] = {"Soil",    "Metal",  "Grass", "Water",   "Rock",
                                        "Wood",    "Snow",   "Mud",   "Concret", "Glass",
                                        "Default", "Fabric", "Sand"};
    constexpr int count = static_cast<int>(sizeof(names) / sizeof(names[0]));
    return material >= 0 && material < count ? names[material] : "Default";
}

std::string lower_name(std::string_view name)
{
    return eng::to_lower(name);
}

std::string_view file_name(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_data_folder(const std::string& folder)
{
    // An empty folder would make the paths below relative to the working directory.
    if (folder.empty()) return false;
    // With an error code, is_directory reports a missing or unreadable path as false instead of
    // throwing.
    std::error_code ec;
    std::filesystem::path root(folder);
    return std::filesystem::is_directory(root / "area", ec) &&
           std::filesystem::is_directory(root / "lobby", ec);
}

} // namespace cv1::data
