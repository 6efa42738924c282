#include "terminal/real_terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "console/runtime_error.hpp"
#include "terminal/frame_encoder.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/link_pacing.hpp"
#include "terminal/size_notice.hpp"
#include "terminal/terminal_profile.hpp"
#include "terminal/tty_handover.hpp"

namespace areaedit {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
// A paste's burst: no typist follows a byte within a millisecond; past this size a
// burst is decoded in parts.
constexpr int kBurstGapMilliseconds = 1;
constexpr size_t kLongestBurst = 1 << 16;

// The program's messages end lines with a carriage return and a line feed, which a
// file or a pipe keeps as they are. A terminal that itself turns every line feed into
// both (the usual mode, given back before the farewell) would show "\r\r\n": for it
// the line feed alone goes out.
std::string AsTheTerminalShowsIt(std::string_view text) {
  termios modes{};
  const tcflag_t addsReturn = OPOST | ONLCR;
  if (tcgetattr(STDOUT_FILENO, &modes) != 0 || (modes.c_oflag & addsReturn) != addsReturn) {
    return std::string(text);
  }
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

class RealTerminal final : public Terminal {
 public:
  explicit RealTerminal(TerminalProfile profile) : profile_(std::move(profile)) {
    decoder_.Known = profile_.Keys;
    decoder_.Utf8 = profile_.Utf8;
    MeasureSize();
  }
  ~RealTerminal() override { Restore(); }

  // The frame is kept and sent when the next key wait begins with no input waiting:
  // while keys are typed ahead (a paste, a fast typist on a slow link) the frames
  // between them would be overwritten unseen, and the next one sent brings the
  // terminal up to date with every row changed meanwhile. So it is, too, while the
  // terminal has not yet taken in the frame before (LinkPacing).
  void Show(const Frame& frame) override {
    cells_ = frame.cells;
    registers_ = frame.registers;
    column_ = frame.cursorColumn;
    row_ = frame.cursorRow;
    unsentRows_ |= frame.changedRows;
    haveFrame_ = true;
    frameUnsent_ = true;
  }

  Key ReadKey() override {
    for (;;) {
      const SignalEvents events = TakeSignalEvents();
      if (events.Interrupted) return Key::CtrlBreak();
      if (events.Resized || events.Resumed) Repaint();
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        if (key == Key::Char(kCtrlZ)) {
          AwaitStatusAnswer();
          SuspendProcess();
          continue;
        }
        // While the picture cannot be shown keys would act unseen: those typed or
        // delivered then are dropped, all but Ctrl-C and Ctrl-Z.
        if (TooSmall() && key.kind != Key::Kind::Break) continue;
        return key;
      }
      if (frameUnsent_ && !InputWaiting()) PaintUnlessHeld();
      WaitForKeys();
    }
  }

  // Only keys already decoded count. None while the picture cannot be shown: those
  // keys are dropped, and the frame painted next must be the one the editor drew last.
  const Key* KeyTypedAhead() override {
    return keys_.empty() || TooSmall() ? nullptr : &keys_.front();
  }

  void Bell() override { Send(profile_.Bell); }

  // The last frame is sent only where it stays to be seen: leaving an alternate screen
  // throws it away unseen. Painted once at most: a failed write ends the program,
  // which comes back here.
  void Restore() override {
    const bool paintLast = frameUnsent_ && !profile_.AlternateScreen && !leaving_;
    leaving_ = true;
    if (paintLast) Paint();
    AwaitStatusAnswer();
    GiveTerminalBack();
  }

  [[noreturn]] void Exit(int exitCode, std::string_view farewell) override {
    std::fflush(stdout);
    const std::string text = AsTheTerminalShowsIt(farewell);
    WriteAll(STDOUT_FILENO, text.data(), text.size());
    std::exit(exitCode);
  }

 private:
  bool TooSmall() const { return width_ < kScreenWidth || height_ < kScreenHeight; }

  void MeasureSize() {
    winsize size{};
    const bool known =
        ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0;
    width_ = known ? size.ws_col : kScreenWidth;
    height_ = known ? size.ws_row : kScreenHeight;
  }

  // After a resize or a stop the screen holds who knows what: paint it all anew.
  void Repaint() {
    MeasureSize();
    shadow_ = TerminalShadow{};
    noticeShown_ = false;
    Paint();
  }

  bool InputWaiting() const {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
  }

  // While the terminal has not yet answered the request sent with a frame, the next
  // frame waits (and gathers the rows that change meanwhile).
  void PaintUnlessHeld() {
    if (HoldMilliseconds(pacing_, LinkPacing::Clock::now()) > 0) {
      pacing_.FrameHeld = true;
    } else {
      Paint();
    }
  }

  void Paint() {
    frameUnsent_ = false;
    out_.clear();
    if (!TerminalHeld()) {
      // Whatever the screen shows when the terminal is the editor's again, the picture
      // goes out whole then.
      shadow_ = TerminalShadow{};
      noticeShown_ = false;
      return;
    }
    if (TooSmall()) {
      if (noticeShown_) return;
      out_ = SizeNotice(width_, height_);
      shadow_ = TerminalShadow{};
      noticeShown_ = true;
    } else if (haveFrame_) {
      EncodeFrame(Frame{cells_, column_, row_, registers_, unsentRows_}, profile_.Output, shadow_,
                  out_);
      unsentRows_ = 0;
      noticeShown_ = false;
      SendPaced();
      return;
    }
    Send(out_);
  }

  void SendPaced() {
    const auto now = LinkPacing::Clock::now();
    const bool ask = !out_.empty() && AskWithFrame(pacing_, now);
    if (ask) out_ += kStatusRequest;
    Send(out_);
    NoteFrameSent(pacing_, ask, now);
  }

  // An answer still on its way when the terminal is given back would reach the shell
  // as typed text: it is awaited first (no longer than a held frame would wait).
  void AwaitStatusAnswer() {
    std::vector<Key> decoded;
    for (int wait = HoldMilliseconds(pacing_, LinkPacing::Clock::now()); wait > 0;
         wait = HoldMilliseconds(pacing_, LinkPacing::Clock::now())) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      char bytes[256];
      const ssize_t got = poll(&input, 1, wait) > 0 ? read(STDIN_FILENO, bytes, sizeof bytes) : 0;
      if (got <= 0) break;
      FeedKeys(decoder_, std::string_view(bytes, static_cast<size_t>(got)), decoded);
      TakeAnswers();
      SyncAnswerWait(decoded);
    }
    SyncAnswerWait(decoded);
    keys_.insert(keys_.end(), decoded.begin(), decoded.end());
  }

