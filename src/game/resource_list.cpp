#include "game/resource_list.h"

#include <cerrno>

#include "game/game_root.h"
#include "platform/fs/folder_lock.h"
#include "platform/text/text.h"

namespace korvana {

std::string removeEntryLines(std::string_view text, std::string_view entry) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        std::string_view lineBreak;
        if (!line.empty() && line.back() == '\r' && !last) {
            line.remove_suffix(1);
            lineBreak = "\r";
        }
        if (!equalsIgnoringCase(line, entry)) out.append(line);
        out.append(lineBreak);
        if (last) break;
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

std::string squeezeBlankLineText(std::string_view text) {
    std::string out(text);
    while (out.find("\r\n\r\n") != std::string::npos) out = replaceAll(out, "\r\n\r\n", "\r\n");
    return out;
}

IoResult loadResourceList(WindowState& state) {
    const auto path = gameFile(state, kResourceListPath);
    if (!path) {
        state.ClientZips配置.set({});
        return IoResult::fail(ENOENT);
    }
    IoResult result;
    auto bytes = readFile(*path, &result);
    state.ClientZips配置.set(bytes ? std::move(*bytes) : std::string());
    if (!bytes && result.error != ENOENT) return result;
    return {};
}

IoResult saveResourceList(WindowState& state) {
    const auto path = gameFile(state, kResourceListPath);
    if (!path) return IoResult::fail(ENOENT);
    return writeFileAtomic(*path, state.ClientZips配置.get());
}

void removeResourceEntry(WindowState& state, std::string_view entry) {
    state.ClientZips配置.set(removeEntryLines(state.ClientZips配置.get(), entry));
}

void squeezeBlankLines(WindowState& state) {
    state.ClientZips配置.set(squeezeBlankLineText(state.ClientZips配置.get()));
}

IoResult rebuildResourceList(WindowState& state) {
    const FolderLock lock(gameRoot(state));
    if (auto r = loadResourceList(state); !r) return r;
    for (const char* entry : kBuiltInEntries) removeResourceEntry(state, entry);
    std::string text = state.ClientZips配置.get();
    for (const auto& [name, field] : state.categoryEntries()) text += "\r\n" + field->get();
    state.ClientZips配置.set(std::move(text));
    squeezeBlankLines(state);
    return saveResourceList(state);
}

IoResult addResourceEntry(WindowState& state, std::string_view entry) {
    const FolderLock lock(gameRoot(state));
    if (auto r = loadResourceList(state); !r) return r;
    removeResourceEntry(state, entry);
    state.ClientZips配置.set(state.ClientZips配置.get() + "\r\n" + std::string(entry));
    squeezeBlankLines(state);
    return saveResourceList(state);
}

IoResult dropResourceEntry(WindowState& state, std::string_view entry) {
    const FolderLock lock(gameRoot(state));
    if (auto r = loadResourceList(state); !r) return r;
    removeResourceEntry(state, entry);
    squeezeBlankLines(state);
    return saveResourceList(state);
}

}  // namespace korvana
