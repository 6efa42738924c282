#pragma once
// Fixed-capacity byte texts. The editor works on texts of at most 255 code page 437
// bytes that carry their own length; a name holds at most 25. Keeping them in fixed
// arrays means a turn of the selection loop never allocates.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace areaedit {

// a to z as their capitals; every other byte, those above 0x7F too, as it is. Keys are
// compared and names sorted this way.
constexpr uint8_t UpperCaseAscii(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c;
}

template <int Capacity>
struct FixedText {
  static_assert(Capacity > 0 && Capacity <= 255);
  static constexpr int kCapacity = Capacity;

  uint8_t length = 0;
  std::array<char, Capacity> bytes{};

  FixedText() = default;
  // Takes the first Capacity bytes of text; the rest is dropped.
  explicit FixedText(std::string_view text) { Assign(text); }

  std::string_view View() const { return {bytes.data(), length}; }
  int Length() const { return length; }
  bool Empty() const { return length == 0; }
  bool Full() const { return length == Capacity; }
  uint8_t At(int index) const { return static_cast<uint8_t>(bytes[index]); }

  void Clear() { length = 0; }
  void Assign(std::string_view text) {
    length = static_cast<uint8_t>(std::min<size_t>(text.size(), Capacity));
    std::copy_n(text.data(), length, bytes.data());
  }
  // Appends as much of text as fits; returns false if anything was dropped.
  bool Append(std::string_view text) {
    for (char c : text) {
      if (!Append(c)) return false;
    }
    return true;
  }
  bool Append(char c) {
    if (Full()) return false;
    bytes[length++] = c;
    return true;
  }
  void RemoveLast() {
    if (length > 0) --length;
  }
  template <int Other>
  bool Append(const FixedText<Other>& text) {
    return Append(text.View());
  }

  friend bool operator==(const FixedText& a, const FixedText& b) { return a.View() == b.View(); }
};

using Text = FixedText<255>;

}  // namespace areaedit
