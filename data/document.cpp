/*
 * Turns brace-structured text into a tree of nodes and answers queries on it. The lexer cuts the
 * text into tokens that are views into it; the parser gathers words into a statement, and a line
 * end, semicolon or brace decides whether they become a key with values or name a child node. A
 * stack of pointers from the root to the innermost open node tells where each goes. Strings are
 * copied as they enter the tree, so the text need only outlive the parse.
 */
#include "data/document.h"

#include <climits>

#include "data/damage.h"
#include "data/game_data.h"
#include "eng/log.h"
#include "eng/text.h"

namespace cv1::data {

// [SECTION] Nodes

const std::vector<std::string>* TextNode::find_values(std::string_view key) const
{
    for (const auto& [name, list] : values)
        if (name == key) return &list;
    return nullptr;
}

bool parse_decimal(std::string_view text, int& out)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // Growth stops once value passes 2147483648, so a long run of digits cannot overflow while
        // the remaining characters are still checked. 99999999999 stops at 9999999999 and clamps
        // to 2147483647.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

int TextNode::id() const
{
    return int_attribute("ID", 0);
}

std::string TextNode::attribute(std::string_view key) const
{
    const auto* list = find_values(key);
    if (!list || list->empty()) return std::string();
    const std::string& v = list->front();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

int TextNode::int_attribute(std::string_view key, int fallback) const
{
    const auto* list = find_values(key);
    if (!list || list->empty()) return fallback;
    int value = 0;
    // The fallback covers a missing value only: with fallback 7, "ID abc" gives 0. Quotes are not
    // stripped here, so a quoted number also gives 0.
    return parse_decimal(list->front(), value) ? value : 0;
}

bool TextNode::rect(int& left, int& top, int& right, int& bottom) const
{
    const auto* list = find_values("RECT");
    if (!list || list->size() < 4) return false;
    int v[4];
    for (int i = 0; i < 4; ++i)
        if (!parse_decimal((*list)[static_cast<size_t>(i)], v[i])) v[i] = 0;
    left = v[0];
    top = v[1];
    right = v[2];
    bottom = v[3];
    return true;
}

const TextNode* TextNode::find_by_id(int wanted, std::string_view type_name) const
{
    // A node without an ID counts as 0, so asking for 0 can find a node that has none.
    if (id() == wanted && (type_name.empty() || type == type_name)) return this;
    for (const TextNode& child : children)
        if (const TextNode* hit = child.find_by_id(wanted, type_name)) return hit;
    return nullptr;
}

void TextNode::collect(std::string_view type_name, std::vector<const TextNode*>& out) const
{
    if (type == type_name) out.push_back(this);
    for (const TextNode& child : children)
        child.collect(type_name, out);
}

// [SECTION] Reading

namespace {

enum class Tok { word, text, open, close, end_statement, line_end, done };

struct Lexer {
    std::string_view s;
    size_t i = 0;
    int line = 1;
    std::string_view value;

    // A slash is not in this list because a single one belongs to the word, as in "ui/back";
    // next() itself looks for the pairs that begin a comment.
    static bool breaks_word(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '{' || c == '}' ||
               c == ';' || c == '=' || c == ',' || c == '"';
    }

    Tok next()
    {
        for (;;) {
            if (i >= s.size()) return Tok::done;
            char c = s[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '=' || c == ',' || c == '\0') {
                ++i;
            } else if (c == '\n') {
                ++i;
                ++line;
                return Tok::line_end;
            } else if (s.compare(i, 2, "//") == 0) {
                // Stops before the newline, so the next round still reports the line end that
                // closes the statement.
                while (i < s.size() && s[i] != '\n')
                    ++i;
            } else if (s.compare(i, 2, "/*") == 0) {
                size_t close = s.find("*/", i + 2);
                size_t stop = close == std::string_view::npos ? s.size() : close + 2;
                bool crossed = false;
                for (; i < stop; ++i)
                    if (s[i] == '\n') {
                        ++line;
                        crossed = true;
                    }
                // A block comment that spans lines ends the statement like a line end, while one
                // inside a line leaves the statement whole.
                if (crossed) return Tok::line_end;
            } else if (c == '{') {
                ++i;
                return Tok::open;
            } else if (c == '}') {
                ++i;
                return Tok::close;
            } else if (c == ';') {
                ++i;
                return Tok::end_statement;
            } else if (c == '"') {
                // An unclosed quote runs to the end of its line.
                size_t close = s.find_first_of("\"\n", i + 1);
                size_t stop = close != std::string_view::npos && s[close] == '"' ? close + 1
                              : close == std::string_view::npos                  ? s.size()
                                                                                 : close;
                value = s.substr(i, stop - i);
                i = stop;
                return Tok::text;
            } else {
                size_t start = i;
                while (i < s.size() && !breaks_word(s[i]) && s.compare(i, 2, "//") != 0 &&
                       s.compare(i, 2, "/*") != 0)
                    ++i;
                value = s.substr(start, i - start);
                return Tok::word;
            }
        }
    }
};

// Stores a statement as key and values, copying the views, and empties it; the parser counts on
// that to begin the next one. A repeated key keeps its first place in the list but takes the new
// values.
void set_value(TextNode& node, std::vector<std::string_view>& statement)
{
    if (statement.empty()) return;
    std::vector<std::string> list(statement.begin() + 1, statement.end());
    std::string_view key = statement.front();
    statement.clear();
    for (auto& [name, values] : node.values) {
        if (name == key) {
            values = std::move(list);
            return;
        }
    }
    node.values.emplace_back(std::string(key), std::move(list));
}

} // namespace

std::optional<TextNode> TextDocument::parse(std::string_view text, Status* status, int* error_line)
{
    auto fail = [&](int line) -> std::optional<TextNode> {
        if (status) *status = Status::parse_error;
        if (error_line) *error_line = line;
        return std::nullopt;
    };

    TextNode root;
    std::vector<TextNode*> stack{&root};
    std::vector<std::string_view> statement;
    // A lone word at the end of a line: a key without values, unless the
    // next token opens a node.
    std::string_view pending;
    bool has_pending = false;
    auto flush_pending = [&] {
        if (!has_pending) return;
        std::vector<std::string_view> lone{pending};
        set_value(*stack.back(), lone);
        has_pending = false;
    };

    Lexer lex;
    lex.s = text;
    for (;;) {
        Tok t = lex.next();
        switch (t) {
        case Tok::word:
        case Tok::text:
            flush_pending();
            statement.push_back(lex.value);
            break;
        case Tok::line_end:
            // A lone word waits, since a brace may follow on a later line. Blank lines leave it
            // waiting: their empty statement goes to the other branch, where set_value does
            // nothing.
            if (statement.size() == 1 && !has_pending) {
                pending = statement.front();
                has_pending = true;
                statement.clear();
            } else {
                set_value(*stack.back(), statement);
            }
            break;
        case Tok::end_statement:
            flush_pending();
            set_value(*stack.back(), statement);
            break;
        case Tok::open: {
            std::string_view type;
            if (!statement.empty()) {
                // The word right before the brace names the node; what came
                // before it on the line is a statement of its own.
                type = statement.back();
                statement.pop_back();
                // "ID 5 BUTTON {" gives the current node ID 5 and opens a BUTTON child.
                set_value(*stack.back(), statement);
            } else if (has_pending) {
                type = pending;
                has_pending = false;
            }
            // The stack counts the root too: 64 open nodes make size 65, so the 65th nested brace
            // is refused. This also bounds the recursion of find_by_id and collect.
            if (stack.size() > document_max_depth) return fail(lex.line);
            TextNode& parent = *stack.back();
            // Growing children may move closed siblings but no node on the stack: an open node
            // sits in its parent's list, which grows only after that node is closed. The stored
            // pointers therefore hold.
            parent.children.emplace_back();
            parent.children.back().type = std::string(type);
            stack.push_back(&parent.children.back());
            break;
        }
        case Tok::close:
            // The last statement before a closing brace needs no line end or semicolon.
            flush_pending();
            set_value(*stack.back(), statement);
            // Only the root is left, so this brace closes nothing.
            if (stack.size() == 1) return fail(lex.line);
            stack.pop_back();
            break;
        case Tok::done:
            flush_pending();
            set_value(*stack.back(), statement);
            // A node still open at the end of the text fails, with the last line as the place.
            if (stack.size() != 1) return fail(lex.line);
            if (status) *status = Status::ok;
            return root;
        }
    }
}

std::optional<TextNode> TextDocument::load(GameData& data, std::string_view name, Status* status)
{
    std::string file(name);
    if (!file.ends_with(".txt")) file += ".txt";
    auto bytes = data.read_named(static_cast<int>(LibraryId::lobby), file);
    // A missing file is told here through status alone; the log line and damage note below are for
    // a file that was read but does not parse.
    if (!bytes) {
        if (status) *status = Status::entry_not_found;
        return std::nullopt;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    int line = 0;
    Status parsed = Status::ok;
    auto root = parse(text, &parsed, &line);
    if (status) *status = parsed;
    if (!root) {
        const std::string why = eng::format("%s at line %d", status_text(parsed), line);
        eng::log_message(2, "CV: %s: %s", file.c_str(), why.c_str());
        // The page it lays out shows empty: the player is told which file.
        note_damaged_file(file, why);
    }
    return root;
}

} // namespace cv1::data
