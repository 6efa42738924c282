#pragma once
// Ending the program: the normal end, the run-time error stop and Ctrl-Break all
// restore the terminal first and then print, so the user reads the message on the
// normal screen.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/cp437.hpp"  // Printable, for the messages of the program's end
#include "base/error_numbers.hpp"

namespace areaedit {

// "Runtime error NNN at SSSS:OOOO." and a carriage return and line feed.
std::string_view FormatRuntimeError(int number, ErrorSite where, char (&buffer)[40]);

// Shows the last frame, restores the terminal, prints the message and exits with number.
[[noreturn]] void RuntimeErrorStop(int number, ErrorSite where);
// The same, with hint as one more line after the message: what the user can do about
// it (none when empty). The message itself stays as it is, for scripts that read it.
[[noreturn]] void RuntimeErrorStop(int number, ErrorSite where, std::string_view hint);
// The same, with "^C" and a line break, then the break note, and exit code 255.
[[noreturn]] void BreakStop();
// The line BreakStop writes after "^C", with its line break: at first that nothing was
// saved. A save sets it once its new file is in place, as a break at the save's last
// progress write comes after that. "" writes nothing after "^C".
void SetBreakNote(std::string_view note);
inline constexpr std::string_view kNothingSavedNote = "Nothing was saved.\n";
// Restores the terminal, prints farewell (may be empty) and exits with exitCode.
// Removes the pending file first.
[[noreturn]] void EndProgram(int exitCode, std::string_view farewell);

}  // namespace areaedit
