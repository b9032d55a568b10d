// A stand-in for the central service, for tests only: never linked into the
// program. It listens on 127.0.0.1 (plain HTTP, which the transport allows
// only to this machine) and speaks the endpoints the service links use:
//
//   GET  /v1/status         {"time", "registration_open", "keys"}: the test
//                           keys it publishes (slot 0 unless told otherwise)
//   GET  /v1/servers        {"servers", "time"} with the detached signature
//                           in "x-quas-sig"
//   POST /v1/ticket         {"server"} with a bearer token -> {"ticket",
//                           "blocked_packs"}; 401 "signed_out" for an
//                           unknown token
//   POST /v1/thispc         {"pubkey"} with a bearer token -> {"server_id"}:
//                           registers the player's server on this PC, whose
//                           signed calls name only accounts given a ticket to
//                           it (403 "no_ticket") and never set the service's
//                           shop (403 "no_right")
//   POST /v1/dev/settings   any object -> {"ok": true} (the self-test's
//                           switches; the requests record what was asked)
//   POST /v1/dev/role       {"username", "role" 0..3} -> {"ok": true,
//                           "global_role"}: that user's global role (the
//                           self-test makes itself Game Master, 2); 400
//                           "bad_request", 404 "no_account"
//                           These two only after enable_dev_routes.
//   POST /v1/session        {"username", "password"} of a user (add_user)
//                           -> {"token", "username", "must_change", "me"};
//                           401 "bad_login" otherwise, and for a password
//                           over 255 bytes, unhashed
//   POST /v1/account/create the same for a new name, with a random token
//                           (and the starter kit, set_starter_kit); 409
//                           "name_taken"; 400 "bad_name" for a username
//                           that is not 3 to 16 letters, digits or _, 400
//                           "bad_request" without a password or with one
//                           over 255 bytes (the sign-in window's rules)
//   GET  /v1/me             the profile of the bearer's account
//   POST /v1/session/end    forgets the bearer's token; a user's account
//                           stays for the next sign-in, under a new one
//   POST /v1/account/password {"old", "new"}; 403 "bad_password" (also for
//                           an old one over 255 bytes, unhashed), 400
//                           "bad_request" for a new one empty or over 255
//   POST /v1/account/codename {"name"} -> the profile with that code name;
//                           400 "bad_name" unless it is 2 to 16 letters and
//                           digits (the code name page's rule), 409
//                           "name_taken" when another account has it,
//                           capitals aside
//   POST /v1/social/settings -> {"ok": true}
//   POST /v1/poll           the next reply queued by push_poll_reply, else
//                           {"cursor": the one sent, "events": []}, with
//                           "rev", the account's revision, once a game
//                           server has settled a sale or sell-back for it
//   GET  /v1/friends, /v1/mail: the bearer's own friends list and mailbox
//        (social_routes.cpp), which start from the documents set_friends
//        and set_mail hold ({"entries": []}, {"items": []} at first)
//   GET  /v1/clan           the bearer's clan document: {"member": false,
//                           "invite": the oldest invitation} outside a clan
//   GET  /v1/clans          {"clans"}: every clan founded here
//   POST /v1/whisper        {"to", "text"} -> {"ok": true, "to": the code
//                           name as stored}; 404 "no_player" for a name no
//                           account has (capitals aside). The receiver's
//                           next poll carries it ("whisper"), or, while his
//                           program does not poll, it waits in his inbox
//   POST /v1/clan           {"op": "chat", "text"} -> {"ok": true};
//                           "create" {"name", "text", "mark"}, "invite"
//                           {"code_name"}, "answer" {"clan", "accept"},
//                           "mark" {"mark"}, "leave" ->
//                           {"ok": true, "text", "state"}; 409 "name_taken"
//                           or "in_clan", 404 "no_player", 400 "bad_op" for
//                           any other operation
//   POST /v1/friends        {"op", "code_name"} -> the friends document
//                           changed, with "ok": true; 400 "bad_op", 404
//                           "no_player" (add) or "not_friend"
//   POST /v1/mail           {"op", "id"} -> the mailbox changed, "ok": true;
//                           400 "bad_op", 404 "no_mail"
//   POST /v1/mail/send      {"to", "text"} -> {"ok": true, "text"}: into the
//                           receiver's mailbox; 404 "no_player", 409
//                           "mailbox_full"
//   POST /v1/join-friend    {"code_name"} -> for a friend online on a
//                           server {"ok": true, "server": its list entry,
//                           "friend", "channel", "room"}, else {"ok": false,
//                           "text"}; 404 "not_friend"
//   POST /v1/invite         {"code_name", "server", "room", "channel", ...}
//                           -> {"ok", "text"}: ok for an online friend, whose
//                           next poll carries it ("room_invite", for 60 s)
//   POST /v1/approval       any sale with "amount" and "currency" ->
//                           {"ok": true, "approval"}: a new text each time
//   GET  /v1/qushop         {"config"}: the document set_central_shop holds
//   POST /v1/spray, /v1/shop/coins, /v1/shop/repair, /v1/shop/sell,
//        /v1/gift/open, /v1/shop/horror, /v1/shop/crate, /v1/shop/bag/buy,
//        /v1/item/equip, /v1/item/use, /v1/recharge, /v1/loadout
//                           {"ok": true, "text": "Done.", "me"} with the
//                           account's revision raised; a "weapon" string
//                           sent comes back
//                           (the record-keeping ones below go first)
//   POST /v1/gift/open      {"id"}: a gift a friend sent (kept in the record's
//                           "gifts" by a settled sale of kind "gift") opened
//                           and given as a sale of its days; 404 "no_gift"
//                           for another id (social_routes.cpp)
//   POST /v1/shop/capsule   {"ok": true, "prize": 100 SP, "text", "me"}
//   The account's record (the profile's "record": weapons by item code with
//   expiry and wear, sprays, the spray carried, horror items, duffle bags,
//   the kit) changes with:
//   POST /v1/shop/repair    {"weapon"}: a worn gun held back to 100 for its
//                           price in SP (409 "no_sp" short of it)
//   POST /v1/shop/sell      {"ware": 0, "item"}: a held gun taken, SP paid
//                           ("paid": a third of its price, less its wear);
//                           a force, item or spray ("ware" 1 to 3) held
//                           taken for 30% of its price for good, else 404
//                           "not_owned"
//   POST /v1/shop/coins     {"n": 1..1000} coins added (400 "bad_count")
//   POST /v1/shop/horror    {"item": 0..6, "n": 1..99} for their price in SP
//                           (404 "no_item", 400 "bad_count", 409 "no_sp")
//   POST /v1/spray, /v1/loadout: the spray carried (one held) and the kit
//   POST /v1/shop/bag/buy   {"id", "n": 1..99} of a bag the service's shop
//                           sells, for its price in SP (409 "no_sp")
//   POST /v1/shop/bag/open  {"id"}: one held bag opened, a prize drawn by
//                           weight and given (a weapon or spray already
//                           held gets the prize's days added) -> {"ok",
//                           "prize", "text", "me"}; a bag not held gets the
//                           old 100 SP answer
//   a sale a game server settles: the weapon or spray bought, for its days
//   (the spray bought is carried), to the gift's receiver when there is one
//   Any of these that the record cannot follow (nothing held) answers
//   {"ok": true, "text": "Done."} and changes nothing.
//   POST /v1/idcard         {"name"} -> {"found", "code_name", "xp",
//                           "message", "clan", "clan_mark", "force",
//                           "loadout", "parts"} of the account that has the
//                           code name (capitals aside), from its record,
//                           else {"found": false}
//   POST /v1/card           {"text"} -> {"ok", "text"}: the bearer's card
//                           line; 400 "too_long" past 60 characters
//   POST /v1/staff/find     {"q"} -> {"results": the accounts whose code
//                           name starts so, capitals aside, by code name}
//   POST /v1/staff/edit     {"account": "#id", "field", "value", "text"}
//                           -> {"ok", "text", "card"} and "me" when staff
//                           edit themselves; fields "code_name", "xp",
//                           "sp", "coins", "grant_weapon" (text the item
//                           code, value the days, 0 for good),
//                           "revoke_weapon", "durability" (value 0..100,
//                           404 "not_owned"): 404 "no_weapon", 400
//                           "bad_value"; "grant_box" (rewards_routes.cpp);
//                           400 "bad_field" for any other
//   GET  /v1/rewards, POST /v1/rewards/claim, /v1/rewards/box: the daily
//                           sign-in reward and reward boxes
//                           (rewards_routes.cpp)
//   GET  /v1/staff/servers  {"servers": the registered servers}
//                           The staff paths answer 403 "no_right" to an
//                           account without a global role (the edit: below
//                           game master).
//   Every account path but the two sign-ins answers 401 "signed_out" for
//   a token it does not know.
//   POST /v1/server/...     signed requests only (X-QUAS-*: known server,
//                           time within 300 s, fresh nonce, good signature),
//                           else 401; /v1/server/report keeps the report;
//                           /v1/server/profile {"account"} -> the profile
//                           of a known account (set_profile replaces it;
//                           one made under the self-test's name carries
//                           the self-test's loadout in its "record"),
//                           404 "no_account" for another;
//                           /v1/server/heartbeat answers the heartbeat
//                           reply (set_heartbeat_reply; {"tier": 0} at
//                           first) with "owner": the account that
//                           registered the server through /v1/thispc
//                           unless the reply names one, /v1/server/reach-jobs {"jobs"}
//                           (set_reach_jobs; none at first), and
//                           /v1/server/presence and /v1/server/reach-results
//                           {"ok": true}; GET /v1/server/qushop
//                           {"config"} (set_central_shop; {} at first),
//                           POST /v1/server/qushop {"config"} -> {"ok": true}
//                           makes it the service's shop (an official
//                           server's Game Masters send it);
//                           /v1/server/sale settles a sale whose approval
//                           was given to that account for that amount and
//                           currency (once; 403 "bad_approval" otherwise),
//                           the amount taken from the account's SP or
//                           coins (409 "no_sp" or "no_coins", nothing
//                           given, when short) -> {"ok": true, "me", "to": the
//                           receiver of a gift; 404 "no_player" for a name
//                           nobody has}, /v1/server/sellback adds the
//                           amount -> {"ok": true, "paid": the amount,
//                           "me"}; both keep the body (sales)
//
// and answers 404 {"error", "code": "not_found"} elsewhere, 413 to a body
// over request_body_most and 411 to one of no stated length; each request
// is read whole before it is served, a head of at most 32 KiB and all of it
// within 10 s, else 431 or 408 (request_gate.h). Tests add or
// replace routes, and can make any path answer slowly, with a status and
// body of their choosing (a non-JSON body included), or not at all until the
// stand-in stops. Every request is recorded.
//
// Threads: the stand-in serves on its own threads; every method may be
// called from any thread. From a script: the program quas_standin prints its
// port on one line and serves until it is terminated.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "eng/http.h"
#include "eng/json.h"
#include "game/service/signing.h"

