/*
 * Builds archives by writing a Python script to a scratch folder and running it with python3, and
 * reads folders back into a map for comparison. Names, data and prefix all pass through
 * bytesLiteral, so the entries cannot break the script's syntax. The scratch folder goes away when
 * pythonZip returns, which leaves only the archive.
 */
#include "support/python_zip.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace korvana::test {
namespace {

// Python's bytes literal of any text, so that no name or data needs quoting rules.
std::string bytesLiteral(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out = "b'";
    // c is unsigned so that c >> 4 stays within 0 to 15 for bytes above 127: byte 0xE8 becomes
    // \xe8.
    for (const unsigned char c : text) out += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    return out + "'";
}

}  // namespace

void pythonZip(const std::filesystem::path& zip, const std::vector<std::pair<std::string, std::string>>& entries,
               const std::string& prefix) {
    std::filesystem::create_directories(zip.parent_path());
    const TempDir scratch;
    std::string script = "import zipfile, io\nbuffer = io.BytesIO()\n"
                         "with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as z:\n";
    for (const auto& [name, data] : entries) {
        script += "    info = zipfile.ZipInfo(" + bytesLiteral(name) + ".decode('utf-8', 'surrogateescape'))\n";
        script += "    info.compress_type = zipfile.ZIP_DEFLATED\n";
        script += "    z.writestr(info, " + bytesLiteral(data) + ")\n";
    }
    // Python rejects a with block that has no body, so an archive without entries needs this
    // statement.
    if (entries.empty()) script += "    pass\n";
    // The archive is finished in memory before the prefix goes in front, so its internal offsets
    // count from the archive's own start and not from the start of the file.
    script += "open(" + bytesLiteral(zip.string()) + ".decode(), 'wb').write(" + bytesLiteral(prefix) +
              " + buffer.getvalue())\n";
    writeBytes(scratch / "make.py", script);
    // A failure prints the script, but the assertion returns only from this function, not from the
    // calling test.
    ASSERT_EQ(std::system(("python3 '" + (scratch / "make.py").string() + "'").c_str()), 0) << script;
}

std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).string();
        // The marker gives folders an entry of their own, so an empty folder is compared too.
        files[relative] = entry.is_directory() ? std::string("<folder>") : readBytes(entry.path());
    }
    return files;
}

}  // namespace korvana::test
