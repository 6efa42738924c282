#pragma once
// Every error number the program can end with, and every place that can end it: the
// two halves of "Runtime error NNN at SSSS:OOOO.", kept together so that a number a
// user reports leads to one list.

#include <cstdint>

namespace areaedit {

namespace error {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int NoHandle = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int ReadPastEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int WriteProtected = 150;
inline constexpr int DriveNotReady = 152;
inline constexpr int UnknownMedia = 157;
inline constexpr int WriteFault = 160;  // also a terminal that refuses a frame
inline constexpr int ReadFault = 161;
inline constexpr int GeneralFailure = 162;
inline constexpr int OutOfMemory = 203;  // the start-up reservation failed
}  // namespace error

// The exit code of Ctrl-Break, which is no error number and prints no message.
inline constexpr int kBreakExitCode = 255;
// The exit code when the editor refuses the file instead of failing on an operation:
// it is no run-time error number, so a script can tell the two apart.
inline constexpr int kRefusedExitCode = 1;
// The file holds more records than the table has slots.
inline constexpr int kTooManyRecordsExitCode = kRefusedExitCode;

// Where a failed test sits, shown as "SSSS:OOOO". Each failing test site of the
// program has its own value.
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

}  // namespace areaedit
