#pragma once
#include <vector>

#include "app/cli/cli_context.h"

namespace korvana {

struct Category;
// The category a command-line word names: its tile text (界面美化), the key of its mount entry
// (界面UI) or its tile number as categories prints it (1); null for none.
const Category* categoryNamed(const std::string& word);
// The refusal of an item name that the category does not list.
std::string noSuchItemText(const Category& category, const std::string& item);

// categories, items, mount, restore, reset, delete-packages
std::vector<CliCommand> mountCommands();

}  // namespace korvana
