# Turns the images under assets/ (PNG and JPEG files) into a C++ source with a lookup by file name.
# Usage: cmake -DOUTPUT=file.cpp -DASSETS="a.png;b.jpg" -P embed_assets.cmake
set(arrays "")
set(table "")
set(index 0)
foreach(file ${ASSETS})
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR length "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char asset${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", asset${index}, ${length}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT} "// Generated at build time from assets/.
#include <cstddef>
#include <string_view>

namespace korvana {
namespace {
${arrays}
struct Entry {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
const Entry entries[] = {
${table}};
}  // namespace

std::string_view embeddedAsset(std::string_view name) {
    for (const Entry& entry : entries)
        if (name == entry.name) return {reinterpret_cast<const char*>(entry.data), entry.size};
    return {};
}
}  // namespace korvana
")
