/*
 * Makes a uniquely named temporary folder for the lifetime of an object and removes it with its
 * contents at the end; a failure is left in the status.
 */
#include "platform/fs/scratch_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/desktop/environment.h"

namespace korvana {
namespace {

std::filesystem::path temporarySpace() {
    const char* chosen = std::getenv("TMPDIR");
    const std::filesystem::path folder = chosen ? chosen : "";
    // An unset, empty or relative TMPDIR is not absolute and gives "/tmp".
    return folder.is_absolute() ? folder : std::filesystem::path("/tmp");
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const std::filesystem::path space = temporarySpace();
    std::string folder = (space / ("korvana-" + std::to_string(processId()) + "-XXXXXX")).string();
    if (!::mkdtemp(folder.data())) {
        status_ = IoResult::fail(errno);
        return;
    }
    name_ = std::filesystem::path(folder).filename();
    parent_ = UniqueFd(::open(space.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_.valid()) {
        // errno is saved before rmdir can overwrite it.
        status_ = IoResult::fail(errno);
        ::rmdir(folder.c_str());
        return;
    }
    path_ = FilePath::below(anchorFolderOf(FilePath(std::filesystem::path(folder))), {});
}

ScratchFolder::~ScratchFolder() {
    // Removal goes by name below the parent handle opened at the start, and is skipped when
    // construction failed.
    if (parent_.valid() && !name_.empty()) removeTreeAt(parent_.get(), name_);
}

}  // namespace korvana
