/*
 * Draws and runs page widgets anew on each call, in classic units that classic_scale() turns into
 * pixels wherever an ImGui item needs a place or size. The node functions first look up their node
 * by id and type, which also fills the rectangle, and return early without one. After that they
 * paint a background, submit the ImGui or hit items, and report the player's input through the
 * return value and reference arguments. What is pushed on an ImGui stack is popped in the same
 * function. Only the list box's scroll place outlives a call here; texts and selections belong to
 * the caller.
 */
#include "ui/kit/classic/fields.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "ui/kit/classic/draw.h"
#include "ui/kit/classic/lists.h"
#include "ui/kit/classic/space.h"
#include "ui/kit/text.h"
#include "ui/kit/text_field.h"
#include "ui/kit/widgets.h"

namespace tln::ui {

namespace {

constexpr uint32_t frame_grey = 0xFF4E5050;
// Drawing and mouse hit testing both use this pitch, so a row lights up exactly where it is
// painted.
constexpr float row_pitch = 21;
constexpr float title_height = 23;

// Per LISTBOX node, for the whole run.
std::map<const Page*, float> listbox_firsts;

// Filled by node_listbox from the node's children and cleared on its next call. The pointers are
// borrowed, so an entry must not be used once that page is gone.
struct Column {
    const Page* node;
    // In classic units. The last column's width is widened after loading to fill the list.
    float width;
};
// Rebuilt every frame; kept so that a frame allocates nothing.
std::vector<Column> columns;

// The GUI library truncates sizes to int: a page's huge rectangle is held
// to a million pixels, as its places are.
float on_screen(float pixels) { return std::min(std::max(pixels, 0.0f), 1.0e6f); }

// The GUI's font size that renders at `pixels` under the style's scale.
float unscaled(float pixels) { return pixels / std::max(ImGui::GetStyle().FontScaleMain, 0.01f); }

// True for the second and later bytes of a UTF-8 character, whose top two bits are 10. In the pair
// C3 A9, A9 passes and C3 does not.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The view points into the node's own value, so it lasts only as long as that value does. A column
// without a title gives an empty view.
std::string_view title_of(const Page& column)
{
    const std::vector<std::string>* values = column.find_values("TITLE");
    if (!values || values->empty()) return {};
    std::string_view t = values->front();
    // A single quote mark is both front and back; the size test leaves such a title as it is
    // instead of treating it as a pair.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return t;
}

} // namespace

// The caller's string is copied into a local buffer, edited there and copied back on each call.
// The text is therefore cut to the limit even when nobody types, and anything after an embedded
// zero byte is lost.
bool classic_edit(int id, std::string& text, int limit, const char* hint, bool password,
                  bool enabled, float left, float top, float right, float bottom,
                  uint32_t back_colour, uint32_t text_colour)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    classic_fill(back_colour, left, top, right, bottom);
    classic_frame(list, frame_grey, left, top, right, bottom);
    // The top of 250 keeps the text and its closing zero inside the 256-byte buffer.
    limit = std::clamp(limit, 1, 250);
    char buffer[256];
    // With limit 4 and "abc" followed by the bytes C3 A9, length starts at 4, text[4] is a
    // continuation byte, and length drops to 3, so the split character goes entirely.
    size_t length = std::min(text.size(), size_t(limit));
    // Cut before a character that would not fit whole.
    if (length < text.size())
        while (length > 0 && continuation(text[length])) --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    const ImVec2 scale = classic_scale();
    const float px = 12.0f * scale.y;
    // ImGui multiplies the font size by the style's scale, so the size is divided by it first and
    // the text comes out at px pixels.
    ImGui::PushFont(font_classic_bold(), unscaled(px));
    // Half the height left over by the text goes above it, which centres the line: a box 20 units
    // high at scale 1 gets (20 - 12) / 2 = 4. A box lower than its text gets 0.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(4.0f * scale.x, on_screen(((bottom - top) * scale.y - px) * 0.5f)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // The frame itself is transparent so that the fill drawn above shows through; hovering and
    // editing only add a faint white veil.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0x00000000u);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0x0AFFFFFFu);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0x0EFFFFFFu);
    ImGui::PushStyleColor(ImGuiCol_Text, text_colour);
    ImGui::SetCursorScreenPos(classic_to_screen(left, top));
    ImGui::SetNextItemWidth(on_screen((right - left) * scale.x));
    // The item's label is the same for each field, so the id is what keeps two fields in one
    // window apart.
    ImGui::PushID(id);
    if (!enabled) ImGui::BeginDisabled();
    // With this flag the return value means Enter, not an edit, so it cannot tell whether the text
    // changed.
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue;
    if (password) flags |= ImGuiInputTextFlags_Password;
    const bool entered =
        ImGui::InputTextWithHint("##edit", hint ? hint : "", buffer, size_t(limit) + 1, flags);
    bridge_text_input(buffer, size_t(limit) + 1);
    if (!enabled) ImGui::EndDisabled();
    ImGui::PopID();
    // Four colours and two style variables were pushed above; a changed push needs its count
    // changed here.
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(2);
    ImGui::PopFont();
    // Drawn after the item so that the shade dims the text as well as the background.
    if (!enabled) classic_fill(0x6E000000, left, top, right, bottom);
    // Copied back whether or not Enter was pressed, since typing does not show in the return
    // value.
    text.assign(buffer);
    return entered && enabled;
}

