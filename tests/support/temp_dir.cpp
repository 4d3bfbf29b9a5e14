/*
 * Gives tests folders of their own on disk and moves whole files in and out as bytes. A folder
 * lives as long as its TempDir, whose constructor throws when it cannot be made. writeBytes
 * reports failure to the running test, readBytes through its return value.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace korvana::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvana-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern must be writable and afterwards holds the
    // real name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overloads keep file system errors from throwing out of the destructor, which
    // would end the test program.
    std::error_code ec;
    // Tests make files and folders read-only; give write access back so that all can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // chmod follows links, so a link to a folder is passed over; its target may lie outside
        // this tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
}

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream ss;
    // An empty file sets failbit on ss, but str() still gives "", which stays distinct from
    // "<missing>".
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace korvana::test
