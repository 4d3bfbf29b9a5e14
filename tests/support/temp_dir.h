#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace korvana::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

// Writes bytes to path, creating its folders.
void writeBytes(const std::filesystem::path& path, std::string_view bytes);
// The whole file, or "<missing>" when it cannot be read.
std::string readBytes(const std::filesystem::path& path);

}  // namespace korvana::test
