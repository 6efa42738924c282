#include "console/console.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "base/number_text.hpp"
#include "console/runtime_error.hpp"

namespace areaedit {

ScreenBuffer ScreenCells;
uint8_t CurrentAttribute = 0x07;

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr int kLineInputLimit = 126;
// No field takes more; the rest of a longer paste is dropped as it comes.
constexpr size_t kMostPastedBytes = 255;

struct ConsoleState {
  Terminal* terminal = nullptr;
  int column = 1;
  int row = 1;
  ColourRegisters registers{};
  // The DAC's write side: the register being written and which of its three
  // components comes next.
  uint8_t dacIndex = 0;
  int dacComponent = 0;
  // The text of the paste that the last key read ended; gathered while it comes.
  std::string pasted;
  bool pasting = false;  // a paste has begun and not yet ended
  // The cells of the last frame shown, to tell the terminal which rows changed since.
  ScreenBuffer shownCells{};
  bool shownKnown = false;
};

ConsoleState state;
volatile std::sig_atomic_t breakRequested = 0;

void CheckBreak() {
  if (breakRequested) {
    breakRequested = 0;
    BreakStop();
  }
}

// The standard text-mode DAC contents: the 64 EGA colours (bits rgbRGB, the capitals
// at two thirds and the small letters at one third of full intensity), repeated.
ColourRegisters StandardRegisters() {
  ColourRegisters registers{};
  for (int i = 0; i < kColourRegisterCount; ++i) {
    const int n = i % 64;
    auto level = [n](int high, int low) {
      return static_cast<uint8_t>(((n >> high) & 1) * 42 + ((n >> low) & 1) * 21);
    };
    registers[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return registers;
}

void ScrollUp() {
  for (int i = 0; i < kCellCount - kScreenWidth; ++i)
    ScreenCells[i] = ScreenCells[i + kScreenWidth];
  for (int i = kCellCount - kScreenWidth; i < kCellCount; ++i) {
    ScreenCells[i] = {kBlank, CurrentAttribute};
  }
}

void NextRow() {
  if (state.row == kScreenHeight) {
    ScrollUp();
  } else {
    ++state.row;
  }
}

void PutAtCursor(uint8_t c) {
  ScreenCells[(state.row - 1) * kScreenWidth + (state.column - 1)] = {c, CurrentAttribute};
  if (state.column == kScreenWidth) {
    state.column = 1;
    NextRow();
  } else {
    ++state.column;
  }
}

void EraseLastEcho() {
  WriteChar(8);
  WriteChar(kBlank);
  WriteChar(8);
}

}  // namespace

void AttachTerminal(Terminal* terminal) {
  state.terminal = terminal;
  state.shownKnown = false;
}

Terminal& AttachedTerminal() {
  return *state.terminal;
}

void SetTextMode() {
  CurrentAttribute = 0x07;
  ScreenCells.fill({kBlank, 0x07});
  state.column = 1;
  state.row = 1;
  state.registers = StandardRegisters();
  state.dacIndex = 0;
  state.dacComponent = 0;
  state.pasted.clear();
  state.pasting = false;
}

void ClearScreen() {
  ScreenCells.fill({kBlank, CurrentAttribute});
  state.column = 1;
  state.row = 1;
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > kScreenWidth || row < 1 || row > kScreenHeight) return;
  state.column = column;
  state.row = row;
}

int CursorColumn() {
  return state.column;
}
int CursorRow() {
  return state.row;
}

void SetForeground(int colour) {
  const uint8_t blink = colour > 15 ? 0x80 : 0x00;
  CurrentAttribute = static_cast<uint8_t>((CurrentAttribute & 0x70) | (colour & 0x0F) | blink);
}

void SetBackground(int colour) {
  CurrentAttribute = static_cast<uint8_t>((CurrentAttribute & 0x8F) | ((colour & 0x07) << 4));
}

void WriteChar(uint8_t c) {
  CheckBreak();
  switch (c) {
    case 7:
      ToneOn(800);
      Pause(100);
      ToneOff();
      break;
    case 8:
      if (state.column > 1) --state.column;
      break;
    case 10:
      NextRow();
      break;
    case 13:
      state.column = 1;
      break;
    default:
      PutAtCursor(c);
  }
}

void WriteText(std::string_view text) {
  for (char c : text) WriteChar(static_cast<uint8_t>(c));
}

void WriteGlyphs(std::string_view text) {
  for (char c : text) {
    CheckBreak();
    PutAtCursor(static_cast<uint8_t>(c));
  }
}

void WriteText(int16_t number) {
  WriteText(NumberText(number).View());
}

void WriteLine() {
  WriteChar(13);
  WriteChar(10);
}

namespace {

// A paste into a line input goes in as typed text, up to the field's length; its
// control bytes are dropped, as a paste cannot mean Enter or Esc.
void TypePaste(Text& line, int max) {
  const int room = std::min(max, kLineInputLimit);
  for (char c : state.pasted) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F || line.Length() >= room) continue;
    line.Append(c);
    WriteChar(byte);
  }
}

}  // namespace

