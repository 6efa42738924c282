// Every extended key the key decoder knows, and Ctrl-C, sent through the real editor to
// every prompt and question. A question that takes letters never takes an extended key
// for one (Insert's scan code is the code of R, Left's of K); the kind question and the
// two inline editors act on an extended key's bytes as the PC gives them; Ctrl-C ends
// the program wherever it waits, and nothing is saved.
#include <fstream>
#include <iterator>

#include "base/cp437.hpp"
#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

struct ExtendedKey {
  const char* name;
  const char* bytes;  // as xterm sends it
  uint8_t scanCode;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {"Up", "\x1b[A", scan::Up},          {"Down", "\x1b[B", scan::Down},
    {"Right", "\x1b[C", scan::Right},    {"Left", "\x1b[D", scan::Left},
    {"Home", "\x1b[H", scan::Home},      {"End", "\x1b[F", scan::End},
    {"Insert", "\x1b[2~", scan::Insert}, {"Delete", "\x1b[3~", scan::Delete},
    {"PgUp", "\x1b[5~", scan::PgUp},     {"PgDn", "\x1b[6~", scan::PgDn},
    {"F1", "\x1bOP", scan::F1},          {"F2", "\x1bOQ", scan::F1 + 1},
    {"F3", "\x1bOR", scan::F1 + 2},      {"F4", "\x1bOS", scan::F1 + 3},
    {"F5", "\x1b[15~", scan::F1 + 4},    {"F6", "\x1b[17~", scan::F1 + 5},
    {"F7", "\x1b[18~", scan::F1 + 6},    {"F8", "\x1b[19~", scan::F1 + 7},
    {"F9", "\x1b[20~", scan::F1 + 8},    {"F10", "\x1b[21~", scan::F10},
    {"F11", "\x1b[23~", scan::F11},      {"F12", "\x1b[24~", scan::F12},
};

enum class Outcome {
  Ignored,  // the screen stays as it was and the prompt keeps waiting
  Acts,     // the screen changes
  Ends,     // the prompt is over: the selection loop asks again
};

// The selection loop, from its second line: the movement keys, Right and F1 act; Left
// at the MainDirectory only beeps.
Outcome InTheLoop(uint8_t scanCode) {
  for (uint8_t acting : {scan::Up, scan::Down, scan::PgUp, scan::PgDn, scan::Right, scan::F1}) {
    if (scanCode == acting) return Outcome::Acts;
  }
  return Outcome::Ignored;
}
// The kind question and the inline editors take the PC's two bytes: the 0 (echoed as a
// blank by the kind question, ignored by the editors), then the scan code as a key of
// its own, so that PgDn is Q, F10 is D, and an arrow adds a letter.
Outcome AtTheKindQuestion(uint8_t scanCode) {
  return scanCode == 'Q' ? Outcome::Ends : Outcome::Acts;
}
Outcome InAnInlineEditor(uint8_t scanCode) {
  return scanCode >= 32 && scanCode <= 126 ? Outcome::Acts : Outcome::Ignored;
}
// The glyph a byte shows as.
std::string Glyph(uint8_t byte) {
  std::string text;
  AppendUtf8(text, Cp437ToUnicode(byte));
  return text;
}
// What the screen shows after an acting key, where it says which key it took: the
// kind question echoes the scan code's character (F10's D goes on to the name), the
// editors append it to the name 'Games' and to the number of 'New uploads'.
std::string KindAnswered(uint8_t scanCode) {
  return scanCode == 'D' ? "Enter dir description:" : "[L]ist or [D]irectory? " + Glyph(scanCode);
}
std::string NameTyped(uint8_t scanCode) {
  return "Games" + Glyph(scanCode) + " ";
}
std::string NumberTyped(uint8_t scanCode) {
  return "list #1" + Glyph(scanCode) + " )";
}

Outcome Never(uint8_t) {
  return Outcome::Ignored;
}
Outcome Always(uint8_t) {
  return Outcome::Ends;
}

struct Prompt {
  const char* name;
  const char* reach;  // the keys that open it, from the first screen
  const char* shows;  // on the screen while it waits
  Outcome (*outcome)(uint8_t scanCode);
  std::string (*acted)(uint8_t scanCode) = nullptr;  // shown after an acting key
  bool replaceFile = false;  // another program replaces the file before the keys
};

