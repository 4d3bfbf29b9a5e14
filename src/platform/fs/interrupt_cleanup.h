#pragma once
// Files that must not outlive an interrupted command: a download's file is removed when the
// command is ended by Ctrl+C, SIGTERM or a closed terminal (SIGHUP), not left reserving its
// full length until the next start.
#include "platform/fs/file_path.h"

namespace korvana {

// While it lives, the file at path is removed if the program is interrupted.
class RemovedIfInterrupted {
public:
    explicit RemovedIfInterrupted(const FilePath& path);
    ~RemovedIfInterrupted();
    RemovedIfInterrupted(const RemovedIfInterrupted&) = delete;
    RemovedIfInterrupted& operator=(const RemovedIfInterrupted&) = delete;

private:
    int slot_ = -1;
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP that remove those files, then end the
// program as the signal would have.
void removeFilesWhenInterrupted();

// While it lives, those signals do not end the program: they are noted, and work that can take
// itself back (an unpacking) asks interruptRequested() as it goes, stops and undoes what it did.
class InterruptDeferral {
public:
    InterruptDeferral();
    ~InterruptDeferral();
    InterruptDeferral(const InterruptDeferral&) = delete;
    InterruptDeferral& operator=(const InterruptDeferral&) = delete;
};
// Whether such a signal arrived while a deferral lived.
bool interruptRequested();
// Ends the program as the noted signal would have (its files removed); returns when none arrived.
void endIfInterrupted();

}  // namespace korvana
