#include "support/zip_builder.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "support/temp_dir.h"

namespace korvana::test {

void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    std::filesystem::create_directories(path.parent_path());
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr) << path;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        const int method = entry.stored ? 0 : Z_DEFLATED;
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, 0, entry.utf8Flag ? (1u << 11) : 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

std::string zipHolding(std::string_view data) {
    TempDir dir;
    writeZip(dir / "package.zip", {{"data.bin", std::string(data), false, true}});
    return readBytes(dir / "package.zip");
}

}  // namespace korvana::test
