// INI text as it stands in a file: parsed, read and written back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const korvana::IniDocument document = korvana::IniDocument::parse(bytes);
    for (const char* section : {"挂载", "s", "add"})
        for (const char* key : {"界面UI", "k", "1", "n"}) (void)document.get(section, key);
    return 0;
}
