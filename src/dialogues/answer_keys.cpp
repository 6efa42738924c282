#include "dialogues/answer_keys.hpp"

#include "console/console.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

constexpr uint8_t kNoticeAttribute = 0x0E;

// The scan code an extended key still owes the next ReadKeyByte; -1 for none.
int owedScanCode = -1;

}  // namespace

void RefusePaste() {
  Beep();
  PutText(kNoticeAttribute, kMenuX, kNoticeY, kPasteNotice);
}

Key ReadAnswerKey() {
  for (;;) {
    const Key key = ReadTypedKey();
    if (key.kind != Key::Kind::PasteEnd) return key;
    RefusePaste();
  }
}

uint8_t ReadKeyByte() {
  if (owedScanCode >= 0) {
    const auto scanCode = static_cast<uint8_t>(owedScanCode);
    owedScanCode = -1;
    return scanCode;
  }
  const Key key = ReadAnswerKey();
  if (key.kind != Key::Kind::Extended) return key.code;
  owedScanCode = key.code;
  return 0;
}

}  // namespace areaedit
