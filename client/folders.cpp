/*
 * Finds the data and content folders by testing fixed lists of places in order, and moves two of
 * the user's folders to a new home. The data search passes each place to find_data_folder, which
 * also looks in two folders below it. Only the move changes the disk; an error there skips or
 * undoes one folder and is not thrown by the calls that take an error code.
 */
#include "client/folders.h"

#include <filesystem>
#include <system_error>

#include "data/names.h"

namespace tln {

namespace {

// A path without a parent part gives itself back, so "game" stays "game" and the climb in
// search_data_folder does not end in an empty path.
std::string parent_of(const std::string& folder)
{
    std::filesystem::path p(folder);
    std::filesystem::path parent = p.parent_path();
    return parent.empty() ? folder : parent.string();
}

} // namespace

std::vector<std::string> move_this_pc_files(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    if (from.empty() || to.empty()) return lines;
    std::error_code ec;
    // The two paths may be one folder under two spellings. An error, such as `to` not existing
    // yet, gives false, and the move goes on.
    if (fs::equivalent(from, to, ec)) return lines;
    for (const char* name : {"thispc", "recordings"}) {
        const fs::path old_place = fs::path(from) / name, new_place = fs::path(to) / name;
        ec.clear();
        // symlink_status does not follow links, so a linked folder does not count as a folder here
        // and stays where it is.
        if (!fs::is_directory(fs::symlink_status(old_place, ec)) || fs::is_empty(old_place, ec) || ec)
            continue;
        ec.clear();
        const fs::file_status there = fs::symlink_status(new_place, ec);
        if (fs::exists(there)) {
            // Files there already are the ones in use: nothing is mixed in.
            if (!fs::is_directory(there) || !fs::is_empty(new_place, ec) || ec) continue;
            fs::remove(new_place, ec);
            if (ec) continue;
        }
        // An error here is dropped on purpose: without `to` the rename and the copy fail too, and
        // the copy's error gives the reason in the returned line.
        fs::create_directories(to, ec);
        ec.clear();
        fs::rename(old_place, new_place, ec);
        if (!ec) {
            lines.push_back("This PC's " + std::string(name) + " moved from " + old_place.string() +
                            " to " + new_place.string());
            continue;
        }
        // Another file system: a whole copy first, the old files removed
        // only once it is complete.
        ec.clear();
        fs::copy(old_place, new_place, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 ec);
        if (ec) {
            const std::string why = ec.message();
            std::error_code ignored;
            // The target was absent or emptied away above, so what lies there now came from this
            // copy.
            fs::remove_all(new_place, ignored);
            lines.push_back("This PC's " + std::string(name) + " could not be moved from " +
                            old_place.string() + " to " + new_place.string() + " (" + why +
                            "): it stays where it is");
            continue;
        }
        // The copy is complete by now, so a failed removal only adds a note and the move still
        // counts.
        fs::remove_all(old_place, ec);
        lines.push_back("This PC's " + std::string(name) + " moved from " + old_place.string() +
                        " to " + new_place.string() +
                        (ec ? " (the old copy could not be removed: " + ec.message() + ")" : ""));
    }
    return lines;
}

std::optional<std::string> find_data_folder(const std::string& candidate)
{
    if (candidate.empty()) return std::nullopt;
    for (const std::string& folder : {candidate, candidate + "/data", candidate + "/Client/data"})
        if (cv1::data::is_data_folder(folder)) return folder;
    return std::nullopt;
}

std::string search_data_folder(const std::string& settings_data, const std::string& exe_dir,
                               const std::string& config_dir)
{
    if (!settings_data.empty())
        if (auto hit = find_data_folder(settings_data)) return *hit;
    std::string up1 = parent_of(exe_dir);
    std::string up2 = parent_of(up1);
    std::string up3 = parent_of(up2);
    std::string up4 = parent_of(up3);
    // For "/a/b/c/d" this tries that folder, "/a/b/c", "/a" and "/"; "/a/b" is only a step on the
    // way up.
    for (const std::string& folder : {exe_dir, up1, up3, up4})
        if (auto hit = find_data_folder(folder)) return *hit;
    if (auto hit = find_data_folder(config_dir)) return *hit;
    return {};
}

std::string given_data_folder_problem(const std::string& folder)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (cv1::data::is_data_folder(folder)) return {};
    if (!std::filesystem::exists(status))
        return "The folder given with --data does not exist:\n" + folder +
               "\nGive Corvane's data folder, the one that holds the area and lobby folders.";
    if (!std::filesystem::is_directory(status))
        return "The path given with --data is a file, not a folder:\n" + folder;
    return "The folder given with --data holds no Corvane game data (no area and lobby "
           "folders):\n" +
           folder;
}

std::string find_content_folder(const std::string& exe_dir)
{
    std::string parent = parent_of(exe_dir);
    std::string beside = exe_dir + "/Content";
    for (const std::string& folder :
         {beside, parent + "/Resources/Content", parent + "/Client/Content"}) {
        std::error_code ec;
        if (std::filesystem::exists(folder + "/fidelity", ec)) return folder;
    }
    // Returned without a check, so a result does not prove that the folder exists.
    return beside;
}

} // namespace tln
