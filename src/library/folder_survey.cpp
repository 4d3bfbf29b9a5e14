/*
 * Compares the resource list, the mount records, the library index and the files on disk, and
 * works out findings together with the copies, writes and removals that would repair them. A
 * single object makes the reading in a fixed order of passes that hand their results on through
 * its members. The earlier passes collect lines, names and records, one pass composes the repaired
 * list from them, and later passes judge files and conflicts against that list. The result is a
 * plan: carrying it out is left to the caller. Package contents are cached by path, so several
 * passes can ask about the same file.
 */
#include "library/folder_survey.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "game/catalogue.h"
#include "game/category_mount.h"
#include "game/mount_state.h"
#include "game/resource_list.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/looks.h"
#include "platform/fs/files.h"
#include "platform/fs/folder_listing.h"
#include "platform/fs/folder_lock.h"
#include "platform/fs/game_path.h"
#include "platform/text/codepage.h"
#include "platform/text/ini.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// Missing is also the answer for a game path that cannot be resolved; Unreadable means the file is
// there but its contents could not be listed as a package.
enum class FileState { Missing, Unreadable, Readable };

// The file list is filled only in the Readable state.
struct PackageRead {
    FileState state = FileState::Missing;
    std::vector<PackageFile> files;
};

// Meant for the two failing states: anything other than Missing is worded as not being a readable
// ZIP.
std::string problemText(FileState state) {
    return state == FileState::Missing ? "不存在" : "不是可读的 ZIP 文件";
}

// Shown paths are relative to the game folder, as the player sees them in a file manager.
std::string shownPath(std::string_view relative) {
    // Takes off one leading backslash: "\Game\Korvana\a.zip" is shown as "Game\Korvana\a.zip".
    return std::string(relative.starts_with('\\') ? relative.substr(1) : relative);
}

// Each package is read once per check, by its game path in any letter case.
class PackageReads {
public:
    explicit PackageReads(const GameOperation& game) : game_(game) {}
    // The entry is inserted as Missing before the disk is looked at, so failures are remembered as
    // well. The returned reference stays valid while other packages are added, because an
    // unordered_map does not move its elements; surveyCategories relies on this when it looks up
    // an item's package while still holding a read.
    PackageRead& at(const std::string& relative) {
        auto [it, inserted] = reads_.try_emplace(asciiLowerCopy(relative));
        if (!inserted) return it->second;
        const auto path = game_.file(relative);
        if (!path || !fileExists(*path)) return it->second;
        auto files = packageFiles(*path);
        it->second.state = files ? FileState::Readable : FileState::Unreadable;
        if (files) it->second.files = std::move(*files);
        return it->second;
    }

private:
    const GameOperation& game_;
    std::unordered_map<std::string, PackageRead> reads_;
};

constexpr std::size_t kExamplesShown = 3;

// A name folded to lower case, hashed: a million names are counted without a copy of each.
std::uint64_t foldedHash(std::string_view text) {
    // Every byte is mixed in by xor and then multiplication modulo 2^64, so the order of the
    // characters matters. Only A to Z are folded, which leaves the bytes of non-ASCII names as
    // they are. Two different names that share a hash would count as one, so a collision can only
    // lower a count.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // The cast to unsigned keeps bytes from 0x80 upwards from being sign-extended where char
        // is signed, which would change the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Whether the files that game lines name exist, each folder on the way listed once: a name that
// no entry of its folder matches in any letter case is missing without a look-up of its own.
// Anything less plain (a link, names that differ in case only, a folder that cannot be listed)
// is asked of the file system as every other game path is.
class GameFilePresence {
public:
    explicit GameFilePresence(const GameOperation& game) : game_(game) {}

    // Walks the parts down from \Game. For "a\b.zip" it finds "a" as a folder in the listing of
    // \Game, then looks for "b.zip" in the listing of \Game\a. A name absent from a readable
    // listing answers at once; leaving the loop hands the question to the file system.
    bool exists(std::string_view line, const std::vector<std::string_view>& parts) {
        std::string folder = "\\Game";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Listing& listing = listingOf(folder);
            if (!listing.readable) break;
            const auto found = listing.entries.find(asciiLowerCopy(parts[i]));
            if (found == listing.entries.end()) return false;
            const bool last = i + 1 == parts.size();
            if (last && found->second == Kind::RegularFile) return true;
            // A last part that is no regular file, or a part on the way that is no plain folder,
            // cannot be settled from the listings.
            if (last || found->second != Kind::Folder) break;
            folder += "\\" + std::string(parts[i]);
        }
        return game_.exists("\\Game\\" + std::string(line));
    }

private:
    // Other stands for whatever the listing alone cannot settle, including a folded name that
    // occurs more than once.
    enum class Kind { RegularFile, Folder, Other };
    struct Listing {
        bool readable = false;
        std::unordered_map<std::string, Kind> entries;  // by lower-case name
    };

    // A folder that cannot be listed stays in the cache as not readable, so a long list naming
    // thousands of files in it does not try it again for each line.
    const Listing& listingOf(const std::string& folder) {
        auto [it, inserted] = listings_.try_emplace(asciiLowerCopy(folder));
        if (!inserted) return it->second;
        const auto path = game_.file(folder);
        const auto entries = path ? listFolder(*path) : std::nullopt;
        if (!entries) return it->second;
        it->second.readable = true;
        for (const FolderEntry& entry : *entries) {
            const Kind kind = entry.regular ? Kind::RegularFile : entry.folder ? Kind::Folder : Kind::Other;
            const auto [at, fresh] = it->second.entries.try_emplace(asciiLowerCopy(entry.name), kind);
            // With "A.zip" and "a.zip" in one folder the second insertion fails and the shared
            // entry becomes Other, which sends exists to the file system.
            if (!fresh) at->second = Kind::Other;
        }
        return it->second;
    }

    const GameOperation& game_;
    std::unordered_map<std::string, Listing> listings_;  // by lower-case game path
};

