#include "library/restore_points.h"

#include <algorithm>
#include <map>

#include "game/category_mount.h"
#include "game/mount_state.h"
#include "game/package_contents.h"
#include "game/resource_list.h"
#include "library/library_index.h"
#include "library/looks.h"
#include "platform/fs/folder_listing.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

constexpr std::size_t kChangesShown = 6;

bool hasControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void addIfFile(const GameOperation& game, const std::string& relative, std::vector<OwnedFile>& files) {
    const auto path = game.file(relative);
    if (!path || !regularFileExists(*path)) return;
    const auto identity = identityOf(*path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path->full(), ec);
    if (!identity || ec) return;
    files.push_back({relative, std::to_string(identity->device) + ":" + std::to_string(identity->inode) + ":" +
                                   std::to_string(size)});
}

// The regular files of a folder that are nobody's temporaries and pass keep.
template <typename Keep>
std::vector<std::string> filesIn(const GameOperation& game, std::string_view folder, Keep&& keep) {
    std::vector<std::string> names;
    const auto path = game.file(folder);
    if (!path) return names;
    for (const FolderEntry& entry : listFolder(*path).value_or(std::vector<FolderEntry>{}))
        if (entry.regular && !isWriterTemporaryName(entry.name) && !hasControlBytes(entry.name) && keep(entry.name))
            names.push_back(entry.name);
    return names;
}

std::vector<std::string> programLines(std::string_view list) {
    std::vector<std::string> lines;
    forEachListLine(list, [&](std::string_view line) {
        if (isProgramListLine(line)) lines.emplace_back(line);
    });
    return lines;
}

// The keys of an INI text, "[section] key" → value, for telling what changed.
std::map<std::string, std::string> iniKeys(std::string_view bytes) {
    std::map<std::string, std::string> keys;
    std::string section;
    forEachListLine(bytes, [&](std::string_view raw) {
        const std::string line = gbkToUtf8Strict(raw).value_or(std::string(raw));
        const std::string_view text = trimBlanks(line);
        if (text.starts_with('[') && text.ends_with(']')) {
            section = std::string(text.substr(1, text.size() - 2));
        } else if (const auto equals = text.find('='); equals != std::string_view::npos && !text.starts_with(';')) {
            keys.emplace("[" + section + "] " + std::string(trimBlanks(text.substr(0, equals))),
                         std::string(text.substr(equals + 1)));
        }
    });
    return keys;
}

std::optional<std::string> stateOf(const PointState& state, const std::string& name) {
    const auto found = state.find(name);
    return found == state.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void describeIni(const std::string& file, const std::optional<std::string>& before, const std::optional<std::string>& after,
                 std::vector<std::string>& changes) {
    if (before == after) return;
    if (!after) return changes.push_back(file + " 已删除");
    const auto old = iniKeys(before.value_or(std::string()));
    const auto now = iniKeys(*after);
    const std::size_t shown = changes.size();
    for (const auto& [key, value] : now)
        if (const auto found = old.find(key); found == old.end() || found->second != value)
            changes.push_back(file + " " + key + "=" + value);
    for (const auto& [key, value] : old)
        if (!now.count(key)) changes.push_back(file + " " + key + " 已删除");
    if (changes.size() == shown) changes.push_back(file + " 已改写");
}

void describeList(const std::optional<std::string>& before, const std::optional<std::string>& after,
                  std::vector<std::string>& changes) {
    if (before == after) return;
    const auto old = programLines(before.value_or(std::string()));
    const auto now = programLines(after.value_or(std::string()));
    const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return equalsIgnoringCase(l, line); });
    };
    const std::size_t shown = changes.size();
    for (const std::string& line : now)
        if (!has(old, line)) changes.push_back("资源列表 +" + line);
    for (const std::string& line : old)
        if (!has(now, line)) changes.push_back("资源列表 -" + line);
    if (changes.size() == shown) changes.push_back("资源列表已改写");
}

