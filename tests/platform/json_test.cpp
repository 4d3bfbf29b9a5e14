/*
 * Compares the JSON text made by jsonString and JsonWriter with literal expected output. The first
 * test is a table of single strings, the second one chained document with nested and empty
 * containers.
 */
#include "platform/text/json.h"

#include <gtest/gtest.h>

namespace korvana {
namespace {

TEST(Json, StringsEscapeWhatJsonOrATerminalWouldMisread) {
    // The texts are std::string because one holds a NUL byte and needs its length given. Some
    // literals are split in two since a hex escape would otherwise swallow a following hex digit,
    // such as the 2 of "2J".
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"蓝色界面.zip", "\"蓝色界面.zip\""},
        {"say \"hi\" C:\\Game", R"("say \"hi\" C:\\Game")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {std::string("nul\0esc\x1b" "del\x7f", 12), R"("nul\u0000esc\u001bdel\u007f")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"csi\xc2\x9b" "2J\xc2\x80", R"("csi\u009b2J\u0080")"},  // C1 characters
        {"\xc2\xa0\xe2\x80\xa8\xe2\x80\xa9", "\"\xc2\xa0\\u2028\\u2029\""},  // NBSP stays
        {"gbk\xc0\xb6\xff", R"("gbk\udcc0\udcb6\udcff")"},  // bytes that are not UTF-8
        {"cut\xe6\x9c", R"("cut\udce6\udc9c")"},  // a character cut short
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},  // an encoded surrogate is no character
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // beyond the BMP, as UTF-8
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.json;
}

// A comma depends on what came before at the same depth: the value after a key gets none, while an
// element after an empty object or array does.
TEST(Json, WriterSeparatesMembersAndElementsAtEveryDepth) {
    JsonWriter json;
    json.beginObject()
        .field("name", "a")
        .field("count", 3)
        .field("ok", true)
        .key("none")
        .null()
        .key("list")
        .beginArray()
        .beginObject()
        .field("x", std::int64_t{-1})
        .endObject()
        .beginObject()
        .endObject()
        .beginArray()
        .endArray()
        .value("s")
        .endArray()
        .field("last", false)
        .endObject();
    EXPECT_EQ(json.text(), R"({"name":"a","count":3,"ok":true,"none":null,"list":[{"x":-1},{},[],"s"],"last":false})");
}

}  // namespace
}  // namespace korvana
