// The stand-in's social paths between its accounts: whispers, which reach a
// soldier through his program's poll (or wait in his inbox while he is
// away), each account's own mailbox and friends list, and joining or
// inviting a friend where he plays. Whatever one soldier can put into
// another's lists is bounded, so a stranger cannot grow them without end.
// Test code.
#include <algorithm>
#include <ctime>
#include <string>

#include "eng/log.h" // eng::now
#include "eng/text.h"
#include "game/proto/lobby.h"
#include "game/rules/ranks.h"
#include "game/rules/wares.h"
#include "game/service/shop_documents.h"
#include "game/service/social_documents.h"
#include "tests/quas_standin/standin.h"

namespace tlntest {

namespace {

using eng::json::Kind;
using eng::json::Value;

uint64_t unix_now()
{
    return uint64_t(std::time(nullptr));
}

// The mailbox's limits, as the inbox tells them ("0 of 30 kept"): the
// unsaved letters it keeps, for 7 days each, and those saved for good.
constexpr size_t unsaved_most = 30;
constexpr size_t saved_most = 50;
// 604800 seconds, added to the time of delivery, or to the moment a saved letter is unsaved.
constexpr uint64_t mail_keep_seconds = 7 * 86400;
// A whisper is a chat line; a letter is what the inbox shows of one.
constexpr size_t whisper_text_most = tln::proto::chat_text_max;
// A letter over this is refused by the send path, while a whisper over its own limit is cut.
constexpr size_t mail_text_most = tln::mail_text_max;
// Events a program has not polled yet, and whispers among them: past these
// a whisper waits in the inbox instead, and the oldest events go.
constexpr size_t events_most = 200;
// Well below events_most, so waiting whispers alone, 50 of 200, cannot push the other events out
// of the queue.
constexpr size_t whispers_waiting_most = 50;
// A friends list's length, and the requests waiting in one.
constexpr size_t friends_most = 100; // the friends page's "(up to 100)"
// Counted over the links in state asks on the receiver's list, beside the bound on the list's
// whole length.
constexpr size_t requests_most = 50;
// The rank a soldier needs to send a gift.
constexpr int gift_rank = 15;
// Gifts waiting in one soldier's Gift tab.
constexpr size_t gifts_waiting_most = 100;
// A soldier counts as online for this long after his program's last poll:
// three of its slowest polls, the one of a match.
constexpr double online_seconds = 45.0;
// How long a room invitation may be taken up: long enough for a program
// polling at its slowest, short enough that the room is likely still open.
constexpr uint64_t room_invite_seconds = 60;

// Seen from the list's owner: asks is a request he received, asked one he sent, so a pending
// request is asked on one side and asks on the other. The numbers go into the replies and the
// accounts file, so they must keep their values.
enum FriendState : uint8_t { friends_now = 0, asks = 1, asked = 2, blocked = 3 };

StandinAnswer no_player(const std::string& name)
{
    return StandinAnswer::error(404, "No soldier is called " + name + ".", "no_player");
}

StandinAnswer not_on_list(const std::string& name)
{
    return StandinAnswer::error(404, name + " is not on your list.", "not_friend");
}

// An aid of 0 marks an entry without an account and matches nothing here. The pointer leads into
// the vector, so adding to or erasing from that list makes it invalid.
template <typename Link>
Link* link_to(std::vector<Link>& links, uint64_t aid)
{
    for (Link& link : links)
        if (aid != 0 && link.aid == aid) return &link;
    return nullptr;
}

// Does nothing when there is no such link. The check for 0 keeps the entries without an account
// from being dropped all at once.
template <typename Link>
void drop_link(std::vector<Link>& links, uint64_t aid)
{
    std::erase_if(links, [aid](const Link& l) { return aid != 0 && l.aid == aid; });
}

// An entry of the tests' document that names no account, by its name.
template <typename Link>
Link* loose_named(std::vector<Link>& links, const std::string& name)
{
    // The name must match exactly here, unlike in account_named, which ignores case.
    for (Link& link : links)
        if (link.aid == 0 && link.shown.find("name").as_string() == name) return &link;
    return nullptr;
}

Value array()
{
    return Value(Kind::array);
}

} // namespace

// [SECTION] Accounts and their social side

StandinAccount* QuasStandin::account_named(const std::string& name)
{
    // An empty name would otherwise have to be told from accounts that have no code name yet;
    // those are skipped below for the same reason. No lock is taken here: friends() and mail()
    // take mutex_ before they call it.
    if (name.empty()) return nullptr;
    for (auto& [token, account] : accounts_)
        if (!account.cn.empty() && eng::equals_nocase(account.cn, name)) return &account;
    return nullptr;
}

// Gives the spelling the account itself uses, so "ALPHA" finds "Alpha" and returns "Alpha". The
// result is empty when nobody has the name.
std::string QuasStandin::known_code_name(const std::string& name) const
{
    const std::string wanted = eng::to_lower(name);
    for (const auto& [token, account] : accounts_)
        if (!account.cn.empty() && eng::to_lower(account.cn) == wanted) return account.cn;
    return {};
}

// Either sign is enough: a poll less than 45 seconds ago, or a game server that reported him and
// has not reported him gone. A poll time of infinity makes the difference minus infinity, so such
// a soldier stays online.
bool QuasStandin::is_online(uint64_t aid) const
{
    auto it = social_.find(aid);
    if (it == social_.end()) return false;
    return eng::now() - it->second.polled_at < online_seconds || it->second.server != 0;
}

QuasStandin::Social& QuasStandin::friends_of(uint64_t aid)
{
    // The list is made once, on first use. An account read from the file has friends_made set
    // already, so the tests' document is not mixed into its list.
    Social& social = social_[aid];
    if (social.friends_made) return social;
    // The tests' document is where every list starts: its soldiers that
    // are accounts here become links, the others stay as they are given.
    social.friends_made = true;
    // A state past the last one is held at 3, so 7 reads as blocked, and a missing state reads as
    // 0, a friend.
    for (const Value& entry : friends_.find("entries").items) {
        const StandinAccount* other = account_named(entry.find("name").as_string());
        const uint8_t state = uint8_t(std::min<uint64_t>(entry.find("state").as_uint(0), 3));
        // A name without an account is kept with aid 0. An entry that names the list's owner, or
        // an account linked already, is left out.
        if (!other)
            social.friends.push_back({0, state, entry});
        else if (other->aid != aid && !link_to(social.friends, other->aid))
            social.friends.push_back({other->aid, state, entry});
    }
    return social;
}

QuasStandin::Social& QuasStandin::mailbox_of(uint64_t aid)
{
    // Copies the tests' letters on the first call and drops lapsed letters on every call.
    // Iterators into the mail taken before a call may therefore be invalid after it.
    Social& social = social_[aid];
    if (!social.mail_made) {
        social.mail_made = true;
        for (const Value& item : mail_.find("items").items) {
            MailEntry m;
            m.id = uint32_t(std::min<uint64_t>(item.find("id").as_uint(0), UINT32_MAX));
            m.from = item.find("from").as_string();
            m.time = item.find("time").as_uint(0);
            m.text = item.find("text").as_string();
            m.read = item.find("read").as_bool(false);
            m.saved = item.find("saved").as_bool(false);
            m.system = item.find("system").as_bool(false);
            m.expires = item.find("expires").as_uint(0);
            // Keeps the next id above those copied: ids 1 and 2 leave at least 3, so a delivered
            // letter gets an id of its own.
            social.next_mail = std::max(social.next_mail, m.id + 1);
            social.mail.push_back(std::move(m));
        }
    }
    const uint64_t now = unix_now();
    // Saved letters and those with expires 0 stay. A letter whose time equals now is already gone.
    std::erase_if(social.mail, [now](const MailEntry& m) {
        return !m.saved && m.expires != 0 && m.expires <= now;
    });
    return social;
}

// Queues one event for the soldier's next poll. It does not touch polled_at, so being sent
// something does not make him count as online.
void QuasStandin::push_event(uint64_t aid, const char* kind, Value data)
{
    Social& social = social_[aid];
    // Counted on from the clock, so a cursor a program kept from the run
    // before is below this run's events.
    if (social.next_event == 1) social.next_event = unix_now() * 1000;
    Value event(Kind::object);
    event["kind"] = kind;
    event["data"] = std::move(data);
    // Noted before next_event moves on, so the pair names the very event added below.
    if (noting_events_) change_events_.emplace_back(aid, social.next_event);
    social.events.emplace_back(social.next_event++, std::move(event));
    // Trims from the front, where the oldest are: with 201 queued, one goes, whether or not the
    // program has seen it.
    if (social.events.size() > events_most)
        social.events.erase(social.events.begin(),
                            social.events.begin() + std::ptrdiff_t(social.events.size() - events_most));
}

// Sent events stay queued until a later poll brings their number back as its cursor, so a lost
// reply is simply repeated. With 5001 to 5003 queued, cursor 5002 removes two, sends 5003 and
// returns 5003 as the new cursor.
void QuasStandin::take_events(uint64_t aid, uint64_t cursor, Value& reply)
{
    Social& social = social_[aid];
    // This is the time is_online measures from; last_seen is the wall clock time shown to friends.
    social.polled_at = eng::now();
    social.last_seen = unix_now();
    // A cursor this run never gave (the program outlived a restart of the
    // service) acknowledges nothing.
    if (cursor < social.next_event)
        std::erase_if(social.events, [cursor](const auto& e) { return e.first <= cursor; });
    Value events = array();
    // With nothing queued the program gets its own cursor back. With events queued the last one's
    // number replaces it, which also brings a cursor that was too high back to this run's numbers.
    uint64_t last = cursor;
    for (const auto& [seq, event] : social.events) {
        events.push_back(event);
        last = seq;
    }
    reply["cursor"] = last;
    reply["events"] = std::move(events);
}

// Takes a game server's report of who is where. A player not mentioned keeps what was noted
// before; only an entry with "gone" clears his place.
void QuasStandin::note_presence(uint64_t sid, const Value& body)
{
    for (const Value& player : body.find("players").items) {
        const uint64_t aid = player.find("account").as_uint(0);
        // Checked before social_ is indexed, as indexing would create an entry for an id that has
        // no account.
        if (aid == 0 || !account_with_id(aid)) continue;
        Social& social = social_[aid];
        if (player.find("gone").as_bool(false)) {
            // Only the server he is noted on can clear his place. If he moves from server 3 to
            // server 5 and the "gone" from 3 arrives late, he stays on 5.
            if (social.server == sid) {
                social.server = 0;
                social.where.clear();
                social.channel = 0;
                social.room = 0;
                social.joinable = false;
            }
            continue;
        }
        social.server = sid;
        social.where = eng::clean_text(player.find("where").as_string(), 96);
        // Held at the type's limit before the cast, which would wrap: channel 300 becomes 255 and
        // not 44, and room 70000 becomes 65535 and not 4464.
        social.channel = uint8_t(std::min<uint64_t>(player.find("channel").as_uint(0), 255));
        social.room = uint16_t(std::min<uint64_t>(player.find("room").as_uint(0), 65535));
        social.joinable = player.find("joinable").as_bool(false);
        social.last_seen = unix_now();
    }
}

// [SECTION] The documents

Value QuasStandin::friends_document(uint64_t aid)
{
    // The list is made here if this is its first use, so asking for the document can change state.
    // The links hold little more than an id and a state; name, clan and whereabouts are looked up
    // anew for each reply.
    Social& social = friends_of(aid);
    Value doc(Kind::object);
    Value entries = array();
    for (const FriendLink& link : social.friends) {
        // No account stands behind this entry, so it is shown as the tests gave it, with only the
        // state taken from the link, which the friends operations may have changed.
        if (link.aid == 0) {
            Value e = link.shown;
            e["state"] = int(link.state);
            entries.push_back(std::move(e));
            continue;
        }
        const StandinAccount* other = account_with_id(link.aid);
        // Skips the entry in the reply only; the link itself stays in the list.
        if (!other || other->cn.empty()) continue;
        // A seeded entry is the base and keeps its own fields, its "xp" among them. A link made by
        // a request has no such base and takes the account's xp.
        Value e = link.shown.kind == Kind::object ? link.shown : Value(Kind::object);
        e["name"] = other->cn;
        e["state"] = int(link.state);
        if (link.shown.kind != Kind::object) e["xp"] = other->xp;
        if (Value clan = clan_profile(other->cn); clan.kind == Kind::object)
            e["clan"] = clan.find("name");
        // Where a soldier is, only to his friends, and as the service knows it.
        const auto there = social_.find(link.aid);
        // A seeded friend who has neither polled nor been reported keeps the "online" value the
        // tests gave him. Once he is known, the service's own view replaces it.
        const bool known = there != social_.end() &&
                           (there->second.last_seen != 0 || is_online(link.aid));
        if (link.state == friends_now && (known || link.shown.kind != Kind::object)) {
            // Stands in for a friend with no social entry, so that he reads as offline without an
            // entry being added for him.
            static const Social nowhere;
            const Social& s = there != social_.end() ? there->second : nowhere;
            const bool online = known && is_online(link.aid);
            e["online"] = online;
            if (s.last_seen) e["last_seen"] = s.last_seen;
            if (online && s.server != 0) {
                e["server"] = s.server;
                e["where"] = s.where;
                e["channel"] = int(s.channel);
                e["room"] = int(s.room);
                e["joinable"] = s.joinable;
                // The server list's name comes first, then the one in server_names_; when neither
                // knows the server, the name stays empty.
                std::string name;
                for (const Value& listed : servers_.items)
                    if (listed.find("id").as_uint(0) == s.server)
                        name = listed.find("name").as_string();
                if (auto named = server_names_.find(s.server); name.empty() && named != server_names_.end())
                    name = named->second;
                e["server_name"] = name;
            }
        }
        entries.push_back(std::move(e));
    }
    doc["entries"] = std::move(entries);
    return doc;
}

// Serves both the mailbox reply and the accounts file, so a change of a member here also changes
// what is saved. "expires" is left out when 0, and the readers take a missing one as 0.
Value QuasStandin::mail_json(const MailEntry& m)
{
    Value item(Kind::object);
    item["id"] = m.id;
    item["from"] = m.from;
    item["time"] = m.time;
    item["text"] = m.text;
    item["read"] = m.read;
    item["saved"] = m.saved;
    item["system"] = m.system;
    if (m.expires) item["expires"] = m.expires;
    return item;
}

Value QuasStandin::mail_document(uint64_t aid)
{
    // Going through mailbox_of means that lapsed letters are dropped before they are listed.
    const Social& social = mailbox_of(aid);
    Value doc(Kind::object);
    Value items = array();
    for (const MailEntry& m : social.mail) items.push_back(mail_json(m));
    doc["items"] = std::move(items);
    // The service's clock goes along, so that "time" and "expires" can be set against it and not
    // against the program's own clock.
    doc["now"] = unix_now();
    doc["saved_max"] = saved_most;
    doc["unsaved_max"] = unsaved_most;
    return doc;
}

// Puts a letter into the receiver's mailbox and queues an event for it. It returns nothing on
// success; a full inbox gives a refusal, and then neither letter nor event is made.
std::optional<StandinAnswer> QuasStandin::deliver_mail(StandinAccount& to, const std::string& from,
                                                       const std::string& text)
{
    Social& box = mailbox_of(to.aid);
    // Saved and system letters take no place here, and mailbox_of has just removed the lapsed
    // ones, so only letters still waiting count.
    const size_t kept = size_t(std::count_if(box.mail.begin(), box.mail.end(), [](const MailEntry& m) {
        return !m.saved && !m.system;
    }));
    // The thirtieth letter is taken and the next refused. Unsaving letters can bring the count
    // above 30, which is why this is not a test for equality.
    if (kept >= unsaved_most)
        return StandinAnswer::error(
            409, to.cn + "'s inbox is full: " + std::to_string(unsaved_most) + " letters wait there.",
            "mailbox_full");
    MailEntry m;
    m.id = box.next_mail++;
    m.from = from;
    m.time = unix_now();
    m.expires = m.time + mail_keep_seconds;
    m.text = text;
    box.mail.push_back(std::move(m));
    Value data(Kind::object);
    // The event names only the sender; the text is in the mailbox document.
    data["from"] = from;
    data["system"] = false;
    push_event(to.aid, "mail", std::move(data));
    return std::nullopt;
}

// Takes mutex_ itself, so it must not be called with the lock held. An unknown name gives an empty
// value, not an empty list.
Value QuasStandin::friends(const std::string& code_name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const StandinAccount* account = account_named(code_name);
    return account ? friends_document(account->aid) : Value();
}

Value QuasStandin::mail(const std::string& code_name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const StandinAccount* account = account_named(code_name);
    return account ? mail_document(account->aid) : Value();
}

// [SECTION] Gifts

Value gifts_json(const std::vector<StandinRecord::Gift>& gifts)
{
    // The members written here are the ones gifts_from reads back; the two must change together.
    Value list = array();
    for (const StandinRecord::Gift& g : gifts) {
        Value e(Kind::object);
        e["id"] = g.id;
        e["kind"] = int(g.kind);
        e["item"] = g.item;
        e["days"] = int(g.days);
        e["from"] = g.from;
        list.push_back(std::move(e));
    }
    return list;
}

// Reads gifts back and leaves out those that cannot be used, without a word about them. At most
// 100 are kept, the first ones in the list.
std::vector<StandinRecord::Gift> gifts_from(const Value& member)
{
    std::vector<StandinRecord::Gift> gifts;
    for (const Value& e : member.items) {
        uint16_t ware = 0;
        // A missing kind becomes the largest number and so fails the test against 3 below, instead
        // of passing as kind 0. The test is made before the number is narrowed.
        const uint64_t kind = e.find("kind").as_uint(UINT64_MAX);
        const std::string item = e.find("item").as_string();
        const uint64_t id = e.find("id").as_uint(0);
        if (gifts.size() >= gifts_waiting_most || kind > 3 || id == 0 || id > UINT32_MAX ||
            !tln::ware_id_from_text(int(kind), item, ware))
            continue;
        gifts.push_back({uint32_t(id), uint8_t(kind), item,
                         uint16_t(std::min<uint64_t>(e.find("days").as_uint(0), 65535)),
                         eng::clean_text(e.find("from").as_string(), 16)});
    }
    return gifts;
}

// Returns nothing when the gift may be sent. It only checks and stores nothing; adding the gift is
// keep_gift's work.
std::optional<StandinAnswer> QuasStandin::gift_refusal(const StandinAccount& buyer,
                                                       const StandinAccount& to)
{
    // The buy dialog's own rule, checked here too: a program need not keep it.
    if (tln::rank_for_xp(buyer.xp) < gift_rank)
        return StandinAnswer::error(403, std::string("Sending a gift takes the rank of ") +
                                             tln::rank_name(gift_rank) +
                                             " or higher: nothing was sent.",
                                    "low_rank");
    // The buyer's own list decides, and the state must be friends_now: a request still open,
    // either way, or a block does not do.
    const FriendLink* link = link_to(friends_of(buyer.aid).friends, to.aid);
    if (!link || link->state != friends_now)
        return StandinAnswer::error(403, "A gift goes only to a friend: " + to.cn + " is not yours.",
                                    "not_friend");
    if (to.record.gifts.size() >= gifts_waiting_most)
        return StandinAnswer::error(
            409, to.cn + "'s Gift tab is full: nothing was sent.", "gifts_full");
    return std::nullopt;
}

void QuasStandin::keep_gift(StandinAccount& to, const Value& sale)
{
    // A sale without a ware kind reads as the largest number and is turned away below, as is an
    // item that names no ware; neither leaves a gift or an event.
    const uint64_t kind = sale.find("ware").as_uint(UINT64_MAX);
    const std::string item = sale.find("item").as_string();
    uint16_t ware = 0;
    if (kind > 3 || !tln::ware_id_from_text(int(kind), item, ware)) return;
    StandinRecord& record = to.record;
    // One above the highest id waiting: gifts 2 and 5 give 6, an empty list gives 1. The id is
    // unique among the waiting gifts only, as a number can return once its gift is opened.
    uint32_t id = 1;
    for (const StandinRecord::Gift& g : record.gifts)
        id = std::max(id, g.id + 1);
    // The sender's name is copied into the gift, so it stays as it was at the sale. A buyer who is
    // not found leaves it empty.
    const StandinAccount* buyer = account_with_id(sale.find("account").as_uint(0));
    const std::string from = buyer ? buyer->cn : std::string();
    record.gifts.push_back({id, uint8_t(kind), item,
                            uint16_t(std::min<uint64_t>(sale.find("days").as_uint(0), 65535)), from});
    // His program and the server he is on learn of it.
    ++to.rev;
    settled_for_.insert(to.aid);
    Value data(Kind::object);
    data["from"] = from;
    data["name"] = tln::ware_display_name(uint8_t(kind), ware);
    push_event(to.aid, "gift", std::move(data));
}

void QuasStandin::add_gift_routes()
{
    held_account_route("POST", "/v1/gift/open", [this](const StandinRequest& request, StandinAccount& me) {
        const uint64_t id = request.json().find("id").as_uint(0);
        std::vector<StandinRecord::Gift>& gifts = me.record.gifts;
        // This only searches; the iterator may be end() and is not used until both checks below
        // have passed.
        auto gift = std::find_if(gifts.begin(), gifts.end(),
                                 [id](const StandinRecord::Gift& g) { return g.id == id; });
        if (gifts.empty()) {
            // A record that holds no gifts cannot follow: the simple shop
            // paths' answer, as for any other of them.
            ++me.rev;
            Value doc(Kind::object);
            doc["ok"] = true;
            doc["text"] = "Done.";
            doc["me"] = profile_of(me);
            return StandinAnswer::json(200, doc);
        }
        if (gift == gifts.end()) return StandinAnswer::error(404, "That gift is gone.", "no_gift");
        // Put together in the shape of a sale, for grant_sale. It copies all it needs from the
        // gift, because the erase below makes the iterator invalid.
        Value ware(Kind::object);
        ware["kind"] = "ware";
        ware["ware"] = int(gift->kind);
        ware["item"] = gift->item;
        ware["days"] = int(gift->days);
        uint16_t wid = 0;
        tln::ware_id_from_text(gift->kind, gift->item, wid);
        const std::string name = tln::ware_display_name(gift->kind, wid);
        // Removed as the ware is granted, so the same id cannot be opened for a second ware.
        gifts.erase(gift);
        grant_sale(me, ware);
        ++me.rev;
        Value doc(Kind::object);
        doc["ok"] = true;
        doc["text"] = name + " is yours now.";
        doc["me"] = profile_of(me);
        return StandinAnswer::json(200, doc);
    });
}

// [SECTION] The paths

void QuasStandin::add_social_routes(const AccountRoute& account_route)
{
    // The first request for an account also makes its list from the tests' document, so this path
    // is not a pure read.
    held_account_route("GET", "/v1/friends", [this](const StandinRequest&, StandinAccount& me) {
        return StandinAnswer::json(200, friends_document(me.aid));
    });
    held_account_route("GET", "/v1/mail", [this](const StandinRequest&, StandinAccount& me) {
        return StandinAnswer::json(200, mail_document(me.aid));
    });
    // Delivers a line either as an event or as a letter. The sender gets the same reply both ways,
    // so he cannot tell from it which one it was.
    held_account_route("POST", "/v1/whisper", [this](const StandinRequest& request, StandinAccount& me) {
        const Value body = request.json();
        // What the receiver's chat line and the sender's own echo show: the
        // line cleaned and cut as the session cuts it.
        const std::string text = eng::clean_text(body.find("text").as_string(), whisper_text_most);
        if (text.empty()) return StandinAnswer::error(400, "Say something.", "bad_request");
        StandinAccount* to = account_named(body.find("to").as_string());
        if (!to) return no_player(body.find("to").as_string());
        Value doc(Kind::object);
        doc["ok"] = true;
        doc["to"] = to->cn;
        const Social& theirs = social_[to->aid];
        // Counts the whispers not yet acknowledged by a poll; they remain in the queue after being
        // sent until the next cursor covers them.
        const size_t waiting = size_t(std::count_if(
            theirs.events.begin(), theirs.events.end(),
            [](const auto& e) { return e.second.find("kind").as_string() == "whisper"; }));
        // Both must hold. An online soldier with 50 whispers waiting gets the next one as a
        // letter, just as one who is away does.
        if (is_online(to->aid) && waiting < whispers_waiting_most) {
            Value data(Kind::object);
            data["from"] = me.cn;
            data["text"] = text;
            data["role"] = me.grole;
            push_event(to->aid, "whisper", std::move(data));
            return StandinAnswer::json(200, doc);
        }
        // Away: it waits in the inbox, as the whisper row says.
        if (std::optional<StandinAnswer> refused = deliver_mail(*to, me.cn, text)) return *refused;
        return StandinAnswer::json(200, doc);
    });
    held_account_route("POST", "/v1/mail/send", [this](const StandinRequest& request, StandinAccount& me) {
        const Value body = request.json();
        const std::string text = body.find("text").as_string();
        if (text.empty()) return StandinAnswer::error(400, "Write something.", "bad_request");
        // Refused and not cut, so the sender learns of it. The size is in bytes, so a character of
        // several bytes counts more than once.
        if (text.size() > mail_text_most)
            return StandinAnswer::error(
                400, eng::format("A letter has at most %zu characters.", mail_text_most), "too_long");
        StandinAccount* to = account_named(body.find("to").as_string());
        if (!to) return no_player(body.find("to").as_string());
        if (std::optional<StandinAnswer> refused = deliver_mail(*to, me.cn, text)) return *refused;
        Value doc(Kind::object);
        doc["ok"] = true;
        doc["text"] = "Mail sent.";
        return StandinAnswer::json(200, doc);
    });
    held_account_route("POST", "/v1/mail", [this](const StandinRequest& request, StandinAccount& me) {
        static const std::vector<std::string> ops = {"read", "delete", "read_all", "delete_read",
                                                     "save", "unsave", "report"};
        const Value body = request.json();
        const std::string op = body.find("op").as_string();
        // Checked before the mailbox is touched. The code below relies on it: a word it does not
        // test for would pass through and be answered as done.
        if (std::find(ops.begin(), ops.end(), op) == ops.end())
            return StandinAnswer::error(400, "That is no mail operation.", "bad_op");
        const uint64_t id = body.find("id").as_uint(0);
        Social& box = mailbox_of(me.aid);
        const uint64_t now = unix_now();
        if (op == "read_all") {
            for (MailEntry& m : box.mail)
                m.read = true;
        } else if (op == "delete_read") {
            // As the button says: every letter read and not saved.
            std::erase_if(box.mail, [](const MailEntry& m) { return m.read && !m.saved; });
        } else {
            // The iterator holds because mailbox_of is not called again before it is last used;
            // that call could erase letters.
            auto hit = std::find_if(box.mail.begin(), box.mail.end(),
                                    [id](const MailEntry& m) { return m.id == id; });
            if (hit == box.mail.end())
                return StandinAnswer::error(404, "That mail is gone.", "no_mail");
            if (op == "read") hit->read = true;
            // Saving a saved letter again changes nothing and is no error, even with all 50 places
            // taken.
            if (op == "save" && !hit->saved) {
                const size_t saved = size_t(std::count_if(
                    box.mail.begin(), box.mail.end(), [](const MailEntry& m) { return m.saved; }));
                if (saved >= saved_most)
                    return StandinAnswer::error(
                        409, eng::format("%zu saved already: delete one first.", saved_most),
                        "saved_full");
                hit->saved = true;
                // A saved letter has no end, and 0 is the value that says so.
                hit->expires = 0;
            }
            if (op == "unsave" && hit->saved) {
                // Back on the 7 days, counted from now.
                hit->saved = false;
                hit->expires = now + mail_keep_seconds;
            }
            // Last of the single-letter operations, since the iterator is invalid after the erase.
            // "report" removes the letter just as "delete" does.
            if (op == "delete" || op == "report") box.mail.erase(hit);
        }
        // The answer is the whole mailbox after the change, with letters that have lapsed in the
        // meantime left out.
        Value doc = mail_document(me.aid);
        doc["ok"] = true;
        return StandinAnswer::json(200, doc);
    });
    // Changes one friendship on both lists. Both sides are looked up first, then the operation is
    // checked against the state of the sender's link, and at the end the other side is told,
    // unless that would reveal a block.
    held_account_route("POST", "/v1/friends", [this](const StandinRequest& request, StandinAccount& me) {
        static const std::vector<std::string> ops = {"add",    "accept", "decline", "cancel",
                                                     "remove", "block",  "unblock"};
        const Value body = request.json();
        const std::string op = body.find("op").as_string();
        const std::string name = body.find("code_name").as_string();
        if (std::find(ops.begin(), ops.end(), op) == ops.end())
            return StandinAnswer::error(400, "That is no friends operation.", "bad_op");
        Social& mine = friends_of(me.aid);
        StandinAccount* other = account_named(name);
        std::string said;
        // The sender's own name comes in here too, so that an account is never linked to itself.
        if (!other || other->aid == me.aid) {
            // The tests' entries that name no account change on this side only.
            FriendLink* loose = loose_named(mine.friends, name);
            if (!loose) {
                if (op == "add" && other) return StandinAnswer::error(400, "That is you.", "bad_request");
                return op == "add" ? no_player(name) : not_on_list(name);
            }
            // Accepting and blocking set the state, and adding an entry that is there already
            // leaves it alone. The other words remove it, compared by address, so a second entry
            // of the same name stays.
            if (op == "accept") loose->state = friends_now;
            else if (op == "block") loose->state = blocked;
            else if (op != "add")
                std::erase_if(mine.friends, [loose](const FriendLink& l) { return &l == loose; });
        } else {
            // This may add an entry to social_ while mine still refers to another one, so social_
            // must be a container whose references survive an insertion.
            Social& theirs = friends_of(other->aid);
            FriendLink* my_link = link_to(mine.friends, other->aid);
            FriendLink* their_link = link_to(theirs.friends, me.aid);
            // 255 stands for no link. It equals none of the four states, so the comparisons below
            // need no separate test for null.
            const uint8_t state = my_link ? my_link->state : 255;
            // While this is true the other side's link must stay as it is: changing it would lift
            // a block that only its owner may lift.
            const bool they_block = their_link && their_link->state == blocked;
            bool tell = true;
            // Adding somebody whose request is waiting is the same as accepting it. If his own
            // link is missing, it is made again so that both lists agree.
            if (op == "add" && state == asks) {
                my_link->state = friends_now;
                if (their_link) their_link->state = friends_now;
                else theirs.friends.push_back({me.aid, friends_now, {}});
                said = other->cn + " is your friend now.";
            } else if (op == "add") {
                if (state == friends_now)
                    return StandinAnswer::error(409, other->cn + " is your friend already.", "already");
                if (state == asked)
                    return StandinAnswer::error(409, "You asked " + other->cn + " already.", "already");
                if (state == blocked)
                    return StandinAnswer::error(409, "You block " + other->cn + ": unblock them first.",
                                                "blocked");
                // The bound covers the whole list, with requests, blocked soldiers and entries
                // without an account.
                if (mine.friends.size() >= friends_most)
                    return StandinAnswer::error(
                        409, eng::format("Your list holds %zu soldiers at most.", friends_most), "list_full");
                const size_t waiting = size_t(std::count_if(
                    theirs.friends.begin(), theirs.friends.end(),
                    [](const FriendLink& l) { return l.state == asks; }));
                // The limits are not applied when the other side blocks the asker. Nothing would
                // be added to that list, and a refusal would be a different answer from the usual
                // one.
                if (!they_block && (waiting >= requests_most ||
                                    theirs.friends.size() >= friends_most))
                    return StandinAnswer::error(
                        409, other->cn + " has too many requests waiting: try again later.", "list_full");
                // my_link was null to get here, and it is not used after this, as growing the list
                // could move its elements.
                mine.friends.push_back({other->aid, asked, {}});
                // One who blocks the asker is not told; the asker's side reads
                // as any unanswered request.
                if (!they_block) theirs.friends.push_back({me.aid, asks, {}});
                tell = !they_block;
                said = "Friend request sent.";
            } else if (op == "block") {
                // Blocking somebody already on the list only changes his link, so a full list
                // stops it only when a new link is needed.
                if (!my_link && mine.friends.size() >= friends_most)
                    return StandinAnswer::error(
                        409, eng::format("Your list holds %zu soldiers at most.", friends_most), "list_full");
                if (my_link) my_link->state = blocked;
                else mine.friends.push_back({other->aid, blocked, {}});
                // Worked out before the drop below, which removes the link that their_link points
                // to. Somebody who had no link to the sender is not told.
                tell = their_link != nullptr && !they_block;
                // The sender disappears from the other list, unless that side blocks him as well.
                // Two blocks stand apart, and lifting one leaves the other.
                if (!they_block) drop_link(theirs.friends, me.aid);
            } else {
                // accept, decline, cancel, remove, unblock: each needs its state.
                const uint8_t needs = op == "accept" || op == "decline" ? asks
                                      : op == "cancel"                   ? asked
                                      : op == "remove"                   ? friends_now
                                                                         : blocked;
                // Having no link at all also fails here, as 255 is none of the needed states.
                // Accepting a request that was cancelled meanwhile therefore gets the same 404 as
                // a stranger's name.
                if (state != needs) return not_on_list(other->cn);
                if (op == "accept") {
                    my_link->state = friends_now;
                    // A missing link is made, so that the friendship is on both lists; a blocking
                    // one is left alone.
                    if (their_link && !they_block) their_link->state = friends_now;
                    else if (!their_link) theirs.friends.push_back({me.aid, friends_now, {}});
                } else {
                    drop_link(mine.friends, other->aid);
                    // Declining, cancelling and removing clear both lists. Unblocking clears only
                    // the sender's own, and the other side hears nothing of it.
                    if (op != "unblock" && !they_block) drop_link(theirs.friends, me.aid);
                    tell = op != "unblock" && !they_block;
                }
            }
            // The event carries no details, only that the list has changed. It goes out after both
            // lists are in their final state.
            if (tell) push_event(other->aid, "friends", Value(Kind::object));
        }
        Value doc = friends_document(me.aid);
        doc["ok"] = true;
        if (!said.empty()) doc["text"] = said;
        return StandinAnswer::json(200, doc);
    });
    // A friend online on a server can be joined there; the server's entry
    // comes from the list, else only its id and name are known.
    held_account_route("POST", "/v1/join-friend", [this](const StandinRequest& request, StandinAccount& me) {
        const std::string name = request.json().find("code_name").as_string();
        // Built the same way as the friends page, so joining goes by what the player was shown.
        // The entry pointer below leads into this value, which must live as long as the pointer is
        // used.
        const Value list = friends_document(me.aid);
        const Value* entry = nullptr;
        for (const Value& e : list.find("entries").items)
            if (eng::equals_nocase(e.find("name").as_string(), name)) entry = &e;
        if (!entry || entry->find("state").as_uint(0) != 0)
            return StandinAnswer::error(404, name + " is not your friend.", "not_friend");
        // The document has "server" only for a friend who is online on one, so a missing one reads
        // as 0.
        const uint64_t server = entry->find("server").as_uint(0);
        Value doc;
        // Answered with 200 and "ok" false, since the request itself was in order. A friend who is
        // online but on no server ends here too.
        if (!entry->find("online").as_bool(false) || server == 0) {
            doc["ok"] = false;
            doc["text"] = name + " is not playing now.";
            return StandinAnswer::json(200, doc);
        }
        Value listed;
        listed["id"] = server;
        if (const std::string& named = entry->find("server_name").as_string(); !named.empty())
            listed["name"] = named;
        for (const Value& s : servers_.items)
            if (s.find("id").as_uint(0) == server) listed = s;
        doc["ok"] = true;
        doc["server"] = std::move(listed);
        doc["friend"] = entry->find("name");
        doc["channel"] = entry->find("channel").as_uint(0);
        doc["room"] = entry->find("room").as_uint(0);
        return StandinAnswer::json(200, doc);
    });
    held_account_route("POST", "/v1/invite", [this](const StandinRequest& request, StandinAccount& me) {
        const Value body = request.json();
        const std::string name = body.find("code_name").as_string();
        const Value list = friends_document(me.aid);
        // Stays false for a name not on the list, so a stranger, a pending request and an offline
        // friend all get the same answer.
        bool reachable = false;
        for (const Value& e : list.find("entries").items)
            if (eng::equals_nocase(e.find("name").as_string(), name))
                reachable = e.find("state").as_uint(0) == 0 && e.find("online").as_bool(false);
        // An entry of the tests' document without an account can be reachable and still give null
        // here. Nothing is queued then, but the reply says the invitation was sent.
        StandinAccount* to = reachable ? account_named(name) : nullptr;
        if (to) {
            // It reaches his program through its poll, as the server's list
            // entry he can switch to; only the newest from one inviter waits.
            const uint64_t server = body.find("server").as_uint(0);
            Value listed(Kind::object);
            listed["id"] = server;
            if (auto named = server_names_.find(server); named != server_names_.end())
                listed["name"] = named->second;
            for (const Value& entry : servers_.items)
                if (entry.find("id").as_uint(0) == server) listed = entry;
            Value data(Kind::object);
            // The end is a point in time on the service's clock, so the time the event waits for a
            // poll counts against the 60 seconds.
            data["until"] = unix_now() + room_invite_seconds;
            data["server"] = std::move(listed);
            data["from"] = me.cn;
            // Held to the ranges in which note_presence keeps a channel and a room, so 300 goes
            // out as 255.
            data["channel"] = std::min<uint64_t>(body.find("channel").as_uint(0), 255);
            data["room"] = std::min<uint64_t>(body.find("room").as_uint(0), 65535);
            // Must come before the push, or the new invitation would be removed with the old.
            // Invitations from other soldiers stay queued.
            std::erase_if(social_[to->aid].events, [&](const auto& e) {
                return e.second.find("kind").as_string() == "room_invite" &&
                       e.second.find("data").find("from").as_string() == me.cn;
            });
            push_event(to->aid, "room_invite", std::move(data));
        }
        Value doc;
        doc["ok"] = reachable;
        doc["text"] = reachable ? "Invitation sent to " + name + "." : name + " cannot be invited now.";
        return StandinAnswer::json(200, doc);
    });
    (void)account_route;
}

} // namespace tlntest
