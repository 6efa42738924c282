#include "model/name_match.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace areaedit {

namespace {

// UpperCaseAscii of every byte, looked up: a find compares many names.
constexpr std::array<uint8_t, 256> kFolded = [] {
  std::array<uint8_t, 256> folded{};
  for (int c = 0; c < 256; ++c) folded[c] = UpperCaseAscii(static_cast<uint8_t>(c));
  return folded;
}();

uint8_t Folded(char c) {
  return kFolded[static_cast<uint8_t>(c)];
}

}  // namespace

FragmentScan ScanFor(std::string_view fragment) {
  FragmentScan scan{fragment};
  if (fragment.empty()) return scan;
  for (int i = 0; i < 2; ++i) {
    const uint8_t folded = Folded(i == 0 ? fragment.front() : fragment.back());
    scan.capital[i].fill(folded);
    scan.small[i].fill(folded >= 'A' && folded <= 'Z' ? static_cast<uint8_t>(folded + 0x20)
                                                      : folded);
  }
  return scan;
}

namespace {

// Bit i set where byte i of the name is the fragment's first byte in either case and,
// where the fragment is longer, byte i + length - 1 its last: where the fragment may
// start. Bits above last, the last place it can start, may be set too.
[[gnu::always_inline]] inline uint32_t PlacesToLook(const NameText& name, const FragmentScan& scan,
                                                    size_t last) {
  // The name with zeros after it, so that every load below stays inside: a fragment that
  // can start past 15 is at most 9 bytes long, so no load reaches past byte 40.
  std::array<char, 48> bytes{};
  std::memcpy(bytes.data(), name.bytes.data(), sizeof name.bytes);
  const size_t toLast = scan.fragment.size() - 1;
#if defined(__SSE2__)
  const auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
  const auto either = [&](size_t at, int i) {
    const __m128i here = load(bytes.data() + at);
    return _mm_or_si128(_mm_cmpeq_epi8(here, load(scan.capital[i].data())),
                        _mm_cmpeq_epi8(here, load(scan.small[i].data())));
  };
  const auto places = [&](size_t from) {
    __m128i found = either(from, 0);
    if (toLast > 0) found = _mm_and_si128(found, either(from + toLast, 1));
    return static_cast<uint32_t>(_mm_movemask_epi8(found));
  };
  const uint32_t low = places(0);
  return last <= 15 ? low : low | places(16) << 16;
#else
  const auto either = [&](size_t at, int i) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    return byte == scan.capital[i][0] || byte == scan.small[i][0];
  };
  uint32_t places = 0;
  for (size_t at = 0; at <= last; ++at) {
    if (either(at, 0) && either(at + toLast, 1)) places |= uint32_t{1} << at;
  }
  return places;
#endif
}

bool FoldedEqual(const char* text, std::string_view fragment) {
  for (size_t i = 0; i < fragment.size(); ++i) {
    if (Folded(text[i]) != Folded(fragment[i])) return false;
  }
  return true;
}

// Inlined into the table's loop, where the scan's vectors stay in registers.
[[gnu::always_inline]] inline bool Holds(const NameText& name, const FragmentScan& scan) {
  const std::string_view fragment = scan.fragment;
  // FixedText keeps its length within its 25 bytes, as every View of a name relies on;
  // the shifts below rely on it too.
  assert(name.Length() <= kNameLength);
  const size_t length = static_cast<size_t>(name.Length());
  if (fragment.size() > length) return false;
  if (fragment.empty()) return true;
  const size_t last = length - fragment.size();  // the last place it can start
  uint32_t starts = PlacesToLook(name, scan, last) & ((uint32_t{2} << last) - 1);
  for (; starts != 0; starts &= starts - 1) {
    if (FoldedEqual(name.bytes.data() + std::countr_zero(starts), fragment)) return true;
  }
  return false;
}

}  // namespace

bool NameContains(const NameText& name, const FragmentScan& scan) {
  return Holds(name, scan);
}

void MarkNamesContaining(const EntryTable& table, const FragmentScan& scan,
                         std::array<uint8_t, kSlotCount + 1>& marks, uint8_t mark) {
  const FragmentScan kept = scan;  // a copy the marks cannot alias, kept in registers
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (table[slot].InUse != 0 && Holds(table[slot].Name, kept)) marks[slot] |= mark;
  }
}

bool NameContains(const NameText& name, std::string_view fragment) {
  return NameContains(name, ScanFor(fragment));
}

}  // namespace areaedit
