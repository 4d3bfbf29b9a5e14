#pragma once
// Makes a folder refuse new entries for the life of the object: the immutable flag when running
// as root (who ignores modes), else mode 0555. active() is false where neither takes effect.
#include <filesystem>

namespace korvana::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool active() const { return active_; }

private:
    void release();
    std::filesystem::path folder_;
    bool immutable_ = false;
    bool active_ = false;
};

}  // namespace korvana::test
