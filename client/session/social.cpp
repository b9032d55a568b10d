// The player's social requests: chat lines (whispers and clan chat go to the
// central service, every other scope to the game server), the friends list,
// the mailbox, writing mail, joining a friend where they play, inviting a
// soldier into the player's room, the clan with its invitations and the
// directory of clans, and soldiers' ID cards.
//
// Replies come from outside: every text taken from one is cleaned and
// bounded before it reaches a chat line, a notice or an invitation, and a
// failed reply leaves the lists as they were.
#include <algorithm>

#include "client/session/session.h"
#include "eng/text.h"
#include "game/proto/lobby.h"
#include "game/service/account_documents.h"
#include "game/service/json_read.h"

namespace tln {

namespace {

constexpr size_t name_max = 16;
// A notice is one toast: the service's sentences fit many times over.
constexpr size_t notice_text_max = 300;
constexpr const char* cannot_join_text = "That friend cannot be joined now.";

bool said_ok(const QuReply& reply)
{
    return reply.json.find("ok").as_bool(false);
}

std::string reply_text(const QuReply& reply)
{
    return json_text(reply.json.find("text"), notice_text_max);
}

// An operation past the service's words sends none rather than a wrong one.
template <size_t count>
std::string op_word(uint8_t op, const char* (*name)(uint8_t))
{
    return op < count ? std::string(name(op)) : std::string();
}

eng::json::Value clan_body(const char* op)
{
    eng::json::Value body(eng::json::Kind::object);
    body["op"] = op;
    return body;
}

} // namespace

// [SECTION] Chat

void Session::chat(proto::ChatScope scope, const std::string& text, const std::string& to)
{
    if (scope == proto::ChatScope::whisper) {
        eng::json::Value body(eng::json::Kind::object);
        body["to"] = to;
        body["text"] = text;
        qu_post("/v1/whisper", body,
                [this, to, text](const QuReply& reply) { on_whisper_reply(reply, to, text); });
        return;
    }
    if (scope == proto::ChatScope::clan) {
        eng::json::Value body(eng::json::Kind::object);
        body["op"] = "chat";
        body["text"] = text;
        qu_post("/v1/clan", body, [this](const QuReply& reply) {
            std::string shown;
            if (!reply.ok())
                shown = quas_error_text(reply);
            else if (!said_ok(reply))
                shown = reply_text(reply);
            if (!shown.empty()) notices.push_back({2, std::move(shown)});
        });
        // The line comes back with the clan's others on the next poll: bring
        // that poll to about half a second from now.
        last_poll = now - poll_intervals[std::min<PollMode>(poll_mode, poll_match)] + 0.5;
        return;
    }
    proto::Chat line;
    line.scope = uint8_t(scope);
    line.target = to;
    line.text = text;
    send(proto::encode_chat(line));
}

void Session::on_whisper_reply(const QuReply& reply, const std::string& to,
                               const std::string& text)
{
    uint8_t kind = 2;
    if (reply.ok() && said_ok(reply)) {
        proto::ChatLine echo;
        echo.scope = uint8_t(proto::ChatScope::whisper);
        echo.sender = code_name;
        echo.team = 2;
        echo.text = eng::clean_text(text, proto::chat_text_max);
        // The service may spell the name as it stores it.
        const eng::json::Value& named = reply.json.find("to");
        echo.target = named.kind == eng::json::Kind::string ? json_text(named, name_max)
                                                             : std::string();
        if (echo.target.empty()) echo.target = eng::clean_text(to, name_max);
        add_chat_line(echo, now);
        kind = 0;
    }
    const std::string shown = reply.ok() ? reply_text(reply) : quas_error_text(reply);
    if (!shown.empty()) notices.push_back({kind, shown});
}

// [SECTION] Friends and mail

void Session::friend_action(proto::FriendOp op, const std::string& name)
{
    eng::json::Value body(eng::json::Kind::object);
    body["op"] = op_word<7>(uint8_t(op), friend_op_name);
    body["code_name"] = name;
    qu_post("/v1/friends", body, list_action_reply([this](const eng::json::Value& document) {
                friends = FriendList::from_json(document);
            }));
}

void Session::mail_action(proto::MailOp op, uint32_t id)
{
    eng::json::Value body(eng::json::Kind::object);
    body["op"] = op_word<7>(uint8_t(op), mail_op_name);
    body["id"] = id;
    qu_post("/v1/mail", body, list_action_reply([this](const eng::json::Value& document) {
                mail = Mailbox::from_json(document);
            }));
}

void Session::send_mail(const std::string& to, const std::string& text)
{
    eng::json::Value body(eng::json::Kind::object);
    body["to"] = to;
    body["text"] = text;
    qu_post("/v1/mail/send", body, [this](const QuReply& reply) { notice_of_reply(reply); });
}

QuasClient::Callback
Session::list_action_reply(std::function<void(const eng::json::Value&)> replace)
{
    // A good reply is the whole list as it now stands; a failed one leaves
    // the list as it was.
    return [this, replace = std::move(replace)](const QuReply& reply) {
        if (reply.ok()) replace(reply.json);
        notice_of_reply(reply);
    };
}

void Session::notice_of_reply(const QuReply& reply)
{
    if (!reply.ok()) {
        notices.push_back({2, quas_error_text(reply)});
        return;
    }
    std::string shown = reply_text(reply);
    if (!shown.empty()) notices.push_back({uint8_t(said_ok(reply) ? 1 : 2), std::move(shown)});
}

// [SECTION] Joining a friend and room invitations

void Session::join_friend(const std::string& name)
{
    eng::json::Value body(eng::json::Kind::object);
    body["code_name"] = name;
    qu_post("/v1/join-friend", body, [this](const QuReply& reply) { on_join_friend_reply(reply); });
}

void Session::on_join_friend_reply(const QuReply& reply)
{
    if (!reply.ok()) {
        notices.push_back({2, quas_error_text(reply)});
        return;
    }
    const eng::json::Value& doc = reply.json;
    if (!said_ok(reply)) {
        const eng::json::Value& text = doc.find("text");
        std::string shown = text.kind == eng::json::Kind::string
                                ? json_text(text, notice_text_max)
                                : std::string(cannot_join_text);
        if (!shown.empty()) notices.push_back({2, std::move(shown)});
        return;
    }
    ServerInvitation invitation;
    invitation.server = ServerEntry::from_json(doc.find("server"));
    invitation.inviter = json_text(doc.find("friend"), name_max);
    invitation.channel = json_read::u8(doc.find("channel"));
    invitation.room = json_read::u16(doc.find("room"));
    invitation.valid = true;
    invitation.invited = false;
    if (state == joined && server_info && server_info->id == invitation.server.id) {
        if (invitation.channel != 0 && invitation.channel != channel)
            enter_channel(invitation.channel);
        if (invitation.room != 0) join_room(invitation.room, std::string(), 0);
        return;
    }
    server_invitation = std::move(invitation);
}

void Session::room_invite(const std::string& name)
{
    const FriendEntry* elsewhere = nullptr;
    if (friends && server_info && room) {
        for (const FriendEntry& entry : friends->entries)
            if (entry.state == 0 && entry.name == name && entry.online && entry.server != 0 &&
                entry.server != server_info->id) {
                elsewhere = &entry;
                break;
            }
    }
    if (!elsewhere) {
        // The game server reaches the soldiers on it, and says itself who
        // cannot be invited.
        send(proto::encode_room_invite(name));
        return;
    }
    eng::json::Value body(eng::json::Kind::object);
    body["code_name"] = name;
    body["server"] = server_info->id;
    body["room"] = room->room;
    body["channel"] = channel;
    body["title"] = room->settings.name;
    body["mode"] = room->settings.mode;
    body["map"] = room->settings.map;
    body["players"] = uint64_t(room->seats.size());
    body["max_players"] = room->settings.max_players;
    qu_post("/v1/invite", body, [this](const QuReply& reply) { notice_of_reply(reply); });
}

// [SECTION] Clans

void Session::clan_post(const eng::json::Value& body)
{
    qu_post("/v1/clan", body, [this](const QuReply& reply) { on_clan_reply(reply); });
}

void Session::clan_create(const std::string& name, const std::string& text, const ClanMark& mark)
{
    eng::json::Value body = clan_body("create");
    body["name"] = name;
    body["text"] = text;
    body["mark"] = ClanMark::to_json(mark);
    clan_post(body);
}

void Session::clan_mark(const ClanMark& mark)
{
    eng::json::Value body = clan_body("mark");
    body["mark"] = ClanMark::to_json(mark);
    clan_post(body);
}

void Session::clan_leave()
{
    clan_post(clan_body("leave"));
}

void Session::clan_invite(const std::string& name)
{
    eng::json::Value body = clan_body("invite");
    body["code_name"] = name;
    clan_post(body);
}

void Session::clan_answer(const std::string& clan_name, bool accept)
{
    std::erase_if(clan_invitations, [&](const ClanRef& old) { return old.clan == clan_name; });
    eng::json::Value body = clan_body("answer");
    body["clan"] = clan_name;
    body["accept"] = accept;
    clan_post(body);
}

void Session::clan_kick(const std::string& name)
{
    eng::json::Value body = clan_body("kick");
    body["code_name"] = name;
    clan_post(body);
}

void Session::clan_action(uint8_t op, const std::string& name, const std::string& text)
{
    eng::json::Value body(eng::json::Kind::object);
    body["op"] = op_word<10>(op, clan_op_name);
    body["code_name"] = name;
    body["text"] = text;
    clan_post(body);
}

void Session::browse_clans()
{
    quas.get(
        "/v1/clans",
        [this](const QuReply& reply) {
            if (reply.ok()) clan_directory = ClanDirectory::from_json(reply.json);
        },
        quas_timeout);
}

void Session::apply_clan_document(const eng::json::Value& document)
{
    if (document.kind != eng::json::Kind::object) return;
    ClanRef invitation;
    proto::ClanState read = proto::ClanState::from_json(document, &invitation);
    if (read.member) clan_invitations.clear();
    if (!invitation.clan.empty()) queue_clan_invitation(std::move(invitation));
    clan = std::move(read);
}

void Session::queue_clan_invitation(ClanRef invitation)
{
    std::erase_if(clan_invitations,
                  [&](const ClanRef& old) { return old.clan == invitation.clan; });
    clan_invitations.push_back(std::move(invitation));
}

void Session::on_clan_reply(const QuReply& reply)
{
    notice_of_reply(reply);
    if (!reply.ok()) return;
    apply_clan_document(reply.json.find("state"));
    read_me_member(reply.json);
    // Even a refusal may have moved SP or the clan tag.
    request_me();
}

// [SECTION] ID cards

void Session::request_id_card(const std::string& name)
{
    eng::json::Value body(eng::json::Kind::object);
    body["name"] = name;
    qu_post("/v1/idcard", body,
            [this, name](const QuReply& reply) { on_id_card_reply(reply, name); });
}

void Session::on_id_card_reply(const QuReply& reply, const std::string& asked)
{
    if (reply.ok()) read_me_member(reply.json);
    id_card = IdCard::from_json(reply.ok() ? reply.json : eng::json::null_value, asked);
}

void Session::set_card_message(const std::string& text)
{
    eng::json::Value body(eng::json::Kind::object);
    body["text"] = text;
    qu_post("/v1/card", body, [this](const QuReply& reply) { on_card_text_reply(reply); });
}

void Session::on_card_text_reply(const QuReply& reply)
{
    notice_of_reply(reply);
    if (!reply.ok()) return;
    read_me_member(reply.json);
    // The view shows the new line on the player's own card, whoever's card
    // it showed before.
    request_id_card(code_name);
}

} // namespace tln
