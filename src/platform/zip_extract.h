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

#include "platform/files.h"

namespace korvana {

enum class ExtractOutcome {
    Done,
    NotAZip,      // the file does not start with a ZIP local header: nothing was written
    NotAFile,     // the package is a folder, FIFO or device: it was not opened
    TooLarge,     // the unpacked size does not fit on the disk: nothing was written
    Damaged,      // the archive could not be read to its end, or an entry outgrew its stated size
    WriteFailed,  // a folder or file could not be written
};

struct ZipExtraction {
    ExtractOutcome outcome = ExtractOutcome::Done;
    std::string stoppedAt;             // the entry (as a UTF-8 path) where a failure stopped it
    IoResult error;                    // the cause of WriteFailed
    std::vector<std::string> skipped;  // entries refused: absolute, leaving the folder, unreadable
                                       // name, or a file kept out
    std::size_t filesWritten = 0;
    std::int64_t unpackedSize = 0;     // TooLarge: what the archive would take
    std::int64_t freeSpace = 0;        // TooLarge: what the disk has, less the reserve
};

// root is the game folder's text; an empty root writes nothing. keptOut: game paths
// ("\Game\ClientZips.txt") that no entry may write, and folders ("\Game\Korvana\") whose
// files none may; such entries are skipped.
ZipExtraction extractZipInto(const std::filesystem::path& archive, std::string_view root,
                             const std::vector<std::string>& keptOut = {});

enum class ZipCheck {
    Readable,    // a ZIP archive whose directory and every entry's header can be read
    NotAZip,     // not a ZIP archive, one that is cut short or damaged, or one without entries
    CannotOpen,  // the file itself cannot be opened (missing, no permission)
};

// Checks an archive by content, whatever its name; entries are not unpacked.
ZipCheck checkZipArchive(const std::filesystem::path& archive);

}  // namespace korvana
