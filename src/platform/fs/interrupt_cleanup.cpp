/*
 * Keeps a fixed table of file names with open folder handles that a signal handler can walk to
 * unlink those files before the program ends. An object claims one table entry for its lifetime
 * and gives back only the entry, leaving the file alone. While the deferral counter is above zero
 * the handler merely notes the signal, and the program then ends once endIfInterrupted is called.
 */
#include "platform/fs/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "platform/fs/files.h"

namespace korvana {
namespace {

// What a signal handler may read: a folder handle and a name, set before the handle is published.
struct Registered {
    // -1 is a free entry, -2 a reserved one, and 0 or more a handle the handler may use.
    std::atomic<int> folder{-1};
    char name[256] = {};
};
std::array<Registered, 8> registered;

std::atomic<int> deferrals{0};
std::atomic<int> noted{0};  // the signal that arrived while a deferral lived

// The default action is restored before the raise, so the parent process sees an end by that
// signal.
void removeRegisteredAndEnd(int signal) {
    for (Registered& entry : registered) {
        const int folder = entry.folder.load();
        if (folder >= 0) ::unlinkat(folder, entry.name, 0);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

extern "C" void removeAndEnd(int signal) {
    if (deferrals.load() > 0) {
        noted.store(signal);
        return;
    }
    removeRegisteredAndEnd(signal);
}

}  // namespace

RemovedIfInterrupted::RemovedIfInterrupted(const FilePath& path) {
    FileSlot slot;
    // The name needs room for its terminator, so 255 bytes is the longest. After a return here, or
    // with all eight entries taken, slot_ stays -1 and the file is not registered.
    if (!openSlot(path, slot) || slot.name.size() >= sizeof(Registered::name)) return;
    for (std::size_t i = 0; i < registered.size(); ++i) {
        int expected = -1;
        // -2 reserves the entry while its name is written.
        if (!registered[i].folder.compare_exchange_strong(expected, -2)) continue;
        std::memcpy(registered[i].name, slot.name.c_str(), slot.name.size() + 1);
        registered[i].folder.store(slot.folder.release());
        slot_ = static_cast<int>(i);
        return;
    }
}

RemovedIfInterrupted::~RemovedIfInterrupted() {
    if (slot_ < 0) return;
    // The handle is hidden from the handler before it is closed, since its number may soon belong
    // to another file.
    const int folder = registered[static_cast<std::size_t>(slot_)].folder.exchange(-2);
    ::close(folder);
    registered[static_cast<std::size_t>(slot_)].folder.store(-1);
}

InterruptDeferral::InterruptDeferral() { ++deferrals; }
InterruptDeferral::~InterruptDeferral() { --deferrals; }

bool interruptRequested() { return noted.load() != 0; }

void endIfInterrupted() {
    if (const int signal = noted.load(); signal != 0) removeRegisteredAndEnd(signal);
}

void removeFilesWhenInterrupted() {
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace korvana
