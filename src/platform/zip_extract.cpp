#include "platform/zip_extract.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/codepage.h"
#include "platform/game_path.h"
#include "platform/game_tree_writer.h"
#include "platform/text.h"
#include "platform/zip_reader.h"

namespace korvana {
namespace {

constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr std::size_t kReadChunk = 1 << 20;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Game paths that no entry may write, by name and, where they exist, by identity: another
// spelling or a link inside the game folder does not reach them either.
class KeptOut {
public:
    KeptOut(std::string_view root, const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            const auto resolved = resolveGamePath(root, path);
            if (!resolved) continue;
            const bool folder = !path.empty() && path.back() == '\\';
            (folder ? folderNames_ : fileNames_).push_back(resolved->relative().generic_string());
            if (const auto identity = identityOf(*resolved)) (folder ? folders_ : files_).push_back(*identity);
        }
    }

    // By name: every spelling of a kept path matches.
    bool refusesName(const FilePath& target) const {
        const std::string name = target.relative().generic_string();
        const std::string folder = target.relative().parent_path().generic_string();
        for (const std::string& kept : fileNames_)
            if (equalsIgnoringCase(name, kept)) return true;
        for (const std::string& kept : folderNames_)
            if (equalsIgnoringCase(folder, kept)) return true;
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

bool startsWithLocalHeader(const fs::path& archive) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(archive.c_str(), "rb"));
    unsigned char magic[4] = {};
    return file && std::fread(magic, 1, sizeof magic, file.get()) == sizeof magic && magic[0] == 'P' &&
           magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}

struct EntryHeader {
    std::string stored;
    bool utf8Flag = false;
};

// nameBuffer: room for the longest stored name (65,535 bytes), so one call reads the header.
std::optional<EntryHeader> currentEntry(unzFile zip, std::vector<char>& nameBuffer) {
    nameBuffer.resize(0x10000);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), nameBuffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    EntryHeader header;
    header.stored.assign(nameBuffer.data(), std::min<std::size_t>(info.size_filename, nameBuffer.size()));
    header.utf8Flag = (info.flag & kUtf8NameFlag) != 0;
    return header;
}

// The UTF-8 file name of an entry from its stored bytes; empty when no reading fits.
std::string zipEntryName(std::string_view stored, bool utf8Flag) {
    if (isValidUtf8(stored)) return std::string(stored);
    // A name flagged as UTF-8 that is not is broken; unflagged names of older tools are GBK.
    if (utf8Flag) return {};
    return gbkToUtf8Strict(stored).value_or(std::string());
}

class Extractor {
public:
    Extractor(unzFile zip, std::string_view root, const KeptOut& keptOut)
        : zip_(zip), root_(root), keptOut_(keptOut), tree_(root), buffer_(kReadChunk) {}

    // Sums the stated sizes of the central directory: an archive that cannot fit is refused
    // before anything is written.
    bool fitsOnDisk() {
        std::int64_t total = 0;
        for (int status = unzGoToFirstFile(zip_); status == UNZ_OK; status = unzGoToNextFile(zip_)) {
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
            total += static_cast<std::int64_t>(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T{1} << 50));
        }
        const auto space = freeSpace(FilePath::below(fs::path(std::string(root_)), {}));
        const std::int64_t usable = space ? std::max<std::int64_t>(*space - kFreeSpaceReserve, 0) : 0;
        if (!space || total <= usable) return true;
        result_.outcome = ExtractOutcome::TooLarge;
        result_.unpackedSize = total;
        result_.freeSpace = usable;
        return false;
    }

    const ZipExtraction& result() const { return result_; }

    ZipExtraction run() {
        for (int status = unzGoToFirstFile(zip_);; status = unzGoToNextFile(zip_)) {
            if (status == UNZ_END_OF_LIST_OF_FILE) return result_;
            const auto header = status == UNZ_OK ? currentEntry(zip_, nameBuffer_) : std::nullopt;
            if (!header) {
                damagedAt(lastName_);
                return result_;
            }
            extractEntry(*header);
            if (result_.outcome != ExtractOutcome::Done) return result_;
        }
    }

