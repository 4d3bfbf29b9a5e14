#include "platform/zip_extract.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/codepage.h"
#include "platform/game_path.h"
#include "platform/text.h"

namespace korvana {
namespace {

constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr std::size_t kReadChunk = 1 << 20;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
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

std::optional<EntryHeader> currentEntry(unzFile zip) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
    EntryHeader header;
    header.stored.resize(info.size_filename);
    if (unzGetCurrentFileInfo64(zip, &info, header.stored.data(), header.stored.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return std::nullopt;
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
    Extractor(unzFile zip, std::string_view root) : zip_(zip), root_(root), buffer_(kReadChunk) {}

    ZipExtraction run() {
        for (int status = unzGoToFirstFile(zip_);; status = unzGoToNextFile(zip_)) {
            if (status == UNZ_END_OF_LIST_OF_FILE) return result_;
            const auto header = status == UNZ_OK ? currentEntry(zip_) : std::nullopt;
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
        const auto target = name.empty() ? std::nullopt : resolveUntrustedGamePath(root_, name);
        if (!target) {
            result_.skipped.push_back(lastName_);
            return;
        }
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        if (isFolder) {
            if (auto r = makeFolders(*target); !r) writeFailed(name, r);
            return;
        }
        if (auto r = makeFolders(target->parent_path()); !r) return writeFailed(name, r);
        writeFile(name, *target);
    }

    void writeFile(const std::string& name, const fs::path& target) {
        if (unzOpenCurrentFile(zip_) != UNZ_OK) return damagedAt(name);
        FileReplacement file(target);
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
        ++result_.filesWritten;
    }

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
    std::vector<char> buffer_;
    std::string lastName_;
    ZipExtraction result_;
};

}  // namespace

ZipExtraction extractZipInto(const fs::path& archive, std::string_view root) {
    ZipExtraction result;
    if (root.empty() || !folderExists(fs::path(std::string(root)))) {
        result.outcome = ExtractOutcome::WriteFailed;
        result.error = IoResult::fail(ENOENT);
        return result;
    }
    if (!startsWithLocalHeader(archive)) {
        result.outcome = ExtractOutcome::NotAZip;
        return result;
    }
    ZipHandle zip(unzOpen64(archive.c_str()));
    if (!zip) {
        result.outcome = ExtractOutcome::Damaged;
        return result;
    }
    return Extractor(zip.get(), root).run();
}

ZipCheck checkZipArchive(const fs::path& archive) {
    if (!std::unique_ptr<std::FILE, FileCloser>(std::fopen(archive.c_str(), "rb"))) return ZipCheck::CannotOpen;
    ZipHandle zip(unzOpen64(archive.c_str()));
    if (!zip) return ZipCheck::NotAZip;
    for (int status = unzGoToFirstFile(zip.get());; status = unzGoToNextFile(zip.get())) {
        if (status == UNZ_END_OF_LIST_OF_FILE) return ZipCheck::Readable;
        // Opening an entry reads its local header, which a cut-off or patched file lacks.
        if (status != UNZ_OK || unzOpenCurrentFile(zip.get()) != UNZ_OK) return ZipCheck::NotAZip;
        unzCloseCurrentFile(zip.get());
    }
}

}  // namespace korvana
