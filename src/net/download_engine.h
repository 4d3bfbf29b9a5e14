#pragma once
// The multi-part download: the file is fetched in 1 MiB parts by up to maxThreads workers at
// once, each writing its own range of the target with positioned writes to one descriptor.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/fs/file_path.h"

namespace korvana {

inline constexpr std::int64_t kDownloadPartSize = 1048576;
// What one read from a connection may bring: large reads keep the calls per byte few.
inline constexpr long kDownloadReceiveBufferSize = 512 * 1024;
// Progress is reported each time the count passes a multiple of this, and at the last byte.
inline constexpr std::int64_t kDownloadProgressStep = 256 * 1024;
inline constexpr int kDownloadThreads = 5;

enum class DownloadStatus { Progress = 1, Finished = 0, Failed = -1 };

struct DownloadEvent {
    DownloadStatus status = DownloadStatus::Failed;
    std::int64_t total = 0;  // the announced length
    std::int64_t done = 0;   // bytes written so far
    std::string failure;     // why it failed, in Chinese
};

// Progress events come from the workers, one at a time, with growing counts (the full length
// last when every byte arrived); the final Finished or Failed event comes last, from the manager.
using DownloadCallback = std::function<void(const DownloadEvent&)>;

struct DownloadOrder {
    std::string url;
    FilePath target;  // removed again when the download fails
    int threads = kDownloadThreads;
    bool allowed = false;  // the remote switch
    std::int64_t partSize = kDownloadPartSize;
};

// Content-Range "bytes first-last/total".
struct ContentRange {
    std::int64_t first = 0, last = 0, total = 0;
};
std::optional<ContentRange> parseContentRange(std::string_view value);

// Starts the manager thread and returns it. It reports exactly one Finished or Failed event;
// Finished only when every byte of the announced length has been written. An announced length
// that does not fit on the disk (less a reserve) is refused before anything is written.
std::thread startDownload(DownloadOrder order, DownloadCallback callback);

}  // namespace korvana
