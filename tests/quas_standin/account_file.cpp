// The local service's accounts file: the players made through
// /v1/account/create, kept between runs. One JSON document:
//
//   {"version": 1, "next_id": <the next account id>,
//    "users": [{"name", "salt": 32 hex digits, "hash": 64 hex digits,
//               "token", "aid", "cn", "xp", "rank", "grole", "rev", "sp",
//               "coins", "record": the profile's record document,
//               "rewards": {"signed_day", "week_at", "boxes"} when the
//               account has any, and its friends, mail, card line and clan
//               invitations (social_file.cpp)}],
//    "clans": the clans founded, "next_clan_id" (social_file.cpp)}
//
// The password is kept as SHA-256 iterated over the salt and the password,
// never itself. Reading checks every member's kind and range. A file that
// is not such a document is refused whole, so it is never overwritten; a
// user whose name, token, hash or id is unusable is left out, and before
// the file is written again without them it is copied, as it was, beside
// itself, so no entry is ever lost.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "eng/crypto.h"
#include "eng/files.h"
#include "eng/text.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

using eng::json::Kind;
using eng::json::Value;

constexpr size_t json_values_max = size_t(1) << 24; // room for every user's record
constexpr size_t text_max = 256;                    // a name, a token, a code name or an item code
constexpr int hash_rounds = 4096;
constexpr size_t set_aside_names = 100; // .damaged, .damaged-2 ... before giving up
constexpr size_t unusable_told = 3;     // entries named in the notice; the rest counted
constexpr int links_most = 40;          // links followed to the file, as the system's own bound

// "64 MiB", or the bytes for a bound that is no whole number of MiB.
std::string size_text(size_t bytes)
{
    if (bytes % (size_t(1) << 20) == 0) return eng::format("%zu MiB", bytes >> 20);
    return eng::format("%zu bytes", bytes);
}

// A user entry's name for a line about it: entry 3 ("bob"), the name only
// when it is short and printable.
std::string entry_label(size_t index, const Value& name)
{
    std::string label = "entry " + std::to_string(index + 1);
    const bool printable = name.kind == Kind::string && !name.text.empty() &&
                           name.text.size() <= 32 &&
                           std::all_of(name.text.begin(), name.text.end(),
                                       [](char c) { return c >= 0x20 && c < 0x7f; });
    if (printable) label += " (\"" + name.text + "\")";
    return label;
}

// `text` in a new file `path`, for its owner's eyes only; false when the
// file exists or cannot be written whole.
bool write_new_private(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool whole = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!whole) ::unlink(path.c_str());
    return whole;
}

// A copy of the file's text beside it, under the first free name of
// `path`.damaged, `path`.damaged-2 ...; the copy's path, or empty.
std::string set_aside(const std::string& path, const std::string& text)
{
    for (size_t i = 1; i <= set_aside_names; ++i) {
        std::string copy = path + ".damaged";
        if (i > 1) copy += '-' + std::to_string(i);
        if (write_new_private(copy, text)) return copy;
        if (errno != EEXIST) return {};
    }
    return {};
}

// A file whose entries `unusable` were left out: the copy of `original`
// made beside it, then the file written again with the rest (`saved`), and
// `notice` saying which entries they were and where the copy is. False,
// with `error`, when either cannot be done.
bool set_aside_unusable(const std::string& path, const std::string& original,
                        const std::string& saved, const std::vector<std::string>& unusable,
                        std::string* error, std::string* notice)
{
    std::string which;
    for (size_t i = 0; i < unusable.size() && i < unusable_told; ++i)
        which += (i ? "; " : "") + unusable[i];
    if (unusable.size() > unusable_told)
        which += "; and " + std::to_string(unusable.size() - unusable_told) + " more";
    const std::string copy = set_aside(path, original);
    if (copy.empty()) {
        if (error)
            *error = "has entries that cannot be used (" + which +
                     "), and no copy of it could be made beside it";
        return false;
    }
    if (!eng::fs::write_file_atomic_private(path, saved.data(), saved.size())) {
        if (error)
            *error = "cannot be written again without the entries it cannot use (" + which +
                     "); it is copied, as it was, to " + copy;
        return false;
    }
    const bool one = unusable.size() == 1;
    if (notice)
        *notice = std::to_string(unusable.size()) + (one ? " entry" : " entries") +
                  " could not be used and " + (one ? "was" : "were") + " left out (" + which +
                  "); every other account is kept. The file as it was is kept at " + copy +
                  ": mend " + (one ? "that entry" : "those entries") +
                  " there and put it back in place to have " + (one ? "it" : "them") + " again.";
    return true;
}