  void TakeAnswers() {
    if (decoder_.StatusAnswers == answersTaken_) return;
    answersTaken_ = decoder_.StatusAnswers;
    NoteAnswer(pacing_, LinkPacing::Clock::now());
  }

  // The decoder holds a start of an answer past the Esc wait only while an answer is
  // due: from the request until it is answered or the frame's hold runs out. So a real
  // Esc comes late only then, and by no more than the answer's way back.
  void SyncAnswerWait(std::vector<Key>& decoded) {
    const bool due = HoldMilliseconds(pacing_, LinkPacing::Clock::now()) > 0;
    if (decoder_.AnswerDue && !due) EndAnswerWait(decoder_, decoded);
    decoder_.AnswerDue = due;
  }

  // Blocks until bytes, a signal, the end of a lone Esc's wait or of a held frame's.
  void WaitForKeys() {
    std::vector<Key> decoded;
    SyncAnswerWait(decoded);
    if (decoded.empty()) PollAndDecode(decoded);
    TakeAnswers();
    SyncAnswerWait(decoded);
    if (!decoded.empty()) NoteKeys(pacing_, LinkPacing::Clock::now());
    for (const Key& key : decoded) {
      if (!TooSmall() || key.kind == Key::Kind::Break || key == Key::Char(kCtrlZ)) {
        keys_.push_back(key);
      }
    }
  }