namespace tlntest {

struct StandinRequest {
    std::string method;
    std::string target;            // path with its query, as sent
    eng::net::HttpHeaders headers; // names lower-cased
    std::string body;
    double at = 0; // when it came, on the program's monotonic clock (eng::now)

    std::string header(const std::string& lower_name) const;
    eng::json::Value json() const; // null when the body is not JSON
};

struct StandinAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    eng::net::HttpHeaders headers;

    static StandinAnswer json(int status, const eng::json::Value& value);
    static StandinAnswer error(int status, const std::string& text, const std::string& code = {});
};

// What a path does instead of its route.
struct StandinFault {
    double delay = 0.0;  // seconds before answering
    bool silent = false; // no answer until the stand-in stops
    int status = 0;      // non-zero: answer this instead of the route
    std::string body;    // the body of that answer
    std::string content_type = "text/html";
    int times = -1; // how many requests it hits; -1 for all
};

// How the stand-in signs a ticket or the server list.
struct StandinSigning {
    int key_id = 0;           // the slot named in the ticket or header
    bool foreign_key = false; // sign with a key nobody publishes
    bool flip_bit = false;    // alter one bit of the signed bytes after signing
};

// What the service keeps of an account's belongings, sent to game servers
// as the profile's "record" (none while it holds nothing): the staff edits,
// the sales game servers settle and the shop paths change it. Expiries are
// Unix seconds, 0 for good.
struct StandinRecord {
    struct Weapon {
        uint64_t exp = 0;
        uint8_t dur = 100;
        bool operator==(const Weapon&) const = default;
    };
    std::map<std::string, Weapon> weapons;        // by the weapon's item code
    std::vector<std::pair<uint16_t, uint64_t>> sprays; // id, expiry
    uint16_t spray = 0;                          // the one carried, 0 none
    std::array<uint16_t, 7> horror{};            // counts by horror item
    std::map<uint16_t, uint16_t> bags;           // duffle bag id -> count
    std::vector<std::string> loadout;            // the six slots as the kit sent them
    int force = -1;                              // -1: none sent
    std::map<uint8_t, uint64_t> forces;          // built-in force id -> expiry
    std::map<uint16_t, uint64_t> items;          // timed items (boosts won) -> expiry
    struct Gift {                                // bought by a friend, waiting in the Gift tab
        uint32_t id = 0;
        uint8_t kind = 0; // the ware's kind, 0 to 3
        std::string item; // its key text
        uint16_t days = 0;
        std::string from;
        bool operator==(const Gift&) const = default;
    };
    std::vector<Gift> gifts; // oldest first
    bool operator==(const StandinRecord&) const = default;
};
eng::json::Value record_json(const StandinRecord& record);
// The record's "gifts" member, and the gifts read back from one (bounded).
eng::json::Value gifts_json(const std::vector<StandinRecord::Gift>& gifts);
std::vector<StandinRecord::Gift> gifts_from(const eng::json::Value& member);

