#pragma once
// Edits of the game's resource list "\Game\ClientZips.txt". Every edit loads the file into the
// working text (ClientZips配置), changes it and saves it back. The list is bytes: every byte of
// it is kept, and the program's own lines are ASCII.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/fs/game_operation.h"
#include "state/window_state.h"

namespace korvana {

inline constexpr const char* kResourceListPath = "\\Game\\ClientZips.txt";

// The six built-in entries in the order a rebuild removes them.
inline constexpr const char* kBuiltInEntries[] = {
    "Korvana\\kvui.zip", "Korvana\\zrbk.zip", "Korvana\\jnbk.zip",
    "Korvana\\dlpf.zip", "Korvana\\bg.zip",   "Korvana\\swpf.zip",
};

// Text operations, on any text.
// Calls visit(line) for every line as the edits below see it: a line ends at a line feed, and a
// carriage return just before it belongs to the break; every other byte (a lone carriage
// return, a NUL, bytes of no code page) belongs to the line.
template <typename Visit>
void forEachListLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) return visit(text.substr(start));
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
        start = end + 1;
    }
}
// Empties every line for which drop(line) holds; the line breaks stay.
std::string removeLinesWhere(std::string_view text, const std::function<bool(std::string_view)>& drop);
// Empties every line that is the entry (without regard to case); the line breaks stay.
std::string removeEntryLines(std::string_view text, std::string_view entry);
// Collapses every run of CR LF pairs to one.
std::string squeezeBlankLineText(std::string_view text);

// Working-text operations. A missing file loads as the empty text; no game folder fails.
IoResult loadResourceList(WindowState& state, const GameOperation& game);
IoResult saveResourceList(WindowState& state, const FileWork& work);
void removeResourceEntry(WindowState& state, std::string_view entry);
void squeezeBlankLines(WindowState& state);
// The edits below load, change and save under the file work's lock.
// Take out the six built-in entries, append the six category entries, squeeze.
IoResult rebuildResourceList(WindowState& state, const FileWork& work);
// Take out the entry, append it as the last line, squeeze.
IoResult addResourceEntry(WindowState& state, const FileWork& work, std::string_view entry);
// Take out the entry, squeeze.
IoResult dropResourceEntry(WindowState& state, const FileWork& work, std::string_view entry);

}  // namespace korvana
