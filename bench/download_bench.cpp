// Downloads one address with the package download engine, as the program does (five workers,
// 1 MiB parts), and prints the wall time. Usage: download_bench URL TARGET
#include <chrono>
#include <cstdio>

#include "net/download_engine.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: download_bench URL TARGET\n");
        return 2;
    }
    korvana::DownloadOrder order;
    order.url = argv[1];
    order.target = std::filesystem::path(argv[2]);
    order.allowed = true;
    korvana::DownloadEvent end;
    const auto started = std::chrono::steady_clock::now();
    korvana::startDownload(order, [&](const korvana::DownloadEvent& event) {
        if (event.status != korvana::DownloadStatus::Progress) end = event;
    }).join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    if (end.status != korvana::DownloadStatus::Finished) {
        std::fprintf(stderr, "failed: %s\n", end.failure.c_str());
        return 1;
    }
    std::printf("%lld bytes in %.3f s\n", static_cast<long long>(end.done), took.count());
    return 0;
}
