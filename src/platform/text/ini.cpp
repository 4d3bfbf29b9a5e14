#include "platform/text/ini.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/fs/folder_lock.h"
#include "platform/text/codepage.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

using Line = IniDocument::Line;

// The folder whose lock guards a file: the game folder for a game path.
FilePath guardedFolder(const FilePath& file) {
    return file.confined() ? FilePath::below(file.anchorFolder(), {}) : file.parent();
}

std::vector<Line> decodeLines(std::string_view bytes) {
    const std::vector<std::string_view> rawLines = splitLines(bytes);
    // Line breaks are ASCII and no GBK character holds one, so a file that decodes whole decodes
    // line for line: one conversion instead of one per line. A file with a bad line is decoded
    // line by line, so that only that line stays undecoded.
    const std::optional<std::string> whole = gbkToUtf8Strict(bytes);
    std::vector<std::string_view> textLines;
    if (whole) textLines = splitLines(*whole);
    const bool decodedWhole = whole && textLines.size() == rawLines.size();
    std::vector<Line> lines;
    lines.reserve(rawLines.size());
    for (std::size_t i = 0; i < rawLines.size(); ++i) {
        const std::string_view raw = rawLines[i];
        Line line{std::string(raw), {}, false};
        if (raw.size() <= kIniLineLimit) {
            if (decodedWhole) {
                line.text = textLines[i];
                line.decoded = true;
            } else if (auto text = gbkToUtf8Strict(raw)) {
                line.text = std::move(*text);
                line.decoded = true;
            }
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
    return trimBlanks(text.substr(1, close - 1));
}

bool isComment(std::string_view text) {
    text = trimBlanks(text);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

// The key and value of a "key=value" line, trimmed.
std::optional<std::pair<std::string_view, std::string_view>> keyValue(const Line& line) {
    if (!line.decoded || isComment(line.text)) return std::nullopt;
    const size_t eq = line.text.find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::string_view text = line.text;
    return std::make_pair(trimBlanks(text.substr(0, eq)), trimBlanks(text.substr(eq + 1)));
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Cuts a UTF-8 value to at most limit bytes of its GBK form, never inside a character.
std::string capValue(std::string_view value) {
    // No character is longer in GBK than in UTF-8: a value within the limit in UTF-8 is within it.
    if (value.size() <= kIniValueLimit) return std::string(value);
    auto gbk = utf8ToGbkStrict(value);
    if (!gbk || gbk->size() <= kIniValueLimit) return std::string(value);
    size_t cut = 0;
    while (cut < kIniValueLimit) {
        const size_t width = (static_cast<unsigned char>((*gbk)[cut]) >= 0x81) ? 2 : 1;
        if (cut + width > kIniValueLimit) break;
        cut += width;
    }
    return gbkToUtf8Strict(std::string_view(*gbk).substr(0, cut)).value_or(std::string());
}

IniDocument::Index indexLines(const std::vector<Line>& lines) {
    IniDocument::Index index;
    index.keyLines.reserve(lines.size());
    // The section being read, when it is the first of its name (map nodes stay where they are).
    std::pair<const std::string, std::pair<std::size_t, std::size_t>>* section = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            const auto [at, first] = index.sections.try_emplace(asciiLowerCopy(*name), i, i);
            section = first ? &*at : nullptr;
            continue;
        }
        if (!section) continue;
        if (!trimBlanks(lines[i].raw).empty()) section->second.second = i;
        if (const auto kv = keyValue(lines[i]))
            index.keyLines.try_emplace(IniDocument::indexKey(section->first, kv->first), i);
    }
    return index;
}

// Which lines hold a key of erased, in the first section of its name (the one a reader reads).
std::vector<bool> erasedLines(const std::vector<Line>& lines, const std::unordered_set<std::string>& erased) {
    std::vector<bool> out(lines.size(), false);
    if (erased.empty()) return out;
    std::unordered_set<std::string> seen;
    std::optional<std::string> section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            std::string lower = asciiLowerCopy(*name);
            section = seen.insert(lower).second ? std::optional(std::move(lower)) : std::nullopt;
            continue;
        }
        if (!section) continue;
        if (const auto kv = keyValue(lines[i])) out[i] = erased.count(IniDocument::indexKey(*section, kv->first)) > 0;
    }
    return out;
}

}  // namespace

std::string IniDocument::indexKey(std::string_view section, std::string_view key) {
    std::string joined = asciiLowerCopy(section);
    joined += '\0';
    joined += asciiLowerCopy(key);
    return joined;
}

