// The decoding of one key's bytes at the front of what the decoder holds.
#include "base/cp437.hpp"
#include "terminal/key_names.hpp"
#include "terminal/key_step.hpp"

namespace areaedit::key_front {

namespace {

Step Finish(size_t length, bool known, Key key) {
  return known ? Give(length, key) : Drop(length);
}

Step BeginPaste(size_t length) {
  Step step = Drop(length);
  step.pasteBegins = true;
  return step;
}

bool IsStatusAnswer(std::string_view parameters, uint8_t final) {
  return final == 'n' && (parameters == "0" || parameters == "3");
}

Step DecodeCsi(std::string_view held) {
  if (held.size() < 3) return Wait();
  if (At(held, 2) == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
    if (held.size() < 4) return Wait();
    const uint8_t final = At(held, 3);
    if (final >= 'A' && final <= 'E') return Give(4, Key::Extended(FunctionKey(final - 'A' + 1)));
    return IsFinal(final) ? Drop(4) : Drop(3);
  }
  size_t i = 2;
  while (i < held.size() && i < kLongestSequence && IsParameter(At(held, i))) ++i;
  if (i == kLongestSequence) return DropLong(i);
  const std::string_view parameters = held.substr(2, i - 2);
  if (i < held.size() && At(held, i) == '$' && !parameters.empty()) {
    Key key;
    return Finish(i + 1, CsiKey(parameters, '$', key), key);
  }
  const size_t intermediates = i;
  while (i < held.size() && i < kLongestSequence && IsIntermediate(At(held, i))) ++i;
  if (i == kLongestSequence) return DropLong(i);
  if (i == held.size()) return Wait();
  const uint8_t final = At(held, i);
  // A stray byte ends the sequence unfinished; it is decoded on its own.
  if (!IsFinal(final)) return Drop(i);
  if (i == intermediates && final == '~' && parameters == kPasteBeginNumber) {
    return BeginPaste(i + 1);
  }
  if (i == intermediates && IsStatusAnswer(parameters, final)) return StatusAnswer(i + 1);
  Key key;
  return Finish(i + 1, i == intermediates && CsiKey(parameters, final, key), key);
}

Step DecodeSs3(std::string_view held) {
  size_t i = 2;
  while (i < held.size() && i < kLongestSequence && IsParameter(At(held, i))) ++i;
  if (i == kLongestSequence) return DropLong(i);
  if (i == held.size()) return Wait();
  const uint8_t final = At(held, i);
  if (!IsFinal(final)) return Drop(i);
  Key key;
  return Finish(i + 1, Ss3Key(final, key), key);
}

// The length of the UTF-8 sequence that lead begins, 0 for a byte that begins none.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One UTF-8 character at the front: complete, unfinished, or malformed (dropped up to
// the first byte that cannot continue it).
Step DecodeUtf8Character(std::string_view held, char32_t& character, bool& valid) {
  valid = false;
  const size_t length = Utf8Length(At(held, 0));
  if (length == 0) return Drop(1);
  for (size_t i = 1; i < length && i < held.size(); ++i) {
    if ((At(held, i) & 0xC0) != 0x80) return Drop(i);
  }
  if (held.size() < length) return Wait();
  valid = DecodeUtf8(held.substr(0, length), character) == static_cast<int>(length);
  return Drop(length);
}

}  // namespace

// A typed character: its code page 437 byte. Characters without one are dropped, and
// so are the pictures of the control bytes, which would act as controls.
Step DecodeTyped(std::string_view held) {
  char32_t character = 0;
  bool valid = false;
  Step step = DecodeUtf8Character(held, character, valid);
  if (!step.complete || !valid) return step;
  const int byte = Cp437FromUnicode(character);
  if (byte < 0x20) return step;
  return Give(step.length, Key::Char(static_cast<uint8_t>(byte)));
}

namespace {

Step DecodeEscape(const KeyDecoder& decoder, std::string_view held) {
  for (const KeySequence& known : decoder.Known) {
    if (known.Bytes.size() >= 2 && held.starts_with(known.Bytes)) {
      return Give(known.Bytes.size(), known.Result);
    }
  }
  for (const KeySequence& known : decoder.Known) {
    if (std::string_view(known.Bytes).starts_with(held)) return Wait();
  }
  if (held.size() < 2) return Wait();
  switch (At(held, 1)) {
    case '[':
      return DecodeCsi(held);
    case 'O':
      return DecodeSs3(held);
    case kEsc:
    case kCtrlC:
      return Give(1, Key::Char(27));  // Esc pressed, then a key of its own
    default:
      break;
  }
  // Alt with a key: the PC has no byte for it; dropped with its character.
  const uint8_t next = At(held, 1);
  if (next < 0x80) return Drop(2);
  char32_t character = 0;
  bool valid = false;
  const Step step = DecodeUtf8Character(held.substr(1), character, valid);
  return step.complete ? Drop(1 + step.length) : Wait();
}

}  // namespace

Step DecodeFront(const KeyDecoder& decoder, std::string_view held) {
  const uint8_t first = At(held, 0);
  switch (first) {
    case kEsc:
      return DecodeEscape(decoder, held);
    case kCtrlC:
      return Give(1, Key::CtrlBreak());
    case 0x7F:
    case 0x08:
      return Give(1, Key::Char(8));
    case 0x00:
      // Ctrl-Space: a PC key read gives 0 only before an extended key's scan code.
      return Drop(1);
    default:
      break;
  }
  if (first < 0x80) return Give(1, Key::Char(first));
  return decoder.Utf8 ? DecodeTyped(held) : Drop(1);
}

}  // namespace areaedit::key_front