// Gives the list line for a stored file name; putting "\Game\" in front of that line gives the
// path of the mounted copy.
std::string programEntry(std::string_view fileName) { return kProgramEntryPrefix + std::string(fileName); }

// Good for a single run: run moves the result out, and finalList_ may point into that result.
class Surveyor {
public:
    Surveyor(const WindowState& state, const GameOperation& game) : state_(state), game_(game), reads_(game) {}

    // The order matters. The list is read before anything asks whether a line is listed, and the
    // library is surveyed before the unrecorded lines and library files that are judged by its
    // entries. composeList follows every pass that touches the list, and the mounted folder and
    // the conflicts are judged on what it leaves. Conflicts come last because they empty the
    // package cache.
    StateSurvey run() {
        result_.check.hasGameFolder = game_.folderPresent();
        if (!result_.check.hasGameFolder) return std::move(result_);
        if (unfinishedLook(game_))
            add(FindingKind::UnfinishedLook, RepairKind::FinishLook, "上次应用方案时程序被中断，方案只应用了一部分",
                "重新应用这个方案");
        readList();
        surveyCategories();
        surveyLibrary();
        surveyUnrecordedLines();
        surveyLibraryFiles();
        composeList();
        surveyMountedFolder();
        surveyLeftovers();
        surveyGameLines();
        findConflictsAfterRepair();
        // Reported only when the loss is total: with 4 recorded mounts, 4 lost lines and no
        // program line in the list the number is 4. If one of them is still listed, or any other
        // program line survived, it stays 0 and the losses are ordinary findings.
        if (lost_ > 0 && lost_ == recordedMounts_ && !listHadProgramLines_) result_.check.lostAfterUpdate = lost_;
        return std::move(result_);
    }

private:
    void add(FindingKind kind, RepairKind repair, std::string text, std::string repairText) {
        result_.check.findings.push_back({kind, repair, std::move(text), std::move(repairText)});
    }
    bool listed(std::string_view entry) const { return listedLines_.count(asciiLowerCopy(entry)) > 0; }
    RepairActions& actions() { return result_.actions; }

    // The list is bytes: every byte is kept, as the edits keep it.
    void readList() {
        // A list that cannot be read counts as empty, so every recorded mount then appears to have
        // lost its line.
        const auto path = game_.file(kResourceListPath);
        auto bytes = path ? readFile(*path) : std::nullopt;
        listText_ = bytes ? std::move(*bytes) : std::string();
        // This is a view, so listText_ must not change from here on.
        finalList_ = listText_;
        // Only the program's lines are looked up: the game's may be millions.
        forEachListLine(listText_, [this](std::string_view line) {
            if (!startsWithIgnoringCase(line, kProgramEntryPrefix)) return;
            listedLines_.insert(asciiLowerCopy(line));
            listHadProgramLines_ = listHadProgramLines_ || programFileOf(line).has_value();
        });
    }

