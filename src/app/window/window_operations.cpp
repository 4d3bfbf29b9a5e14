/*
 * Translates the key of a window job into a command name with arguments, and from that into the
 * name of a restore point. Most keys are fixed words whose arguments come from the window state,
 * so the result depends on the moment of the call. Look and drop keys carry their arguments in the
 * key itself; look keys are joined and split here, and both sides must agree on the tab. The
 * restore point name builds on the operation, apart from the check, which is named directly.
 */
#include "app/window/window_operations.h"

#include "app/restore_point_names.h"
#include "game/catalogue.h"

namespace korvana {
namespace {

// Reads the selection at the moment of the call, so call it before the selection can move.
std::string selectedPackage(const WindowState& state) {
    return state.libraryList.cell(state.libraryList.selectedRow(), 1);
}

constexpr char kLookSeparator = '\t';
// Must stay "look" followed by kLookSeparator, as lookOperationKey writes it.
constexpr std::string_view kLookKey = "look\t";

}  // namespace

// The arguments "apply" and "red" give "look", "apply" and "red" with a tab between them. Without
// arguments the key is the bare word, which windowOperation does not recognise.
std::string lookOperationKey(const std::vector<std::string>& arguments) {
    std::string key = "look";
    for (const std::string& argument : arguments) key += kLookSeparator + argument;
    return key;
}

std::optional<WindowOperation> windowOperation(std::string_view key, const WindowState& state) {
    // Library commands on the selected package, by the key of their job.
    static constexpr std::pair<std::string_view, const char*> kLibrary[] = {
        {"library-mount", "library mount"}, {"library-unmount", "library unmount"},
        {"library-delete", "library delete"}, {"assign", "library assign"},
        {"unassign", "library unassign"},   {"picture", "library picture"},
        {"stamp", "library stamp"},
    };
    for (const auto& [job, name] : kLibrary)
        if (key == job) return WindowOperation{name, {selectedPackage(state)}};
    if (key == "mount") {
        const Category* category = currentCategoryRow(state);
        // Without a current category row the item is passed as an empty text, so there are two
        // arguments either way.
        return WindowOperation{"mount", {state.currentCategory.get(), category ? currentItemText(state, *category) : ""}};
    }
    // The prefix is five characters long with its space; the rest is the path, spaces included.
    if (key.starts_with("drop ")) return WindowOperation{"library add", {std::string(key.substr(5))}};
    if (key.starts_with(kLookKey)) {
        WindowOperation look{"look", {}};
        std::string_view rest = key.substr(kLookKey.size());
        // Each turn takes the text before a tab and drops it with the tab. From "apply", tab,
        // "red" the loop takes "apply" and removes six characters; "red" has no tab after it and
        // is added below the loop.
        for (std::size_t end; (end = rest.find(kLookSeparator)) != std::string_view::npos; rest.remove_prefix(end + 1))
            look.arguments.emplace_back(rest.substr(0, end));
        look.arguments.emplace_back(rest);
        return look;
    }
    if (key == "add") return WindowOperation{"library add", {}};
    if (key == "repair") return WindowOperation{"library repair", {}};
    if (key == "undo") return WindowOperation{"undo", {}};
    if (key == "restore") return WindowOperation{"reset", {}};
    if (key == "delete") return WindowOperation{"delete-packages", {}};
    if (key == "background") return WindowOperation{"background", {}};
    if (key == "update") return WindowOperation{"check-update", {}};
    if (key == "query") return WindowOperation{"query", {state.selectedServerCode.get(), state.roleNameEdit.get()}};
    // The three jobs share one name, and the key as argument tells them apart.
    if (key == "full" || key == "manual" || key == "patch") return WindowOperation{"download-page", {std::string(key)}};
    return std::nullopt;
}

std::string windowRestorePointName(std::string_view key, const WindowState& state) {
    // The check's job repairs only after its question; a check that repairs nothing keeps no point.
    if (key == "check") return restorePointName("check", {"--repair"});
    const auto what = windowOperation(key, state);
    // A key without an operation gives an empty name, which means no restore point.
    if (!what) return {};
    // The looks' jobs name their subcommand first, as "look apply NAME" on the command line.
    if (what->name == "look" && !what->arguments.empty())
        return restorePointName("look " + what->arguments.front(), {what->arguments.begin() + 1, what->arguments.end()});
    return restorePointName(what->name, what->arguments);
}

}  // namespace korvana