std::string hash_password(const std::string& salt, const std::string& password)
{
    eng::crypto::Sha256Digest digest = eng::crypto::sha256_text(salt + password);
    for (int i = 1; i < hash_rounds; ++i) {
        std::string round(reinterpret_cast<const char*>(digest.data()), digest.size());
        digest = eng::crypto::sha256_text(round + salt + password);
    }
    return eng::crypto::to_hex(digest.data(), digest.size());
}

bool is_hex(const std::string& text, size_t length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool usable_text(const Value& v)
{
    return v.kind == Kind::string && !v.text.empty() && v.text.size() <= text_max;
}

template <typename T>
T number_in(const Value& v, uint64_t max)
{
    return T(std::min<uint64_t>(v.as_uint(0), max));
}

StandinRecord read_record(const Value& doc)
{
    StandinRecord record;
    if (doc.kind != Kind::object) return record;
    const Value& weapons = doc.find("weapons");
    if (weapons.kind == Kind::object)
        for (const auto& member : weapons.members) {
            if (member->first.empty() || member->first.size() > text_max) continue;
            StandinRecord::Weapon& w = record.weapons[member->first];
            w.exp = member->second.find("exp").as_uint(0);
            w.dur = number_in<uint8_t>(member->second.find("dur"), 100);
        }
    const Value& sprays = doc.find("sprays");
    if (sprays.kind == Kind::array)
        for (const Value& s : sprays.items)
            record.sprays.emplace_back(number_in<uint16_t>(s.find("id"), 65535),
                                       s.find("exp").as_uint(0));
    record.spray = number_in<uint16_t>(doc.find("spray"), 65535);
    const Value& horror = doc.find("horror");
    if (horror.kind == Kind::array)
        for (size_t i = 0; i < record.horror.size() && i < horror.items.size(); ++i)
            record.horror[i] = number_in<uint16_t>(horror.items[i], 65535);
    const Value& bags = doc.find("bags");
    if (bags.kind == Kind::object)
        for (const auto& member : bags.members) {
            unsigned id = 0;
            char tail = 0;
            if (std::sscanf(member->first.c_str(), "%u%c", &id, &tail) != 1 || id > 65535) continue;
            record.bags[uint16_t(id)] = number_in<uint16_t>(member->second, 65535);
        }
    const Value& loadout = doc.find("loadout");
    if (loadout.kind == Kind::array)
        for (size_t i = 0; i < 6 && i < loadout.items.size(); ++i)
            record.loadout.push_back(loadout.items[i].as_string().substr(0, text_max));
    const Value& force = doc.find("force");
    if (force.kind == Kind::number) record.force = number_in<int>(force, 255);
    const Value& forces = doc.find("forces");
    if (forces.kind == Kind::object)
        for (const auto& member : forces.members) {
            unsigned id = 0;
            char tail = 0;
            if (std::sscanf(member->first.c_str(), "%u%c", &id, &tail) != 1 || id > 127) continue;
            record.forces[uint8_t(id)] = member->second.as_uint(0);
        }
    const Value& items = doc.find("items");
    if (items.kind == Kind::array)
        for (const Value& item : items.items)
            record.items[number_in<uint16_t>(item.find("id"), 65535)] = item.find("exp").as_uint(0);
    record.gifts = gifts_from(doc.find("gifts"));
    return record;
}

} // namespace

QuasStandin::User QuasStandin::make_user(const std::string& password, const std::string& token)
{
    uint8_t salt[16];
    eng::crypto::random_bytes(salt, sizeof salt);
    User user;
    user.salt = eng::crypto::to_hex(salt, sizeof salt);
    user.hash = hash_password(user.salt, password);
    user.token = token;
    return user;
}