    // The package of the item recorded as mounted for a category key, when it is a readable ZIP.
    std::optional<FilePath> recordedItemPackage(const IniDocument& mountState, const std::string& key) {
        // Empty when no item is recorded, when the key belongs to no category or when the package
        // is not readable; surveyCategories then has no source and clears the record.
        const std::string item = mountedItemOf(mountState, key);
        const Category* category = categoryByEntryKey(key);
        if (item.empty() || !category) return std::nullopt;
        const auto package = packageFileOf(game_, *category, item);
        if (!package || reads_.at(std::string(category->packageFolder) + item + ".zip").state != FileState::Readable)
            return std::nullopt;
        return package;
    }

    void surveyCategories() {
        // A category that is to be listed puts its line in its own slot of categoryLines_, which
        // keeps the fixed order however the cases fall. An empty slot means no line: composeList
        // removes every built-in line and adds back only the filled slots.
        const IniDocument mountState = readMountStateFile(game_);
        for (std::size_t i = 0; i < std::size(kCategoryKeys); ++i) {
            const std::string key = kCategoryKeys[i];
            const std::string entry = categoryEntryText(key);
            const std::string file = "\\Game\\" + entry;
            const PackageRead& read = reads_.at(file);
            const bool isListed = listed(entry);
            const bool readable = read.state == FileState::Readable;
            // Any value other than "1", including a key that is absent, counts as not mounted.
            if (mountState.get(kMountSection, key) == "1") {
                ++recordedMounts_;
                if (readable) {
                    categoryLines_[i] = entry;
                    if (!isListed) relistLost(inQuotes(key));
                    continue;
                }
                // The item it was mounted from is recorded: its package makes the copy again.
                if (const auto source = recordedItemPackage(mountState, key); source) {
                    add(FindingKind::BrokenMountedFile, RepairKind::Recopy,
                        inQuotes(key) + "已挂载的文件 " + shownPath(file) + " " + problemText(read.state),
                        "从" + inQuotes(mountedItemOf(mountState, key)) + "的美化包重新复制");
                    actions().needsMountedFolder = true;
                    actions().copies.push_back({*source, *game_.file(file)});
                    categoryLines_[i] = entry;
                    // The line returns without a second finding, as the recopy already tells of
                    // this mount. lost_ is not raised either, so such a mount keeps
                    // lostAfterUpdate at zero.
                    if (!isListed) listTouched_ = true;
                    continue;
                }
                add(FindingKind::BrokenMountedFile, RepairKind::ClearRecord,
                    inQuotes(key) + "已挂载的文件 " + shownPath(file) + " " + problemText(read.state),
                    std::string("无法恢复（不知道它来自哪一项）：清除挂载记录") + (isListed ? "，删除资源列表中的行" : ""));
                // The slot in categoryLines_ stays empty here, which is what takes the category's
                // line out when the list is composed.
                actions().mountStateWrites.push_back({kMountSection, key, "0"});
                actions().cleared.push_back(key);
                listTouched_ = listTouched_ || isListed;
            } else if (isListed) {
                // Listed without a record: left as it is while it works.
                if (readable) {
                    categoryLines_[i] = entry;
                    continue;
                }
                dropDangling(entry, read.state);
            }
        }
    }

    // Records the loss only; the line itself comes back through the category's slot or, for a
    // library package, through relist_, which the caller fills.
    void relistLost(const std::string& who) {
        add(FindingKind::LostListing, RepairKind::Relist, who + "记录为已挂载，但资源列表中没有它的行", "重新加入资源列表");
        ++lost_;
        listTouched_ = true;
    }

    // Used for category, library and unrecorded lines alike. The file itself is left to
    // surveyMountedFolder, which runs on the list without this line.
    void dropDangling(const std::string& line, FileState state) {
        add(FindingKind::DanglingLine, RepairKind::DropLine, "资源列表中的" + inQuotes(line) + "指向的文件" + problemText(state),
            "从资源列表中删除这一行");
        droppedLines_.push_back(line);
        listTouched_ = true;
    }

    // Sorts the index into names that stay (order_) and names that leave (departed_). Entries A,
    // nameless, B give order_ A, B with orderChanged_ set, and finishOrder later writes them as 1
    // and 2 and erases 3.
    void surveyLibrary() {
        const LibraryIndex index(state_, game_);
        const int count = index.entryCount();
        // Kept for finishOrder, which has to erase the numbers beyond the new length.
        indexCount_ = count;
        for (int i = 1; i <= count; ++i) {
            const std::string name = index.readIndex(kOrderSection, std::to_string(i));
            if (name.empty()) {
                add(FindingKind::TornIndexEntry, RepairKind::FixIndexEntry,
                    "美化包库的索引第 " + std::to_string(i) + " 项没有名称（美化包列表在这里中断）", "从索引中删除这一项");
                orderChanged_ = true;
                continue;
            }
            // A name no file can have is not ours to touch; it stays as it is.
            if (isUsableName(name) && !surveyLibraryEntry(index, name)) {
                departed_.push_back(name);
                continue;
            }
            order_.push_back(name);
        }
    }

