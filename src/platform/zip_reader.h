#pragma once
// Opens ZIP archives for minizip with a file layer of our own. minizip reads an archive in
// pieces of a few bytes to 16 KiB, going back and forth between the central directory at its
// end and each entry's data at the front; through stdio every change of place is a seek and a
// fresh read. This layer keeps two windows of the file, one for each of those places, filled by
// positioned reads, so reading an archive from end to end costs a read per window's worth.
#include <minizip/unzip.h>

#include <filesystem>
#include <memory>

namespace korvana {

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

// An empty handle when the file cannot be opened or holds no readable ZIP directory.
ZipHandle openZipForReading(const std::filesystem::path& archive);

}  // namespace korvana
