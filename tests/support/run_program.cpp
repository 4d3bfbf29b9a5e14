#include "support/run_program.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace korvana::test {
namespace {

std::string quoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

ProgramRun runKorvana(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    TempDir dir;
    std::string command = "env";
    for (const auto& variable : environment) command += " " + quoted(variable);
    command += " " + quoted(KORVANA_BINARY);
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " </dev/null >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string());
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readBytes(dir / "out");
    run.err = readBytes(dir / "err");
    return run;
}

}  // namespace korvana::test
