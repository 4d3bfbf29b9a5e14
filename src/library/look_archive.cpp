/*
 * Packs a saved look with the library packages it lists into one ZIP, and brings such a ZIP into a
 * game folder. Export checks the look against the library, writes a manifest into a scratch folder
 * and zips it with the package files. Import runs in stages that build on each other:
 * readSharedLook judges names, unpacks and parses, settleArrivals puts the questions about name
 * clashes, storeImport writes under the folder's lock, and applyImported may mount the result.
 * SharedLook and the list of Arrival records carry the findings between stages. Refusals travel as
 * optional strings holding the reason, and nullopt means go on.
 */
#include "library/look_archive.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <vector>

#include "game/catalogue.h"
#include "game/mount_state.h"
#include "game/package_problem.h"
#include "library/adding.h"
#include "library/folder_survey.h"
#include "library/library_files.h"
#include "library/library_index.h"
#include "library/looks.h"
#include "platform/archive/zip_directory.h"
#include "platform/archive/zip_extract.h"
#include "platform/archive/zip_name.h"
#include "platform/archive/zip_write.h"
#include "platform/fs/game_path.h"
#include "platform/fs/scratch_folder.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// Both extensions are also measured to cut them off a name, so the dot has to stay part of them.
constexpr std::string_view kManifestExtension = ".ini";
constexpr std::string_view kPackageExtension = ".zip";
// The manifest is written by writeLookFile and parsed here by exact comparison, so these two names
// must stay equal to the section names in looks.cpp.
constexpr const char* kItemSection = "分类";
constexpr const char* kLineSection = "资源列表";
// A look's file holds a dozen short lines; anything near this is no look.
constexpr std::int64_t kManifestLimit = 64 * 1024;


// A line of a look that equals one of these keys stands for the category's chosen item; any other
// line is taken for a package file name.
bool isCategoryKey(std::string_view entry) {
    return std::any_of(std::begin(kCategoryKeys), std::end(kCategoryKeys), [&](const char* key) { return entry == key; });
}

// An unknown category gives false as well, so a caller need not check the key first.
bool isBuiltInItem(std::string_view key, std::string_view item) {
    const Category* category = categoryByEntryKey(key);
    return category && std::any_of(category->fixedItems.begin(), category->fixedItems.end(),
                                   [&](const char* fixed) { return item == fixed; });
}

// The extension is compared without regard to case, so "A.ZIP" passes. freeName relies on this
// check when it cuts the extension's length off the end.
bool isPackageName(std::string_view name) { return isPlainFileName(name) && endsWithIgnoringCase(name, kPackageExtension); }

// Reads the rows, counted from 1, that the last loadLibraryList left in the state, so callers load
// the list first.
std::vector<std::string> libraryNames(const WindowState& state) {
    std::vector<std::string> names;
    const ListRows& rows = state.libraryList;
    for (int row = 1; row <= rows.rowCount(); ++row) names.push_back(rows.cell(row, kNameColumn));
    return names;
}

// Compares exactly, case included, unlike the duplicate check in readEntryNames.
bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Why the look cannot travel; nullopt when it can.
std::optional<std::string> unexportableReason(const Look& look, const std::vector<std::string>& library,
                                              const GameOperation& game) {
    // An empty item means that nothing is chosen for the category, so there is nothing to carry
    // along.
    for (const auto& [key, item] : look.items)
        if (!item.empty() && !isBuiltInItem(key, item))
            return inQuotes(key + "：" + item) + "不是内置的美化项，不能随方案导出";
    for (const std::string& entry : look.lines) {
        if (isCategoryKey(entry)) continue;
        const GamePath package = libraryPackage(game, entry);
        // The package must be listed and also exist on disk. exportLook dereferences the same path
        // later without a test and depends on this check.
        if (!contains(library, entry) || !package.path || !regularFileExists(*package.path))
            return "方案需要的美化包不在美化包库中：" + entry;
        // parseManifest accepts a package line only with this extension, so without the check an
        // export could produce a file that the import refuses.
        if (!isPackageName(entry)) return "美化包的文件名不以 .zip 结尾：" + entry;
    }
    return std::nullopt;
}

}  // namespace