    // Decides one entry; false when it leaves the index.
    bool surveyLibraryEntry(const LibraryIndex& index, const std::string& name) {
        // Weighs three facts about a package against its recorded state: whether the library file
        // exists, what the mounted copy is like, and whether its line is listed. Whichever of the
        // two files is intact becomes the source for the other.
        const std::string source = std::string(kLibraryFolderPath) + "\\" + name;
        // The source's directory is read only when a copy is to be made from it.
        const bool sourceExists = game_.exists(source);
        const auto sourceState = [&] { return reads_.at(source).state; };
        const std::string stored = index.readIndex(kStoredNameSection, name);
        const bool storedUsable = !stored.empty() && isUsableName(stored);
        const std::string line = storedUsable ? programEntry(stored) : std::string();
        const std::string copy = storedUsable ? "\\Game\\" + line : std::string();
        const FileState copyState = storedUsable ? reads_.at(copy).state : FileState::Missing;
        const bool isListed = storedUsable && listed(line);
        if (storedUsable) {
            // Done for every entry with a usable stored name, mounted or not, so that
            // surveyUnrecordedLines leaves its line alone and findConflictsAfterRepair can name
            // the package.
            handledLines_.insert(asciiLowerCopy(line));
            libraryNames_.emplace(asciiLowerCopy(line), name);
        }
        std::string code = index.readIndex(kStateSection, name);
        if (!stateText(code)) {
            // Neither a library file nor a readable mounted copy is left, so there is nothing a
            // new state could describe.
            if (!sourceExists && copyState != FileState::Readable) {
                add(FindingKind::TornIndexEntry, RepairKind::FixIndexEntry,
                    "美化包" + inQuotes(name) + "没有有效的挂载状态，它的文件也不存在", "从索引中删除这一项");
                orderChanged_ = true;
                return false;
            }
            // Only a readable copy that is also listed counts as mounted; with either one absent
            // the package goes back to being merely in the library. The checks below then run on
            // this new state as if it had been stored.
            code = storedUsable && copyState == FileState::Readable && isListed ? kStateMounted : kStateInLibrary;
            add(FindingKind::TornIndexEntry, RepairKind::FixIndexEntry,
                "美化包" + inQuotes(name) + "没有有效的挂载状态（美化包列表在这里中断）",
                "挂载状态记为" + inQuotes(*stateText(code)));
            actions().indexWrites.push_back({kStateSection, name, code});
        }
        bool mounted = false;
        if (code == kStateMounted) {
            ++recordedMounts_;
            const std::string who = "美化包" + inQuotes(name);
            if (!storedUsable) {
                add(FindingKind::BrokenMountedFile, RepairKind::ClearRecord, who + "记录为已挂载，但索引中没有它的挂载文件名",
                    "清除挂载记录");
                clearLibraryRecord(name);
            } else if (copyState == FileState::Readable) {
                mounted = true;
                if (!isListed) {
                    relistLost(who);
                    relist_.push_back(line);
                }
                if (!sourceExists) {
                    add(FindingKind::IndexEntryWithoutFile, RepairKind::RestoreLibraryFile,
                        "美化包库中" + inQuotes(name) + "的文件 " + shownPath(source) + " 不存在", "从已挂载的副本复制回来");
                    // The direction is reversed here: the mounted copy is the intact one and
                    // becomes the library's file.
                    actions().copies.push_back({*game_.file(copy), *game_.file(source)});
                }
            } else if (sourceState() == FileState::Readable) {
                // The package counts as mounted although its copy is still to be made, so the
                // record stays and the line is kept or added.
                mounted = true;
                add(FindingKind::BrokenMountedFile, RepairKind::Recopy,
                    who + "已挂载的文件 " + shownPath(copy) + " " + problemText(copyState),
                    "从 " + shownPath(source) + " 重新复制" + (isListed ? "" : "，加入资源列表"));
                actions().copies.push_back({*game_.file(source), *game_.file(copy)});
                actions().needsMountedFolder = true;
                if (!isListed) {
                    relist_.push_back(line);
                    // Set directly instead of through relistLost, because the finding above
                    // already says that the line is added.
                    listTouched_ = true;
                }
            } else {
                add(FindingKind::BrokenMountedFile, RepairKind::ClearRecord,
                    who + "已挂载的文件 " + shownPath(copy) + " " + problemText(copyState) + "，" + shownPath(source) +
                        " 也" + problemText(sourceState()),
                    std::string("无法恢复：清除挂载记录") + (isListed ? "，删除资源列表中的行" : ""));
                clearLibraryRecord(name);
                if (isListed) {
                    droppedLines_.push_back(line);
                    listTouched_ = true;
                }
            }
        } else if (isListed && copyState != FileState::Readable) {
            // Not recorded as mounted, yet listed: the line goes only when its file is unusable. A
            // line over a readable copy stays.
            dropDangling(line, copyState);
        }
        // Keeps surveyMountedFolder from offering this copy for deletion as an orphan.
        if (mounted) mountedStored_.insert(asciiLowerCopy(stored));
        // An assigned package is expected to have a copy in its category's folder, so only the
        // other states are searched for stray ones.
        if (sourceExists && code != kStateAssigned) surveyUnfinishedAssignment(name, source);
        // A mounted package without its library file stays too, since the copy that restores the
        // file is already planned above.
        if (sourceExists || mounted) return true;
        if (code == kStateAssigned) {
            // The category's copy is the package too.
            const AssignTarget* target = assignTargetByLabel(index.readIndex(kLabelSection, name));
            // A label that matches no category gives no target, and the entry then falls through
            // to being dropped.
            const std::string categoryCopy = target ? std::string(target->packageFolder) + name : std::string();
            if (target && reads_.at(categoryCopy).state == FileState::Readable) {
                add(FindingKind::IndexEntryWithoutFile, RepairKind::RestoreLibraryFile,
                    "美化包库中" + inQuotes(name) + "的文件 " + shownPath(source) + " 不存在",
                    "从 " + shownPath(categoryCopy) + " 复制回来");
                actions().copies.push_back({*game_.file(categoryCopy), *game_.file(source)});
                return true;
            }
        }
        add(FindingKind::IndexEntryWithoutFile, RepairKind::FixIndexEntry,
            "美化包库中" + inQuotes(name) + "的文件 " + shownPath(source) + " 不存在", "从索引中删除这一项");
        orderChanged_ = true;
        // The caller moves the name to departed_, and finishOrder erases its keys.
        return false;
    }