  // The hold (of a frame, or of bytes the decoder keeps for the answer) may end first.
  void PollAndDecode(std::vector<Key>& decoded) {
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
    const int keyWait = decoder_.Pasting       ? kPastePauseMilliseconds
                        : AwaitsMore(decoder_) ? profile_.EscapeDelayMilliseconds
                                               : -1;
    const bool holding = frameUnsent_ || HeldForAnswer(decoder_);
    const int hold = holding ? HoldMilliseconds(pacing_, LinkPacing::Clock::now()) : 0;
    const bool holdEndsFirst = hold > 0 && (keyWait < 0 || hold < keyWait);
    const int ready = poll(waits, 2, holdEndsFirst ? hold : keyWait);
    if (ready == 0 && !holdEndsFirst) ExpireKeys(decoder_, decoded);
    if (ready > 0 && waits[0].revents != 0) ReadBytes(decoded);
  }

  // A paste goes to the decoder with all that the terminal sends in the same burst
  // (bytes already waiting, or following within a millisecond: faster than anyone
  // types), so that the decoder can tell the terminal's end mark, the burst's last, from
  // one the pasted text carries. Keys typed one by one are decoded as they come.
  void ReadBytes(std::vector<Key>& decoded) {
    std::string burst;
    char bytes[256];
    for (;;) {
      const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
      const bool hungUp = got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN);
      if (hungUp && burst.empty()) EndAfterHangUp();  // else at the next read
      if (got <= 0) break;
      burst.append(bytes, static_cast<size_t>(got));
      if (burst.size() >= kLongestBurst || !MayHoldPaste(decoder_, burst)) break;
      pollfd input{STDIN_FILENO, POLLIN, 0};
      if (poll(&input, 1, kBurstGapMilliseconds) <= 0) break;
    }
    FeedKeys(decoder_, burst, decoded);
  }

  // One write per frame; a refused write is a failed console write. Nothing goes out
  // while the terminal is not the editor's (continued in the background where nothing
  // could stop the process).
  void Send(std::string_view bytes) {
    if (!TerminalHeld()) return;
    while (!bytes.empty()) {
      const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (written > 0) {
        bytes.remove_prefix(static_cast<size_t>(written));
      } else if (written < 0 && errno == EAGAIN) {
        pollfd writable{STDOUT_FILENO, POLLOUT, 0};
        poll(&writable, 1, -1);
      } else if (written == 0 || errno != EINTR) {
        RuntimeErrorStop(error::WriteFault, site::ConsoleWrite);
      }
    }
  }

  TerminalProfile profile_;
  TerminalShadow shadow_;
  KeyDecoder decoder_;
  LinkPacing pacing_;
  unsigned answersTaken_ = 0;
  std::deque<Key> keys_;
  std::string out_;
  // The last frame, kept to paint again after a resize or a stop.
  ScreenBuffer cells_{};
  ColourRegisters registers_{};
  int column_ = 1;
  int row_ = 1;
  bool haveFrame_ = false;
  bool frameUnsent_ = false;
  bool leaving_ = false;
  uint32_t unsentRows_ = kEveryRow;  // changed since the last frame sent
  int width_ = kScreenWidth;
  int height_ = kScreenHeight;
  bool noticeShown_ = false;
};

}  // namespace

std::unique_ptr<Terminal> OpenRealTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("areaedit: standard input and output must be a terminal\n", stderr);
    std::exit(1);
  }
  TerminalProfile profile = ReadTerminalProfile(EnvironmentOfProcess());
  switch (TakeTerminal(STDIN_FILENO, STDOUT_FILENO, profile.Enter, profile.Leave)) {
    case Takeover::Taken:
      break;
    case Takeover::InBackground:
      std::fputs("areaedit: the terminal belongs to another job; run areaedit in the foreground\n",
                 stderr);
      std::exit(1);
    case Takeover::Failed:
      std::perror("areaedit: cannot set up the terminal");
      std::exit(1);
  }
  return std::make_unique<RealTerminal>(std::move(profile));
}

}  // namespace areaedit
