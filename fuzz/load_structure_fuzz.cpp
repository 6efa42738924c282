// The loader against any bytes: it must never store outside the table, and whatever
// it loads must save back as the same records with the flags read as "Y" or "N".
#include <vector>

#include "storage/structure_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static areaedit::EntryTable table;
  const auto result = areaedit::DecodeStructure({data, size}, table);
  if (result.Outcome != areaedit::DecodeOutcome::Whole || result.Layout.Count <= 0) return 0;
  std::vector<uint8_t> expected(data, data + areaedit::StructureLength(result.Layout.Count));
  for (size_t at = 2; at < expected.size(); at += areaedit::kRecordBytes) {
    for (size_t flag = at; flag < at + 2; ++flag) {
      expected[flag] =
          expected[flag] == areaedit::kFlagYes ? areaedit::kFlagYes : areaedit::kFlagNo;
    }
  }
  if (areaedit::EncodeStructure(table, result.Layout.Count) != expected) __builtin_trap();
  return 0;
}
