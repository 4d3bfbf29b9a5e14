#pragma once
// Why a package cannot be used, in the words that both adding it to the library and unpacking
// it give, so that what the one refuses the other refuses alike.
#include <optional>
#include <string>

#include "platform/archive/zip_extract.h"

namespace korvana {

inline constexpr const char* kNotAZipText = "不是有效的 ZIP 文件";

// The reason for an archive that cannot be read as a whole (not a ZIP, encrypted, an unknown
// method, damaged data); nullopt for every other outcome.
std::optional<std::string> packageProblemText(const ZipExtraction& result);

}  // namespace korvana
