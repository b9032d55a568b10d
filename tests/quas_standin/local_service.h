// The local service scripts/run starts keeps its players in one accounts
// file, and every service rewrites that whole file from its own memory:
// two services on one file lose each other's accounts. So there is one
// service per accounts file, and beside the file:
//
//   <accounts>.lock     the service holds an exclusive flock on it for its
//                       whole life, taken before the accounts are read; the
//                       file itself is never removed, so the lock means the
//                       same to everyone
//   <accounts>.address  "http://127.0.0.1:<port>\n" of the service holding
//                       the lock, written once it listens and removed when
//                       it stops (a stale one is removed as the lock is
//                       taken, so while the lock is held the address is the
//                       holder's or missing)
//
// And the runs using it (scripts/run) each hold a shared flock on a users
// file while they do; a service given that file stops by itself once none
// does, so whichever run started it, the last one to end stops it. Test
// code: the program quas_standin only.
#pragma once

#include <string>

namespace tlntest {

// Passwords are kept only where nobody else can read or replace them: the
// folder of the accounts file must be the user's own and closed to every
// other user (no group or other permission), and every file of the service
// in it the user's own. Empty when so; else why not, in a line for the
// player. `make_private` gives a file of the user's own mode 0600.
std::string folder_refusal(const std::string& accounts);
std::string file_refusal(const std::string& path, bool make_private);

std::string accounts_lock_path(const std::string& accounts);
std::string accounts_address_path(const std::string& accounts);

enum class AccountsLock { taken, held, failed };
// Takes the accounts file's lock for the rest of the process's life (the
// descriptor is kept open, and not inherited by programs it starts). A
// holder that has it only for a moment (a run's look, flock -n) is waited
// for up to a second; `held` means another service has it. `error` says why
// on `failed`.
AccountsLock lock_accounts(const std::string& accounts, std::string* error);

// Writes the address of the service listening on `port` beside the accounts
// file, atomically; removes it.
bool write_address(const std::string& accounts, int port);
void remove_address(const std::string& accounts);

// The users file: a service that watches it stops once no process holds a
// shared lock on it. Open it once; `unused` then takes the exclusive lock
// when it can and keeps it, so nobody can start using a service that is
// about to stop: their shared lock waits until this process has ended.
class UsersWatch {
public:
    UsersWatch() = default;
    UsersWatch(const UsersWatch&) = delete;
    UsersWatch& operator=(const UsersWatch&) = delete;
    ~UsersWatch();
    bool open(const std::string& path, std::string* error);
    bool unused();

private:
    int fd_ = -1;
};

} // namespace tlntest
