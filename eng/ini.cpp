// The configuration text, both directions:
//
//   text     := [EF BB BF] line ( LF line )*      lines numbered from 1
//   line     := trimmed; empty | "#..." | ";..." | "//..."   skipped
//             | "[" name "]" anything             name trimmed, lower-cased
//             | key "=" value                     key trimmed, lower-cased
//   value    := trimmed; "\"" raw "\""            quotes removed, nothing else
//             | raw [ " #..." ] [ " //..." ]      inline comment needs a blank
//
// The writer gives every section but the first a header, puts a blank line
// before every header but a first one, ends every line with CR LF and quotes
// a value holding "#" or "//", with a blank at either end, or in a pair of
// double quotes (which the reader would take off).
#include "eng/ini.h"

#include <climits>

#include "eng/text.h"

namespace eng::ini {

namespace {

const Section empty_section;

std::string_view strip_inline_comment(std::string_view value) {
    size_t cut = value.find(" #");
    if (cut != std::string_view::npos)
        value = trim(value.substr(0, cut));
    cut = value.find(" //");
    if (cut != std::string_view::npos)
        value = trim(value.substr(0, cut));
    return value;
}

std::string_view entry_value(std::string_view raw) {
    std::string_view value = trim(raw);
    if (value.size() < 2)
        return value;
    if (value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return strip_inline_comment(value);
}

bool is_comment(std::string_view line) {
    return line[0] == '#' || line[0] == ';' || line.starts_with("//");
}

// A line feed inside a name, key or value would start a new line of the file
// and let text from outside (a player's name, say) add entries of its own;
// the writer turns line breaks into blanks instead.
void append_flat(std::string& out, std::string_view text) {
    for (char c : text)
        out.push_back(c == '\n' || c == '\r' ? ' ' : c);
}

bool needs_quotes(std::string_view value) {
    if (value.empty())
        return false;
    return value.find('#') != std::string_view::npos ||
           value.find("//") != std::string_view::npos || value.front() == ' ' ||
           value.back() == ' ' ||
           (value.size() >= 2 && value.front() == '"' && value.back() == '"');
}

} // namespace

// [SECTION] Section

bool Section::has(std::string_view key) const {
    for (const auto& e : entries)
        if (e.first == key)
            return true;
    return false;
}

std::string_view Section::get(std::string_view key, std::string_view def) const {
    for (const auto& e : entries)
        if (e.first == key)
            return e.second;
    return def;
}

std::string Section::get_string(std::string_view key, std::string_view def) const {
    return std::string(get(key, def));
}

// An absent key reads as empty text, which no parser accepts.
int Section::get_int(std::string_view key, int def) const {
    int v = def;
    return parse_int(get(key), v) ? v : def;
}

float Section::get_float(std::string_view key, float def) const {
    float v = def;
    return parse_float(get(key), v) ? v : def;
}

bool Section::get_bool(std::string_view key, bool def) const {
    bool v = def;
    return parse_bool(get(key), v) ? v : def;
}

std::vector<std::string_view> Section::get_list(std::string_view key) const {
    std::vector<std::string_view> out;
    for (const auto& e : entries)
        if (e.first == key)
            out.push_back(e.second);
    return out;
}

void Section::set(std::string_view key, std::string_view value) {
    for (auto& e : entries) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    entries.emplace_back(std::string(key), std::string(value));
}

// [SECTION] Document

const Section* Document::find(std::string_view name) const {
    for (const auto& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

Section* Document::find(std::string_view name) {
    for (auto& s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::vector<const Section*> Document::sections_named(std::string_view name) const {
    std::vector<const Section*> out;
    for (const auto& s : sections)
        if (s.name == name)
            out.push_back(&s);
    return out;
}

Section& Document::section(std::string_view name) {
    if (Section* s = find(name))
        return *s;
    if (sections.empty() && !name.empty())
        sections.emplace_back();
    sections.emplace_back();
    sections.back().name = to_lower(name);
    return sections.back();
}

const Section& Document::root() const {
    if (!sections.empty() && sections.front().name.empty())
        return sections.front();
    return empty_section;
}

// [SECTION] Reading and writing

bool parse(std::string_view text, Document& doc, std::string* error) {
    doc.sections.clear();
    doc.sections.emplace_back();
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (number < INT_MAX)
            ++number;

        if (line.empty() || is_comment(line))
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string_view::npos) {
                if (error)
                    *error = format("line %d: missing ']'", number);
                return false;
            }
            Section& s = doc.sections.emplace_back();
            s.name = to_lower(trim(line.substr(1, close - 1)));
            s.line = number;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            if (error)
                *error = format("line %d: expected 'key = value'", number);
            return false;
        }
        doc.sections.back().entries.emplace_back(to_lower(trim(line.substr(0, eq))),
                                                 std::string(entry_value(line.substr(eq + 1))));
    }
    return true;
}

std::string write(const Document& doc) {
    std::string out;
    for (const Section& s : doc.sections) {
        // Only the first section goes without a header; a later one with an
        // empty name gets "[]" so that its entries stay out of the section
        // before it.
        if (!s.name.empty() || &s != &doc.sections.front()) {
            if (!out.empty())
                out.append("\r\n");
            out.push_back('[');
            append_flat(out, s.name);
            out.append("]\r\n");
        }
        for (const auto& [key, value] : s.entries) {
            append_flat(out, key);
            out.append(" = ");
            std::string flat;
            append_flat(flat, value);
            if (needs_quotes(flat)) {
                out.push_back('"');
                out.append(flat);
                out.push_back('"');
            } else {
                out.append(flat);
            }
            out.append("\r\n");
        }
    }
    return out;
}

} // namespace eng::ini
