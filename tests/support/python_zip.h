#pragma once
// Archives made by Python's zipfile, as the packing tools players use make them, and a whole
// folder read into memory for comparison.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvana::test {

// Writes a ZIP archive of (name, data) entries with python3's zipfile (deflated); names are
// stored as given, "\" included. A name ending in "/" is a folder. prefix: bytes put before the
// archive, as a self-extractor's stub stands there.
void pythonZip(const std::filesystem::path& zip, const std::vector<std::pair<std::string, std::string>>& entries,
               const std::string& prefix = {});

// Every file below root, by its path relative to root, with its bytes; folders as "<folder>".
std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& root);

}  // namespace korvana::test