void describeFiles(const PointState& before, const PointState& after, std::vector<std::string>& changes) {
    const auto old = parseOwnedFiles(stateOf(before, kLibraryFilesState).value_or(std::string()));
    const auto now = parseOwnedFiles(stateOf(after, kLibraryFilesState).value_or(std::string()));
    const auto find = [](const std::vector<OwnedFile>& files, const std::string& relative) {
        return std::find_if(files.begin(), files.end(),
                            [&](const OwnedFile& f) { return equalsIgnoringCase(f.relative, relative); });
    };
    for (const OwnedFile& file : now) {
        const auto found = find(old, file.relative);
        if (found == old.end()) changes.push_back("+" + file.relative);
        else if (found->identity != file.identity) changes.push_back("换 " + file.relative);
    }
    for (const OwnedFile& file : old)
        if (find(now, file.relative) == now.end()) changes.push_back("-" + file.relative);
}

void describeLooks(const PointState& before, const PointState& after, std::vector<std::string>& changes) {
    std::set<std::string> names;
    for (const PointState* state : {&before, &after})
        for (const auto& [key, bytes] : *state)
            if (key.starts_with(kLookStatePrefix)) names.insert(key);
    for (const std::string& key : names) {
        const auto old = stateOf(before, key);
        const auto now = stateOf(after, key);
        const std::string name = key.substr(std::string_view(kLookStatePrefix).size());
        if (old == now) continue;
        changes.push_back(!old ? "方案 +" + name : !now ? "方案 -" + name : "方案 " + name + " 已改");
    }
}

}  // namespace

bool isProgramListLine(std::string_view line) { return startsWithIgnoringCase(line, kProgramEntryPrefix); }

bool isCategoryCopy(std::string_view relative) {
    return std::any_of(std::begin(kBuiltInEntries), std::end(kBuiltInEntries), [&](std::string_view entry) {
        return equalsIgnoringCase(std::string("\\Game\\") + std::string(entry), relative);
    });
}

std::vector<OwnedFile> libraryOwnedFiles(const GameOperation& game, const std::vector<std::string>& alsoTracked) {
    std::vector<OwnedFile> files;
    const std::string library = std::string(kLibraryFolderPath) + "\\";
    std::set<std::string> names;
    for (const std::string& name :
         filesIn(game, kLibraryFolderPath, [](const std::string& n) { return !equalsIgnoringCase(n, kLibraryIndexFileName); })) {
        addIfFile(game, library + name, files);
        names.insert(name);
    }
    for (const std::string& name : filesIn(game, kMountedFolderPath, [](const std::string&) { return true; }))
        addIfFile(game, std::string(kMountedFolderPath) + "\\" + name, files);
    std::set<std::string> seen;
    for (const OwnedFile& file : files) seen.insert(asciiLowerCopy(file.relative));
    for (const std::string& relative : alsoTracked)
        if (seen.insert(asciiLowerCopy(relative)).second) addIfFile(game, relative, files);
    // Each category folder is listed once: a large library costs no look-up per package and folder.
    std::map<std::string, std::set<std::string>> folderNames;
    const auto holds = [&](std::string_view folder, const std::string& name) {
        auto [it, added] = folderNames.try_emplace(asciiLowerCopy(folder));
        if (added)
            for (const std::string& entry : filesIn(game, folder.substr(0, folder.size() - 1), [](const std::string&) { return true; }))
                it->second.insert(asciiLowerCopy(entry));
        return it->second.count(asciiLowerCopy(name)) > 0;
    };
    for (const AssignTarget& target : assignTargets()) {
        for (const std::string& name : names) {
            const std::string picture = itemTextOf(name) + ".jpg";
            for (const auto& [folder, file] : {std::pair{target.packageFolder, name}, std::pair{target.pictureFolder, picture}}) {
                const std::string relative = std::string(folder) + file;
                if (holds(folder, file) && seen.insert(asciiLowerCopy(relative)).second) addIfFile(game, relative, files);
            }
        }
    }
    std::sort(files.begin(), files.end(), [](const OwnedFile& a, const OwnedFile& b) { return a.relative < b.relative; });
    return files;
}

std::vector<OwnedFile> parseOwnedFiles(std::string_view listing) {
    std::vector<OwnedFile> files;
    for (const std::string_view line : splitLines(listing)) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) files.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    }
    return files;
}

std::vector<std::string> pathsOf(const std::vector<OwnedFile>& files) {
    std::vector<std::string> paths;
    for (const OwnedFile& file : files) paths.push_back(file.relative);
    return paths;
}

