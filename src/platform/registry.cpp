/*
 * Finds the game's install folder by reading the text of a Wine prefix's system.reg and turning
 * the Windows path stored there into a path on this system. The text is scanned line by line: a
 * key header decides whether the value lines after it count, and a matching value is unescaped to
 * UTF-8. The drive letter is then followed through the prefix's dosdevices folder, and the rest of
 * the path is resolved below its target. Failure at any stage comes back as an empty optional,
 * with no reason given.
 */
#include "platform/registry.h"

#include "platform/files.h"
#include "platform/game_path.h"
#include "platform/text.h"

namespace korvana {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes the quoted text starting after the opening quote; stops at the closing quote.
// Wine writes \\, \", \n, \r, \t, \0 and \xHHHH (UTF-16 code units) for everything else.
std::optional<std::string> decodeQuoted(std::string_view text, size_t& pos) {
    // On success pos is left just past the closing quote, so the caller can go on reading the same
    // line from there.
    std::string out;
    // A high surrogate waits here for the next \x escape, as a pair arrives in two calls of
    // putUnit.
    char16_t high = 0;
    const auto putUnit = [&](char16_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF && high) {
            // For example D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            appendUtf8(out, unit);
        }
        high = 0;
    };
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"') return out;
        if (c != '\\') {
            // Plain bytes are already UTF-8 in the file.
            out.push_back(c);
            continue;
        }
        if (pos >= text.size()) return std::nullopt;
        const char e = text[pos++];
        switch (e) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case '0': out.push_back('\0'); break;
            case 'x': {
                char32_t unit = 0;
                int digits = 0;
                // Stops early at a character that is not a hex digit, so one to four digits are
                // accepted.
                while (digits < 4 && pos < text.size() && hexValue(text[pos]) >= 0) {
                    unit = unit * 16 + static_cast<char32_t>(hexValue(text[pos++]));
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
                putUnit(static_cast<char16_t>(unit));
                break;
            }
            default: out.push_back(e); break;  // \\ and \" and anything else stand for themselves
        }
    }
    return std::nullopt;  // no closing quote
}

// "[Software\\Tencent\\LOL] 1700000000" → "Software\Tencent\LOL".
std::optional<std::string> keyOfHeader(std::string_view line) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    // The last bracket is taken, so a ']' inside the key name does not cut it short.
    const size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return replaceAll(line.substr(1, close - 1), "\\\\", "\\");
}

}  // namespace

std::optional<std::string> findRegistryValue(std::string_view regFile, std::string_view key,
                                             std::string_view valueName) {
    bool inKey = false;
    for (const std::string_view line : splitLines(regFile)) {
        if (auto header = keyOfHeader(line)) {
            // Each header sets this anew, so the values of a following key are not taken for this
            // one's.
            inKey = equalsIgnoringCase(*header, key);
            continue;
        }
        if (!inKey || line.empty() || line.front() != '"') continue;
        size_t pos = 1;
        auto name = decodeQuoted(line, pos);
        if (!name || pos >= line.size() || line[pos] != '=' || !equalsIgnoringCase(*name, valueName)) continue;
        std::string_view rest = line.substr(pos + 1);
        size_t valueStart = 0;
        // Both prefixes are 7 characters long; the opening quote must come right after.
        if (rest.starts_with("str(2):") || rest.starts_with("str(1):")) valueStart = 7;
        if (valueStart >= rest.size() || rest[valueStart] != '"') continue;  // not a text value
        size_t valuePos = valueStart + 1;
        // The first match ends the search, even when its text cannot be decoded.
        return decodeQuoted(rest, valuePos);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> windowsToPosixPath(const std::filesystem::path& prefix,
                                                        std::string_view windowsPath) {
    if (windowsPath.size() < 2 || windowsPath[1] != ':') return std::nullopt;
    const std::filesystem::path dosdevices = prefix / "dosdevices";
    const std::string drive{asciiLower(windowsPath[0]), ':'};
    const std::filesystem::path link = resolveBelow(dosdevices, drive);
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(link, ec);
    if (ec) {
        // The drive may be a real folder instead of a link, which read_symlink reports as an
        // error.
        if (!folderExists(link)) return std::nullopt;
        target = link;
    } else if (target.is_relative()) {
        // A relative link counts from the folder that holds it: ../drive_c becomes
        // prefix/dosdevices/../drive_c, normalized below to prefix/drive_c.
        target = dosdevices / target;
    }
    return resolveBelow(target.lexically_normal(), windowsPath.substr(2));
}

std::optional<std::filesystem::path> readGameInstallPath(const std::filesystem::path& prefix) {
    if (prefix.empty()) return std::nullopt;
    auto reg = readFile(prefix / "system.reg");
    if (!reg) return std::nullopt;
    for (std::string_view key : {"Software\\Tencent\\LOL", "Software\\Wow6432Node\\Tencent\\LOL"}) {
        // A missing or empty value moves on to the second key, but a path that cannot be converted
        // ends the search.
        if (auto value = findRegistryValue(*reg, key, "InstallPath"); value && !value->empty())
            return windowsToPosixPath(prefix, *value);
    }
    return std::nullopt;
}

}  // namespace korvana
