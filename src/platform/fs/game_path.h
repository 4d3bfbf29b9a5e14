#pragma once
// Game paths: the game folder's text followed by a relative path written with backslashes
// ("\Game\ClientZips.txt"). Names compare without regard to letter case, as on the game's own
// platform, so "Date\img" and "Date\Img" reach one folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fs/file_path.h"

namespace korvana {

namespace fs = std::filesystem;

// relative below root, each component matched against the existing entries of its folder
// (exact spelling first, then without case); components that do not exist keep their spelling.
// The path stays confined below root (FilePath::below). An empty root gives no path: there is
// no game folder.
std::optional<FilePath> resolveGamePath(std::string_view root, std::string_view relative);
// The same below an anchor folder that an operation opened once.
FilePath resolveGamePath(const std::shared_ptr<const AnchorFolder>& root, std::string_view relative);

// The components of a relative path that comes from outside input (an archive entry), split at
// "/" and "\\" with "." left out; nullopt when it is empty or absolute, names a drive, or has a
// ".." component or a NUL.
std::optional<std::vector<std::string_view>> untrustedComponents(std::string_view relative);

// A single file name from outside input: no separator, not "." or "..", not empty.
bool isPlainFileName(std::string_view name);

// Resolves each component of relative below an existing folder, as resolveGamePath does.
fs::path resolveBelow(const fs::path& base, std::string_view relative);

}  // namespace korvana
