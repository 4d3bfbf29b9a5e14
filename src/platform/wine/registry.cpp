#include "platform/wine/registry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs/files.h"
#include "platform/fs/game_path.h"
#include "platform/text/text.h"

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
    std::string out;
    char16_t high = 0;
    const auto putUnit = [&](char16_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            high = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF && high) {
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

// The key text of a header line as the file spells it ("Software\\\\Tencent\\\\LOL" for
// "[Software\\\\Tencent\\\\LOL] 1700000000"); nullopt for any other line.
std::optional<std::string_view> headerKey(std::string_view line) {
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return line.substr(1, close - 1);
}

// The string value of a "name"=value line when its name is valueName.
std::optional<std::string> valueOfLine(std::string_view line, std::string_view valueName) {
    if (line.empty() || line.front() != '"') return std::nullopt;
    size_t pos = 1;
    const auto name = decodeQuoted(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=' || !equalsIgnoringCase(*name, valueName)) return std::nullopt;
    const std::string_view rest = line.substr(pos + 1);
    size_t valueStart = 0;
    if (rest.starts_with("str(2):") || rest.starts_with("str(1):")) valueStart = 7;
    if (valueStart >= rest.size() || rest[valueStart] != '"') return std::nullopt;  // not a text value
    size_t valuePos = valueStart + 1;
    return decodeQuoted(rest, valuePos);
}

// Where the next line that begins with '[' begins, from pos (the start of a line) on.
size_t nextHeader(std::string_view block, size_t pos) {
    while (pos < block.size()) {
        const void* found = std::memchr(block.data() + pos, '[', block.size() - pos);
        if (!found) return std::string_view::npos;
        const size_t at = static_cast<size_t>(static_cast<const char*>(found) - block.data());
        if (at == 0 || block[at - 1] == '\n') return at;
        pos = at + 1;
    }
    return std::string_view::npos;
}

// Follows the lines of a system.reg and keeps the value of each wanted key; says when every
// wanted key's section has been passed, so that the rest of the file need not be read.
class KeyValueScan {
public:
    KeyValueScan(const std::vector<std::string>& keys, std::string_view valueName) : valueName_(valueName) {
        for (const std::string& key : keys) headers_.push_back(replaceAll(key, "\\", "\\\\"));
        values_.resize(keys.size());
        passed_.resize(keys.size(), false);
    }
    // False once nothing more is wanted.
    bool take(std::string_view line) {
        if (const auto key = headerKey(line)) {
            if (current_) passed_[*current_] = true;
            current_.reset();
            for (size_t i = 0; i < headers_.size(); ++i)
                if (!passed_[i] && equalsIgnoringCase(*key, headers_[i])) current_ = i;
            return std::find(passed_.begin(), passed_.end(), false) != passed_.end();
        }
        if (current_ && !values_[*current_]) values_[*current_] = valueOfLine(line, valueName_);
        return true;
    }
    // Takes a block of whole lines. Outside a wanted key only header lines matter: it jumps from
    // one to the next. False once nothing more is wanted.
    bool takeLines(std::string_view block) {
        size_t pos = 0;
        while (pos < block.size()) {
            if (!current_) {
                pos = nextHeader(block, pos);
                if (pos == std::string_view::npos) return true;
            }
            const size_t end = std::min(block.find('\n', pos), block.size());
            if (!take(block.substr(pos, end - pos))) return false;
            pos = end + 1;
        }
        return true;
    }
    std::vector<std::optional<std::string>> values() && { return std::move(values_); }

private:
    std::string valueName_;
    std::vector<std::string> headers_;  // as the file spells them: backslashes doubled
    std::vector<std::optional<std::string>> values_;
    std::vector<bool> passed_;
    std::optional<size_t> current_;
};

}  // namespace

std::optional<std::string> findRegistryValue(std::string_view regFile, std::string_view key,
                                             std::string_view valueName) {
    KeyValueScan scan({std::string(key)}, valueName);
    scan.takeLines(regFile);
    return std::move(scan).values().front();
}

std::vector<std::optional<std::string>> readRegistryValues(const std::filesystem::path& regFile,
                                                           const std::vector<std::string>& keys,
                                                           std::string_view valueName) {
    KeyValueScan scan(keys, valueName);
    const UniqueFd file = openRegularFile(regFile, nullptr);
    if (!file.valid()) return std::move(scan).values();
    // Blocks of whole lines; a line cut by the end of a read waits for the next one.
    std::string buffer(1 << 16, '\0');
    size_t held = 0;
    while (true) {
        if (held == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than the buffer
        const ssize_t n = ::read(file.get(), buffer.data() + held, buffer.size() - held);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            scan.takeLines(std::string_view(buffer.data(), held));
            break;
        }
        held += static_cast<size_t>(n);
        const size_t lastBreak = std::string_view(buffer.data(), held).rfind('\n');
        if (lastBreak == std::string_view::npos) continue;
        if (!scan.takeLines(std::string_view(buffer.data(), lastBreak + 1))) break;
        held -= lastBreak + 1;
        std::memmove(buffer.data(), buffer.data() + lastBreak + 1, held);
    }
    return std::move(scan).values();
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
        if (!folderExists(link)) return std::nullopt;
        target = link;
    } else if (target.is_relative()) {
        target = dosdevices / target;
    }
    return resolveBelow(target.lexically_normal(), windowsPath.substr(2));
}

std::vector<std::filesystem::path> gameInstallPaths(const std::filesystem::path& prefix) {
    std::vector<std::filesystem::path> paths;
    if (prefix.empty()) return paths;
    // The game is a 32-bit program: its installer writes the 32-bit view first.
    const std::vector<std::string> keys{"Software\\Wow6432Node\\Tencent\\LOL", "Software\\Tencent\\LOL"};
    for (const auto& value : readRegistryValues(prefix / "system.reg", keys, "InstallPath")) {
        if (!value || value->empty()) continue;
        if (auto path = windowsToPosixPath(prefix, *value)) paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace korvana
