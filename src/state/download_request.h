#pragma once
// The category mount asks for a missing package through this interface: it sets 下载1 = 下载2 =
// the package's download key and calls requestPackageDownload. The network side serves it.
#include "platform/fs/game_operation.h"
#include "state/window_state.h"

namespace korvana {

// Below the game folder: the file a download is written to. A mount removes one left
// behind once the package it needs is there.
inline constexpr const char* kDownloadTargetPath = "\\资源下载.tmp";

class DownloadRequester {
public:
    virtual ~DownloadRequester() = default;
    // The download writes below the game folder of the operation that asks.
    virtual void requestPackageDownload(WindowState& state, const GameOperation& game) = 0;
};

}  // namespace korvana
