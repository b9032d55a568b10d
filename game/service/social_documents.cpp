/*
 * Reads the service's social documents into the client's records and writes clan marks back to
 * JSON. The public from_json functions take a whole document and pass each array with one of the
 * element readers above to read_array. Clan marks are read by ClanMark::from_json wherever they
 * occur, so their defaults are decided in one place. ClanState::from_json is the one reader that
 * branches: it returns early for a player outside a clan.
 */
#include "game/service/social_documents.h"

#include "game/service/json_read.h"

namespace tln {

using eng::json::Kind;
using eng::json::Value;
namespace jr = json_read;

namespace {

// Every member of a value that is not an object counts as missing, which
// find() already gives (null_value).
const Value& at(const Value& object, const char* key)
{
    return object.find(key);
}

FriendEntry friend_from_json(const Value& v)
{
    FriendEntry f;
    // The length limits given to json_text here and below repeat the numbers noted beside the
    // fields in the header; keep the two in step.
    f.name = json_text(at(v, "name"), 16);
    // No check against the four known states is made here, so users of the field need a branch for
    // other numbers.
    f.state = jr::u8(at(v, "state"));
    f.online = jr::flag(at(v, "online"));
    f.xp = jr::u32(at(v, "xp"));
    f.clan = json_text(at(v, "clan"), 24);
    f.where = json_text(at(v, "where"), 96);
    f.channel = jr::u8(at(v, "channel"));
    f.room = jr::u16(at(v, "room"));
    f.joinable = jr::flag(at(v, "joinable"));
    f.last_seen = jr::u64(at(v, "last_seen"));
    f.server = jr::u64(at(v, "server"));
    f.server_name = json_text(at(v, "server_name"), 48);
    return f;
}

MailItem mail_from_json(const Value& v)
{
    MailItem m;
    m.id = jr::u32(at(v, "id"));
    m.from = json_text(at(v, "from"), 24);
    m.time = jr::u64(at(v, "time"));
    m.text = jr::raw_text(at(v, "text"));
    // The size test matters because resize also grows: without it a 10-byte mail would be padded
    // with zero bytes to 600.
    if (m.text.size() > mail_text_max) m.text.resize(mail_text_max);
    m.read = jr::flag(at(v, "read"));
    m.saved = jr::flag(at(v, "saved"));
    m.system = jr::flag(at(v, "system"));
    m.expires = jr::u64(at(v, "expires"));
    return m;
}

ClanMember member_from_json(const Value& v)
{
    ClanMember m;
    m.name = json_text(at(v, "name"), 16);
    m.xp = jr::u32(at(v, "xp"));
    m.online = jr::flag(at(v, "online"));
    m.rank = jr::u8(at(v, "rank"));
    m.joined = jr::u64(at(v, "joined"));
    return m;
}

ClanApplicant applicant_from_json(const Value& v)
{
    ClanApplicant a;
    a.name = json_text(at(v, "name"), 16);
    a.xp = jr::u32(at(v, "xp"));
    a.time = jr::u64(at(v, "time"));
    a.online = jr::flag(at(v, "online"));
    return a;
}

ClanLogLine log_from_json(const Value& v)
{
    ClanLogLine l;
    l.time = jr::u64(at(v, "time"));
    l.text = json_text(at(v, "text"), 96);
    return l;
}

ClanSummary summary_from_json(const Value& v)
{
    ClanSummary c;
    c.name = json_text(at(v, "name"), 12);
    c.owner = json_text(at(v, "owner"), 16);
    c.founded = json_text(at(v, "founded"), 16);
    c.notice = json_text(at(v, "notice"), 80);
    // A count here and in ClanRef, while the clan state document uses the same key for an array of
    // member records.
    c.members = jr::u16(at(v, "members"));
    c.online = jr::u16(at(v, "online"));
    c.open = jr::flag(at(v, "open"));
    c.mark = ClanMark::from_json(at(v, "mark"));
    c.wins = jr::u32(at(v, "wins"));
    c.losses = jr::u32(at(v, "losses"));
    c.draws = jr::u32(at(v, "draws"));
    c.points = jr::u32(at(v, "points"));
    c.rank = jr::u16(at(v, "rank"));
    return c;
}

} // namespace

// Serves as the initial mark of ClanRef, ClanSummary and ClanState, and as the result for a mark
// that is not an object.
ClanMark document_clan_mark()
{
    ClanMark m;
    m.background = 1;
    m.frame = 0;
    m.symbol = 1;
    return m;
}

Value ClanMark::to_json(const ClanMark& mark)
{
    Value v(Kind::object);
    v["background"] = Value(int(mark.background));
    v["frame"] = Value(int(mark.frame));
    v["symbol"] = Value(int(mark.symbol));
    // The layers travel as hex text, which from_json hands back to layers_from_hex.
    v["emblem"] = Value(mark.layers_to_hex());
    return v;
}

ClanMark ClanMark::from_json(const Value& value)
{
    ClanMark m = document_clan_mark();
    if (value.kind != Kind::object) return m;
    // These fallbacks 1, 0 and 1 repeat document_clan_mark. If they drifted apart, a mark object
    // lacking a member would look different from a mark that is missing altogether.
    m.background = jr::u8(at(value, "background"), 1);
    m.frame = jr::u8(at(value, "frame"), 0);
    m.symbol = jr::u8(at(value, "symbol"), 1);
    m.layers_from_hex(jr::raw_text(at(value, "emblem")));
    // Runs last so that it sees every field, the emblem layers included. The early return above
    // skips it.
    m.normalise();
    return m;
}

FriendList FriendList::from_json(const Value& document)
{
    FriendList list;
    list.entries = jr::read_array<FriendEntry>(document, "entries", friend_from_json);
    return list;
}

Mailbox Mailbox::from_json(const Value& document)
{
    Mailbox box;
    box.items = jr::read_array<MailItem>(document, "items", mail_from_json);
    box.now = jr::u64(at(document, "now"));
    // The fallbacks 50 and 30 equal the defaults in Mailbox, so a document without limits agrees
    // with a Mailbox that was never read.
    box.saved_max = jr::u16(at(document, "saved_max"), 50);
    box.unsaved_max = jr::u16(at(document, "unsaved_max"), 30);
    return box;
}

ClanRef ClanRef::from_json(const Value& object)
{
    ClanRef r;
    r.clan = json_text(at(object, "clan"), 12);
    r.from = json_text(at(object, "from"), 16);
    r.mark = ClanMark::from_json(at(object, "mark"));
    r.members = jr::u16(at(object, "members"));
    return r;
}

ClanDirectory ClanDirectory::from_json(const Value& document)
{
    ClanDirectory d;
    d.clans = jr::read_array<ClanSummary>(document, "clans", summary_from_json);
    return d;
}

} // namespace tln

