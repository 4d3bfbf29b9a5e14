#include "platform/net/net_helper_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

#include "platform/desktop/environment.h"
#include "platform/fs/files.h"

extern char** environ;

namespace korvana {

std::vector<std::filesystem::path> netHelperPlaces() {
    std::vector<std::filesystem::path> places;
    if (const char* named = std::getenv("KORVANA_NET_HELPER"); named && *named) places.emplace_back(named);
    for (auto& place : companionProgramPlaces(kNetHelperName)) places.push_back(std::move(place));
    return places;
}

NetHelperProcess::NetHelperProcess(Started, pid_t pid, UniqueFd socket)
    : pid_(pid), socket_(std::move(socket)), channel_(socket_.get(), socket_.get()) {}

std::unique_ptr<NetHelperProcess> NetHelperProcess::start(const std::vector<std::string>& arguments, int inputFd,
                                                          std::string& error) {
    std::filesystem::path program;
    for (const auto& place : netHelperPlaces()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(place, ec)) {
            program = place;
            break;
        }
    }
    if (program.empty()) {
        error = std::string("找不到网络组件 ") + kNetHelperName;
        return nullptr;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = "网络组件无法启动：" + ioErrorText(IoResult::fail(errno));
        return nullptr;
    }
    UniqueFd ours(ends[0]), theirs(ends[1]);
    std::vector<std::string> argv{kNetHelperName};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputFd >= 0 ? inputFd : theirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDOUT_FILENO);
    // Whatever signals the calling thread blocks, the helper blocks none.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "网络组件无法启动：" + ioErrorText(IoResult::fail(rc));
        return nullptr;
    }
    return std::make_unique<NetHelperProcess>(Started{}, pid, std::move(ours));
}

NetHelperProcess::~NetHelperProcess() {
    // Nothing of the helper's needs a clean end: an idle one holds only open connections.
    socket_.reset();
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace korvana
