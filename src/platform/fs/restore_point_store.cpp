/*
 * Stores each restore point as a numbered folder with state files, kept user files and a text
 * manifest. begin makes the folder and writes the state, keep moves files in one at a time, and
 * finish adds the summary and drops old points; abandon deletes the folder instead. The manifest
 * decides whether a point counts: points lists folders that have a valid one, and begin clears
 * away folders that have none. Keys and manifest fields pass through encoded on the way out and
 * decoded on the way back.
 */
#include "platform/fs/restore_point_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/desktop/environment.h"
#include "platform/text/text.h"

namespace korvana {
namespace {

namespace fs = std::filesystem;

constexpr const char* kManifestName = "point.txt";
constexpr const char* kManifestHead = "korvana-restore-point 1";
constexpr const char* kDroppedName = "dropped.txt";
constexpr const char* kStateFolder = "state";
constexpr const char* kKeptFolder = "kept";

// Fields of the manifest are one line each: '%', tabs, line breaks and other control bytes are
// written as %XX.
std::string encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // '/' is escaped too because the result also serves as a file name: the key "a/b" becomes
        // the single name "a%2Fb". Escaping '%' itself keeps decoding unambiguous.
        if (byte < 0x20 || byte == 0x7f || c == '%' || c == '/') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two upper-case hex digits after it is kept as written. For "%2F" the size
        // is 3, so i + 2 = 2 still passes, and 2 * 16 + 15 = 47 gives '/'.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> tabFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        // Decoding comes after the split, so a tab inside a field, written "%09", does not start a
        // new one. An empty line gives one empty field.
        fields.push_back(decoded(line.substr(start, tab == std::string_view::npos ? tab : tab - start)));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

std::string localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Point folders are numbered in the order they were made.
std::optional<unsigned long> pointNumber(const fs::path& folder) {
    const std::string name = folder.filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoul(name);
}

std::vector<fs::path> pointFolders(const fs::path& store) {
    std::vector<std::pair<unsigned long, fs::path>> numbered;
    std::error_code ec;
    for (fs::directory_iterator it(store, ec), end; !ec && it != end; it.increment(ec))
        if (const auto number = pointNumber(it->path()); number && it->is_directory(ec)) numbered.emplace_back(*number, it->path());
    // Sorted by number, not by text: names have at least eight digits, and as text "100000000"
    // would come before "99999999". begin and dropBeyondBounds both rely on the oldest being
    // first.
    std::sort(numbered.begin(), numbered.end());
    std::vector<fs::path> folders;
    for (auto& [number, folder] : numbered) folders.push_back(std::move(folder));
    return folders;
}

std::optional<RestorePoint> readManifest(const fs::path& folder) {
    const auto text = readFile(FilePath(folder / kManifestName));
    if (!text) return std::nullopt;
    const std::vector<std::string_view> lines = splitLines(*text);
    // A manifest with another first line is not read at all. Below it, lines with an unknown key
    // or a wrong number of fields are skipped.
    if (lines.empty() || lines.front() != kManifestHead) return std::nullopt;
    RestorePoint point;
    point.folder = folder;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = tabFields(lines[i]);
        if (fields.size() == 2 && fields[0] == "time") point.time = fields[1];
        if (fields.size() == 2 && fields[0] == "operation") point.operation = fields[1];
        if (fields.size() == 2 && fields[0] == "summary") point.summary = fields[1];
        if (fields.size() == 4 && fields[0] == "kept")
            point.kept.push_back({fields[1], fields[2], std::strtoll(fields[3].c_str(), nullptr, 10)});
    }
    return point;
}

IoResult removeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    return ec ? IoResult::fail(ec.value()) : IoResult::ok();
}

// The hash becomes part of a folder name that later runs must find again, so it has to be the same
// in every run, which std::hash does not promise.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

}  // namespace

std::int64_t RestorePoint::keptBytes() const {
    std::int64_t total = 0;
    for (const KeptFile& file : kept) total += file.size;
    return total;
}

const KeptFile* RestorePoint::keptFile(std::string_view relative) const {
    // The first match wins if two kept files have the same path apart from letter case.
    const auto found = std::find_if(kept.begin(), kept.end(),
                                    [&](const KeptFile& file) { return equalsIgnoringCase(file.relative, relative); });
    return found == kept.end() ? nullptr : &*found;
}

RestorePointStore::RestorePointStore(std::filesystem::path folder, RestorePointBounds bounds)
    : folder_(std::move(folder)), bounds_(bounds) {}

std::filesystem::path RestorePointStore::folderFor(const std::string& gameRoot) {
    std::error_code ec;
    // Links and relative parts are resolved first, so different spellings of one game folder lead
    // to one history. If that fails, the path is only tidied as text.
    fs::path root = fs::weakly_canonical(fs::absolute(gameRoot, ec), ec);
    if (ec) root = fs::path(gameRoot).lexically_normal();
    // "/games/LOL/" is "/games/LOL".
    if (root.filename().empty() && root != root.root_path()) root = root.parent_path();
    std::string name = encoded(root.filename().string());
    // The name is there for the reader and may be cut; the hash of the whole path tells folders
    // apart. The result is at most 64 + 1 + 16 = 81 bytes.
    if (name.size() > 64) name.resize(64);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(root.string())));
    return userStateFolder() / "history" / (name + "-" + hash);
}

std::vector<RestorePoint> RestorePointStore::points() const {
    std::vector<RestorePoint> points;
    for (const fs::path& folder : pointFolders(folder_))
        if (auto point = readManifest(folder)) points.push_back(std::move(*point));
    return points;
}

