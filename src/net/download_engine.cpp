#include "net/download_engine.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/fs/files.h"
#include "platform/fs/interrupt_cleanup.h"
#include "platform/fs/positioned_file.h"
#include "platform/net/http.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

const std::vector<std::string>& requestHeaders() {
    static const std::vector<std::string> headers = {
        "Accept: */*",
        "Accept-Language: zh-cn",
        "Accept-Encoding: gzip, deflate",
        "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)",
        "Pragma: no-cache",
        "Cache-Control: no-cache",
    };
    return headers;
}

HttpCall downloadCall(const std::string& url) {
    HttpCall call;
    call.url = url;
    call.headers = requestHeaders();
    call.useSystemProxy = true;
    call.receiveBufferSize = kDownloadReceiveBufferSize;
    call.minimumSpeed = kDownloadMinimumSpeed;
    call.stallTimeoutMs = kDownloadSpeedWindowMs;
    return call;
}

std::optional<std::int64_t> parseNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ContentRange> parseContentRange(std::string_view value) {
    if (!startsWithIgnoringCase(value, "bytes ")) return std::nullopt;
    value.remove_prefix(6);
    const size_t dash = value.find('-');
    const size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
    const auto first = parseNumber(value.substr(0, dash));
    const auto last = parseNumber(value.substr(dash + 1, slash - dash - 1));
    const auto total = parseNumber(value.substr(slash + 1));
    if (!first || !last || !total) return std::nullopt;
    return ContentRange{*first, *last, *total};
}

namespace {

bool encodedBody(const HttpHead& head) {
    const std::string encoding = head.header("Content-Encoding");
    return !encoding.empty() && !equalsIgnoringCase(encoding, "identity");
}

struct Job {
    DownloadOrder order;
    DownloadCallback callback;
    std::unique_ptr<PositionedFile> file;
    std::int64_t totalSize = 0;
    std::int64_t partCount = 0;
    std::atomic<std::int64_t> bytesDone = 0;
    std::atomic<bool> failed = false;

    std::mutex lock;  // guards what follows, and makes the progress events one at a time
    std::int64_t nextPart = 1;
    std::int64_t bytesReported = 0;
    std::string failure;

