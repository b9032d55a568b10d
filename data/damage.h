// Damaged files of the Corvane data: a reader that skips a file it cannot
// use (a truncated archive, an empty or unreadable sound table, a page
// layout or sprite atlas that does not parse) notes it
// here besides its log line, so the application can tell the player once
// which file it is. Remembers at most damaged_files_max distinct paths and
// counts the rest. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cv1::data {

inline constexpr size_t damaged_files_max = 64;

struct DamagedFile {
    std::string path;
    std::string why;
};

// A path already noted is not noted again.
void note_damaged_file(const std::string& path, const std::string& why);

struct DamagedFiles {
    std::vector<DamagedFile> files; // noted since the last take, oldest first
    size_t more = 0;                // past the bound, since the last take
};
DamagedFiles take_damaged_files();

// Tests only: forgets every path noted.
void forget_damaged_files();

} // namespace cv1::data
