/*
 * Turns .vui text into a tree of nodes and draws that tree with Dear ImGui on each RenderVui call.
 * ParseVui runs a recursive-descent Parser over the text and stores the finished top-level nodes;
 * the document's valid flag then decides whether RenderVui draws anything. Drawing walks the tree
 * by node type, writes through the caller's bound pointers and adds pressed button ids to the
 * context. LoadVuiFile feeds a file's text to ParseVui, and PollVuiFile repeats that when the
 * watched file's time changes. The error buffer and the single watch are process-wide state.
 */
#include "gui/vui.h"

#include <fcntl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "eng/files.h"
#include "gui/watched_file.h"

namespace TlnGui {

namespace {

char error_text[160];

const char* fail(const char* message)
{
    std::snprintf(error_text, sizeof error_text, "%s", message);
    return error_text;
}

// [SECTION] Parsing

bool is_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool is_value_char(char c) { return is_word_char(c) || c == '#' || c == '%'; }

// Reads [p, end) without needing a terminating NUL. Reading moves p past what was taken and line
// follows the newlines passed, so code that moves p back must restore line too.
struct Parser {
    const char* p;
    const char* end;
    int line = 1;
    const char* message = nullptr;
    int error_line = 0;

    bool at_end() const { return p >= end; }
    // A NUL inside the text gives the same result as the end, so tests for the end use at_end
    // instead.
    char peek() const { return p < end ? *p : '\0'; }

    void skip()
    {
        while (p < end) {
            char c = *p;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                if (c == '\n') ++line;
                ++p;
            } else if (c == '/' && p + 1 < end && p[1] == '*') {
                p += 2;
                while (p < end && !(*p == '*' && p + 1 < end && p[1] == '/')) {
                    if (*p == '\n') ++line;
                    ++p;
                }
                // p is at the closing mark here, or at end when the comment was never closed and
                // has swallowed the rest of the text.
                p = p < end ? p + 2 : end;
            } else if (c == '/' && p + 1 < end && p[1] == '/') {
                while (p < end && *p != '\n') ++p;
            } else {
                return;
            }
        }
    }

    std::string run(bool (*accept)(char))
    {
        const char* from = p;
        while (p < end && accept(*p)) ++p;
        return std::string(from, p);
    }

    // At the opening quote; no escapes, and a missing closing quote takes
    // the rest of the text.
    std::string quoted()
    {
        const char* from = ++p;
        while (p < end && *p != '"') {
            if (*p == '\n') ++line;
            ++p;
        }
        std::string s(from, p);
        if (p < end) ++p;
        return s;
    }

    bool error(const char* what)
    {
        // Only the pointer is kept, so the message must outlive the parser, as the string literals
        // passed here do.
        message = what;
        error_line = line;
        return false;
    }