const Prompt kPrompts[] = {
    {"selection loop", "\x1b[B", "Your Selection:", InTheLoop},
    {"kind question", "m", "[L]ist or [D]irectory?", AtTheKindQuestion, KindAnswered},
    {"name line", "md", "Enter dir description:", Never},
    {"list number line", "mlx\r", "this list?", Never},
    {"find line", "/", "Find which name?", Never},
    {"delete confirmation", "d", "[Y]es/[N]o:", Never},
    {"name editor", "e", "Edit the name.", InAnInlineEditor, NameTyped},
    {"list number editor", "\x1b[Bc", "Edit the list number.", InAnInlineEditor, NumberTyped},
    {"message and wait", "\x1bOP", "Press any key to go on.", Always},
    {"replaced file question", "x", "[K]eep it?", Never, nullptr, true},
};

class PromptKeysRun : public RealTerminal, public ::testing::WithParamInterface<Prompt> {
 protected:
  std::string Bytes(const char* name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A fresh folder and editor, waiting at the prompt; the file as it is then.
  std::unique_ptr<EditorInPty> Open(std::string& file) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    fs::copy_file(AREAEDIT_EXAMPLE, folder_ / "vaskfile.dat");
    auto editor = std::make_unique<EditorInPty>(folder_, LaunchOptions{});
    EXPECT_TRUE(editor->PumpUntil([&] { return editor->ScreenShows("Your Selection:"); }));
    if (GetParam().replaceFile) {
      std::ofstream(folder_ / "theirs.tmp", std::ios::binary) << std::string("\0\0", 2);
      fs::rename(folder_ / "theirs.tmp", folder_ / "vaskfile.dat");
    }
    file = Bytes("vaskfile.dat");
    editor->Send(GetParam().reach);
    EXPECT_TRUE(editor->PumpUntil([&] { return editor->ScreenShows(GetParam().shows); }));
    Settle(*editor);
    return editor;
  }

  // Until the editor has read what was sent and drawn what it makes of it.
  static void Settle(EditorInPty& editor) {
    EXPECT_TRUE(editor.InputTaken());
    editor.PumpUntil([] { return false; }, 150ms);
  }

  static std::string Snapshot(const EditorInPty& editor) {
    std::string text;
    for (int y = 0; y < kScreenHeight; ++y) text += editor.screen.RowText(y) + "\n";
    return text + std::to_string(editor.screen.CursorColumn()) + "," +
           std::to_string(editor.screen.CursorRow());
  }
};

TEST_P(PromptKeysRun, EveryExtendedKeyAndCtrlC) {
  const Prompt& prompt = GetParam();
  std::string file;
  // The ignored keys one after another at one prompt: not one changes the screen.
  std::unique_ptr<EditorInPty> editor = Open(file);
  const std::string waiting = Snapshot(*editor);
  for (const ExtendedKey& key : kExtendedKeys) {
    if (prompt.outcome(key.scanCode) != Outcome::Ignored) continue;
    editor->Send(key.bytes);
    Settle(*editor);
    EXPECT_EQ(Snapshot(*editor), waiting) << key.name << " is not ignored";
  }
  // Each key that acts or ends, at a prompt of its own.
  for (const ExtendedKey& key : kExtendedKeys) {
    const Outcome outcome = prompt.outcome(key.scanCode);
    if (outcome == Outcome::Ignored) continue;
    SCOPED_TRACE(key.name);
    editor = Open(file);
    const std::string before = Snapshot(*editor);
    editor->Send(key.bytes);
    if (outcome == Outcome::Acts) {
      EXPECT_TRUE(editor->PumpUntil([&] { return Snapshot(*editor) != before; }, 5s));
      if (prompt.acted != nullptr) {
        const std::string shown = prompt.acted(key.scanCode);
        EXPECT_TRUE(editor->PumpUntil([&] { return editor->ScreenShows(shown); }, 5s)) << shown;
      }
    } else {
      EXPECT_TRUE(editor->PumpUntil(
          [&] {
            return !editor->ScreenShows(prompt.shows) && editor->ScreenShows("Your Selection:");
          },
          5s));
    }
  }
  // Ctrl-C ends the program at once, and nothing is written.
  editor = Open(file);
  editor->Send("\x03");
  const int status = editor->WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kBreakExitCode) << status;
  EXPECT_EQ(Bytes("vaskfile.dat"), file);
  ExpectTerminalGivenBack(*editor);
}

INSTANTIATE_TEST_SUITE_P(EveryPrompt, PromptKeysRun, ::testing::ValuesIn(kPrompts),
                         [](const ::testing::TestParamInfo<Prompt>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace areaedit
