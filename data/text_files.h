// Text files of the lobby library: any named text file, and the map-name
// table "MapName.txt".
//
// Corvane does not document the table's layout; what is read here is its
// known columns (id, map name, display title) and whatever follows them, as
// a tolerant stand-in. Bytes are kept as they are (no code-page change).
// Any thread (the data root serialises its own libraries).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv1::data {

class GameData;

struct MapNameRow {
    std::string id;
    std::string map_name; // as written, may begin "cv_m_" and carry an extension
    std::string title;
    std::vector<std::string> fields; // the further columns, in order

    // The first further column, which names the map's loading picture.
    const std::string& picture() const;
};

// The named text file of the lobby library; none when missing.
std::optional<std::string> read_text_file(GameData& data, std::string_view name);

// One row per line with at least three columns. A line holding a tab is
// split at tabs, any other at runs of blanks with double-quoted columns
// kept whole (without their quotes). Lines beginning "//", ";" or "*" are
// notes, and a trailing "endl" is dropped as in Corvane's other texts.
// `skipped`, when given, counts the lines with fewer than three columns.
std::vector<MapNameRow> parse_map_names(std::string_view text, size_t* skipped = nullptr);

// The rows of the lobby library's "MapName.txt"; empty when it is missing.
std::vector<MapNameRow> load_map_names(GameData& data);

} // namespace cv1::data
