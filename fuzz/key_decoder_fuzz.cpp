// The key decoder on arbitrary terminal input: no crash, the same keys and status
// answers whether the bytes come in one read or one byte a read, as the terminal
// gathers them (from a paste's start on, all that follows in the same burst is decoded
// at once, since only a burst's last end mark ends a paste), never a NUL character (it
// would pose as an extended key), and no control byte in pasted text, which must not
// act as a key.
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/key_decoder.hpp"

using areaedit::Key;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  areaedit::KeyDecoder whole, split;
  whole.Known = split.Known = {{"\x1b[Z", Key::Extended(0x0F)}, {"\x1bOx9", Key::Extended(0x86)}};
  std::vector<Key> once, byByte;
  areaedit::FeedKeys(whole, bytes, once);
  std::string burst;
  for (size_t i = 0; i < size; ++i) {
    burst += bytes[i];
    if (areaedit::MayHoldPaste(split, burst)) continue;
    areaedit::FeedKeys(split, burst, byByte);
    burst.clear();
  }
  if (!burst.empty()) areaedit::FeedKeys(split, burst, byByte);
  areaedit::ExpireKeys(whole, once);
  areaedit::ExpireKeys(split, byByte);
  if (once != byByte || whole.StatusAnswers != split.StatusAnswers) std::abort();
  for (const Key& key : once) {
    if (key == Key::Char(0)) std::abort();
    if (key.kind == Key::Kind::PastedChar && (key.code < 0x20 || key.code == 0x7F)) std::abort();
  }
  return 0;
}
