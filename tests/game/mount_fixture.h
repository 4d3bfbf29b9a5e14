#pragma once
// A game folder with a window state pointing at it, the catalogue filled, a scripted notice and
// a download requester that records its calls.
#include <string>
#include <string_view>
#include <vector>

#include "game/catalogue.h"
#include "game/category_mount.h"
#include "support/game_fixture.h"
#include "support/scripted_notice.h"

namespace korvana::test {

class RecordingDownloads : public DownloadRequester {
public:
    void requestPackageDownload(WindowState& state, const GameOperation&) override {
        requests.push_back({state.下载1.get(), state.下载2.get()});
    }
    struct Request {
        std::string marker1;
        std::string marker2;
    };
    std::vector<Request> requests;
};

class MountFixture {
public:
    explicit MountFixture(std::string_view resourceList = "Aatrox.zip\r\nYasuo.zip\r\n");

    // currentCategory = category, and item the current item of its list (must be in the list).
    void select(std::string_view category, std::string_view item);
    // Writes the package of item below the category's package folder.
    std::filesystem::path writePackage(std::string_view category, std::string_view item, std::string_view bytes);
    void mount();
    // select + mount.
    void mount(std::string_view category, std::string_view item);

    std::string list() const { return game.resourceList(); }
    std::string intoIni(std::string_view key) const;
    std::vector<std::string> texts() const { return notice.texts(); }

    GameFolderFixture game;
    WindowState state;
    ScriptedNotice notice;
    RecordingDownloads downloads;
};

const Category& categoryNamed(std::string_view name);

}  // namespace korvana::test
