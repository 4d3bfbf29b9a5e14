#include "platform/net/trust.h"

#include "platform/fs/files.h"
#include "platform/net/net_helper_process.h"

namespace korvana {

TrustVerdict verifyAuthenticode(int fd, const TrustAnchors& anchors) {
    TrustVerdict verdict;
    const auto helper = NetHelperProcess::start(
        {"--verify", anchors.systemStore ? "1" : "0", anchors.extraPemFile.string()}, fd, verdict.reason);
    if (!helper) return verdict;
    Frame frame;
    // The check reads the file once, at the disk's pace, whatever its size: no time limit.
    if (helper->channel().receive(frame, -1) != ReceiveOutcome::Frame || frame.kind != FrameKind::Verdict ||
        !decodeVerdict(frame.payload, verdict)) {
        return {false, kNetHelperEnded};
    }
    return verdict;
}

TrustVerdict verifyAuthenticode(const std::filesystem::path& exe, const TrustAnchors& anchors) {
    const UniqueFd fd = openRegularFile(exe, nullptr);
    if (!fd.valid()) return {false, "无法读取文件"};
    return verifyAuthenticode(fd.get(), anchors);
}

}  // namespace korvana
