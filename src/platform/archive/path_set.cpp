/*
 * Two open-addressing hash sets with linear probing. PathSet appends each path to one byte block
 * and keeps its place and a hash tag in a slot; PathHashSet stores the bare hash as the slot. Both
 * double their table before it gets more than half full, so a probe always meets an empty slot and
 * ends.
 */
#include "platform/archive/path_set.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace korvana {
namespace {

constexpr int kOffsetBits = 40;
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;

std::uint64_t hashBytes(std::string_view path) { return std::hash<std::string_view>{}(path); }
std::uint64_t tagOf(std::uint64_t hash) { return hash >> kOffsetBits; }

}  // namespace

// Takes a filled slot only. The view points into bytes_, so the next insert may invalidate it.
std::string_view PathSet::at(std::uint64_t slot) const {
    const std::size_t offset = (slot & kOffsetMask) - 1;
    std::uint32_t length = 0;
    std::memcpy(&length, bytes_.data() + offset, sizeof length);
    return std::string_view(bytes_).substr(offset + sizeof length, length);
}

// The slot that holds path, or the empty one where it would go.
std::size_t PathSet::find(std::string_view path, std::uint64_t hash) const {
    // Works as a remainder because the table's size stays a power of two: 1024, then doubled.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        // The tag spares most reads of bytes_; equal tags still need the full comparison.
        if (slot == 0 || (slot >> kOffsetBits == tagOf(hash) && at(slot) == path)) return i;
    }
}

bool PathSet::contains(std::string_view path) const { return slots_[find(path, hashBytes(path))] != 0; }

bool PathSet::insert(std::string_view path) {
    const std::uint64_t hash = hashBytes(path);
    std::size_t i = find(path, hash);
    if (slots_[i] != 0) return false;
    // With 1024 slots the 513th path triggers growth, as 2 * 513 > 1024. The new mask makes the
    // found index stale.
    if (2 * (size_ + 1) > slots_.size()) {
        grow();
        i = find(path, hash);
    }
    const auto length = static_cast<std::uint32_t>(path.size());
    // Offset plus one keeps the first slot from being 0. After "abc" at offset 0, the next path
    // starts at 7 and stores 8.
    slots_[i] = (tagOf(hash) << kOffsetBits) | (bytes_.size() + 1);
    bytes_.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes_.append(path);
    ++size_;
    return true;
}

void PathSet::grow() {
    std::vector<std::uint64_t> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0) continue;
        // The slot keeps only the hash's top 24 bits, so the full hash is computed again from the
        // path.
        std::size_t i = hashBytes(at(slot)) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

std::uint64_t PathHashSet::hashOf(std::string_view path) {
    // 0 marks an empty slot: the one path of that hash shares a slot value with another.
    return std::max<std::uint64_t>(hashBytes(path), 1);
}

std::size_t PathHashSet::find(std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0 && slots_[i] != hash) i = (i + 1) & mask;
    return i;
}

bool PathHashSet::contains(std::uint64_t hash) const { return slots_[find(hash)] != 0; }

// Expects a value from hashOf: a 0 would be written as an empty slot and still counted.
bool PathHashSet::insert(std::uint64_t hash) {
    if (slots_[find(hash)] != 0) return false;
    if (2 * (size_ + 1) > slots_.size()) {
        std::vector<std::uint64_t> old(slots_.size() * 2);
        old.swap(slots_);
        for (const std::uint64_t slot : old)
            if (slot != 0) slots_[find(slot)] = slot;
    }
    slots_[find(hash)] = hash;
    ++size_;
    return true;
}

}  // namespace korvana
