#pragma once
// Unpacks a ZIP archive into a game folder. Entry names are decided per entry (the UTF-8 flag,
// else valid UTF-8, else GBK), backslashes separate folders, and every path is matched against
// the existing names without regard to letter case, like every game path. Each file is written
// beside its target and renamed into place, so a replaced file is old or new, never half.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/files.h"

namespace korvana {

enum class ExtractOutcome {
    Done,
    NotAZip,      // not a ZIP archive, or one without entries: nothing was written
    NotAFile,     // the package is a folder, FIFO or device: it was not opened
    CannotOpen,   // the package file cannot be opened (missing, no permission)
    Encrypted,    // an entry is encrypted: nothing was written
    Unsupported,  // an entry is packed with a method that cannot be unpacked: nothing was written
    HoldsLink,    // an entry is a symbolic link (packages are art): nothing was written
    NameClash,    // one name is both a file and a folder: nothing was written
    TooLarge,     // the unpacked size does not fit on the disk: nothing was written
    TooManyFiles, // the entries outnumber the files the file system can still make: nothing written
    Damaged,      // an entry does not unpack, or fails its CRC-32 or stated size
    WriteFailed,  // a folder or file could not be written
    Interrupted,  // the program was told to stop (Ctrl+C): what it made was taken back
};

struct ZipExtraction {
    ExtractOutcome outcome = ExtractOutcome::Done;
    std::string stoppedAt;             // the entry (as a UTF-8 path) where a failure stopped it,
                                       // or the link or clashing name that was refused
    std::string method;                // Unsupported: the compression method's name
    IoResult error;                    // the cause of WriteFailed
    std::vector<std::string> skipped;  // entries refused: absolute, leaving the folder, unreadable
                                       // name, or a file kept out
    std::size_t filesWritten = 0;      // files placed, unchanged ones included
    std::size_t filesUnchanged = 0;    // of those, files that already held the entry's bytes
    std::size_t filesRemoved = 0;      // a failure: files made where none stood, taken back
    std::int64_t unpackedSize = 0;     // TooLarge: what the archive would take
    std::int64_t freeSpace = 0;        // TooLarge: what the disk has, less the reserve
    std::int64_t entryCount = 0;       // TooManyFiles: the archive's entries
    std::int64_t freeFileSlots = 0;    // TooManyFiles: what the file system can still make
};

// gameFolder: an empty path writes nothing. keptOut: game paths
// ("\Game\ClientZips.txt") that no entry may write, and folders ("\Game\Korvana\") below
// which none may; such entries are skipped. Every entry is looked at before the first write:
// encrypted entries, unknown methods, links, a name both file and folder and archives too large
// for the disk change nothing.
// A file that already holds an entry's bytes is left as it is. A failure midway takes back the
// files and folders the extraction made; files it replaced keep their new bytes.
ZipExtraction extractZipInto(const std::filesystem::path& archive, const FilePath& gameFolder,
                             const std::vector<std::string>& keptOut = {});

// Reads the whole archive as an extraction would, every entry unpacked and checked, and writes
// nothing: Done when it can be unpacked, else the outcome an extraction would end with.
ZipExtraction checkZipArchive(const std::filesystem::path& archive);

}  // namespace korvana
