#pragma once
// Integers as the screen shows and the operator types them.

#include <cstdint>
#include <string_view>

#include "base/fixed_text.hpp"

namespace areaedit {

// Decimal digits with a leading minus for negatives; no blanks or leading zeros.
FixedText<6> NumberText(int16_t value);

struct ParsedNumber {
  int16_t Value = 0;  // 0 when IsNumber is false
  bool IsNumber = false;
};

// Leading blanks, an optional sign, then decimal digits or '$' and hexadecimal digits,
// and nothing after. Built in 32 bits (a decimal magnitude beyond 2147483647 or a
// hexadecimal value wider than 32 bits is not a number); the result is the low 16 bits
// of the signed 32-bit value, so '40000' gives -25536.
ParsedNumber ParseNumber(std::string_view text);

}  // namespace areaedit
