// Downloads one address with the package download engine, as the program does (five workers,
// 1 MiB parts), and prints the wall time. With TRUSTED (a PEM file), the downloaded installer's
// signature is then judged as `korvana download` judges it before running it.
// Usage: download_bench URL TARGET [TRUSTED]
#include <chrono>
#include <cstdio>

#include "net/download_engine.h"
#include "platform/net/trust.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: download_bench URL TARGET [TRUSTED]\n");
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
    if (argc == 4) {
        const auto verdict = korvana::verifyAuthenticode(std::filesystem::path(argv[2]), korvana::TrustAnchors{false, argv[3]});
        if (!verdict.valid) {
            std::fprintf(stderr, "signature refused: %s\n", verdict.reason.c_str());
            return 1;
        }
        std::printf("signature holds\n");
    }
    return 0;
}