// Leaves the text alone when the node is missing. Otherwise the field is always enabled, and the
// colours fall back to a translucent black background and opaque white text.
bool node_edit(const PageHolder& page, int id, std::string& text, const char* hint, bool password)
{
    ClassicRect r;
    const Page* node = find_node(page, id, "EDIT", r);
    if (!node) return false;
    return classic_edit(id, text, std::clamp(node->int_attribute("LIMITTEXT", 64), 1, 250), hint,
                        password, true, r.left, r.top, r.right, r.bottom,
                        node_colour(*node, "BACKCOLOR").value_or(0xAA000000),
                        node_colour(*node, "FONTCOLOR").value_or(0xFFFFFFFF));
}

// Returns true for a pick of the item already selected too, so the caller must compare if it needs
// a real change.
bool node_combobox(const PageHolder& page, int id, int& selected, const std::string* items,
                   int count)
{
    ClassicRect r;
    const Page* node = find_node(page, id, "COMBOBOX", r);
    // An empty list has to leave before the clamp, which would otherwise get an upper bound of -1
    // below its lower bound of 0.
    if (!node || !items || count <= 0) return false;
    selected = std::clamp(selected, 0, count - 1);
    ImDrawList* list = ImGui::GetWindowDrawList();
    classic_fill(0xEB141616, r.left, r.top, r.right, r.bottom);
    classic_frame(list, frame_grey, r.left, r.top, r.right, r.bottom);
    const bool up = node->attribute("STYLE") == "up";
    // The arrow button takes a square of the box's height at the right end, and the text stops
    // where it begins.
    const float h = r.bottom - r.top;
    classic_sprite(up ? "scroll_up_button_1" : "scroll_down_button_1", 0, 2, 0xFFFFFFFF,
                   r.right - h, r.top + 2, r.right - 2, r.bottom - 2);
    draw_classic_text(list, items[selected], 0xFFC4C8C8, 0, true, r.left + 2, r.top, r.right - h,
                      r.bottom, 12.0f, true, false);
    // OpenPopup and BeginPopup find each other by name within the current id scope, so both must
    // stay between this push and its pop.
    ImGui::PushID(id);
    if (classic_hit_button("##combo", id, nullptr, nullptr, r.left, r.top, r.right, r.bottom)) {
        play_click();
        ImGui::OpenPopup("##combo_popup");
    }
    const float height = float(count) * 20.0f;
    // For a box from 100 to 120 with 3 items the height is 60: an upward list starts at 40 and a
    // downward one at 120.
    const float list_top = up ? r.top - height : r.bottom;
    const ImVec2 scale = classic_scale();
    // Position and size apply to the next window begun, so they must come before BeginPopup.
    ImGui::SetNextWindowPos(classic_to_screen(r.left, list_top));
    ImGui::SetNextWindowSize(
        ImVec2(on_screen((r.right - r.left) * scale.x), on_screen(height * scale.y)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, 0xF5101212u);
    bool picked = false;
    if (ImGui::BeginPopup("##combo_popup", ImGuiWindowFlags_NoMove)) {
        // Inside the popup the current window has changed. Its rows need this list; the one
        // fetched earlier belongs to the page and would paint there.
        ImDrawList* popup = ImGui::GetWindowDrawList();
        for (int i = 0; i < count; ++i) {
            const float y = list_top + 20.0f * float(i);
            bool hovered = false;
            if (classic_hit_button("##item", i, &hovered, nullptr, r.left, y, r.right, y + 20)) {
                selected = i;
                play_click();
                // Closing takes effect later, so the loop goes on and the remaining items are
                // still drawn this frame.
                ImGui::CloseCurrentPopup();
                picked = true;
            }
            if (hovered) classic_fill(0x18FFFFFF, r.left, y, r.right, y + 20);
            draw_classic_text(popup, items[i], i == selected ? 0xFF5EDDE0 : 0xFFE6E6E6, 0, true,
                              r.left + 2, y, r.right, y + 20, 12.0f, true, false);
        }
        classic_frame(popup, frame_grey, r.left, list_top, r.right, list_top + height);
        ImGui::EndPopup();
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::PopID();
    return picked;
}

// Lines go into a child window, where ImGui wraps and scrolls them. All lines are submitted on
// each call, so the cost grows with count.
void node_log(const PageHolder& page, int id, const LogLine* lines, int count, float reserved_top)
{
    ClassicRect r;
    if (!find_node(page, id, "TEXT", r)) return;
    if (!lines) count = 0;
    classic_fill(0xA5000000, r.left, r.top, r.right, r.bottom);
    // The background is already painted over the whole rectangle, so the reserved strip stays dark
    // behind the control placed on it.
    if (reserved_top > 0) r.top = std::min(r.top + reserved_top, r.bottom);
    const ImVec2 scale = classic_scale();
    ImGui::SetCursorScreenPos(classic_to_screen(r.left, r.top));
    ImGui::PushID(id);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(3.0f * scale.x, 2.0f * scale.y));
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 10.0f * scale.x);
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, 0xC80C0E0Eu);
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrab, 0xFF565C5Cu);
    const ImVec2 size(on_screen((r.right - r.left) * scale.x),
                      on_screen((r.bottom - r.top) * scale.y));
    if (ImGui::BeginChild("##log", size, 0, ImGuiWindowFlags_NoBackground)) {
        ImGui::PushFont(font_classic_bold(), unscaled(12.0f * scale.y));
        ImGui::PushTextWrapPos(0.0f);
        for (int i = 0; i < count; ++i) {
            ImGui::PushStyleColor(ImGuiCol_Text, lines[i].colour);
            // Passing both ends of the string prints it as it is; a percent sign in a line is not
            // taken as a format.
            ImGui::TextUnformatted(lines[i].text.data(), lines[i].text.data() + lines[i].text.size());
            ImGui::PopStyleColor();
        }
        ImGui::PopTextWrapPos();
        ImGui::PopFont();
        // The scroll maximum still comes from the previous frame's content, so lines added now do
        // not make a log at its end look scrolled up. Within 4 pixels of that end it jumps to the
        // place after the last line.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4.0f) ImGui::SetScrollHereY(1.0f);
    }
    // EndChild is required even when BeginChild returned false, so it stands outside the
    // condition.
    ImGui::EndChild();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    ImGui::PopID();
}

