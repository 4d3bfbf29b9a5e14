/*
 * Maps the lower-cased list entry of each library package to its name by walking the index's order
 * section once; the returned function consults only that map, so later index changes do not reach
 * it.
 */
#include "library/package_names.h"

#include <memory>
#include <unordered_map>

#include "library/library_index.h"
#include "platform/text/text.h"

namespace korvana {

PackageNamer libraryPackageNamer(const WindowState& state, const GameOperation& game) {
    auto names = std::make_shared<std::unordered_map<std::string, std::string>>();
    const LibraryIndex index(state, game);
    const int count = index.entryCount();
    for (int i = 1; i <= count; ++i) {
        const std::string name = index.readIndex(kOrderSection, std::to_string(i));
        // When two packages share a stored name, emplace keeps the earlier one in order.
        if (const std::string stored = index.readIndex(kStoredNameSection, name); !stored.empty())
            names->emplace(asciiLowerCopy(kProgramEntryPrefix + stored), name);
    }
    return [names](std::string_view entry) {
        const auto found = names->find(asciiLowerCopy(entry));
        return found == names->end() ? std::string() : found->second;
    };
}

}  // namespace korvana
