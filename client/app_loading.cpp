// The loading thread that opens the Corvane libraries while the boot screen
// shows its progress, and the map lists the menus ask about afterwards.
#include <algorithm>

#include "client/app.h"
#include "data/damage.h"
#include "data/names.h"
#include "eng/log.h"
#include "eng/text.h"
#include "game/pack/registry.h"
#include "ui/kit/toasts.h"

namespace tln {

namespace {

constexpr const char* hot_maps[] = {"shanghai", "missile", "desertcamp", "satellite", "canyon"};
constexpr int mode_count = 12;

// Reduces a name to its letters a-z and digits so that spellings compare equal: "desert_camp-2"
// becomes "desertcamp2". Text without such characters gives an empty string.
std::string plain_form(std::string_view text)
{
    std::string lowered = cv1::data::lower_name(text);
    std::string out;
    for (char c : lowered)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
    return out;
}

} // namespace

// [SECTION] Loading thread

std::string build_notice(std::string_view text)
{
    std::string out;
    for (std::string_view raw : eng::split(text, '\n', false)) {
        std::string_view line = eng::trim(raw);
        if (line.size() >= 8 && line.substr(0, 8) == "*VERSION") continue;
        // Cuts the end marker and the space before it: "Welcome endl" becomes "Welcome", and a
        // line of the marker alone becomes an empty line.
        if (line.size() >= 4 && line.substr(line.size() - 4) == "endl")
            line = eng::trim(line.substr(0, line.size() - 4));
        out.append(line);
        out.push_back('\n');
    }
    return out;
}

// The lock covers the text alone and is released before the callback runs, so the callback may
// call loading_text() without deadlocking.
void App::set_loading_step(const char* text, float progress)
{
    {
        std::lock_guard<std::mutex> lock(loading_mutex);
        loading_text_value = text;
    }
    loading_progress.exchange(progress);
    if (on_loading_step) on_loading_step(text, progress);
}

std::string App::loading_text()
{
    // Returns a copy made under the lock, since the loading thread may replace the text at any
    // moment.
    std::lock_guard<std::mutex> lock(loading_mutex);
    return loading_text_value;
}

// Gathers the lists in locals and moves them into the members under one short lock near the end,
// so the mutex is not held during the slow reading.
void App::load_data()
{
    using cv1::data::LibraryId;
    // A library that cannot be built is survived: its lists stay empty.
    auto open = [this](LibraryId id) {
        int n = static_cast<int>(id);
        if (!data.library(n))
            eng::log_message(2, "CV: library %s: no archives or files of it in %s",
                             cv1::data::library_name(n), data.root().c_str());
    };

    set_loading_step("Opening the lobby archives", 0.05f);
    open(LibraryId::lobby);

    set_loading_step("Reading the interface", 0.15f);
    ui::load_sheet_pixels(sheets, data);

    set_loading_step("Opening the map archives", 0.45f);
    open(LibraryId::area);

    set_loading_step("Listing the maps", 0.60f);
    std::vector<cv::MapListEntry> maps;
    // Entries with another flag stay out of the menus; refresh_map_lists applies the same filter
    // after a change of packs.
    for (cv::MapListEntry& entry : cv::list_maps(data))
        if (entry.flag == 1) maps.push_back(std::move(entry));

    set_loading_step("Reading the map notes", 0.70f);
    std::vector<cv1::data::MapNameRow> names = cv1::data::load_map_names(data);
    std::string news;
    if (std::optional<std::string> text = cv1::data::read_text_file(data, "Notice.txt"))
        news = build_notice(*text);

    set_loading_step("Opening the weapon and force archives", 0.80f);
    open(LibraryId::weapon);
    open(LibraryId::force);

    set_loading_step("Opening the menu archives", 0.92f);
    open(LibraryId::menu);

    set_loading_step("Tuning the radio", 0.96f);
    sound_bank.load_menu_sounds();
    clan_marks.load(data);
    {
        std::lock_guard<std::mutex> lock(loading_mutex);
        map_list = std::move(maps);
        map_names = std::move(names);
        notice = std::move(news);
    }

    set_loading_step("Ready", 1.0f);
    // The clock counts from start-up: this is the boot's length.
    eng::log_message(1, "Loading: ready %.0f ms after start", eng::now() * 1000.0);
    // Set last, once the lists are in place: mount_packs refuses to work until it is true.
    loaded.exchange(true);
}

// damaged_files_told carries over between calls, so the limit of four names is shared by them. Six
// files at first give four named messages and "2 more"; one file in a later call gives just "1
// more".
void App::tell_damaged_files()
{
    // A few by name; a data folder damaged throughout gets one line more
    // rather than a screen full of them.
    constexpr size_t named_max = 4;
    cv1::data::DamagedFiles damaged = cv1::data::take_damaged_files();
    size_t more = damaged.more;
    for (size_t i = 0; i < damaged.files.size(); ++i) {
        const cv1::data::DamagedFile& file = damaged.files[i];
        if (damaged_files_told >= named_max) {
            ++more;
            continue;
        }
        ++damaged_files_told;
        std::string name = file.path;
        const std::string root = data.root() + "/";
        // Shows the path relative to the data folder; a path outside it is shown whole.
        if (name.starts_with(root)) name.erase(0, root.size());
        ui::toast(ui::ToastError, "A Corvane data file is damaged and was skipped: %s (%s)",
                  name.c_str(), file.why.c_str());
    }
    if (more != 0)
        ui::toast(ui::ToastError, "%zu more damaged Corvane data files were skipped (see game.log)",
                  more);
}

// [SECTION] Map lists

const cv1::data::MapNameRow* App::find_map_name(const std::string& name) const
{
    // Compares with both the row's file name and its title. The result points into map_names and
    // is valid as long as that list is not replaced.
    std::string key = plain_form(name);
    for (const cv1::data::MapNameRow& row : map_names) {
        std::string row_name = cv1::data::lower_name(row.map_name);
        // Prefix and extension must go before plain_form drops the punctuation that marks them:
        // "cv_m_canyon.abc" becomes "canyon", not "cvmcanyonabc".
        if (row_name.size() >= 5 && row_name.compare(0, 5, "cv_m_") == 0) row_name.erase(0, 5);
        size_t dot = row_name.rfind('.');
        if (dot != std::string::npos) row_name.resize(dot);
        if (plain_form(row_name) == key) return &row;
        if (plain_form(row.title) == key) return &row;
    }
    return nullptr;
}

const PackMapEntry* App::find_pack_map(const std::string& name) const
{
    // The entries are a cache of the registry, rebuilt when its generation changes. A rebuild
    // invalidates pointers returned earlier, so callers should not keep them.
    if (pack_map_generation != pack::registry_generation()) {
        pack_map_generation = pack::registry_generation();
        pack_map_entries.clear();
        for (const pack::PackMap& map : pack::registry().maps)
            pack_map_entries.push_back(PackMapEntry{map.id, map.title, {}, {}, {}});
    }
    const std::string key = plain_form(name);
    // An empty key would match any id that has no letters or digits.
    if (key.empty()) return nullptr;
    for (const PackMapEntry& entry : pack_map_entries)
        if (plain_form(entry.id) == key) return &entry;
    return nullptr;
}

// The first source that knows the name wins: mounted packs, the name rows, then the map list. An
// unknown name comes back as it is.
std::string App::map_title(const std::string& name) const
{
    if (const pack::PackMap* map = pack::registry_map_by_name(name)) return map->title;
    if (const cv1::data::MapNameRow* row = find_map_name(name)) return row->title;
    for (const cv::MapListEntry& entry : map_list)
        if (entry.name == name) return entry.title;
    // The random choices are no maps: without a row of their own they would
    // show as the bare words in a list of titles.
    if (name == "allrandom") return "Random map";
    if (name == "hotrandom") return "Random hot map";
    return name;
}

uint8_t App::map_flag(const std::string& name)
{
    // Called for its side effect of filling map_modes; the returned list is dropped.
    maps_for_mode(0, false);
    for (const MapModes& record : map_modes)
        if (record.name == name) return record.objective;
    return 0;
}

std::vector<std::string> App::maps_for_mode(int mode, bool all)
{
    // After a change of packs, refresh_map_lists drops the "x-" records and sets the stale flag.
    // The remaining records are reused, and just the maps without one are loaded.
    if (map_modes.empty() || map_modes_stale) {
        for (const cv::MapListEntry& entry : map_list) {
            bool known = std::any_of(map_modes.begin(), map_modes.end(),
                                     [&](const MapModes& m) { return m.name == entry.name; });
            if (known) continue;
            std::optional<cv::Map> map = cv::load_map(data, entry.name, 4);
            // A map that fails to load gets no record, so it is offered in no mode and is tried
            // again at the next rebuild.
            if (!map) continue;
            MapModes record;
            record.name = entry.name;
            record.types = map_game_types(*map);
            record.objective = record.types.mission;
            map_modes.push_back(std::move(record));
        }
        map_modes_stale = false;
    }
    const GamesConfig games{session.modes_off, session.maps_off};
    std::vector<std::string> names;
    // With all set, maps the session has switched off are listed too.
    for (const MapModes& record : map_modes)
        if (map_supports_mode(mode, record.types) && (all || games.map_enabled(record.name)))
            names.push_back(record.name);
    sort_by_title(names);
    // With fewer than two maps there is nothing to choose at random, so the random entries are
    // left out.
    if (names.size() < 2) return names;
    // Added after sorting so that they stay on top: canyon and missile give allrandom, hotrandom,
    // then the two maps by title.
    std::vector<std::string> out{"allrandom"};
    bool hot = std::any_of(names.begin(), names.end(), [](const std::string& n) {
        return std::any_of(std::begin(hot_maps), std::end(hot_maps),
                           [&](const char* h) { return n == h; });
    });
    if (hot) out.push_back("hotrandom");
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

// Joins the lists of all modes. A map that supports several modes is kept once, and the final sort
// is needed because the names arrive mode by mode.
std::vector<std::string> App::room_map_names()
{
    std::vector<std::string> out;
    for (int mode = 0; mode < mode_count; ++mode)
        for (std::string& name : maps_for_mode(mode, true)) {
            if (name == "allrandom" || name == "hotrandom") continue;
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
        }
    sort_by_title(out);
    return out;
}

void App::sort_by_title(std::vector<std::string>& names) const
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    // Looks up each title once instead of at every comparison. The title is computed before the
    // string is moved from.
    for (std::string& n : names) keyed.emplace_back(map_title(n), std::move(n));
    // Stable, so maps with equal titles keep their incoming order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (auto& k : keyed) names.push_back(std::move(k.second));
}

} // namespace tln
