// Files on disk: whole-file reads, atomic writes, the executable's folder and
// a table of mounted loose folders read through random-access streams.
//
// Reads and writes keep no shared state and may run on any thread; the mount
// table is guarded by its own mutex. Failures are reported by the result
// only; callers decide what to tell.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Lower-case, "/"-separated form used to look files up.
std::string normalise_path(std::string_view text);

namespace fs {

std::string normalise_key(std::string_view text);

std::optional<std::vector<uint8_t>> read_file(const std::string& path);
std::optional<std::string> read_text(const std::string& path);
// The same for a file from outside: only a regular file of at most
// `max_bytes` is read. A larger file, a FIFO, a device, a folder or a file
// whose size cannot be taken gives nothing, without blocking, and never more
// than `max_bytes` + 1 bytes are read, however the file grows meanwhile.
std::optional<std::vector<uint8_t>> read_file_bounded(const std::string& path, size_t max_bytes);
std::optional<std::string> read_text_bounded(const std::string& path, size_t max_bytes);

// Writes to path + ".tmp", flushes, fsyncs and renames over the path, then
// fsyncs the folder: the target is either the old file or the whole new one,
// and after a true return the new one survives a power cut. False when the
// folder could not be synced too, though the new file is then in place.
bool write_file_atomic(const std::string& path, const void* data, size_t size);
bool write_text_atomic(const std::string& path, std::string_view text);
// The same for a secret: the file, and its temporary file from the moment it
// is created, is readable and writable by its owner only (0600).
bool write_file_atomic_private(const std::string& path, const void* data, size_t size);

std::string exe_dir();
void set_exe_dir(const std::string& path);

struct FileHandle {
    int fd = -1;
    uint64_t size = 0;

    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    bool open(const std::string& path);
    void close();
    uint64_t read_at(uint64_t offset, void* buffer, uint64_t length) const;
};

class Stream {
public:
    virtual ~Stream() = default;
    virtual uint64_t size() const = 0;
    virtual uint64_t read_at(uint64_t offset, void* buffer, uint64_t length) = 0;
};

bool mount(const std::string& folder);
void unmount_all();
std::optional<std::vector<uint8_t>> read_mounted(std::string_view name);
std::optional<std::string> read_mounted_text(std::string_view name);
bool mounted_exists(std::string_view name);
std::vector<std::string> list_mounted(std::string_view prefix, std::string_view suffix);
std::unique_ptr<Stream> open_stream(std::string_view name);

} // namespace fs
} // namespace eng
