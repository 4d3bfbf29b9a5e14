// The beautify page's views: a built-in category with its preview frame, and the library.
#include "app/window/main_window.h"
#include "game/catalogue.h"
#include "library/adding.h"
#include "library/library_index.h"
#include "library/look_archive.h"
#include "platform/fs/files.h"
#include "platform/fs/positioned_file.h"
#include "platform/text/text.h"
#include "state/download_request.h"
#include "toolkit/toolkit.h"

namespace korvana {
namespace {

constexpr const char* kPreviewQuestion = "缺少预览文件，是否下载预览文件？";
constexpr int kSkillBorderTile = 6;

void clearSelections(WindowState& state, const Category* keep) {
    for (const Category& category : categoryTable())
        if (&category != keep)
            if (OptionList* list = itemList(state, category)) list->setCurrentIndex(-1);
}

// The picture stretched to the frame's size, as the frame would draw it, at the screen's scale
// (resampled from the large picture itself, so a high-resolution screen gets its detail).
ImagePtr fittedPicture(std::string_view bytes, const RectF& frame, double scale) {
    const ImagePtr image = LoadImageBytes(bytes);
    if (!image) return nullptr;
    auto fitted = std::make_shared<Image>();
    Bitmap bitmap(static_cast<int>(frame.w), static_cast<int>(frame.h), scale);
    {
        Graphics g(bitmap);
        DrawImageAlpha(g, *image, {0, 0, frame.w, frame.h}, 255);
    }
    fitted->frames.push_back(std::move(bitmap));
    fitted->delaysMs.push_back(0);
    return fitted;
}

}  // namespace

void MainWindow::setPreviewMode(int mode) {
    previewMode_ = mode;
    controls_.动画框.Placement(mode == 2 ? 3 : 1);
}

void MainWindow::resetPreview() {
    // The large default picture is decoded and fitted to the frame once, when first needed.
    if (!defaultPreview_) defaultPreview_ = fittedPicture(embeddedAsset("default_preview.jpg"), controls_.动画框.rect(), host_.scale());
    controls_.动画框.Picture(defaultPreview_);
    controls_.categoryTitleLabel.Caption("");
    controls_.categoryTitleLabel.TooltipText("");
}

bool MainWindow::libraryViewOpen() const {
    return state_.currentCategory.get() == kLibraryCategory && controls_.libraryList.visible();
}

void MainWindow::openCategory(int tile) {
    const Category* category = categoryByTile(tile);
    if (!category || category->kind == CategoryKind::Library) return;
    controls_.packageVersionLabel.Visible(true);
    if (state_.currentCategory.get() != category->name) {
        resetPreview();
        clearSelections(state_, category);
    } else if (tile == kSkillBorderTile) {
        setPreviewMode(2);
    }
    controls_.categoryTitleLabel.Visible(true);
    state_.currentCategory.set(std::string(category->name));
    showTabs(false);
    controls_.动画框.Redraw();
    controls_.动画框.Visible(true);
    showTiles(false);
    showViewButtons(true);

    const GameOperation game = gameOperation();
    if (game.exists(previewMarkerFile(tile))) {
        if (const auto leftover = game.file(kDownloadTargetPath)) removeUnheldFile(*leftover);
        return;
    }
    // The question waits for its answer while the view is already open.
    if (ask(*notice_, kPreviewQuestion, NoticeIcon::Information)) {
        if (tile == 1) downloads_->downloadUiPreviews(game);
        else downloads_->downloadOtherPreviews(game);
    }
}

void MainWindow::openLibrary() {
    if (state_.currentCategory.get() != kLibraryCategory) {
        resetPreview();
        clearSelections(state_, nullptr);
    }
    state_.currentCategory.set(kLibraryCategory);
    showTabs(false);
    showTiles(false);
    controls_.backButton.Visible(true);
    controls_.looksButton.Visible(true);
    controls_.libraryList.Visible(true);
    loadLibraryList(state_, gameOperation());
    showDropHint();
    // The view opens unfiltered, ready for typing.
    controls_.libraryList.FilterText({});
    controls_.mainWindow.SetFocus(&controls_.libraryList, true);
}

void MainWindow::showDropHint() {
    // Over a filled list the hint would cover its rows.
    controls_.dropHintLabel.Visible(libraryViewOpen() && state_.libraryList.rowCount() == 0);
}

void MainWindow::showLibraryFilter() {
    const Ex_ListView& list = controls_.libraryList;
    const std::string& text = list.FilterText();
    const bool none = list.ShownRowCount() == 0 && list.RowCount() > 0;
    controls_.libraryFilterLabel.Caption("筛选：" + text + (none ? "（没有相符的美化包，Esc 清除）" : "（Esc 清除）"));
    controls_.libraryFilterLabel.Visible(libraryViewOpen() && !text.empty());
}

void MainWindow::stepItem(int step) {
    const Category* category = currentCategoryRow(state_);
    if (!category || category->kind == CategoryKind::Library) return;
    if (category->tile == kSkillBorderTile && previewMode_ != 2) setPreviewMode(2);
    OptionList& list = *itemList(state_, *category);
    list.setCurrentIndex(list.currentIndex() + step);
    controls_.categoryTitleLabel.Caption(list.currentText());
    controls_.categoryTitleLabel.TooltipText(list.currentText());  // the whole title when it is cut
    const auto preview = previewFileOf(gameOperation(), *category, list.currentText());
    if (!preview || !fileExists(*preview)) return;
    // A preview that does not decode keeps the picture, as a missing one does.
    if (const auto bytes = readFile(*preview))
        if (ImagePtr picture = LoadImageBytes(*bytes)) controls_.动画框.Picture(std::move(picture));
}

void MainWindow::addGivenFiles() {
    if (options_.filesToAdd.empty()) return;
    // An add is accepted only while the library view is open, as it is for a drop.
    showPage(Tab::Beautify);
    openLibrary();
    for (const std::string& file : options_.filesToAdd) {
        if (endsWithIgnoringCase(file, ".zip")) addDroppedFile(file);
        else tell(*notice_, "不是 ZIP 文件，没有添加到美化包库：" + file, NoticeIcon::Error);
    }
}

void MainWindow::addDroppedFile(const std::string& path) {
    // Several files dropped at once arrive one by one: each is added after the other. A shared
    // look is imported, with its packages.
    onFiles("drop " + path, [this, path](const GameOperation& game) {
        if (isSharedLookFile(path)) {
            importLook(state_, game, *notice_, {}, path, std::nullopt, ApplyAfterImport::Ask);
            if (state_.currentCategory.get() == kLibraryCategory) loadLibraryList(state_, game);
            return;
        }
        LibraryServices services = libraryServices();
        korvana::addDroppedFile(state_, game, services, path);
    });
}

}  // namespace korvana
