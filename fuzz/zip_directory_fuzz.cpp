// An archive's central directory as the state check and the conflict scan read it: any bytes,
// a ZIP64 record pointing anywhere, names and extra fields of any length. What is read comes from
// the input: a name at most one and a half times its bytes (GBK read as UTF-8), and no size below 0.
#include <cstddef>
#include <cstdint>

#include "fuzz_folder.h"
#include "platform/archive/zip_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path archive = fuzzFolder() / "package.zip";
    writeInput(archive, data, size);
    const auto entries = korvana::readZipDirectory(archive);
    if (!entries) return 0;
    for (const auto& entry : *entries)
        if (entry.name.size() > size / 2 * 3 + 2 || entry.size < 0) __builtin_trap();
    return 0;
}