Text ReadLine(int max) {
  Text line;
  for (;;) {
    const Key key = ReadTypedKey();
    if (key.kind == Key::Kind::PasteEnd) {
      TypePaste(line, max);
      continue;
    }
    if (key.kind != Key::Kind::Character) continue;  // extended keys are ignored
    if (key.code == keys::kEnter) {
      break;
    } else if (key.code == keys::kBackspace) {
      if (!line.Empty()) {
        line.RemoveLast();
        EraseLastEcho();
      }
    } else if (key.code == keys::kEsc) {
      while (!line.Empty()) {
        line.RemoveLast();
        EraseLastEcho();
      }
    } else if (key.code >= 0x20 && line.Length() < kLineInputLimit) {
      line.Append(static_cast<char>(key.code));
      WriteChar(key.code);
    }
    // Other control bytes are not taken into the line: echoed, they would move the
    // cursor or ring the bell.
  }
  WriteLine();
  if (max < line.Length()) line.length = static_cast<uint8_t>(max < 0 ? 0 : max);
  return line;
}

Key ReadTypedKey() {
  CheckBreak();
  ShowFrame();
  for (;;) {
    const Key key = state.terminal->ReadKey();
    switch (key.kind) {
      case Key::Kind::Break:
        BreakStop();
      case Key::Kind::PastedChar:
        if (!state.pasting) state.pasted.clear();
        state.pasting = true;
        if (state.pasted.size() < kMostPastedBytes) {
          state.pasted.push_back(static_cast<char>(key.code));
        }
        continue;
      case Key::Kind::PasteEnd:
        if (!state.pasting) state.pasted.clear();
        state.pasting = false;
        return key;
      case Key::Kind::Character:
      case Key::Kind::Extended:
        return key;
    }
  }
}

std::string_view PastedText() {
  return state.pasted;
}

const Key* KeyTypedAhead() {
  return state.terminal != nullptr ? state.terminal->KeyTypedAhead() : nullptr;
}

void ToneOn(int hz) {
  if (hz > 18) state.terminal->Bell();
}

void Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ToneOff() {}

void Beep() {
  ToneOn(500);
  Pause(4);
  ToneOff();
}

namespace {
PortOutWatcher portOutWatcher = nullptr;
}  // namespace

void WatchPortOut(PortOutWatcher watcher) {
  portOutWatcher = watcher;
}

void PortOut(uint16_t port, uint8_t value) {
  if (portOutWatcher != nullptr) portOutWatcher(port, value);
  if (port == kDacWriteIndexPort) {
    state.dacIndex = value;
    state.dacComponent = 0;
  } else if (port == kDacDataPort) {
    ColourRegister& reg = state.registers[state.dacIndex];
    const uint8_t level = value & 0x3F;
    if (state.dacComponent == 0) reg.Red = level;
    if (state.dacComponent == 1) reg.Green = level;
    if (state.dacComponent == 2) reg.Blue = level;
    if (++state.dacComponent == 3) {
      state.dacComponent = 0;
      ++state.dacIndex;  // wraps from 255 to 0
    }
  }
}

const ColourRegisters& ColourRegisterValues() {
  return state.registers;
}

int RegisterOfTextColour(int colour) {
  colour &= 0x0F;
  if (colour == 6) return 20;
  if (colour >= 8) return colour + 48;
  return colour;
}

namespace {

// The rows that differ from the last frame shown, found by comparing whole rows rather
// than by marking writes: the direct writers set ScreenCells themselves, and the panels
// are cleared and drawn again the same on every turn, which changes nothing.
uint32_t TakeChangedRows() {
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  uint32_t rows = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    Cell* shown = &state.shownCells[y * kScreenWidth];
    const Cell* now = &ScreenCells[y * kScreenWidth];
    if (state.shownKnown && std::memcmp(shown, now, kScreenWidth * sizeof(Cell)) == 0) continue;
    std::memcpy(shown, now, kScreenWidth * sizeof(Cell));
    rows |= 1u << y;
  }
  state.shownKnown = true;
  return rows;
}

}  // namespace

Frame TakeFrame() {
  return Frame{ScreenCells, state.column, state.row, state.registers, TakeChangedRows()};
}

void ShowFrame() {
  state.terminal->Show(TakeFrame());
}

void RequestBreak() {
  breakRequested = 1;
}

}  // namespace areaedit