    // Reads one node and, by recursion, its children. False means message and error_line are set
    // and out may be partly filled.
    bool node(VuiNode& out, int depth)
    {
        skip();
        // Top-level nodes have depth 1, so 64 levels pass and the 65th fails before its type is
        // read. This bounds the recursion here and, for parsed documents, the one in draw.
        if (depth > VuiMaxDepth) return error("nesting too deep");
        out.type = run(is_word_char);
        if (out.type.empty()) return error("expected a node type");
        if (peek() == '#') {
            ++p;
            out.id = run(is_word_char);
        }
        skip();
        if (peek() == '"') out.text = quoted();
        for (;;) {
            // A word is an attribute only when '=' follows it; otherwise it starts the next node.
            // In `Text "a" Spacing`, Spacing is first read as a key, then p and line go back so
            // that the caller reads it again as a sibling.
            const char* back = p;
            const int back_line = line;
            skip();
            if (at_end() || peek() == '{' || peek() == '}') break;
            std::string key = run(is_word_char);
            skip();
            if (key.empty() || peek() != '=') {
                p = back;
                line = back_line;
                break;
            }
            ++p;
            skip();
            // An unquoted value may be empty: `min=` just before a brace stores an empty string.
            std::string value = peek() == '"' ? quoted() : run(is_value_char);
            out.attributes.emplace_back(std::move(key), std::move(value));
        }
        skip();
        if (peek() != '{') return true;
        ++p;
        for (;;) {
            skip();
            if (at_end()) return error("unterminated '{'");
            if (peek() == '}') {
                ++p;
                return true;
            }
            // Built in place: the recursion adds only to the child's own children, so the
            // reference to it stays valid.
            out.children.emplace_back();
            if (!node(out.children.back(), depth + 1)) return false;
        }
    }
};

// [SECTION] Drawing

const char* attribute(const VuiNode& n, const char* key)
{
    // Repeated keys are all stored by the parser; the first one wins here.
    for (const auto& [k, v] : n.attributes)
        if (k == key) return v.c_str();
    return nullptr;
}

// The fallback covers only a missing key. Text that is no number, such as min=abc, gives 0 from
// strtod.
float float_attribute(const VuiNode& n, const char* key, float fallback)
{
    const char* v = attribute(n, key);
    if (!v) return fallback;
    double d = std::strtod(v, nullptr);
    // The library refuses ranges beyond half the float range, and a NaN
    // would make a slider unusable.
    if (std::isnan(d)) return 0.0f;
    return float(std::fmax(-double(FLT_MAX) / 2, std::fmin(double(FLT_MAX) / 2, d)));
}

// The kind must match as well as the name, because the caller casts the result to bool*, float* or
// int* by it. Among duplicate bindings the first with a value wins.
void* binding(const VuiContext* context, const VuiNode& n, int kind)
{
    if (!context) return nullptr;
    const char* name = attribute(n, "bind");
    if (!name) name = "";
    for (const VuiBinding& b : context->bindings)
        if (b.kind == kind && b.name && b.value && std::strcmp(b.name, name) == 0) return b.value;
    return nullptr;
}

int slider_bound(float v)
{
    constexpr float lo = float(INT_MIN / 2), hi = float(INT_MAX / 2);
    // Fractions are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2. The bounding comes before
    // the cast because converting a float outside int's range is undefined.
    return int(std::fmax(lo, std::fmin(hi, std::trunc(v))));
}

// The library cannot hold a window whose id is 0 (it breaks into the
// debugger for it): a name made to hash to 0. Such a window is left out.
bool library_takes_window(const char* name) { return ImHashStr(name, 0, 0) != 0; }

// A child's window name as the library builds it, from the parent's name,
// the child's name and its id, cut to the library's formatting buffer.
bool library_takes_child(const char* name)
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    static std::vector<char> window_name;
    window_name.resize(size_t(g.TempBuffer.Size));
    ImFormatString(window_name.data(), window_name.size(), "%s/%s_%08X", g.CurrentWindow->Name, name, ImGui::GetID(name));
    return library_takes_window(window_name.data());
}

void draw(const VuiNode& n, VuiContext* context);

void draw_children(const VuiNode& n, VuiContext* context, bool same_line)
{
    for (size_t i = 0; i < n.children.size(); ++i) {
        // SameLine goes between items, so the first child is placed where the row begins.
        if (same_line && i > 0) ImGui::SameLine(0, -1);
        draw(n.children[i], context);
    }
}

void draw(const VuiNode& n, VuiContext* context)
{
    // The library reads labels up to their first NUL: a text that begins
    // with one is empty to it, and an empty label would make the item's id
    // its window's.
    const char* label = n.text.empty() || n.text[0] == '\0' ? n.type.c_str() : n.text.c_str();
    const std::string_view type = n.type;
    if (type == "Window") {
        // Returns before Begin, so no End is owed.
        if (!library_takes_window(label)) return;
        // A false result means collapsed or clipped: the children are skipped, but End is still
        // due. BeginChild and EndChild below pair the same way.
        if (ImGui::Begin(label, nullptr, 0)) draw_children(n, context, false);
        ImGui::End();
    } else if (type == "Group" || type == "Column") {
        ImGui::BeginGroup();
        draw_children(n, context, false);
        ImGui::EndGroup();
    } else if (type == "Row") {
        ImGui::BeginGroup();
        draw_children(n, context, true);
        ImGui::EndGroup();
    } else if (type == "Child") {
        // The library truncates a child's size through an int: a height past
        // that range is undefined there, and no screen is near this tall.
        constexpr float height_limit = 1.0e6f;
        const float height = std::clamp(float_attribute(n, "height", 0.0f), -height_limit, height_limit);
        const char* name = n.id.empty() ? label : n.id.c_str();
        if (!library_takes_child(name)) return;
        if (ImGui::BeginChild(name, ImVec2(0, height), ImGuiChildFlags_Borders, 0))
            draw_children(n, context, false);
        ImGui::EndChild();
    } else if (type == "Heading") {
        ImGui::SeparatorText(label);
    } else if (type == "Text") {
        ImGui::TextUnformatted(label);
    } else if (type == "Separator") {
        ImGui::Separator();
    } else if (type == "Spacing") {
        ImGui::Spacing();
    } else if (type == "Button") {
        // The id scope keeps sibling buttons with equal labels apart when their ids differ;
        // otherwise both would share one widget id.
        ImGui::PushID(n.id.empty() ? label : n.id.c_str());
        // A button without an id is drawn, but its press is not reported.
        if (ImGui::Button(label, ImVec2(0, 0)) && !n.id.empty() && context) context->clicked.push_back(n.id);
        ImGui::PopID();
    } else if (type == "Checkbox") {
        // An unbound box starts from false on every draw, so a click on it does not last.
        bool scratch = false;
        bool* value = static_cast<bool*>(binding(context, n, VuiBindBool));
        ImGui::Checkbox(label, value ? value : &scratch);
    } else if (type == "Slider") {
        const float lo = float_attribute(n, "min", 0.0f), hi = float_attribute(n, "max", 1.0f);
        // Float is tried first: a name bound as both float and int drives the float.
        if (float* f = static_cast<float*>(binding(context, n, VuiBindFloat))) {
            ImGui::SliderFloat(label, f, lo, hi, "%.3f", 0);
        } else if (int* i = static_cast<int*>(binding(context, n, VuiBindInt))) {
            ImGui::SliderInt(label, i, slider_bound(lo), slider_bound(hi), "%d", 0);
        } else {
            float scratch = lo;
            ImGui::SliderFloat(label, &scratch, lo, hi, "%.3f", 0);
        }
    } else {
        // An unknown type acts as a plain container: its children are drawn, its text and
        // attributes ignored.
        draw_children(n, context, false);
    }
}

