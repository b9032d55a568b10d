/*
 * Draws the account's presence and message settings as two arrow rows and sends a change in the
 * frame it is made. Each row shows the name of its stored value and reports a step from its
 * arrows, which step_value turns into the next value. Both values go out in one call, so a row
 * that was not stepped passes on what the session already holds.
 */
#include "ui/social/privacy.h"

#include <algorithm>
#include <cstdint>

#include "client/app.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"

namespace tln {

namespace {

constexpr const char* presence_names[] = {"Show where I am", "Show only that I'm on",
                                          "Appear offline"};
constexpr const char* messages_names[] = {"Anyone", "Friends and clanmates", "Friends only"};

// The service may send a value this client does not know: shown and
// stepped as the last one.
int step_value(uint8_t value, int step)
{
    const int shown = std::min(int(value), 2);
    // Adding 3 keeps a step back from 0 out of the negatives: (0 - 1 + 3) % 3 is 2.
    return (shown + step + 3) % 3;
}

} // namespace

float social_settings(App& app, bool stacked, float left, float top, float right)
{
    Session& s = app.session;
    const bool on = s.signed_in;
    const uint32_t colour = on ? 0xffc8ceceu : 0xff7a8080u;
    float presence_label_right, presence_right, messages_left, messages_label_right, messages_top;
    if (stacked) {
        presence_label_right = left + 104;
        presence_right = right;
        messages_left = left;
        messages_label_right = left + 104;
        messages_top = top + 26;
    } else {
        // With left 100 and right 500 the split falls at 288, and the first row ends 12 before it,
        // at 276.
        const float split = left + (right - left) * 0.47f;
        presence_label_right = left + 80;
        presence_right = split - 12;
        messages_left = split;
        messages_label_right = split + 100;
        messages_top = top;
    }
    ui::classic_text("Others see", colour, 0, false, left, top, presence_label_right, top + 18, 12);
    const int presence_step =
        ui::classic_arrow_selector(13300, presence_names[std::min(int(s.presence), 2)], on,
                                   presence_label_right, top, presence_right, top + 18);
    ui::classic_text("Messages from", colour, 0, false, messages_left, messages_top,
                     messages_label_right, messages_top + 18, 12);
    const int messages_step = ui::classic_arrow_selector(
        13301, messages_names[std::min(int(s.messages_from), 2)], on, messages_label_right,
        messages_top, right, messages_top + 18);
    // The value of the row not stepped goes out unclamped, so changing one row does not overwrite
    // an unknown value in the other.
    if (on && (presence_step != 0 || messages_step != 0)) {
        const uint8_t presence =
            presence_step ? uint8_t(step_value(s.presence, presence_step)) : s.presence;
        const uint8_t messages =
            messages_step ? uint8_t(step_value(s.messages_from, messages_step)) : s.messages_from;
        s.set_social(presence, messages);
    }
    return stacked ? top + 52 : top + 26;
}

} // namespace tln
