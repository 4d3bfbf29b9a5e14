#pragma once
// Opening files below an anchor folder without ever leaving it: openat2 with RESOLVE_BENEATH,
// or, where the kernel lacks it, openat one component at a time refusing every link.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace korvana {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Opens relative (empty or "." for the anchor itself) below the open folder anchor with
// openat's flags and mode. Returns the descriptor, or -errno; EXDEV when the path would leave
// the anchor.
int openBeneath(int anchor, const std::filesystem::path& relative, int flags, mode_t mode = 0);

// Tests run the component walk on kernels that have openat2.
void useComponentWalkForTesting(bool on);

}  // namespace korvana
