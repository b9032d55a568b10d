// Which descriptors write_file_atomic syncs, and when. This binary defines
// fsync itself, so the engine's calls come here first; each records what the
// descriptor names and whether the final name exists yet, then goes on to
// the C library's fsync. ThreadSanitizer intercepts fsync in its own
// runtime, so that build leaves the override out.
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "eng/files.h"
#include "eng/tests/temp_folder.h"

#if !defined(__SANITIZE_THREAD__)

namespace {

struct Synced {
    std::string path;
    bool is_folder;
    bool final_exists;  // the watched name, at the moment of the sync
};

std::mutex g_mutex;
std::string g_watch;  // empty: record nothing
std::vector<Synced> g_synced;

} // namespace

extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_watch.empty()) {
            char link[PATH_MAX];
            std::string proc = "/proc/self/fd/" + std::to_string(fd);
            ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
            struct stat st {};
            bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
            std::error_code ec;
            g_synced.push_back({n > 0 ? std::string(link, size_t(n)) : std::string(), folder,
                                std::filesystem::exists(g_watch, ec)});
        }
    }
    return real ? real(fd) : -1;
}

namespace {

std::vector<Synced> synced_by_write(const std::string& target, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_watch = target;
        g_synced.clear();
    }
    bool ok = eng::fs::write_text_atomic(target, text);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_watch.clear();
    EXPECT_TRUE(ok);
    return g_synced;
}

// A power cut after the rename must find the new name and the new contents:
// the data reaches the disk before the rename, the folder's entry after it.
TEST(AtomicWriteSync, FileBeforeTheRenameAndItsFolderAfter)
{
    engtest::TempFolder folder{"sync"};
    ASSERT_FALSE(folder.path.empty());
    const std::string dir = std::filesystem::canonical(folder.path).string() + "/accounts";
    const std::string target = dir + "/player.cfg";
    for (int round = 0; round < 2; ++round) {  // a new file, then a replacement
        std::vector<Synced> s = synced_by_write(target, "round " + std::to_string(round));
        ASSERT_EQ(s.size(), 2u) << "round " << round;
        EXPECT_EQ(s[0].path, target + ".tmp");
        EXPECT_FALSE(s[0].is_folder);
        EXPECT_EQ(s[0].final_exists, round == 1);
        EXPECT_EQ(s[1].path, dir);
        EXPECT_TRUE(s[1].is_folder);
        EXPECT_TRUE(s[1].final_exists);
    }
}

} // namespace

#endif