IoResult setLibraryFilesAside(const FileWork& work, bool keepLibraryFolder) {
    const std::string library = std::string(kLibraryFolderPath) + "\\";
    for (const OwnedFile& file : libraryOwnedFiles(work.game())) {
        if (!startsWithIgnoringCase(file.relative, "\\Date\\")) continue;
        if (keepLibraryFolder && startsWithIgnoringCase(file.relative, library)) continue;
        if (auto r = work.setAside(file.relative); !r) return r;
    }
    return {};
}

PointState captureFolderState(const GameOperation& game, const std::vector<std::string>& alsoTracked) {
    PointState state;
    const auto put = [&](const std::string& name, const std::string& relative) {
        const auto path = game.file(relative);
        if (!path || !regularFileExists(*path)) return;
        if (auto bytes = readFile(*path)) state.emplace(name, std::move(*bytes));
    };
    put(kListState, kResourceListPath);
    put(kMountStateState, kMountStatePath);
    put(kLibraryIndexState, kLibraryIndexPath);
    put(kUnfinishedLookState, kUnfinishedLookPath);
    for (const std::string& name : filesIn(game, kLooksFolderPath, [](const std::string&) { return true; }))
        put(kLookStatePrefix + name, std::string(kLooksFolderPath) + "\\" + name);
    std::string listing;
    for (const OwnedFile& file : libraryOwnedFiles(game, alsoTracked)) listing += file.relative + "\t" + file.identity + "\n";
    state.emplace(kLibraryFilesState, std::move(listing));
    return state;
}

std::string describeChanges(const PointState& before, const PointState& after, const std::vector<KeptFile>& kept) {
    std::vector<std::string> changes;
    describeList(stateOf(before, kListState), stateOf(after, kListState), changes);
    describeIni("into.ini", stateOf(before, kMountStateState), stateOf(after, kMountStateState), changes);
    describeIni("add.ini", stateOf(before, kLibraryIndexState), stateOf(after, kLibraryIndexState), changes);
    describeLooks(before, after, changes);
    describeFiles(before, after, changes);
    std::string text;
    for (std::size_t i = 0; i < changes.size() && i < kChangesShown; ++i) text += (i ? "；" : "") + changes[i];
    if (changes.size() > kChangesShown) text += " 等 " + std::to_string(changes.size()) + " 项";
    if (!kept.empty()) text += "（保存了 " + std::to_string(kept.size()) + " 个文件）";
    return text;
}

void RestorePointSession::rename(std::string operation) {
    const std::lock_guard guard(mutex_);
    operation_ = std::move(operation);
}

void RestorePointSession::workStarted(const FileWork& work) {
    const std::lock_guard guard(mutex_);
    if (depth_++ > 0 || point_) return;
    // What the last point tracked stays tracked while it is there.
    std::vector<std::string> tracked;
    if (const std::vector<RestorePoint> points = store_.points(); !points.empty()) {
        const PointState last = store_.state(points.back());
        if (const auto listing = last.find(kLibraryFilesState); listing != last.end())
            tracked = pathsOf(parseOwnedFiles(listing->second));
    }
    before_ = captureFolderState(work.game(), tracked);
    point_ = store_.begin(operation_, before_);
}

void RestorePointSession::workEnded(const FileWork& work) {
    const std::lock_guard guard(mutex_);
    if (--depth_ > 0 || !point_) return;
    const PointState after = captureFolderState(work.game(), pathsOf(parseOwnedFiles(before_[kLibraryFilesState])));
    if (after == before_ && point_->kept.empty()) {
        store_.abandon(*point_);
        point_.reset();
        return;
    }
    point_->operation = operation_;
    store_.finish(*point_, describeChanges(before_, after, point_->kept));
}

IoResult RestorePointSession::setAside(const FileWork&, std::string_view relative, const FilePath& file) {
    const std::lock_guard guard(mutex_);
    if (!point_) return deleteFile(file);
    return store_.keep(*point_, relative, file);
}

RestorePointStore historyOf(const GameOperation& game, RestorePointBounds bounds) {
    return RestorePointStore(RestorePointStore::folderFor(game.root()), bounds);
}

void takeRestorePoints(GameOperation& game, std::string operation, RestorePointBounds bounds) {
    if (!game.hasFolder() || operation.empty()) return;
    RestorePointStore store = historyOf(game, bounds);
    // Without a home for the program's state there is nowhere to keep points.
    if (!store.folder().is_absolute()) return;
    game.watchFileWork(std::make_shared<RestorePointSession>(std::move(store), std::move(operation)));
}

}  // namespace korvana
