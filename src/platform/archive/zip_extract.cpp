#include "platform/archive/zip_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/archive/path_set.h"
#include "platform/archive/zip_directory.h"
#include "platform/archive/zip_name.h"
#include "platform/archive/zip_reader.h"
#include "platform/fs/game_path.h"
#include "platform/fs/game_tree_writer.h"
#include "platform/fs/interrupt_cleanup.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

// Game paths that no entry may write, by name and, where they exist, by identity: another
// spelling or a link inside the game folder does not reach them either. A kept folder is kept
// whole, its subfolders included.
class KeptOut {
public:
    KeptOut(const std::shared_ptr<const AnchorFolder>& root, const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            const auto resolved = resolveGamePath(root, path);
            const bool folder = !path.empty() && path.back() == '\\';
            (folder ? folderNames_ : fileNames_).push_back(resolved.relative().generic_string());
            if (const auto identity = identityOf(resolved)) (folder ? folders_ : files_).push_back(*identity);
        }
    }

    // By name: every spelling of a kept path matches.
    bool refusesName(const FilePath& target) const {
        const std::string name = target.relative().generic_string();
        for (const std::string& kept : fileNames_)
            if (equalsIgnoringCase(name, kept)) return true;
        for (const std::string& kept : folderNames_)
            if (name.size() > kept.size() && name[kept.size()] == '/' &&
                equalsIgnoringCase(std::string_view(name).substr(0, kept.size()), kept))
                return true;
        return false;
    }
    // By identity: a link inside the game folder reaches a kept file or folder.
    bool refusesFolder(const std::optional<FileIdentity>& folder) const { return folder && contains(folders_, *folder); }
    bool refusesFile(const std::optional<FileIdentity>& file) const { return file && contains(files_, *file); }

private:
    static bool contains(const std::vector<FileIdentity>& list, const FileIdentity& identity) {
        return std::find(list.begin(), list.end(), identity) != list.end();
    }
    std::vector<std::string> fileNames_, folderNames_;
    std::vector<FileIdentity> files_, folders_;
};

std::optional<std::string> entryName(const ZipEntryHeader& header) {
    return zipEntryName(header.stored, header.flaggedUtf8);
}

