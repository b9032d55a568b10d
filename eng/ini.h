// The INI-style configuration text: "[section]" headers and "key = value"
// lines with "#", ";" and "//" comments, read into a document and written
// back with CR LF line ends.
//
// Keys and section names read from text are lower-cased; values keep their
// case. A key may repeat: every occurrence is kept, lookups take the first
// and get_list takes them all. Lookups compare byte for byte, so callers ask
// with lower-case names. The typed getters never fail; they fall back on the
// caller's default.
//
// Plain data with no shared state: any thread may parse or write its own
// document. Nothing here touches files or logs; callers read and write the
// text themselves (the atomic write of eng/files.h).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::ini {

struct Section {
    std::string name; // empty for the root section
    std::vector<std::pair<std::string, std::string>> entries;
    int line = 0; // 1-based line of the header; 0 for the root and added sections

    bool has(std::string_view key) const;
    // The view points into this section, or into def when the key is absent.
    std::string_view get(std::string_view key, std::string_view def = {}) const;
    std::string get_string(std::string_view key, std::string_view def = {}) const;
    int get_int(std::string_view key, int def) const;
    float get_float(std::string_view key, float def) const;
    bool get_bool(std::string_view key, bool def) const;
    std::vector<std::string_view> get_list(std::string_view key) const;
    // Replaces the first entry's value, or appends the key exactly as given.
    void set(std::string_view key, std::string_view value);
};

struct Document {
    std::vector<Section> sections;

    const Section* find(std::string_view name) const;
    Section* find(std::string_view name);
    std::vector<const Section*> sections_named(std::string_view name) const;
    // The first section with this exact name, else a new one named name
    // lower-cased at the end (after a root section when the document is empty).
    // The reference lasts until the next section is added.
    Section& section(std::string_view name);
    // The unnamed first section, or a shared empty one when there is none.
    const Section& root() const;
};

// Fills doc from text. On failure error (when given) names the line, and doc
// keeps what was read before it.
bool parse(std::string_view text, Document& doc, std::string* error = nullptr);

std::string write(const Document& doc);

} // namespace eng::ini
