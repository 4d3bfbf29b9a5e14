/*
 * Turns package names into paths below the game folder and runs the copies, deletions and
 * set-asides on them, reporting through IoResult. pathIn answers both a name that is not plain and
 * an unknown game folder with an empty GamePath, so a caller can build its paths first and leave
 * it to the file step to report ENOENT.
 */
#include "library/library_files.h"

#include <cerrno>

#include "library/library_index.h"
#include "platform/fs/game_path.h"

namespace korvana {

bool isUsableName(std::string_view name) {
    return isPlainFileName(name) && isStorableKey(name);
}

bool checkUsableName(Notice& notice, std::string_view name) {
    if (isUsableName(name)) return true;
    tell(notice, kInvalidNameText, NoticeIcon::Warning);
    return false;
}

// Joined as given: "\Date\add\" and "a.zip" make "\Date\add\a.zip", so a folder lacking its last
// backslash would run into the name.
GamePath pathIn(const GameOperation& game, std::string_view folder, std::string_view name) {
    if (!isPlainFileName(name)) return {};
    return {game.file(std::string(folder) + std::string(name))};
}

GamePath libraryPackage(const GameOperation& game, std::string_view name) {
    return pathIn(game, kLibraryFolder, name);
}

IoResult copyPackage(const GamePath& from, const GamePath& to) {
    if (!from.path) return from.missing();
    // Must come before makeFolders, which dereferences to.path.
    if (!to.path) return to.missing();
    // A category's folder exists only once one of its built-in packages was downloaded.
    if (IoResult made = makeFolders(to.path->parent()); !made) return made;
    return copyFileAtomic(*from.path, *to.path);
}

IoResult deletePackage(const GamePath& path) {
    if (!path.path) return path.missing();
    return deleteFile(*path.path);
}

IoResult setPackageAside(const FileWork& work, std::string_view folder, std::string_view name) {
    if (!isPlainFileName(name)) return IoResult::fail(ENOENT);
    return work.setAside(std::string(folder) + std::string(name));
}

void tellFailure(Notice& notice, std::string_view prefix, IoResult result) {
    tell(notice, std::string(prefix) + ioErrorText(result), NoticeIcon::Error);
}

}  // namespace korvana
