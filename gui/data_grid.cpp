#include "gui/data_grid.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace TlnGui {

namespace {

constexpr int cell_bytes = 256;
constexpr int filter_bytes = 128;

struct GridState {
    std::string filter;
    std::vector<int32_t> order; // source rows that pass the filter, in display order
    // The inputs `order` was built from; the start values match no real
    // input, so the first draw builds it.
    int cached_rows = -1;
    std::string cached_filter = "\x01";
    int sort_column = -1;
    bool ascending = true;
    int cached_sort_column = -2;
    bool cached_ascending = true;
};

std::unordered_map<ImGuiID, GridState> grids;

void read_cell(const DataGridSource& source, int row, int column, char* buffer)
{
    buffer[0] = '\0';
    source.cell_text(source.user_data, row, column, buffer, cell_bytes);
    buffer[cell_bytes - 1] = '\0';
}

struct SortKey {
    int32_t row;
    bool is_number;
    double number;
    std::string text;
};

// The comparison mixes numbers and texts, so it is no strict weak order
// (10 < 1x < 9 < 10 round a cycle); std::sort may then run outside the
// range. The merge sort stays inside it whatever the comparison says, and
// each cell is read once.
void sort_rows(GridState& state, const DataGridSource& source)
{
    std::vector<SortKey> keys;
    keys.reserve(state.order.size());
    char buffer[cell_bytes];
    for (int32_t row : state.order) {
        read_cell(source, row, state.sort_column, buffer);
        char* end = nullptr;
        const double number = std::strtod(buffer, &end);
        const bool is_number = end != buffer && *end == '\0';
        keys.push_back({row, is_number, number, buffer});
    }
    const bool ascending = state.ascending;
    std::stable_sort(keys.begin(), keys.end(), [ascending](const SortKey& a, const SortKey& b) {
        if (a.is_number && b.is_number) return ascending ? a.number < b.number : a.number > b.number;
        const int c = std::strcmp(a.text.c_str(), b.text.c_str());
        return ascending ? c < 0 : c > 0;
    });
    for (size_t i = 0; i < keys.size(); ++i) state.order[i] = keys[i].row;
}

void rebuild(GridState& state, const DataGridSource& source, int rows, int column_count)
{
    state.order.clear();
    char buffer[cell_bytes];
    for (int row = 0; row < rows; ++row) {
        bool keep = state.filter.empty();
        for (int c = 0; !keep && c < column_count; ++c) {
            read_cell(source, row, c, buffer);
            keep = std::strstr(buffer, state.filter.c_str()) != nullptr;
        }
        if (keep) state.order.push_back(row);
    }
    if (state.sort_column >= 0 && state.sort_column < column_count) sort_rows(state, source);
    state.cached_rows = rows;
    state.cached_filter = state.filter;
    state.cached_sort_column = state.sort_column;
    state.cached_ascending = state.ascending;
}

} // namespace

int DataGrid(const char* id, const DataGridColumn* columns, int column_count, const DataGridSource* source,
             int* selected_row, ImVec2 size)
{
    if (!id || !columns || column_count <= 0 || column_count >= IMGUI_TABLE_MAX_COLUMNS || !source ||
        !source->row_count || !source->cell_text)
        return -1;
    GridState& state = grids[ImGui::GetID(id)];
    ImGui::PushID(id);

    char filter[filter_bytes];
    std::snprintf(filter, sizeof filter, "%s", state.filter.c_str());
    ImGui::SetNextItemWidth(-1);
    if (ImGui::InputTextWithHint("##filter", "filter...", filter, sizeof filter)) state.filter = filter;

    if (size.y <= 0) size.y = 12 * ImGui::GetTextLineHeightWithSpacing();
    const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_Reorderable |
                                  ImGuiTableFlags_Sortable | ImGuiTableFlags_RowBg |
                                  ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_BordersInnerV |
                                  ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY;
    if (!ImGui::BeginTable("##grid", column_count, flags, size, 0)) {
        ImGui::PopID();
        return -1;
    }
    for (int c = 0; c < column_count; ++c) {
        const DataGridColumn& col = columns[c];
        ImGuiTableColumnFlags cf = 0;
        if (col.width > 0) cf |= ImGuiTableColumnFlags_WidthFixed;
        if (!col.sortable) cf |= ImGuiTableColumnFlags_NoSort;
        ImGui::TableSetupColumn(col.name ? col.name : "", cf, col.width > 0 ? col.width : 0.0f, 0);
    }
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableHeadersRow();

    if (ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs(); specs && specs->SpecsDirty) {
        if (specs->SpecsCount > 0) {
            state.sort_column = specs->Specs[0].ColumnIndex;
            state.ascending = specs->Specs[0].SortDirection == ImGuiSortDirection_Ascending;
        } else {
            state.sort_column = -1;
        }
        specs->SpecsDirty = false;
    }

    const int rows = std::max(0, source->row_count(source->user_data));
    if (rows != state.cached_rows || state.filter != state.cached_filter ||
        state.sort_column != state.cached_sort_column || state.ascending != state.cached_ascending)
        rebuild(state, *source, rows, column_count);

    int result = -1;
    char buffer[cell_bytes];
    ImGuiListClipper clipper;
    clipper.Begin(int(state.order.size()));
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const int r = state.order[size_t(i)];
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            read_cell(*source, r, 0, buffer);
            ImGui::PushID(r);
            const bool selected = selected_row && *selected_row == r;
            if (ImGui::Selectable(buffer, selected, ImGuiSelectableFlags_SpanAllColumns)) {
                result = r;
                if (selected_row) *selected_row = r;
            }
            ImGui::PopID();
            for (int c = 1; c < column_count; ++c) {
                ImGui::TableSetColumnIndex(c);
                read_cell(*source, r, c, buffer);
                ImGui::TextUnformatted(buffer);
            }
        }
    }
    ImGui::EndTable();
    ImGui::PopID();
    return result;
}

} // namespace TlnGui
