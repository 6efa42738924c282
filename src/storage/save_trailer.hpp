#pragma once
// The marks of a save that rewrites the structure file in place (where its folder may
// not be written), so that a kill at any moment leaves a file that the next load can
// tell and put right: never a mix of the old and the new contents.
//
// The save first appends, after the old contents (length L): a head mark at L, the new
// contents (length N) at P = max(L + 16, N), so that they never overlap the front, and a
// trailer mark right after them; it flushes, then copies the new contents to the front
// (the count bytes last), cuts the file to N and flushes again. The board's programs
// read only the count and the records, so nothing appended disturbs them.
//
// At a load, a whole trailer (its magic, a length that fits, and the checksum of the
// contents before it) means the copy may have begun: finishing it gives the new file.
// Without one, a head mark where the old count ends means the append never finished:
// the front still holds the old file whole, and cutting the file to L gives it back.

#include <cstddef>
#include <cstdint>

#include "storage/file_errors.hpp"

namespace areaedit {

inline constexpr uint64_t kSaveMarkBytes = 16;  // magic (8), length (4), CRC-32 (4)

// Where an in-place save that writes newLength bytes over a file of oldLength bytes puts
// the new contents.
constexpr uint64_t SaveBlockAt(uint64_t oldLength, uint64_t newLength) {
  return oldLength + kSaveMarkBytes > newLength ? oldLength + kSaveMarkBytes : newLength;
}

// The two marks, as written: the head at the old end, the trailer after the new contents.
[[nodiscard]] int WriteSaveHead(int fd, uint64_t oldLength, uint32_t newLength);
[[nodiscard]] int WriteSaveTrailer(int fd, uint64_t at, uint32_t newLength, uint32_t checksum);
uint32_t SaveChecksum(uint32_t running, const uint8_t* bytes, size_t length);

enum class SaveTail {
  None,        // no mark of an unfinished save
  Whole,       // a whole trailer: the new contents are whole at the end
  Unfinished,  // a head mark only: the old contents are whole at the front
};

struct FoundTail {
  SaveTail Kind = SaveTail::None;
  uint64_t NewAt = 0;      // Whole: where the new contents stand
  uint32_t NewLength = 0;  // Whole: their length
  uint64_t OldLength = 0;  // Unfinished: the old file's length
};

// Looks at the end of the file open as fd (length bytes long) for the marks.
FoundTail FindSaveTail(int fd, uint64_t length);

// Copies the new contents to the front (the count bytes last, so that until the copy
// is whole the front still leads to the head mark), flushes, cuts the file to their
// length and flushes again. The ending signals wait meanwhile. Running it again after a
// kill does the same, so it may be stopped at any point.
[[nodiscard]] int FinishSave(int fd, const FoundTail& tail);
// Cuts the file back to the old contents and flushes.
[[nodiscard]] int DropUnfinishedSave(int fd, const FoundTail& tail);

}  // namespace areaedit
