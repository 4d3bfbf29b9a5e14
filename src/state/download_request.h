#pragma once
// The mount worker asks for a missing package through this interface: it sets 下载1 = 下载2 =
// the package's download key and calls requestPackageDownload. The network side serves it.
#include "state/window_state.h"

namespace korvana {

class DownloadRequester {
public:
    virtual ~DownloadRequester() = default;
    virtual void requestPackageDownload(WindowState& state) = 0;
};

}  // namespace korvana
