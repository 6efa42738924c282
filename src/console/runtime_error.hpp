#pragma once
// Ending the program: the normal end, the run-time error stop and Ctrl-Break all
// restore the terminal first and then print, so the user reads the message on the
// normal screen.

#include <cstdint>
#include <string>
#include <string_view>

namespace areaedit {

// Where a failed test sits, shown as "SSSS:OOOO" in the run-time error message. Each
// failing test site of the program has its own value, and every value is listed here
// so that a message a user reports points at one place.
struct ErrorSite {
  uint16_t Segment;
  uint16_t Offset;
};

namespace site {
// Start-up memory reservation (error 203).
inline constexpr ErrorSite ReserveEntryTable{0x0001, 0x0010};
inline constexpr ErrorSite ReserveCopies{0x0001, 0x0020};
// Console: showing a frame, reading a key or a line.
inline constexpr ErrorSite ConsoleWrite{0x0002, 0x0010};
inline constexpr ErrorSite ConsoleReadLine{0x0002, 0x0020};
// Loading the structure file.
inline constexpr ErrorSite LoadOpen{0x0003, 0x0010};
inline constexpr ErrorSite LoadReadCount{0x0003, 0x0020};
inline constexpr ErrorSite LoadReadRecord{0x0003, 0x0030};
inline constexpr ErrorSite LoadClose{0x0003, 0x0040};
// Saving the structure file.
inline constexpr ErrorSite SaveCreate{0x0004, 0x0010};
inline constexpr ErrorSite SaveWriteCount{0x0004, 0x0020};
inline constexpr ErrorSite SaveWriteRecord{0x0004, 0x0030};
inline constexpr ErrorSite SaveFlush{0x0004, 0x0040};
inline constexpr ErrorSite SaveClose{0x0004, 0x0050};
inline constexpr ErrorSite SaveReplace{0x0004, 0x0060};
inline constexpr ErrorSite SaveBackup{0x0004, 0x0070};
// The new file is in place, but flushing its folder failed: it may not be on disk yet.
inline constexpr ErrorSite SaveFlushFolder{0x0004, 0x0080};
}  // namespace site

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

// Text for the terminal, such as a path in a message: valid UTF-8 stays, every control
// character (C0, DEL, C1), which a hostile file name can hold to move the cursor or
// retitle the window, and every byte of a malformed sequence becomes '?'.
std::string Printable(std::string_view text);

// A file that must not outlive the program, such as a save's hidden temporary file:
// the program may end half-way through the save (Ctrl-Break, another stop, a signal)
// without running any destructor. The path is copied; nullptr or "" clears it. One
// file at a time: setting another replaces the first.
void SetPendingFile(const char* path);
// Unlinks the pending file, if any, and clears it. Async-signal-safe, so that a signal
// handler that ends the program may call it.
void RemovePendingFile();

}  // namespace areaedit
