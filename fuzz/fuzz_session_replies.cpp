// The central service's documents the session reads itself: the server
// list's entries, the poll reply with its events, the whisper and
// join-friend replies, the clan, ID card, rewards, box and staff replies,
// and the shop's service, prize and shop replies, from JSON text. Whatever comes, entries keep their
// texts within bounds and the poll changes nothing it should not: its
// intervals stay in their ranges and it asks for each list at most once; a
// whisper's echo and a friend's invitation keep theirs.
#include <cstdint>
#include <cstdlib>

#include "client/session/session.h"
#include "eng/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eng::json::Value doc;
    if (!eng::json::parse(reinterpret_cast<const char*>(data), size, doc, nullptr, 64)) return 0;

    for (const eng::json::Value& element : doc.find("servers").items) {
        const tln::ServerEntry entry = tln::ServerEntry::from_json(element);
        if (entry.name.size() > 48 || entry.region.size() > 24 || entry.description.size() > 200 ||
            entry.owner.size() > 16 || entry.ping_ms != -1 || entry.online || entry.saved)
            abort();
    }

    // No service address: whatever the events ask for fails at once.
    tln::Session session;
    session.signed_in = true;
    tln::QuReply reply;
    reply.status = 200;
    reply.json = std::move(doc);
    session.on_poll_reply(reply);
    const double* p = session.poll_intervals;
    if (p[0] < 1 || p[0] > 60 || p[1] < 2 || p[1] > 120 || p[2] < 5 || p[2] > 300) abort();
    if (session.poll_first || session.poll_pending) abort();
    for (const tln::Session::Notice& notice : session.notices)
        if (notice.kind > 3 || notice.text.size() > 300 + 64) abort();
    if (session.lobby_chat.size() > tln::Session::chat_lines_max) abort();
    if (session.server_invitation && !session.server_invitation->valid) abort();

    // Not joined, so an accepted join-friend reply always waits as an
    // invitation; a whisper's echo is the one line it may add.
    tln::Session social;
    social.code_name = "Me";
    social.on_join_friend_reply(reply);
    if (social.server_invitation) {
        const tln::Session::ServerInvitation& inv = *social.server_invitation;
        if (!inv.valid || inv.inviter.size() > 16 || inv.server.name.size() > 48) abort();
    }
    social.on_whisper_reply(reply, "Pal", "hello");
    if (social.lobby_chat.size() > 1) abort();
    for (const tln::Session::ChatEntry& entry : social.lobby_chat)
        if (entry.line.text != "hello" || entry.line.target.empty() ||
            entry.line.target.size() > 16 || entry.line.scope != 4)
            abort();
    if (social.notices.size() > 2) abort();
    for (const tln::Session::Notice& notice : social.notices)
        if (notice.kind > 3 || notice.text.size() > 300) abort();

    // Each reply adds at most its own line or notice; the requests a good
    // reply makes fail at once here and add only theirs.
    tln::Session account;
    account.signed_in = true;
    account.code_name = "Me";
    account.clan_invitations.push_back({});
    // The document read whole, then its "state" as a clan reply: each may
    // queue its own invitation beside the one already waiting.
    account.apply_clan_document(reply.json);
    account.on_clan_reply(reply);
    if (account.clan_invitations.size() > 3) abort();
    for (const tln::ClanRef& invitation : account.clan_invitations)
        if (invitation.clan.size() > 12 || invitation.from.size() > 16) abort();
    account.on_id_card_reply(reply, "Asked");
    if (!account.id_card || account.id_card->code_name.empty() ||
        account.id_card->code_name.size() > 16)
        abort();
    account.on_card_text_reply(reply);
    account.on_rewards_reply(reply);
    account.on_claim_reply(reply);
    account.on_box_reply(reply, 3);
    if (!account.box_result || account.box_result->box != 3 ||
        account.box_result->text.size() > 160)
        abort();
    if (account.notices.size() > 3) abort();
    for (const tln::Session::Notice& notice : account.notices)
        if (notice.kind > 3 || notice.text.size() > 300) abort();

    account.on_staff_rewards_reply(reply, true);
    account.on_staff_find_reply(reply);
    account.on_staff_account_reply(reply);
    account.on_staff_password_reply(reply);
    account.on_staff_servers_reply(reply);
    account.on_staff_server_reply(reply);
    account.on_staff_command_reply(reply);
    if (account.staff_results.size() > 8) abort();
    for (const tln::proto::StaffResult& result : account.staff_results)
        if (result.result > 1 || result.text.size() > 400) abort();
    if (account.staff_servers)
        for (const tln::Session::StaffServer& server : *account.staff_servers)
            if (server.name.size() > 48 || server.owner.size() > 24 ||
                server.address.size() > 255 + 6 || server.reach_note.size() > 160 ||
                (server.tier == 2 && !server.reachable))
                abort();

    // The shop: one result or prize a reply, texts within bounds, and a
    // service shop that keeps the shop's own limits.
    tln::Session shop;
    shop.on_service_reply(reply, tln::proto::RequestOp::repair);
    shop.on_prize_reply(reply, 1500);
    shop.on_qu_shop_reply(reply);
    if (shop.service_results.size() != 1 || shop.service_results[0].op != 6 ||
        shop.service_results[0].text.size() > 160)
        abort();
    if (shop.capsule_results.size() != 1 || shop.capsule_results[0].id != 1500 ||
        shop.capsule_results[0].text.size() > 160)
        abort();
    if (shop.service_shop)
        if (shop.service_shop->capsules.size() > tln::shop_capsules_max ||
            shop.service_shop->bags.size() > tln::shop_capsules_max ||
            shop.service_shop->marquee.size() > tln::shop_marquee_max)
            abort();
    return 0;
}
