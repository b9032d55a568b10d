/*
 * Two layers share this code: plain disk access (whole-file reads, replace-by-rename writes,
 * positioned reads) and a table of mounted folders that resolves names without regard to case or
 * slash style. Mounting walks a folder once and indexes its regular files by normalised key; later
 * lookups normalise the requested name the same way and search from the newest mount to the
 * oldest, so a later mount hides equal names in earlier ones. The table and the executable-folder
 * override are process-wide, each guarded by its own mutex. Lookups find nothing until a folder
 * has been mounted.
 */
#include "eng/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "eng/log.h"
#include "eng/text.h"

namespace eng {

namespace stdfs = std::filesystem;

// [SECTION] Path forms

namespace {

// Backslashes become "/", doubled separators collapse, ASCII is lowered.
std::string collapse_lower(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The conversion must come before the separator test, so that a mixed pair such as "a\/b"
        // also collapses to "a/b".
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        // Only A to Z change, whatever the locale; bytes of multi-byte UTF-8 characters pass
        // through untouched.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        out.push_back(c);
    }
    return out;
}

} // namespace

// Strips the leading separator as well, so "\\Srv\A" gives "srv/a" and a text of separators alone
// gives an empty string. Unlike normalise_key, a leading "./" stays.
std::string normalise_path(std::string_view text)
{
    std::string out = collapse_lower(text);
    size_t lead = out.find_first_not_of('/');
    return lead == std::string::npos ? std::string() : out.substr(lead);
}

namespace fs {

// Builds the form used as key in the mount index; both indexing and lookup must go through it or
// names stop matching. Leading "/" and "./" are removed in any mix: ".//./Data\A.txt" collapses to
// "././data/a.txt" and ends as "data/a.txt". A "." or ".." further in is not resolved.
std::string normalise_key(std::string_view text)
{
    std::string out = collapse_lower(text);
    size_t b = 0;
    // At the end of the text both comparisons see an empty piece and fail, so the loop stops with
    // b at most out.size(), which substr accepts.
    for (;;) {
        if (out.compare(b, 1, "/") == 0) {
            b += 1;
        } else if (out.compare(b, 2, "./") == 0) {
            b += 2;
        } else {
            break;
        }
    }
    return out.substr(b);
}

// [SECTION] Whole files

std::optional<std::vector<uint8_t>> read_file(const std::string& path)
{
    FileHandle file;
    if (!file.open(path)) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(file.size));
    // The length is the one taken at open. A file that shrank since then gives a short read and
    // nullopt rather than a zero-filled tail; an empty file gives an empty vector, not nullopt.
    if (file.read_at(0, bytes.data(), bytes.size()) < bytes.size()) return std::nullopt;
    return bytes;
}

