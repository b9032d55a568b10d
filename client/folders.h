// Where the Corvane data folder and the program's content folder are: the
// searches the program's entry runs before anything else is opened. They
// only ask the file system whether entries exist. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tln {

// The candidate itself, else its "data", else its "Client/data", whichever
// first holds Corvane's "area" and "lobby" folders; none when no one does.
std::optional<std::string> find_data_folder(const std::string& candidate);

// When no "--data" was given: the settings' folder, then the program's
// folder E, its parent and the folders three and four levels above it (not
// two), then the configuration folder, each through find_data_folder.
// Empty when none holds the data.
std::string search_data_folder(const std::string& settings_data, const std::string& exe_dir,
                               const std::string& config_dir);

// What is wrong with a folder given with "--data", for the player: that it
// does not exist, is a file, or holds no Corvane data, each with the path.
// Empty when it is a data folder.
std::string given_data_folder_problem(const std::string& folder);

// The first of E/Content, P/Resources/Content and P/Client/Content (P the
// parent of E) that holds an entry "fidelity"; E/Content when none does.
std::string find_content_folder(const std::string& exe_dir);

// This PC's server keeps "thispc" (its accounts, staff, channels and shop)
// and "recordings" in the user's data folder; older builds kept them in the
// program's folder. Each of the two that `from` holds and `to` does not
// (or holds empty) is moved there: renamed, or where the two lie on
// different file systems copied and then removed. A copy that fails is
// taken back and the files stay where they were. Returns a line for each
// folder moved or left, for the log; none when there was nothing to move.
std::vector<std::string> move_this_pc_files(const std::string& from, const std::string& to);

} // namespace tln