struct StandinAccount {
    uint64_t aid = 0;
    std::string cn;
    uint32_t xp = 0;
    int32_t rank = 0;
    int grole = 0;
    uint32_t rev = 1;
    uint64_t gmute = 0;
    uint32_t sp = 0; // sales settled in SP take from it, sell-backs add to it
    uint32_t coins = 0;
    StandinRecord record{};
};

struct StandinTicketPlan {
    StandinSigning signing;
    int64_t iat_offset = 0; // seconds from now
    int64_t exp_offset = 120;
    uint64_t sid = 0; // non-zero: issue for this server instead
    int version = 1;
    std::string nonce; // empty: 32 fresh hex digits
};

class QuasStandin {
public:
    using Handler = std::function<StandinAnswer(const StandinRequest&)>;

    // The account of the token "standin-token" exists from the start
    // (aid 1001, code name "Tester").
    QuasStandin();
    ~QuasStandin();
    QuasStandin(const QuasStandin&) = delete;
    QuasStandin& operator=(const QuasStandin&) = delete;

    // The largest request body taken (4 MiB), so that what any local process
    // sends costs a bounded amount to hold, parse and record. The largest
    // bodies this system sends, a staff member's rewards configuration at
    // every limit and an official server's shop configuration listing every
    // ware, are about 250 and 210 KB. A longer body is answered 413 before
    // any route sees it. A request other than GET or HEAD that states no
    // length (chunked, or read until the connection ends), which the HTTP
    // library would read whole whatever its size, is answered 411 before its
    // body is read: the program's HTTP client states the length of whatever
    // it sends.
    static constexpr size_t request_body_most = size_t(4) << 20;

