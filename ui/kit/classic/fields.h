// The text-bearing widgets of the classic pages: a one-line text field in
// the classic look (on an "EDIT" node or any classic rectangle), the
// drop-down of a "COMBOBOX" node, a scrolling log on a "TEXT" node and the
// columned list of a "LISTBOX" node with its title bar, highlight, icons
// and scroll column.
//
// Like the node widgets they find their node by ID and type, draw on the
// current window (the page window) and return what the player did this
// frame; a missing node or an unusable rectangle draws nothing. The field
// keeps nothing and feeds the platform's text input; the drop-down's open
// state is the GUI's popup state in the node's ID scope; a list box keeps
// its first visible row per node (by identity) for the whole run, so a page
// loaded again starts at the top. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/classic/page.h"
#include "ui/kit/sheets.h"

namespace tln::ui {

struct LogLine {
    std::string text;
    uint32_t colour = 0xFFFFFFFF;
};

struct ListCell {
    std::string text;
    uint32_t colour = 0xFFFFFFFF;
    int align = 0; // 0 left, 1 centre, 2 right
    bool bold = false;
    Picture picture; // a 16 x 16 icon, before the sprite
    Sprite sprite;
};

// One cell a column from the left: extra cells are ignored, missing ones
// leave their columns empty.
struct ListRow {
    std::vector<ListCell> cells;
    int id = 0;
};

struct ListClick {
    bool clicked = false;
    bool double_clicked = false;
    bool right_clicked = false;
    int row_id = -1; // -1: no row under the mouse
};

// The limit (bytes) is held to 1..250; the text is cut to it. True when
// Enter was pressed in the field while it is enabled.
bool classic_edit(int id, std::string& text, int limit, const char* hint, bool password,
                  bool enabled, float left, float top, float right, float bottom,
                  uint32_t back_colour, uint32_t text_colour);
// "LIMITTEXT" (64), "BACKCOLOR" and "FONTCOLOR" of the node.
bool node_edit(const PageHolder& page, int id, std::string& text, const char* hint,
               bool password);
// Opens its list above the box for "STYLE" "up", else below. The selected
// index is held to the items and written back; true when one was picked.
bool node_combobox(const PageHolder& page, int id, int& selected, const std::string* items,
                   int count);
// A log at its end follows new lines; one scrolled up stays. Its lines keep
// out of the top `reserved_top` classic units, which a control over the log
// may take.
void node_log(const PageHolder& page, int id, const LogLine* lines, int count,
              float reserved_top = 0);
// Columns from the node's "COLUMN" children, the first titles replaced by
// the given ones; the last column fills the width.
ListClick node_listbox(const PageHolder& page, int id, const ListRow* rows, int count,
                       int selected_id, const std::string* titles = nullptr, int title_count = 0);

} // namespace tln::ui