std::size_t RestorePointStore::droppedCount() const {
    const auto text = readFile(FilePath(folder_ / kDroppedName));
    // A missing file counts as 0, as does text that does not start with a number.
    return text ? std::strtoull(text->c_str(), nullptr, 10) : 0;
}

std::optional<RestorePoint> RestorePointStore::begin(std::string operation, const PointState& state, IoResult* result) {
    IoResult ignored;
    IoResult& outcome = result ? *result : ignored;
    unsigned long next = 1;
    for (const fs::path& folder : pointFolders(folder_)) {
        // The folders come in ascending order, so the last one sets the number: with 3 and 7
        // present, next ends as 8. An unfinished folder removed below still counts towards it.
        next = *pointNumber(folder) + 1;
        // A point without its manifest is what a killed run left.
        if (!fileExists(FilePath(folder / kManifestName))) removeFolder(folder);
    }
    char name[16];
    std::snprintf(name, sizeof name, "%08lu", next);
    RestorePoint point;
    point.folder = folder_ / name;
    point.time = localTimeNow();
    point.operation = std::move(operation);
    outcome = makeFolders(FilePath(point.folder / kStateFolder));
    if (outcome) outcome = makeFolders(FilePath(point.folder / kKeptFolder));
    for (const auto& [key, bytes] : state) {
        // The first failure stops the writing and stays in outcome for the caller; the partly
        // filled folder is then removed.
        if (!outcome) break;
        outcome = writeFileAtomic(FilePath(point.folder / kStateFolder / encoded(key)), bytes);
    }
    if (!outcome) {
        removeFolder(point.folder);
        return std::nullopt;
    }
    // The point has no manifest yet. Until keep or finish writes one, another begin on this store
    // would take it for a leftover and remove it.
    return point;
}

PointState RestorePointStore::state(const RestorePoint& point) const {
    PointState state;
    std::error_code ec;
    for (fs::directory_iterator it(point.folder / kStateFolder, ec), end; !ec && it != end; it.increment(ec))
        if (auto bytes = readFile(FilePath(it->path()))) state.emplace(decoded(it->path().filename().string()), std::move(*bytes));
    return state;
}

IoResult RestorePointStore::keep(RestorePoint& point, std::string_view relative, const FilePath& file) {
    std::error_code ec;
    // The size is read before the move, because afterwards nothing stands at the old path. If it
    // cannot be read, 0 is recorded and the file is still kept.
    const auto size = static_cast<std::int64_t>(fs::file_size(file.full(), ec));
    // Numbered names keep two files of the same name from different folders apart: with two files
    // already kept, the next is stored as "3".
    const std::string stored = std::to_string(point.kept.size() + 1);
    const FilePath kept(point.folder / kKeptFolder / stored);
    IoResult result = renamePath(file, kept);
    // A rename cannot cross file systems. The original is deleted only after the copy has
    // succeeded, so a failed copy leaves the user's file where it was.
    if (result.error == EXDEV) {
        result = copyFileAtomic(file, kept);
        if (result) result = deleteFile(file);
    }
    if (!result) return result;
    point.kept.push_back({std::string(relative), stored, ec ? 0 : size});
    // Listed at once: a run killed later still leaves the file findable.
    return writeManifest(point);
}

IoResult RestorePointStore::bringBack(const RestorePoint& point, const KeptFile& kept, const FilePath& to) const {
    if (auto r = makeFolders(to.parent()); !r) return r;
    return copyFileAtomic(keptPath(point, kept), to);
}

FilePath RestorePointStore::keptPath(const RestorePoint& point, const KeptFile& kept) const {
    return FilePath(point.folder / kKeptFolder / kept.stored);
}

IoResult RestorePointStore::finish(RestorePoint& point, std::string summary) {
    point.summary = std::move(summary);
    // The manifest is written before the bounds are applied, so the new point is counted and, as
    // the highest number, is the one that is spared.
    if (auto r = writeManifest(point); !r) return r;
    dropBeyondBounds();
    return {};
}

void RestorePointStore::abandon(const RestorePoint& point) { removeFolder(point.folder); }

IoResult RestorePointStore::writeManifest(const RestorePoint& point) const {
    // The whole manifest is rewritten each time from the point in memory, so that object must hold
    // all files kept so far.
    std::string text = std::string(kManifestHead) + "\n";
    text += "time\t" + encoded(point.time) + "\n";
    text += "operation\t" + encoded(point.operation) + "\n";
    text += "summary\t" + encoded(point.summary) + "\n";
    for (const KeptFile& file : point.kept)
        text += "kept\t" + encoded(file.relative) + "\t" + encoded(file.stored) + "\t" + std::to_string(file.size) + "\n";
    return writeFileAtomic(FilePath(point.folder / kManifestName), text);
}

void RestorePointStore::dropBeyondBounds() {
    std::vector<RestorePoint> listed = points();
    std::int64_t kept = 0;
    for (const RestorePoint& point : listed) kept += point.keptBytes();
    std::size_t dropped = 0;
    // The loop ends before the last entry, so the newest point stays even if its kept files alone
    // exceed the size bound.
    for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
        // Both bounds must hold to stop. With 52 points, a bound of 50 and sizes within theirs, i
        // = 0 and i = 1 drop one each (52, then 51 left), and i = 2 finds 50 and stops.
        if (listed.size() - i <= bounds_.points && kept <= bounds_.keptBytes) break;
        kept -= listed[i].keptBytes();
        removeFolder(listed[i].folder);
        ++dropped;
    }
    // The new drops are added to the stored total, so the count runs on across runs.
    if (dropped > 0) writeFileAtomic(FilePath(folder_ / kDroppedName), std::to_string(droppedCount() + dropped));
}

}  // namespace korvana