    void fail(const std::string& reason) {
        std::lock_guard guard(lock);
        if (!failed) failure = reason;
        failed = true;
    }
    // The next part to fetch (from 1), or none when all are handed out or the job failed.
    std::optional<std::int64_t> takePart() {
        std::lock_guard guard(lock);
        if (failed || nextPart > partCount) return std::nullopt;
        return nextPart++;
    }
    // Counts bytes written. An event goes out each time the count passes a multiple of
    // kDownloadProgressStep, and for the last byte: a chunk's lock and callback would otherwise
    // cost as much as its copy.
    void countWritten(std::int64_t bytes) {
        const std::int64_t before = bytesDone.fetch_add(bytes);
        const std::int64_t after = before + bytes;
        if (after != totalSize && before / kDownloadProgressStep == after / kDownloadProgressStep) return;
        std::lock_guard guard(lock);
        // Another worker may have counted more since: report the count as it stands now, and
        // never a smaller one after a larger.
        const std::int64_t done = bytesDone;
        if (done <= bytesReported) return;
        bytesReported = done;
        callback({DownloadStatus::Progress, totalSize, done, {}});
    }
};

// Probes the address for its length: a GET whose body is not read.
std::optional<std::int64_t> announcedLength(const std::string& url, std::string* failure) {
    HttpClient client;
    HttpHead head;
    HttpBodySink sink{.onHead = [&](const HttpHead& h) {
                          head = h;
                          return false;
                      },
                      .onData = nullptr};
    bool stopped = false;
    const HttpResult result = client.stream(downloadCall(url), sink, &stopped);
    if (!stopped) {
        *failure = result.error.empty() ? "服务器没有应答" : result.error;
        return std::nullopt;
    }
    if (head.status != 200) {
        *failure = "服务器返回错误（HTTP " + std::to_string(head.status) + "）";
        return std::nullopt;
    }
    if (encodedBody(head)) {
        *failure = "服务器压缩了文件内容，无法分段下载";
        return std::nullopt;
    }
    const auto length = parseNumber(head.header("Content-Length"));
    if (!length) {
        *failure = "服务器没有告知文件大小";
        return std::nullopt;
    }
    if (*length == 0) {
        *failure = "服务器上的文件是空的";
        return std::nullopt;
    }
    return length;
}

// Fetches part p into its range of the file. Returns false after recording a failure.
bool fetchPart(Job& job, HttpClient& client, std::int64_t part) {
    const std::int64_t first = job.order.partSize * (part - 1);
    const bool lastPart = part == job.partCount;
    // The last part asks up to the announced length itself; servers end it at the last byte.
    const std::int64_t requestedLast = lastPart ? job.totalSize : job.order.partSize * part - 1;
    const std::int64_t expectedLast = std::min(requestedLast, job.totalSize - 1);
    const std::int64_t partLength = expectedLast - first + 1;

    HttpCall call = downloadCall(job.order.url);
    call.headers.push_back("Range:bytes=" + std::to_string(first) + "-" + std::to_string(requestedLast));
    std::int64_t written = 0;
    std::string refusal;
    HttpBodySink sink;
    sink.onHead = [&](const HttpHead& head) {
        const auto range = parseContentRange(head.header("Content-Range"));
        if (head.status == 200) {
            refusal = "服务器不支持分段下载";
        } else if (head.status != 206) {
            refusal = "服务器返回错误（HTTP " + std::to_string(head.status) + "）";
        } else if (encodedBody(head)) {
            refusal = "服务器压缩了文件内容，无法分段下载";
        } else if (!range || range->first != first || range->last != expectedLast || range->total != job.totalSize) {
            refusal = "服务器返回的分段与请求不符";
        }
        return refusal.empty();
    };
    sink.onData = [&](std::string_view bytes) {
        if (static_cast<std::int64_t>(bytes.size()) > partLength - written) {
            refusal = "服务器发送的数据超出了请求的分段";
            return false;
        }
        if (const IoResult r = job.file->writeAt(first + written, bytes); !r) {
            refusal = "无法写入下载文件：" + ioErrorText(r);
            return false;
        }
        written += static_cast<std::int64_t>(bytes.size());
        job.countWritten(static_cast<std::int64_t>(bytes.size()));
        return !job.failed;
    };
    const HttpResult result = client.stream(call, sink);
    if (!refusal.empty()) {
        job.fail(refusal);
        return false;
    }
    if (job.failed) return false;  // stopped because another worker failed
    if (!result.ok) {
        job.fail(result.error);
        return false;
    }
    if (written != partLength) {
        job.fail("连接中断，收到的数据少于服务器告知的大小");
        return false;
    }
    return true;
}

void worker(Job& job) {
    HttpClient client;  // one connection, kept for the worker's next part
    while (const auto part = job.takePart())
        if (!fetchPart(job, client, *part)) return;
}

// The space check runs after the old target was emptied: its blocks are free for the new one.
std::optional<std::string> refusedForSpace(const FilePath& target, std::int64_t length) {
    const auto space = freeSpace(target.parent());
    if (!space) return std::nullopt;
    const std::int64_t usable = std::max<std::int64_t>(*space - kFreeSpaceReserve, 0);
    if (length <= usable) return std::nullopt;
    return "磁盘空间不足（需要 " + megabytesText(length) + "，可用 " + megabytesText(usable) + "）";
}

void manage(Job& job) {
    const auto failed = [&](const std::string& reason) { job.callback({DownloadStatus::Failed, 0, 0, reason}); };
    if (!job.order.allowed) return failed("资源下载已被暂时关闭");
    if (job.order.url.empty()) return failed("公告页上没有找到下载地址");
    std::string failure;
    const auto length = announcedLength(job.order.url, &failure);
    if (!length) return failed(failure);
    // The file is held from here on: a second download of the same folder meets it busy.
    bool busy = false;
    job.file = PositionedFile::openEmpty(job.order.target, &failure, &busy);
    if (!job.file) return failed(busy ? "已有另一个下载正在进行，请等它结束" : failure);
    const RemovedIfInterrupted removedIfInterrupted(job.order.target);
    const auto removeAndFail = [&](const std::string& reason) {
        deleteFile(job.order.target);
        job.file.reset();
        failed(reason);
    };
    if (auto refusal = refusedForSpace(job.order.target, *length)) return removeAndFail(*refusal);
    if (auto r = job.file->reserve(*length); !r) return removeAndFail("无法创建文件：" + ioErrorText(r));
    job.totalSize = *length;
    job.partCount = (*length + job.order.partSize - 1) / job.order.partSize;
    const auto workers = std::clamp<std::int64_t>(job.order.threads, 1, job.partCount);

    std::vector<std::thread> threads;
    for (std::int64_t i = 0; i < workers; ++i) {
        try {
            threads.emplace_back(worker, std::ref(job));
        } catch (const std::system_error&) {
            job.fail("无法启动下载线程");
            break;
        }
    }
    for (auto& thread : threads) thread.join();

    // A failed download leaves no file of the announced size behind. The file stays held until
    // what became of it is told.
    if (job.failed) return removeAndFail(job.failure);
    if (job.bytesDone != job.totalSize) return removeAndFail("收到的数据少于服务器告知的大小");
    job.callback({DownloadStatus::Finished, job.totalSize, job.bytesDone, {}});
    job.file.reset();
}

}  // namespace

std::thread startDownload(DownloadOrder order, DownloadCallback callback) {
    return std::thread([order = std::move(order), callback = std::move(callback)]() mutable {
        // The job lives exactly as long as the manager.
        auto job = std::make_unique<Job>();
        job->order = std::move(order);
        job->callback = std::move(callback);
        manage(*job);
    });
}

}  // namespace korvana
