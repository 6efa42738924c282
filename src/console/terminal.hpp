#pragma once
// What the emulated PC console needs from the world outside: somewhere to show its
// cells, a keyboard, a bell, and a way to give the terminal back and end the process.
// The real terminal (terminal/) and the headless one that tests script implement it.

#include <array>
#include <cstdint>
#include <string_view>

namespace areaedit {

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;
inline constexpr int kCellCount = kScreenWidth * kScreenHeight;
inline constexpr int kColourRegisterCount = 256;

struct Cell {
  uint8_t Character = 0;  // code page 437
  uint8_t Attribute = 0;  // bits 0-3 foreground, 4-6 background, 7 blink
  friend bool operator==(const Cell&, const Cell&) = default;
};

using ScreenBuffer = std::array<Cell, kCellCount>;

// One DAC colour register: 6-bit intensities, 0 to 63.
struct ColourRegister {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend bool operator==(const ColourRegister&, const ColourRegister&) = default;
};

using ColourRegisters = std::array<ColourRegister, kColourRegisterCount>;

// A key as the PC keyboard gives it: a character byte, or an extended key's scan code.
// Break is Ctrl-Break (Ctrl-C on a terminal). A paste that the terminal marks as one
// comes as its characters (PastedChar, code page 437 bytes), then PasteEnd.
struct Key {
  enum class Kind : uint8_t { Character, Extended, Break, PastedChar, PasteEnd };
  Kind kind = Kind::Character;
  uint8_t code = 0;

  static constexpr Key Char(uint8_t c) { return {Kind::Character, c}; }
  static constexpr Key Extended(uint8_t scan) { return {Kind::Extended, scan}; }
  static constexpr Key CtrlBreak() { return {Kind::Break, 0}; }
  static constexpr Key Pasted(uint8_t c) { return {Kind::PastedChar, c}; }
  static constexpr Key EndOfPaste() { return {Kind::PasteEnd, 0}; }
  friend bool operator==(const Key&, const Key&) = default;
};

// Character keys the program acts on.
namespace keys {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
}  // namespace keys

// Scan codes of the extended keys the program and its tests name.
namespace scan {
inline constexpr uint8_t F1 = 0x3B;
inline constexpr uint8_t F10 = 0x44;
inline constexpr uint8_t Home = 0x47;
inline constexpr uint8_t Up = 0x48;
inline constexpr uint8_t PgUp = 0x49;
inline constexpr uint8_t Left = 0x4B;
inline constexpr uint8_t Right = 0x4D;
inline constexpr uint8_t End = 0x4F;
inline constexpr uint8_t Down = 0x50;
inline constexpr uint8_t PgDn = 0x51;
inline constexpr uint8_t Insert = 0x52;
inline constexpr uint8_t Delete = 0x53;
inline constexpr uint8_t F11 = 0x85;
inline constexpr uint8_t F12 = 0x86;
}  // namespace scan

// A set of screen rows, bit y for row y.
inline constexpr uint32_t kEveryRow = (1u << kScreenHeight) - 1;

// The console's whole visible state at one moment.
struct Frame {
  const ScreenBuffer& cells;
  int cursorColumn;  // 1 to 80
  int cursorRow;     // 1 to 25
  const ColourRegisters& registers;
  // The rows whose cells may differ from the frame before; the others are the same.
  uint32_t changedRows = kEveryRow;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Bring what the user sees up to date with frame. Called before every key read and
  // before the program ends.
  virtual void Show(const Frame& frame) = 0;
  // Block until a key arrives.
  virtual Key ReadKey() = 0;
  // The key the next ReadKey will return, when it has arrived already (typed ahead,
  // pasted, or a key held down on a slow link); nullptr when ReadKey would wait, or
  // when the terminal cannot tell. Valid until the next call of any other member.
  virtual const Key* KeyTypedAhead() { return nullptr; }
  // The speaker's tone; the console calls it once per tone started.
  virtual void Bell() = 0;
  // Give the terminal back as it was found. Safe to call more than once.
  virtual void Restore() = 0;
  // Called after Restore: write farewell to standard output and end the process with
  // exitCode. The headless terminal records both and throws instead.
  [[noreturn]] virtual void Exit(int exitCode, std::string_view farewell) = 0;
};

}  // namespace areaedit