    // 0: a free port. False when it cannot listen.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    std::string base() const; // "http://127.0.0.1:<port>"

    void route(const std::string& method, const std::string& path, Handler handler);
    // The development paths /v1/dev/settings and /v1/dev/role, which take
    // no token: for the tests and the self-test only, never for the
    // service a player runs. Without them those paths are unknown (404).
    void enable_dev_routes();
    // Forgets the built-in account of the token "standin-token": a token
    // every copy knows must not reach the accounts of a service a player
    // runs, where any local process could act as that soldier.
    void drop_builtin_account();
    void set_fault(const std::string& path, StandinFault fault);
    void clear_faults();

    std::vector<StandinRequest> requests() const;
    size_t count(const std::string& path) const;
    // The requests to the path (query left out), in arrival order.
    std::vector<StandinRequest> requests_to(const std::string& path) const;
    void clear_requests();

    // The four test key pairs, one per slot, the same in every run.
    static tln::KeyPair test_key(int slot);
    // The slots /v1/status publishes.
    void publish(std::vector<int> slots);

    void add_account(const std::string& token, StandinAccount account);
    // A user who signs in with a name and password, and the token the
    // sign-in hands out.
    void add_user(const std::string& username, const std::string& password,
                  const std::string& token, StandinAccount account);
    void set_ticket_plan(StandinTicketPlan plan);
    // The document /v1/server/profile answers for the account; without one
    // it is made from the account: {"id", "code_name", "rev", "global_role", "xp"}.
    void set_profile(uint64_t aid, eng::json::Value profile);
    void set_servers(eng::json::Value servers);
    void set_list_signing(StandinSigning signing);
    // Registers a game server's public key; returns its id.
    uint64_t register_server(const tln::KeyPair& key);
    std::vector<eng::json::Value> reports() const;
    // The bodies of the sales and sell-backs settled, in order.
    std::vector<eng::json::Value> sales() const;
    void set_heartbeat_reply(eng::json::Value reply);
    void set_reach_jobs(eng::json::Value jobs);
    // The shop configuration document GET /v1/server/qushop answers.
    void set_central_shop(eng::json::Value config);
    // The self-test fixture's service shop: the fixture's duffle bag on sale.
    void seed_fixture_shop();
    // Each poll takes the next of these documents, in order.
    void push_poll_reply(eng::json::Value reply);
    // The friends list and mailbox documents the social paths read and
    // change ({"entries": []} and {"items": []} at first).
    void set_friends(eng::json::Value document);
    void set_mail(eng::json::Value document);
    // `count` (1 to 100) boxes of the kind with that key ("duffle_c",
    // "gift"...) for the account's rewards; false for another key or count.
    // Also what the staff edit "grant_box" does. Call with mutex_ held.
    bool grant_box(uint64_t aid, const std::string& key, uint64_t count);
    // The friends list and mailbox the account with that code name sees.
    eng::json::Value friends(const std::string& code_name);
    eng::json::Value mail(const std::string& code_name);

