#include "base/number_text.hpp"

#include <charconv>
#include <cstdint>

namespace areaedit {

FixedText<6> NumberText(int16_t value) {
  char digits[8];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return FixedText<6>(std::string_view(digits, result.ptr - digits));
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits after the sign: the 32-bit value, or false when there are none, a
// stray character follows, or the value does not fit.
bool ParseMagnitude(std::string_view digits, uint32_t& value) {
  const bool hex = !digits.empty() && digits.front() == '$';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return false;
  const uint64_t limit = hex ? 0xFFFFFFFFull : 0x7FFFFFFFull;
  const uint64_t base = hex ? 16 : 10;
  uint64_t magnitude = 0;
  for (char c : digits) {
    const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * base + static_cast<uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  value = static_cast<uint32_t>(magnitude);
  return true;
}

}  // namespace

ParsedNumber ParseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint32_t value = 0;
  if (!ParseMagnitude(text, value)) return {};
  if (negative) value = 0u - value;  // two's complement negation in 32 bits
  return {static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu)), true};
}

}  // namespace areaedit