// The target is written only by writeZipFile near the end, so a refusal or a No before that leaves
// an existing file as it was.
LookShareOutcome exportLook(WindowState& state, const GameOperation& game, Notice& notice, std::string_view name,
                            const std::filesystem::path& file) {
    const auto fail = [&](const std::string& reason) {
        tell(notice, kLookExportFailedPrefix + reason, NoticeIcon::Error);
        return LookShareOutcome::Failed;
    };
    const auto look = readLook(game, name);
    if (!look) return fail("没有名为" + inQuotes(name) + "的方案");
    // unexportableReason judges by the rows in the state, so they are loaded again right before
    // it.
    loadLibraryList(state, game);
    if (const auto reason = unexportableReason(*look, libraryNames(state), game)) return fail(*reason);
    const FilePath target(file);
    if (folderExists(target)) return fail(inQuotes(file.string()) + "是文件夹");
    if (fileExists(target) && !ask(notice, "文件" + inQuotes(file.string()) + "已存在，是否替换？", NoticeIcon::Question))
        return LookShareOutcome::Declined;

    // The ZIP writer takes each member as an entry name and a path, so the manifest must exist as
    // a file first. The scratch folder stays in scope until the archive has been written.
    const ScratchFolder scratch;
    if (!scratch.status()) return fail("无法建立临时文件夹（" + ioErrorText(scratch.status()) + "）");
    // The manifest's name carries the look's name: a look "Summer" travels as "Summer.ini", and
    // the import cuts the extension off again.
    const std::string manifestName = std::string(name) + std::string(kManifestExtension);
    const FilePath manifest = scratch.path() / manifestName;
    if (auto r = writeLookFile(manifest, *look); !r) return fail("无法写入方案文件（" + ioErrorText(r) + "）");
    std::vector<ZipFileMember> members{{manifestName, manifest}};
    // Category lines add no file, as the manifest already names their items. The path can be
    // dereferenced because unexportableReason has turned away a look with an entry that lacks one.
    for (const std::string& entry : look->lines)
        if (!isCategoryKey(entry)) members.push_back({entry, *libraryPackage(game, entry).path});
    if (auto r = writeZipFile(target, members); !r)
        return fail("无法写入" + inQuotes(file.string()) + "（" + ioErrorText(r) + "）");
    tell(notice, "方案已导出：" + file.string(), NoticeIcon::Information);
    return LookShareOutcome::Done;
}