bool QuasStandin::password_matches(const User& user, const std::string& password)
{
    const std::string hash = hash_password(user.salt, password);
    return eng::crypto::equal_constant_time(hash.data(), hash.size(), user.hash.data(),
                                            user.hash.size());
}

std::string QuasStandin::accounts_text() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    Value doc(Kind::object);
    doc["version"] = 1;
    doc["next_id"] = next_account_id_;
    Value& users = doc["users"] = Value(Kind::array);
    for (const auto& [name, user] : users_) {
        auto held = accounts_.find(user.token);
        if (held == accounts_.end()) continue;
        const StandinAccount& a = held->second;
        Value entry(Kind::object);
        entry["name"] = name;
        entry["salt"] = user.salt;
        entry["hash"] = user.hash;
        entry["token"] = user.token;
        entry["aid"] = a.aid;
        entry["cn"] = a.cn;
        entry["xp"] = a.xp;
        entry["rank"] = a.rank;
        entry["grole"] = a.grole;
        entry["rev"] = a.rev;
        entry["sp"] = a.sp;
        entry["coins"] = a.coins;
        entry["record"] = record_json(a.record);
        if (Value rewards = rewards_document(a.aid); rewards.kind == Kind::object)
            entry["rewards"] = std::move(rewards);
        social_members(a.aid, entry);
        users.push_back(std::move(entry));
    }
    if (Value clans = clans_member(); clans.kind == Kind::array) {
        doc["clans"] = std::move(clans);
        doc["next_clan_id"] = next_clan_id_;
    }
    return doc.dump();
}

bool QuasStandin::read_accounts(std::string_view text, std::string* error,
                                std::vector<std::string>* unusable)
{
    return load_accounts(text, error, unusable, false);
}

void QuasStandin::forget_kept_accounts()
{
    // Whatever accounts_text writes, so that reading the last text written
    // over it leaves exactly what the file holds: the users, the accounts
    // and sessions their tokens name, what is kept by their account ids and
    // the next id. Accounts no user signs in to (a test's, the built-in
    // one) are not in the file and stay.
    for (const auto& [name, user] : users_) {
        auto held = accounts_.find(user.token);
        if (held == accounts_.end()) continue;
        const uint64_t aid = held->second.aid;
        rewards_.erase(aid);
        card_messages_.erase(aid);
        clan_invites_.erase(held->second.cn);
        // What a poll still has to deliver and where the soldier is are not
        // kept in the file, so they stay.
        if (auto social = social_.find(aid); social != social_.end()) {
            social->second.friends.clear();
            social->second.mail.clear();
            social->second.next_mail = 1;
        }
        accounts_.erase(held);
    }
    // Every clan is in the file while there is one.
    clans_.clear();
    users_.clear();
    next_account_id_ = 0;
}