    // An assignment copies the package into the category's folder, then records it in one write
    // of the index: a run ended between the two leaves a copy of the package's very bytes that
    // no record gives to the category.
    void surveyUnfinishedAssignment(const std::string& name, const std::string& source) {
        // The category folders are listed once, on the first package that gets here. A folder that
        // cannot be listed still receives an empty entry, so the map is no longer empty and the
        // listing is not repeated.
        if (assignCopies_.empty())
            for (const AssignTarget& target : assignTargets()) {
                std::unordered_map<std::string, std::string>& names = assignCopies_[std::string(target.packageFolder)];
                const auto folder = game_.file(target.packageFolder);
                if (const auto entries = folder ? listFolder(*folder) : std::nullopt)
                    for (const FolderEntry& entry : *entries)
                        if (entry.regular) names.emplace(asciiLowerCopy(entry.name), entry.name);
            }
        for (const auto& [folder, names] : assignCopies_) {
            // The search does not stop at the first match: a package with stray copies in two
            // categories gives two findings and two removals.
            const auto found = names.find(asciiLowerCopy(name));
            if (found == names.end()) continue;
            const std::string copy = folder + found->second;
            // The same name is not enough: a file with other contents may be a different package
            // and is left alone.
            if (sameFileBytes(*game_.file(source), *game_.file(copy)))
                remove(FindingKind::UnfinishedAssignment,
                       shownPath(copy) + " 是美化包" + inQuotes(name) + "的副本，但它没有分给这个类别（分配没有完成）", copy);
        }
    }

    // Besides the state write, the name goes into cleared, from which the repair tells the player
    // which mounts were given up.
    void clearLibraryRecord(const std::string& name) {
        actions().indexWrites.push_back({kStateSection, name, kStateInLibrary});
        actions().cleared.push_back(name);
    }

