#pragma once
// The folder the probes start the real editor in: a structure file with all 1000 slots
// in use (31002 bytes).

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/structure_format.hpp"

namespace areaedit::probe {

// 20 directories at the top holding the rest, or (flat) all 1000 at the top, where a
// Down past the 20 shown scrolls the listing.
inline std::vector<uint8_t> FullStructure(bool flat = false) {
  auto table = std::make_unique<EntryTable>();
  for (int i = 1; i <= kSlotCount; ++i) {
    Entry& entry = (*table)[i];
    entry.InUse = 1;
    entry.IsDirectory = i <= 20 && !flat ? 1 : 0;
    entry.Parent = static_cast<EntryIndex>(i <= 20 || flat ? 0 : 1 + i % 20);
    entry.ListNumber = static_cast<int16_t>(i);
    entry.Name.Assign("Entry " + std::to_string(i));
  }
  return EncodeStructure(*table);
}

// A fresh folder under /tmp holding structure as vaskfile.dat; empty when it cannot
// be made (said on standard error).
inline std::filesystem::path FolderHolding(const std::vector<uint8_t>& structure) {
  char pattern[] = "/tmp/areaedit-probe.XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("areaedit probe: cannot make a folder");
    return {};
  }
  const std::filesystem::path folder = pattern;
  std::FILE* file = std::fopen((folder / "vaskfile.dat").c_str(), "wb");
  if (file == nullptr ||
      std::fwrite(structure.data(), 1, structure.size(), file) != structure.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write the structure file in %s\n", folder.c_str());
    return {};
  }
  return folder;
}

}  // namespace areaedit::probe