namespace {

// What a shared look's file holds once it has been read and judged whole.
struct SharedLook {
    std::string manifestName;  // without ".ini"
    // Filled by parseManifest, with the lines in the order of their numbers rather than of their
    // place in the text.
    Look look;
    // Listed in the order of the look's lines. A name is added only after its unpacked file has
    // passed the package checks.
    std::vector<std::string> packages;  // the entries besides the manifest
};

// The archive's entries by their central directory, every one a plain file at the top level and
// a manifest of a look's size. Returns the reason of a refusal, else nullopt with names filled.
std::optional<std::string> readEntryNames(const std::filesystem::path& file, std::vector<std::string>& names) {
    IoResult opened;
    const UniqueFd fd = openRegularFile(FilePath(file), &opened);
    // The error in opened separates a missing file and a thing that is no regular file from other
    // failures, so that the user gets a fitting text.
    if (opened.error == ENOENT) return "文件不存在：" + file.string();
    if (opened.error == kNotRegularFile || opened.error == EISDIR) return "不是普通文件：" + file.string();
    if (!fd.valid()) return "无法打开" + inQuotes(file.string()) + "（" + ioErrorText(opened) + "）";
    std::optional<std::string> refusal;
    std::set<std::string> seen;
    const auto visit = [&](const ZipDirectoryRecord& record) {
        // The visitor returns nothing and so cannot end the walk. Once a refusal is set the
        // remaining records are passed over, which keeps the first reason.
        if (refusal) return;
        const auto name = zipEntryName(record.stored, record.flaggedUtf8);
        // The name is tested first because the later branches quote it. Names are remembered in
        // ASCII lower case, so "A.zip" and "a.zip" in one archive count as duplicates and the
        // second is refused.
        if (!name) refusal = "含有名称无法识别的文件";
        else if (record.link) refusal = "含有链接：" + *name;
        else if (record.folder) refusal = "含有文件夹：" + *name;
        else if (!isPlainFileName(*name) || name->find_first_of("/\\") != std::string::npos)
            refusal = "含有不在顶层的文件：" + *name;
        else if (!seen.insert(asciiLowerCopy(*name)).second) refusal = "含有重名的文件：" + *name;
        // Judged by the size the directory states: the unpacking holds every entry to it.
        else if (endsWithIgnoringCase(*name, kManifestExtension) && record.size > kManifestLimit)
            refusal = "方案文件过大：" + *name;
        else names.push_back(*name);
    };
    // A failed walk takes precedence over a refusal noted on the way, since its records did not
    // come from a directory that could be read to the end.
    if (!forEachZipDirectoryRecord(fd.get(), [](std::size_t) {}, visit)) return std::string(kNotAZipText);
    return refusal;
}

// Why an unpacking of the whole file into the scratch folder failed; nullopt when it did not.
std::optional<std::string> unpackingProblem(const ZipExtraction& result) {
    // This outcome and the next are worded here with the figures of the archive at hand, before
    // packageProblemText gets its turn.
    if (result.outcome == ExtractOutcome::TooLarge)
        return "解压后需要 " + megabytesText(result.unpackedSize) + "，临时文件夹所在磁盘只有 " +
               megabytesText(result.freeSpace);
    if (result.outcome == ExtractOutcome::TooManyFiles) return "文件过多：" + std::to_string(result.entryCount) + " 个";
    if (const auto problem = packageProblemText(result)) return *problem;
    // Catches the outcomes that got no text above. When no entry is named as the stopping point,
    // the quotes are left out too.
    if (result.outcome != ExtractOutcome::Done)
        return "无法解压" + (result.stoppedAt.empty() ? std::string() : inQuotes(result.stoppedAt)) + "（" +
               ioErrorText(result.error) + "）";
    // An extraction can end as Done and still have passed over entries. They count as a refusal
    // here, or a file would be missing from the scratch folder without a word.
    if (!result.skipped.empty()) return "含有不能解压的文件：" + result.skipped.front();
    return std::nullopt;
}

// Reads the manifest's text strictly: the two sections of a look and nothing else, every category
// a known one with a built-in item, every line a category or a package's plain file name.
std::optional<std::string> parseManifest(std::string_view bytes, Look& look) {
    const auto text = gbkToUtf8Strict(bytes);
    if (!text) return std::string("方案文件不是 GBK 文本");
    // Each known category gets an entry up front, so one that the manifest leaves out ends as
    // empty.
    for (const char* key : kCategoryKeys) look.items[key].clear();
    std::string section;
    std::set<std::string> sectionsSeen, itemsSeen;
    // Sorted by number, so the order in the text does not matter: "2=b.zip" above "1=a.zip" still
    // gives a.zip first.
    std::map<int, std::string> numbered;
    int lineNumber = 0;
    for (const std::string_view raw : splitLines(*text)) {
        ++lineNumber;
        const std::string_view line = trimBlanks(raw);
        const std::string at = "方案文件第 " + std::to_string(lineNumber) + " 行";
        if (line.empty()) continue;
        // A lone "[" fails the second test, so a line that gets in here has at least two
        // characters and size() - 2 cannot wrap around.
        if (line.front() == '[' && line.back() == ']') {
            section = std::string(trimBlanks(line.substr(1, line.size() - 2)));
            if (section != kItemSection && section != kLineSection) return at + "是未知的节：" + section;
            // A second header of the same name is refused rather than merged with the first.
            if (!sectionsSeen.insert(section).second) return at + "重复了节：" + section;
            continue;
        }
        const std::size_t equals = line.find('=');
        // Anything before the first header is refused, and so is a line without an equals sign,
        // which includes an INI comment such as "; note".
        if (section.empty() || equals == std::string_view::npos) return at + "无法识别";
        const std::string key(trimBlanks(line.substr(0, equals)));
        // The split is at the first equals sign, so "1=a=b.zip" gives the value "a=b.zip".
        const std::string value(trimBlanks(line.substr(equals + 1)));
        if (section == kItemSection) {
            if (!isCategoryKey(key)) return at + "是未知的分类：" + key;
            if (!itemsSeen.insert(key).second) return at + "重复了分类：" + key;
            // An empty value is allowed and leaves the category without a chosen item.
            if (!value.empty() && !isBuiltInItem(key, value)) return "分类" + inQuotes(key) + "没有内置的美化项" + inQuotes(value);
            look.items[key] = value;
            continue;
        }
        int number = 0;
        const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
        // from_chars reads "1x" as 1 and stops at the x, so the end pointer is tested too. An
        // empty key or a number too large for an int comes back as an error.
        if (error != std::errc() || end != key.data() + key.size() || number < 1) return at + "的序号无效：" + key;
        if (!isCategoryKey(value) && !isPackageName(value)) return at + "不是分类或美化包的文件名：" + value;
        // The parsed number is the key, so "1" and "01" collide although their texts differ.
        if (!numbered.emplace(number, value).second) return at + "重复了序号：" + key;
    }
    for (const auto& [number, entry] : numbered) {
        // Needs look.lines to be empty at the start. With numbers 1, 2 and 4, two lines are stored
        // when 4 comes up, 3 is expected, and the manifest is refused.
        if (number != static_cast<int>(look.lines.size()) + 1) return std::string("方案文件的资源列表序号不连续");
        if (contains(look.lines, entry)) return "方案文件的资源列表重复了" + inQuotes(entry);
        // A category line without an item would have nothing to mount. currentLook keeps the same
        // rule when it records a look.
        if (isCategoryKey(entry) && look.items[entry].empty()) return "方案文件的资源列表含有未选定美化项的分类：" + entry;
        look.lines.push_back(entry);
    }
    return std::nullopt;
}

}  // namespace

