/*
 * Checks the environment variables that VideoStartEnvironment sets while it lives and puts back
 * when it ends. Each case arranges HOME, XDG_CACHE_HOME and XCOMPOSECACHE around a temporary
 * folder, makes the object in an inner scope and compares the variables and the folder on disk
 * during and after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/host/host.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

// Keeps an unset variable apart from one set to an empty string, which matters when checking that
// a variable was truly removed again.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

struct ComposeCacheCase {
    const char* name;
    std::optional<std::string> userSetting;  // XCOMPOSECACHE as the user left it
    bool userHasLibX11Folder;                // ~/.compose-cache exists
    const char* cacheHomeBelowTemp;          // XDG_CACHE_HOME below the test's folder; null: unset
    bool oursExpected;                       // XCOMPOSECACHE names our folder while it lives
    bool home = true;                        // HOME is set
};

class ComposeCache : public ::testing::TestWithParam<ComposeCacheCase> {};

TEST_P(ComposeCache, NamesOurFolderOnlyWhereTheUserHasNoneAndPutsTheEnvironmentBack) {
    const ComposeCacheCase& c = GetParam();
    test::TempDir temp;
    if (c.userHasLibX11Folder) std::filesystem::create_directories(temp / ".compose-cache");
    // With XDG_CACHE_HOME unset the cache home is .cache below HOME, and HOME is the temporary
    // folder here.
    const std::filesystem::path cacheHome = c.cacheHomeBelowTemp ? temp / c.cacheHomeBelowTemp : temp / ".cache";
    const test::ScopedVariable home("HOME", c.home ? std::optional(temp.path().native()) : std::nullopt);
    const test::ScopedVariable cacheVariable(
        "XDG_CACHE_HOME", c.cacheHomeBelowTemp ? std::optional(cacheHome.native()) : std::nullopt);
    const test::ScopedVariable compose("XCOMPOSECACHE", c.userSetting);
    // Unset beforehand, so that the check at the end can expect it to be unset again.
    const test::ScopedVariable windowClass("SDL_VIDEO_X11_WMCLASS", std::nullopt);
    const std::filesystem::path ours = cacheHome / "korvana" / "compose";
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    // With neither HOME nor XDG_CACHE_HOME set, a path built from nothing would be relative.
    // Working from the temporary folder makes such a stray folder show up there.
    std::filesystem::current_path(temp.path());
    {
        const VideoStartEnvironment videoStart;
        // The window class is expected in every case, whatever happens to the compose cache.
        EXPECT_EQ(variable("SDL_VIDEO_X11_WMCLASS"), "org.korvana.Korvana");
        if (c.oursExpected) {
            EXPECT_EQ(variable("XCOMPOSECACHE"), ours.native());
            struct stat st {};
            ASSERT_EQ(::stat(ours.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u);  // libX11 keeps a cache only in a folder of the user's alone
        } else {
            EXPECT_EQ(variable("XCOMPOSECACHE"), c.userSetting);
            // Where our folder is not used it must not be created either.
            EXPECT_FALSE(std::filesystem::exists(ours));
        }
    }
    // The object has ended here, so the user's own value, or its absence, must be back.
    EXPECT_EQ(variable("XCOMPOSECACHE"), c.userSetting);
    EXPECT_EQ(variable("SDL_VIDEO_X11_WMCLASS"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(temp / "compose"));  // nothing made where it was started
    std::filesystem::current_path(workingFolder);
}

// Each case's name becomes part of its test's name, and GoogleTest accepts no spaces or
// punctuation there.
INSTANTIATE_TEST_SUITE_P(
    VideoStartEnvironment, ComposeCache,
    ::testing::Values(ComposeCacheCase{"NoneSet", std::nullopt, false, "cache", true},
                      ComposeCacheCase{"UserNamesOne", "/elsewhere", false, "cache", false},
                      ComposeCacheCase{"UserHasLibX11Folder", std::nullopt, true, "cache", false},
                      // libX11 reads "folder=name": such a path would name another folder.
                      ComposeCacheCase{"EqualsSignInPath", std::nullopt, false, "a=b", false},
                      ComposeCacheCase{"NoCacheHomeFallsBackToTheHome", std::nullopt, false, nullptr, true},
                      ComposeCacheCase{"NoHomeAtAll", std::nullopt, false, nullptr, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvana
