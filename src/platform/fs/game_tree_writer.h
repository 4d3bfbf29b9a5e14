#pragma once
// Places many files from outside input (an archive's entries) below one game folder, resolving
// each folder once. A folder's names are read the first time a path goes through it (its stale
// temporaries are removed then), and each component is matched against them as resolveGamePath
// does: the exact spelling first, else the first name that differs only in letter case, else
// the component as written. Folders it makes and files it places join those names, so entries
// of one folder in any letter case land in one folder.
// Only the spellings are kept, never open handles: each file's folder is opened below the game
// folder anew, so a folder that is swapped for a link between two files leads no write outside.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fs/files.h"

namespace korvana {

// Where a file entry lands: its resolved path, and the folder that holds it.
struct TreeTarget {
    FilePath path;
    std::optional<FileIdentity> folderIdentity;  // when the folder exists and could be read
    std::size_t folder = 0;                      // the writer's own record of that folder
};

class GameTreeWriter {
public:
    // root: the game folder; nothing is placed when it cannot be opened.
    explicit GameTreeWriter(const FilePath& root);

    // Where the file entry relative lands; nothing is made. nullopt when the name is refused
    // (see untrustedComponents) or names no file ("." or empty).
    std::optional<TreeTarget> locate(std::string_view relative);
    // Makes the folder entry relative and those above it, like makeFolders.
    IoResult makeFolders(std::string_view relative);
    // Makes the target's folders and opens its folder below the game folder.
    IoResult openSlot(const TreeTarget& target, FileSlot& slot);
    // A file now stands at the target: later entries in another letter case reach it. made: it
    // was made where nothing stood.
    void placed(const TreeTarget& target, bool made);
    // After a write that failed where nothing stood: the file with identity written may stand at
    // the target all the same (its close failed after it was linked into place). If it does, it
    // counts as made, and removeMade takes it back; anything else standing there is left alone.
    void placedIfItIs(const TreeTarget& target, const FileIdentity& written);
    // Takes back what this writer made: the files made where nothing stood, then the folders it
    // made, the deepest first, where they are empty. For an extraction that failed. The number
    // of files.
    std::size_t removeMade();

private:
    struct Folder {
        fs::path relative;  // below the game folder, each component spelled as it stands
        std::size_t parent = 0;
        bool present = false;  // its name stands in the parent (the game folder always)
        bool made = false;     // present and known to be a folder, or made by this writer
        bool listed = false;
        // Names in the folder by their lower-case spelling; the first read comes first.
        std::unordered_map<std::string, std::vector<std::string>> names;
        std::optional<FileIdentity> identity;
    };

    std::size_t folderOf(const std::vector<std::string_view>& components, std::size_t count);
    Folder& listed(std::size_t folder);
    // The spelling of name in folder, and whether it stands there.
    std::pair<std::string, bool> match(std::size_t folder, std::string_view name);
    void addName(std::size_t folder, const std::string& name);
    IoResult make(std::size_t folder);
    int openBelow(const fs::path& relative, int flags) const;

    std::shared_ptr<const AnchorFolder> root_;
    UniqueFd anchor_;
    std::vector<Folder> folders_;
    std::unordered_map<std::string, std::size_t> byPath_;       // resolved spelling → record
    std::unordered_map<std::string, std::size_t> bySpelling_;  // an entry's spelling → record
    std::vector<std::size_t> madeFolders_;                      // in the order they were made
    std::vector<std::pair<std::size_t, std::string>> madeFiles_;  // folder record, name
};

}  // namespace korvana
