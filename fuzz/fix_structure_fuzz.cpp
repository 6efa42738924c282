// fix against any bytes: afterwards check finds no problem, every entry in use that
// could be read is still in use with its name, kind and list number, and a second fix
// has nothing left to do.
#include "areactl.hpp"
#include "storage/structure_format.hpp"

namespace {

// Slots 1 to the records that bytes hold whole (at most 1000), as the editor reads them.
int ReadRecords(const std::vector<uint8_t>& bytes, areaedit::EntryTable& table) {
  const areaedit::StructureLayout layout = areaedit::ScanStructure(bytes);
  const int count = std::min(layout.CompleteRecords, areaedit::kSlotCount);
  for (int slot = 1; slot <= count; ++slot) {
    areaedit::UnpackRecord(areaedit::RecordAt(bytes, slot), table[slot]);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> input(data,
                                   data + std::min<size_t>(size, areaedit::kLargestStructure));
  const areaedit::areactl::FixResult fixed = areaedit::areactl::FixStructure(input, size);
  if (!fixed.unrepaired.empty()) __builtin_trap();
  const areaedit::areactl::CheckReport report =
      areaedit::areactl::CheckStructure("fuzz", fixed.bytes, fixed.bytes.size());
  if (report.problems != 0) __builtin_trap();
  static areaedit::EntryTable before;
  static areaedit::EntryTable after;
  before = {};
  after = {};
  const int count = ReadRecords(input, before);
  ReadRecords(fixed.bytes, after);
  for (int slot = 1; slot <= count; ++slot) {
    const areaedit::Entry& was = before[slot];
    const areaedit::Entry& is = after[slot];
    if (was.InUse == 0) continue;
    if (is.InUse == 0 || !(is.Name == was.Name) || is.IsDirectory != was.IsDirectory ||
        is.ListNumber != was.ListNumber) {
      __builtin_trap();
    }
  }
  if (!areaedit::areactl::FixStructure(fixed.bytes, fixed.bytes.size()).changes.empty()) {
    __builtin_trap();
  }
  return 0;
}