    // Program lines that neither a category nor a library entry records.
    void surveyUnrecordedLines() {
        forEachListLine(listText_, [this](std::string_view line) {
            const auto file = programFileOf(line);
            // The insertion is tested last and does two jobs: it fails for a line that a library
            // entry already accounts for, and for the second occurrence of an unrecorded line,
            // which therefore gives one finding.
            if (!file || !builtInEntryName(line).empty() || !handledLines_.insert(asciiLowerCopy(line)).second) return;
            const FileState state = reads_.at("\\Game\\" + std::string(line)).state;
            if (state != FileState::Readable) return dropDangling(std::string(line), state);
            // The game still loads it, but no command can take it out any more: the library's
            // index was deleted (with "\\Date") or edited. Its copy goes once the line has.
            add(FindingKind::UnrecordedLine, RepairKind::DropLine,
                "资源列表中的" + inQuotes(line) + "没有任何挂载记录（美化包库的索引可能已被删除）",
                "从资源列表中删除这一行");
            droppedLines_.emplace_back(line);
            listTouched_ = true;
        });
    }

    void surveyLibraryFiles() {
        std::unordered_set<std::string> indexed;
        // Compared in lower case with the names that stay, so a file whose name differs from its
        // entry only in letter case counts as indexed.
        for (const std::string& name : order_) indexed.insert(asciiLowerCopy(name));
        const auto folder = game_.file(kLibraryFolderPath);
        auto entries = folder ? listFolder(*folder) : std::nullopt;
        // Even without a readable folder the order has to be finished, because surveyLibrary may
        // have taken entries out.
        if (!entries) return finishOrder({});
        // Sorted so that the findings and the numbers given to new entries do not depend on the
        // order in which the file system lists the folder.
        std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        std::vector<std::string> added;
        for (const FolderEntry& entry : *entries) {
            if (!entry.regular || equalsIgnoringCase(entry.name, kLibraryIndexFileName) ||
                isWriterTemporaryName(entry.name) || indexed.count(asciiLowerCopy(entry.name)))
                continue;
            const std::string relative = std::string(kLibraryFolderPath) + "\\" + entry.name;
            const std::string what = shownPath(relative) + " 不在美化包库的索引中";
            // A name that cannot be converted to GBK without loss is only reported, even if the
            // package is intact; renaming is left to the player.
            if (!isUsableName(entry.name) || !utf8ToGbkStrict(entry.name)) {
                add(FindingKind::FileWithoutIndexEntry, RepairKind::None, what, "文件名无法记入索引：请改名后重新添加");
            } else if (reads_.at(relative).state == FileState::Readable) {
                add(FindingKind::FileWithoutIndexEntry, RepairKind::AddToIndex, what, "加入美化包库（未挂载）");
                added.push_back(entry.name);
            } else {
                remove(FindingKind::FileWithoutIndexEntry, what + "，也不是可读的 ZIP 文件", relative);
            }
        }
        finishOrder(added);
    }

    // Renumbers the whole order when anything left or joined. With 5 entries of which two leave
    // and one file joins, it writes numbers 1 to 4, sets the count to 4 and erases number 5.
    void finishOrder(const std::vector<std::string>& added) {
        // An index that keeps its order gets no order writes, though single states may still be
        // corrected through indexWrites.
        if (!orderChanged_ && added.empty()) return;
        order_.insert(order_.end(), added.begin(), added.end());
        auto& writes = actions().indexWrites;
        for (const std::string& name : added) writes.push_back({kStateSection, name, kStateInLibrary});
        for (std::size_t i = 0; i < order_.size(); ++i) writes.push_back({kOrderSection, std::to_string(i + 1), order_[i]});
        writes.push_back({kCountSection, "n", std::to_string(order_.size())});
        for (std::size_t i = order_.size() + 1; i <= static_cast<std::size_t>(indexCount_); ++i)
            writes.push_back(iniErasure(kOrderSection, std::to_string(i)));
        // An entry that leaves takes its keys along (after any write of them above), unless a
        // name left in the order shares them.
        std::unordered_set<std::string> kept;
        for (const std::string& name : order_) kept.insert(asciiLowerCopy(name));
        for (const std::string& name : departed_)
            if (!kept.count(asciiLowerCopy(name)) && isStorableKey(name))
                for (IniEntry& erasure : packageKeyErasures(name)) writes.push_back(std::move(erasure));
    }

    // Puts the finding and its planned deletion in together. The shown path stored here is also
    // the key by which the repair later recognises what the player agreed to. The path must
    // resolve, as it is dereferenced; callers build it from folder entries they have just listed.
    void remove(FindingKind kind, const std::string& text, const std::string& relative) {
        add(kind, RepairKind::RemoveAfterAsking, text, "删除（需确认）");
        actions().removals.push_back({shownPath(relative), *game_.file(relative)});
    }