bool isSharedLookFile(const std::filesystem::path& file) {
    IoResult opened;
    const UniqueFd fd = openRegularFile(FilePath(file), &opened);
    if (!fd.valid()) return false;
    bool manifest = false;
    const auto visit = [&](const ZipDirectoryRecord& record) {
        const auto name = zipEntryName(record.stored, record.flaggedUtf8);
        // Once set, the flag stays set. Entries with unreadable names, folders and nested files
        // are merely not counted here; refusing them is left to readEntryNames.
        manifest = manifest || (name && !record.folder && name->find_first_of("/\\") == std::string::npos &&
                                endsWithIgnoringCase(*name, kManifestExtension));
    };
    // The walk must stand on the left: it sets the flag that the right side reads.
    return forEachZipDirectoryRecord(fd.get(), [](std::size_t) {}, visit) && manifest;
}

namespace {

// Reads the whole file into the scratch folder and judges it; the reason of a refusal, else nullopt.
std::optional<std::string> readSharedLook(const std::filesystem::path& file, const ScratchFolder& scratch,
                                          SharedLook& shared) {
    std::vector<std::string> names;
    // Judged from the directory alone, so an archive with links, folders or nested names is
    // refused before anything is unpacked.
    if (auto refusal = readEntryNames(file, names)) return refusal;
    std::vector<std::string> manifests;
    std::copy_if(names.begin(), names.end(), std::back_inserter(manifests),
                 [](const std::string& n) { return endsWithIgnoringCase(n, kManifestExtension); });
    if (manifests.empty()) return std::string("缺少方案文件（.ini）");
    if (manifests.size() > 1) return "含有多个方案文件：" + joined(manifests, "、");
    const std::string& manifest = manifests.front();
    // Cut by length because the extension was matched without regard to case: "Summer.INI" gives
    // "Summer".
    shared.manifestName = manifest.substr(0, manifest.size() - kManifestExtension.size());

    // Unpacked as a package would be, with the same bounds: nothing larger than the disk takes.
    if (auto problem = unpackingProblem(extractZipInto(file, scratch.path()))) return problem;
    IoResult read;
    const FilePath manifestFile = scratch.path() / manifest;
    const auto bytes = readFile(manifestFile, &read);
    if (!bytes) return "无法读取方案文件（" + ioErrorText(read) + "）";
    if (auto problem = parseManifest(*bytes, shared.look)) return problem;

    // Names and lines are compared in both directions: this loop refuses a file the look does not
    // use, the next one a package the look names but the archive lacks.
    for (const std::string& name : names)
        if (name != manifest && !contains(shared.look.lines, name)) return "含有方案没有用到的文件：" + name;
    for (const std::string& entry : shared.look.lines) {
        if (isCategoryKey(entry)) continue;
        if (!contains(names, entry)) return "缺少方案需要的美化包：" + entry;
        if (const auto reason = unaddableNameReason(entry)) return "美化包" + inQuotes(entry) + "：" + *reason;
        const FilePath package = scratch.path() / entry;
        // The package is itself a ZIP inside the outer one. That the outer archive unpacked says
        // nothing about the inner one, so it is checked separately.
        if (const auto problem = packageProblemText(checkZipArchive(package.full())))
            return "美化包" + inQuotes(entry) + "：" + *problem;
        shared.packages.push_back(entry);
    }
    return std::nullopt;
}

// One package of the file on its way into the library.
struct Arrival {
    std::string name;    // in the file
    std::string addAs;   // in the library: the name, or a free one beside a different package
    bool present = false;  // the library holds these bytes under name already
    // Set by settleArrivals only for a package that will be added and has no stored name in the
    // index yet; otherwise empty.
    std::string storedName;
};

// "<stem> (2).zip", "<stem> (3).zip"...: the first that neither the library nor the file uses.
std::string freeName(const GameOperation& game, std::string_view name, const std::vector<std::string>& taken) {
    // The extension is carried over as written, so "a.ZIP" becomes "a (2).ZIP".
    const std::string_view stem = name.substr(0, name.size() - kPackageExtension.size());
    for (int n = 2;; ++n) {
        std::string candidate = std::string(stem) + " (" + std::to_string(n) + ")" + std::string(name.substr(stem.size()));
        const GamePath file = libraryPackage(game, candidate);
        // The list in taken covers listed packages, the archive's own names and names already
        // given out. The test on disk adds files that the library folder holds without listing
        // them.
        if (!contains(taken, candidate) && !(file.path && fileExists(*file.path)) && !unaddableNameReason(candidate))
            return candidate;
    }
}

// Puts the questions of the packages whose names the library uses for other bytes. False when one
// is declined.
bool settleArrivals(WindowState& state, const GameOperation& game, Notice& notice, const PendingMessages& processPending, const SharedLook& shared,
                    const FilePath& scratch, std::vector<Arrival>& arrivals) {
    loadLibraryList(state, game);
    std::vector<std::string> taken = libraryNames(state);
    // The archive's own names are taken too: if it holds "a.zip" and "a (2).zip", a clashing
    // "a.zip" must become "a (3).zip".
    taken.insert(taken.end(), shared.packages.begin(), shared.packages.end());
    for (const std::string& name : shared.packages) {
        Arrival arrival{name, name, false, {}};
        const GamePath there = libraryPackage(game, name);
        const bool listed = contains(libraryNames(state), name);
        // Listed under this name with equal bytes, so there is nothing to add and nothing to ask.
        if (listed && there.path && sameFileBytes(*there.path, scratch / name)) {
            arrival.present = true;
        } else if (listed || (there.path && fileExists(*there.path))) {
            // Reached for a listed name with other bytes, and also for a file that lies in the
            // library folder without being listed.
            arrival.addAs = freeName(game, name, taken);
            // Reserved at once, so that a later clash in the same archive cannot be given this
            // name again.
            taken.push_back(arrival.addAs);
            const std::string question = "美化包库中已有" + inQuotes(name) + "，内容与方案中的不同。是否两个都保留？\r\n" +
                                         "方案中的一个将以" + inQuotes(arrival.addAs) + "加入美化包库。";
            if (!ask(notice, question, NoticeIcon::Question)) return false;
        }
        // The name is made here, before importLook starts its FileWork, so window messages handled
        // through processPending during the conversion do not fall into the locked part.
        if (!arrival.present && LibraryIndex(state, game).readIndex(kStoredNameSection, arrival.addAs).empty())
            arrival.storedName = makeStoredName(arrival.addAs, processPending);
        arrivals.push_back(std::move(arrival));
    }
    return true;
}

// The look as it will be saved: packages kept beside others go by their new names.
Look renamedLook(Look look, const std::vector<Arrival>& arrivals) {
    // A renamed entry cannot match a later arrival by chance, because freeName avoids the names
    // used in the archive.
    for (std::string& entry : look.lines)
        for (const Arrival& arrival : arrivals)
            if (entry == arrival.name) entry = arrival.addAs;
    return look;
}

// Adds the packages and saves the look, under the folder's lock; on a failure the packages added
// go again. The reason of a failure, else nullopt.
std::optional<std::string> storeImport(WindowState& state, const FileWork& work, Notice& notice,
                                       const FilePath& scratch, const std::vector<Arrival>& arrivals,
                                       const std::string& name, const Look& look) {
    std::vector<std::string> added;
    const auto takeBack = [&] {
        // Only packages added by this import are in the list. One that was present before is not,
        // so undoing leaves it alone.
        for (const std::string& package : added) {
            removeIndexEntry(state, work, package);
            deletePackage(libraryPackage(work.game(), package));
        }
        loadLibraryList(state, work.game());
    };
    for (const Arrival& arrival : arrivals) {
        if (arrival.present) continue;
        // The file is read under its name in the archive and added under addAs; the two differ
        // after a clash.
        if (!addPackageUnderLock(state, work, notice, (scratch / arrival.name).string(), arrival.addAs,
                                 arrival.storedName)) {
            takeBack();
            return "无法把" + inQuotes(arrival.addAs) + "加入美化包库";
        }
        added.push_back(arrival.addAs);
    }
    // Saved after the packages, so the look does not appear while packages it names are still to
    // be added.
    if (auto saved = saveLook(work, name, look); !saved) {
        takeBack();
        return "无法保存方案（" + ioErrorText(saved) + "）";
    }
    return std::nullopt;
}

// Applies the saved look when asked to; the packages it needs that are missing are named first.
bool applyImported(WindowState& state, const GameOperation& game, Notice& notice, const PendingMessages& processPending, const std::string& name,
                   const Look& look, ApplyAfterImport apply) {
    if (apply == ApplyAfterImport::Never) return false;
    if (apply == ApplyAfterImport::Ask && !ask(notice, "是否现在应用方案" + inQuotes(name) + "？", NoticeIcon::Question))
        return false;
    // This question is put even with Always, which skips only the first one.
    if (const auto missing = missingForLook(state, game, look); !missing.empty()) {
        if (!ask(notice, missingForLookQuestion(name, missing), NoticeIcon::Question)) return false;
    }
    // The lambda ends the FileWork before the notices below wait for the user.
    const IoResult applied = [&] {
        const FileWork work(game);
        return applyLook(state, work, look, processPending);
    }();
    // Only the apply has failed: the look stays saved, and importLook reports Done with applied
    // left false.
    if (!applied) {
        tell(notice, "应用方案失败：" + ioErrorText(applied), NoticeIcon::Error);
        return false;
    }
    tell(notice, "方案已应用：" + name, NoticeIcon::Information);
    return true;
}

}  // namespace

