/*
 * Keeps looks as small INI files and makes a game folder mount what a look asks for, as far as its
 * packages exist. A Look holds an item per category and an ordered list of lines, each a category
 * key or a library package name. currentLook builds one from the folder's present state,
 * readLookAt and saveLookAt move one between memory and disk, and applyLook turns one into copies,
 * records and resource list lines. applyLook writes a marker file first and deletes it last;
 * finishUnfinishedLook runs the whole apply again from that marker, so each step has to bear being
 * repeated.
 */
#include "library/looks.h"

#include <algorithm>
#include <cerrno>

#include "game/catalogue.h"
#include "game/category_mount.h"
#include "game/mount_state.h"
#include "game/package_contents.h"
#include "game/resource_list.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/mounting.h"
#include "library/package_names.h"
#include "library/stored_name.h"
#include "platform/fs/folder_listing.h"
#include "platform/fs/game_path.h"
#include "platform/text/codepage.h"
#include "platform/text/ini.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr const char* kItemSection = "分类";
constexpr const char* kLineSection = "资源列表";
constexpr std::string_view kLookExtension = ".ini";

// Turns a look's name into its path for the functions below. An unusable name gives nullopt, which
// they report as an error or as no look.
std::optional<FilePath> lookFile(const GameOperation& game, std::string_view name) {
    if (!isUsableLookName(name)) return std::nullopt;
    return game.file(std::string(kLooksFolderPath) + "\\" + std::string(name) + std::string(kLookExtension));
}

bool isCategoryKey(std::string_view entry) {
    return std::find(std::begin(kCategoryKeys), std::end(kCategoryKeys), entry) != std::end(kCategoryKeys);
}

// A library package's record: listed in the order, with its state and stored name.
struct LibraryRecord {
    std::string name;
    std::string state;
    // Names the mounted copy. When it is empty, applyLook makes one at the first mount.
    std::string stored;
};

std::vector<LibraryRecord> libraryRecords(const WindowState& state, const GameOperation& game) {
    const LibraryIndex index(state, game);
    std::vector<LibraryRecord> records;
    for (int i = 1; i <= index.entryCount(); ++i) {
        std::string name = index.readIndex(kOrderSection, std::to_string(i));
        // A number without a usable name is skipped and does not end the loop, so later packages
        // still count.
        if (!isUsableName(name)) continue;
        records.push_back({name, index.readIndex(kStateSection, name), index.readIndex(kStoredNameSection, name)});
    }
    return records;
}

// The pointer leads into records and holds only as long as that vector is not changed in size.
const LibraryRecord* recordNamed(const std::vector<LibraryRecord>& records, std::string_view name) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const LibraryRecord& r) { return r.name == name; });
    return it == records.end() ? nullptr : &*it;
}

// Whether the look's entry can be mounted: a category's item package, a library package's file.
bool available(const GameOperation& game, const Look& look, const std::vector<LibraryRecord>& records,
               const std::string& entry) {
    if (isCategoryKey(entry)) {
        const Category* category = categoryByEntryKey(entry);
        const auto item = look.items.find(entry);
        // False also covers a category with no chosen item, so it does not by itself mean a
        // missing package. missingForLook tests for an empty item first.
        if (!category || item == look.items.end() || item->second.empty()) return false;
        const auto package = packageFileOf(game, *category, item->second);
        return package && regularFileExists(*package);
    }
    const LibraryRecord* record = recordNamed(records, entry);
    const GamePath package = libraryPackage(game, entry);
    // A package given to a category is mounted through that category, not by itself.
    return record && record->state != kStateAssigned && package.path && regularFileExists(*package.path);
}

std::optional<Look> readLookAt(const FilePath& file) {
    IoResult result;
    if (!regularFileExists(file)) return std::nullopt;
    const IniDocument document = IniDocument::read(file, &result);
    if (!result) return std::nullopt;
    Look look;
    for (const char* key : kCategoryKeys) look.items[key] = document.get(kItemSection, key);
    for (int i = 1;; ++i) {
        std::string entry = document.get(kLineSection, std::to_string(i));
        if (entry.empty()) break;
        // A hand-edited file may name anything: only a category or a plain package name counts.
        if (isCategoryKey(entry) || isUsableName(entry)) look.lines.push_back(std::move(entry));
    }
    return look;
}

IoResult saveLookAt(const FilePath& file, const Look& look) {
    // The folder may not exist yet when the first look is saved.
    if (auto made = makeFolders(file.parent()); !made) return made;
    std::vector<IniEntry> entries;
    for (const auto& [key, item] : look.items) entries.push_back({kItemSection, key, item});
    // Numbered from 1 without gaps, because readLookAt stops at the first gap.
    for (std::size_t i = 0; i < look.lines.size(); ++i)
        entries.push_back({kLineSection, std::to_string(i + 1), look.lines[i]});
    // Saved again under its name, it replaces what was there whole.
    if (auto removed = deleteFile(file); !removed) return removed;
    return iniWriteAll(file, entries);
}

}  // namespace