private:
    void extractEntry(const EntryHeader& header) {
        const std::string name = zipEntryName(header.stored, header.utf8Flag);
        lastName_ = name.empty() ? header.stored : name;
        if (name.empty() || !untrustedComponents(name)) return skip();
        if (name.back() == '/' || name.back() == '\\') {
            if (auto r = tree_.makeFolders(name); !r) writeFailed(name, r);
            return;
        }
        const auto target = tree_.locate(name);
        if (!target || keptOut_.refusesName(target->path) || keptOut_.refusesFolder(target->folderIdentity))
            return skip();
        writeFile(name, *target);
    }

    void writeFile(const std::string& name, const TreeTarget& target) {
        FileSlot slot;
        if (auto r = tree_.openSlot(target, slot); !r) return writeFailed(name, r);
        const SlotContent content = inspectSlot(slot);
        // A link in the file's place would be replaced, not written through; one that reaches a
        // kept file inside the game folder is refused all the same.
        const auto identity = content.type == S_IFLNK ? identityOf(target.path)
                              : content.type != 0   ? std::optional(content.identity)
                                                    : std::nullopt;
        if (keptOut_.refusesFile(identity)) return skip();
        if (unzOpenCurrentFile(zip_) != UNZ_OK) return damagedAt(name);
        FileReplacement file(std::move(slot), content);
        IoResult written = file.open();
        bool readOk = true;
        while (written) {
            const int n = unzReadCurrentFile(zip_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
            if (n < 0) readOk = false;
            if (n <= 0) break;
            written = file.write(std::string_view(buffer_.data(), static_cast<std::size_t>(n)));
        }
        // Closing checks the CRC of what was read.
        const bool checked = unzCloseCurrentFile(zip_) == UNZ_OK;
        if (!written) return writeFailed(name, written);
        if (!readOk || !checked) return damagedAt(name);
        // No fsync per file (an archive has thousands): the rename still swaps a replaced file whole.
        if (auto r = file.commit(false); !r) return writeFailed(name, r);
        tree_.placed(target);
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

    unzFile zip_;
    std::string_view root_;
    const KeptOut& keptOut_;
    GameTreeWriter tree_;
    std::vector<char> buffer_;
    std::vector<char> nameBuffer_;
    std::string lastName_;
    ZipExtraction result_;
};

}  // namespace

ZipExtraction extractZipInto(const fs::path& archive, std::string_view root, const std::vector<std::string>& keptOut) {
    ZipExtraction result;
    if (root.empty() || !folderExists(fs::path(std::string(root)))) {
        result.outcome = ExtractOutcome::WriteFailed;
        result.error = IoResult::fail(ENOENT);
        return result;
    }
    // A FIFO would hold the reader for ever.
    if (!regularFileExists(archive)) {
        result.outcome = fileExists(archive) ? ExtractOutcome::NotAFile : ExtractOutcome::NotAZip;
        return result;
    }
    if (!startsWithLocalHeader(archive)) {
        result.outcome = ExtractOutcome::NotAZip;
        return result;
    }
    const ZipHandle zip = openZipForReading(archive);
    if (!zip) {
        result.outcome = ExtractOutcome::Damaged;
        return result;
    }
    const KeptOut kept(root, keptOut);
    Extractor extractor(zip.get(), root, kept);
    if (!extractor.fitsOnDisk()) return extractor.result();
    return extractor.run();
}

ZipCheck checkZipArchive(const fs::path& archive) {
    if (!std::unique_ptr<std::FILE, FileCloser>(std::fopen(archive.c_str(), "rb"))) return ZipCheck::CannotOpen;
    const ZipHandle zip = openZipForReading(archive);
    if (!zip) return ZipCheck::NotAZip;
    for (int status = unzGoToFirstFile(zip.get());; status = unzGoToNextFile(zip.get())) {
        if (status == UNZ_END_OF_LIST_OF_FILE) return ZipCheck::Readable;
        // Opening an entry reads its local header, which a cut-off or patched file lacks.
        if (status != UNZ_OK || unzOpenCurrentFile(zip.get()) != UNZ_OK) return ZipCheck::NotAZip;
        unzCloseCurrentFile(zip.get());
    }
}

}  // namespace korvana
