#pragma once
// The lines the editor leaves on the terminal when it ends: what the save did, or where
// a run that could not save over the file left its tree.

#include <string>

#include "application/load_and_save.hpp"
#include "storage/beside_copy.hpp"

namespace areaedit {

// The line for the end of the run, with its line break; kNothingSavedNote for a report
// of no file. Control bytes of the names show as '?', so a file name cannot send the
// terminal a command.
std::string DescribeSave(const SaveReport& report);

// The end of the closing message of a run that could not save over the file: where its
// tree went instead (copy), and why not beside the file where it is elsewhere.
std::string WhereTheTreeIs(const BesideCopy& copy);

}  // namespace areaedit
