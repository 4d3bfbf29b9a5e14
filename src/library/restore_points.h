#pragma once
// Restore points: before an operation writes, what it is about to change is kept outside the
// game folder — the resource list, into.ini, the library index add.ini, the looks, and the list
// of the library's files — and every user file it deletes or replaces is set aside in the point.
// The point is taken when the operation's file work starts and kept only when the work changed
// something.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/game_operation.h"
#include "platform/fs/restore_point_store.h"

namespace korvana {

// Names of the state files of a point.
inline constexpr const char* kListState = "list";
inline constexpr const char* kMountStateState = "into.ini";
inline constexpr const char* kLibraryIndexState = "add.ini";
inline constexpr const char* kUnfinishedLookState = "applying";
inline constexpr const char* kLibraryFilesState = "files";
inline constexpr const char* kLookStatePrefix = "look/";

// A file of the library as a point lists it: its game path and what stood there.
struct OwnedFile {
    std::string relative;
    std::string identity;  // device and inode: another file put in its place differs
};

// Whether a line of the resource list is the program's own.
bool isProgramListLine(std::string_view line);
// Whether a game path is the mounted copy of a built-in category ("\Game\Korvana\kvui.zip").
bool isCategoryCopy(std::string_view relative);
// The library's files: the packages in "\Date\add", the mounted copies in "\Game\Korvana", the
// copies and pictures in the categories' folders of the packages in "\Date\add", and those of
// alsoTracked (game paths a point listed before: the files of a package deleted since) that
// are there.
std::vector<OwnedFile> libraryOwnedFiles(const GameOperation& game, const std::vector<std::string>& alsoTracked = {});
std::vector<OwnedFile> parseOwnedFiles(std::string_view listing);
// The files by their game path in lower case, for finding one among many.
std::map<std::string, const OwnedFile*> byPath(const std::vector<OwnedFile>& files);
std::vector<std::string> pathsOf(const std::vector<OwnedFile>& files);

// Sets aside the library's files below "\Date" (outside "\Date\add" when keepLibraryFolder):
// before the store of packages is deleted.
IoResult setLibraryFilesAside(const FileWork& work, bool keepLibraryFolder);

// What a point keeps of the folder as it stands.
PointState captureFolderState(const GameOperation& game, const std::vector<std::string>& alsoTracked = {});
// What changed from before to after, in a few words each, for the history's one line.
std::string describeChanges(const PointState& before, const PointState& after, const std::vector<KeptFile>& kept);

// The watcher an operation carries: takes its point when its file work starts.
class RestorePointSession final : public FileWorkWatcher {
public:
    RestorePointSession(RestorePointStore store, std::string operation)
        : store_(std::move(store)), operation_(std::move(operation)) {}
    // The name the point is listed under, when known only once the work has begun.
    void rename(std::string operation);
    const RestorePointStore& store() const { return store_; }

    void workStarted(const FileWork& work) override;
    void workEnded(const FileWork& work) override;
    IoResult setAside(const FileWork& work, std::string_view relative, const FilePath& file) override;

private:
    std::mutex mutex_;
    RestorePointStore store_;
    std::string operation_;
    int depth_ = 0;
    std::optional<RestorePoint> point_;
    PointState before_;
};

// Gives the operation a restore point in the history of its game folder, under the name shown
// in the history ("挂载 冰霜守卫.zip").
void takeRestorePoints(GameOperation& game, std::string operation, RestorePointBounds bounds = {});
RestorePointStore historyOf(const GameOperation& game, RestorePointBounds bounds = {});

}  // namespace korvana
