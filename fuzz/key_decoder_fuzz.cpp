// The key decoder on arbitrary terminal input: no crash, the same keys and status
// answers whether the bytes come in one read or one byte a read, as the terminal
// gathers them (from a paste's start on, all that follows in the same burst is decoded
// at once, since only a burst's last end mark ends a paste), never a NUL character (it
// would pose as an extended key), no control byte in pasted text, which must not act
// as a key, and nothing held once every wait is over.
//
// The first byte chooses: bit 0, an answer to a status request is due from the start;
// bit 1, the bytes 0xFE and 0xFD stand for the Esc wait running out and the answer's
// wait ending, at the same place in both runs.
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/key_decoder.hpp"

using areaedit::Key;

namespace {

constexpr char kEscWaitEnds = '\xFE';
constexpr char kAnswerWaitEnds = '\xFD';

void WaitEnds(areaedit::KeyDecoder& decoder, char which, std::vector<Key>& keys) {
  if (which == kEscWaitEnds) {
    areaedit::ExpireKeys(decoder, keys);
  } else {
    areaedit::EndAnswerWait(decoder, keys);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool answerDue = (data[0] & 1) != 0;
  const bool timed = (data[0] & 2) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  areaedit::KeyDecoder whole, split;
  whole.Known = split.Known = {{"\x1b[Z", Key::Extended(0x0F)}, {"\x1bOx9", Key::Extended(0x86)}};
  whole.AnswerDue = split.AnswerDue = answerDue;
  std::vector<Key> once, byByte;
  std::string segment, burst;
  for (const char byte : bytes) {
    if (timed && (byte == kEscWaitEnds || byte == kAnswerWaitEnds)) {
      areaedit::FeedKeys(whole, segment, once);
      segment.clear();
      if (!burst.empty()) areaedit::FeedKeys(split, burst, byByte);
      burst.clear();
      WaitEnds(whole, byte, once);
      WaitEnds(split, byte, byByte);
      continue;
    }
    segment += byte;
    burst += byte;
    if (areaedit::MayHoldPaste(split, burst)) continue;
    areaedit::FeedKeys(split, burst, byByte);
    burst.clear();
  }
  areaedit::FeedKeys(whole, segment, once);
  if (!burst.empty()) areaedit::FeedKeys(split, burst, byByte);
  for (areaedit::KeyDecoder* decoder : {&whole, &split}) {
    std::vector<Key>& keys = decoder == &whole ? once : byByte;
    areaedit::EndAnswerWait(*decoder, keys);
    areaedit::ExpireKeys(*decoder, keys);
    if (!decoder->Held.empty() || areaedit::HeldForAnswer(*decoder)) std::abort();
  }
  if (once != byByte || whole.StatusAnswers != split.StatusAnswers) std::abort();
  for (const Key& key : once) {
    if (key == Key::Char(0)) std::abort();
    if (key.kind == Key::Kind::PastedChar && (key.code < 0x20 || key.code == 0x7F)) std::abort();
  }
  return 0;
}
