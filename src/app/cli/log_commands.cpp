/*
 * Prints the last lines of the operation log, as text or as JSON records. showLog parses the
 * count, reads the lines once and hands them to one of the two outputs; no game folder is
 * prepared. The message about an empty log goes to standard error, so standard output carries
 * nothing but log lines or JSON.
 */
#include "app/cli/log_commands.h"

#include <charconv>
#include <iostream>

#include "app/cli/json_output.h"
#include "platform/log/log_file.h"
#include "platform/log/operation_log.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr const char* kUsage = "log [-n 行数] [--json]";

// Empty means wrong usage. 0 is accepted and asks for no lines.
std::optional<std::size_t> lineCount(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return kLogLinesShown;
    if (arguments.size() != 2 || arguments[0] != "-n") return std::nullopt;
    std::size_t count = 0;
    const std::string& text = arguments[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // from_chars stops at the first character that is not a digit, so 12x parses as 12 and is
    // refused only because end is not the end of the text. A minus sign or a number too large for
    // size_t comes back as an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return count;
}

// Each line as a record of its fields; a line without them (written by hand) as it stands.
void printLogJson(const std::filesystem::path& log, const std::vector<std::string>& lines) {
    static constexpr const char* kFields[] = {"time", "operation", "arguments", "result", "duration"};
    JsonWriter json;
    json.beginObject().field("log_file", log.string()).key("records").beginArray();
    for (const std::string& line : lines) {
        std::vector<std::string_view> fields;
        // Splits at tabs and keeps empty fields: two tabs in a row give an empty field between
        // them, and a line without a tab gives one field. The views point into line, which
        // outlives them.
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(std::string_view(line).substr(start, tab == std::string::npos ? tab : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        json.beginObject();
        if (fields.size() == std::size(kFields))
            for (std::size_t i = 0; i < fields.size(); ++i) json.field(kFields[i], fields[i]);
        else
            json.field("line", line);
        json.endObject();
    }
    printJson(json.endArray().endObject());
}

int showLog(CliContext& ctx) {
    const std::optional<std::size_t> count = lineCount(ctx.arguments);
    if (!count) return ctx.fail(2, std::string("用法：korvana ") + kUsage);
    const std::filesystem::path log = operationLogPath();
    const std::vector<std::string> lines = lastLogLines(log, *count);
    // With -n 0 an empty result is what was asked for, so it gets no message.
    if (lines.empty() && *count > 0) std::cerr << "还没有操作记录（" << shownValue(log.string()) << "）\n";
    if (wantsJson(ctx)) {
        printLogJson(log, lines);
        return 0;
    }
    // Its lines were written escaped; one written by hand may not have been.
    for (const std::string& line : lines) std::cout << escapedControls(line) << "\n";
    return 0;
}

}  // namespace

std::vector<CliCommand> logCommands() {
    return {{"log", "[-n 行数] [--json]  显示操作记录的最后几行（默认 20 行；记录在 $XDG_STATE_HOME/korvana/korvana.log）",
             {jsonFlag()},
             showLog}};
}

}  // namespace korvana
