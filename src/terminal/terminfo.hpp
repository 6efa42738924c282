#pragma once
// The terminal's description from the terminfo database, kept behind these few
// functions so that the database header's capability macros stay out of other code.

#include <optional>
#include <string>

namespace areaedit {

// Loads the description of terminal type term. False when the database has no entry
// for it; the other functions then find nothing. The type already loaded is not read
// again: the editor asks whether its terminal can draw, then reads its profile.
bool LoadTerminfo(const char* term);
// Frees the loaded description.
void UnloadTerminfo();

// A string capability without its padding delays, or nothing when the terminal lacks it.
std::optional<std::string> TerminfoString(const char* name);
// A numeric capability, or -1.
int TerminfoNumber(const char* name);
// Whether a boolean capability is set. An extended capability the description gives
// as a number or a string (RGB is given all three ways) also counts as set.
bool TerminfoFlag(const char* name);

}  // namespace areaedit
