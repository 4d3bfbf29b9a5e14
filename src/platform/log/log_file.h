#pragma once
// An append-only log file that several processes write at once, kept small by rotation.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// Appends line and a line feed in one write to the file opened for appending, so lines of
// processes writing at once never mix. When the file would pass maxBytes it is first renamed to
// FILE.1 (replacing the older copy) and a new file begun. Makes the folder (0700) and the file
// (0600); a link in place of either is not followed. False when any step fails; the caller goes
// on regardless.
bool appendLogLine(const std::filesystem::path& file, std::string_view line, std::uintmax_t maxBytes);

// The whole log file (or its older copy); none when it is missing, or when it or its folder is
// a link: a link's target is never shown as the log.
std::optional<std::string> readLogFile(const std::filesystem::path& file);

// The last count lines of the log, the older copy's last lines before them when the file holds
// fewer. Missing files, and links, hold none.
std::vector<std::string> lastLogLines(const std::filesystem::path& file, std::size_t count);

// FILE.1: the copy the last rotation kept.
std::filesystem::path olderLogCopy(const std::filesystem::path& file);

}  // namespace korvana