bool QuasStandin::load_accounts(std::string_view text, std::string* error,
                                std::vector<std::string>* unusable, bool replace)
{
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    Value doc;
    std::string parse_error;
    if (!eng::json::parse(text, doc, &parse_error, eng::json::default_max_depth, json_values_max))
        return fail("not JSON: " + parse_error);
    if (doc.kind != Kind::object) return fail("not a JSON object");
    if (doc.find("version").as_uint(0) != 1) return fail("not version 1");
    const Value& users = doc.find("users");
    if (users.kind != Kind::array) return fail("no users list");
    if (users.items.size() > users_most) return fail("too many users");

    std::map<std::string, User> read_users;
    std::map<std::string, StandinAccount> read_accounts;
    std::map<uint64_t, Rewards> read_rewards;
    std::map<uint64_t, Social> read_socials;
    std::map<uint64_t, std::string> read_cards;
    std::map<std::string, std::vector<Value>> read_invites;
    std::map<std::string, StandinClan> read_clans_;
    uint64_t next_clan = std::min<uint64_t>(doc.find("next_clan_id").as_uint(0), UINT64_MAX / 2);
    uint64_t next_id = std::min<uint64_t>(doc.find("next_id").as_uint(0), UINT64_MAX / 2);
    for (size_t index = 0; index < users.items.size(); ++index) {
        const Value& u = users.items[index];
        const Value &name = u.find("name"), &token = u.find("token");
        User user{u.find("salt").as_string(), u.find("hash").as_string(), token.as_string()};
        StandinAccount a;
        a.aid = u.find("aid").as_uint(0);
        // An id is never given twice, not even one of an entry left out.
        if (a.aid < UINT64_MAX / 2) next_id = std::max(next_id, a.aid + 1);
        const char* why = nullptr;
        if (u.kind != Kind::object)
            why = "not an object";
        else if (!usable_text(name))
            why = "no username of 1 to 256 bytes";
        else if (!usable_text(token))
            why = "no token of 1 to 256 bytes";
        else if (!is_hex(user.salt, 32) || !is_hex(user.hash, 64))
            why = "no usable password hash";
        else if (a.aid == 0 || a.aid >= UINT64_MAX / 2)
            why = "no account id";
        else if (read_users.count(name.text))
            why = "the username of an earlier entry";
        else if (read_accounts.count(token.text))
            why = "the token of an earlier entry";
        if (why) {
            if (unusable) unusable->push_back(entry_label(index, name) + ": " + why);
            continue;
        }
        a.cn = u.find("cn").as_string().substr(0, text_max);
        a.xp = number_in<uint32_t>(u.find("xp"), UINT32_MAX);
        a.rank = number_in<int32_t>(u.find("rank"), INT32_MAX);
        a.grole = number_in<int>(u.find("grole"), 3);
        a.rev = std::max<uint32_t>(1, number_in<uint32_t>(u.find("rev"), UINT32_MAX));
        a.sp = number_in<uint32_t>(u.find("sp"), UINT32_MAX);
        a.coins = number_in<uint32_t>(u.find("coins"), UINT32_MAX);
        a.record = read_record(u.find("record"));
        if (const Value& rewards = u.find("rewards"); rewards.kind == Kind::object)
            read_rewards[a.aid] = rewards_from(rewards);
        read_social_members(u, a.aid, read_socials, read_cards, read_invites);
        read_users[name.text] = std::move(user);
        read_accounts[token.text] = std::move(a);
    }
    read_clans(doc.find("clans"), read_clans_, next_clan, unusable);
    std::lock_guard<std::mutex> lock(mutex_);
    if (replace) forget_kept_accounts();
    for (auto& [aid, social] : read_socials) {
        Social& held = social_[aid];
        held.friends = std::move(social.friends);
        held.mail = std::move(social.mail);
        held.next_mail = social.next_mail;
        held.friends_made = social.friends_made;
        held.mail_made = social.mail_made;
    }
    for (auto& [aid, card] : read_cards)
        card_messages_[aid] = std::move(card);
    for (auto& [key, clan] : read_clans_)
        clans_[key] = std::move(clan);
    next_clan_id_ = std::max(next_clan_id_, next_clan);
    // An invitation names its clan as it stands now; one whose clan is gone
    // is gone with it.
    for (auto& [code_name, queue] : read_invites) {
        std::vector<Value>& held = clan_invites_[code_name];
        for (Value& ref : queue) {
            auto clan = clans_.find(eng::to_lower(ref.find("clan").as_string()));
            if (clan == clans_.end()) continue;
            ref["mark"] = clan->second.mark;
            ref["members"] = clan->second.members.size();
            held.push_back(std::move(ref));
        }
    }
    for (auto& [name, user] : read_users)
        users_[name] = std::move(user);
    for (auto& [token, account] : read_accounts)
        accounts_[token] = std::move(account);
    for (auto& [aid, rewards] : read_rewards)
        rewards_[aid] = rewards;
    next_account_id_ = std::max(next_account_id_, next_id);
    return true;
}

