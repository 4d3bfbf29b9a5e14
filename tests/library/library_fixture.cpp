/*
 * Builds a temporary game folder, a window state that points at it, and library services whose
 * dialogs, desktop and downloads are recorded fakes. Packages come in by the real dialog path:
 * add() writes a source ZIP, queues its path as the next dialog answer, and the library code
 * collects it through chooseFile. Results can then be checked on two sides, the index on disk and
 * the rows in the window state.
 */
#include "library_fixture.h"

#include "game/catalogue.h"
#include "game/mount_state.h"
#include "library/adding.h"
#include "library/library_index.h"
#include "platform/text/codepage.h"
#include "support/zip_builder.h"

namespace korvana::test {

std::string QueuedFileDialog::chooseFile(const std::string&, const std::string& filter, const std::filesystem::path&) {
    // Recorded before the queue is looked at, so a cancelled dialog leaves its filter too.
    filters.push_back(filter);
    if (answers.empty()) return {};
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
}

bool FolderDesktop::openWithAssociatedProgram(const std::filesystem::path& path) {
    opened.push_back(path);
    return true;
}

void RecordedDownloads::requestPackageDownload(WindowState& state, const GameOperation&) { requested.push_back(state.下载1.get()); }

// Members are built in the order the class declares them, so game must stay ahead of desktop and
// settings, which take their paths from it.
LibraryFixture::LibraryFixture()
    : desktop(game.temp() / "Desktop"),
      settings(game.temp() / "config.ini"),
      services{notice, files, desktop, downloads, settings, [this] { ++pendingCalls; }} {
    state.gameFolderEdit.set(game.root().string());
    // The category folders as the resource installers leave them.
    for (const char* folder : {"img", "back", "zrbk", "swpf", "bg", "jnbk", "dlpf"})
        std::filesystem::create_directories(game / "Date" / folder);
    fillCatalogueLists(state);
    loadMountState(state, gameOf(state), false);  // nothing mounted
    state.currentCategory.set(kLibraryCategory);
}

std::filesystem::path LibraryFixture::sourceFile(const std::string& name, std::string_view content) {
    const auto file = game.temp() / "downloads" / name;
    writeBytes(file, content);
    return file;
}

// False also when a listed package was replaced: its row stays, so the count does not grow.
bool LibraryFixture::add(const std::string& name, std::string_view content) {
    const int before = state.libraryList.rowCount();
    files.answers.push_back(sourceFile(name, zipHolding(content)).string());
    addPackageFromDialog(state, gameOf(state), services);
    return state.libraryList.rowCount() == before + 1;
}

void LibraryFixture::select(const std::string& name) { state.libraryList.selectFirstWithName(name); }

void LibraryFixture::writeIndex(const std::string& utf8) const {
    writeBytes(game / "Date/add/add.ini", utf8ToGbkStrict(utf8).value());
}

std::string LibraryFixture::indexText() const {
    const std::string bytes = readBytes(game / "Date/add/add.ini");
    // The marker for an absent file passes through undecoded; bytes that are no valid GBK give a
    // marker of their own instead of an exception.
    return bytes == "<missing>" ? bytes : gbkToUtf8Strict(bytes).value_or("<not GBK>");
}

std::string LibraryFixture::read(const std::string& section, const std::string& key) const {
    return LibraryIndex(state, gameOf(state)).readIndex(section, key);
}

std::vector<std::string> LibraryFixture::rows() const {
    std::vector<std::string> out;
    const ListRows& list = state.libraryList;
    // Rows count from 1, so the last one is rowCount() itself.
    for (int row = 1; row <= list.rowCount(); ++row)
        out.push_back(list.cell(row, 1) + "|" + list.cell(row, 3) + "|" + list.cell(row, 4) + "|" + list.cell(row, 5));
    return out;
}

}  // namespace korvana::test
