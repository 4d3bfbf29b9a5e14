// The man page and the bash completion name what the program has: every command of its usage,
// every built-in category, library label and region.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>

#include "game/catalogue.h"
#include "library/library_index.h"
#include "net/player_query.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace korvana {
namespace {

const std::filesystem::path kDist = std::filesystem::path(KORVANA_SOURCE_DIR) / "dist";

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

}  // namespace
}  // namespace korvana
