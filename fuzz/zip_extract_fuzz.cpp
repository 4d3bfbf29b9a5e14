// An archive as a package: its names and contents, unpacked into a fresh folder. No write may
// land outside that folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_folder.h"
#include "platform/archive/zip_extract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path archive = fuzzFolder() / "package.zip";
    const fs::path root = fuzzFolder() / "game";
    writeInput(archive, data, size);
    fs::create_directories(root / "Game" / "Korvana");
    (void)korvana::extractZipInto(archive, root.string(), {"\\Game\\ClientZips.txt", "\\Game\\Korvana\\"});
    // Everything written is below root; the folder holds only the archive and root.
    for (const auto& entry : fs::directory_iterator(fuzzFolder()))
        if (entry.path() != archive && entry.path() != root) __builtin_trap();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
