#include "demo/demo_library.h"

#include <filesystem>
#include <optional>

#include "demo/demo_pictures.h"
#include "library/adding.h"
#include "library/assigning.h"
#include "library/library_index.h"
#include "library/library_services.h"
#include "library/mounting.h"
#include "platform/archive/zip_write.h"
#include "platform/fs/files.h"

namespace korvana {
namespace {

// Keeps the first warning or error the handlers show; every question is answered No.
class FirstProblem : public Notice {
public:
    int showNotice(const std::string& text, NoticeIcon icon, NoticeButtons, const std::optional<std::string>&) override {
        // Information and other icons pass unrecorded, and once a text is held, later problems are
        // dropped.
        if (problem.empty() && (icon == NoticeIcon::Error || icon == NoticeIcon::Warning)) problem = text;
        return kResultNo;
    }
    std::string problem;
};

// Answers the file dialog with a path fixed at construction, so that addItemPicture runs without a
// user.
class GivenPicture : public FileDialog {
public:
    explicit GivenPicture(std::filesystem::path file) : file_(std::move(file)) {}
    std::string chooseFile(const std::string&, const std::string&, const std::filesystem::path&) override { return file_.string(); }

private:
    std::filesystem::path file_;
};

// The handlers used here open nothing and download nothing.
class NoDesktop : public DesktopShell {
public:
    std::filesystem::path desktopFolder() override { return {}; }
    bool openWithAssociatedProgram(const std::filesystem::path&) override { return false; }
};

class NoDownloads : public DownloadRequester {
public:
    void requestPackageDownload(WindowState&, const GameOperation&) override {}
};

// The name is at once the source file's name, the name registered and the name searched for in the
// list; member is the single path inside the zip.
struct LibraryPackage {
    const char* name;
    const char* member;
};

// The order matters: entries 0 and 1 are picked by index below, and the final check expects them
// as rows 1 and 2.
constexpr LibraryPackage kPackages[] = {
    {"冰霜守卫.zip", "DATA/Characters/SightWard/skin.txt"},     // mounted by itself
    {"星空载入背景.zip", "DATA/Menu/LoadScreen/background.txt"},  // given to 载入背景, with a picture
    {"我的界面.zip", "DATA/Menu/HUD/hud_frame.txt"},            // only in the library
};
// Must be a label that assignTargetByLabel knows, as its result is dereferenced unchecked.
constexpr const char* kAssignedLabel = "载入背景";

}  // namespace

std::string layOutDemoLibrary(WindowState& state, const GameOperation& game) {
    // The packages come from a folder of their own, as a user's downloads would.
    const auto sources = game.file("\\新美化包");
    if (!sources) return "无效的路径";
    if (auto result = makeFolders(*sources); !result) return sources->string() + "：" + ioErrorText(result);
    for (const LibraryPackage& package : kPackages) {
        const std::string content = std::string("Korvana 演示美化包：") + package.name + "\n";
        if (auto result = writeFileAtomic(*sources / package.name, zipArchive({{package.member, content}})); !result)
            return package.name + std::string("：") + ioErrorText(result);
    }
    const std::string pictureName = "星空载入背景.jpg";
    // Tile 9 gives the picture the library tile's colours, not those of 载入背景, which is tile 5.
    const PreviewLook look{kAssignedLabel, "星空载入背景", 1, 1, 9, false};
    if (auto result = writeFileAtomic(*sources / pictureName, demoPreviewJpeg(look)); !result)
        return pictureName + "：" + ioErrorText(result);

    FirstProblem notice;
    GivenPicture picture(*sources / pictureName);
    NoDesktop desktop;
    NoDownloads downloads;
    const SettingsFile noSettings{std::filesystem::path()};
    LibraryServices services{notice, picture, desktop, downloads, noSettings, {}};
    state.currentCategory.set(kLibraryCategory);
    loadLibraryList(state, game);
    for (const LibraryPackage& package : kPackages)
        registerPackage(state, game, services, (*sources / package.name).string(), package.name);
    // The handler is given no package name, so the row has to be selected first.
    if (state.libraryList.selectFirstWithName(kPackages[0].name) != 0) mountLibraryPackage(state, game, services);
    if (state.libraryList.selectFirstWithName(kPackages[1].name) != 0) {
        assignToCategory(state, game, notice, *assignTargetByLabel(kAssignedLabel));
        addItemPicture(state, game, services);
    }
    // Only after the last handler, since the registered paths and the dialog's picture lie in
    // here, and before the notice is read, so a reported problem does not keep the folder.
    deleteTreeBelow(*sources);
    if (!notice.problem.empty()) return notice.problem;
    // What the handlers wrote must read back as the three rows, one mounted and one given.
    loadLibraryList(state, game);
    const ListRows& rows = state.libraryList;
    // Rows count from 1. The count is tested first, so cells 1 and 2 are read only when three rows
    // exist.
    const bool complete = rows.rowCount() == 3 && rows.cell(1, kStateColumn) == kStateMountedText &&
                          rows.cell(2, kLabelColumn) == kAssignedLabel;
    return complete ? std::string() : "简易挂载的演示美化包不完整";
}

}  // namespace korvana
