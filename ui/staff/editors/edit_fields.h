// The small editing pieces of the staff panel's Events and Rewards tabs: a
// number field and a UTC time field that store only text that reads whole
// and lies in range, a box kind selector, the duration text, and the bar
// that saves the rewards working copy to the central service or throws its
// changes away.
//
// The number and time fields keep the text each one shows in one store,
// shared by the two tabs: every field shows its value again unless it is
// the one being typed in, and end_field_edit makes none of them so (after
// an action that changes which records are shown). Main thread only, inside
// the staff panel's window; classic units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tln {

class App;

// What a number field stores for the text typed: nothing for a text that
// is empty or does not read whole as an unsigned decimal (leading blanks
// and a sign allowed; a minus wraps round to a huge number), else the
// number held to min..max.
std::optional<uint32_t> read_number_field(std::string_view text, uint32_t min, uint32_t max);

// A kind after a step of -1 or +1: through None (box_none), 0 .. 9 when the
// selector offers None, else through 0 .. 9 (a kind above 9 counts as 0).
uint8_t step_box_kind(uint8_t kind, int step, bool with_none);

// "%llu days" from two days, "%llu min" below an hour, else
// "%llu h %llu min"; whole units.
std::string duration_text(uint64_t seconds);

// The service's time now: `service_now` plus the App clock elapsed since the
// copy `arrived` (none when negative), whole seconds, held at the largest
// time.
uint64_t staff_service_now(uint64_t service_now, double arrived, double clock);

// The field from (x0, y0) to (x1, y0 + 19), at most 9 characters. While it
// is typed in, a text that reads is stored held to min..max; true when the
// value changed this frame.
bool edit_number(int id, uint32_t& value, uint32_t min, uint32_t max, bool enabled, float x0,
                 float y0, float x1);
// The same on a record's narrower field; min and max lie within its type.
template <typename T>
bool edit_number(int id, T& field, uint32_t min, uint32_t max, bool enabled, float x0, float y0,
                 float x1)
{
    uint32_t value = field;
    if (!edit_number(id, value, min, max, enabled, x0, y0, x1)) return false;
    field = T(value);
    return true;
}

// "YYYY-MM-DD HH:MM" (UTC), at most 16 characters, red while the text does
// not read as a time; true when a typed time changed the value.
bool edit_utc_time(int id, uint64_t& unix_seconds, bool enabled, float x0, float y0, float x1);

// An arrow selector from (x0, y0) to (x1, y0 + 19) with the kind's display
// name, "None" above 9; true when stepped.
bool box_kind_selector(int id, uint8_t& kind, bool with_none, bool enabled, float x0, float y0,
                       float x1);

// A one-line text field of at most `limit` characters from (x0, y0) to
// (x1, y0 + 19); true when typing changed the text. A text from outside
// that is longer than the field stays whole until it is typed in.
bool edit_text(int id, std::string& text, int limit, const char* hint, bool enabled, float x0,
               float y0, float x1);

// No field is the one being typed in: each shows its value again.
void end_field_edit();
// The id of the field being typed in, -1 for none.
int field_being_edited();

// The save and undo bar whose top is y, or only its notice when editing is
// not allowed.
void staff_save_bar(App& app, bool may_edit, float x0, float y, float x1);

// Whether the player may change the rewards configuration: a Game Master
// of this server or more.
bool may_edit_rewards(const App& app);

// What both tabs do first: asks the service once, and follows its copy
// while nothing is changed. False while there is no working copy yet; it
// then says so below y0 and the caller draws nothing more.
bool follow_staff_rewards(App& app, float x0, float y0, float x1);

// A grey label beside the fields of a row at y.
void field_label(const char* text, float left, float y, float right);

} // namespace tln
