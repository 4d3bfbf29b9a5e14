#pragma once
// The one decision of what an entry's stored name bytes mean, shared by the directory reader
// (contents, conflicts) and the extraction, so that both see the same names.
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

// The UTF-8 name: a name flagged as UTF-8 must be UTF-8; any other is taken as it is when it is
// valid UTF-8, else read as GBK, the code page of older Chinese packing tools. nullopt when the
// name is empty or no reading fits: such an entry is skipped. (libarchive gives no name for a
// flagged one that is not UTF-8: the extraction meets it as an empty name.)
std::optional<std::string> zipEntryName(std::string_view stored, bool flaggedUtf8);

}  // namespace korvana