LookImport importLook(WindowState& state, const GameOperation& game, Notice& notice, const PendingMessages& processPending,
                      const std::filesystem::path& file, const std::optional<std::string>& name,
                      ApplyAfterImport apply) {
    LookImport result;
    // Returns result as it stands, so outcome must be right before each call. It starts as Failed,
    // is Declined during the questions and goes back to Failed before the writing.
    const auto fail = [&](const std::string& reason) {
        tell(notice, kLookImportFailedPrefix + reason, NoticeIcon::Error);
        return result;
    };
    if (!game.hasFolder()) return fail(kNoGameFolderText);
    const ScratchFolder scratch;
    if (!scratch.status()) return fail("无法建立临时文件夹（" + ioErrorText(scratch.status()) + "）");
    SharedLook shared;
    if (auto refusal = readSharedLook(file, scratch, shared)) return fail(*refusal);
    const std::string lookName = name.value_or(shared.manifestName);
    // Tested for both sources of the name, since a plain file name may still be too long for a
    // look or not fit GBK.
    if (!isUsableLookName(lookName)) return fail("无效的方案名称：" + lookName);

    // Every question before the first write: a No leaves the folder as it was.
    result.outcome = LookShareOutcome::Declined;
    std::vector<Arrival> arrivals;
    if (!settleArrivals(state, game, notice, processPending, shared, scratch.path(), arrivals)) return result;
    if (contains(lookNames(game), lookName) &&
        !ask(notice, "方案" + inQuotes(lookName) + "已存在，是否用导入的替换它？", NoticeIcon::Question))
        return result;

    const Look look = renamedLook(shared.look, arrivals);
    result.outcome = LookShareOutcome::Failed;
    const std::optional<std::string> failure = [&]() -> std::optional<std::string> {
        // Declared before work and therefore destroyed after it. Swapping the two would end
        // shownAfter while the folder's work is still open.
        NoticesAfterWork shownAfter(notice);
        const FileWork work(game);
        if (auto r = work.status(); !r) return ioErrorText(r);
        return storeImport(state, work, shownAfter, scratch.path(), arrivals, lookName, look);
    }();
    if (failure) return fail(*failure);
    std::vector<std::string> added;
    for (const Arrival& arrival : arrivals)
        if (!arrival.present) added.push_back(arrival.addAs);
    tell(notice,
         "方案已导入：" + lookName + (added.empty() ? std::string() : "\r\n加入美化包库的美化包：" + joined(added, "、")),
         NoticeIcon::Information);
    // Set before the apply, whose result goes into applied alone.
    result.outcome = LookShareOutcome::Done;
    result.name = lookName;
    result.applied = applyImported(state, game, notice, processPending, lookName, look, apply);
    return result;
}

}  // namespace korvana
