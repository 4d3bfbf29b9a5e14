/*
 * Reads and edits INI files as a list of lines, each held both as its raw bytes and, where they
 * decode, as UTF-8 text. Lookups match on the decoded text, while a write puts out the raw bytes,
 * so a line that cannot be decoded passes through an edit unchanged. iniWriteAll encodes and
 * checks its entries before touching the file, then reads, edits the list in memory and replaces
 * the file once, so a bad entry leaves the file as it was.
 */
#include "platform/ini.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/codepage.h"
#include "platform/folder_lock.h"
#include "platform/text.h"

namespace korvana {
namespace {

using Line = IniDocument::Line;

// The folder whose lock guards a file: the game folder for a game path.
std::filesystem::path guardedFolder(const FilePath& file) {
    return file.confined() ? file.anchor() : file.parent().full();
}

// Keeps undecodable lines in the list too, as iniWriteAll writes the whole list back. Their
// decoded flag stays false, which makes sectionName and keyValue pass over them.
std::vector<Line> decodeLines(std::string_view bytes) {
    std::vector<Line> lines;
    for (const std::string_view raw : splitLines(bytes)) {
        Line line{std::string(raw), {}, false};
        // An overlong line is kept as raw bytes but never matches as a header or a key.
        if (raw.size() > kIniLineLimit) {
            lines.push_back(std::move(line));
            continue;
        }
        if (auto text = gbkToUtf8Strict(raw)) {
            line.text = std::move(*text);
            line.decoded = true;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The section a line opens, if it is a section header.
std::optional<std::string_view> sectionName(const Line& line) {
    if (!line.decoded) return std::nullopt;
    std::string_view text = trimBlanks(line.text);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Whatever follows the bracket is ignored and blanks inside it are dropped: "[ Main ] x" opens
    // "Main".
    return trimBlanks(text.substr(1, close - 1));
}

bool isComment(std::string_view text) {
    text = trimBlanks(text);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

// The key and value of a "key=value" line, trimmed.
std::optional<std::pair<std::string_view, std::string_view>> keyValue(const Line& line) {
    if (!line.decoded || isComment(line.text)) return std::nullopt;
    // Only the first '=' splits, so "a = b=c" gives "a" and "b=c". Both views point into line.text
    // and are valid only while the line is unchanged.
    const size_t eq = line.text.find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::string_view text = line.text;
    return std::make_pair(trimBlanks(text.substr(0, eq)), trimBlanks(text.substr(eq + 1)));
}

std::string_view unquote(std::string_view value) {
    // The size check keeps a lone quote, which is its own first and last character, from counting
    // as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Cuts a UTF-8 value to at most limit bytes of its GBK form, never inside a character.
std::string capValue(std::string_view value) {
    auto gbk = utf8ToGbkStrict(value);
    if (!gbk || gbk->size() <= kIniValueLimit) return std::string(value);
    size_t cut = 0;
    while (cut < kIniValueLimit) {
        // A byte from 0x81 up starts a two-byte character. With 5120 such characters (10240 bytes)
        // the cut stops at 10238, as one more would pass 10239.
        const size_t width = (static_cast<unsigned char>((*gbk)[cut]) >= 0x81) ? 2 : 1;
        if (cut + width > kIniValueLimit) break;
        cut += width;
    }
    return gbkToUtf8Strict(std::string_view(*gbk).substr(0, cut)).value_or(std::string());
}

// Indices into the list as it stood when locate ran; inserting a line makes later ones stale.
struct Located {
    std::optional<size_t> header;   // the section's header line
    std::optional<size_t> keyLine;  // the key's line inside the section
    size_t lastInSection = 0;       // last non-blank line of the section (header when empty)
};

Located locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Located found;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i])) {
            if (found.header) break;  // the first matching section is the one used
            inside = equalsIgnoringCase(*name, section);
            if (inside) {
                found.header = i;
                found.lastInSection = i;
            }
            continue;
        }
        if (!inside) continue;
        // Tests the raw bytes, so comments and undecodable lines count as content of the section.
        if (!trimBlanks(lines[i].raw).empty()) found.lastInSection = i;
        // Of duplicate keys the first is used, for reading and writing alike.
        if (auto kv = keyValue(lines[i]); kv && !found.keyLine && equalsIgnoringCase(kv->first, key))
            found.keyLine = i;
    }
    return found;
}

}  // namespace

// A failed read leaves the document without lines, so get returns the empty text for whatever it
// is asked.
IniDocument IniDocument::read(const FilePath& file, IoResult* result) {
    IniDocument document;
    // Written by rename, the file is read whole, old or new: no lock needed.
    if (auto bytes = readFile(file, result)) document.lines_ = decodeLines(*bytes);
    return document;
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument document;
    document.lines_ = decodeLines(bytes);
    return document;
}

std::string IniDocument::get(std::string_view section, std::string_view key) const {
    const Located found = locate(lines_, section, key);
    if (!found.keyLine) return {};
    // No check is needed before the dereference: locate sets keyLine only where keyValue succeeded
    // on the same line.
    return capValue(unquote(keyValue(lines_[*found.keyLine])->second));
}

// Reads and decodes the whole file for one key; a caller wanting several can read one IniDocument
// and ask it repeatedly.
std::string iniRead(const FilePath& file, std::string_view section, std::string_view key) {
    return IniDocument::read(file).get(section, key);
}

IoResult iniWrite(const FilePath& file, std::string_view section, std::string_view key,
                  std::string_view value) {
    const IniEntry entry{std::string(section), std::string(key), std::string(value)};
    return iniWriteAll(file, std::span(&entry, 1));
}

IoResult iniWriteAll(const FilePath& file, std::span<const IniEntry> entries) {
    if (file.empty()) return IoResult::fail(EINVAL);
    struct Encoded {
        const IniEntry* entry;
        std::string line;
        std::string header;
    };
    std::vector<Encoded> encoded;
    // A line break would split the line and corrupt the file.
    const std::string_view breaks = "\r\n";
    for (const IniEntry& entry : entries) {
        auto gbkLine = utf8ToGbkStrict(entry.key + "=" + entry.value);
        auto gbkHeader = utf8ToGbkStrict("[" + entry.section + "]");
        if (!gbkLine || !gbkHeader) return IoResult::fail(EILSEQ);
        if (entry.key.empty() || entry.section.empty() || entry.key.find_first_of(breaks) != std::string::npos ||
            entry.value.find_first_of(breaks) != std::string::npos ||
            entry.section.find_first_of(breaks) != std::string::npos)
            return IoResult::fail(EINVAL);
        encoded.push_back({&entry, std::move(*gbkLine), std::move(*gbkHeader)});
    }

    // Held from the read to the replacement: two writers starting from the same old contents would
    // otherwise lose one another's changes.
    const FolderLock lock(guardedFolder(file));
    IoResult readResult;
    auto bytes = readFile(file, &readResult);
    if (!bytes) {
        // Only a missing file counts as empty. Going on after another error would replace existing
        // contents with the new entries alone.
        if (readResult.error != ENOENT) return readResult;
        bytes.emplace();
    }
    // One CRLF anywhere selects CRLF for all lines written; so does a new or empty file.
    const std::string eol = (bytes->empty() || bytes->find("\r\n") != std::string::npos) ? "\r\n" : "\n";
    auto lines = decodeLines(*bytes);
    for (const Encoded& edit : encoded) {
        // Located afresh for each edit, as earlier ones may have added lines or the section
        // itself.
        const Located found = locate(lines, edit.entry->section, edit.entry->key);
        // Decoded, so that later edits of the same call find this line.
        const Line newLine{edit.line, edit.entry->key + "=" + edit.entry->value, true};
        if (found.keyLine) {
            // Replaces the whole line, so the old spacing, quotes and letter case of the key go
            // too.
            lines[*found.keyLine] = newLine;
        } else if (found.header) {
            // Goes before the blank lines that end a section: for "[A]", "x=1", "", "[B]" the new
            // line takes index 2.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found.lastInSection + 1), newLine);
        } else {
            lines.push_back(Line{edit.header, "[" + edit.entry->section + "]", true});
            lines.push_back(newLine);
        }
    }
    std::string out;
    // The last line gets a line ending even if it had none.
    for (const Line& line : lines) out += line.raw + eol;
    return writeFileAtomic(file, out);
}

}  // namespace korvana
