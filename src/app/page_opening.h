#pragma once
// What the user is told when a page that the update notice names could not be
// opened.
#include <string>

#include "net/package_download.h"

namespace korvana {

// Empty when the page was opened.
std::string pageOpeningFailure(const PageOpening &opening);

} // namespace korvana
