#pragma once
// Sets of the paths of an archive of a million entries, kept compact: a string and a node for
// each would cost several times as much.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

// The paths themselves: one block of bytes and a table of 8-byte slots.
class PathSet {
public:
    // Whether path was not in the set before.
    bool insert(std::string_view path);
    bool contains(std::string_view path) const;

private:
    // A slot holds 1 + the offset of a path's length in bytes_ (40 bits) and a tag of its hash
    // (24 bits); 0 is an empty slot.
    std::size_t find(std::string_view path, std::uint64_t hash) const;
    std::string_view at(std::uint64_t slot) const;
    void grow();

    std::string bytes_;  // each path as its 4-byte length, then its bytes
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(1024);
    std::size_t size_ = 0;
};

// Only the paths' 64-bit hashes, 16 bytes a path at most: a hit is a path seen before, or
// (about once in 2^64 pairs) another path of the same hash, for the caller to confirm.
class PathHashSet {
public:
    static std::uint64_t hashOf(std::string_view path);
    bool insert(std::uint64_t hash);
    bool contains(std::uint64_t hash) const;

private:
    std::size_t find(std::uint64_t hash) const;
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(1024);  // 0 is an empty slot
    std::size_t size_ = 0;
};

}  // namespace korvana
