// Chat lines: the shown form of a received line, the slash commands of a
// typed one, and the "how long ago" text of the social lists.
#include "client/chat.h"

#include <ctime>

#include "client/app.h"
#include "eng/text.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

constexpr uint32_t whisper_colour = 0xffe296ec;
constexpr uint32_t notice_colour = 0xff5adc82;
constexpr uint32_t clan_colour = 0xffa8e278;
constexpr uint32_t global_colour = 0xff5cc4f0;
constexpr uint32_t plain_colour = 0xffffffff;

// Role 0 has no tag, 1 is a moderator, and every higher value is shown as "[GM] ". The trailing
// space is part of the tag, so callers join it straight to the name.
const char* role_tag(uint8_t role)
{
    if (role == 0) return "";
    return role == 1 ? "[MOD] " : "[GM] ";
}

// An exact comparison; submit_chat_line lowers the word first, which is what makes "/W" work.
bool word_is(std::string_view word, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        if (word == name) return true;
    return false;
}

void usage(const char* text)
{
    // The text goes through "%s" so that a percent sign in it is never read as a format.
    ui::toast(0, "%s", text);
}

} // namespace

ChatLineText format_chat_line(const proto::ChatLine& line)
{
    ChatLineText out;
    std::string& t = out.text;
    switch (line.scope) {
    case uint8_t(proto::ChatScope::whisper):
        // A filled target marks a whisper this player sent: "[To Bob] hi". With an empty one it
        // was received: "[From Ann] hi".
        t = line.target.empty() ? "[From " + line.sender : "[To " + line.target;
        t += "] ";
        t += line.text;
        out.colour = whisper_colour;
        break;
    case uint8_t(proto::ChatScope::system):
        t = line.text;
        out.colour = notice_colour;
        break;
    case uint8_t(proto::ChatScope::clan):
        t = "[Clan] " + line.sender + ": " + line.text;
        out.colour = clan_colour;
        break;
    case uint8_t(proto::ChatScope::global):
        // Builds for example "[Global] [MOD] Ann <Wolves>: hi"; the clan part is left out when the
        // sender has none.
        t = "[Global] ";
        t += role_tag(line.role);
        t += line.sender;
        if (!line.clan.empty()) t += " <" + line.clan + ">";
        t += ": ";
        t += line.text;
        out.colour = global_colour;
        break;
    // Match, team and channel lines land here, and so does any scope number not named above, so an
    // unknown one is still shown.
    default:
        t = role_tag(line.role);
        t += "[" + line.sender + "] " + line.text;
        out.colour = plain_colour;
        break;
    }
    return out;
}

// Lets a command with no text show its usage line and stop; true means there is text to send.
bool chat_text_or_usage(std::string_view text, const char* usage_line)
{
    if (!text.empty()) return true;
    usage(usage_line);
    return false;
}

// Returns true only when a line was handed to the session. False covers a blank line, no joined
// server and a command that was refused, the last with a toast saying why.
bool submit_chat_line(App& app, std::string_view typed, uint8_t default_scope)
{
    Session& s = app.session;
    const std::string_view line = eng::trim(typed);
    if (line.empty() || s.state != Session::joined) return false;
    if (line.front() != '/') {
        s.chat(proto::ChatScope(default_scope), std::string(line), {});
        return true;
    }

    const size_t space = line.find(' ');
    // Only the command word is lowered; the text after it keeps its capitals. Without a space
    // substr takes the whole line, so a bare "/r" is still recognised.
    const std::string word = eng::to_lower(line.substr(0, space));
    // The missing space needs its own case: npos + 1 wraps to 0, and the command itself would
    // become the text.
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : eng::trim(line.substr(space + 1));
    const bool on_match = app.screen == Screen::match;

    if (word_is(word, {"/whisper", "/w", "/m", "/msg"})) {
        // "/w Ann hello there" splits at the first blank into the name "Ann" and the text "hello
        // there", so a name holding a blank cannot be addressed. As rest is trimmed, a blank found
        // here means some text follows it.
        const size_t gap = rest.find(' ');
        if (gap == std::string_view::npos) {
            usage("Whisper: /w name text");
            return false;
        }
        s.chat(proto::ChatScope::whisper, std::string(eng::trim(rest.substr(gap + 1))),
               std::string(rest.substr(0, gap)));
        return true;
    }
    if (word_is(word, {"/r", "/reply"})) {
        if (s.last_whisperer.empty()) {
            usage("Nobody has whispered you yet.");
            return false;
        }
        if (!chat_text_or_usage(rest, "Answer the last whisper: /r text")) return false;
        s.chat(proto::ChatScope::whisper, std::string(rest), s.last_whisperer);
        return true;
    }
    if (word_is(word, {"/c", "/clan"})) {
        if (!chat_text_or_usage(rest, "Your clan: /c text")) return false;
        s.chat(proto::ChatScope::clan, std::string(rest), {});
        return true;
    }
    if (word_is(word, {"/g", "/global"})) {
        if (!chat_text_or_usage(rest, "Global chat: /g text")) return false;
        // With global chat switched off the line is refused rather than sent.
        if (!s.global_chat) {
            usage("Global chat is off: turn it on beside the chat box or in Options.");
            return false;
        }
        s.chat(proto::ChatScope::global, std::string(rest), {});
        return true;
    }
    if (word_is(word, {"/t", "/team"})) {
        if (!chat_text_or_usage(rest, "Your team: /t text")) return false;
        // A team exists in a match or a room. Elsewhere the line goes to the scope the chat box
        // would have used.
        const bool team = on_match || s.room.has_value();
        s.chat(team ? proto::ChatScope::team : proto::ChatScope(default_scope), std::string(rest),
               {});
        return true;
    }
    if (word_is(word, {"/a", "/all"})) {
        if (!chat_text_or_usage(rest, "Everyone here: /a text")) return false;
        s.chat(on_match ? proto::ChatScope::match : proto::ChatScope(default_scope),
               std::string(rest), {});
        return true;
    }
    ui::toast(0, "Unknown command %s: try /w /r /c /g /t /a", word.c_str());
    return false;
}

std::string time_ago_text(App& app, uint64_t moment)
{
    if (moment == 0) return "a while ago";
    int64_t now = app.session.wall_time();
    // A wall time of 0 from the session means it has none to give, so this PC's clock is used.
    if (now == 0) now = int64_t(std::time(nullptr));
    // A moment ahead of the clock counts as no time passed, giving "just now"; the unsigned
    // subtraction would otherwise wrap to a huge age.
    const uint64_t elapsed = now > 0 && uint64_t(now) > moment ? uint64_t(now) - moment : 0;
    if (elapsed < 60) return "just now";
    if (elapsed < 3600) return eng::format("%llu min ago", (unsigned long long)(elapsed / 60));
    if (elapsed < 86400) return eng::format("%llu h ago", (unsigned long long)(elapsed / 3600));
    // Ages are cut down to whole units, so everything from 86,400 up to 172,799 seconds is "1 day
    // ago", and the plural starts at 172,800 with "2 days ago".
    return eng::format("%llu day%s ago", (unsigned long long)(elapsed / 86400),
                       elapsed < 172800 ? "" : "s");
}

} // namespace tln
