// The central service's own staff tools: finding accounts, acting on them,
// editing them and resetting their passwords, the list of registered game
// servers, acting on a server and sending it a command. Each reply becomes
// one line of `staff_results` (a find with a single result excepted) and,
// for some, the account card or the server list. The service decides who
// may do what; the session sends what the staff member chose.
//
// Replies come from outside: texts are cleaned and bounded before they
// reach a result line or a server record.
#include <algorithm>

#include "client/session/session.h"
#include "game/service/json_read.h"

namespace tln {

namespace {

// A result line is one toast.
constexpr size_t result_text_max = 300;
// These bounds cut the names in a find's result line and the texts of each server record, so an
// oversized reply cannot put unbounded text into either.
constexpr size_t name_max = 24;
constexpr size_t host_max = 255;
constexpr size_t server_name_max = 48;
constexpr size_t reach_note_max = 160;

std::string text_of(const QuReply& reply, const char* member)
{
    return json_text(reply.json.find(member), result_text_max);
}

// The staff view of an account, in the card a game server would send.
proto::AccountCard account_card_of(const eng::json::Value& object)
{
    // Parsing goes through AccountRecord so that the card is filled from one typed reading of the
    // document. Some members change name on the way: label becomes ref, matches becomes games and
    // created becomes since.
    const AccountRecord record = AccountRecord::from_json(object);
    proto::AccountCard card;
    card.ref = record.label;
    card.code_name = record.code_name;
    card.clan = record.clan;
    card.role = record.global_role;
    card.xp = record.xp;
    card.sp = record.sp;
    card.kills = record.kills;
    card.deaths = record.deaths;
    card.wins = record.wins;
    card.losses = record.losses;
    card.games = record.matches;
    card.since = record.created;
    card.muted_until = record.muted_until;
    // The record's ban end is signed and the card's is not. A negative end becomes the largest
    // value, later than any real time: -1 gives UINT64_MAX, while 0 stays 0. A plain cast would
    // turn -2 into a different huge number.
    card.banned_until = record.banned_until < 0 ? UINT64_MAX : uint64_t(record.banned_until);
    card.ban_reason = record.ban_reason;
    card.online = record.online;
    card.weapons = record.weapons;
    card.forces = record.forces;
    card.items = record.items;
    return card;
}

// The results of a find: an array's elements, or an object's members.
std::vector<const eng::json::Value*> results_of(const eng::json::Value& results)
{
    // The pointers lead into the given document and hold only while it lives, so the caller must
    // finish with them before the reply goes away. Any other kind, such as a missing member, gives
    // an empty list. For an object the member keys are dropped and only the values kept.
    std::vector<const eng::json::Value*> out;
    if (results.kind == eng::json::Kind::array) {
        for (const eng::json::Value& item : results.items)
            out.push_back(&item);
    } else if (results.kind == eng::json::Kind::object) {
        for (const eng::json::MemberPtr& member : results.members)
            out.push_back(&member->second);
    }
    return out;
}

} // namespace

// [SECTION] Requests

void Session::global_staff_find(const std::string& query)
{
    eng::json::Value body(eng::json::Kind::object);
    body["q"] = query;
    qu_post("/v1/staff/find", body, [this](const QuReply& reply) { on_staff_find_reply(reply); });
}

void Session::global_staff_action(const std::string& account, proto::StaffOp op,
                                  uint32_t seconds, const std::string& reason, uint8_t role)
{
    eng::json::Value body(eng::json::Kind::object);
    body["account"] = account;
    // The op travels as its word, not its number. Seconds, reason and role are sent with every op,
    // whether or not it uses them.
    body["op"] = staff_op_name(uint8_t(op));
    body["seconds"] = seconds;
    body["reason"] = reason;
    body["role"] = role;
    qu_post("/v1/staff/action", body,
            [this](const QuReply& reply) { on_staff_account_reply(reply); });
}

void Session::global_staff_edit(const std::string& account, proto::AccountField field,
                                uint32_t value, const std::string& text)
{
    const std::string word = account_field_name(uint8_t(field));
    // A field without a word is dropped silently: no request goes out and no result line appears.
    // The number and the text are both sent, the text first passed through account_field_value()
    // for that field.
    if (word.empty()) return;
    eng::json::Value body(eng::json::Kind::object);
    body["account"] = account;
    body["field"] = word;
    body["value"] = value;
    body["text"] = account_field_value(uint8_t(field), text);
    qu_post("/v1/staff/edit", body,
            [this](const QuReply& reply) { on_staff_account_reply(reply); });
}

void Session::global_staff_reset_password(const std::string& account, const std::string& checked)
{
    eng::json::Value body(eng::json::Kind::object);
    body["account"] = account;
    body["checked"] = checked;
    qu_post("/v1/staff/password", body,
            [this](const QuReply& reply) { on_staff_password_reply(reply); });
}

void Session::global_staff_servers()
{
    // The answer replaces the whole list in on_staff_servers_reply(). Besides being asked for
    // directly, this runs again after each successful action on a server.
    quas.get(
        "/v1/staff/servers", [this](const QuReply& reply) { on_staff_servers_reply(reply); },
        quas_timeout);
}

void Session::global_staff_server(uint64_t server, const std::string& op,
                                  const std::string& reason, uint32_t tier)
{
    eng::json::Value body(eng::json::Kind::object);
    body["server"] = server;
    body["op"] = op;
    body["reason"] = reason;
    body["tier"] = tier;
    // The tier doubles as a switch: 0 sends "on" as false, and any other value, such as 2, sends
    // it as true. A caller whose op reads the switch must therefore pass its choice through the
    // tier.
    body["on"] = tier != 0;
    qu_post("/v1/staff/server", body,
            [this](const QuReply& reply) { on_staff_server_reply(reply); });
}

void Session::global_staff_command(uint64_t server, const std::string& cmd,
                                   const std::string& text, uint64_t account, uint16_t room)
{
    eng::json::Value body(eng::json::Kind::object);
    body["server"] = server;
    // Shares its path with global_staff_server() and is told apart by this fixed op. It has its
    // own reply handler, so a command does not fetch the server list again.
    body["op"] = "command";
    body["cmd"] = cmd;
    body["text"] = text;
    body["account"] = account;
    body["room"] = room;
    qu_post("/v1/staff/server", body,
            [this](const QuReply& reply) { on_staff_command_reply(reply); });
}

// [SECTION] Replies

void Session::on_staff_find_reply(const QuReply& reply)
{
    // A failed find adds its error and leaves the account card as it was; an empty result further
    // down clears the card instead.
    if (!reply.ok()) {
        staff_results.push_back({0, quas_error_text(reply)});
        return;
    }
    read_me_member(reply.json);
    const std::vector<const eng::json::Value*> results = results_of(reply.json.find("results"));
    if (results.empty()) {
        account_card.reset();
        staff_results.push_back({0, "No account by that name."});
        return;
    }
    // The first result fills the card even when several match. The list is known not to be empty
    // here, so front() is valid. A single match ends at the next line, with the card as the whole
    // answer.
    account_card = account_card_of(*results.front());
    if (results.size() == 1) return;
    std::string names;
    for (const eng::json::Value* result : results) {
        std::string name = json_text(result->find("code_name"), name_max);
        // The username stands in only when the code name is missing from the document; one that is
        // present but empty is kept as it is.
        if (!result->has("code_name")) name = json_text(result->find("username"), name_max);
        // However many match, the line stays one toast.
        if (names.size() + name.size() + 2 > result_text_max) break;
        // The 2 in the check above is room for this separator. With names of 24 characters, eleven
        // fit, making 284 characters, and the twelfth would pass 300 and ends the loop. The count
        // in the line still covers all the results, not only those named.
        if (!names.empty()) names += ", ";
        names += name;
    }
    staff_results.push_back(
        {1, std::to_string(results.size()) + " accounts start so: " + names});
}

void Session::on_staff_account_reply(const QuReply& reply)
{
    // Serves both actions and edits. A failure changes nothing but the result lines.
    if (!reply.ok()) {
        staff_results.push_back({0, quas_error_text(reply)});
        return;
    }
    read_me_member(reply.json);
    staff_results.push_back({1, text_of(reply, "text")});
    const eng::json::Value& card = reply.json.find("card");
    // The card is optional in a good reply; without one, the card already shown stays.
    if (card.kind == eng::json::Kind::object) account_card = account_card_of(card);
}

void Session::on_staff_password_reply(const QuReply& reply)
{
    if (!reply.ok()) {
        staff_results.push_back({0, quas_error_text(reply)});
        return;
    }
    read_me_member(reply.json);
    // The temporary password reaches the staff member through this line
    // only: it is never logged or kept elsewhere.
    staff_results.push_back({1, text_of(reply, "text") + " Temporary password: " +
                                    json_text(reply.json.find("temporary_password"), 64)});
}

void Session::on_staff_servers_reply(const QuReply& reply)
{
    if (!reply.ok()) {
        staff_results.push_back({0, quas_error_text(reply)});
        return;
    }
    read_me_member(reply.json);
    // Built aside and moved in whole at the end, so a failed reply keeps the old list and a good
    // one leaves no entries from it behind.
    std::vector<StaffServer> list;
    for (const eng::json::Value& item : json_read::elements(reply.json.find("servers"))) {
        StaffServer& entry = list.emplace_back();
        entry.id = json_read::u64(item.find("id"));
        entry.name = json_text(item.find("name"), server_name_max);
        entry.owner = json_text(item.find("owner"), name_max);
        // Host and port are joined into one text, such as "example:7000" for host "example" and
        // port 7000.
        entry.address = json_text(item.find("address"), host_max) + ":" +
                        std::to_string(json_read::u16(item.find("port")));
        entry.reach_note = json_text(item.find("reach_note"), reach_note_max);
        entry.tier = json_read::u8(item.find("tier"));
        entry.state = json_read::u8(item.find("state"));
        entry.players = json_read::u16(item.find("players"));
        entry.last_beat = json_read::u64(item.find("last_beat"));
        const eng::json::Value& reachable = item.find("reachable");
        // Tier 2, the value shop.cpp names tier_official, counts as reachable whatever the reply
        // says. For the other tiers the member must read as a number above zero, with 0.0 as the
        // fallback.
        entry.reachable = entry.tier == 2 ||
                          reachable.as_double(0.0) > 0.0;
    }
    staff_servers = std::move(list);
}

void Session::on_staff_server_reply(const QuReply& reply)
{
    if (!reply.ok()) {
        staff_results.push_back({0, quas_error_text(reply)});
        return;
    }
    read_me_member(reply.json);
    const std::string text = text_of(reply, "text");
    // "Done." stands in only when the reply has no text member at all.
    staff_results.push_back({1, reply.json.has("text") ? text : std::string("Done.")});
    // The action may have changed what the list shows, so it is fetched again. The request is
    // separate, so the old list stays until its reply arrives.
    global_staff_servers();
}

void Session::on_staff_command_reply(const QuReply& reply)
{
    if (!reply.ok()) {
        staff_results.push_back({0, quas_error_text(reply)});
        return;
    }
    read_me_member(reply.json);
    const std::string text = text_of(reply, "text");
    // Reports the service's reply to the request; nothing here waits for a result from the game
    // server itself.
    staff_results.push_back({1, reply.json.has("text") ? text : std::string("Sent.")});
}

} // namespace tln
