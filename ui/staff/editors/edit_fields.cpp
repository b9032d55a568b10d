/*
 * Draws the input fields and the save bar through which the staff panel edits its working copy of
 * the rewards. Each field function turns the caller's value into text, draws the widget and writes
 * back only a changed value, returning true so that the tab can mark the copy dirty. Number and
 * time fields go through field_buffer before the widget and note_activity straight after it.
 * follow_staff_rewards starts a tab's frame by filling the copy, and staff_save_bar ends it; while
 * staff_rewards_dirty is set, newer server data does not replace the copy.
 */
#include "ui/staff/editors/edit_fields.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>

#include "client/app.h"
#include "client/ui_state.h"
#include "game/rules/boxes.h"
#include "game/rules/calendar.h"
#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/fields.h"
#include "ui/kit/classic/lists.h"
#include "ui/staff/editors/rules.h"
#include "ui/staff/look.h"
#include "ui/staff/panel.h"

namespace tln {

namespace {

constexpr float field_height = 19;
constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t unread_back = 0xC810145A;
constexpr uint32_t rule_colour = 0xFF4E5050;

// The texts of the number and time fields by widget id, and which one is
// being typed in. One store for the Events and Rewards tabs.
struct FieldTexts {
    // Two fields with the same id would share their text. field_buffer hands out references into
    // this map, and std::map keeps them valid when other ids are added.
    std::map<int, std::string> texts;
    int editing = -1;
};

FieldTexts& field_texts()
{
    static FieldTexts store;
    return store;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The buffer of a field: its value's text unless the field is being typed in.
std::string& field_buffer(int id, const char* value_text)
{
    FieldTexts& store = field_texts();
    std::string& text = store.texts[id];
    // Text being typed is kept even when it does not parse. In any other field it is overwritten
    // on each call, so a clamped value or a change from elsewhere shows up.
    if (store.editing != id) text = value_text;
    return text;
}

// After the field's widget: whether it is the one typed in now, keeping the
// store's idea of that.
bool note_activity(int id)
{
    FieldTexts& store = field_texts();
    // IsItemActive speaks of the last widget submitted, so this must run before anything else is
    // drawn.
    if (ImGui::IsItemActive()) {
        store.editing = id;
        return true;
    }
    // Only the field that holds the mark may clear it; otherwise the idle fields drawn in the same
    // frame would wipe it.
    if (store.editing == id) store.editing = -1;
    return false;
}

} // namespace

// Skips blanks, takes one optional sign, then demands digits to the end: "+12" reads, while "12 ",
// "+" and "1.5" give nullopt. Within 100..500, "7" gives 100 and "900" gives 500.
std::optional<uint32_t> read_number_field(std::string_view text, uint32_t min, uint32_t max)
{
    size_t at = 0;
    while (at < text.size() && is_blank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at == text.size()) return std::nullopt;
    uint64_t n = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = uint64_t(c - '0');
        // Sticks at the largest uint64_t instead of wrapping, so an overlong run of digits does
        // not turn into a small number.
        n = n > (std::numeric_limits<uint64_t>::max() - digit) / 10
                ? std::numeric_limits<uint64_t>::max()
                : n * 10 + digit;
    }
    // As the C library reads it: a minus sign negates in unsigned arithmetic.
    if (negative) n = uint64_t(0) - n;
    // std::clamp is undefined when its upper bound lies below the lower one; with crossed bounds
    // min wins.
    if (max < min) max = min;
    return uint32_t(std::clamp<uint64_t>(n, min, max));
}

uint8_t step_box_kind(uint8_t kind, int step, bool with_none)
{
    const int dir = step < 0 ? -1 : (step > 0 ? 1 : 0);
    if (with_none) {
        // Position 0 is None, 1..10 the kinds 0..9.
        const int at = kind < box_kind_count ? kind + 1 : 0;
        // From None a step of -1 gives (0 - 1 + 11) % 11 = 10, which is kind 9; from kind 9 a step
        // of +1 gives (10 + 1 + 11) % 11 = 0, None again. Adding the cycle's length keeps the left
        // side of % from going negative.
        const int next = (at + dir + box_kind_count + 1) % (box_kind_count + 1);
        return next == 0 ? box_none : uint8_t(next - 1);
    }
    const int at = kind < box_kind_count ? kind : 0;
    return uint8_t((at + dir + box_kind_count) % box_kind_count);
}

std::string duration_text(uint64_t seconds)
{
    char text[64];
    // 172800 seconds give "2 days", 172799 give "47 h 59 min" and 3599 give "59 min": remainders
    // are dropped, not rounded.
    if (seconds >= 2 * 86400)
        std::snprintf(text, sizeof text, "%llu days", (unsigned long long)(seconds / 86400));
    else if (seconds < 3600)
        std::snprintf(text, sizeof text, "%llu min", (unsigned long long)(seconds / 60));
    else
        std::snprintf(text, sizeof text, "%llu h %llu min", (unsigned long long)(seconds / 3600),
                      (unsigned long long)(seconds % 3600 / 60));
    return text;
}

uint64_t staff_service_now(uint64_t service_now, double arrived, double clock)
{
    const double elapsed = clock - arrived;
    if (!(elapsed > 0)) return service_now; // also no number
    constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
    // Converting a double beyond uint64_t's range is undefined. 1.8e19 lies just below 2^64, so
    // whatever passes this line can be cast.
    if (elapsed >= 1.8e19) return largest;
    const uint64_t add = uint64_t(elapsed);
    return add > largest - service_now ? largest : service_now + add;
}

// Typing 150 into a 100..500 field stores 100 for "1" and for "15", then 150. The typed text stays
// as it is until the field is left, and then gives way to the stored value.
bool edit_number(int id, uint32_t& value, uint32_t min, uint32_t max, bool enabled, float x0,
                 float y0, float x1)
{
    char shown[16];
    std::snprintf(shown, sizeof shown, "%u", unsigned(value));
    std::string& text = field_buffer(id, shown);
    ui::classic_edit(id, text, 9, nullptr, false, enabled, x0, y0, x1, y0 + field_height,
                     staff::field_back, white);
    if (!note_activity(id)) return false;
    const std::optional<uint32_t> typed = read_number_field(text, min, max);
    if (!typed || *typed == value) return false;
    value = *typed;
    return true;
}

bool edit_utc_time(int id, uint64_t& unix_seconds, bool enabled, float x0, float y0, float x1)
{
    std::string& text = field_buffer(id, format_utc_minutes(unix_seconds).c_str());
    uint64_t typed = 0;
    // Parsed here for the background colour and again after the widget, which may have changed the
    // text; the colour therefore follows a keystroke one frame later.
    const bool reads = parse_date_time(text, typed);
    ui::classic_edit(id, text, 16, "YYYY-MM-DD HH:MM", false, enabled, x0, y0, x1,
                     y0 + field_height, reads ? staff::field_back : unread_back, white);
    if (!note_activity(id)) return false;
    if (!parse_date_time(text, typed) || typed == unix_seconds) return false;
    unix_seconds = typed;
    return true;
}

bool box_kind_selector(int id, uint8_t& kind, bool with_none, bool enabled, float x0, float y0,
                       float x1)
{
    const char* name = kind < box_kind_count ? box_kind_info(kind).display_name : "None";
    const int step = ui::classic_arrow_selector(id, name, enabled, x0, y0, x1, y0 + field_height);
    if (step == 0 || !enabled) return false;
    kind = step_box_kind(kind, step, with_none);
    return true;
}

bool edit_text(int id, std::string& text, int limit, const char* hint, bool enabled, float x0,
               float y0, float x1)
{
    // Nothing is kept in the shared store here: the copy is rebuilt from the record on each call.
    std::string typed = text;
    ui::classic_edit(id, typed, limit, hint, false, enabled, x0, y0, x1, y0 + field_height,
                     staff::field_back, white);
    // The field cuts what it shows: only typing in it may change the record.
    if (!(ImGui::IsItemActive() || ImGui::IsItemDeactivated()) || typed == text) return false;
    text = std::move(typed);
    return true;
}

// Needed whenever another record moves behind the same widget ids: a field still marked as edited
// would write its old text into the new record. ClearActiveID releases whichever widget is active,
// and the context test lets this run without a GUI.
void end_field_edit()
{
    field_texts().editing = -1;
    // The GUI keeps its own copy of the text being typed: let it go too.
    if (ImGui::GetCurrentContext()) ImGui::ClearActiveID();
}

int field_being_edited()
{
    return field_texts().editing;
}

bool may_edit_rewards(const App& app)
{
    return staff_level(app.session) >= 2;
}

// Undo destroys the working copy, so references into it are dead afterwards; draw the bar after
// everything that uses them.
void staff_save_bar(App& app, bool may_edit, float x0, float y, float x1)
{
    UiState& u = *app.ui;
    ui::classic_fill(rule_colour, x0, y - 6, x1, y - 5);
    if (!may_edit) {
        staff_text("Only a Game Master can change these. What you see is what the server uses.",
                   staff::note_grey, 0, x0, y + 4, x1, y + 23, 12);
        return;
    }
    if (ui::classic_text_button(10990, "Save to the server", u.staff_rewards_dirty,
                                "Every player's from now on", x1 - 170, y, x1, y + 26) &&
        u.staff_rewards) {
        app.session.staff_save_rewards(*u.staff_rewards);
        // With the flag down, follow_staff_rewards again takes the session's copy whenever it
        // differs.
        u.staff_rewards_dirty = false;
    }
    if (ui::classic_text_button(10991, "Undo changes", u.staff_rewards_dirty,
                                "Back to what the server has", x1 - 300, y, x1 - 176, y + 26)) {
        u.staff_rewards_dirty = false;
        // An empty working copy makes follow_staff_rewards take the session's copy on its next
        // call, whatever the two contain.
        u.staff_rewards.reset();
        end_field_edit();
        app.session.staff_request_rewards();
    }
    if (u.staff_rewards_dirty)
        staff_text("Changes not saved yet.", staff::attention, 0, x0, y + 4, x1 - 310, y + 23, 12);
    else
        staff_text("As the server has them. Times are UTC.", staff::note_grey, 0, x0, y + 4, x1 - 310,
                   y + 23, 12);
}

void field_label(const char* text, float left, float y, float right)
{
    ui::classic_text(text, staff::note_grey, 0, false, left, y, right, y + field_height, 12);
}

// A true result guarantees that u.staff_rewards holds a value, so callers may dereference it. The
// request goes out once for both tabs, because the asked flag lives in the shared UI state.
bool follow_staff_rewards(App& app, float x0, float y0, float x1)
{
    UiState& u = *app.ui;
    Session& s = app.session;
    if (!u.staff_rewards_asked) {
        s.staff_request_rewards();
        u.staff_rewards_asked = true;
    }
    // Compared first: an idle frame copies nothing.
    if (s.staff_rewards && (!u.staff_rewards || (!u.staff_rewards_dirty &&
                                                 !(*u.staff_rewards == *s.staff_rewards))))
        u.staff_rewards = *s.staff_rewards;
    if (u.staff_rewards) return true;
    ui::classic_text("Asking the server...", staff::note_grey, 1, false, x0, y0 + 80, x1, y0 + 100,
                     12);
    return false;
}

} // namespace tln
