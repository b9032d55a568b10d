/*
 * Writes a rewards configuration as INI text and reads it back. to_text fills a document with an
 * unnamed first section for the single values, then box, play, week, quest and event sections, and
 * puts a comment header in front. from_text parses the text into a fresh configuration, skips
 * records it cannot read, normalises the result and only then replaces the caller's. Both
 * directions share the word tables and the order of blank-separated fields, so a change on one
 * side needs the same change on the other.
 */
#include "game/rules/rewards_text.h"

#include <cstdlib>

#include "eng/ini.h"
#include "eng/text.h"
#include "game/rules/rewards.h"

namespace tln {

namespace {

constexpr const char* header =
    "# Tessaline rewards and events. Written by the server; a Game Master "
    "edits them in the game\n"
    "# (F9, Events and Rewards). Times are UTC. The rewards notes say "
    "what each line means.\n";

// Indexed by the enum's value when writing, and the index found is cast back when reading, so the
// order must follow the enum. A word too few would leave a null pointer at the end of the table.
// The same holds for the three tables below.
constexpr const char* goal_words[quest_goal_count] = {
    "kills",       "headshots",   "wins",         "matches",       "minutes",
    "earn_sp",     "multi_kills", "knife_kills",  "grenade_kills", "pistol_kills",
    "rifle_kills", "smg_kills",   "sniper_kills", "shotgun_kills", "mg_kills",
};

constexpr const char* theme_words[event_theme_count] = {
    "none",   "christmas", "halloween",   "easter",  "valentine",
    "summer", "new_year",  "anniversary", "weekend",
};

constexpr const char* repeat_words[event_repeat_count] = {"once", "weekly", "yearly"};

constexpr const char* prize_words[box_prize_kind_count] = {"sp",   "xp",     "boost",
                                                           "part", "weapon", "box"};

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// The words of a short line stop early; the fields it lacks read as empty,
// so their numbers are 0.
std::string_view word(const std::vector<std::string>& words, size_t i)
{
    return i < words.size() ? std::string_view(words[i]) : std::string_view();
}

int word_index(std::string_view text, const char* const* words, int count)
{
    for (int i = 0; i < count; ++i)
        if (eng::equals_nocase(text, words[i])) return i;
    return -1;
}

// A box field as the text holds it: the kind's key, nothing for no box.
std::string box_field(uint8_t box)
{
    if (box == box_none) return std::string();
    return box < box_kind_count ? box_kind_info(box).key : "none";
}

// An unknown name reads as no box, so a misspelt box costs only the box and not the whole line.
uint8_t box_from_field(std::string_view text)
{
    const int k = box_kind_from_name(eng::trim(text));
    return k < 0 ? box_none : uint8_t(k);
}

// Fields joined by single spaces; an empty last field adds no blank, which
// the reader would drop anyway.
std::string join(std::initializer_list<std::string> fields)
{
    std::string out;
    for (const std::string& f : fields) {
        if (!out.empty()) out += ' ';
        out += f;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string num(uint64_t v)
{
    return std::to_string(v);
}

// The order of fields must match parse_quest_line. Built-in quest 1 with an empty text gives
// "kills 20 500 0 14".
std::string quest_line(const Quest& q)
{
    return join(
        {quest_goal_word(q.goal), num(q.target), num(q.sp), num(q.xp), num(q.weight), q.text});
}

// Appends without looking for the key, because prize, step, day and quest lines repeat their key
// within a section and are read back as a list.
void add(eng::ini::Section& s, const char* key, std::string value)
{
    s.entries.emplace_back(key, std::move(value));
}

// Use the reference only until the next section is added, since growing the list may move its
// sections; to_text fills each one before making the next.
eng::ini::Section& new_section(eng::ini::Document& doc, const char* name)
{
    eng::ini::Section& s = doc.sections.emplace_back();
    s.name = name;
    return s;
}

} // namespace

// [SECTION] Words

std::vector<std::string> split_words(std::string_view text, size_t n)
{
    // Takes up to n words, then adds what remains as one last element, even when nothing remains.
    // With n 5, "kills 20 500 0 14 Aim well" gives five words and "Aim well"; with n 4, "sp 60"
    // gives "sp", "60" and an empty element.
    std::vector<std::string> out;
    std::string_view rest = eng::trim(text);
    while (out.size() < n && !rest.empty()) {
        size_t cut = 0;
        while (cut < rest.size() && !is_blank(rest[cut]))
            ++cut;
        out.emplace_back(rest.substr(0, cut));
        rest = eng::trim(rest.substr(cut));
    }
    out.emplace_back(rest);
    return out;
}

uint64_t parse_count64(std::string_view text)
{
    // strtoull needs a terminated string, which a view does not promise. It stops at the first
    // character that is no digit, so "12abc" is 12; text without a number gives 0, and a number
    // too large gives the largest 64-bit value.
    const std::string s(eng::trim(text));
    return std::strtoull(s.c_str(), nullptr, 10);
}

// A value outside the enum is written as "kills", the goal that normalise would give it.
const char* quest_goal_word(QuestGoal goal)
{
    const unsigned g = unsigned(goal);
    return g < unsigned(quest_goal_count) ? goal_words[g] : "kills";
}

int quest_goal_from_word(std::string_view w)
{
    return word_index(w, goal_words, quest_goal_count);
}

const char* event_theme_word(EventTheme theme)
{
    const unsigned k = unsigned(theme);
    return k < unsigned(event_theme_count) ? theme_words[k] : "none";
}

const char* repeat_word(EventRepeat repeat)
{
    const unsigned k = unsigned(repeat);
    return k < unsigned(event_repeat_count) ? repeat_words[k] : "once";
}

// False only for an unknown goal, before quest is touched. Missing numbers become 0, and normalise
// later raises a target or weight of 0 to 1. The id is not on the line, so the caller sets it.
bool parse_quest_line(std::string_view text, Quest& quest)
{
    const std::vector<std::string> w = split_words(text, 5);
    const int goal = quest_goal_from_word(word(w, 0));
    if (goal < 0) return false;
    quest.goal = QuestGoal(goal);
    quest.target = uint16_t(parse_count64(word(w, 1)));
    quest.sp = uint32_t(parse_count64(word(w, 2)));
    quest.xp = uint32_t(parse_count64(word(w, 3)));
    quest.weight = uint16_t(parse_count64(word(w, 4)));
    // The sixth element exists only when all five words were there. It is the unsplit rest of the
    // line, so the text may contain blanks.
    quest.text = w.size() > 5 ? w[5] : std::string();
    return true;
}

// [SECTION] Writing

std::string RewardsConfig::to_text(const RewardsConfig& c)
{
    eng::ini::Document doc;
    eng::ini::Section& root = doc.sections.emplace_back();
    add(root, "day_starts", num(c.day_starts));
    add(root, "quests_a_day", num(c.quests_a_day));
    add(root, "all_quests_sp", num(c.all_quests_sp));
    // No box is written out as "none", because from_text takes a missing line to mean "gift".
    add(root, "all_quests_box",
        c.all_quests_box < box_kind_count ? box_kind_info(c.all_quests_box).key : "none");

    for (const RewardBox& b : c.boxes) {
        eng::ini::Section& s = new_section(doc, "box");
        add(s, "box", b.box < box_kind_count ? box_kind_info(b.box).key : "none");
        for (const BoxPrize& p : b.prizes) {
            // Checked before it indexes the table, since to_text does not normalise what it is
            // given.
            const unsigned k = unsigned(p.kind);
            add(s, "prize",
                join({k < unsigned(box_prize_kind_count) ? prize_words[k] : "sp", num(p.weight),
                      num(p.lo), num(p.hi), p.match}));
        }
    }

    eng::ini::Section& play = new_section(doc, "play");
    for (const PlayStep& p : c.play)
        add(play, "step", join({num(p.minutes), num(p.sp), box_field(p.box)}));
    eng::ini::Section& week = new_section(doc, "week");
    for (const WeekDay& d : c.week)
        add(week, "day", join({num(d.sp), box_field(d.box)}));

    for (const Quest& q : c.quests) {
        eng::ini::Section& s = new_section(doc, "quest");
        // The id has a line of its own because the quest line has the same form inside events,
        // where quests have no id.
        add(s, "id", num(q.id));
        add(s, "quest", quest_line(q));
    }

    for (const Event& e : c.events) {
        eng::ini::Section& s = new_section(doc, "event");
        add(s, "id", num(e.id));
        add(s, "name", e.name);
        add(s, "banner", e.banner);
        add(s, "theme", event_theme_word(e.theme));
        add(s, "repeat", repeat_word(e.repeat));
        add(s, "start", format_utc_minutes(e.start));
        add(s, "end", format_utc_minutes(e.end));
        add(s, "sp_pct", num(e.sp_pct));
        add(s, "xp_pct", num(e.xp_pct));
        // The drop and sign-in lines are left out when there is nothing to pay; read_event then
        // leaves the drop fields at their initial values and sets the sign-in SP to 0.
        if (e.drop_box != box_none) {
            const std::string key =
                e.drop_box < box_kind_count ? box_kind_info(e.drop_box).key : "none";
            add(s, "drop", join({key, num(e.drop_permille)}));
        }
        if (e.sign_in_sp != 0) add(s, "sign_in_sp", num(e.sign_in_sp));
        for (const Quest& q : e.quests)
            add(s, "quest", quest_line(q));
        add(s, "enabled", e.enabled ? "true" : "false");
    }
    return header + eng::ini::write(doc);
}

// [SECTION] Reading

namespace {

void read_box(const eng::ini::Section& s, std::vector<RewardBox>& boxes)
{
    const int kind = box_kind_from_name(s.get("box"));
    // The section is skipped; if no other one gives that kind, normalise supplies its built-in
    // prizes.
    if (kind < 0) return;
    RewardBox box;
    box.box = uint8_t(kind);
    for (std::string_view line : s.get_list("prize")) {
        const std::vector<std::string> w = split_words(line, 4);
        const int pk = word_index(word(w, 0), prize_words, box_prize_kind_count);
        // Drops this line only. A box left with no prizes is still added, so normalise gives it
        // the single prize of 500 SP and not the built-in list.
        if (pk < 0) continue;
        BoxPrize p;
        p.kind = BoxPrizeKind(pk);
        p.weight = uint16_t(parse_count64(word(w, 1)));
        p.lo = uint32_t(parse_count64(word(w, 2)));
        p.hi = uint32_t(parse_count64(word(w, 3)));
        p.match = w.size() > 4 ? w[4] : std::string();
        box.prizes.push_back(std::move(p));
    }
    boxes.push_back(std::move(box));
}

bool read_event(const eng::ini::Section& s, Event& e)
{
    const int id = s.get_int("id", 0);
    // 0 stands for no id, and normalise replaces it with a free one.
    e.id = id > 0 ? uint32_t(id) : 0;
    e.name = s.get_string("name");
    e.banner = s.get_string("banner");
    const int theme = word_index(s.get("theme"), theme_words, event_theme_count);
    // An unknown word falls back to index 0, here "none" and for the repeat below "once".
    e.theme = EventTheme(theme < 0 ? 0 : theme);
    const int repeat = word_index(s.get("repeat"), repeat_words, event_repeat_count);
    e.repeat = EventRepeat(repeat < 0 ? 0 : repeat);
    // The dates have no fallback: if either does not parse, from_text drops the whole event,
    // including what is already filled in.
    if (!parse_date_time(s.get("start"), e.start) || !parse_date_time(s.get("end"), e.end))
        return false;
    e.sp_pct = uint16_t(s.get_int("sp_pct", 100));
    e.xp_pct = uint16_t(s.get_int("xp_pct", 100));
    if (s.has("drop")) {
        // One word and then the rest, so "gift 50" gives the box name "gift" and 50 permille.
        const std::vector<std::string> w = split_words(s.get("drop"), 1);
        e.drop_box = box_from_field(word(w, 0));
        e.drop_permille = uint16_t(parse_count64(w.size() > 1 ? std::string_view(w[1]) : ""));
    }
    const int sign_in = s.get_int("sign_in_sp", 0);
    e.sign_in_sp = sign_in > 0 ? uint32_t(sign_in) : 0;
    for (std::string_view line : s.get_list("quest")) {
        Quest q;
        q.id = 0;
        // A quest with an unknown goal is left out while the event is kept.
        if (parse_quest_line(line, q)) e.quests.push_back(std::move(q));
    }
    e.enabled = s.get_bool("enabled", true);
    return true;
}

} // namespace

bool RewardsConfig::from_text(std::string_view text, RewardsConfig& config, std::string* error)
{
    eng::ini::Document doc;
    if (!eng::ini::parse(text, doc, error)) return false;

    // The lists start empty, so a text without play, quest or event sections means none of these,
    // while absent boxes and an absent week get built-in values.
    RewardsConfig c;
    const eng::ini::Section& root = doc.root();
    c.day_starts = uint8_t(root.get_int("day_starts", 0));
    c.quests_a_day = uint8_t(root.get_int("quests_a_day", 3));
    const int all_sp = root.get_int("all_quests_sp", 800);
    // A negative number becomes 0 here; cast directly it would wrap to a huge one, which normalise
    // would cut to 100000, the highest amount allowed.
    c.all_quests_sp = all_sp > 0 ? uint32_t(all_sp) : 0;
    c.all_quests_box = box_from_field(root.get("all_quests_box", "gift"));

    for (const eng::ini::Section* s : doc.sections_named("box"))
        read_box(*s, c.boxes);

    if (const eng::ini::Section* play = doc.find("play")) {
        for (std::string_view line : play->get_list("step")) {
            // Two numbers and then the box: "240 600 gift" gives 240 minutes, 600 SP and the box
            // name.
            const std::vector<std::string> w = split_words(line, 2);
            PlayStep step;
            step.minutes = uint16_t(parse_count64(word(w, 0)));
            step.sp = uint32_t(parse_count64(word(w, 1)));
            step.box = box_from_field(w.size() > 2 ? std::string_view(w[2]) : "");
            c.play.push_back(step);
        }
    }
    if (const eng::ini::Section* week = doc.find("week")) {
        for (std::string_view line : week->get_list("day")) {
            const std::vector<std::string> w = split_words(line, 1);
            WeekDay day;
            day.sp = uint32_t(parse_count64(word(w, 0)));
            day.box = box_from_field(w.size() > 1 ? std::string_view(w[1]) : "");
            c.week.push_back(day);
        }
    }

    for (const eng::ini::Section* s : doc.sections_named("quest")) {
        Quest q;
        if (!parse_quest_line(s->get("quest"), q)) continue;
        q.id = uint16_t(s->get_int("id", 0));
        c.quests.push_back(std::move(q));
    }

    for (const eng::ini::Section* s : doc.sections_named("event")) {
        Event e;
        if (read_event(*s, e)) c.events.push_back(std::move(e));
    }

    // Must come before normalise, which would turn an empty week into seven days that pay nothing.
    if (c.week.empty()) c.week = builtin_week();
    normalise(c);
    config = std::move(c);
    return true;
}

} // namespace tln
