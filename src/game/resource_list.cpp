/*
 * Edits the resource list as raw bytes in the working text ClientZips配置. The text functions at the
 * top are pure, and the state functions wrap them. Rebuild, add and drop each load the file
 * afresh, blank out old lines, append where needed, squeeze the gaps and save. A failed load ends
 * the edit before anything is written.
 */
#include "game/resource_list.h"

#include <algorithm>
#include <cerrno>

#include "platform/text/text.h"

namespace korvana {

// Text that ends in a line feed yields one more empty line, so drop must accept an empty view.
// Dropping "a" from "a\r\nb" leaves "\r\nb"; closing that gap is left to the squeeze.
std::string removeLinesWhere(std::string_view text, const std::function<bool(std::string_view)>& drop) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        std::string_view lineBreak;
        // A carriage return at the very end of the text has no line feed after it, so it counts as
        // part of the line and takes part in the comparison.
        if (!line.empty() && line.back() == '\r' && !last) {
            line.remove_suffix(1);
            lineBreak = "\r";
        }
        if (!drop(line)) out.append(line);
        out.append(lineBreak);
        if (last) break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

std::string removeEntryLines(std::string_view text, std::string_view entry) {
    return removeLinesWhere(text, [entry](std::string_view line) { return equalsIgnoringCase(line, entry); });
}

// One pass: a run of CR LF pairs keeps its first pair, which is what replacing pairs of pairs
// until none is left comes to.
std::string squeezeBlankLineText(std::string_view text) {
    // "a\r\n\r\n\r\nb" becomes "a\r\nb". A leading or trailing run also keeps one pair, and bare
    // line feeds are never collapsed.
    std::string out;
    out.reserve(text.size());
    bool afterPair = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "\r\n") == 0) {
            if (!afterPair) out.append("\r\n");
            afterPair = true;
            i += 2;
            continue;
        }
        // Up to the next carriage return in one append.
        const std::size_t next = std::min(text.find('\r', i + 1), text.size());
        out.append(text.substr(i, next - i));
        afterPair = false;
        i = next;
    }
    return out;
}

IoResult loadResourceList(WindowState& state, const GameOperation& game) {
    const auto path = game.file(kResourceListPath);
    if (!path) {
        state.ClientZips配置.set({});
        return IoResult::fail(ENOENT);
    }
    IoResult result;
    auto bytes = readFile(*path, &result);
    // A failed read empties the working text too, so callers must stop on the error returned
    // below, or a save would overwrite the list with nothing.
    state.ClientZips配置.set(bytes ? std::move(*bytes) : std::string());
    if (!bytes && result.error != ENOENT) return result;
    return {};
}

IoResult saveResourceList(WindowState& state, const FileWork& work) {
    if (auto r = work.status(); !r) return r;
    const auto path = work.file(kResourceListPath);
    if (!path) return IoResult::fail(ENOENT);
    return writeFileAtomic(*path, state.ClientZips配置.get());
}

void removeResourceEntry(WindowState& state, std::string_view entry) {
    state.ClientZips配置.set(removeEntryLines(state.ClientZips配置.get(), entry));
}

void squeezeBlankLines(WindowState& state) {
    state.ClientZips配置.set(squeezeBlankLineText(state.ClientZips配置.get()));
}

IoResult rebuildResourceList(WindowState& state, const FileWork& work) {
    if (auto r = loadResourceList(state, work.game()); !r) return r;
    for (const char* entry : kBuiltInEntries) removeResourceEntry(state, entry);
    std::string text = state.ClientZips配置.get();
    // An empty category field adds only a line break, which the squeeze folds away.
    for (const auto& [name, field] : state.categoryEntries()) text += "\r\n" + field->get();
    state.ClientZips配置.set(std::move(text));
    squeezeBlankLines(state);
    return saveResourceList(state, work);
}

IoResult addResourceEntry(WindowState& state, const FileWork& work, std::string_view entry) {
    if (auto r = loadResourceList(state, work.game()); !r) return r;
    removeResourceEntry(state, entry);
    // Adding "x" to "A\r\nX\r\nB" gives "A\r\nB\r\nx": an entry already listed moves to the end in
    // its new spelling.
    state.ClientZips配置.set(state.ClientZips配置.get() + "\r\n" + std::string(entry));
    squeezeBlankLines(state);
    return saveResourceList(state, work);
}

IoResult dropResourceEntry(WindowState& state, const FileWork& work, std::string_view entry) {
    if (auto r = loadResourceList(state, work.game()); !r) return r;
    removeResourceEntry(state, entry);
    squeezeBlankLines(state);
    return saveResourceList(state, work);
}

}  // namespace korvana
