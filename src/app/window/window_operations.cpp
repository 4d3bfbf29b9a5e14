#include "app/window/window_operations.h"

#include "app/restore_point_names.h"
#include "game/catalogue.h"

namespace korvana {
namespace {

std::string selectedPackage(const WindowState& state) {
    return state.libraryList.cell(state.libraryList.selectedRow(), 1);
}

}  // namespace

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
        return WindowOperation{"mount", {state.currentCategory.get(), category ? currentItemText(state, *category) : ""}};
    }
    if (key.starts_with("drop ")) return WindowOperation{"library add", {std::string(key.substr(5))}};
    if (key == "add") return WindowOperation{"library add", {}};
    if (key == "repair") return WindowOperation{"library repair", {}};
    if (key == "undo") return WindowOperation{"undo", {}};
    if (key == "restore") return WindowOperation{"reset", {}};
    if (key == "delete") return WindowOperation{"delete-packages", {}};
    if (key == "background") return WindowOperation{"background", {}};
    if (key == "update") return WindowOperation{"check-update", {}};
    if (key == "query") return WindowOperation{"query", {state.selectedServerCode.get(), state.roleNameEdit.get()}};
    if (key == "full" || key == "manual" || key == "patch") return WindowOperation{"download-page", {std::string(key)}};
    return std::nullopt;
}

std::string windowRestorePointName(std::string_view key, const WindowState& state) {
    // The check's job repairs only after its question; a check that repairs nothing keeps no point.
    if (key == "check") return restorePointName("check", {"--repair"});
    const auto what = windowOperation(key, state);
    return what ? restorePointName(what->name, what->arguments) : std::string();
}

}  // namespace korvana
