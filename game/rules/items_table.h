// Builds the rows of the built-in item table; used by items.cpp only.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "game/rules/items.h"

namespace tln::detail {

struct ItemTable {
    std::vector<ItemInfo> rows;
    std::deque<std::string> texts; // owns every generated string; addresses stay put
};

void build_item_table(ItemTable& table);

} // namespace tln::detail
