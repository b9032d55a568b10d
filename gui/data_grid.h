// The data grid: a filter box over a scrolling, sortable, resizable table
// whose rows come from the caller through two functions. Per grid id it
// keeps the filter and the filtered, sorted order of the rows for the life
// of the process, and rebuilds that order only when the row count, the
// filter or the sort changed; only the visible rows are asked for their
// texts on a frame that does not rebuild. GUI thread only, inside a window.
#pragma once

#include <imgui.h>

namespace TlnGui {

struct DataGridColumn {
    const char* name = "";
    float width = 0.0f; // > 0: fixed width in pixels, else the table's sizing
    bool sortable = true;
};

struct DataGridSource {
    int (*row_count)(void* user_data) = nullptr; // a negative count is taken as 0
    // Writes the NUL-terminated text of one cell; `size` is always 256.
    void (*cell_text)(void* user_data, int row, int column, char* buffer, int size) = nullptr;
    void* user_data = nullptr;
};

// The source row clicked this frame, or -1. `selected_row` (may be null)
// marks the selected row and receives a clicked one. A height of 0 or less
// is 12 text lines. No columns, more than the library's table takes, or a
// source without both functions draws nothing.
//
// Rows are kept when one of their cells holds the filter (case-sensitive);
// the sort compares two cells as numbers when both read wholly as numbers,
// else as texts, so rows need not be in numeric order round a text.
int DataGrid(const char* id, const DataGridColumn* columns, int column_count, const DataGridSource* source,
             int* selected_row, ImVec2 size);

} // namespace TlnGui
