// The man page and the bash completion name what the program has: every command of its usage,
// every built-in category, library label and region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>

#include "game/catalogue.h"
#include "library/library_index.h"
#include "net/player_query.h"
#include "platform/desktop/process.h"
#include "platform/text/ini.h"
#include "support/build_paths.h"
#include "support/game_fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

const std::filesystem::path kDist = std::filesystem::path(korvana::test::sourceFolder()) / "dist";

// The words of `local NAME="..."` in the completion script.
std::set<std::string> completionWords(const std::string& script, const std::string& name) {
    const std::string start = "local " + name + "=\"";
    const auto from = script.find(start);
    if (from == std::string::npos) return {};
    const auto to = script.find('"', from + start.size());
    std::istringstream words(script.substr(from + start.size(), to - from - start.size()));
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// A line of the page that starts with the name in bold (.B, .BI or .BR), "-" written as "\-".
bool manPageNames(const std::string& page, const std::string& name) {
    std::string roff;
    for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    for (const char* macro : {"\n.B ", "\n.BI ", "\n.BR "})
        for (const char* after : {" ", "\n"})
            if (page.find(macro + roff + after) != std::string::npos) return true;
    return false;
}

// The command names of `korvana --help`: the lines under "命令：" that start with two blanks.
std::vector<std::string> usageCommands() {
    test::TempDir dir;
    const auto run = test::runKorvana({"--help"}, {"XDG_CONFIG_HOME=" + dir.path().string()});
    std::vector<std::string> names;
    std::istringstream lines(run.out.substr(run.out.find("命令：")));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  ") && line.size() > 2 && line[2] != ' ') names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

TEST(InstallFiles, CompletionAndManPageNameEveryCommand) {
    const std::string completion = test::readBytes(kDist / "korvana.bash-completion");
    const std::string manPage = test::readBytes(kDist / "korvana.1.in");
    const auto commands = completionWords(completion, "commands");
    const auto names = usageCommands();
    ASSERT_GT(names.size(), 10u);
    for (const std::string& name : names) {
        EXPECT_TRUE(commands.contains(name)) << name;
        EXPECT_TRUE(manPageNames(manPage, name)) << name;
    }
}

TEST(InstallFiles, CompletionNamesEveryCategoryLabelAndRegion) {
    const std::string completion = test::readBytes(kDist / "korvana.bash-completion");
    const auto categories = completionWords(completion, "categories");
    for (const Category& category : categoryTable()) {
        if (category.kind == CategoryKind::Library) continue;
        EXPECT_TRUE(categories.contains(std::string(category.name))) << category.name;
    }
    const auto labels = completionWords(completion, "labels");
    for (const AssignTarget& target : assignTargets()) EXPECT_TRUE(labels.contains(std::string(target.label))) << target.label;
    const auto regions = completionWords(completion, "regions");
    for (const Region& region : kRegions) EXPECT_TRUE(regions.contains(region.name)) << region.name;
}

// The completion as bash runs it: the script sourced after bash-completion, COMP_WORDS and
// COMP_CWORD set as readline sets them for the line, and COMPREPLY read back (one name a line).
std::vector<std::string> completionsFor(const std::vector<std::string>& words, const std::vector<std::string>& environment) {
    const std::string script =
        "source /usr/share/bash-completion/bash_completion || exit 3\n"
        "source \"$1\" || exit 3\n"
        "COMP_WORDS=(\"${@:3}\"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
        "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
        "_korvana \"$2\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::vector<std::string> argv = {"env"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), {"bash", "-c", script, "bash", (kDist / "korvana.bash-completion").string(), korvana::test::builtProgram()});
    argv.insert(argv.end(), words.begin(), words.end());
    const ProcessOutput output = runAndCapture(argv);
    EXPECT_EQ(output.exitStatus, 0) << output.standardOutput;
    std::vector<std::string> names;
    std::istringstream lines(output.standardOutput);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.push_back(line);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(InstallFiles, CompletionOffersTheItemsAndPackagesOfTheGameFolderOnTheLine) {
    if (!std::filesystem::exists("/usr/share/bash-completion/bash_completion")) GTEST_SKIP() << "bash-completion is needed";
    test::GameFolderFixture game;
    const std::string root = game.root().string();
    // A library of two packages, one with a blank in its name, added as a user adds them.
    const auto packages = game.temp() / "in";
    std::filesystem::create_directories(packages);
    ASSERT_EQ(std::system(("cd '" + packages.string() +
                           "' && python3 -c \"import zipfile\nfor n in ['my pack.zip', 'b.zip']:\n"
                           "    zipfile.ZipFile(n, 'w').writestr('ui/a.png', 'png')\"").c_str()),
              0);
    const std::vector<std::string> environment = {"HOME=" + game.temp().path().string(),
                                                  "XDG_CONFIG_HOME=" + (game.temp() / "config").string(),
                                                  "XDG_STATE_HOME=" + (game.temp() / "state").string(),
                                                  "WINEPREFIX=" + (game.temp() / "no-prefix").string()};
    for (const char* name : {"my pack.zip", "b.zip"})
        ASSERT_EQ(test::runKorvana({"--game", root, "library", "add", (packages / name).string()}, environment).exitStatus, 0);
    std::filesystem::create_directories(game / "Date" / "bg");  // the store of 载入背景, as the installers lay it out
    ASSERT_EQ(test::runKorvana({"--game", root, "library", "assign", "b.zip", "载入背景"}, environment).exitStatus, 0);
    // A config.ini that names the folder: the line without --game reads it.
    const auto saved = game.temp() / "saved.ini";
    iniWrite(saved, "配置", "游戏路径", root);
    iniWrite(saved, "配置", "是否保存有路径", "1");
    iniWrite(saved, "配置", "是否保存路径", "1");

    using Names = std::vector<std::string>;
    struct Case {
        std::vector<std::string> words;  // as typed; the last is the word being completed
        Names offered;
    };
    const Case cases[] = {
        {{"korvana", "--game", root, "mount", "载入背景", "载入蝙"}, Names{"载入蝙蝠侠", "载入蝙蝠侠Ⅱ"}},
        {{"korvana", "--game", root, "mount", "载入背景", "b"}, Names{"b"}},  // an assigned package joins the items
        // Quoted for the shell, as readline inserts them; inside a quote the user opened, for that quote.
        {{"korvana", "--game", root, "library", "mount", ""}, Names{"b.zip", "my\\ pack.zip"}},
        {{"korvana", "--game", root, "--yes", "library", "delete", "my\\ p"}, Names{"my\\ pack.zip"}},
        {{"korvana", "--config", saved.string(), "library", "export", "\"m"}, Names{"my pack.zip"}},
        {{"korvana", "library", "stamp", ""}, Names{}},  // no game folder known: nothing offered
        {{"korvana", "--game", root, "library", "add", "zzz"}, Names{}},  // files, not packages
        {{"korvana", "--game", root, "items", "载入"}, Names{"载入背景", "载入边框"}},
        {{"korvana", "log", ""}, Names{"-n"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> words(c.words.begin(), c.words.end());
        EXPECT_EQ(completionsFor(words, environment), c.offered) << words[words.size() - 2] << " " << words.back();
    }
}

}  // namespace
}  // namespace korvana
