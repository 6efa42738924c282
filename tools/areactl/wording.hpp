/*
 * Formats short message pieces: printf-style text and counts with the right noun.
 */
#pragma once
// Small pieces of areactl's messages.

#include <cstdio>
#include <string>

#include "base/cp437.hpp"
#include "model/entry_table.hpp"
#include "model/tree_path.hpp"  // Quoted

namespace areaedit::areactl {

// Text past 255 characters is cut off. Values pass through C varargs, so give c_str(), not a
// std::string.
template <typename... Values>
std::string Format(const char* format, Values... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// "1 entry", "3 entries".
inline std::string Plural(long long number, const char* one, const char* many) {
  return std::to_string(number) + " " + (number == 1 ? one : many);
}

}  // namespace areaedit::areactl
