#pragma once
// Frames paced to what the link to the terminal delivers.
//
// The editor cannot see how much of what it wrote still waits on the way: the
// terminal device's output queue empties at once into whatever carries it (a terminal
// emulator's reader, sshd's socket, a network), and only the far end knows when a
// byte has arrived. So it asks the terminal itself: a status request ("ESC [ 5 n")
// after a frame, which the terminal answers ("ESC [ 0 n") once it has read all before
// it. While a request is unanswered a new frame is held, and the changed rows gather
// into the one sent when the answer comes: a key held down on a slow link then shows
// its last screen one or two frames after the last key, not after every frame between.
//
// A request costs 4 bytes there and 4 back, so one goes out only while keys come as
// fast as a held key repeats (within kFastKeys of the key before, or within the time
// the last answer took, on a link seen to be slow), never for keys pressed one by one;
// and once an answer came before any frame had to wait (the link keeps up), none goes
// out for kKeptUpRest. A terminal that does not answer holds a frame for kHoldLimit
// once: no request goes out again until an answer comes.

#include <chrono>

namespace areaedit {

struct LinkPacing {
  using Clock = std::chrono::steady_clock;
  bool Awaiting = false;  // a request is out and its answer has not come
  Clock::time_point AskedAt{};
  Clock::time_point LastSent{};                     // when the last frame went out
  Clock::time_point LastKey{};                      // when the last key arrived
  Clock::duration KeyGap = Clock::duration::max();  // between the last two keys
  Clock::time_point RestUntil{};                    // the link kept up: no request before then
  Clock::duration AnswerTook{};                     // from the last answered request to its answer
  bool FrameHeld = false;                           // a frame has waited for the awaited answer
};

// A held key repeats every 30 to 90 ms (25 to 33 a second on most systems, about 11 by
// default on some); keys pressed one by one come further apart.
inline constexpr std::chrono::milliseconds kFastKeys{120};
inline constexpr std::chrono::milliseconds kHoldLimit{1000};
inline constexpr std::chrono::milliseconds kKeptUpRest{1000};

// The bytes of a status request.
inline constexpr char kStatusRequest[] = "\x1b[5n";

// Keys arrived now (one read's worth counts as one).
void NoteKeys(LinkPacing& pacing, LinkPacing::Clock::time_point now);

// Whether the frame going out now should carry a request.
bool AskWithFrame(const LinkPacing& pacing, LinkPacing::Clock::time_point now);

// A frame went out now, with a request or without.
void NoteFrameSent(LinkPacing& pacing, bool asked, LinkPacing::Clock::time_point now);

// How many milliseconds more a frame ready now must wait for the answer: 0 when it
// may go out.
int HoldMilliseconds(const LinkPacing& pacing, LinkPacing::Clock::time_point now);

// The terminal answered a request (a stray answer, with none awaited, changes nothing).
void NoteAnswer(LinkPacing& pacing, LinkPacing::Clock::time_point now);

}  // namespace areaedit
