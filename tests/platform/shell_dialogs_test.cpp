/*
 * Runs the file dialog and the desktop folder lookup against shell scripts in place of zenity and
 * xdg-user-dir. FakeTools puts its folder in front of PATH, the code under test starts the program
 * by name, and the script's output becomes the answer. PATH belongs to the whole process, so a
 * FakeTools must live until the last call that needs its scripts.
 */
#include "platform/desktop/shell_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace korvana {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(FileFilter, DescriptionAndPatterns) {
    const FileFilter zip = parseFileFilter("ZIP|*.zip");
    EXPECT_EQ(zip.description, "ZIP");
    EXPECT_EQ(zip.patterns, (std::vector<std::string>{"*.zip"}));
    const FileFilter pictures = parseFileFilter("BMP,JPG,PNG,GIF|*.bmp;*.jpg;*.png;*.gif");
    EXPECT_EQ(pictures.description, "BMP,JPG,PNG,GIF");
    EXPECT_EQ(pictures.patterns, (std::vector<std::string>{"*.bmp", "*.jpg", "*.png", "*.gif"}));
    EXPECT_TRUE(parseFileFilter("All").patterns.empty());
}

// Puts scripts named like the desktop tools first in PATH for the life of the object.
class FakeTools {
public:
    // oldPath_ takes a copy before setenv changes the variable, and the null check covers an unset
    // PATH.
    FakeTools() : oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", (dir_.path().string() + ":" + oldPath_).c_str(), 1);
    }
    ~FakeTools() { ::setenv("PATH", oldPath_.c_str(), 1); }
    void add(const std::string& name, const std::string& script) {
        writeBytes(dir_ / name, "#!/bin/sh\n" + script);
        ::chmod((dir_ / name).c_str(), 0755);
    }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }

private:
    TempDir dir_;
    std::string oldPath_;
};

TEST(ZenityFileDialog, PassesTheFilterAndReadsTheChoice) {
    FakeTools tools;
    const auto args = tools.file("args");
    // The script appends one argument per line, so the record must be removed before the next run
    // or both runs would be compared together.
    tools.add("zenity", "for a in \"$@\"; do echo \"$a\" >> '" + args.string() + "'; done\necho '/home/u/蓝色界面.zip'\n");
    const auto dialog = makeZenityFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->chooseFile("添加", "ZIP|*.zip", {}), "/home/u/蓝色界面.zip");
    EXPECT_EQ(readBytes(args), "--file-selection\n--title=添加\n--file-filter=ZIP | *.zip *.ZIP\n");

    std::filesystem::remove(args);
    // The start folder must arrive with a slash at its end, which marks it as a folder to open and
    // not a file to select.
    dialog->chooseFile("选择背景图片", "JPG|*.jpg", "/游戏/Air/assets/images/champions");
    EXPECT_EQ(readBytes(args), "--file-selection\n--title=选择背景图片\n--file-filter=JPG | *.jpg *.JPG\n"
                               "--filename=/游戏/Air/assets/images/champions/\n");

    // zenity exits with 1 on cancel; the dialog answers that with an empty string.
    tools.add("zenity", "exit 1\n");
    EXPECT_EQ(dialog->chooseFile("添加", "ZIP|*.zip", {}), "");
}

TEST(XdgDesktopShell, DesktopFolderFromXdgUserDir) {
    FakeTools tools;
    tools.add("xdg-user-dir", "echo /home/u/桌面\n");
    EXPECT_EQ(makeXdgDesktopShell()->desktopFolder(), "/home/u/桌面");
}

}  // namespace
}  // namespace korvana
