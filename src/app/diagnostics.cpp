/*
 * Gathers named text sections for a bug report and packs them into one ZIP. Collecting reads the
 * log files and runs the korvana program itself once for each listed command, capturing its
 * output; writing takes the finished sections and knows nothing of their source. A failure to
 * write comes back as an empty path with a message.
 */
#include "app/diagnostics.h"

#include <ctime>

#include "platform/archive/zip_write.h"
#include "platform/desktop/environment.h"
#include "platform/desktop/process.h"
#include "platform/fs/files.h"
#include "platform/log/log_file.h"
#include "platform/log/operation_log.h"
#include "state/version.h"

namespace korvana {
namespace {

// STEM.zip, else STEM-2.zip, STEM-3.zip, ...: the first name nothing in folder holds, so that an
// export never replaces a file of the user's (two exports within a second included).
std::optional<std::filesystem::path> freeName(const std::filesystem::path& folder, const std::string& stem) {
    // Number 1 adds no suffix, so the names run from STEM.zip to STEM-100.zip; when all are taken
    // the caller gets nullopt and reports it.
    for (int number = 1; number <= 100; ++number) {
        const std::filesystem::path zip = folder / (stem + (number == 1 ? "" : "-" + std::to_string(number)) + ".zip");
        if (!fileExists(zip)) return zip;
    }
    return std::nullopt;
}

}  // namespace

const std::vector<DiagnosticCommand>& diagnosticCommands() {
    static const std::vector<DiagnosticCommand> commands = {
        {"status.txt", {"status"}},
        {"check.txt", {"check"}},
    };
    return commands;
}

std::vector<DiagnosticSection> collectDiagnostics(const DiagnosticSources& sources) {
    std::vector<DiagnosticSection> sections;
    sections.push_back({"version.txt", std::string("korvana ") + kProgramVersion + "\n"});
    const std::filesystem::path log = operationLogPath();
    // The older copy comes first, so that the sections follow the order of time. A file that
    // cannot be read gives no section, and an empty log path gives neither.
    for (const std::filesystem::path& file : {olderLogCopy(log), log})
        if (const std::optional<std::string> text = log.empty() ? std::nullopt : readLogFile(file))
            sections.push_back({file.filename().string(), *text});
    for (const DiagnosticCommand& command : diagnosticCommands()) {
        // The options stand before the command's own arguments. --no answers a yes/no question in
        // advance, and --config makes the command read the same settings as the caller.
        std::vector<std::string> argv = {sources.program.string(), "--no", "--config", sources.settings.string()};
        if (!sources.gameFolder.empty()) argv.insert(argv.end(), {"--game", sources.gameFolder});
        argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
        const ProcessOutput output = runAndCapture(argv, true);
        // The heading shows just the command's own arguments, as in "$ korvana status", without
        // the added options. A command that fails still gets its section, with its exit status at
        // the end.
        std::string text = "$ korvana";
        for (const std::string& argument : command.arguments) text += " " + argument;
        text += "\n" + output.standardOutput + "（退出码 " + std::to_string(output.exitStatus) + "）\n";
        sections.push_back({command.fileName, text});
    }
    return sections;
}

DiagnosticsWritten writeDiagnostics(const std::vector<DiagnosticSection>& sections,
                                    const std::filesystem::path& folder) {
    std::vector<ZipMember> members;
    for (const DiagnosticSection& section : sections) members.push_back({section.fileName, section.text, true});
    const std::string bytes = zipArchive(members);
    // An empty result stands for failure here, and the check comes before the folder is made, so
    // nothing is left on disk.
    if (bytes.empty()) return {{}, "无法生成 ZIP 文件"};
    const std::tm now = currentLocalTime();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
    IoResult written = makeFolders(folder);
    if (!written) return {{}, ioErrorText(written)};
    const std::optional<std::filesystem::path> zip = freeName(folder, std::string("korvana-诊断信息-") + stamp);
    if (!zip) return {{}, "桌面上已有太多同名的诊断信息文件"};
    written = writeFileAtomic(*zip, bytes);
    if (!written) return {{}, ioErrorText(written)};
    return {*zip, {}};
}

}  // namespace korvana