    // The local service scripts/run starts keeps its players between runs:
    // the accounts made through /v1/account/create (name, salted password
    // hash, token, profile and record) live in `path`, read now and written
    // again, atomically and for its owner's eyes only (0600), after every
    // request that changed them, before it is answered: a change that cannot
    // be written (a full disk, a folder gone) is undone, so the service holds
    // what the file holds, and answered 503 "not_kept" saying why. So is one
    // that would make the file larger than accounts_file_most, which the
    // next start would refuse. A link is followed once, here: the file it
    // names is the one written, beside itself. A missing file is an empty one; false, with
    // `error` set, when the file is there but cannot be read as such a file,
    // so nobody's accounts are overwritten. A file with entries that cannot
    // be used is copied, as it is, beside itself (`path`.damaged, or
    // .damaged-2 and on when that is taken) and written again with the
    // others; `notice` then says which entries were left out and where the
    // copy is (false, and nothing written, when no copy can be made). Also
    // bounds the request record, since such a service runs for days.
    bool keep_accounts(const std::string& path, std::string* error, std::string* notice = nullptr);
    // The largest accounts file read or written (64 MiB); tests make it smaller.
    static constexpr size_t accounts_file_most = size_t(64) << 20;
    void set_accounts_file_most(size_t bytes);
    // The accounts `text` (the file's contents) holds, added to these; false
    // with `error` for a text that is not such a file. A user entry that
    // cannot be used (no usable name, token, password hash or account id, or
    // the name or token of an earlier entry) is left out, the others are
    // kept, and `unusable` gets one line on each left out. Call before start.
    bool read_accounts(std::string_view text, std::string* error,
                       std::vector<std::string>* unusable = nullptr);
    std::string accounts_text() const;
    // The most users the file holds; /v1/account/create makes no more.
    static constexpr size_t users_most = 100000;
    // New accounts start with what a first match needs: the starter weapons
    // owned for good and in their slots, and starter_sp to buy one more.
    void set_starter_kit(bool on);
    static constexpr const char* starter_weapons[3] = {"A006", "A003",
                                                       "K001"}; // rifle, pistol, knife
    static constexpr uint32_t starter_sp = 22500; // the starter rifle's price for good
    // The oldest requests are forgotten past this many, or once those kept
    // hold more than requests_bytes_most bytes of targets, headers and
    // bodies; 0 keeps them all.
    void set_request_limit(size_t limit);
    static constexpr size_t requests_bytes_most = size_t(16) << 20;

    // The social scenario's fixture (social_fixture.cpp), for the self-test
    // whose code name is `own_code_name`: the three fixture accounts (each
    // signed in by the token fixture_token gives), the fixture clan with
    // the self-test as its Owner, the third account as a member and the
    // second asking to join, the first account's friend request and the
    // second as a friend, and mail from the first and from the makers.
    void seed_social_fixture(const std::string& own_code_name);
    static std::string fixture_token(const std::string& code_name);

