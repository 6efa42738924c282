#include "terminal/key_decoder.hpp"

#include "terminal/key_step.hpp"

namespace areaedit {

using namespace key_front;  // NOLINT: the steps read best unqualified

namespace {
// While an answer is due. The terminal writes its answer in one piece and the links
// keep byte order, so most of this is the ordinary decoding; what differs is that a
// held start of the answer waits past the Esc wait, and that an Esc directly followed
// by a key's bytes is taken, if a "[0n" or "[3n" comes later while the answer is due,
// as the answer's start with keys sent between its parts (a relay may answer so).
bool IsAnswerStart(std::string_view held) {
  return !held.empty() && held.size() < kStatusReady.size() &&
         (kStatusReady.starts_with(held) || kStatusFault.starts_with(held));
}
bool StartsWithAnswer(std::string_view held) {
  return held.starts_with(kStatusReady) || held.starts_with(kStatusFault);
}

// "ESC ESC ...": the second Esc may begin the answer or a key. A key: the first Esc is
// kept aside (the relay's case) unless one is already; the answer: the first is Esc.
Step DecodeEscBeforeEsc(const KeyDecoder& decoder, std::string_view front) {
  const std::string_view rest = front.substr(1);
  if (IsAnswerStart(rest)) return Wait();
  if (StartsWithAnswer(rest) || decoder.AnswerBegun) return Give(1, Key::Char(27));
  Step step = Drop(1);
  step.answerMayBegin = true;
  step.escAside = true;
  return step;
}

// After an Esc that may have begun the answer: "[0n" or "[3n" is its rest.
Step DecodeAnswerTail(const KeyDecoder& decoder, std::string_view front) {
  const std::string_view ready = kStatusReady.substr(1);
  const std::string_view fault = kStatusFault.substr(1);
  if (front.starts_with(ready) || front.starts_with(fault)) {
    Step step = StatusAnswer(ready.size());
    step.answerTail = true;
    return step;
  }
  if (front.size() < ready.size() && (ready.starts_with(front) || fault.starts_with(front))) {
    return Wait();
  }
  return DecodeFront(decoder, front);
}

// overdue: how many bytes at the front outlasted the Esc wait (0 for none).
Step DecodeWhileAnswerDue(const KeyDecoder& decoder, std::string_view front, size_t overdue) {
  if (overdue > 0) {
    if (IsAnswerStart(front)) return Wait();
    if (StartsWithAnswer(front)) return DecodeFront(decoder, front);
    // Not the answer: what the Esc wait's end would have made of them.
    return overdue == 1 ? Give(1, Key::Char(27)) : Drop(overdue);
  }
  if (decoder.AnswerBegun && At(front, 0) == '[') return DecodeAnswerTail(decoder, front);
  if (At(front, 0) != kEsc || front.size() < 2 || IsAnswerStart(front) || StartsWithAnswer(front)) {
    return DecodeFront(decoder, front);
  }
  const uint8_t next = At(front, 1);
  if (next == kEsc) return DecodeEscBeforeEsc(decoder, front);
  Step step = DecodeFront(decoder, front);
  // An Esc with a character (Alt with a key, dropped): the Esc may have been the answer's.
  step.answerMayBegin = step.complete && !step.hasKey && next != '[' && next != 'O';
  return step;
}

void TakeAnswer(KeyDecoder& decoder, const Step& step, std::vector<Key>& keys) {
  ++decoder.StatusAnswers;
  // An answer that came whole was not begun by the Esc kept aside: that was typed.
  if (decoder.AnswerBegun && decoder.EscAside && !step.answerTail) keys.push_back(Key::Char(27));
  decoder.AnswerBegun = decoder.EscAside = false;
  decoder.AnswerDue = false;
}

// Where in the held bytes the terminal's own end mark of a paste may be. Copied text
// can carry the end mark, and terminals pass it on unfiltered, so a mark ends the paste
// only when no other follows in what came with it: the terminal writes its own last.
// An unfinished mark at the very end of the held bytes may be a later one still coming.
struct LastEndMark {
  size_t whole = std::string_view::npos;
  size_t unfinished = std::string_view::npos;
};

LastEndMark FindLastEndMark(std::string_view held) {
  LastEndMark last;
  last.whole = held.rfind(kPasteEnd);
  for (size_t length = kPasteEnd.size() - 1; length > 0; --length) {
    if (held.ends_with(kPasteEnd.substr(0, length))) {
      last.unfinished = held.size() - length;
      break;
    }
  }
  return last;
}

// An end mark at `at`: the paste's end, the pasted text's own (its Esc dropped, the
// rest typed as text), or undecided until the next read.
Step DecodeEndMark(size_t at, const LastEndMark& last) {
  if (last.whole != std::string_view::npos && at < last.whole) return Drop(1);
  if (last.unfinished != std::string_view::npos && at < last.unfinished) return Wait();
  return Give(kPasteEnd.size(), Key::EndOfPaste());
}

// Inside a paste everything up to its end mark is text: each character its code page
// 437 byte, control bytes (Esc, Enter, Ctrl-C among them) dropped, since pasted text
// must not act as keys.
Step DecodePasted(const KeyDecoder& decoder, std::string_view held, size_t at,
                  const LastEndMark& last) {
  held.remove_prefix(at);
  if (held.starts_with(kPasteEnd)) return DecodeEndMark(at, last);
  // The terminal may answer a status request amid a long paste it sends in parts.
  if (StartsWithAnswer(held)) return StatusAnswer(kStatusReady.size());
  const uint8_t first = At(held, 0);
  const bool mayContinue = kPasteEnd.starts_with(held) || IsAnswerStart(held);
  if (first == kEsc) return mayContinue ? Wait() : Drop(1);
  if (first < 0x20 || first == 0x7F) return Drop(1);
  if (first < 0x80) return Give(1, Key::Pasted(first));
  if (!decoder.Utf8) return Drop(1);
  Step step = DecodeTyped(held);
  if (step.hasKey) step.key = Key::Pasted(step.key.code);
  return step;
}

// Drops the rest of an over-long sequence: its parameter and intermediate bytes and
// its final byte. Returns where decoding goes on.
size_t SkipDiscarded(KeyDecoder& decoder, std::string_view held, size_t at) {
  while (at < held.size()) {
    const uint8_t b = At(held, at);
    if (IsParameter(b) || IsIntermediate(b)) {
      ++at;
      continue;
    }
    decoder.Discarding = false;
    return IsFinal(b) ? at + 1 : at;
  }
  return at;
}

}  // namespace

bool IsDecodersOwnSequence(std::string_view bytes) {
  return bytes == kPasteBegin || bytes == kPasteEnd || bytes == kStatusReady ||
         bytes == kStatusFault;
}

void FeedKeys(KeyDecoder& decoder, std::string_view bytes, std::vector<Key>& keys) {
  decoder.Held.append(bytes);
  const std::string_view held = decoder.Held;
  const LastEndMark last = FindLastEndMark(held);
  size_t at = 0;
  while (at < held.size()) {
    if (decoder.Discarding) {
      at = SkipDiscarded(decoder, held, at);
      continue;
    }
    const std::string_view front = held.substr(at);
    const Step step = decoder.Pasting ? DecodePasted(decoder, held, at, last)
                      : decoder.AnswerDue
                          ? DecodeWhileAnswerDue(decoder, front, at == 0 ? decoder.Overdue : 0)
                          : DecodeFront(decoder, front);
    if (!step.complete) break;
    if (step.hasKey) keys.push_back(step.key);
    if (step.hasKey && step.key.kind == Key::Kind::PasteEnd) decoder.Pasting = false;
    if (step.pasteBegins) decoder.Pasting = true;
    if (step.statusAnswer) TakeAnswer(decoder, step, keys);
    if (step.answerMayBegin && !decoder.AnswerBegun) {
      decoder.AnswerBegun = true;
      decoder.EscAside = step.escAside;
    }
    decoder.Discarding = step.discardRest;
    at += step.length;
  }
  decoder.Held.erase(0, at);
  if (at > 0) decoder.Overdue = 0;
}

bool MayHoldPaste(const KeyDecoder& decoder, std::string_view bytes) {
  if (decoder.Pasting) return true;
  const std::string held = decoder.Held + std::string(bytes);
  return held.find(kPasteBegin) != std::string::npos;
}

void ExpireKeys(KeyDecoder& decoder, std::vector<Key>& keys) {
  if (decoder.Overdue > 0) return;  // held for the answer's wait, which EndAnswerWait ends
  if (decoder.AnswerDue && !decoder.Pasting) {
    // "ESC ESC": the first is the Esc key, the second may still begin the answer.
    const std::string_view held = decoder.Held;
    if (held.size() >= 2 && At(held, 0) == kEsc && IsAnswerStart(held.substr(1))) {
      keys.push_back(Key::Char(27));
      decoder.Held.erase(0, 1);
    }
    if (IsAnswerStart(decoder.Held)) {
      decoder.Overdue = decoder.Held.size();
      return;
    }
    // "[" or "[0" after an Esc that may have begun the answer: typed after all.
    if (decoder.AnswerBegun && decoder.Held.starts_with('[')) {
      for (char c : decoder.Held) keys.push_back(Key::Char(static_cast<uint8_t>(c)));
      decoder.Held.clear();
      return;
    }
  }
  if (decoder.Pasting) {
    keys.push_back(Key::EndOfPaste());
    decoder.Pasting = false;
  } else if (decoder.Held == "\x1b") {
    keys.push_back(Key::Char(27));
  }
  decoder.Held.clear();
  decoder.Discarding = false;
}

void EndAnswerWait(KeyDecoder& decoder, std::vector<Key>& keys) {
  if (decoder.AnswerBegun && decoder.EscAside) keys.push_back(Key::Char(27));
  const size_t overdue = decoder.Overdue;
  if (overdue == 1) keys.push_back(Key::Char(27));
  const bool heldForAnswer = overdue > 0 || (decoder.AnswerBegun && decoder.Held.starts_with('['));
  std::string rest;
  if (heldForAnswer) {
    rest = decoder.Held.substr(overdue);
    decoder.Held.clear();
  }
  decoder.Overdue = 0;
  decoder.AnswerDue = decoder.AnswerBegun = decoder.EscAside = false;
  FeedKeys(decoder, rest, keys);
}

}  // namespace areaedit
