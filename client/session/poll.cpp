// The service poll: while signed in, the session tells the central service
// it is present, at a pace set by what the player does (chat, menus, a
// match), and takes back the events addressed to the player since the last
// cursor and the profile's current revision.
#include <algorithm>

#include "client/session/session.h"
#include "game/service/json_read.h"

namespace tln {

void Session::qu_poll(double time)
{
    // One poll at a time: while a reply is outstanding no other is sent, however long ago the last
    // one was.
    if (!signed_in || poll_pending) return;
    // The mode is capped at poll_match before it is used as an index, so a larger value cannot
    // read past the last interval. A last_poll of -1e9, set after a purchase, passes this test at
    // once.
    if (time - last_poll < poll_intervals[std::min<PollMode>(poll_mode, poll_match)]) return;
    // Counted from the sending, not from the reply, so a failed poll also waits a full interval
    // before it is repeated.
    last_poll = time;
    poll_pending = true;
    eng::json::Value body(eng::json::Kind::object);
    body["cursor"] = poll_cursor;
    if (poll_first) body["first"] = true;
    qu_post("/v1/poll", body, [this](const QuReply& reply) { on_poll_reply(reply); });
}

void Session::on_poll_reply(const QuReply& reply)
{
    // Cleared before any return below; otherwise one failed reply would stop polling for good.
    poll_pending = false;
    service_down = reply.service_failed();
    // On failure the cursor and poll_first stay as they were, so the next poll asks again from the
    // same place and no event is skipped.
    if (!reply.ok()) return;
    const eng::json::Value& doc = reply.json;
    poll_first = false;
    // A cursor that cannot be read as a number falls back to the present one.
    if (doc.has("cursor")) poll_cursor = doc.find("cursor").as_uint(poll_cursor);
    read_poll_intervals(doc.find("intervals"));
    take_service_clock(doc.find("now"));

    // However many events name a list, it is asked for once: a reply
    // cannot make the session send a request per event.
    batching_lists = true;
    for (const eng::json::Value& event : doc.find("events").items)
        on_service_event(event.find("kind").as_string(), event.find("data"), now);
    batching_lists = false;
    // The flag is already down here, so the requests go out directly. With three mail events and
    // one clan event in a reply, the mask holds two bits and two requests follow.
    if (batched_lists & list_mail) request_mail();
    if (batched_lists & list_clan) request_clan();
    if (batched_lists & list_friends) request_friends();
    batched_lists = 0;

    const uint32_t rev = json_read::u32(doc.find("rev"));
    // Only a higher revision counts. It is noted before the profile is requested, so the next poll
    // with the same number does not ask again.
    if (rev > profile_rev) {
        profile_rev = rev;
        raise_service_rev(rev);
        request_me();
    }
}

// During a reply's event loop this only marks the list, and on_poll_reply sends the requests
// afterwards; at other times it asks at once. Pass a single list: outside a batch, a value other
// than mail or clan alone asks for friends.
void Session::ask_list(uint8_t list)
{
    if (batching_lists) {
        batched_lists |= list;
    } else if (list == list_mail) {
        request_mail();
    } else if (list == list_clan) {
        request_clan();
    } else {
        request_friends();
    }
}

void Session::on_service_event(const std::string& kind, const eng::json::Value& data, double time)
{
    // Builds a chat line from an event and sends it the way of all chat. The target is left unset,
    // so a whisper of scope 4 meets the test in log_chat_line and its sender becomes the one /r
    // answers.
    auto line = [&](uint8_t scope, std::string clan_name) {
        proto::ChatLine chat;
        chat.scope = scope;
        chat.sender = json_text(data.find("from"), 16);
        chat.team = 2;
        chat.text = json_text(data.find("text"), 120);
        chat.clan = std::move(clan_name);
        chat.role = data.find("role").as_uint(0) != 0 ? 1 : 0;
        add_chat_line(chat, time);
    };
    if (kind == "mail") {
        ask_list(list_mail);
        notices.push_back({0, data.find("system").as_bool(false)
                                  ? std::string("Quillon left you a message: see your inbox.")
                                  : json_text(data.find("from"), 16) +
                                        " left you a message: see your inbox."});
    } else if (kind == "clan") {
        ask_list(list_clan);
    } else if (kind == "notice") {
        notices.push_back({uint8_t(json_read::unsigned_value(data.find("kind"), 0, 3)),
                           json_text(data.find("text"), 300)});
    } else if (kind == "whisper") {
        line(4, std::string());
    } else if (kind == "friends") {
        ask_list(list_friends);
    } else if (kind == "clan_chat") {
        line(6, clan ? clan->name : std::string());
    } else if (kind == "clan_invite") {
        queue_clan_invitation(ClanRef::from_json(data));
    } else if (kind == "room_invite") {
        // Invitations count only while the player accepts them, which is the value 1.
        if (accept_room_invites != 1) return;
        const eng::json::Value& until = data.find("until");
        // The expiry is on the service's clock, hence wall_time and not the session's time. A
        // missing one reads as 0 and so counts as long past.
        if (until.as_int(0) < wall_time()) return;
        ServerInvitation invitation;
        invitation.server = ServerEntry::from_json(data.find("server"));
        invitation.inviter = json_text(data.find("from"), 16);
        invitation.channel = json_read::u8(data.find("channel"));
        invitation.room = json_read::u16(data.find("room"));
        invitation.valid = true;
        // The server the player is on sends its own invitations.
        if (server_info && server_info->id == invitation.server.id) return;
        // There is one place for an invitation from another server, and the newest takes it.
        server_invitation = std::move(invitation);
    } else if (kind == "gift") {
        notices.push_back({1, json_text(data.find("from"), 16) + " sent you a gift: " +
                                  json_text(data.find("name"), 48) +
                                  ". It waits in your inventory's Gift tab."});
    }
}

} // namespace tln
