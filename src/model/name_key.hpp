#pragma once
// The key a name sorts by in the listings, shared by the sort and by find, which orders
// siblings by these keys without sorting their group where no two keys are equal.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "model/entry_table.hpp"

namespace areaedit {

// A name's sort key, folded once for a whole sort rather than for every comparison:
// the folded bytes, zeros after them, and the length in the last byte, read as four
// big-endian words. Comparing the words in turn orders two keys as CompareNameKeys does:
// where the names differ within the shorter one, the first differing byte decides; where
// one begins with the other, the shorter one's zeros are not above the longer one's
// bytes, and if those are zeros too the length decides.
struct SortKey {
  std::array<uint64_t, 4> words;
};

// a to z as their capitals in all eight bytes of word at once, as UpperCaseAscii does
// them one by one: a byte is a small letter when its low seven bits are at least 'a' and
// at most 'z' and its top bit is clear. No sum carries into the next byte.
inline uint64_t UpperCaseAsciiWord(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kTop = 0x8080808080808080ULL;
  constexpr uint64_t kEach = 0x0101010101010101ULL;
  const uint64_t low = word & kLow7;
  const uint64_t atLeastA = low + kEach * (0x80 - 'a');
  const uint64_t aboveZ = low + kEach * (0x80 - 'z' - 1);
  const uint64_t small = atLeastA & ~aboveZ & ~word & kTop;
  return word - (small >> 2);
}

// For each name length, the bits of each key word that hold the name's bytes.
inline constexpr auto kNameBits = [] {
  std::array<std::array<uint64_t, 4>, kNameLength + 1> bits{};
  for (int length = 0; length <= kNameLength; ++length) {
    for (int w = 0; w < 4; ++w) {
      const int kept = std::clamp(length - w * 8, 0, 8);
      bits[length][w] = kept == 0 ? 0 : ~uint64_t{0} << (64 - kept * 8);
    }
  }
  return bits;
}();

inline SortKey KeyOf(const NameText& name) {
  static_assert(sizeof name.bytes < 32);
  std::array<uint8_t, 32> bytes{};
  std::memcpy(bytes.data(), name.bytes.data(), sizeof name.bytes);
  const int length = name.Length();
  SortKey key;
  for (int w = 0; w < 4; ++w) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + w * 8, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    // What lies past the length is not part of the name.
    key.words[w] = UpperCaseAsciiWord(word & kNameBits[length][w]);
  }
  key.words[3] |= static_cast<uint64_t>(length);
  return key;
}

inline bool KeyLess(const SortKey& a, const SortKey& b) {
  for (size_t w = 0; w < 3; ++w) {
    if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
  }
  return a.words[3] < b.words[3];
}

}  // namespace areaedit