IniDocument IniDocument::read(const FilePath& file, IoResult* result) {
    // Written by rename, the file is read whole, old or new: no lock needed.
    const auto bytes = readFile(file, result);
    return bytes ? parse(*bytes) : IniDocument();
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument document;
    document.lines_ = decodeLines(bytes);
    document.index_ = indexLines(document.lines_);
    return document;
}

std::string IniDocument::get(std::string_view section, std::string_view key) const {
    const auto found = index_.keyLines.find(indexKey(section, key));
    if (found == index_.keyLines.end()) return {};
    return capValue(unquote(keyValue(lines_[found->second])->second));
}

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
        auto gbkLine = utf8ToGbkStrict(entry.erase ? entry.key : entry.key + "=" + entry.value);
        auto gbkHeader = utf8ToGbkStrict("[" + entry.section + "]");
        if (!gbkLine || !gbkHeader) return IoResult::fail(EILSEQ);
        if (entry.key.empty() || entry.section.empty() || entry.key.find_first_of(breaks) != std::string::npos ||
            entry.value.find_first_of(breaks) != std::string::npos ||
            entry.section.find_first_of(breaks) != std::string::npos)
            return IoResult::fail(EINVAL);
        encoded.push_back({&entry, std::move(*gbkLine), std::move(*gbkHeader)});
    }

    const FolderLock lock(guardedFolder(file));
    if (auto r = lock.status(); !r) return r;
    IoResult readResult;
    auto bytes = readFile(file, &readResult);
    if (!bytes) {
        if (readResult.error != ENOENT) return readResult;
        // Nothing to delete from a file that is not there.
        if (std::all_of(entries.begin(), entries.end(), [](const IniEntry& e) { return e.erase; })) return {};
        bytes.emplace();
    }
    const std::string eol = (bytes->empty() || bytes->find("\r\n") != std::string::npos) ? "\r\n" : "\n";
    auto lines = decodeLines(*bytes);
    IniDocument::Index index = indexLines(lines);
    // New lines go after a line of the file (the last of their section), or into sections that
    // are new at the end; keys written earlier in this call are found again where they went.
    std::vector<Line> added;
    std::unordered_map<std::size_t, std::vector<std::size_t>> addedAfter;  // file line → added lines
    std::vector<std::vector<std::size_t>> newSections;                     // header first
    std::unordered_map<std::string, std::size_t> newSectionOf;             // name → newSections slot
    std::unordered_map<std::string, std::size_t> addedKeys;                // index key → added line
    std::unordered_set<std::string> erasedKeys;
    std::vector<bool> addedErased;
    for (const Encoded& edit : encoded) {
        const IniEntry& entry = *edit.entry;
        const std::string key = IniDocument::indexKey(entry.section, entry.key);
        if (entry.erase) {
            if (const auto found = addedKeys.find(key); found != addedKeys.end()) {
                addedErased[found->second] = true;
                addedKeys.erase(found);
            }
            erasedKeys.insert(key);
            continue;
        }
        // Written after it was erased: the file's first line of it takes the value.
        erasedKeys.erase(key);
        Line newLine{edit.line, entry.key + "=" + entry.value, true};
        if (const auto found = index.keyLines.find(key); found != index.keyLines.end()) {
            lines[found->second] = std::move(newLine);
            continue;
        }
        if (const auto found = addedKeys.find(key); found != addedKeys.end()) {
            added[found->second] = std::move(newLine);
            continue;
        }
        const std::size_t keyLine = added.size();
        addedKeys.emplace(key, keyLine);
        added.push_back(std::move(newLine));
        addedErased.push_back(false);
        const std::string section = asciiLowerCopy(entry.section);
        if (const auto found = index.sections.find(section); found != index.sections.end()) {
            addedAfter[found->second.second].push_back(keyLine);
            continue;
        }
        const auto [slot, fresh] = newSectionOf.try_emplace(section, newSections.size());
        if (fresh) {
            added.push_back(Line{edit.header, "[" + entry.section + "]", true});
            addedErased.push_back(false);
            newSections.push_back({added.size() - 1});
        }
        newSections[slot->second].push_back(keyLine);
    }
    const std::vector<bool> erased = erasedLines(lines, erasedKeys);
    std::string out;
    const auto emitAdded = [&](std::size_t at) {
        if (addedErased[at]) return;
        out += added[at].raw;
        out += eol;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!erased[i]) {
            out += lines[i].raw;
            out += eol;
        }
        if (const auto found = addedAfter.find(i); found != addedAfter.end())
            for (const std::size_t at : found->second) emitAdded(at);
    }
    for (const auto& section : newSections)
        for (const std::size_t at : section) emitAdded(at);
    return writeFileAtomic(file, out);
}

}  // namespace korvana