// The name a message shows: as read, else as stored, its backslashes shown as the separators they
// are taken for.
std::string shownName(const ZipEntryHeader& header) {
    std::string name = entryName(header).value_or(header.stored);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool isFolderEntry(const ZipEntryHeader& header, std::string_view name) {
    return header.folder || name.back() == '/' || name.back() == '\\';
}

// A name's folded form as game paths are matched (letter case, separators), in path, and its
// components' ends in it; false when an extraction would skip the name.
bool foldName(std::string_view name, std::string& path, std::vector<std::size_t>& ends) {
    const auto components = untrustedComponents(name);
    if (!components || components->empty()) return false;
    path.clear();
    ends.clear();
    for (const std::string_view component : *components) {
        if (!path.empty()) path += '/';
        for (const char c : component) path += asciiLower(c);
        ends.push_back(path.size());
    }
    return true;
}

// The folded names of the file entries the archive's directory holds.
PathSet directoryFiles(int fd) {
    PathSet files;
    std::string folded;
    std::vector<std::size_t> ends;
    forEachZipDirectoryRecord(fd, [](std::size_t) {}, [&](const ZipDirectoryRecord& record) {
        const auto name = zipEntryName(record.stored, record.flaggedUtf8);
        if (!name || record.folder || name->back() == '/' || name->back() == '\\') return;
        if (foldName(*name, folded, ends)) files.insert(folded);
    });
    return files;
}

// The names an archive places, folded, to find one that is both a file and a folder: the
// second would fail where the first stands. Folders are kept whole; files, a million in a large
// package, by their hashes, and a folder that meets a file's hash is confirmed by the names of
// the directory's files.
class NameKinds {
public:
    explicit NameKinds(int fd) : fd_(fd) {}

    // Whether the entry's name clashes with one seen before. Names an extraction skips count not.
    bool clashes(const ZipEntryHeader& header, const std::string& name) {
        if (!foldName(name, path_, ends_)) return false;
        for (std::size_t i = 0; i < ends_.size(); ++i) {
            const std::string_view path = std::string_view(path_).substr(0, ends_[i]);
            if (i + 1 < ends_.size() || isFolderEntry(header, name)) {
                if (folders_.insert(path) && files_.contains(PathHashSet::hashOf(path)) && confirmedFile(path))
                    return true;
            } else {
                // A file of another path with the same hash must not hide a clash: folders are
                // looked at always.
                files_.insert(PathHashSet::hashOf(path));
                if (folders_.contains(path)) return true;
            }
        }
        return false;
    }

private:
    // The file names are read from the directory once, at the first hit: hashes made to collide
    // cost one more reading of the directory, not one per folder.
    bool confirmedFile(std::string_view path) {
        if (!directoryFiles_) directoryFiles_ = directoryFiles(fd_);
        return directoryFiles_->contains(path);
    }

    int fd_;
    std::optional<PathSet> directoryFiles_;
    PathSet folders_;
    PathHashSet files_;
    std::string path_;                // the entry's folded name, reused for every entry
    std::vector<std::size_t> ends_;  // where each of its components ends
};

bool startsAsZip(int fd) {
    char magic[4] = {};
    return ::pread(fd, magic, sizeof magic, 0) == sizeof magic && std::memcmp(magic, "PK\x03\x04", 4) == 0;
}

// The facts of an archive that decide, before anything is written, whether it can be unpacked.
struct ZipSurvey {
    ZipExtraction refusal;  // Done when nothing stands in the way
    std::int64_t unpackedSize = 0;
    std::int64_t entries = 0;
    std::optional<std::string> damagedAt;  // readData: the first entry whose data is damaged
};

// Whether the current entry's data unpacks whole and matches its CRC-32 and size.
bool dataIsSound(ZipReader& reader) {
    ZipData data = ZipData::Block;
    for (std::string_view block; data == ZipData::Block;) data = reader.read(block);
    return data == ZipData::End;
}

// readData: every entry's data is read and checked in the same pass, up to the first damaged one.
ZipSurvey surveyArchive(int fd, bool readData = false) {
    ZipSurvey survey;
    ZipReader reader(fd);
    ZipEntryHeader header;
    NameKinds names(fd);
    // Named by the entry the survey stands at: after a damaged step, the last one read.
    const auto refuse = [&](ExtractOutcome outcome) {
        survey.refusal.outcome = outcome;
        survey.refusal.stoppedAt = shownName(header);
        return survey;
    };
    for (ZipStep step = reader.next(header); step != ZipStep::End; step = reader.next(header)) {
        if (step == ZipStep::Damaged) {
            // A file that begins as a ZIP but has no readable directory was cut short, unless
            // it was written as a stream that never had one.
            return refuse(survey.entries > 0 || (startsAsZip(fd) && !holdsOnlyLocalEntries(fd))
                              ? ExtractOutcome::Damaged
                              : ExtractOutcome::NotAZip);
        }
        ++survey.entries;
        if (header.encrypted) return refuse(ExtractOutcome::Encrypted);
        if (header.link) return refuse(ExtractOutcome::HoldsLink);
        if (!header.folder && !header.readable) {
            survey.refusal.method = compressionMethodName(header.method);
            return refuse(ExtractOutcome::Unsupported);
        }
        if (const auto name = entryName(header); name && names.clashes(header, *name))
            return refuse(ExtractOutcome::NameClash);
        survey.unpackedSize += std::min<std::int64_t>(header.size.value_or(0), std::int64_t{1} << 50);
        // After damaged data the reader cannot be trusted to go on: the rest is surveyed anew.
        if (readData && !dataIsSound(reader)) {
            survey.damagedAt = shownName(header);
            return survey;
        }
    }
    // An archive without entries has nothing to mount.
    if (survey.entries == 0) survey.refusal.outcome = ExtractOutcome::NotAZip;
    return survey;
}

// Opens the package for reading: only a regular file (a FIFO would hold the reader for ever).
UniqueFd openPackage(const fs::path& archive, ZipExtraction& result) {
    IoResult opened;
    UniqueFd fd = openRegularFile(archive, &opened);
    if (!fd.valid()) {
        result.error = opened;
        result.outcome = opened.error == kNotRegularFile || opened.error == EISDIR ? ExtractOutcome::NotAFile
                         : opened.error == ENOENT                                    ? ExtractOutcome::NotAZip
                                                                                     : ExtractOutcome::CannotOpen;
    }
    return fd;
}

std::optional<FileIdentity> identityOfOpen(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Whether the bytes of an open file from offset on are block.
bool readsAs(int fd, std::int64_t offset, std::string_view block, std::vector<char>& buffer) {
    buffer.resize(block.size());
    std::size_t done = 0;
    while (done < block.size()) {
        const ssize_t n =
            ::pread(fd, buffer.data() + done, block.size() - done, static_cast<off_t>(offset + std::int64_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return std::memcmp(buffer.data(), block.data(), block.size()) == 0;
}

// The same, a file's first bytes looked at alone: a file that differs mostly does so from its
// start, and then costs one small read (from the disk, where the game's files are not cached).
bool holds(int fd, std::int64_t offset, std::string_view block, std::vector<char>& buffer) {
    constexpr std::size_t kFirstLook = 16 << 10;
    const std::size_t first = offset == 0 ? std::min(block.size(), kFirstLook) : 0;
    return readsAs(fd, offset, block.substr(0, first), buffer) &&
           readsAs(fd, offset + static_cast<std::int64_t>(first), block.substr(first), buffer);
}

class Extractor {
public:
    Extractor(int fd, const FilePath& root, const KeptOut& keptOut) : reader_(fd), keptOut_(keptOut), tree_(root) {}

    // A failed extraction takes back the files and folders it made; files it replaced stay new.
    ZipExtraction run() {
        ZipEntryHeader header;
        for (;;) {
            const ZipStep step = reader_.next(header);
            if (step == ZipStep::End) return result_;
            if (step == ZipStep::Damaged) damagedAt(lastName_);
            if (step == ZipStep::Entry) extractEntry(header);
            if (interruptRequested()) result_.outcome = ExtractOutcome::Interrupted;
            if (result_.outcome != ExtractOutcome::Done) {
                result_.filesRemoved = tree_.removeMade();
                return result_;
            }
        }
    }

private:
    void extractEntry(const ZipEntryHeader& header) {
        const std::string name = entryName(header).value_or(std::string());
        lastName_ = shownName(header);
        if (name.empty() || !untrustedComponents(name)) return skip();
        if (isFolderEntry(header, name)) {
            if (auto r = tree_.makeFolders(name); !r) writeFailed(name, r);
            return;
        }
        const auto target = tree_.locate(name);
        if (!target || keptOut_.refusesName(target->path) || keptOut_.refusesFolder(target->folderIdentity))
            return skip();
        writeFile(name, header, *target);
    }

    void writeFile(const std::string& name, const ZipEntryHeader& header, const TreeTarget& target) {
        FileSlot slot;
        if (auto r = tree_.openSlot(target, slot); !r) return writeFailed(name, r);
        const SlotContent content = inspectSlot(slot);
        // A link in the file's place would be replaced, not written through; one that reaches a
        // kept file inside the game folder is refused all the same.
        const auto identity = content.type == S_IFLNK ? identityOf(target.path)
                              : content.type != 0   ? std::optional(content.identity)
                                                    : std::nullopt;
        if (keptOut_.refusesFile(identity)) return skip();
        // A file of the entry's size may already hold its bytes (the package was mounted before):
        // it is compared as the entry unpacks and written only from the first difference on.
        UniqueFd existing;
        if (content.type == S_IFREG && header.size == content.size)
            existing = UniqueFd(
                ::openat(slot.folder.get(), slot.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        std::optional<FileReplacement> file;
        std::int64_t unpacked = 0;
        for (;;) {
            // A large entry stops midway too: its temporary goes, the file it would replace stays.
            if (interruptRequested()) return;
            std::string_view block;
            const ZipData data = reader_.read(block);
            if (data == ZipData::End) break;
            const std::int64_t size = static_cast<std::int64_t>(block.size());
            if (data == ZipData::Damaged) return damagedAt(name);
            if (!file && existing.valid() && holds(existing.get(), unpacked, block, compared_)) {
                unpacked += size;
                continue;
            }
            if (!file) {
                file.emplace(std::move(slot), content);
                IoResult opened = file->open();
                // The bytes so far equal the file's: they are copied from it.
                if (opened && unpacked > 0) opened = copyFileStart(existing.get(), file->fd(), unpacked);
                if (!opened) return writeFailed(name, opened);
            }
            if (auto r = file->write(block); !r) return writeFailed(name, r);
            unpacked += size;
        }
        if (!file && !existing.valid()) {
            // An empty entry where no file of its size stands.
            file.emplace(std::move(slot), content);
            if (auto r = file->open(); !r) return writeFailed(name, r);
        }
        // No fsync per file (an archive has thousands): the rename still swaps a replaced file whole.
        if (file) {
            // Closed before the rename: a replaced file still open would be freed at its close as
            // an orphan, a journal entry more, instead of within the rename.
            existing.reset();
            // Only a file made where none stood is linked into place before its close.
            const auto written = content.type == 0 ? identityOfOpen(file->fd()) : std::nullopt;
            if (auto r = file->commit(false); !r) {
                // The file may stand in place all the same (its close failed after the link):
                // then it is taken back with the rest.
                if (content.type == 0 && written) tree_.placedIfItIs(target, *written);
                return writeFailed(name, r);
            }
        } else {
            ++result_.filesUnchanged;
        }
        tree_.placed(target, file.has_value() && content.type == 0);
        ++result_.filesWritten;
    }

    void skip() { result_.skipped.push_back(lastName_); }
    void damagedAt(const std::string& name) {
        result_.outcome = ExtractOutcome::Damaged;
        result_.stoppedAt = name;
    }
    void writeFailed(const std::string& name, IoResult error) {
        result_.outcome = ExtractOutcome::WriteFailed;
        result_.stoppedAt = name;
        result_.error = error;
    }

    ZipReader reader_;
    const KeptOut& keptOut_;
    GameTreeWriter tree_;
    std::vector<char> compared_;
    std::string lastName_;
    ZipExtraction result_;
};

// What the file system leaves above a reserve; nullopt when it sets no bound.
std::optional<std::int64_t> aboveReserve(std::optional<std::int64_t> available, std::int64_t reserve) {
    if (!available) return std::nullopt;
    return std::max<std::int64_t>(*available - reserve, 0);
}

// Whether the game folder can take the archive: its unpacked size against the free space less
// the reserve, its entries against the files the file system can still make.
bool fitsOnDisk(const ZipSurvey& survey, const FilePath& folder, ZipExtraction& result) {
    if (const auto usable = aboveReserve(freeSpace(folder), kFreeSpaceReserve); usable && survey.unpackedSize > *usable) {
        result.outcome = ExtractOutcome::TooLarge;
        result.unpackedSize = survey.unpackedSize;
        result.freeSpace = *usable;
        return false;
    }
    if (const auto makeable = aboveReserve(freeFileSlots(folder), kFreeFileSlotReserve);
        makeable && survey.entries > *makeable) {
        result.outcome = ExtractOutcome::TooManyFiles;
        result.entryCount = survey.entries;
        result.freeFileSlots = *makeable;
        return false;
    }
    return true;
}

}  // namespace

ZipExtraction extractZipInto(const fs::path& archive, const FilePath& gameFolder, const std::vector<std::string>& keptOut) {
    ZipExtraction result;
    const auto anchor = anchorFolderOf(gameFolder);
    const FilePath root = anchor ? FilePath::below(anchor, {}) : FilePath();
    if (!anchor || !folderExists(root)) {
        result.outcome = ExtractOutcome::WriteFailed;
        result.error = IoResult::fail(ENOENT);
        return result;
    }
    const UniqueFd fd = openPackage(archive, result);
    if (!fd.valid()) return result;
    const ZipSurvey survey = surveyArchive(fd.get());
    if (survey.refusal.outcome != ExtractOutcome::Done) return survey.refusal;
    if (!fitsOnDisk(survey, root, result)) return result;
    const KeptOut kept(anchor, keptOut);
    return Extractor(fd.get(), root, kept).run();
}

ZipExtraction checkZipArchive(const fs::path& archive) {
    ZipExtraction result;
    const UniqueFd fd = openPackage(archive, result);
    if (!fd.valid()) return result;
    const ZipSurvey survey = surveyArchive(fd.get(), true);
    if (survey.refusal.outcome != ExtractOutcome::Done || !survey.damagedAt) return survey.refusal;
    // What the survey refuses anywhere in the archive comes before damaged data, as in an extraction.
    const ZipSurvey whole = surveyArchive(fd.get());
    if (whole.refusal.outcome != ExtractOutcome::Done) return whole.refusal;
    result.outcome = ExtractOutcome::Damaged;
    result.stoppedAt = *survey.damagedAt;
    return result;
}

}  // namespace korvana
