#pragma once
// Whether a name holds a fragment, letters a to z compared as their capitals as the
// listing's sort compares them (bytes above 0x7F as they are): what / and N look for.

#include <array>
#include <cstdint>
#include <string_view>

#include "model/entry_table.hpp"

namespace areaedit {

// A fragment made ready for testing many names: a name is passed over where its first
// and last bytes, in either case, never stand as far apart as they do in the fragment,
// which costs a few vector compares of the whole name. Written by hand: memchr and
// memmem know no case, strcasestr stops at a zero byte (a name may hold one), and a name
// is at most 25 bytes.
struct FragmentScan {
  std::string_view fragment;  // the caller keeps it while the scan is used
  // Its first and its last byte folded, and as small letters (as they are where no
  // letter), each in all 16 bytes.
  std::array<std::array<uint8_t, 16>, 2> capital{};
  std::array<std::array<uint8_t, 16>, 2> small{};
};

FragmentScan ScanFor(std::string_view fragment);

// True when name contains the fragment. An empty fragment is in every name.
bool NameContains(const NameText& name, const FragmentScan& scan);
bool NameContains(const NameText& name, std::string_view fragment);

// Adds mark to marks[slot] for every slot in use whose name contains the fragment: the
// whole table in one loop, for a find that must know every match.
void MarkNamesContaining(const EntryTable& table, const FragmentScan& scan,
                         std::array<uint8_t, kSlotCount + 1>& marks, uint8_t mark);

}  // namespace areaedit
