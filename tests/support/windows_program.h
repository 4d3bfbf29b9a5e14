#pragma once
// Windows programs and stand-ins for wine, for the tests of starting programs through wine.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvana::test {

// A tiny Windows GUI program for the machine ("i686", "x86_64", "aarch64"), compiled by clang
// and linked by lld-link once per test run. Empty when the tools are missing (the error says so).
std::string windowsProgram(const std::string& machine, std::string* error = nullptr);

// An executable shell script at path that stands in for wine (or flatpak): it appends its
// arguments, its working folder and the variables named to path + ".log", one line each, then
// runs body.
void writeFakeWine(const std::filesystem::path& path, const std::string& body = "exit 0",
                   const std::vector<std::string>& variables = {"WINEPREFIX"});
// What the fake has logged; waits up to two seconds for it to appear.
std::string fakeWineLog(const std::filesystem::path& path);

// Sets (or with nullopt unsets) environment variables for the guard's lifetime.
class EnvironmentOverride {
public:
    EnvironmentOverride(std::vector<std::pair<std::string, std::optional<std::string>>> values);
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace korvana::test