namespace tln::proto {

ClanState ClanState::from_json(const eng::json::Value& document, ClanRef* invitation)
{
    ClanState s;
    s.member = jr::flag(at(document, "member"));
    // Read before the branch, since an application concerns a player who has no clan yet.
    s.applied = json_text(at(document, "applied"), 12);
    if (!s.member) {
        const Value& invite = at(document, "invite");
        // The caller's ClanRef is written only when the player is no member and "invite" is an
        // object. Otherwise it keeps its old content, so a caller that reuses one cannot tell from
        // it alone whether an invitation came.
        if (invitation && invite.kind == Kind::object) *invitation = ClanRef::from_json(invite);
        return s;
    }
    s.name = json_text(at(document, "name"), 12);
    s.master = json_text(at(document, "master"), 16);
    s.notice = json_text(at(document, "notice"), 80);
    s.founded = json_text(at(document, "founded"), 16);
    s.mark = ClanMark::from_json(at(document, "mark"));
    s.members = jr::read_array<ClanMember>(document, "members", member_from_json);
    s.my_rank = jr::u8(at(document, "my_rank"));
    s.applicants = jr::read_array<ClanApplicant>(document, "applicants", applicant_from_json);
    s.log = jr::read_array<ClanLogLine>(document, "log", log_from_json);
    s.open = jr::flag(at(document, "open"));
    s.wins = jr::u32(at(document, "wins"));
    s.losses = jr::u32(at(document, "losses"));
    s.draws = jr::u32(at(document, "draws"));
    s.points = jr::u32(at(document, "points"));
    s.rank = jr::u16(at(document, "rank"));
    return s;
}

} // namespace tln::proto