bool QuasStandin::keep_accounts(const std::string& link_or_path, std::string* error,
                                std::string* notice)
{
    namespace stdfs = std::filesystem;
    std::error_code ec;
    // A link is followed once, now: the writes replace the file it names,
    // beside that file, so the link stays a link and its target hears of
    // every change.
    std::string path = link_or_path;
    if (stdfs::is_symlink(link_or_path, ec)) {
        // By hand, link by link: a link to a file not made yet names it too.
        stdfs::path target = link_or_path;
        bool named = false;
        for (int hops = 0; hops < links_most; ++hops) {
            if (!stdfs::is_symlink(stdfs::symlink_status(target, ec))) {
                named = true;
                break;
            }
            const stdfs::path next = stdfs::read_symlink(target, ec);
            if (ec) break;
            target = next.is_absolute() ? next : target.parent_path() / next;
        }
        if (named) target = stdfs::weakly_canonical(target, ec);
        if (!named || ec || stdfs::is_directory(stdfs::status(target, ec))) {
            if (error) *error = "is a link that names no file that can be written";
            return false;
        }
        path = target.string();
    }
    std::vector<std::string> unusable;
    std::string original;
    if (stdfs::exists(path, ec)) {
        // The size first: the bounded read gives up on a larger file without
        // saying why.
        const uintmax_t size = stdfs::file_size(path, ec);
        if (!ec && size > accounts_file_most_) {
            if (error)
                *error = eng::format("is larger than %s (it holds %ju bytes)",
                                     size_text(accounts_file_most_).c_str(), size);
            return false;
        }
        std::optional<std::string> text = eng::fs::read_text_bounded(path, accounts_file_most_);
        if (!text) {
            if (error) *error = "cannot be read";
            return false;
        }
        if (!read_accounts(*text, error, &unusable)) return false;
        original = std::move(*text);
    }
    const std::string saved = accounts_text();
    if (!unusable.empty() && !set_aside_unusable(path, original, saved, unusable, error, notice))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    accounts_path_ = path;
    accounts_saved_ = saved;
    request_limit_ = 1000;
    return true;
}

void QuasStandin::set_starter_kit(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    starter_kit_ = on;
}

void QuasStandin::set_request_limit(size_t limit)
{
    std::lock_guard<std::mutex> lock(mutex_);
    request_limit_ = limit;
}

bool QuasStandin::save_accounts_if_changed(std::string* why)
{
    std::string path, saved;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (accounts_path_.empty()) return true;
        path = accounts_path_;
        saved = accounts_saved_;
    }
    const std::string text = accounts_text();
    if (text == saved) return true;
    std::string failure;
    if (text.size() > accounts_file_most_) {
        // A file the next start could not read would lock every player out.
        failure = eng::format("the accounts file would grow to %zu bytes, past the %s it may hold",
                              text.size(), size_text(accounts_file_most_).c_str());
    } else if (!eng::fs::write_file_atomic_private(path, text.data(), text.size())) {
        const int err = errno;
        // False also when only the folder could not be synced: the new file
        // is in place then, and is what the service holds.
        if (eng::fs::read_text_bounded(path, accounts_file_most_) == text) {
            std::fprintf(stderr, "quas_standin: the accounts file %s is written, but its folder "
                                 "could not be synced\n", path.c_str());
        } else {
            failure = "the accounts file " + path + " could not be written (" +
                      (err ? std::strerror(err) : "no reason given") + ")";
        }
    }
    if (failure.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        accounts_saved_ = text;
        return true;
    }
    // Back to the last text written, which this service wrote and so reads.
    std::string unread;
    if (!load_accounts(saved, &unread, nullptr, true))
        std::fprintf(stderr, "quas_standin: the accounts could not be restored: %s\n",
                     unread.c_str());
    {
        // Nor does anyone hear of it: the news the change queued for a poll
        // goes with it, the news of earlier changes stays.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [aid, seq] : change_events_)
            if (auto social = social_.find(aid); social != social_.end())
                std::erase_if(social->second.events, [seq](const auto& e) { return e.first == seq; });
        change_events_.clear();
    }
    std::fprintf(stderr, "quas_standin: a change was refused: %s\n", failure.c_str());
    if (why) *why = std::move(failure);
    return false;
}

void QuasStandin::set_accounts_file_most(size_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    accounts_file_most_ = bytes;
}

} // namespace tlntest
