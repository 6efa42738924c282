#pragma once
// A sink for the frame writer that keeps only how many bytes went into it: the length
// of one way of painting, worked out by the very code that would write it, so that the
// length and the bytes written later can never disagree.

#include <cstddef>
#include <string>
#include <string_view>

namespace areaedit {

struct ByteCount {
  size_t bytes = 0;
  size_t size() const { return bytes; }
  void push_back(char) { ++bytes; }
  void append(const char*, size_t count) { bytes += count; }
  void append(size_t count, char) { bytes += count; }
  void append(const char* first, const char* last) { bytes += static_cast<size_t>(last - first); }
  ByteCount& operator+=(char) {
    ++bytes;
    return *this;
  }
  ByteCount& operator+=(std::string_view text) {
    bytes += text.size();
    return *this;
  }
};

}  // namespace areaedit
