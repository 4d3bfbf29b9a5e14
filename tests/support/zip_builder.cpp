/*
 * Turns plain entry descriptions into ZIP archives, on disk or in memory, through zipArchive.
 */
#include "support/zip_builder.h"

#include <gtest/gtest.h>

#include "platform/archive/zip_write.h"
#include "support/temp_dir.h"

namespace korvana::test {

void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    std::vector<ZipMember> members;
    // The third field asks for compression, hence the negation.
    for (const ZipEntry& entry : entries) members.push_back({entry.name, entry.data, !entry.stored, entry.utf8Flag});
    const std::string bytes = zipArchive(members);
    // A failure leaves this function with no file written; the calling test itself runs on.
    ASSERT_FALSE(bytes.empty()) << path;
    writeBytes(path, bytes);
}

std::string zipHolding(std::string_view data) {
    return zipArchive({{"data.bin", std::string(data), false, true}});
}

}  // namespace korvana::test