bool isUsableLookName(std::string_view name) {
    // The length counts UTF-8 bytes: with Chinese characters of three bytes each, 33 fit and 34
    // make 102. The name must also convert to GBK without loss.
    if (!isPlainFileName(name) || name.size() > 100 || !utf8ToGbkStrict(name)) return false;
    // Without the cast, a signed char would make the bytes of non-ASCII characters negative, and
    // they would be refused as control characters.
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

Look currentLook(const WindowState& state, const GameOperation& game) {
    Look look;
    const IniDocument mountState = readMountStateFile(game);
    for (const char* key : kCategoryKeys) look.items[key] = mountedItemOf(mountState, key);
    const PackageNamer nameOf = libraryPackageNamer(state, game);
    const auto list = game.file(kResourceListPath);
    // A list that cannot be read counts as empty text, which gives a look with items but no lines.
    const std::string text = list ? readFile(*list).value_or(std::string()) : std::string();
    forEachListLine(text, [&](std::string_view line) {
        if (!programFileOf(line)) return;
        if (std::string key = builtInEntryName(line); !key.empty()) {
            // A category line is kept only if the mount state names an item for it. Otherwise it
            // is dropped and not tried as a package name.
            if (!look.items[key].empty()) look.lines.push_back(std::move(key));
        } else if (std::string name = nameOf(line); !name.empty()) {
            look.lines.push_back(std::move(name));
        }
    });
    return look;
}

std::vector<std::string> lookNames(const GameOperation& game) {
    std::vector<std::string> names;
    const auto folder = game.file(kLooksFolderPath);
    // A folder that is absent or cannot be listed gives an empty result rather than an error.
    for (const FolderEntry& entry : (folder ? listFolder(*folder) : std::nullopt).value_or(std::vector<FolderEntry>{})) {
        const std::string_view name = entry.name;
        // The extension is matched with its case, as lookFile appends it in lower case: a file
        // "a.INI" is not offered.
        if (entry.regular && name.ends_with(kLookExtension))
            names.emplace_back(name.substr(0, name.size() - kLookExtension.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<Look> readLook(const GameOperation& game, std::string_view name) {
    const auto file = lookFile(game, name);
    return file ? readLookAt(*file) : std::nullopt;
}


IoResult saveLook(const FileWork& work, std::string_view name, const Look& look) {
    const auto file = lookFile(work.game(), name);
    return file ? saveLookAt(*file, look) : IoResult::fail(EINVAL);
}

// Shares its writer with saveLook, so an exported manifest has the same sections and numbering as
// a saved look.
IoResult writeLookFile(const FilePath& file, const Look& look) { return saveLookAt(file, look); }

IoResult deleteLook(const FileWork& work, std::string_view name) {
    const auto file = lookFile(work.game(), name);
    if (!file || !regularFileExists(*file)) return IoResult::fail(ENOENT);
    return deleteFile(*file);
}

IoResult renameLook(const FileWork& work, std::string_view from, std::string_view to) {
    const auto source = lookFile(work.game(), from);
    const auto target = lookFile(work.game(), to);
    if (!source || !target) return IoResult::fail(EINVAL);
    if (!regularFileExists(*source)) return IoResult::fail(ENOENT);
    // Also refuses a rename to the same name, since the source itself then stands at the target.
    if (fileExists(*target)) return IoResult::fail(EEXIST);
    return renamePath(*source, *target);
}

std::string lookText(const Look& look) {
    std::string text;
    for (const char* key : kCategoryKeys) {
        // Looked up with find because the look is const and may lack a category; a missing one
        // reads like an empty one.
        const auto item = look.items.find(key);
        text += std::string(key) + "：" + (item == look.items.end() || item->second.empty() ? "（默认）" : item->second) + "\n";
    }
    std::vector<std::string> packages;
    for (const std::string& entry : look.lines)
        if (!isCategoryKey(entry)) packages.push_back(entry);
    text += "美化包库：" + (packages.empty() ? std::string("（无）") : joined(packages, "、")) + "\n";
    return text;
}

std::vector<std::string> missingForLook(const WindowState& state, const GameOperation& game, const Look& look) {
    const std::vector<LibraryRecord> records = libraryRecords(state, game);
    std::vector<std::string> missing;
    // Chosen items are tested even if no line names their category, since applyLook copies them
    // either way.
    for (const auto& [key, item] : look.items)
        if (!item.empty() && !available(game, look, records, key)) missing.push_back(key + "：" + item);
    // Category lines were covered by the loop above and would be reported twice here.
    for (const std::string& entry : look.lines)
        if (!isCategoryKey(entry) && !available(game, look, records, entry)) missing.push_back(entry);
    return missing;
}

std::string missingForLookQuestion(std::string_view name, const std::vector<std::string>& missing) {
    return "方案“" + std::string(name) + "”需要的以下美化包不存在：\r\n" + joined(missing, "\r\n") +
           "\r\n是否不挂载它们，继续应用？";
}

std::optional<Look> unfinishedLook(const GameOperation& game) {
    // A marker that can be read means an apply began and did not reach its end, whether it was
    // killed or returned an error.
    const auto marker = game.file(kUnfinishedLookPath);
    return marker ? readLookAt(*marker) : std::nullopt;
}

IoResult finishUnfinishedLook(WindowState& state, const FileWork& work) {
    const auto look = unfinishedLook(work.game());
    // The apply is run from the start, not resumed, and with an empty processPending.
    return look ? applyLook(state, work, *look, {}) : IoResult::ok();
}

IoResult applyLook(WindowState& state, const FileWork& work, const Look& look, const PendingMessages& processPending) {
    if (auto r = work.status(); !r) return r;
    const GameOperation& game = work.game();
    // 0. What the folder is to end as, for the repair of a run killed before the last step.
    const FilePath marker = *game.file(kUnfinishedLookPath);
    if (auto r = saveLookAt(marker, look); !r) return r;
    // Keeps the states from before the apply, which step 2 compares against to find what changes.
    std::vector<LibraryRecord> records = libraryRecords(state, game);
    // An error return from here on leaves the marker in place, so finishUnfinishedLook can start
    // the apply over.
    if (auto r = makeFolders(*game.file(kMountedFolderPath)); !r) return r;

    // 1. Copies: every package the look mounts, in its place below "\Game\Korvana".
    std::vector<std::string> entries;  // the program's lines, in the look's order
    std::vector<IniEntry> mountState;
    for (const char* key : kCategoryKeys) {
        const bool mounted = available(game, look, records, key);
        // Both records are written for each category, with "0" and an empty item for one not
        // mounted, so nothing of an earlier look stays recorded.
        mountState.push_back({kMountSection, key, mounted ? "1" : "0"});
        mountState.push_back({kMountedItemSection, key, mounted ? look.items.at(key) : std::string()});
        if (!mounted) continue;
        const Category& category = *categoryByEntryKey(key);
        if (auto r = copyFileAtomic(*packageFileOf(game, category, look.items.at(key)), *game.file(category.mountedFile)); !r)
            return r;
    }
    std::vector<IniEntry> index;
    for (const std::string& entry : look.lines) {
        if (!available(game, look, records, entry)) continue;
        // The copy was made in the loop above. Only the list line is added here, to keep the
        // look's order between categories and packages.
        if (isCategoryKey(entry)) {
            entries.push_back(categoryEntryText(entry));
            continue;
        }
        // The search cannot miss, since available has just found this name. The reference keeps a
        // new stored name in records, so an entry listed twice does not get a second one.
        LibraryRecord& record = *std::find_if(records.begin(), records.end(), [&](auto& r) { return r.name == entry; });
        if (record.stored.empty()) {
            record.stored = makeStoredName(record.name, processPending);
            // Only collected here and written in step 2, after the copies are in place.
            index.push_back({kStoredNameSection, record.name, record.stored});
        }
        if (auto r = copyPackage(libraryPackage(game, record.name), pathIn(game, kLibraryMountedFolder, record.stored)); !r)
            return r;
        entries.push_back(kProgramEntryPrefix + record.stored);
    }
    // 2. Records: what the state check trusts, so that a crash from here on is repaired forward.
    std::vector<std::string> noLongerMounted;
    for (const LibraryRecord& record : records) {
        // Availability counts as well: a package the look names but whose file is gone is treated
        // as not mounted.
        const bool inLook = std::find(look.lines.begin(), look.lines.end(), record.name) != look.lines.end() &&
                            available(game, look, records, record.name);
        // Only changes are recorded. A mounted package the look lacks goes back to being in the
        // library, while one assigned to a category keeps its state.
        if (inLook && record.state != kStateMounted) index.push_back({kStateSection, record.name, kStateMounted});
        if (!inLook && record.state == kStateMounted) index.push_back({kStateSection, record.name, kStateInLibrary});
        // Whatever its record says: an apply finished again after a kill still removes the copy.
        if (!inLook && !record.stored.empty() && record.state != kStateAssigned) noLongerMounted.push_back(record.stored);
    }
    if (auto r = iniWriteAll(*game.file(kMountStatePath), mountState); !r) return r;
    if (!index.empty())
        if (auto r = iniWriteAll(*game.file(kLibraryIndexPath), index); !r) return r;
    // 3. The list: the game's lines as they stand, then the look's lines in its order.
    if (auto r = loadResourceList(state, game); !r) return r;
    // With game lines X and Y around an old program line, and one new entry P, the list becomes X,
    // Y, P.
    std::string text = removeLinesWhere(state.ClientZips配置.get(),
                                        [](std::string_view line) { return startsWithIgnoringCase(line, kProgramEntryPrefix); });
    for (const std::string& entry : entries) text += "\r\n" + entry;
    state.ClientZips配置.set(squeezeBlankLineText(text));
    if (auto r = saveResourceList(state, work); !r) return r;
    // 4. The copies of packages the look does not mount.
    for (const std::string& stored : noLongerMounted) setPackageAside(work, kLibraryMountedFolder, stored);
    loadMountState(state, game, true);
    loadLibraryList(state, game);
    // Comes last and gives the result, so a marker that cannot be deleted makes the whole apply
    // count as failed.
    return deleteFile(marker);
}

}  // namespace korvana