std::optional<std::string> read_text(const std::string& path)
{
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

namespace {

// Reads until end of file instead of relying on the reported size, which is only the first guess
// for the buffer. Bytes needs resize and a writable data(), which lets vector and string share the
// code.
template <typename Bytes> std::optional<Bytes> read_bounded(const std::string& path, size_t max_bytes)
{
    // Non-blocking, so a FIFO without a writer does not hold the open; a
    // regular file ignores the flag.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    if (static_cast<uint64_t>(st.st_size) > max_bytes) return std::nullopt;
    Bytes bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    // One byte past the bound tells a file that grew since fstat.
    const size_t cap = max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes;
    for (;;) {
        // A full buffer does not prove the end was reached, so it grows and reads again until read
        // gives 0. With max_bytes 100 and a 100-byte file, cap is 101: the extra read gives 0 and
        // the file is accepted, while one more byte makes have 101 and the result nullopt.
        if (have == bytes.size()) {
            if (have >= cap) break;
            // Grows by half, but by at least 4096, so a file that reports size 0 still gets room.
            bytes.resize(std::min(cap, have + std::max<size_t>(4096, have / 2)));
        }
        ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > max_bytes) return std::nullopt;
    // Cuts off the unused tail left by the last growth.
    bytes.resize(have);
    return bytes;
}

} // namespace

std::optional<std::vector<uint8_t>> read_file_bounded(const std::string& path, size_t max_bytes)
{
    return read_bounded<std::vector<uint8_t>>(path, max_bytes);
}

std::optional<std::string> read_text_bounded(const std::string& path, size_t max_bytes)
{
    return read_bounded<std::string>(path, max_bytes);
}

namespace {

bool sync_folder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // File systems that cannot sync a folder say EINVAL; there is nothing
    // more to wait for on those.
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// owner_only: the temporary file is made 0600 before the first byte goes in
// (fchmod too, in case a stale one was left with wider rights), so a secret
// is never readable by others, not even for a moment.
bool write_atomic(const std::string& path, const void* data, size_t size, bool owner_only)
{
    std::error_code ec;
    stdfs::path parent = stdfs::path(path).parent_path();
    if (!parent.empty()) stdfs::create_directories(parent, ec);

    // The temporary file sits beside the target because rename replaces a file in one step only
    // within the same file system.
    const std::string tmp = path + ".tmp";
    FILE* f = nullptr;
    if (owner_only) {
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
        // Once fdopen succeeds the stream owns fd and fclose closes it; until then it has to be
        // closed by hand.
        if (fchmod(fd, 0600) != 0 || !(f = fdopen(fd, "wb"))) {
            ::close(fd);
            remove(tmp.c_str());
            return false;
        }
    } else {
        // The "e" sets close-on-exec, as O_CLOEXEC does in the other branch; the rights here
        // follow the umask.
        f = fopen(tmp.c_str(), "wbe");
    }
    if (!f) return false;
    bool good = true;
    if (size > 0) good = fwrite(data, 1, size, f) == size;
    if (fflush(f) != 0) {
        fclose(f);
        remove(tmp.c_str());
        return false;
    }
    // The contents must reach the disk before the rename, or a power cut could leave the new name
    // pointing at missing data. fflush comes first because fsync does not see bytes still held in
    // the stream's buffer.
    bool synced = fsync(fileno(f)) == 0;
    bool closed = fclose(f) == 0;
    if (!good || !synced || !closed || rename(tmp.c_str(), path.c_str()) != 0) {
        remove(tmp.c_str());
        return false;
    }
    // The rename lives in the folder's entries: until those reach the disk
    // a power cut may bring back the old file, or no file at all.
    return sync_folder(parent.empty() ? std::string(".") : parent.string());
}

} // namespace

// False does not always mean the old file is still there: when only the final folder sync fails,
// the new contents are already in place.
bool write_file_atomic(const std::string& path, const void* data, size_t size)
{
    return write_atomic(path, data, size, false);
}

bool write_file_atomic_private(const std::string& path, const void* data, size_t size)
{
    return write_atomic(path, data, size, true);
}

bool write_text_atomic(const std::string& path, std::string_view text)
{
    return write_file_atomic(path, text.data(), text.size());
}

// [SECTION] Executable folder

namespace {

std::mutex g_exe_mutex;
std::string g_exe_override;

} // namespace

// Tries the override, then the link the kernel keeps to the running program, then the working
// directory, and "." as a last resort.
std::string exe_dir()
{
    {
        std::lock_guard<std::mutex> lock(g_exe_mutex);
        if (!g_exe_override.empty()) return g_exe_override;
    }
    std::error_code ec;
    stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path().string();
    stdfs::path cwd = stdfs::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

// An empty path removes the override, since exe_dir ignores an empty one.
void set_exe_dir(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_exe_mutex);
    g_exe_override = path;
}

// [SECTION] File handles and streams

bool FileHandle::open(const std::string& path)
{
    close();
    int d = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (d < 0) return false;
    struct stat st {};
    if (fstat(d, &st) != 0) {
        ::close(d);
        return false;
    }
    // The fields are set only once both calls have succeeded, so after a failed open the handle is
    // closed, with fd -1 and size 0.
    fd = d;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

void FileHandle::close()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
    size = 0;
}

// Returns the count actually read, which is short at the end of the file or when a read fails.
// pread leaves the descriptor's own position alone, so calls do not depend on each other's order.
uint64_t FileHandle::read_at(uint64_t offset, void* buffer, uint64_t length) const
{
    if (fd < 0 || offset >= size) return 0;
    // The subtraction cannot wrap because offset is below size here. With size 100, offset 90 and
    // length 64, want is 10.
    uint64_t want = std::min(size - offset, length);
    uint64_t got = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (got < want) {
        ssize_t n = pread(fd, out + got, want - got, static_cast<off_t>(offset + got));
        if (n <= 0) break;
        got += static_cast<uint64_t>(n);
    }
    return got;
}

namespace {

class LooseStream final : public Stream {
public:
    bool open(const std::string& path) { return handle_.open(path); }
    uint64_t size() const override { return handle_.size; }
    uint64_t read_at(uint64_t offset, void* buffer, uint64_t length) override
    {
        return handle_.read_at(offset, buffer, length);
    }

private:
    FileHandle handle_;
};

// [SECTION] Mount table

struct Mount {
    std::string folder;
    std::unordered_map<std::string, std::string> index;
};

std::mutex g_mount_mutex;
// The caller must hold g_mount_mutex for as long as it uses the reference. The vector is never
// deleted, so it remains usable while static objects are destroyed at exit.
std::vector<Mount>& mounts()
{
    static std::vector<Mount>* table = new std::vector<Mount>;
    return *table;
}

} // namespace

// The index is a snapshot: files added to the folder later are not found through this entry.
// Mounting the same folder again adds a second, newer entry.
bool mount(const std::string& folder)
{
    std::error_code ec;
    if (!stdfs::is_directory(folder, ec)) return false;

    Mount entry;
    entry.folder = stdfs::absolute(folder, ec).string();
    entry.index.max_load_factor(1.0f);

    // Keys are taken from the walk's own paths under the canonical folder, so
    // a symbolic link to a file keeps its name inside the folder rather than
    // its target's.
    stdfs::path root = stdfs::weakly_canonical(folder, ec);
    if (ec) root = entry.folder;
    stdfs::recursive_directory_iterator it(root, stdfs::directory_options::none, ec);
    stdfs::recursive_directory_iterator end;
    while (!ec && it != end) {
        const stdfs::directory_entry& de = *it;
        // Kept apart from ec, so that one file whose status cannot be read is skipped without
        // ending the walk.
        std::error_code fec;
        if (de.is_regular_file(fec)) {
            std::string rel = de.path().lexically_relative(root).generic_string();
            // emplace keeps the first entry, so of two files whose names differ only in case, the
            // one the walk meets first is indexed.
            entry.index.emplace(normalise_key(rel), de.path().string());
        }
        it.increment(ec);
    }

    log_message(1, "Mounted folder %s (%zu files)", stdfs::path(folder).generic_string().c_str(),
                entry.index.size());
    // The lock is taken only now, so lookups are not held up during the walk.
    std::lock_guard<std::mutex> lock(g_mount_mutex);
    mounts().push_back(std::move(entry));
    return true;
}

// Streams already open keep working, as each holds its own file handle and nothing from the table.
void unmount_all()
{
    std::lock_guard<std::mutex> lock(g_mount_mutex);
    mounts().clear();
}

namespace {

// The disk path the newest mount holding the name maps it to.
std::optional<std::string> find_mounted(std::string_view name)
{
    std::string key = normalise_key(name);
    std::lock_guard<std::mutex> lock(g_mount_mutex);
    auto& table = mounts();
    for (auto m = table.rbegin(); m != table.rend(); ++m) {
        auto hit = m->index.find(key);
        // Returns a copy of the path, because the table may change once the lock is released.
        if (hit != m->index.end()) return hit->second;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<uint8_t>> read_mounted(std::string_view name)
{
    auto path = find_mounted(name);
    if (!path) return std::nullopt;
    return read_file(*path);
}

std::optional<std::string> read_mounted_text(std::string_view name)
{
    auto path = find_mounted(name);
    if (!path) return std::nullopt;
    return read_text(*path);
}

bool mounted_exists(std::string_view name) { return find_mounted(name).has_value(); }

std::vector<std::string> list_mounted(std::string_view prefix, std::string_view suffix)
{
    std::string p = normalise_key(prefix);
    // The suffix is only lowered: normalise_key would strip a leading "/" from something like
    // "/a.txt" and let it match "data/aa.txt" too.
    std::string s = to_lower(suffix);
    std::vector<std::string> keys;
    {
        std::lock_guard<std::mutex> lock(g_mount_mutex);
        for (const Mount& m : mounts()) {
            for (const auto& [key, path] : m.index)
                if (key.starts_with(p) && key.ends_with(s)) keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    // A key present in several mounts was collected once for each; unique drops only neighbours,
    // hence the sort first.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Unlike read_mounted, which settles on the newest match, this goes on to older mounts when that
// file cannot be opened. Returns null when no mount yields a stream.
std::unique_ptr<Stream> open_stream(std::string_view name)
{
    std::string key = normalise_key(name);
    std::lock_guard<std::mutex> lock(g_mount_mutex);
    auto& table = mounts();
    for (auto m = table.rbegin(); m != table.rend(); ++m) {
        auto hit = m->index.find(key);
        if (hit == m->index.end()) continue;
        auto stream = std::make_unique<LooseStream>();
        if (stream->open(hit->second)) return stream;
    }
    return nullptr;
}

} // namespace fs
} // namespace eng
