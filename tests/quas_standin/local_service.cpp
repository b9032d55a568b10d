/*
 * Checks who owns the accounts file's folder and files, takes the locks beside them, and writes or
 * removes the address file. Checks answer with a text, empty when all is well; the functions that
 * open or lock fill an optional error instead. Both lock files go through open_lock_file and are
 * then locked without blocking, so each lock lasts as long as its open descriptor. lock_accounts
 * removes a leftover address, so write_address has to come after it.
 */
#include "tests/quas_standin/local_service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "eng/files.h"

namespace tlntest {

namespace {

constexpr int lock_tries = 20; // 50 ms apart: a run's look at the lock takes far less
constexpr auto lock_pause = std::chrono::milliseconds(50);

// The mask drops the file type bits, so a folder's 040755 reads "0755", as chmod would take it.
std::string mode_text(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// Compares with the effective user, the one whose rights the process acts with.
std::string owner_refusal(const std::string& path, const struct stat& st)
{
    if (st.st_uid == ::geteuid()) return {};
    return path + " belongs to another user (uid " + std::to_string(st.st_uid) +
           "): the service keeps passwords only in files of your own";
}

// The file is opened before it is looked at, so what is checked is what is
// locked; the mode is the owner's alone whatever the umask was.
int open_lock_file(const std::string& path, std::string* error)
{
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the lock from passing to programs started later. The mode 0600 counts only
    // when the file is created here.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    std::string refusal;
    if (::fstat(fd, &st) != 0)
        refusal = "cannot look at " + path + ": " + std::strerror(errno);
    else
        refusal = owner_refusal(path, st);
    // For a file that was there already with another mode. Done only once the owner is known to be
    // this user.
    if (refusal.empty() && (st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
        refusal = "cannot make " + path + " private (mode 0600): " + std::strerror(errno);
    if (!refusal.empty()) {
        if (error) *error = refusal;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// Uses stat, which follows links, so a linked folder is judged by the folder it leads to.
std::string folder_refusal(const std::string& accounts)
{
    std::filesystem::path parent = std::filesystem::path(accounts).parent_path();
    std::error_code failed;
    // A bare file name has no parent part and means the current folder. Should that not be found,
    // the path stays empty and the stat below reports it.
    if (parent.empty()) parent = std::filesystem::current_path(failed);
    const std::string folder = parent.string();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return "cannot look at the folder " + folder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (st.st_uid != ::geteuid())
        return "the folder " + folder + " belongs to another user (uid " +
               std::to_string(st.st_uid) + "): the service keeps passwords only in a folder of your own";
    // Any bit for group or others refuses: 0750 leaves 050, while 0700 leaves nothing.
    if ((st.st_mode & 077) != 0)
        return "the folder " + folder + " is open to other users (mode " + mode_text(st.st_mode) +
               "): the service keeps passwords only in a folder of your own alone (chmod 700 " +
               folder + ")";
    return {};
}

std::string file_refusal(const std::string& path, bool make_private)
{
    struct stat st {};
    // A file that does not exist yet is no reason to refuse, as a first run has none.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::string()
                               : "cannot look at " + path + ": " + std::strerror(errno);
    if (std::string refusal = owner_refusal(path, st); !refusal.empty()) return refusal;
    // chmod follows links while lstat does not, so the mode is changed only where the thing looked
    // at is a regular file.
    if (make_private && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600 &&
        ::chmod(path.c_str(), 0600) != 0)
        return "cannot make " + path + " private (mode 0600): " + std::strerror(errno);
    return {};
}

std::string accounts_lock_path(const std::string& accounts)
{
    return accounts + ".lock";
}

std::string accounts_address_path(const std::string& accounts)
{
    return accounts + ".address";
}

// Tries up to 20 times with a pause between; `error` is left alone on `held`, since a busy lock is
// not an error.
AccountsLock lock_accounts(const std::string& accounts, std::string* error)
{
    const int fd = open_lock_file(accounts_lock_path(accounts), error);
    if (fd < 0) return AccountsLock::failed;
    for (int i = 0; i < lock_tries; ++i) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Kept open until the process ends: the lock lives as long.
            remove_address(accounts);
            return AccountsLock::taken;
        }
        // Another holder or an interrupting signal is worth another try; anything else would fail
        // the same way again.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (error)
                *error =
                    "cannot lock " + accounts_lock_path(accounts) + ": " + std::strerror(errno);
            ::close(fd);
            return AccountsLock::failed;
        }
        std::this_thread::sleep_for(lock_pause);
    }
    ::close(fd);
    return AccountsLock::held;
}

bool write_address(const std::string& accounts, int port)
{
    const std::string text = "http://127.0.0.1:" + std::to_string(port) + "\n";
    return eng::fs::write_file_atomic_private(accounts_address_path(accounts), text.data(),
                                              text.size());
}

void remove_address(const std::string& accounts)
{
    ::unlink(accounts_address_path(accounts).c_str());
}

UsersWatch::~UsersWatch()
{
    // Closing the descriptor lets go of the lock, if it was taken.
    if (fd_ >= 0) ::close(fd_);
}

bool UsersWatch::open(const std::string& path, std::string* error)
{
    fd_ = open_lock_file(path, error);
    return fd_ >= 0;
}

bool UsersWatch::unused()
{
    // Does not block, so the caller's loop goes on hearing signals. Without an opened file the
    // answer is false, which never stops a service.
    return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

} // namespace tlntest