    // The ticket text and the signature header, as the routes make them.
    std::string make_ticket(const StandinAccount& account, uint64_t sid) const;
    std::string sign_detached(const std::string& bytes) const;

private:
    struct Impl;
    StandinAnswer dispatch(const StandinRequest& request);
    bool wait_fault(const StandinFault& fault);
    std::optional<StandinAnswer> check_signed(const StandinRequest& request);
    std::optional<StandinAccount> bearer(const StandinRequest& request) const;
    // The account of the request's bearer token as it stands now, found once
    // by the token; null once the token is gone (a sign-out in between).
    // mutex_ held. signed_out() is the answer then.
    StandinAccount* bearer_account(const StandinRequest& request);
    static StandinAnswer signed_out();
    // A path that changes the bearer's account: the handler runs with
    // mutex_ held and the account as it stands, found by the token under
    // that same hold; a token that is gone is answered signed_out().
    using HeldAccountHandler = std::function<StandinAnswer(const StandinRequest&, StandinAccount&)>;
    void held_account_route(const char* method, const char* path, HeldAccountHandler handler);
    eng::json::Value profile_of(const StandinAccount& account) const; // mutex_ held
    void add_account_routes();
    using AccountRoute = std::function<void(
        const char*, const char*,
        std::function<StandinAnswer(const StandinRequest&, const StandinAccount&)>)>;
    void add_social_routes(const AccountRoute& account_route);
    void add_shop_routes(const AccountRoute& account_route);
    StandinAccount* account_with_id(uint64_t aid); // mutex_ held
    // The account's revision raised and its profile; null for no account.
    eng::json::Value changed_profile(uint64_t aid); // mutex_ held
    void add_card_and_staff_routes(const AccountRoute& account_route);
    // The record-keeping shop paths, over the simple ones of add_shop_routes.
    void add_ware_routes();
    // A staff edit of a field the record holds (false for any other field),
    // with `refusal` set when it cannot be made.
    bool edit_record(StandinAccount& account, const std::string& field, uint64_t value,
                     const std::string& text, std::optional<StandinAnswer>& refusal); // mutex_ held
    // What a settled sale gives the buyer (or the receiver of a gift), and
    // the refusal of a sale it could not give: a ware of the game's own
    // that the record does not know or cannot keep, or a force already
    // held for good. mutex_ held.
    void grant_sale(StandinAccount& account, const eng::json::Value& sale);
    std::optional<StandinAnswer> sale_refusal(const StandinAccount& account,
                                              const eng::json::Value& sale) const;
    // A gift goes only from a soldier of rank 15 or higher (403 "low_rank"),
    // to a friend with room in his Gift tab: the refusal otherwise. A gift kept waits there until he opens it (/v1/gift/open).
    std::optional<StandinAnswer> gift_refusal(const StandinAccount& buyer, const StandinAccount& to);
    void keep_gift(StandinAccount& to, const eng::json::Value& sale); // mutex_ held
    void add_gift_routes();
    struct StandinClan {
        std::string name, master, notice;
        eng::json::Value mark;
        std::vector<std::pair<std::string, int>> members; // code name, clan rank
        uint64_t id = 0;
        bool open = false;
        std::vector<std::string> applicants; // code names, oldest first
        std::vector<std::string> log;        // oldest first
        uint64_t founded = 0;                     // Unix seconds; 0 unknown
        std::map<std::string, uint64_t> joined;   // code name -> Unix seconds
        bool operator==(const StandinClan&) const = default;
    };
    // A clan's members at most, as its window counts them ("2 / 60").
    static constexpr size_t clan_members_most = 60;
    static StandinAnswer clan_full(const std::string& name);
    void add_clan_routes(const AccountRoute& account_route);
    StandinClan* clan_of(const std::string& code_name);          // mutex_ held
    // The clan's own operations (promote, notice, apply, accept, set_open,
    // social_fixture.cpp): nothing when done, else the refusal (400
    // "bad_op" for any other word). mutex_ held.
    // "mark" (a new emblem, from the ranks that may change it) and "leave";
    // mutex_ held. A refusal, or nothing when done.
    std::optional<StandinAnswer> clan_mark_or_leave(const std::string& op, const eng::json::Value& body,
                                                    const StandinAccount& actor);
    std::optional<StandinAnswer> clan_operation(const std::string& op,
                                                const eng::json::Value& body,
                                                const StandinAccount& actor);
    // {"id", "name", "mark", "rank"} of the code name's clan for the
    // profile documents; null outside a clan. mutex_ held.
    eng::json::Value clan_profile(const std::string& code_name) const;
    eng::json::Value clan_document(const std::string& code_name); // mutex_ held
    std::string known_code_name(const std::string& name) const; // mutex_ held
    // The social side of each account (social_routes.cpp): its own friends
    // list and mailbox, kept in the accounts file, and, in memory only, the
    // events its program has not yet polled and where it was last seen.
    struct FriendLink {
        uint64_t aid = 0;  // 0: an entry of the tests' document that names no account
        uint8_t state = 0; // as the friends document: 0 friends, 1 asks, 2 asked, 3 blocked
        eng::json::Value shown; // the tests' entry it came from, if any: what the service
                                // shows of the soldier while it knows nothing better
    };
    struct MailEntry {
        uint32_t id = 0;
        std::string from;
        uint64_t time = 0, expires = 0; // Unix seconds; expires 0 while saved
        std::string text;
        bool read = false, saved = false, system = false;
        bool operator==(const MailEntry&) const = default;
    };
    // A letter as the mailbox answers it and the accounts file keeps it.
    static eng::json::Value mail_json(const MailEntry& m);
    struct Social {
        bool friends_made = false, mail_made = false; // past the tests' documents
        std::vector<FriendLink> friends; // in the order they came
        std::vector<MailEntry> mail;
        uint32_t next_mail = 1;
        std::vector<std::pair<uint64_t, eng::json::Value>> events; // sequence, {"kind", "data"}
        uint64_t next_event = 1;
        double polled_at = -1e9; // eng::now of the last poll
        uint64_t last_seen = 0;  // Unix seconds of the last poll
        uint64_t server = 0;     // the game server that last reported the soldier, 0 none
        std::string where;
        uint8_t channel = 0;
        uint16_t room = 0;
        bool joinable = false;
    };
    std::map<uint64_t, Social> social_; // by account id
    std::map<uint64_t, std::string> server_names_; // server id -> the name its heartbeat gives
    uint64_t next_clan_id_ = 1001;
    Social& friends_of(uint64_t aid);   // made from the tests' document at first; mutex_ held
    Social& mailbox_of(uint64_t aid);   // the same, expired mail gone; mutex_ held
    StandinAccount* account_named(const std::string& name); // capitals aside; mutex_ held
    bool is_online(uint64_t aid) const;                      // mutex_ held
    void push_event(uint64_t aid, const char* kind, eng::json::Value data); // mutex_ held
    eng::json::Value friends_document(uint64_t aid);  // mutex_ held
    eng::json::Value mail_document(uint64_t aid);     // mutex_ held
    // A letter into the account's inbox; the refusal when it cannot take it.
    std::optional<StandinAnswer> deliver_mail(StandinAccount& to, const std::string& from,
                                              const std::string& text); // mutex_ held
    // The poll's events and cursor for the account. mutex_ held.
    void take_events(uint64_t aid, uint64_t cursor, eng::json::Value& reply);
    void note_presence(uint64_t sid, const eng::json::Value& body); // mutex_ held
    // After a clan operation: every soldier whose clan changed gets a new
    // revision (their profile shows the clan), every member of a clan that
    // changed a "clan" event. mutex_ held.
    void tell_clan_changes(const std::map<std::string, std::optional<StandinClan>>& before);
    // The accounts file's members of the social side (social_file.cpp).
    void social_members(uint64_t aid, eng::json::Value& entry) const; // mutex_ held
    void read_social_members(const eng::json::Value& entry, uint64_t aid,
                             std::map<uint64_t, Social>& socials,
                             std::map<uint64_t, std::string>& cards,
                             std::map<std::string, std::vector<eng::json::Value>>& invites) const;
    eng::json::Value clans_member() const; // mutex_ held; null with no clans
    // The clans and invitations of the file's "clans" member; one line on
    // each clan that cannot be used to `unusable`.
    void read_clans(const eng::json::Value& member, std::map<std::string, StandinClan>& clans,
                    uint64_t& next_id, std::vector<std::string>* unusable) const;
    // A clan mark is kept as sent, up to this many bytes of JSON (the
    // clients' own, 60 shapes and all, take about 1 KB).
    static constexpr size_t clan_mark_bytes_most = 4096;
    static bool mark_fits(const eng::json::Value& mark);
    void add_default_routes();
    // The daily rewards (rewards_routes.cpp).
    void add_rewards_routes(const AccountRoute& account_route);
    struct Rewards {
        uint64_t signed_day = 0;          // the day (Unix days) the sign-in was last paid; 0 never
        uint8_t week_at = 0;              // the day of the sign-in week paid next, 0 to 6
        std::array<uint32_t, 10> boxes{}; // unopened, by box kind
    };
    std::map<uint64_t, Rewards> rewards_; // by account id
    eng::json::Value rewards_config_;     // null until first asked for or saved
    // What the accounts file keeps of an account's rewards, null when there
    // is nothing to keep (mutex_ held), and what such a document holds.
    eng::json::Value rewards_document(uint64_t aid) const;
    static Rewards rewards_from(const eng::json::Value& document);

