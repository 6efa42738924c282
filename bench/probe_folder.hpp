#pragma once
// What the probes of the real editor share: the folder they start it in, a structure
// file with all 1000 slots in use (31002 bytes), and its start on a pseudo-terminal.

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// Starts binary in folder on a new 80x25 pseudo-terminal, as xterm in 24-bit colour in
// a UTF-8 locale; the child's process id, master set to the terminal's side.
inline pid_t StartEditor(const char* binary, const std::filesystem::path& folder, int& master) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// "PROBE AREAEDIT_BINARY [RUNS]": the binary as an absolute path (the editor starts in
// the scratch folder, where a relative one would no longer lead to it) and the runs;
// false, after the usage, when no binary is given.
inline bool ReadBinaryAndRuns(int argc, char** argv, int defaultRuns, std::string& binary,
                              int& runs) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s AREAEDIT_BINARY [RUNS]\n", argv[0]);
    return false;
  }
  binary = std::filesystem::absolute(argv[1]).string();
  runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultRuns;
  return true;
}

}  // namespace areaedit::probe
