#pragma once
// The diagnostics a user attaches to a bug report: named text sections (the operation log, the
// output of korvana commands on the same game folder and settings) in one ZIP on the desktop.
// No passwords or cookies are kept anywhere, so none can be in it.
#include <filesystem>
#include <string>
#include <vector>

namespace korvana {

struct DiagnosticSection {
    std::string fileName;  // its name in the ZIP
    std::string text;
};

// A command whose output is a section: korvana --game GAME --config CONFIG ARGUMENTS...
struct DiagnosticCommand {
    std::string fileName;
    std::vector<std::string> arguments;
};
// The commands of the diagnostics, in the ZIP's order.
const std::vector<DiagnosticCommand>& diagnosticCommands();

struct DiagnosticSources {
    std::filesystem::path program;  // the korvana program that runs the commands
    std::string gameFolder;         // empty: the commands find it as they would
    std::filesystem::path settings; // config.ini
};

// The operation log (and its older copy, when there is one), then each command's output with
// its exit status.
std::vector<DiagnosticSection> collectDiagnostics(const DiagnosticSources& sources);

struct DiagnosticsWritten {
    std::filesystem::path zip;  // empty when it could not be written
    std::string error;          // why not, in Chinese
};
// Writes the sections as "korvana-诊断信息-YYYYMMDD-HHMMSS.zip" into folder.
DiagnosticsWritten writeDiagnostics(const std::vector<DiagnosticSection>& sections,
                                    const std::filesystem::path& folder);

}  // namespace korvana
