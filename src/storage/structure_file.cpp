#include "storage/structure_file.hpp"

namespace areaedit {

// Placeholder until the file format lands: an empty tree, and nothing written.
void LoadStructure(EntryTable& table) {
  for (int i = 1; i <= kSlotCount; ++i) table[i].InUse = 0;
}

void SaveStructure(const EntryTable&) {}

}  // namespace areaedit
