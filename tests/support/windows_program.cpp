/*
 * Builds real Windows executables, writes shell scripts that record how they were called, and
 * changes environment variables for a limited time. A test writes the fake, starts the code it
 * tests, then reads the log the script left beside itself. Finished executables are kept in memory
 * per machine, so asking again runs no tools.
 */
#include "support/windows_program.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/desktop/process.h"
#include "support/temp_dir.h"

namespace korvana::test {

std::string windowsProgram(const std::string& machine, std::string* error) {
    static std::mutex mutex;
    static TempDir folder;
    static std::map<std::string, std::string> made;
    // Held through the whole build, since threads asking at once would write the same source and
    // object files.
    std::lock_guard lock(mutex);
    if (const auto it = made.find(machine); it != made.end()) return it->second;
    const auto source = folder / "program.c";
    // The entry's return value is the exit status wine reports: 0, not whatever the register held.
    writeBytes(source, "int __stdcall mainCRTStartup(void) { return 0; }\n");
    const auto object = folder / (machine + ".obj");
    const auto exe = folder / (machine + ".exe");
    const std::vector<std::vector<std::string>> steps{
        {"clang", "--target=" + machine + "-pc-windows-msvc", "-O1", "-c", source.string(), "-o", object.string()},
        {"lld-link", "/entry:mainCRTStartup", "/subsystem:windows", "/nodefaultlib", "/out:" + exe.string(), object.string()},
    };
    // The linker reads the object file the compiler writes, so the first failure ends the run.
    // Nothing is kept in made then, and a later call tries again.
    for (const auto& step : steps) {
        if (runAndCapture(step).exitStatus != 0) {
            if (error) *error = "无法用 " + step[0] + " 生成 " + machine + " 程序";
            return {};
        }
    }
    return made[machine] = readBytes(exe);
}

void writeFakeWine(const std::filesystem::path& path, const std::string& body, const std::vector<std::string>& variables) {
    // $0 is the script's own path, which puts the log where fakeWineLog looks for it.
    std::string script = "#!/bin/sh\nlog=\"$0.log\"\necho \"args:$*\" >> \"$log\"\necho \"cwd:$(pwd)\" >> \"$log\"\n";
    for (const std::string& name : variables) script += "echo \"" + name + ":${" + name + "}\" >> \"$log\"\n";
    writeBytes(path, script + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string fakeWineLog(const std::filesystem::path& path) {
    const auto log = path.string() + ".log";
    for (int i = 0; i < 100 && !std::filesystem::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return readBytes(log);
}

EnvironmentOverride::EnvironmentOverride(std::vector<std::pair<std::string, std::optional<std::string>>> values) {
    for (auto& [name, value] : values) {
        const char* old = std::getenv(name.c_str());
        // Copied before the change, as setenv can invalidate the pointer from getenv; nullopt
        // marks a variable that was unset, not empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
}

EnvironmentOverride::~EnvironmentOverride() {
    // Backwards, so that a name given twice ends at its first saved value, the original one.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else ::unsetenv(it->first.c_str());
    }
}

}  // namespace korvana::test
