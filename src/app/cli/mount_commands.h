#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

struct Category;
// The refusal of an item name that the category does not list.
std::string noSuchItemText(const Category& category, const std::string& item);

// categories, items, mount, restore, reset, delete-packages
std::vector<CliCommand> mountCommands();

}  // namespace korvana
