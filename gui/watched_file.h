// A file watched for changes by its modification time in whole seconds, as
// the GUI layer's loaders watch their files. While nothing is watched no
// file is looked at. GUI thread only (no locks); each watcher owns its state.
#pragma once

#include <cstdint>
#include <string>

namespace TlnGui {

struct WatchedFile {
    std::string Path;
    int64_t Seconds = 0; // 0 when unknown
    bool Watching = false;

    // Remembers the path and its time now (0 when it cannot be read) and
    // starts watching; null stops and forgets the path.
    void Watch(const char* path);
    // True, once, when the time can be read, is not 0 and differs from the
    // remembered one, which it then becomes. False while not watching,
    // without touching the disk.
    bool Changed();
};

// The file's modification time in whole seconds; 0 when it cannot be read.
int64_t FileModificationSeconds(const char* path);

} // namespace TlnGui
