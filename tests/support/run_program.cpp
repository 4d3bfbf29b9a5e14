/*
 * Runs programs for tests either through the shell, waiting for the end, or by fork and execve,
 * returning at once. The shell route builds a single command line, sends both output streams to
 * files in a TempDir, and lets runShell turn the files and the exit status into a ProgramRun.
 * startKorvana uses no shell, so the pid it returns is the program's own.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "support/build_paths.h"
#include "support/temp_dir.h"

namespace korvana::test {
namespace {

// Quoting may be nested: runKorvanaOnTerminal quotes a whole command again, because the outer
// shell strips one layer and the shell started by script strips the other.
std::string quoted(const std::string& arg) {
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the text, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (char c : arg) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// env NAME=value ... program args...
std::string commandText(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& environment) {
    // The shell would not take a quoted 'NAME=value' as an assignment, whereas env reads it as an
    // ordinary argument.
    std::string command = "env";
    for (const auto& variable : environment) command += " " + quoted(variable);
    command += " " + quoted(program.string());
    for (const auto& arg : args) command += " " + quoted(arg);
    return command;
}

ProgramRun runShell(const std::string& command, const TempDir& dir) {
    const int status = std::system(command.c_str());
    ProgramRun run;
    // std::system returns a wait status, from which the exit code has to be extracted; -1 is left
    // for a shell that did not exit normally.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The caller's TempDir must still exist here, since it holds both files.
    run.out = readBytes(dir / "out");
    run.err = readBytes(dir / "err");
    return run;
}

}  // namespace

ProgramRun runKorvana(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                      const std::filesystem::path& workingFolder) {
    return runProgram(korvana::test::builtProgram(), args, environment, workingFolder);
}

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment, const std::filesystem::path& workingFolder) {
    TempDir dir;
    // If cd fails, the program does not start and the output files are not made, so out and err
    // read "<missing>".
    std::string command = workingFolder.empty() ? "" : "cd " + quoted(workingFolder.string()) + " && ";
    command += commandText(program, args, environment) + " </dev/null >" + quoted((dir / "out").string()) + " 2>" +
               quoted((dir / "err").string());
    return runShell(command, dir);
}

ProgramRun runKorvanaOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                                const std::string& input) {
    TempDir dir;
    writeBytes(dir / "in", input);
    // -e: script exits with the program's status; -q: without its own start and end lines.
    const std::string command = "script -qec " + quoted(commandText(korvana::test::builtProgram(), args, environment)) + " /dev/null <" +
                                quoted((dir / "in").string()) + " >" + quoted((dir / "out").string()) + " 2>" +
                                quoted((dir / "err").string());
    return runShell(command, dir);
}

pid_t endedProcess() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the stdio buffers that the child copied from the test
    // process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The wait above has reaped the child, so no zombie keeps the number in use.
    return child;
}

pid_t startKorvana(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> words = {korvana::test::builtProgram()};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into words, which must not grow once they are taken, as a reallocation
    // would leave them dangling. The same holds for envp and variables below.
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The environment as it is, each given variable set or (as "NAME") removed.
    std::vector<std::string> variables;
    for (char** at = environ; *at; ++at) {
        const std::string variable = *at;
        const std::string name = variable.substr(0, variable.find('='));
        // Without a "=", find gives npos and the whole entry is the name. Given "HOME", the
        // inherited HOME=... is dropped here, and the loop below adds nothing in its place.
        const bool given = std::any_of(environment.begin(), environment.end(), [&](const std::string& wanted) {
            return wanted.substr(0, wanted.find('=')) == name;
        });
        if (!given) variables.push_back(variable);
    }
    for (const std::string& wanted : environment)
        if (wanted.find('=') != std::string::npos) variables.push_back(wanted);
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The vectors are built before the fork so that the child makes only system calls; if another
    // thread held the allocator's lock at this moment, an allocation in the child could hang.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // -1 means that fork failed. A failed execve shows only in the caller's wait, as exit status
    // 127.
    return pid;
}

}  // namespace korvana::test