    // The list as the repair writes it: every line of the game in its place, dropped lines gone,
    // lost library lines after the others, the categories last in their fixed order (as every
    // mount of a category lists them).
    void composeList() {
        // Without this the categories would be moved to the end of a list that needs no repair.
        if (!listTouched_) return;
        // Every dropped line is one of the program's: one pass takes them all out.
        std::unordered_set<std::string> dropped;
        // All built-in lines are dropped, the sound ones too, because the filled slots of
        // categoryLines_ add them back at the end. With a game line G, a category C, a dropped
        // line D and a lost library line L, the list G, C, D becomes G, L, C.
        for (const char* entry : kBuiltInEntries) dropped.insert(asciiLowerCopy(entry));
        for (const std::string& line : droppedLines_) dropped.insert(asciiLowerCopy(line));
        std::string text = removeLinesWhere(listText_, [&dropped](std::string_view line) {
            // The prefix is tested first, so the game's own lines are neither lower-cased nor
            // looked up.
            return startsWithIgnoringCase(line, kProgramEntryPrefix) && dropped.count(asciiLowerCopy(line)) > 0;
        });
        for (const std::string& line : relist_) text += "\r\n" + line;
        // A category without a line adds a bare line break here, which is one reason the text goes
        // through squeezeBlankLineText next.
        for (const std::string& line : categoryLines_) text += "\r\n" + line;
        text = squeezeBlankLineText(text);
        // No new list is planned when the text comes out the same, and finalList_ keeps viewing
        // the old one.
        if (text == listText_) return;
        actions().newList = std::move(text);
        // From here on the view points into the planned list, so actions().newList must not be
        // replaced before the last pass has run.
        finalList_ = *actions().newList;
    }

    void surveyMountedFolder() {
        // Collects the names that may stay: copies of mounted packages, the built-in files whether
        // mounted or not, and whatever the final list names. mountedStored_ is given up here and
        // must not be used afterwards.
        std::unordered_set<std::string> named = std::move(mountedStored_);
        for (const char* entry : kBuiltInEntries) named.insert(asciiLowerCopy(*programFileOf(entry)));
        // Because the repaired list is used, a file whose line the repair drops counts as an
        // orphan now and is offered for deletion in the same repair.
        forEachListLine(finalList_, [&named](std::string_view line) {
            if (const auto file = programFileOf(line)) named.insert(asciiLowerCopy(*file));
        });
        const auto folder = game_.file(kMountedFolderPath);
        auto entries = folder ? listFolder(*folder) : std::nullopt;
        if (!entries) return;
        std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        for (const FolderEntry& entry : *entries) {
            if (!entry.regular || isWriterTemporaryName(entry.name) || named.count(asciiLowerCopy(entry.name))) continue;
            const std::string relative = std::string(kMountedFolderPath) + "\\" + entry.name;
            remove(FindingKind::OrphanFile, shownPath(relative) + " 不再被任何挂载记录或资源列表的行使用", relative);
        }
    }

    // Where our writers put temporaries: beside the list, the INI files and the packages.
    void surveyLeftovers() {
        // The empty string stands for the game folder itself.
        std::vector<std::string> folders = {"", "\\Game", kMountedFolderPath, kLibraryFolderPath};
        // The targets' folders are written with a closing backslash, which is cut off so that they
        // compare equal to the other folders and join cleanly with "\" and a name.
        for (const AssignTarget& target : assignTargets())
            for (const std::string_view folder : {target.packageFolder, target.pictureFolder})
                folders.emplace_back(folder.substr(0, folder.size() - 1));
        std::unordered_set<std::string> seen;
        for (const std::string& folder : folders) {
            // A folder named by more than one target is searched once; otherwise its leftovers
            // would be reported and planned for removal repeatedly.
            if (!seen.insert(asciiLowerCopy(folder)).second) continue;
            const auto path = game_.file(folder);
            auto entries = path ? listFolder(*path) : std::nullopt;
            if (!entries) continue;
            std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
            for (const FolderEntry& entry : *entries)
                if (entry.regular && isStaleWriterTemporaryName(entry.name))
                    remove(FindingKind::Leftover, "中断的操作留下的临时文件 " + shownPath(folder + "\\" + entry.name),
                           folder + "\\" + entry.name);
        }
    }

