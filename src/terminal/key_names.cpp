#include "terminal/key_names.hpp"

namespace areaedit {

namespace {

Key Extended(uint8_t scanCode) {
  return Key::Extended(scanCode);
}

// Keys named by the final letter of "ESC [ ... X" or "ESC O X"; the parameters of a
// modifier (Shift, Ctrl, Alt) are ignored, as the PC gives Shift-Up as Up. Lower-case
// a to d are rxvt's shifted and controlled arrows.
struct LetterNamedKey {
  uint8_t letter;
  uint8_t scanCode;
};
constexpr LetterNamedKey kLetterKeys[] = {
    {'A', scan::Up},       {'a', scan::Up},       {'B', scan::Down},     {'b', scan::Down},
    {'C', scan::Right},    {'c', scan::Right},    {'D', scan::Left},     {'d', scan::Left},
    {'H', scan::Home},     {'F', scan::End},      {'P', FunctionKey(1)}, {'Q', FunctionKey(2)},
    {'R', FunctionKey(3)}, {'S', FunctionKey(4)},
};

bool LetterKey(uint8_t final, Key& key) {
  for (const LetterNamedKey& entry : kLetterKeys) {
    if (entry.letter == final) {
      key = Extended(entry.scanCode);
      return true;
    }
  }
  return false;
}

// "ESC [ n ~": vt220, xterm, the Linux console, tmux/screen, PuTTY and rxvt (which
// numbers Home and End 7 and 8).
struct NumberedKey {
  int number;
  uint8_t scanCode;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, scan::Home},      {2, scan::Insert},     {3, scan::Delete},    {4, scan::End},
    {5, scan::PgUp},      {6, scan::PgDn},       {7, scan::Home},      {8, scan::End},
    {11, FunctionKey(1)}, {12, FunctionKey(2)},  {13, FunctionKey(3)}, {14, FunctionKey(4)},
    {15, FunctionKey(5)}, {17, FunctionKey(6)},  {18, FunctionKey(7)}, {19, FunctionKey(8)},
    {20, FunctionKey(9)}, {21, FunctionKey(10)}, {23, scan::F11},      {24, scan::F12},
};

bool NumberedKeyOf(std::string_view parameters, Key& key) {
  int number = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9' || number > 1000) break;
    number = number * 10 + (c - '0');
  }
  for (const NumberedKey& entry : kNumberedKeys) {
    if (entry.number == number) {
      key = Extended(entry.scanCode);
      return true;
    }
  }
  return false;
}

}  // namespace

bool CsiKey(std::string_view parameters, uint8_t final, Key& key) {
  if (!parameters.empty() && parameters[0] >= '<') return false;  // private: not a key
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    return NumberedKeyOf(parameters, key);
  }
  return LetterKey(final, key);
}

bool Ss3Key(uint8_t final, Key& key) {
  if (LetterKey(final, key)) return true;
  if (final >= 'p' && final <= 'y') {
    key = Key::Char(static_cast<uint8_t>('0' + final - 'p'));
    return true;
  }
  constexpr struct {
    uint8_t final;
    uint8_t character;
  } kKeypad[] = {{'n', '.'}, {'M', 13},  {'j', '*'}, {'k', '+'},
                 {'l', ','}, {'m', '-'}, {'o', '/'}, {'X', '='}};
  for (const auto& entry : kKeypad) {
    if (entry.final == final) {
      key = Key::Char(entry.character);
      return true;
    }
  }
  return false;
}

}  // namespace areaedit
