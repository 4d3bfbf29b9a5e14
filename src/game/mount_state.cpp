/*
 * Translates between into.ini, which marks a mounted category with "1", and the window's category
 * fields, which hold the entry text of a mounted category or nothing. Reading takes a
 * GameOperation and treats a missing folder as an empty file, while writing takes a FileWork and
 * fails with ENOENT.
 */
#include "game/mount_state.h"

#include <cerrno>

#include "platform/text/ini.h"

namespace korvana {

std::string categoryEntryText(std::string_view categoryKey) {
    static const std::pair<const char*, const char*> entries[] = {
        {"界面UI", "Korvana\\kvui.zip"},   {"载入边框", "Korvana\\zrbk.zip"},
        {"大龙皮肤", "Korvana\\dlpf.zip"}, {"技能边框", "Korvana\\jnbk.zip"},
        {"载入背景", "Korvana\\bg.zip"},   {"守卫皮肤", "Korvana\\swpf.zip"},
    };
    // "载入背景" gives "Korvana\bg.zip"; an unknown key gives the empty text, which in a field means
    // not mounted.
    for (const auto& [key, entry] : entries)
        if (categoryKey == key) return entry;
    return {};
}

std::string readMountStateKey(const GameOperation& game, std::string_view section, std::string_view key) {
    return readMountStateFile(game).get(section, key);
}

IniDocument readMountStateFile(const GameOperation& game) {
    const auto path = game.file(kMountStatePath);
    return path ? IniDocument::read(*path) : IniDocument();
}

IoResult writeMountStateKey(const FileWork& work, std::string_view section, std::string_view key,
                            std::string_view value) {
    const auto path = work.file(kMountStatePath);
    if (!path) return IoResult::fail(ENOENT);
    return iniWrite(*path, section, key, value);
}

IoResult writeMountState(const FileWork& work, std::string_view key, std::string_view value, std::string_view item) {
    const auto path = work.file(kMountStatePath);
    if (!path) return IoResult::fail(ENOENT);
    // Any value other than "1" clears the recorded item, so a restored category keeps no old name.
    const std::string mounted = value == "1" ? std::string(item) : std::string();
    const IniEntry entries[] = {{kMountSection, std::string(key), std::string(value)},
                                {kMountedItemSection, std::string(key), mounted}};
    return iniWriteAll(*path, entries);
}

std::string mountedItemOf(const IniDocument& mountState, std::string_view categoryKey) {
    // The flag decides first: an item name standing beside "0" is ignored.
    if (mountState.get(kMountSection, categoryKey) != "1") return {};
    return mountState.get(kMountedItemSection, categoryKey);
}

void loadMountState(WindowState& state, const GameOperation& game, bool readFile) {
    const auto path = game.file(kMountStatePath);
    // Without a folder this keeps its default and the empty document clears the fields; a file
    // missing with ENOENT does the same.
    IoResult result;
    const IniDocument document = readFile && path ? IniDocument::read(*path, &result) : IniDocument();
    // A file that is there but cannot be read says nothing: the fields keep what they hold.
    if (readFile && !result && result.error != ENOENT) return;
    for (const auto& [key, field] : state.categoryEntries()) {
        if (readFile) field->set(document.get(kMountSection, key));
        // Meant for one pass at start. "1" becomes the entry text, but a field that already holds
        // entry text is not "1", so a second call without readFile would empty it.
        field->set(field->get() == "1" ? categoryEntryText(key) : std::string());
    }
}

}  // namespace korvana