    // One finding for all of them, with how many and the first few: a list can name millions.
    void surveyGameLines() {
        // Shared by all lines of the pass, so that each folder is listed once however many lines
        // name files in it.
        GameFilePresence presence(game_);
        std::vector<std::uint64_t> missing;  // folded names, a line listed twice counting once
        std::vector<std::string> examples;
        forEachListLine(listText_, [&](std::string_view line) {
            if (line.empty() || startsWithIgnoringCase(line, kProgramEntryPrefix)) return;
            // A line that cannot be split into path parts is passed over and not counted as
            // missing.
            const auto parts = untrustedComponents(line);
            if (!parts || presence.exists(line, *parts)) return;
            missing.push_back(foldedHash(line));
            // Hashes are enough for counting, but the examples are compared in full, so a line
            // listed twice in different letter case does not use up two of the three places.
            if (examples.size() < kExamplesShown &&
                std::none_of(examples.begin(), examples.end(), [line](const std::string& e) { return equalsIgnoringCase(e, line); }))
                examples.emplace_back(line);
        });
        // std::unique drops only neighbouring repeats, so the hashes are sorted first. Lines a, b
        // and A give two equal hashes side by side and a count of 2.
        std::sort(missing.begin(), missing.end());
        const auto count = static_cast<std::size_t>(std::unique(missing.begin(), missing.end()) - missing.begin());
        if (count == 0) return;
        std::string names;
        for (const std::string& example : examples) names += (names.empty() ? "" : "、") + inQuotes(example);
        // With a single missing file its name alone says enough, so the number is left out.
        if (count == 1)
            return add(FindingKind::GameArchiveMissing, RepairKind::None, "资源列表中游戏自己的" + names + "指向的文件不存在",
                       "不会改动");
        // With 5 missing files the text gives the number 5, three names and the mark for more.
        add(FindingKind::GameArchiveMissing, RepairKind::None,
            "资源列表中游戏自己的 " + std::to_string(count) + " 个文件不存在：" + names + (count > examples.size() ? " 等" : ""),
            "不会改动");
    }

    void findConflictsAfterRepair() {
        std::vector<NamedPackage> packages;
        // Reading the final list means that lines to be dropped cause no conflict, and the
        // packages are handed over in the order the repaired list names them.
        forEachListLine(finalList_, [&](std::string_view line) {
            const auto file = programFileOf(line);
            if (!file) return;
            // Taken out of the cache, which is read no more: a line listed twice counts once.
            PackageRead& read = reads_.at("\\Game\\" + std::string(line));
            if (read.state != FileState::Readable) return;
            std::string label = builtInEntryName(line);
            // The label is the category's name if the line is a built-in one, else the library
            // package's name, else the bare file name.
            if (const auto named = libraryNames_.find(asciiLowerCopy(line)); label.empty() && named != libraryNames_.end())
                label = named->second;
            packages.push_back({label.empty() ? *file : label, std::move(read.files), std::string(line)});
        });
        result_.check.conflicts = findConflicts(packages);
    }

    const WindowState& state_;
    const GameOperation& game_;
    PackageReads reads_;
    StateSurvey result_;
    std::string listText_;
    std::string_view finalList_;  // the list as the repair leaves it: listText_ or the new list
    // All of these hold lower-case text: the program lines in the list, the lines already
    // accounted for, and the stored names of mounted packages. Looking one up without folding it
    // first would miss.
    std::unordered_set<std::string> listedLines_, handledLines_, mountedStored_;
    std::unordered_map<std::string, std::string> libraryNames_;  // a library line → its package
    // Set by the passes and read later: whether any program line was in the list, whether
    // composeList has work, and whether finishOrder must renumber.
    bool listHadProgramLines_ = false, listTouched_ = false, orderChanged_ = false;
    // One slot for each category key, in the order of kCategoryKeys; an empty string means the
    // category gets no line.
    std::array<std::string, std::size(kCategoryKeys)> categoryLines_;
    // Lines to take out and library lines to put back, both for composeList; then the names that
    // stay in the index and those that leave it, both for finishOrder.
    std::vector<std::string> droppedLines_, relist_, order_, departed_;
    int recordedMounts_ = 0, lost_ = 0, indexCount_ = 0;
    std::map<std::string, std::unordered_map<std::string, std::string>> assignCopies_;  // folder → lower-case → name
};

}  // namespace

// The lock is a local, so it is held until the result has been built. repairUnderLock calls this
// while its own FileWork is open on the same operation, so taking the lock there a second time has
// to succeed.
StateSurvey surveyGameState(const WindowState& state, const GameOperation& game) {
    // One consistent reading: no other operation's file work runs meanwhile.
    const FolderLock lock = game.lock();
    return Surveyor(state, game).run();
}

}  // namespace korvana
