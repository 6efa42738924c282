/*
 * Lets a file be rewritten in place without a kill losing both versions. The new contents are
 * appended after the old between a head mark and a trailer, and only then copied to the front.
 * FindSaveTail tells from these marks how far a save got; its result goes to FinishSave when the
 * trailer is whole, or to DropUnfinishedSave when there is only a head.
 */
#include "storage/save_trailer.hpp"

#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "storage/structure_format.hpp"
#include "storage/temporary_file.hpp"
#include "temp_file_registry/temp_file_registry.hpp"

namespace areaedit {

namespace {

// The first byte is no record's first byte ("Y" or "N") and no count's low byte that a
// file of this length could have; the rest makes a chance match of eight bytes remote.
constexpr std::array<uint8_t, 8> kHeadMagic = {0x1A, 'V', 'S', 'A', 'V', 'E', 0x00, 'H'};
// Differs from the head's in its last byte, so a head mark at the very end of a file is not taken
// for a trailer.
constexpr std::array<uint8_t, 8> kTrailerMagic = {0x1A, 'V', 'S', 'A', 'V', 'E', 0x00, 'T'};
// No save writes more than a whole structure; a mark that says more is no mark of ours.
constexpr uint32_t kLongestSaved = 16u << 20;

using Mark = std::array<uint8_t, kSaveMarkBytes>;

// Magic in bytes 0 to 7, length from 8, checksum from 12, both low byte first on any machine: a
// length of 300 is stored as 2C 01 00 00.
Mark MakeMark(const std::array<uint8_t, 8>& magic, uint32_t length, uint32_t checksum) {
  Mark mark{};
  std::memcpy(mark.data(), magic.data(), magic.size());
  for (int k = 0; k < 4; ++k) {
    mark[8 + k] = static_cast<uint8_t>(length >> (8 * k));
    mark[12 + k] = static_cast<uint8_t>(checksum >> (8 * k));
  }
  return mark;
}

// Undoes MakeMark's byte order by starting at the highest byte.
uint32_t Field(const Mark& mark, size_t at) {
  uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = (value << 8) | mark[at + static_cast<size_t>(k)];
  return value;
}

// All or nothing: short reads are continued, and reaching the end of the file early counts as
// failure.
bool ReadAt(int fd, uint64_t at, uint8_t* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t got = pread(fd, bytes + done, length - done, static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool HasMagic(const Mark& mark, const std::array<uint8_t, 8>& magic) {
  return std::memcmp(mark.data(), magic.data(), magic.size()) == 0;
}

// A whole trailer at the end of a file of length bytes.
bool FindTrailer(int fd, uint64_t length, FoundTail& tail) {
  Mark mark{};
  // The length is tested first, as the unsigned subtraction would wrap for a shorter file.
  if (length < kSaveMarkBytes || !ReadAt(fd, length - kSaveMarkBytes, mark.data(), mark.size()) ||
      !HasMagic(mark, kTrailerMagic)) {
    return false;
  }
  const uint32_t newLength = Field(mark, 8);
  // Checked before the buffer is allocated from a number read off the disk; the first limit also
  // keeps the sum from overflowing.
  if (newLength > kLongestSaved || newLength + kSaveMarkBytes > length) return false;
  std::vector<uint8_t> contents(newLength);
  // With 16-byte marks, a file of 1000 bytes and a new length of 500 put the contents at 484.
  const uint64_t at = length - kSaveMarkBytes - newLength;
  if (!ReadAt(fd, at, contents.data(), contents.size())) return false;
  // Contents and trailer are flushed together, so after a crash the trailer may be on disk without
  // all the contents; the checksum shows that.
  if (SaveChecksum(0, contents.data(), contents.size()) != Field(mark, 12)) return false;
  tail = {SaveTail::Whole, at, newLength, 0};
  return true;
}

}  // namespace

// Pass 0 to start and the last result to go on: the pieces summed during a save give the same
// value as one pass over the whole.
uint32_t SaveChecksum(uint32_t running, const uint8_t* bytes, size_t length) {
  // zlib's CRC-32, as every packaged system has it.
  return static_cast<uint32_t>(crc32(running, bytes, static_cast<uInt>(length)));
}

// The checksum stays 0 because the contents are not written yet; FindSaveTail goes by the magic
// alone.
int WriteSaveHead(int fd, uint64_t oldLength, uint32_t newLength) {
  const Mark mark = MakeMark(kHeadMagic, newLength, 0);
  return WriteAll(fd, mark, static_cast<int64_t>(oldLength));
}

// The newLength bytes must end exactly at this offset, since FindTrailer counts back from the
// trailer to find them.
int WriteSaveTrailer(int fd, uint64_t at, uint32_t newLength, uint32_t checksum) {
  const Mark mark = MakeMark(kTrailerMagic, newLength, checksum);
  return WriteAll(fd, mark, static_cast<int64_t>(at));
}

FoundTail FindSaveTail(int fd, uint64_t length) {
  FoundTail tail;
  // The trailer comes first: a completed block may still have its head mark before it, and going
  // by that would throw the new contents away.
  if (FindTrailer(fd, length, tail)) return tail;
  std::array<uint8_t, kCountBytes> count{};
  if (!ReadAt(fd, 0, count.data(), count.size())) return {};
  // The count at the front gives the old contents' length, and so where a head mark would be.
  const uint64_t oldLength = StructureLength(UnpackWord({count[0], count[1]}));
  Mark mark{};
  if (length < oldLength + kSaveMarkBytes || !ReadAt(fd, oldLength, mark.data(), mark.size()) ||
      !HasMagic(mark, kHeadMagic)) {
    return {};
  }
  return {SaveTail::Unfinished, 0, 0, oldLength};
}

// Needs a Whole tail: an Unfinished one has NewLength 0 and would empty the file. Everything is
// read before the first write, so a failed read leaves the front as it was.
int FinishSave(int fd, const FoundTail& tail) {
  std::vector<uint8_t> contents(tail.NewLength);
  if (!ReadAt(fd, tail.NewAt, contents.data(), contents.size())) return error::ReadFault;
  const EndingSignalsHeld held;  // a few writes of at most 31 KB: done before any ending
  const size_t head = std::min<size_t>(contents.size(), kCountBytes);
  const std::span<const uint8_t> all(contents);
  if (int failure = WriteAll(fd, all.subspan(head), static_cast<int64_t>(head))) return failure;
  if (int failure = WriteAll(fd, all.first(head), 0)) return failure;
  // The front must be on disk before the cut removes the appended copy, or a crash could leave
  // neither whole. Until then the trailer lets the copy be made again.
  if (fsync(fd) != 0 && errno != EINVAL) return ErrorNumber(errno, FileStep::Flush);
  if (ftruncate(fd, static_cast<off_t>(tail.NewLength)) != 0) {
    return ErrorNumber(errno, FileStep::Write);
  }
  if (fsync(fd) != 0 && errno != EINVAL) return ErrorNumber(errno, FileStep::Flush);
  return 0;
}

// Needs an Unfinished tail, as OldLength is 0 in a Whole one. Cutting is enough because the save
// had written only past the old contents.
int DropUnfinishedSave(int fd, const FoundTail& tail) {
  if (ftruncate(fd, static_cast<off_t>(tail.OldLength)) != 0) {
    return ErrorNumber(errno, FileStep::Write);
  }
  if (fsync(fd) != 0 && errno != EINVAL) return ErrorNumber(errno, FileStep::Flush);
  return 0;
}

}  // namespace areaedit
