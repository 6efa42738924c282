#pragma once
// The emulated PC text console: 80x25 cells written directly or through a cursor in
// the current attribute, line and key input, the speaker, and 256 colour registers
// reached through the VGA DAC ports. There is one console per process; it shows itself
// and reads keys through the Terminal attached to it.

#include <cstdint>
#include <string_view>

#include "base/fixed_text.hpp"
#include "console/terminal.hpp"

namespace areaedit {

// The cells, row by row from the top left; cell y * 80 + x. Writes show at the next
// frame, which is sent before every key read.
extern ScreenBuffer ScreenCells;
// The attribute of console writes, ClearScreen and scrolling.
extern uint8_t CurrentAttribute;

void AttachTerminal(Terminal* terminal);
Terminal& AttachedTerminal();

void SetTextMode();  // blank cells in 07, cursor 1,1, attribute 07, standard colour registers
void ClearScreen();  // blank cells in CurrentAttribute, cursor 1,1
void MoveCursor(int column, int row);  // 1-based; off-screen positions are ignored
int CursorColumn();
int CursorRow();
void SetForeground(int colour);  // colour mod 16; blink set when colour > 15
void SetBackground(int colour);  // colour mod 8

void WriteChar(uint8_t c);  // 7, 8, 10 and 13 act as controls
void WriteText(std::string_view text);
void WriteText(int16_t number);  // as decimal text
// Like WriteText, but every byte shows as its glyph, 7, 8, 10 and 13 included: for
// names, whose bytes come from the file and must not move the cursor.
void WriteGlyphs(std::string_view text);
void WriteLine();  // 13 then 10

// Echoed line input of at most 126 characters; returns the first max of them. A paste
// is typed into it, up to max characters, without its control bytes.
Text ReadLine(int max);
// One key without echo, as typed: a character's byte or an extended key's scan code,
// never one for the other. A paste comes whole as one key of kind PasteEnd, its text
// (code page 437, at most 255 bytes) then in PastedText. Ctrl-Break stops here.
Key ReadTypedKey();
std::string_view PastedText();
// The key the next key read takes, when it is there already and nothing else (the
// second half of an extended key) comes first; nullptr when the read would wait.
const Key* KeyTypedAhead();

void ToneOn(int hz);  // 18 Hz and below are ignored
void Pause(int milliseconds);
void ToneOff();
// A 500 Hz tone for 4 milliseconds.
void Beep();

// The VGA DAC: 0x3C8 takes a register index, 0x3C9 takes red, green and blue in turn
// (low 6 bits) and then steps to the next register. Other ports are ignored.
inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;
void PortOut(uint16_t port, uint8_t value);
// For tests: a watcher, when set, sees every PortOut call in order, before the port
// acts on it. nullptr stops watching.
using PortOutWatcher = void (*)(uint16_t port, uint8_t value);
void WatchPortOut(PortOutWatcher watcher);
const ColourRegisters& ColourRegisterValues();
// The register a text colour (0 to 15) shows through: 0-5 and 7 the same, 6 20, 8-15 56-63.
int RegisterOfTextColour(int colour);

// The current frame, its changed rows those since the frame taken before; sent to
// the terminal by ShowFrame, taken directly by a caller that encodes frames itself.
Frame TakeFrame();
// Sends the current frame to the terminal.
void ShowFrame();
// Ctrl-Break arriving from outside the key stream (a signal): acted on at the next key
// read or console write. Async-signal-safe.
void RequestBreak();

}  // namespace areaedit
