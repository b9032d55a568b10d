/*
 * Reads text files from the lobby library and turns the map name table into rows. Loading fetches
 * the whole file, parsing cleans each line and splits it into columns, and lines that are too
 * short are counted and logged. A missing file gives an empty table, so callers need no error
 * path. The rows hold copies of their text and stay valid after the file's contents are gone.
 */
#include "data/text_files.h"

#include "data/game_data.h"
#include "data/status.h"
#include "eng/log.h"
#include "eng/text.h"

namespace cv1::data {

namespace {

constexpr int lobby = static_cast<int>(LibraryId::lobby);

std::vector<std::string> split_columns(std::string_view line)
{
    std::vector<std::string> out;
    // A single tab makes the whole line tab-separated. Blanks then belong to the column, so "Snow
    // Field" needs no quotes.
    if (line.find('\t') != std::string_view::npos) {
        for (std::string_view column : eng::split(line, '\t', false))
            out.emplace_back(eng::trim(column));
        while (!out.empty() && out.back().empty())
            out.pop_back();
        return out;
    }
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote runs to the end of the line. i then ends up one past the size,
            // which still stops the loop.
            if (close == std::string_view::npos) close = line.size();
            out.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // Looking for a blank is enough, since lines with tabs have already returned above.
        size_t end = line.find(' ', i);
        if (end == std::string_view::npos) end = line.size();
        out.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

} // namespace

const std::string& MapNameRow::picture() const
{
    // The function returns a reference, so the empty fallback has to outlive the call.
    static const std::string none;
    return fields.empty() ? none : fields.front();
}

std::optional<std::string> read_text_file(GameData& data, std::string_view name)
{
    auto bytes = data.read_named(lobby, name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::vector<MapNameRow> parse_map_names(std::string_view text, size_t* skipped)
{
    std::vector<MapNameRow> rows;
    size_t short_lines = 0;
    for (std::string_view raw : eng::split(text, '\n', true)) {
        std::string_view line = eng::trim(raw);
        // The marker is cut before the test for empty lines, so a line with nothing but endl is
        // dropped and not counted as too short.
        if (line.size() >= 4 && line.ends_with("endl"))
            line = eng::trim(line.substr(0, line.size() - 4));
        if (line.empty() || line.starts_with("//") || line.starts_with(";") ||
            line.starts_with("*"))
            continue;
        std::vector<std::string> columns = split_columns(line);
        if (columns.size() < 3) {
            ++short_lines;
            continue;
        }
        MapNameRow row;
        row.id = std::move(columns[0]);
        row.map_name = std::move(columns[1]);
        row.title = std::move(columns[2]);
        // The check above guarantees three columns, so begin() + 3 is at most the end, and a row
        // of exactly three gets no fields.
        row.fields.assign(std::make_move_iterator(columns.begin() + 3),
                          std::make_move_iterator(columns.end()));
        rows.push_back(std::move(row));
    }
    if (skipped) *skipped = short_lines;
    return rows;
}

std::vector<MapNameRow> load_map_names(GameData& data)
{
    auto text = read_text_file(data, "MapName.txt");
    // A missing file is not logged, unlike one that has text but gives no rows.
    if (!text) return {};
    size_t skipped = 0;
    std::vector<MapNameRow> rows = parse_map_names(*text, &skipped);
    if (skipped > 0)
        eng::log_message(2, "CV: MapName.txt: %zu lines with fewer than three columns skipped",
                         skipped);
    // This also reports a file made up of notes and headers alone, where no line was counted as
    // skipped.
    if (rows.empty() && !text->empty())
        eng::log_message(2, "CV: MapName.txt: %s", status_text(Status::parse_error));
    return rows;
}

} // namespace cv1::data
