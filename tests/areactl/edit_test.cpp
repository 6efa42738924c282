// add, rm, mv, rename and renumber against the editor's own commands, and what each
// refuses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "areactl.hpp"
#include "fixtures.hpp"
#include "run_support.hpp"
#include "storage/storage_support.hpp"
#include "storage/structure_folder.hpp"
#include "support/child_holder.hpp"
#include "support/session.hpp"
#include "support/two_users.hpp"

namespace areaedit::testing {
namespace {

// Games (slot 1) holds Arcade (2, list 11) and Boards (3), which holds Chess (6, list
// 12); Files (4, list 3) is at the top. Slot 5 is free and still names Boards as its
// Parent, as a deleted child does. The top listing shows Files, Games; Games shows
// Arcade, Boards.
void FillSample(EditorSession& session) {
  session.Add(1, "Games", MainDirectory, true);
  session.Add(2, "Arcade", 1, false, 11);
  session.Add(3, "Boards", 1, true);
  session.Add(4, "Files", MainDirectory, false, 3);
  session.Slot(5).Parent = 3;
  session.Add(6, "Chess", 3, false, 12);
}

class AreactlEdits : public InTemporaryFolder {};

TEST_F(AreactlEdits, GiveTheBytesOfTheSameChangeMadeInTheEditor) {
  const struct {
    const char* what;
    std::initializer_list<std::string> arguments;
    std::initializer_list<KeyItem> keys;
  } cases[] = {
      {"a list at the top",
       {"add", "New", "--list", "42"},
       {"M", "L", "New", kEnter, "42", kEnter}},
      {"a name with a code page 437 letter, given in UTF-8",
       {"add", "Games/Caf\xc3\xa9", "--list", "$FF"},
       {kDown, kEnter, "M", "L", "Caf\x82", kEnter, "$FF", kEnter}},
      {"a directory at the top, given from the root",
       {"add", "/New", "--directory"},
       {"M", "D", "New", kEnter}},
      {"a directory in Games",
       {"add", "Games/Tools", "--directory"},
       {kDown, kEnter, "M", "D", "Tools", kEnter}},
      {"a list by slot path",
       {"add", "Games/Boards/Go", "--list", "-7"},
       {kDown, kEnter, kDown, kEnter, "M", "L", "Go", kEnter, "-7", kEnter}},
      {"remove a branch", {"rm", "Games"}, {kDown, "D", "Y"}},
      {"remove a directory whose free slot still names it",
       {"rm", "@3"},
       {kDown, kEnter, kDown, "D", "Y"}},
      {"rename", {"rename", "Games/Arcade", "Arcades"}, {kDown, kEnter, "E", "s", kEnter}},
      {"renumber", {"renumber", "Files", "7"}, {"C", kBackspace, "7", kEnter}},
      {"renumber in hexadecimal",
       {"renumber", "Files", "$FFFF"},
       {"C", kBackspace, "$FFFF", kEnter}},
      {"renumber to the lowest",
       {"renumber", "Files", "-32768"},
       {"C", kBackspace, "-32768", kEnter}},
      {"move up to the top", {"mv", "Games/Boards", "/"}, {kDown, kEnter, kDown, "T", kLeft, "P"}},
      {"move down into a directory",
       {"mv", "Files", "Games/Boards"},
       {"T", kDown, kEnter, kDown, kEnter, "P"}},
  };
  for (const auto& c : cases) {
    EditorSession editor;
    FillSample(editor);
    WriteFile("vaskfile.dat", EncodeStructure(editor.table));
    const AreactlResult run = RunTool(c.arguments);
    EXPECT_EQ(run.code, 0) << c.what << ": " << run.err;
    editor.Run(c.keys);
    EXPECT_EQ(ReadFile("vaskfile.dat"), EncodeStructure(editor.table)) << c.what;
  }
}

TEST_F(AreactlEdits, SayWhatChangedAndRmDryRunListsTheBranchInTheOrderItGoes) {
  EditorSession sample;
  FillSample(sample);
  const Bytes original = EncodeStructure(sample.table);
  WriteFile("vaskfile.dat", original);
  const AreactlResult dry = RunTool({"rm", "--dry-run", "Games"});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(dry.out,
            "vaskfile.dat: would remove Games/Arcade  [slot 2, list 11]\n"
            "vaskfile.dat: would remove Games/Boards/Chess  [slot 6, list 12]\n"
            "vaskfile.dat: would remove Games/Boards  [slot 3, directory]\n"
            "vaskfile.dat: would remove Games  [slot 1, directory]\n"
            "vaskfile.dat: nothing written (--dry-run)\n");
  EXPECT_EQ(ReadFile("vaskfile.dat"), original);
  EXPECT_FALSE(Exists("vaskfile.bak"));
  // A dry run only looks: another writer's lock does not stop it, nor a file it may
  // only read.
  {
    const int held = open("vaskfile.dat", O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
    const std::string command =
        std::string(AREACTL_PATH) + " rm --dry-run Games >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    close(held);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "refused by the lock";
  }

  EXPECT_EQ(RunTool({"add", "Games/Boards/Go", "--list", "5"}).out,
            "vaskfile.dat: added Games/Boards/Go  [slot 5, list 5]\n");
  EXPECT_EQ(ReadFile("vaskfile.bak"), original);
  EXPECT_EQ(RunTool({"mv", "@5", "/"}).out,
            "vaskfile.dat: moved Games/Boards/Go  [slot 5, list 5] into the MainDirectory\n");
  EXPECT_EQ(RunTool({"rename", "Go", "Stop"}).out,
            "vaskfile.dat: renamed Go  [slot 5, list 5] to \"Stop\"\n");
  EXPECT_EQ(RunTool({"renumber", "Stop", "-32768"}).out,
            "vaskfile.dat: renumbered Stop  [slot 5, list 5] to -32768\n");
}

TEST_F(AreactlEdits, RefuseWhatTheEditorRefusesBeforeAnythingIsWritten) {
  EditorSession sample;
  FillSample(sample);
  sample.Add(7, "Twin", MainDirectory, false, 1);
  sample.Add(8, "Twin", MainDirectory, false, 2);
  sample.Add(9, "A/B", MainDirectory, true);
  sample.Add(10, "Lost", 77, false, 1);  // its Parent is a free slot
  for (int k = 0; k < 20; ++k) sample.Add(static_cast<EntryIndex>(11 + k), "x", 3, false, k);
  const Bytes original = EncodeStructure(sample.table);
  EntryTable full{};
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    full[slot].InUse = 1;
    full[slot].Parent = static_cast<EntryIndex>(slot == 1 ? 0 : 1);
    full[slot].IsDirectory = 1;
  }
  const struct {
    std::initializer_list<std::string> arguments;
    const char* message;  // all of the first line after "areactl: vaskfile.dat: "
  } cases[] = {
      {{"add", "Games/Boards/y", "--list", "1"},
       "cannot add to Games/Boards: it already holds 20 entries, as many as the editor shows"},
      {{"add", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "--directory"},
       "the name is 26 bytes in code page 437, more than 25"},
      {{"add", "5 \xe2\x82\xac", "--directory"},
       "the name has U+20AC, a character with no code page 437 byte"},
      {{"add", "bell\a", "--directory"}, "the name holds a control character"},
      {{"add", "New", "--list", "12345"},
       "a new list's number has at most 4 characters (-999 to 9999, or $ and hexadecimal "
       "digits), as the editor asks for it; 'areactl renumber' then sets any other"},
      {{"add", "Nowhere/New", "--directory"}, "no entry is at Nowhere"},
      {{"rm", "Twin"},
       "Twin names 2 entries; give the slot as @N:\n  Twin  [slot 8, list 2]\n  Twin  [slot 7, "
       "list 1]"},
      {{"rm", "A/B"},
       "A/B goes through a name that holds '/'; give the slot as @N:\n  A/B  [slot 9, "
       "directory]"},
      {{"rm", "@10"},
       "slot 10 cannot be reached from the MainDirectory ('areactl fix' moves it there)"},
      {{"rm", "@5"}, "slot 5 is free"},
      {{"rm", "@1001"}, "@1001: a slot is @1 to @1000"},
      {{"rm", "@x"}, "@x: a slot is @1 to @1000"},
      {{"mv", "Games", "Games/Boards"},
       "cannot move Games  [slot 1, directory] into Games/Boards: the target lies in the "
       "entry's own branch"},
      {{"mv", "Games", "@1"},
       "cannot move Games  [slot 1, directory] into Games: an entry cannot move into itself"},
      {{"mv", "Files", "Games/Boards"},
       "cannot move Files  [slot 4, list 3] into Games/Boards: the target already holds 20 "
       "entries, as many as the editor shows"},
      {{"mv", "Files", "/"},
       "cannot move Files  [slot 4, list 3] into the MainDirectory: the entry is there already"},
      {{"rename", "Files", "a name of twenty-six bytes"},
       "the name is 26 bytes in code page 437, more than 25"},
      {{"renumber", "Files", "40000"},
       "a list number is a whole number from -32768 to 32767 (or $0 to $FFFF)"},
      {{"renumber", "Files", "$10000"},
       "a list number is a whole number from -32768 to 32767 (or $0 to $FFFF)"},
      {{"renumber", "Files", "7x"},
       "a list number is a whole number from -32768 to 32767 (or $0 to $FFFF)"},
  };
  for (const auto& c : cases) {
    WriteFile("vaskfile.dat", original);
    const AreactlResult run = RunTool(c.arguments);
    EXPECT_EQ(run.code, 1) << c.message;
    EXPECT_EQ(run.err, std::string("areactl: vaskfile.dat: ") + c.message + "\n");
    EXPECT_EQ(ReadFile("vaskfile.dat"), original) << c.message;
    EXPECT_FALSE(Exists("vaskfile.bak")) << c.message;
  }
  WriteFile("full.dat", EncodeStructure(full));
  const AreactlResult noRoom = RunTool({"add", "New", "--directory", "full.dat"});
  EXPECT_EQ(noRoom.code, 1);
  EXPECT_EQ(noRoom.err,
            "areactl: full.dat: cannot add to the MainDirectory: all 1000 slots are in use\n");
  // A name holding '/' is reached by its slot.
  EXPECT_EQ(RunTool({"rm", "@9"}).code, 0);
}

// The editor (or any writer) holds the file's lock: nothing is read or written, and the
// holder is named. Another file in the folder is not held.
TEST_F(AreactlEdits, AChangeBesideAnotherWriterIsRefusedNamingIt) {
  const Bytes original = testing::File({List("Files", 0, 3)});
  WriteFile("vaskfile.dat", original);
  const int held = open("vaskfile.dat", O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(RunTool({"init", "other.dat"}).code, 0);
  const std::string command =
      std::string(AREACTL_PATH) + " renumber Files 4 >run.out 2>run.err </dev/null";
  const int status = std::system(command.c_str());
  const std::string waited =
      std::string(AREACTL_PATH) + " renumber --wait=1 Files 4 >/dev/null 2>&1 </dev/null";
  const int waitedStatus = std::system(waited.c_str());
  close(held);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 75);
  EXPECT_EQ(WIFEXITED(waitedStatus) ? WEXITSTATUS(waitedStatus) : -1, 75) << "waited, in vain";
  const Bytes said = ReadFile("run.err");
  const std::string err(said.begin(), said.end());
  EXPECT_EQ(err, "areactl: vaskfile.dat: cannot write: another program (process " +
                     std::to_string(getpid()) +
                     ") holds it for writing, one writer at a time; nothing was changed (--wait "
                     "waits for it)\n");
  EXPECT_EQ(ReadFile("vaskfile.dat"), original);
  EXPECT_FALSE(Exists("vaskfile.bak"));
  // Released, the same change goes through.
  EXPECT_EQ(RunTool({"renumber", "Files", "4"}).code, 0);
  EXPECT_EQ(ReadFile("vaskfile.dat"), testing::File({List("Files", 0, 4)}));
}

// A reader's lock keeps every write lock out, so areactl keeps writers apart by the
// writers' lock file, and says nothing. Where that cannot be had either (something
// that is no folder stands where the history folder would be), it writes unlocked: it
// goes on (the save's own checks stand), but says so on stderr, naming the reader and
// what is in the way.
TEST_F(AreactlEdits, WritingUnlockedBesideAReaderIsSaidNamingTheReader) {
  for (const bool historyBlocked : {false, true}) {
    SCOPED_TRACE(historyBlocked ? "no history folder to be had" : "a history folder");
    std::filesystem::remove_all(".vaskfile.history");
    if (historyBlocked) WriteFile(".vaskfile.history", Chars("not a folder"));
    for (const bool withReader : {true, false}) {
      SCOPED_TRACE(withReader ? "a reader holds a read lock" : "no reader");
      WriteFile("vaskfile.dat", testing::File({List("Files", 0, 3)}));
      std::optional<ReadLockHolder> reader;
      if (withReader) reader.emplace("vaskfile.dat");
      if (withReader) {
        ASSERT_GT(reader->pid, 0) << "the reader could not take its lock";
      }
      const std::string command =
          std::string(AREACTL_PATH) + " renumber Files 4 >/dev/null 2>run.err </dev/null";
      const int status = std::system(command.c_str());
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
      EXPECT_EQ(ReadFile("vaskfile.dat"), testing::File({List("Files", 0, 4)}));
      const Bytes said = ReadFile("run.err");
      const std::string err(said.begin(), said.end());
      if (!withReader || !historyBlocked) {
        // The history folder's own complaint, where it cannot keep the generation, is
        // not the lock's.
        EXPECT_EQ(err.find("lock"), std::string::npos) << err;
        continue;
      }
      EXPECT_NE(err.find("areactl: warning: vaskfile.dat: another program (process " +
                         std::to_string(reader->pid) +
                         ") holds a read lock on it, which keeps out every writer's lock; "
                         "writing it unlocked (the save still checks that nobody else changed "
                         "it); the writers' lock file cannot be had: .vaskfile.history is not a "
                         "folder\n"),
                std::string::npos)
          << err;
    }
  }
}

// A reader's lock lets one writer in and no second: while a writer holds the file
// beside it, areactl is refused as beside any writer, and nothing is written; --wait
// waits for that writer, and only for it.
TEST_F(AreactlEdits, BesideAReaderASecondWriterIsRefusedAllTheSame) {
  const Bytes original = testing::File({List("Files", 0, 3)});
  WriteFile("vaskfile.dat", original);
  ReadLockHolder reader("vaskfile.dat");
  ASSERT_GT(reader.pid, 0) << "the reader could not take its lock";
  std::optional<ChildHolder> writer;
  writer.emplace([] {
    static StructureFolder folder;
    return !folder.Open("vaskfile.dat") && folder.LockForWriting().Outcome == LockOutcome::Taken;
  });
  ASSERT_GT(writer->pid, 0) << "the first writer was not let in";
  const AreactlResult refused = RunTool({"renumber", "Files", "4"});
  EXPECT_EQ(refused.code, 75);
  EXPECT_EQ(refused.err, "areactl: vaskfile.dat: cannot write: another program (process " +
                             std::to_string(writer->pid) +
                             ") holds it for writing, one writer at a time; nothing was changed "
                             "(--wait waits for it)\n");
  // A wait says whom it waits for as it begins, and its refusal does not advise one.
  const AreactlResult waited = RunTool({"renumber", "--wait=1", "Files", "4"});
  EXPECT_EQ(waited.code, 75) << "waited, in vain";
  const std::string holder = "another program (process " + std::to_string(writer->pid) + ")";
  EXPECT_EQ(waited.err, "areactl: waiting for " + holder +
                            ", which holds vaskfile.dat for writing, at most 1 second (Ctrl+C "
                            "gives up)\n"
                            "areactl: vaskfile.dat: cannot write: " +
                            holder +
                            " holds it for writing, one writer at a time; nothing was changed "
                            "(waited 1 second for it)\n");
  EXPECT_EQ(ReadFile("vaskfile.dat"), original);
  // Waiting longer, it gets the file once the writer lets go, the reader still there.
  const std::string waiting = std::string(AREACTL_PATH) +
                              " renumber --wait=30 Files 4 >/dev/null 2>&1 </dev/null; echo $? "
                              ">waited.rc";
  FILE* run = popen(waiting.c_str(), "r");
  ASSERT_NE(run, nullptr);
  usleep(300 * 1000);
  EXPECT_FALSE(Exists("waited.rc")) << "waits while the writer holds the file";
  writer.reset();
  pclose(run);
  EXPECT_EQ(ReadFile("waited.rc"), Chars("0\n"));
  EXPECT_EQ(ReadFile("vaskfile.dat"), testing::File({List("Files", 0, 4)}));
}

// Someone who may write the folder puts a link of their own where the file was, to a
// file only root may write: no subcommand writes through it.
TEST_F(AreactlEdits, NoWriteGoesThroughALinkOfAnotherUser) {
  if (!RunsAsTwoUsers()) return;
  constexpr uid_t kNobody = 65534;
  std::filesystem::create_directory("rootonly");
  const Bytes secret = testing::File({Directory("Games", 0), List("Arcade", 1, 11)});
  WriteFile("rootonly/secret.dat", secret);
  ASSERT_EQ(chmod("rootonly/secret.dat", 0600), 0);
  std::filesystem::create_symlink("rootonly/secret.dat", "vaskfile.dat");
  ASSERT_EQ(lchown("vaskfile.dat", kNobody, kNobody), 0);
  WriteFile("tree.json", Chars(R"({"entries": [{"name": "x", "listNumber": 1}]})"));
  const std::initializer_list<std::string> writes[] = {
      {"add", "New", "--list", "1"},      {"rm", "Games"},         {"mv", "Games/Arcade", "/"},
      {"rename", "Games", "G"},           {"renumber", "@2", "5"}, {"fix"},
      {"import", "--force", "tree.json"},
  };
  for (const auto& arguments : writes) {
    const AreactlResult run = RunTool(arguments);
    EXPECT_EQ(run.code, 1) << *arguments.begin() << ": " << run.err;
    EXPECT_NE(run.err.find("is a symbolic link owned by another user, neither you nor root, so "
                           "it is not followed; nothing was changed"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(ReadFile("rootonly/secret.dat"), secret);
  EXPECT_EQ(OtherNames({"rootonly", "vaskfile.dat", "tree.json"}), std::vector<std::string>{});
  EXPECT_FALSE(Exists("rootonly/secret.bak"));
}

// Every message that echoes what it was given (a PATH, a name, a JSON key, a subcommand,
// an option) reaches the terminal with its control characters as '?': none of them can
// retitle the window or move the cursor.
TEST_F(AreactlEdits, NoMessageSendsTheTerminalWhatItWasGiven) {
  WriteFile("vaskfile.dat", File({List("Files", 0, 3)}));
  const std::string attack = "\x1b]0;PWNED\x07\x1b[2J\xc2\x9b";
  WriteFile("in.json", Chars(R"({"entries": [{"name": "a", ")" +
                             std::string("\\u001b]0;PWNED\\u0007") + R"(": 1}]})"));
  const std::vector<std::vector<std::string>> runs = {
      {"rm", "x" + attack},
      {"rename", "x" + attack, "y"},
      {"add", "a" + attack + "/b", "--list", "1"},
      {"mv", "Files", "no" + attack},
      {"find", attack},
      {"import", "--force", "in.json"},
      {"check", "no" + attack + ".dat"},
      {attack},
      {"tree", "--bogus" + attack},
      {"rm", "--wait=" + attack, "Files"},
  };
  for (const auto& arguments : runs) {
    std::vector<const char*> argv = {"areactl"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    areactl::RunAreactl(static_cast<int>(argv.size()), argv.data(), out, err);
    const std::string said = out.str() + err.str();
    SCOPED_TRACE(arguments.front());
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
    EXPECT_EQ(said.find("\xc2\x9b"), std::string::npos) << said;
    EXPECT_NE(said, "");
  }
}

// An ending signal delivered at a system call of the save (strace's fault injection, the
// n-th call of each kind in turn): whatever it interrupts, the file is the old or the new
// one and no temporary name is left behind.
TEST_F(AreactlEdits, AnEndingSignalAtAnyCallOfTheSaveLeavesNothingBehind) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
  const Bytes original = File({List("Files", 0, 3)});
  const Bytes renumbered = File({List("Files", 0, 4)});
  int runs = 0;
  int stopped = 0;  // runs the signal ended before the new file was in place
  for (const char* call : {"openat", "linkat", "renameat", "renameat2", "write", "pwrite64",
                           "fsync", "fchmod", "fchown", "fcntl", "unlinkat", "close"}) {
    for (int when = 1; when <= 6; ++when) {
      SCOPED_TRACE(std::string(call) + " #" + std::to_string(when));
      std::filesystem::remove_all(".vaskfile.history");
      std::filesystem::remove("vaskfile.bak");
      WriteFile("vaskfile.dat", original);
      const std::string command =
          "ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e inject=" + std::string(call) +
          ":signal=TERM:when=" + std::to_string(when) + " " + AREACTL_PATH +
          " renumber Files 4 >/dev/null 2>&1 </dev/null";
      std::system(command.c_str());
      ++runs;
      const Bytes now = ReadFile("vaskfile.dat");
      EXPECT_TRUE(now == original || now == renumbered) << "neither the old nor the new file";
      stopped += now == original ? 1 : 0;
      for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename();
        EXPECT_FALSE(name.starts_with(".vaskfile.dat.") || name.starts_with(".vaskfile.bak."))
            << "left behind: " << name;
      }
    }
  }
  EXPECT_EQ(runs, 72);
  EXPECT_GT(stopped, 10) << "the signals came too late to test anything";
}

}  // namespace
}  // namespace areaedit::testing
