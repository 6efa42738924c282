#pragma once
// The editor's first screen as a picture (areaedit --svg): drawn by the editor's own
// start-up, view, menu and palette on the headless console, so the terminal is never
// touched, with the structure file opened for reading only.

#include <string>

#include "storage/structure_format.hpp"

namespace areaedit {

struct FirstScreenRequest {
  std::string Path = kStructureFileName;  // the structure file
  // The directory shown, as FindTreePath names it; "" for the MainDirectory.
  std::string Directory;
};

// Adds the screen as SVG to out and returns 0. When the file cannot be loaded, adds the
// editor's stop message to err and returns its exit code; when Directory names no
// entry, or more than one, says so on err and returns 1. Nothing is written to any
// file, and no lock is taken.
int WriteFirstScreenSvg(const FirstScreenRequest& request, std::string& out, std::string& err);

}  // namespace areaedit
