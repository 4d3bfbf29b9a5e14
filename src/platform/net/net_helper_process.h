#pragma once
// The network helper program (korvana-net) as a child of ours: requests and signature checks run
// there, so that this process never maps libcurl, OpenSSL or what they bring.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/beneath.h"
#include "platform/net/net_wire.h"

namespace korvana {

inline constexpr const char* kNetHelperName = "korvana-net";

// Where the helper is looked for: $KORVANA_NET_HELPER when set (the build's tests), else beside
// this program, else in ../libexec/korvana from its folder (installed).
std::vector<std::filesystem::path> netHelperPlaces();

class NetHelperProcess {
public:
    // The helper with these arguments after its name; its standard input is the file open at
    // inputFd, or the socket when -1. Null, with the reason in Chinese, when it cannot start.
    static std::unique_ptr<NetHelperProcess> start(const std::vector<std::string>& arguments, int inputFd,
                                                   std::string& error);
    // Ends the helper (whatever it is doing) and collects it.
    ~NetHelperProcess();
    NetHelperProcess(const NetHelperProcess&) = delete;
    NetHelperProcess& operator=(const NetHelperProcess&) = delete;

    FrameChannel& channel() { return channel_; }

    struct Started {};  // only start() makes one
    NetHelperProcess(Started, pid_t pid, UniqueFd socket);

private:
    pid_t pid_;
    UniqueFd socket_;
    FrameChannel channel_;
};

// What the program tells when the helper stops answering mid-request.
inline constexpr const char* kNetHelperEnded = "网络组件意外退出";

}  // namespace korvana
