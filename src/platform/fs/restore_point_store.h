#pragma once
// The restore points of one game folder, kept outside it: one folder per point holding what the
// operation was about to change (its state files, by name) and the user's files it took out of
// the game folder. The newest points are kept, within a number and a size of kept files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/files.h"

namespace korvana {

struct RestorePointBounds {
    std::size_t points = 50;
    std::int64_t keptBytes = std::int64_t{2} << 30;
};

struct KeptFile {
    std::string relative;  // its game path ("\Date\add\a.zip")
    std::string stored;    // its name in the point
    std::int64_t size = 0;
};

struct RestorePoint {
    std::filesystem::path folder;
    std::string time;  // local, "2026-12-15 10:20:30"
    std::string operation;
    std::string summary;
    std::vector<KeptFile> kept;
    std::int64_t keptBytes() const;
    // The point's user file of that game path (compared without regard to letter case).
    const KeptFile* keptFile(std::string_view relative) const;
};

// State files by name; a name that is missing stands for a file that was not there.
using PointState = std::map<std::string, std::string>;

class RestorePointStore {
public:
    explicit RestorePointStore(std::filesystem::path folder, RestorePointBounds bounds = {});
    // $XDG_STATE_HOME/korvana/history/<the folder's name>-<a hash of its path>.
    static std::filesystem::path folderFor(const std::string& gameRoot);

    const std::filesystem::path& folder() const { return folder_; }
    const RestorePointBounds& bounds() const { return bounds_; }
    // The finished points, oldest first.
    std::vector<RestorePoint> points() const;
    // How many points were dropped to keep within the bounds, since the first.
    std::size_t droppedCount() const;

    // A new point holding state; it is listed once finished. Points a killed run left unfinished go.
    std::optional<RestorePoint> begin(std::string operation, const PointState& state, IoResult* result = nullptr);
    PointState state(const RestorePoint& point) const;
    // Takes file out of the game folder into the point: renamed on the same file system, copied
    // and then deleted otherwise.
    IoResult keep(RestorePoint& point, std::string_view relative, const FilePath& file);
    // Puts a copy of a kept file at to (replaced whole); the point keeps its own.
    IoResult bringBack(const RestorePoint& point, const KeptFile& kept, const FilePath& to) const;
    FilePath keptPath(const RestorePoint& point, const KeptFile& kept) const;
    // Lists the point, then drops the oldest points beyond the bounds (never the newest).
    IoResult finish(RestorePoint& point, std::string summary);
    // Removes an unfinished point (its work changed nothing).
    void abandon(const RestorePoint& point);

private:
    IoResult writeManifest(const RestorePoint& point) const;
    void dropBeyondBounds();
    std::filesystem::path folder_;
    RestorePointBounds bounds_;
};

}  // namespace korvana
