// The lenient readers of the central service's social, ID card, rewards
// state, reply and account documents over outside text: the input is the JSON document as
// the service sent it. Every reader must give a record whose cleaned texts
// are printable ASCII within their maxima, and a clan mark must come back
// whole from its own document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "eng/json.h"
#include "game/service/account_documents.h"
#include "game/service/json_read.h"
#include "game/service/rewards_state.h"
#include "game/service/social_documents.h"

namespace {

using namespace tln;

void clean(const std::string& text, size_t max)
{
    if (text.size() > max) std::abort();
    for (char c : text)
        if (uint8_t(c) < 32 || uint8_t(c) > 126) std::abort();
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) std::abort();
}

void mark(const ClanMark& m)
{
    if (m.background == 0 || m.layers.size() > clan_mark_max_layers) std::abort();
    if (!(ClanMark::from_json(ClanMark::to_json(m)) == m)) std::abort();
}

void read_all(const eng::json::Value& d)
{
    for (const FriendEntry& f : FriendList::from_json(d).entries) {
        clean(f.name, 16);
        clean(f.clan, 24);
        clean(f.where, 96);
        clean(f.server_name, 48);
    }
    for (const MailItem& m : Mailbox::from_json(d).items) {
        clean(m.from, 24);
        if (m.text.size() > mail_text_max) std::abort();
    }
    ClanRef invite;
    const proto::ClanState s = proto::ClanState::from_json(d, &invite);
    clean(s.name, 12);
    clean(s.notice, 80);
    clean(s.applied, 12);
    mark(s.mark);
    for (const ClanMember& m : s.members)
        clean(m.name, 16);
    for (const ClanLogLine& l : s.log)
        clean(l.text, 96);
    clean(invite.clan, 12);
    mark(invite.mark);
    for (const ClanSummary& c : ClanDirectory::from_json(d).clans) {
        clean(c.notice, 80);
        mark(c.mark);
    }
    const IdCard card = IdCard::from_json(d, "asked");
    clean(card.code_name, 16);
    clean(card.message, 60);
    clean(card.where, 96);
    mark(card.clan_mark);
    clean(OpenBoxReply::from_json(d, 1).text, 160);
    clean(PrizeReply::from_json(d, 2).text, 160);
    clean(ServiceReply::from_json(d, 6, 0xFFFF).text, 160);
    const AccountRecord a = AccountRecord::from_json(d);
    if (a.label.empty() || a.label[0] != '#' || a.banned_until < -1) std::abort();
    for (const EventView& e : RewardsState::from_json(d).events) {
        clean(e.name, 40);
        clean(e.banner, 160);
    }
    mark(ClanMark::from_json(d));
    mark(ClanMark::from_json(d.find("mark")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eng::json::Value document;
    if (!eng::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), document))
        return 0;
    read_all(document);
    // The same readers over each element and member, which reach the
    // records inside the lists from short inputs.
    for (const eng::json::Value& item : document.items)
        read_all(item);
    for (const auto& member : document.members)
        read_all(member->second);
    return 0;
}