// Click and double click are reported only with a row under the mouse. A right click also counts
// on the empty space below the rows, and row_id is then -1.
ListClick node_listbox(const PageHolder& page, int id, const ListRow* rows, int count,
                       int selected_id, const std::string* titles, int title_count)
{
    ListClick result;
    ClassicRect r;
    const Page* node = find_node(page, id, "LISTBOX", r);
    if (!node) return result;
    if (!rows) count = 0;
    count = std::max(count, 0);
    columns.clear();
    for (const Page& child : node->children)
        if (child.type == "COLUMN")
            columns.push_back({&child, float(child.int_attribute("WIDTH", 60))});
    const float th = node->attribute("TITLEBAR") == "false" ? 0.0f : title_height;
    // The mere presence of the attribute asks for a scroll column; its value is not read. The
    // column takes 19 units off the rows' width.
    const bool scroll_column = node->find_values("SCROLLID") != nullptr;
    const float cr = scroll_column ? r.right - 19 : r.right;
    if (!columns.empty()) {
        float others = 0;
        for (size_t c = 0; c + 1 < columns.size(); ++c) others += columns[c].width;
        // With 281 units for content and columns of 60, 100 and 60, the last becomes 281 - 160 =
        // 121. When the others leave too little, it keeps its own width.
        columns.back().width = std::max(cr - r.left - others, columns.back().width);
    }
    auto title = [&](size_t c) {
        return titles && c < size_t(std::max(title_count, 0)) ? std::string_view(titles[c])
                                                               : title_of(*columns[c].node);
    };
    ImDrawList* list = ImGui::GetWindowDrawList();
    classic_fill(0xA5000000, r.left, r.top, r.right, r.bottom);
    // A node seen for the first time starts at row 0. The reference lets the wheel and the scroll
    // column change the stored value directly.
    float& first = listbox_firsts[node];
    // A list 233 units high with its title bar has 210 / 21 = 10 visible rows; with 25 rows the
    // first can then be at most 15.
    const int visible = std::max(1, whole_count((r.bottom - r.top - th) / row_pitch));
    const int max_first = std::max(count - visible, 0);
    if (th > 0) {
        classic_fill(0xEB202222, r.left, r.top, r.right, r.top + title_height);
        float x = r.left;
        // Columns past the content's right edge would be clipped away.
        for (size_t c = 0; c < columns.size() && x < cr; ++c) {
            draw_classic_text(list, title(c), 0xFFFFFFFF, 1, true, x, r.top,
                              std::min(cr, x + columns[c].width), r.top + title_height, 12.0f,
                              true, false);
            x += columns[c].width;
            if (c + 1 < columns.size() && x < cr && draw_list_has_room(list, 4))
                list->AddLine(classic_to_screen(x, r.top + 5), classic_to_screen(x, r.top + 18),
                              0xFF5C6060, 1.0f);
        }
    }
    const float y0 = r.top + th;
    bool hovered = false;
    const bool clicked =
        classic_hit_button("##rows", id, &hovered, nullptr, r.left, y0, cr, r.bottom);
    int under = -1;
    if (hovered) {
        // Worked out before the wheel moves the list, so it is the row the player saw under the
        // pointer. With first at 5 and the mouse 42 units below y0, the row is 2 + 5 = 7.
        const int row = whole_count((classic_mouse().y - y0) / row_pitch) + whole_count(first);
        if (row >= 0 && row < count) under = row;
        if (mouse_wheel() != 0) first -= 3.0f * mouse_wheel();
        result.right_clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    }
    // Done without hovering too, because the rows may have become fewer since the last frame.
    first = std::clamp(first, 0.0f, float(max_first));
    if (under >= 0) {
        result.row_id = rows[under].id;
        result.clicked = clicked;
        result.double_clicked = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    }
    push_classic_clip(r.left, y0, cr, r.bottom);
    const int f = whole_count(first);
    // Runs one row past the visible count to fill a partial row at the bottom; the clip cuts off
    // what sticks out.
    for (int i = f; i < count && i <= f + visible; ++i) {
        const float y = y0 + float(i - f) * row_pitch;
        const ListRow& row = rows[i];
        // Selection goes by row id and not by position, so it follows its row when the order
        // changes.
        if (row.id == selected_id)
            classic_sprite("list_selected_1", 0, 1, 0xFFFFFFFF, r.left, y, cr, y + row_pitch);
        else if (i == under)
            classic_fill(0x10FFFFFF, r.left, y, cr, y + row_pitch);
        float x = r.left;
        for (size_t c = 0; c < columns.size() && c < row.cells.size() && x < cr; ++c) {
            const ListCell& cell = row.cells[c];
            const float width = columns[c].width;
            // An icon without text is centred in its column; beside text it sits at x + 3, ends at
            // x + 19, and the text begins at x + 20.
            const float icon = cell.text.empty() ? x + (width - 16) * 0.5f : x + 3;
            float text_left = x + 2;
            if (cell.picture.id) {
                if (draw_list_has_room(list, 4))
                    list->AddImage(cell.picture.id, classic_to_screen(icon, y + 2.5f),
                                   classic_to_screen(icon + 16, y + 18.5f));
                text_left = x + 20;
            } else if (cell.sprite.texture) {
                if (draw_list_has_room(list, 4))
                    list->AddImage(cell.sprite.texture, classic_to_screen(icon, y + 2.5f),
                                   classic_to_screen(icon + 16, y + 18.5f),
                                   ImVec2(cell.sprite.u0, cell.sprite.v0),
                                   ImVec2(cell.sprite.u1, cell.sprite.v1));
                text_left = x + 20;
            }
            draw_classic_text(list, cell.text, cell.colour, cell.align, cell.bold, text_left, y,
                              x + width - 2, y + row_pitch, 12.0f, true, false);
            x += width;
        }
    }
    // The scroll column lies outside this clip, so the clip must end before it is drawn.
    pop_clip();
    if (scroll_column)
        classic_scroll_column(id, &first, max_first, visible, count, r.right - 19, r.top, r.right,
                              r.bottom);
    return result;
}

} // namespace tln::ui
