/*
 * Chooses the source that reads an archive, once per reader, and turns libarchive's words for a
 * compression method into names for users.
 */
#include "platform/archive/zip_reader.h"

#include <utility>

#include "platform/archive/zip_entry_source.h"
#include "platform/archive/zip_libarchive_source.h"

namespace korvana {

ZipReader::ZipReader(int fd) : source_(ZipEntrySource::open(fd)) {
    // When this is null too, opened() is false and next() and read() answer Damaged.
    if (!source_) source_ = LibarchiveZipSource::open(fd);
}

std::string compressionMethodName(std::string_view method) {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"deflation-64-bit", "Deflate64"}, {"imploded", "Implode"},  {"shrinking", "Shrink"},
        {"reduced-1", "Reduce"},           {"reduced-2", "Reduce"},  {"reduced-3", "Reduce"},
        {"reduced-4", "Reduce"},           {"ibm-terse", "IBM TERSE"}, {"ibm-terse-new", "IBM TERSE"},
        {"ibm-lz777", "IBM LZ77"},         {"jpeg", "JPEG"},         {"wav-pack", "WavPack"},
    };
    for (const auto& [words, known] : kNames)
        if (method == words) return std::string(known);
    return method.empty() || method == "??" ? std::string("未知") : std::string(method);
}

}  // namespace korvana
