#pragma once
// Turns the bytes a terminal sends for its keys into the keys of the PC keyboard.
//
// The decoder knows the sequences of xterm, vt220, rxvt, the Linux console,
// tmux/screen and PuTTY (cursor keys, editing keys, F1 to F12, keypad), plus any
// sequences the caller adds from the terminal's own description. Its only notions of
// time are ExpireKeys and EndAnswerWait: a caller that waited for more bytes in vain
// calls the first, and a held Esc then counts as the Esc key (unless an answer to a
// status request is due: see AnswerDue); the second when an answer is no longer due.
// Everything else depends on the bytes alone, so a sequence split across reads decodes
// exactly as if it had come in one; only a paste's end depends on what came with it
// (FeedKeys).
//
// Written here rather than taken from curses: its key reading needs curses to own the
// screen and gives curses key codes, not the PC's; libtermkey is retired upstream.

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.hpp"

namespace areaedit {

// A sequence the terminal's description names for a key; it is matched before the
// built-in sequences.
struct KeySequence {
  std::string Bytes;
  Key Result;
};

struct KeyDecoder {
  std::vector<KeySequence> Known;
  // Typed text is UTF-8 (else bytes above 0x7F are dropped: their character set is
  // not known).
  bool Utf8 = true;
  // Bytes that may begin a longer sequence.
  std::string Held;
  // Inside an over-long control sequence: its remaining bytes are dropped.
  bool Discarding = false;
  // Inside a bracketed paste: what comes is pasted text until the end mark.
  bool Pasting = false;
  // The terminal's answers to a status request ("ESC [ 5 n") decoded so far:
  // "ESC [ 0 n" (ready) or "ESC [ 3 n" (a fault). They are no keys, and a stray one
  // has no effect but this count.
  unsigned StatusAnswers = 0;
  // Set by the caller while an answer to its status request is due. The answer may
  // reach us split, its Esc long before the rest (a slow or lossy link), so a held
  // start of an answer ("ESC", "ESC [", "ESC [ 0") outlasts the Esc wait (Overdue)
  // until the next bytes show what it is, or the caller ends the wait (EndAnswerWait):
  // only then is a lone Esc the Esc key. Bytes that do not complete the answer decode
  // as they would have with the Esc wait over. With AnswerDue unset nothing changes.
  bool AnswerDue = false;
  // How many held bytes (a start of an answer) outlasted the Esc wait; 0 for none.
  size_t Overdue = 0;
  // An Esc that came while the answer was due and may have been its start, though a
  // key's bytes followed it directly (which an ordered link cannot do, but a relay that
  // answers for the terminal in parts can): a "[0n" or "[3n" that comes while the
  // answer is due completes it. EscAside: that Esc was kept aside, and is the Esc key
  // if the answer turns out to come whole or not at all.
  bool AnswerBegun = false;
  bool EscAside = false;
};

// Whether bytes are a sequence the decoder reads as no key: a paste's marks or an answer
// to a status request. A terminal description that names one for a key must not have
// it taken.
bool IsDecodersOwnSequence(std::string_view bytes);

// Decodes bytes after what the decoder holds and appends the keys they complete to
// keys. Typed characters become their code page 437 byte (other characters are
// dropped), Backspace 8, Enter 13, Ctrl-C the Break key; an unknown sequence is
// dropped whole. A bracketed paste ("ESC [ 200 ~" text "ESC [ 201 ~") gives its
// characters as Key::Pasted, without control bytes, then Key::EndOfPaste. Only the
// last end mark of the bytes held ends a paste: one before it belongs to the pasted
// text (its Esc is dropped, the rest is text), so a caller gives a paste's whole burst
// in one call (MayHoldPaste).
void FeedKeys(KeyDecoder& decoder, std::string_view bytes, std::vector<Key>& keys);

// The wait for the rest of a sequence ran out: a lone held Esc becomes the Esc key,
// an unfinished sequence or character is dropped. A paste whose end mark did not come
// within the wait ends here, so that a lost mark cannot turn every later key into
// pasted text.
void ExpireKeys(KeyDecoder& decoder, std::vector<Key>& keys);

// The answer is no longer due (it came, or the wait for it ran out): what was held
// only as its possible part is decoded as the keys it then is.
void EndAnswerWait(KeyDecoder& decoder, std::vector<Key>& keys);

// Whether the decoder holds the start of a sequence, so that the caller should wait a
// short time for the rest before calling ExpireKeys.
inline bool AwaitsMore(const KeyDecoder& decoder) {
  return !decoder.Held.empty() && decoder.Overdue == 0;
}

// Whether the decoder keeps bytes only as a possible part of the due answer, so that
// the caller should call EndAnswerWait as soon as the answer is no longer due.
inline bool HeldForAnswer(const KeyDecoder& decoder) {
  return decoder.Overdue > 0 || decoder.AnswerBegun;
}

// Whether the bytes, after what the decoder holds, are or begin a paste; the caller then
// reads all that comes in the same burst before it decodes any of it.
bool MayHoldPaste(const KeyDecoder& decoder, std::string_view bytes);

// How long a paste may pause before it is taken as ended without its mark: long
// enough for a paste that a slow link delivers in pieces.
inline constexpr int kPastePauseMilliseconds = 2000;

}  // namespace areaedit
