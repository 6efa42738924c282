#pragma once
// Inside the key decoder: what the bytes at the front of the held ones come to (a
// key, bytes dropped, or a wait for more), the sequences it knows by their bytes, and
// the decoding of one key's bytes at the front (key_front.cpp), which the feeding of
// bytes, the answers to status requests and pastes (key_decoder.cpp) build on.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "terminal/key_decoder.hpp"

namespace areaedit::key_front {

inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kCtrlC = 0x03;
// No key sends a longer control sequence; past this its remaining bytes are dropped.
inline constexpr size_t kLongestSequence = 32;
// Bracketed paste: the terminal sends "ESC [ 200 ~", the pasted text, "ESC [ 201 ~".
inline constexpr std::string_view kPasteBeginNumber = "200";
inline constexpr std::string_view kPasteBegin = "\x1b[200~";
inline constexpr std::string_view kPasteEnd = "\x1b[201~";
// The answers to a status request: ready, or a fault; either says the terminal has
// read everything written before the request.
inline constexpr std::string_view kStatusReady = "\x1b[0n";
inline constexpr std::string_view kStatusFault = "\x1b[3n";

// What the bytes at the front of the held ones come to.
struct Step {
  bool complete = false;  // false: they may be the start of something longer
  size_t length = 0;      // bytes used up
  bool hasKey = false;
  Key key{};
  bool discardRest = false;     // an over-long sequence: drop what is left of it
  bool pasteBegins = false;     // the terminal's mark before pasted text
  bool statusAnswer = false;    // the terminal's answer to a status request
  bool answerTail = false;      // "[0n" or "[3n" after an Esc that may have begun it
  bool answerMayBegin = false;  // the Esc used up may have begun the due answer
  bool escAside = false;        // ... and is the Esc key if it did not
};

inline Step Wait() {
  return {};
}
inline Step Drop(size_t length) {
  return {true, length, false, {}, false};
}
inline Step Give(size_t length, Key key) {
  return {true, length, true, key, false};
}
inline Step DropLong(size_t length) {
  return {true, length, false, {}, true};
}

inline uint8_t At(std::string_view bytes, size_t i) {
  return static_cast<uint8_t>(bytes[i]);
}
inline bool IsParameter(uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
inline bool IsIntermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
inline bool IsFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// The terminal's answer to a status request, length bytes long: no key.
inline Step StatusAnswer(size_t length) {
  Step step = Drop(length);
  step.statusAnswer = true;
  return step;
}

// The step the bytes at the front of held come to: one key, typed text, a control
// sequence (known, dropped, or unfinished), a paste's start or a status answer.
Step DecodeFront(const KeyDecoder& decoder, std::string_view held);
// One typed character at the front: its code page 437 byte, or dropped.
Step DecodeTyped(std::string_view held);

}  // namespace areaedit::key_front
