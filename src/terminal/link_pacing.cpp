/*
 * Decides from key, send and answer times when a frame carries a status request and how long the
 * next is held; keys must be noted before asking, and sends after.
 */
#include "terminal/link_pacing.hpp"

#include <algorithm>

namespace areaedit {

void NoteKeys(LinkPacing& pacing, LinkPacing::Clock::time_point now) {
  // No key yet: the largest gap keeps the first from counting as fast.
  pacing.KeyGap = pacing.LastKey == LinkPacing::Clock::time_point{}
                      ? LinkPacing::Clock::duration::max()
                      : now - pacing.LastKey;
  pacing.LastKey = now;
}

bool AskWithFrame(const LinkPacing& pacing, LinkPacing::Clock::time_point now) {
  if (pacing.Awaiting || now < pacing.RestUntil || pacing.LastKey <= pacing.LastSent) {
    return false;
  }
  // On a link seen to be slow, keys that come while a frame may still be on its way
  // count as fast too.
  const LinkPacing::Clock::duration fast =
      std::clamp<LinkPacing::Clock::duration>(pacing.AnswerTook, kFastKeys, kHoldLimit);
  // An answer that took 300 ms makes a 250 ms gap fast; one of 20 ms still leaves the limit at
  // 120.
  return pacing.KeyGap < fast;
}

void NoteFrameSent(LinkPacing& pacing, bool asked, LinkPacing::Clock::time_point now) {
  pacing.LastSent = now;
  // An unasked frame leaves AskedAt alone, so a pending hold is not prolonged.
  if (!asked) return;
  pacing.Awaiting = true;
  pacing.AskedAt = now;
  pacing.FrameHeld = false;
}

int HoldMilliseconds(const LinkPacing& pacing, LinkPacing::Clock::time_point now) {
  if (!pacing.Awaiting) return 0;
  // Rounded up: 0.4 ms left gives 1, not an early 0.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(pacing.AskedAt + kHoldLimit - now).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void NoteAnswer(LinkPacing& pacing, LinkPacing::Clock::time_point now) {
  if (!pacing.Awaiting) return;
  pacing.Awaiting = false;
  pacing.AnswerTook = now - pacing.AskedAt;
  // The caller must have set FrameHeld when it held a frame, or a slow link would rest too.
  if (!pacing.FrameHeld) pacing.RestUntil = now + kKeptUpRest;
  pacing.FrameHeld = false;
}

}  // namespace areaedit
