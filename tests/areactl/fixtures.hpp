#pragma once
// Small structure files for areactl's tests, built record by record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/structure_format.hpp"

namespace areaedit::testing {

// One 31-byte record: flag bytes as given (so that odd ones can be written), the name's
// bytes padded with NULs, Parent and ListNumber low byte first.
inline std::vector<uint8_t> Record(uint8_t inUse, uint8_t isDirectory, std::string_view name,
                                   int16_t parent, int16_t listNumber = 0) {
  std::vector<uint8_t> record{inUse, isDirectory};
  record.insert(record.end(), name.begin(), name.end());
  record.resize(2 + kNameLength, 0);
  const Word p = PackWord(parent);
  const Word l = PackWord(listNumber);
  record.insert(record.end(), {p[0], p[1], l[0], l[1]});
  return record;
}

inline std::vector<uint8_t> Directory(std::string_view name, int16_t parent) {
  return Record('Y', 'Y', name, parent);
}
inline std::vector<uint8_t> List(std::string_view name, int16_t parent, int16_t number = 1) {
  return Record('Y', 'N', name, parent, number);
}
inline std::vector<uint8_t> FreeSlot() {
  return Record('N', 'N', "", 0);
}

// A count, then the records.
using Records = std::vector<std::vector<uint8_t>>;

inline std::vector<uint8_t> File(int16_t count, const Records& records) {
  std::vector<uint8_t> file;
  const Word c = PackWord(count);
  file.insert(file.end(), c.begin(), c.end());
  for (const auto& record : records) file.insert(file.end(), record.begin(), record.end());
  return file;
}

// A file of exactly the records given, the count being their number.
inline std::vector<uint8_t> File(const Records& records) {
  return File(static_cast<int16_t>(records.size()), records);
}

}  // namespace areaedit::testing
