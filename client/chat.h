// The chat lines every chat surface shares: how a received line reads and in
// which colour, what a typed line (plain or a slash command) sends, and how
// long ago a moment was. Main thread only, inside the frame; no state of
// their own. Texts from outside are shown as text, never as a format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/proto/lobby.h"

namespace tln {

class App;

// One chat log line as shown: always fully opaque; callers that fade lines
// replace the alpha.
struct ChatLineText {
    std::string text;
    uint32_t colour = 0xffffffff; // 0xAABBGGRR
};

ChatLineText format_chat_line(const proto::ChatLine& line);

// Sends the typed line: plain text to `default_scope`, a slash command to
// its own scope and target. True exactly when a line went to the session;
// a refused command says why in an information toast.
bool submit_chat_line(App& app, std::string_view typed, uint8_t default_scope);

// True when `text` is not empty; otherwise the usage line as an
// information toast.
bool chat_text_or_usage(std::string_view text, const char* usage);

// "just now", "%llu min ago" ... from the session's wall clock.
std::string time_ago_text(App& app, uint64_t moment);

} // namespace tln
