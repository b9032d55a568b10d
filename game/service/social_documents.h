// The central service's social documents as the client keeps them: the
// friends list, the mailbox, the player's clan, clan invitations and the
// directory of clans, and the clan mark inside them. Read by the lenient
// rules of game/service/json_read.h.
//
//   document        members (defaults in the records below)
//   clan mark       {"background", "frame", "symbol", "emblem": layer text}
//   friends list    {"entries": [{"name", "state", "online", "xp", "clan",
//                    "where", "channel", "room", "joinable", "last_seen",
//                    "server", "server_name"}]}
//   mailbox         {"items": [{"id", "from", "time", "text", "read",
//                    "saved", "system", "expires"}], "now", "saved_max",
//                    "unsaved_max"}
//   clan reference  {"clan", "from", "mark", "members"}
//   clan state      {"member", "name", "master", "notice", "founded", "mark",
//                    "members": [{"name", "xp", "online", "rank", "joined"}],
//                    "my_rank", "applicants": [{"name", "xp", "time",
//                    "online"}], "log": [{"time", "text"}], "applied",
//                    "open", "wins", "losses", "draws", "points", "rank",
//                    "invite": clan reference}
//   clan directory  {"clans": [{"name", "owner", "founded", "notice",
//                    "members", "online", "open", "mark", "wins", "losses",
//                    "draws", "points", "rank"}]}
//
// Pure functions; any thread (the client calls them on its main thread, the
// game server reads clan marks on its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eng/json.h"
#include "game/rules/clans.h"

namespace tln {

// A mark as the documents default it (symbol 1, where the record's own
// default is 0).
ClanMark document_clan_mark();

struct FriendEntry {
    std::string name;  // 16
    uint8_t state = 0; // 0 friend, 1 asks the player, 2 the player asked, 3 blocked
    bool online = false;
    uint32_t xp = 0;
    std::string clan;  // 24
    std::string where; // 96, in words
    uint8_t channel = 0;
    uint16_t room = 0;
    bool joinable = false;
    uint64_t last_seen = 0; // Unix seconds; 0 unknown
    uint64_t server = 0;
    std::string server_name; // 48

    bool operator==(const FriendEntry&) const = default;
};

struct FriendList {
    std::vector<FriendEntry> entries;

    static FriendList from_json(const eng::json::Value& document);
};

struct MailItem {
    uint32_t id = 0;
    std::string from; // 24
    uint64_t time = 0;
    std::string text; // the first 600 bytes as sent, not cleaned
    bool read = false;
    bool saved = false;
    bool system = false;
    uint64_t expires = 0;

    bool operator==(const MailItem&) const = default;
};

struct Mailbox {
    std::vector<MailItem> items;
    uint64_t now = 0;
    uint16_t saved_max = 50;
    uint16_t unsaved_max = 30;

    static Mailbox from_json(const eng::json::Value& document);
};

inline constexpr size_t mail_text_max = 600;

// A clan that invites the player.
struct ClanRef {
    std::string clan; // 12
    std::string from; // 16
    ClanMark mark = document_clan_mark();
    uint16_t members = 0;

    bool operator==(const ClanRef&) const = default;

    static ClanRef from_json(const eng::json::Value& object);
};

struct ClanMember {
    std::string name; // 16
    uint32_t xp = 0;
    bool online = false;
    uint8_t rank = 0; // ClanRank
    uint64_t joined = 0;

    bool operator==(const ClanMember&) const = default;
};

struct ClanApplicant {
    std::string name; // 16
    uint32_t xp = 0;
    uint64_t time = 0;
    bool online = false;

    bool operator==(const ClanApplicant&) const = default;
};

struct ClanLogLine {
    uint64_t time = 0;
    std::string text; // 96

    bool operator==(const ClanLogLine&) const = default;
};

struct ClanSummary {
    std::string name;    // 12
    std::string owner;   // 16
    std::string founded; // 16
    std::string notice;  // 80
    uint16_t members = 0;
    uint16_t online = 0;
    bool open = false;
    ClanMark mark = document_clan_mark();
    uint32_t wins = 0, losses = 0, draws = 0, points = 0;
    uint16_t rank = 0;

    bool operator==(const ClanSummary&) const = default;
};

struct ClanDirectory {
    std::vector<ClanSummary> clans;

    static ClanDirectory from_json(const eng::json::Value& document);
};

} // namespace tln

namespace tln::proto {

// The player's clan.
struct ClanState {
    bool member = false;
    std::string name;    // 12
    std::string master;  // 16
    std::string notice;  // 80
    std::string founded; // 16
    ClanMark mark = document_clan_mark();
    std::vector<ClanMember> members;
    uint8_t my_rank = 0; // ClanRank
    std::vector<ClanApplicant> applicants;
    std::vector<ClanLogLine> log;
    std::string applied; // 12: the clan the player applied to
    bool open = false;
    uint32_t wins = 0, losses = 0, draws = 0, points = 0;
    uint16_t rank = 0;

    bool operator==(const ClanState&) const = default;

    // Only "member" and "applied" are read for a player outside a clan;
    // then, when `invitation` is given and "invite" is an object, it is
    // read there.
    static ClanState from_json(const eng::json::Value& document, ClanRef* invitation = nullptr);
};

} // namespace tln::proto
