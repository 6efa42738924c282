// areactl: checks, prints, exports and imports "vaskfile.dat" from the command line.

#include <iostream>

#include "areactl.hpp"
#include "temp_file_registry/temp_file_registry.hpp"

int main(int argc, char** argv) {
  // Ctrl-C in the middle of a write leaves no temporary file behind.
  areaedit::RemovePendingFileOnSignals();
  const int code = areaedit::areactl::RunAreactl(argc, argv, std::cout, std::cerr);
  // An export into a full disk must not look like success.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "areactl: standard output could not be written\n";
    return areaedit::areactl::kExitUnreadable;
  }
  return code;
}