// [SECTION] The watch

WatchedFile watched;
// Points at the caller's handle without owning it; null means there is nothing to poll.
VuiDocumentHandle* watched_handle = nullptr;

} // namespace

void CreateVuiDocument(VuiDocumentHandle* handle)
{
    // Destroys any document already held. The new one is not valid, and so not drawn, until a
    // parse succeeds.
    if (handle) *handle = std::make_unique<VuiDocument>();
}

void DestroyVuiDocument(VuiDocumentHandle* handle)
{
    if (handle) handle->reset();
}

bool IsVuiDocumentValid(const VuiDocumentHandle* handle) { return handle && *handle && (*handle)->valid; }

bool ParseVui(const char* text, size_t length, VuiDocumentHandle* handle, const char** error_out)
{
    if (error_out) *error_out = nullptr;
    if (!handle) return false;
    if (!*handle) CreateVuiDocument(handle);
    VuiDocument& doc = **handle;
    doc.nodes.clear();
    const char* from = text ? text : "";
    // Null text counts as empty whatever the length, and empty text parses to a valid document
    // with no nodes.
    Parser parser{from, from + (text ? length : 0)};
    bool ok = true;
    for (;;) {
        parser.skip();
        if (parser.at_end()) break;
        VuiNode n;
        if (!parser.node(n, 1)) {
            ok = false;
            break;
        }
        // Only complete top-level nodes get here; one that fails partway is dropped with its
        // children.
        doc.nodes.push_back(std::move(n));
    }
    doc.valid = ok;
    if (!ok) {
        std::snprintf(error_text, sizeof error_text, "line %d: %s", parser.error_line, parser.message);
        if (error_out) *error_out = error_text;
    }
    return ok;
}

bool LoadVuiFile(const char* path, VuiDocumentHandle* handle, const char** error_out)
{
    if (error_out) *error_out = nullptr;
    const char* error = nullptr;
    std::optional<std::string> text;
    if (path) text = eng::fs::read_text_bounded(path, VuiMaxFileBytes);
    if (!text) {
        // The bounded read tells no reason; a file that opens but was
        // refused is too large, not regular, or failed to read.
        int fd = path ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // Only whether the open worked matters. O_NONBLOCK keeps it from waiting on a FIFO that
        // has no writer.
        if (fd >= 0) ::close(fd);
        error = fail(fd >= 0 ? "read error" : "could not open .vui file");
        if (error_out) *error_out = error;
        return false;
    }
    return ParseVui(text->data(), text->size(), handle, error_out);
}

void RenderVui(const VuiDocumentHandle* handle, VuiContext* context)
{
    if (!IsVuiDocumentValid(handle)) return;
    if (context) context->clicked.clear();
    for (const VuiNode& n : (*handle)->nodes) draw(n, context);
}

// Records the file's present time without loading it, so the caller loads the first version
// itself.
bool WatchVuiFile(const char* path, VuiDocumentHandle* handle)
{
    watched.Watch(path);
    watched_handle = path ? handle : nullptr;
    return path != nullptr;
}

void PollVuiFile()
{
    if (!watched_handle) return;
    // The error text is dropped here. After a failed read the old document is still drawn; after a
    // failed parse nothing is drawn until a later reload succeeds.
    if (watched.Changed()) LoadVuiFile(watched.Path.c_str(), watched_handle, nullptr);
}

} // namespace TlnGui
