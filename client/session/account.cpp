// The account at the central service: its status, signing in, creating an
// account, resuming a remembered sign-in, the profile document, signing
// out, the password, the code name and the social settings; and the one
// posting routine whose replies end the sign-in when the service says it
// ran out.
//
// Every callback runs on the main thread inside update (QuasClient::poll),
// or at once when the service address is not set.
#include <algorithm>
#include <ctime>

#include "client/session/session.h"
#include "eng/text.h"
#include "game/proto/lobby.h"
#include "game/service/json_read.h"
#include "game/service/tickets.h"

namespace tln {

namespace {

constexpr const char* ran_out_text = "Your sign-in has run out: sign in again.";

} // namespace

// [SECTION] Status

void Session::set_service(const std::string& base_address, const std::string& file)
{
    quas.set_base(base_address);
    // With an empty path qu_resume returns false and sends nothing.
    token_file = file;
}

void Session::qu_status()
{
    quas.get(
        "/v1/status",
        [this](const QuReply& reply) {
            // A failed reply counts too: status_known says that an answer came, service_down
            // whether it was a bad one.
            status_known = true;
            service_down = !reply.ok();
            if (reply.ok()) read_status(reply.json);
        },
        quas_timeout);
}

// The result concerns the ticket keys alone: it is false for a remote service even when every
// other member was read.
bool Session::read_status(const eng::json::Value& document)
{
    status_known = true;
    service_down = false;
    registration_open = document.find("registration_open").as_bool(true);
    min_build = json_read::u32(document.find("min_build"));
    forgot_password = document.find("forgot_password").as_string();
    news = document.find("news").as_string();
    take_service_clock(document.find("time"));
    read_poll_intervals(document.find("poll_intervals"));
    // Only a service on this machine may hand over the keys tickets are
    // checked with; a remote one's keys are built in.
    if (!is_local_address(quas.base())) return false;
    return ticket_keys_from_config(quas.base(), document.find("keys"));
}

void Session::read_poll_intervals(const eng::json::Value& intervals)
{
    // Anything but an object keeps the earlier intervals. Within an object a missing member takes
    // its default and a number is held to its range: a chat interval of 0.2 becomes 1, one of 500
    // becomes 60.
    if (intervals.kind != eng::json::Kind::object) return;
    poll_intervals[poll_chat] = std::clamp(intervals.find("chat").as_double(3.0), 1.0, 60.0);
    poll_intervals[poll_menu] = std::clamp(intervals.find("menu").as_double(6.0), 2.0, 120.0);
    poll_intervals[poll_match] = std::clamp(intervals.find("match").as_double(15.0), 5.0, 300.0);
}

// [SECTION] Posting

void Session::qu_post(const std::string& path, const eng::json::Value& document,
                      QuasClient::Callback callback, double timeout)
{
    quas.post(
        path, document,
        [this, callback = std::move(callback)](const QuReply& reply) {
            // The sign-in ends before the caller's callback runs, so the callback already sees
            // signed_in false and has the last word on account_message.
            if (reply.code == "signed_out") sign_in_ran_out();
            if (callback) callback(reply);
        },
        timeout);
}

void Session::sign_in_ran_out()
{
    // Several requests under way can each come back with the same refusal; the first one clears
    // signed_in and the rest stop here, so the event is raised once.
    if (!signed_in) return;
    quas.token.clear();
    remove_file(token_file);
    signed_in = false;
    account_message = ran_out_text;
    signed_out_event = true;
    // The player did not ask for this end, so the server is left as well and link_lost is raised
    // with the reason; sign_out sets no such flag itself.
    if (state != none) {
        leave_server("signed out");
        link_lost_reason = "signed out";
        link_lost = true;
    }
}

// [SECTION] Signing in and resuming

void Session::qu_sign_in(const std::string& name, const std::string& password, bool create,
                         bool remember)
{
    // The flag is shared with qu_resume, so a second attempt is dropped while either kind of
    // sign-in waits for its reply.
    if (sign_in_pending) return;
    sign_in_pending = true;
    account_message.clear();
    eng::json::Value body(eng::json::Kind::object);
    // Spaces around the name are cut off; the password goes out exactly as typed.
    body["username"] = std::string(eng::trim(name));
    body["password"] = password;
    body["platform"] = "linux";
    qu_post(
        create ? "/v1/account/create" : "/v1/session", body,
        [this, remember](const QuReply& reply) {
            sign_in_pending = false;
            service_down = reply.service_failed();
            // A good reply without a token is no sign-in. It takes the failure path with a fixed
            // text, since the reply carries no error to describe.
            if (reply.ok() && !reply.json.find("token").as_string().empty()) {
                signed_in_from(reply.json, remember);
            } else {
                account_message = reply.ok() ? std::string("Quillon refused that.")
                                             : quas_error_text(reply);
                account_failed_event = true;
            }
        },
        quas_sign_in_timeout);
}

void Session::signed_in_from(const eng::json::Value& document, bool remember)
{
    quas.token = document.find("token").as_string();
    signed_in = true;
    username = document.find("username").as_string();
    must_change_password = document.find("must_change").as_bool(false);
    // Starting from zero lets the new account's first profile in. Had read_rev stayed at 40 from
    // the account before, read_me would drop a profile of revision 7.
    profile_rev = read_rev = 0;
    read_me_member(document);
    // Without "remember" a token kept from an earlier sign-in is deleted too, so the next start
    // cannot resume that one.
    if (remember)
        save_private_file(token_file, quas.token.data(), quas.token.size());
    else
        remove_file(token_file);
    after_sign_in();
}

// Signing in and resuming both end here. signed_in must already be true, because the three
// requests return at once without it. The lists are emptied first so that nothing of a former
// account shows while the replies are on their way.
void Session::after_sign_in()
{
    poll_cursor = 0;
    poll_first = true;
    // Further back than the longest interval read_poll_intervals allows, 300, so the first poll
    // need not wait one out.
    last_poll = -1000.0;
    signed_in_event = true;
    friends.reset();
    mail.reset();
    clan.reset();
    rewards.reset();
    request_friends();
    request_mail();
    request_clan();
}

// True means only that the request went out. The reply decides: signed_in_event follows if the
// token is accepted, and if not the token is cleared without account_failed_event.
bool Session::qu_resume()
{
    // One sign-in at a time: a second one's reply would clear or replace
    // the token the first one is using.
    if (sign_in_pending || token_file.empty()) return false;
    const std::string token(eng::trim(load_small_file(token_file)));
    if (token.empty()) return false;
    // Set before the request, which is made under this token; a failed reply clears it again.
    quas.token = token;
    sign_in_pending = true;
    quas.get(
        "/v1/me",
        [this](const QuReply& reply) {
            sign_in_pending = false;
            if (!reply.ok()) {
                service_down = reply.service_failed();
                // Only a refusal of the token forgets it: a service that is
                // down may take it again later.
                if (!reply.service_failed()) remove_file(token_file);
                quas.token.clear();
                return;
            }
            service_down = false;
            signed_in = true;
            profile_rev = read_rev = 0;
            read_me(reply.json);
            after_sign_in();
        },
        quas_timeout);
    return true;
}

// [SECTION] The profile document

void Session::read_me(const eng::json::Value& document)
{
    if (document.kind != eng::json::Kind::object) return;
    const uint64_t id = document.find("id").as_uint(0);
    // A document without an account number is not taken as a profile and changes nothing.
    if (id == 0) return;
    // Replies to requests sent together can come back in any order: a
    // profile older than the one already read would put back an old SP.
    const uint32_t rev = json_read::u32(document.find("rev"));
    // If revision 14 has been read and the reply with 12 arrives late, 12 is dropped. An equal
    // revision is read again, and revision 0 is never dropped.
    if (rev != 0 && rev < read_rev) return;
    read_rev = rev;
    account_id = id;
    // From here to the coins a missing member puts its field back to a default. The settings
    // further down are read only when present, so a shorter document leaves them as they are.
    code_name = document.find("code_name").as_string();
    free_rename = document.find("free_rename").as_bool(false);
    global_role = json_read::u8(document.find("global_role"));
    xp = json_read::u32(document.find("xp"));
    sp = json_read::u32(document.find("sp"));
    coins = json_read::u32(document.find("coins"));
    if (document.has("must_change"))
        must_change_password = document.find("must_change").as_bool(must_change_password);
    if (document.has("presence")) presence = json_read::u8(document.find("presence"));
    if (document.has("messages_from"))
        messages_from = json_read::u8(document.find("messages_from"));
    if (document.has("invites")) invites = document.find("invites").as_bool(invites);
    const eng::json::Value& limit = document.find("xp_limit");
    if (limit.kind == eng::json::Kind::object) {
        // A missing count is taken as 25, the value sign_out also restores.
        xp_levels_left = json_read::u8(limit.find("levels_left"), 25);
        xp_limit_reached = limit.find("reached").as_bool(false);
        xp_limit_resets = limit.find("resets").as_uint(0);
    }
    take_service_clock(document.find("now"));
    if (rev >= profile_rev) profile_rev = rev;
    raise_service_rev(profile_rev);
}

// For replies that wrap the profile in a "me" member. Without one nothing changes, so callers need
// not look first.
void Session::read_me_member(const eng::json::Value& document)
{
    const eng::json::Value& me = document.find("me");
    if (me.kind == eng::json::Kind::object) read_me(me);
}

void Session::request_me()
{
    quas.get(
        "/v1/me",
        [this](const QuReply& reply) {
            if (reply.ok()) read_me(reply.json);
        },
        quas_timeout);
}

void Session::take_service_clock(const eng::json::Value& time)
{
    // Only a whole number other than 0 is accepted; otherwise the earlier offset stays in use.
    if (time.kind != eng::json::Kind::number || !time.is_integer || time.integer == 0) return;
    // Service time minus local time, in seconds: 1000 there and 940 here gives 60, which is added
    // to the local clock to get the service's.
    clock_offset = time.integer - int64_t(std::time(nullptr));
}

void Session::raise_service_rev(uint32_t revision)
{
    // Only ever goes up: raising 9 with 7 leaves 9, so a late reply cannot lower it.
    service_rev = std::max(service_rev, revision);
}

// [SECTION] Lists read after a sign-in

void Session::request_friends()
{
    if (!signed_in) return;
    quas.get(
        "/v1/friends",
        [this](const QuReply& reply) {
            if (reply.ok()) friends = FriendList::from_json(reply.json);
        },
        quas_timeout);
}

void Session::request_mail()
{
    if (!signed_in) return;
    quas.get(
        "/v1/mail",
        [this](const QuReply& reply) {
            if (reply.ok()) mail = Mailbox::from_json(reply.json);
        },
        quas_timeout);
}

void Session::request_clan()
{
    if (!signed_in) return;
    quas.get(
        "/v1/clan",
        [this](const QuReply& reply) {
            if (reply.ok()) apply_clan_document(reply.json);
        },
        quas_timeout);
}

// [SECTION] Away and signing out

void Session::post_away(double drain)
{
    if (!signed_in || quas.token.empty()) return;
    eng::json::Value body(eng::json::Kind::object);
    body["away"] = true;
    // Posted directly and without a callback, not through qu_post, so a "signed_out" answer does
    // not start sign_in_ran_out.
    quas.post("/v1/poll", body, nullptr, quas_last_presence_timeout);
    quas.drain(drain);
}

void Session::sign_out()
{
    // Leaving the server, the away note and the end of the session all come before the token is
    // cleared below: post_away sends nothing once signed_in is false or the token is empty.
    if (state != none) leave_server("signed out");
    post_away();
    if (!quas.token.empty())
        quas.post("/v1/session/end", eng::json::Value(eng::json::Kind::object), nullptr,
                  quas_timeout);
    remove_file(token_file);

    signed_in = false;
    sign_in_pending = false;
    account_id = 0;
    username.clear();
    code_name.clear();
    free_rename = false;
    must_change_password = false;
    global_role = 0;
    xp = sp = coins = 0;
    profile_rev = read_rev = 0;
    xp_levels_left = 25;
    xp_limit_reached = false;
    xp_limit_resets = 0;
    presence = 0;
    messages_from = 0;
    invites = true;

    forget_social();
    // Only entries the player saved outlast the account.
    std::erase_if(servers, [](const ServerEntry& entry) { return !entry.saved; });
    quas.token.clear();
    signed_out_event = true;
}

void Session::forget_social()
{
    friends.reset();
    mail.reset();
    clan.reset();
    clan_invitations.clear();
    rewards.reset();
    id_card.reset();
    server_invitation.reset();
}

// [SECTION] Password, code name and social settings

void Session::qu_change_password(const std::string& old_password,
                                 const std::string& new_password)
{
    eng::json::Value body(eng::json::Kind::object);
    body["old"] = old_password;
    body["new"] = new_password;
    qu_post("/v1/account/password", body, [this](const QuReply& reply) {
        if (reply.ok()) {
            // Cleared at once, without waiting for the next profile to say so.
            must_change_password = false;
            password_changed_event = true;
        } else {
            account_message = quas_error_text(reply);
            // The same event as a failed sign-in, so whoever handles it cannot tell the two apart
            // by the flag; account_message holds the reason.
            account_failed_event = true;
        }
    });
}

void Session::set_code_name(const std::string& name, uint8_t force)
{
    eng::json::Value body(eng::json::Kind::object);
    body["name"] = name;
    body["force"] = int64_t(force);
    qu_post("/v1/account/codename", body, [this](const QuReply& reply) {
        if (reply.ok()) {
            // This reply is the profile itself, not wrapped in "me", so it goes straight to
            // read_me.
            read_me(reply.json);
            code_name_set_event = true;
        } else {
            notices.push_back({3, quas_error_text(reply)});
        }
    });
}

void Session::set_social(uint8_t presence_setting, uint8_t messages_setting)
{
    // Changed before the service answers. With no callback a refusal is not undone here, but a
    // later profile that carries these members replaces them.
    presence = presence_setting;
    messages_from = messages_setting;
    eng::json::Value body(eng::json::Kind::object);
    body["presence"] = presence;
    body["messages_from"] = messages_from;
    qu_post("/v1/social/settings", body, nullptr);
}

void Session::set_invites(bool accept)
{
    // This preference is sent on every call, signed in or not. The service hears of it only when
    // someone is signed in and the value differs from `invites`, so repeating a choice posts
    // nothing.
    accept_room_invites = accept ? 1 : 0;
    send_chat_prefs();
    if (!signed_in || accept == invites) return;
    invites = accept;
    eng::json::Value body(eng::json::Kind::object);
    body["invites"] = accept;
    qu_post("/v1/social/settings", body, nullptr);
}

} // namespace tln
