// --json of the real program, read back by Python's json module: one line of strict UTF-8 with no
// raw control character, the facts of the text under English names, and names from outside
// (quotes, backslashes, line breaks, control characters, bytes that are not UTF-8) byte for byte.
#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "support/json_reading.h"
#include "support/python_zip.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace korvana::test {
namespace {

namespace fs = std::filesystem;

// korvana() runs one command against the test's own game folder, and expectDocument() has its
// output parsed and compared through Python expressions.
class CliJson : public ::testing::Test {
protected:
    ProgramRun korvana(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--config", (game.temp() / "config.ini").string(), "--game", game.root().string()});
        return runKorvana(args, {"WINEPREFIX=" + (game.temp() / "no-prefix").string(),
                                 "XDG_STATE_HOME=" + (game.temp() / "state").string()});
    }
    // The command's document and the values of the expressions over it.
    void expectDocument(const std::vector<std::string>& args, int exitStatus,
                        const std::vector<std::pair<std::string, std::string>>& expected) const {
        const ProgramRun run = korvana(args);
        EXPECT_EQ(run.exitStatus, exitStatus) << run.out << run.err;
        // The pairs are split because the reader takes only the expressions; it gives its values
        // back in the same order, so index i joins them again.
        std::vector<std::string> expressions;
        for (const auto& [expression, value] : expected) expressions.push_back(expression);
        const Reading reading = readDocument(run.out, expressions);
        // A failed ASSERT leaves only this helper, so the caller goes on with its next case.
        ASSERT_TRUE(reading.parsed) << reading.problem << "\n" << run.out;
        // Keeps the loop below from reading past the end when the reader returned fewer values.
        ASSERT_EQ(reading.values.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(reading.values[i], expected[i].second) << args.front() << ": " << expected[i].first;
    }
    GameFolderFixture game;
};

TEST_F(CliJson, EachCommandGivesTheFactsOfItsText) {
    // The two names are those in the fixture's resource list. The check case below expects no
    // findings, so the listed archives should exist.
    for (const char* archive : {"Aatrox.zip", "Yasuo.zip"}) writeBytes(game / "Game" / archive, "game archive");
    // Sizes and conflict follow from these contents: 2 + 2 bytes give the total of 4, and the
    // package made below also holds DATA/a.dds, with 4 bytes. That path is the only one in both,
    // so one conflict with one path is expected.
    pythonZip(game / "Date" / "img" / "安装萌系界面UI.zip", {{"DATA/a.dds", "ui"}, {"DATA/b.dds", "bb"}});
    ASSERT_EQ(korvana({"mount", "界面美化", "安装萌系界面UI"}).exitStatus, 0);
    pythonZip(game.temp() / "in" / "我的界面.zip", {{"DATA/a.dds", "mine"}});
    ASSERT_EQ(korvana({"library", "add", (game.temp() / "in" / "我的界面.zip").string()}).exitStatus, 0);
    // The order of these three commands is part of the expectations: the log case asks for the
    // last two records and must find library add and then library mount, without the first mount.
    // The two mounts also account for the two program lines.
    ASSERT_EQ(korvana({"library", "mount", "我的界面.zip"}).exitStatus, 0);
    const std::string root = game.root().string();

    // Each pair holds a Python expression, in which d is the parsed document, and the value it
    // must give. Strings are compared as plain text; other values are written as JSON with their
    // keys in alphabetical order, so null and true appear in that spelling.
    const struct {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {{"status", "--json"},
         {{"d['game_folder']", root},
          {"d['source']", "--game"},
          {"[c['key'] for c in d['categories']]", R"(["界面UI", "载入边框", "大龙皮肤", "技能边框", "载入背景", "守卫皮肤"])"},
          {"d['categories'][0]['mounted_item']", "安装萌系界面UI"},
          {"d['categories'][1]", R"({"entry": null, "key": "载入边框", "mounted_item": null})"},
          {"d['into_ini']['exists']", "true"},
          {"d['categories'][0]['entry']", "Korvana\\kvui.zip"},
          {"len(d['resource_list']['program_lines'])", "2"},
          {"sorted(d['wine_prefix'])", R"(["path", "source"])"}}},
        {{"categories", "--json"},
         {{"len(d)", "9"},
          {"d[0]", R"({"entry_key": "界面UI", "item_count": 49, "kind": "list", "list_name": "组合框界面UI", "name": "界面美化", "number": 1, "tile_words": "界面 美化"})"},
          {"[c['kind'] for c in d].count('extract')", "2"},
          {"d[8]['kind']", "library"}}},
        {{"items", "界面UI", "--json"},
         {{"d['category']", "界面美化"},
          {"[i['name'] for i in d['items'] if i['mounted']]", R"(["安装萌系界面UI"])"},
          {"[i for i in d['items'] if i['name'] == '安装萌系界面UI'][0]['package']", "true"},
          {"[i['number'] for i in d['items']] == list(range(1, len(d['items']) + 1))", "true"}}},
        {{"library", "--json"},
         {{"d['game_folder']", root},
          {"d['packages']", R"([{"category": null, "name": "我的界面.zip", "note_time": null, "state": "已挂载"}])"}}},
        {{"library", "show", "我的界面.zip", "--json"},
         {{"d['name']", "我的界面.zip"},
          {"d['files']", R"([{"path": "DATA/a.dds", "size": 4}])"},
          {"d['total_size']", "4"}}},
        {{"show", "1", "安装萌系界面UI", "--json"},
         {{"d['files']", R"([{"path": "DATA/a.dds", "size": 2}, {"path": "DATA/b.dds", "size": 2}])"},
          {"d['total_size']", "4"},
          {"d['package'].endswith('安装萌系界面UI.zip')", "true"}}},
        {{"conflicts", "--json"},
         {{"len(d['conflicts'])", "1"},
          {"len(d['conflicts'][0]['packages'])", "2"},
          {"'我的界面.zip' in d['conflicts'][0]['packages']", "true"},
          {"d['conflicts'][0]['paths']", R"(["DATA/a.dds"])"}}},
        {{"check", "--json"},
         {{"d['findings']", "[]"}, {"d['repairable']", "false"}, {"len(d['conflicts'])", "1"}}},
        {{"log", "-n", "2", "--json"},
         {{"[r['operation'] for r in d['records']]", R"(["library add", "library mount"])"},
          {"d['records'][1]['arguments']", "我的界面.zip"},
          {"d['records'][1]['result']", "成功"},
          {"sorted(d['records'][0])", R"(["arguments", "duration", "operation", "result", "time"])"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        // Status 0 holds for check as well: two packages sharing a path are reported as a conflict
        // but not as a finding.
        expectDocument(c.args, 0, c.expected);
    }
}

TEST_F(CliJson, NamesFromOutsideKeepEveryByteAndTheDocumentStaysValid) {
    // The c1 literal is split in two because a hex escape takes in all hex digits that follow, and
    // 31 would become part of it. The gbk bytes are not valid UTF-8, the cut name stops inside a
    // three-byte character, and the last one holds the Unicode line and paragraph separators.
    const std::string names[] = {
        "quote\"back\\slash",
        "line\nbreak\ttab\rcr",
        "esc\x1b[2Jdel\x7f",
        "c1\xc2\x9b" "31m",
        "gbk\xc0\xb6\xff",
        "cut\xe6\x9c",
        "ls\xe2\x80\xa8ps\xe2\x80\xa9",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The name has to be in the resource list from the start, so each round makes its own game
        // folder and leaves the fixture's unused.
        const GameFolderFixture folder("Aatrox.zip\r\nKorvana\\" + name + ".zip\r\n");
        writeBytes(folder / "Game" / "Aatrox.zip", "game archive");
        // The mounted file exists but is no archive, which gives check something to report under
        // that name.
        writeBytes(folder / "Game" / "Korvana" / (name + ".zip"), "not a zip");
        // Stands in for korvana(), which is tied to the fixture's folder.
        const auto run = [&](std::vector<std::string> args) {
            args.insert(args.begin(), {"--config", (folder.temp() / "config.ini").string(), "--game", folder.root().string()});
            return runKorvana(args, {"WINEPREFIX=" + (folder.temp() / "no-prefix").string()});
        };
        const ProgramRun status = run({"status", "--json"});
        EXPECT_EQ(status.exitStatus, 0) << status.err;
        const Reading lines = readDocument(status.out, {"d['resource_list']['program_lines']", "d['resource_list']['program_lines'][0]"});
        ASSERT_TRUE(lines.parsed) << lines.problem << status.out;
        // A line break in a name splits its line of the list: only the others stand whole there.
        if (name.find('\n') == std::string::npos) {
            EXPECT_EQ(lines.values.at(1), "Korvana\\" + name + ".zip");
        }

        const ProgramRun check = run({"check", "--json"});
        // Findings make the status 1, yet the document still has to be complete and readable.
        EXPECT_EQ(check.exitStatus, 1) << check.err;
        // The texts are joined so that the name may turn up in whichever finding mentions it. The
        // doubled backslash hands Python an escape and not a real line break inside its quotes.
        const Reading findings = readDocument(check.out, {"'\\n'.join(f['text'] for f in d['findings'])", "[f['kind'] for f in d['findings']]"});
        ASSERT_TRUE(findings.parsed) << findings.problem << check.out;
        EXPECT_NE(findings.values.at(0).find(name), std::string::npos) << findings.values.at(0);
    }
}

TEST_F(CliJson, RefusalsStayOnStandardErrorWithTheirExitStatus) {
    const std::string missing = (game.temp() / "nowhere").string();
    // With --json a refusal normally leaves standard output empty. The status row is the
    // exception: it prints a document even when its folder is refused, while items with the same
    // folder prints none.
    const struct {
        std::vector<std::string> args;
        int exitStatus;
        std::string err;  // a part of standard error
        bool document;    // standard output holds a document, else nothing
    } cases[] = {
        {{"check", "--repair", "--json"}, 2, "--json 和 --repair 不能同时使用", false},
        {{"library", "add", "x.zip", "--json"}, 2, "--json 只用于 library 和 library show", false},
        {{"mount", "1", "x", "--json"}, 2, "未知选项：--json", false},
        {{"items", "--json"}, 2, "请给出分类", false},
        {{"show", "1", "没有这项", "--json"}, 2, "中没有“没有这项”", false},
        {{"library", "show", "没有.zip", "--json"}, 1, "列表中没有“没有.zip”", false},
        {{"log", "-n", "x", "--json"}, 2, "用法：korvana log", false},
        {{"status", "--json", "--game", missing}, 1, "游戏路径不存在：", true},
        {{"items", "1", "--json", "--game", missing}, 1, "游戏路径不存在：", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        // A later --game is refused as given twice: these run without the fixture's.
        std::vector<std::string> args = c.args;
        // The two insertions at the front give --config, --game and then the command. A row with
        // its own --game keeps it at the end, as in --config FILE status --json --game MISSING.
        if (std::find(args.begin(), args.end(), "--game") == args.end()) args.insert(args.begin(), {"--game", game.root().string()});
        args.insert(args.begin(), {"--config", (game.temp() / "config.ini").string()});
        const ProgramRun run = runKorvana(args, {"XDG_STATE_HOME=" + (game.temp() / "state").string()});
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.out << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        if (!c.document) {
            EXPECT_EQ(run.out, "");
            continue;
        }
        const Reading reading = readDocument(run.out, {"d['game_folder']"});
        ASSERT_TRUE(reading.parsed) << reading.problem << run.out;
        // The refused folder is not echoed as if it were in use: the field is there and holds
        // null, which the reader gives back as text.
        EXPECT_EQ(reading.values, std::vector<std::string>{"null"});
    }
}

}  // namespace
}  // namespace korvana::test