    mutable std::mutex mutex_;
    std::condition_variable stopping_cv_;
    bool stopping_ = false;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;

    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::map<std::string, StandinFault> faults_;
    std::vector<StandinRequest> requests_;
    size_t requests_bytes_ = 0; // what requests_ holds, as recorded_bytes counts it
    std::vector<int> published_{0};
    std::map<std::string, StandinAccount> accounts_;
    struct User {
        std::string salt; // hex, and the password's hash over it
        std::string hash;
        std::string token;
    };
    static User make_user(const std::string& password, const std::string& token);
    static bool password_matches(const User& user, const std::string& password);
    // Writes the accounts when a request changed them; with saving_ held,
    // taken before the request's handler ran, so what is undone on failure
    // is that request's change alone. False, the accounts back as the last
    // text written left them and `why` set, when the change cannot be kept.
    bool save_accounts_if_changed(std::string* why);
    // read_accounts; `replace`: in place of what the file keeps, as one step
    // under mutex_ (forget_kept_accounts, mutex_ held, forgets it).
    bool load_accounts(std::string_view text, std::string* error,
                       std::vector<std::string>* unusable, bool replace);
    void forget_kept_accounts();
    size_t accounts_file_most_ = accounts_file_most;
    std::string accounts_path_;
    std::string accounts_saved_; // the text last written
    std::mutex saving_;          // over a changing request and its write; before mutex_, never inside it
    // The poll events (account id, sequence) queued by the changing request
    // under way, dropped with its change when that cannot be kept; noted
    // only while one is under way, so a request's own pushes bound it.
    bool noting_events_ = false;
    std::vector<std::pair<uint64_t, uint64_t>> change_events_;
    bool starter_kit_ = false;
    size_t request_limit_ = 0;
    std::map<std::string, User> users_;
    uint64_t next_account_id_ = 5001;
    std::vector<eng::json::Value> poll_replies_;
    StandinTicketPlan ticket_plan_;
    eng::json::Value servers_{eng::json::Kind::array};
    StandinSigning list_signing_;
    std::map<uint64_t, tln::KeyPair> servers_by_id_;
    std::vector<std::string> seen_nonces_;
    std::vector<eng::json::Value> reports_;
    std::map<uint64_t, eng::json::Value> profiles_;
    eng::json::Value heartbeat_reply_;
    eng::json::Value reach_jobs_{eng::json::Kind::array};
    eng::json::Value central_shop_{eng::json::Kind::object};
    eng::json::Value friends_ = list_document("entries");
    eng::json::Value mail_ = list_document("items");
    std::map<uint64_t, std::string> card_messages_; // by account id
    std::map<std::string, StandinClan> clans_;      // by lower-case name
    std::map<std::string, std::vector<eng::json::Value>> clan_invites_; // by code name, oldest first
    static eng::json::Value list_document(const char* key)
    {
        eng::json::Value doc(eng::json::Kind::object);
        doc[key] = eng::json::Value(eng::json::Kind::array);
        return doc;
    }
    uint64_t next_server_id_ = 9001;
    struct Approval {
        uint64_t aid = 0;
        uint64_t amount = 0;
        uint64_t currency = 0;
    };
    std::map<std::string, Approval> approvals_;
    uint64_t approvals_made_ = 0;
    std::set<uint64_t> settled_for_; // accounts changed behind their backs: a sale, a role
    std::map<uint64_t, uint64_t> server_owners_; // server id -> the account that registered it
    // The This PC servers (those of server_owners_) and the accounts given a
    // ticket to each: server id, account id.
    std::set<std::pair<uint64_t, uint64_t>> this_pc_tickets_;
    static constexpr size_t this_pc_servers_most = 16; // a player's, the newest kept
    std::vector<eng::json::Value> sales_;
};

} // namespace tlntest
