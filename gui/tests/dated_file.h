// Files with a chosen modification time for the watch tests: written whole,
// then dated with utimensat, so a test never waits for the clock to move.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "eng/files.h"

namespace guitest {

inline bool set_file_time(const std::string& path, int64_t seconds)
{
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time_t(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

inline bool write_dated(const std::string& path, std::string_view text, int64_t seconds)
{
    return eng::fs::write_text_atomic(path, text) && set_file_time(path, seconds);
}

} // namespace guitest
