#include "tests/quas_standin/local_service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "eng/files.h"

namespace tlntest {

namespace {

constexpr int lock_tries = 20; // 50 ms apart: a run's look at the lock takes far less
constexpr auto lock_pause = std::chrono::milliseconds(50);

int open_lock_file(const std::string& path, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return fd;
}

} // namespace

std::string accounts_lock_path(const std::string& accounts)
{
    return accounts + ".lock";
}

std::string accounts_address_path(const std::string& accounts)
{
    return accounts + ".address";
}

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
    if (fd_ >= 0) ::close(fd_);
}

bool UsersWatch::open(const std::string& path, std::string* error)
{
    fd_ = open_lock_file(path, error);
    return fd_ >= 0;
}

bool UsersWatch::unused()
{
    return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

} // namespace tlntest
