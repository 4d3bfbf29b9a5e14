#pragma once
// The program's own options, taken from anywhere on the command line; the words left are the
// command and its arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

struct CommandLine {
    std::optional<std::string> game;    // --game DIR, as an absolute path
    std::optional<std::string> config;  // --config FILE, as an absolute path
    std::optional<std::string> scale;   // --scale N, a valid scale (platform/display_scale.h)
    std::optional<bool> demo;           // --demo (false) / --demo-reset (true): the demo game folder
    std::optional<bool> answer;         // --yes (true) / --no (false)
    bool help = false;                  // --help, -h
    bool version = false;               // --version
    std::vector<std::string> words;     // the command and its arguments, in order
    // Words from this index on came after "--": arguments, whatever they look like.
    std::size_t plainFrom = SIZE_MAX;
};

// nullopt after saying on standard error what is wrong (a missing value, a contradiction).
std::optional<CommandLine> parseCommandLine(int argc, char** argv);

// Whether the first word names a file to add rather than a command: it holds a slash or ends in
// ".zip" (any letter case), which no command does. A file manager passes absolute paths.
bool namesFile(const std::string& word);

// A path given on the command line, made absolute and normal where it enters, so that it means
// the same from any working folder and is stored that way. The empty text stays empty.
std::string absolutePathText(const std::string& text);

}  // namespace korvana
