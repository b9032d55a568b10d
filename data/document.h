// Window-description documents: the brace-structured text files of the
// lobby library that describe Corvane's 1024 x 768 interface pages, read
// into a tree of nodes (a type name, keyed lists of values, children).
//
// Corvane does not document the grammar; this reader is a tolerant
// stand-in:
//   - tokens are bare words or double-quoted strings, kept with their
//     quotes; "=" and "," between tokens are skipped;
//   - "//" to the end of the line and "/* ... */" are comments;
//   - a word followed (after blanks or line ends) by "{" opens a child node
//     of that type, "}" closes it; words before it on its line form a
//     statement of their own; a "{" with no word before it opens a node
//     with an empty type name;
//   - any other statement, ended by a line end or ";", is KEY value...; a
//     later statement with the same key replaces the earlier one;
//   - the root is a node with an empty type name holding the top level.
// Unbalanced braces, or nodes nested deeper than 64, do not parse.
// Nodes are plain values and never change once parsed; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/status.h"

namespace cv1::data {

class GameData;

struct TextNode {
    std::string type;
    std::vector<std::pair<std::string, std::vector<std::string>>> values; // by exact key
    std::vector<TextNode> children;

    // The key's list of values, or null when the key is missing.
    const std::vector<std::string>* find_values(std::string_view key) const;

    // "ID" as a base-10 integer; 0 when missing.
    int id() const;
    // The first value, with one pair of enclosing double quotes removed;
    // empty when the key is missing or has no value.
    std::string attribute(std::string_view key) const;
    // The first value as a base-10 integer (0 when it is no number); the
    // default when the key is missing or has no value.
    int int_attribute(std::string_view key, int fallback) const;
    // "RECT" as left, top, right, bottom; false, writing nothing, when the
    // key is missing or has fewer than four values.
    bool rect(int& left, int& top, int& right, int& bottom) const;
    // Depth-first, each node before its children, this node included: the
    // first node with that ID and, unless type_name is empty, that type
    // (compared exactly).
    const TextNode* find_by_id(int id, std::string_view type_name = {}) const;
    // Appends every node of that type (exactly), this one included, in the
    // same order.
    void collect(std::string_view type_name, std::vector<const TextNode*>& out) const;
};

// Base-10 integer with an optional sign; false for anything else. Values
// beyond the range of int are clamped.
bool parse_decimal(std::string_view text, int& out);

struct TextDocument {
    // ".txt" is appended unless the name already ends in exactly ".txt"; the
    // file is read from the lobby library. None when it is missing or does
    // not parse (logged as "CV: <file>: parse error ..." and noted as a
    // damaged file). `status`, when given, tells which.
    static std::optional<TextNode> load(GameData& data, std::string_view name,
                                        Status* status = nullptr);
    // `error_line`, when given, receives the line of the first fault.
    static std::optional<TextNode> parse(std::string_view text, Status* status = nullptr,
                                         int* error_line = nullptr);
};

inline constexpr int document_max_depth = 64;

} // namespace cv1::data

namespace tln::ui {

// A node of a Corvane window-description document, as the interface kit
// reads it.
using Page = cv1::data::TextNode;

} // namespace tln::ui
