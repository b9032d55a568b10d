/*
 * Detects file changes by polling the modification time with stat and remembering the last one
 * seen.
 */
#include "gui/watched_file.h"

#include <sys/stat.h>

namespace TlnGui {

int64_t FileModificationSeconds(const char* path)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0) return 0;
    return int64_t(st.st_mtim.tv_sec);
}

void WatchedFile::Watch(const char* path)
{
    if (!path) {
        Path.clear();
        Seconds = 0;
        Watching = false;
        return;
    }
    Path = path;
    Seconds = FileModificationSeconds(path);
    Watching = true;
}

bool WatchedFile::Changed()
{
    if (!Watching) return false;
    const int64_t now = FileModificationSeconds(Path.c_str());
    // Seconds is kept while the file is unreadable, so one removed and restored with its old time
    // reports nothing.
    if (now == 0 || now == Seconds) return false;
    Seconds = now;
    return true;
}

} // namespace TlnGui
