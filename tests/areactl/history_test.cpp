// log, history and restore, and versions named as FILE@-N and FILE@TIME wherever a
// file is read.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "file_io.hpp"
#include "fixtures.hpp"
#include "run_support.hpp"
#include "storage/storage_support.hpp"
#include "subcommands.hpp"

namespace areaedit::testing {
namespace {

class AreactlHistory : public InTemporaryFolder {};

// Saves bytes over the file as any of areactl's writers does.
void Save(const std::vector<uint8_t>& bytes) {
  std::ostringstream err;
  ASSERT_EQ(areactl::WriteStructureFile(kFile, bytes, Overwrite::Allowed, err), 0) << err.str();
}

// Five versions, a damaged one among them, each replaced by the next save. Every
// generation restored gives back its bytes exactly, whichever way it is named, and a
// restore is itself a save that keeps what it replaced, so another restore undoes it.
TEST_F(AreactlHistory, RestoringAnyGenerationGivesBackItsBytesAndCanBeUndone) {
  const std::vector<std::vector<uint8_t>> versions = {
      File({List("Files", 0, 3)}),
      File({List("Files", 0, 3), Directory("Games", 0)}),
      File(3, {List("Files", 0, 3), Directory("Games", 0)}),  // ends inside record 3
      File({List("Files", 0, 4), Directory("Games", 0)}),
      File({List("Files", 0, 4), Directory("Games", 0), List("Arcade", 2, 11)}),
  };
  WriteFile(kFile, versions[0]);
  for (size_t k = 1; k < versions.size(); ++k) Save(versions[k]);
  for (int back = 1; back <= 4; ++back) {
    SCOPED_TRACE("@-" + std::to_string(back));
    const std::vector<uint8_t>& version = versions[versions.size() - 1 - back];
    // Readers take the generation by its name: export gives what a file of those
    // bytes gives.
    WriteFile("copy.dat", version);
    EXPECT_EQ(RunTool({"export", "vaskfile.dat@-" + std::to_string(back)}).out,
              RunTool({"export", "copy.dat"}).out);
  }
  const auto current = [] { return ReadFile(kFile); };
  for (const std::string generation : {"@#1", "@#2", "@#3", "-1", "@-1"}) {
    SCOPED_TRACE(generation);
    const std::vector<uint8_t> before = current();
    const AreactlResult dry = RunTool({"restore", "--dry-run", generation});
    EXPECT_EQ(dry.code, 0) << dry.err;
    EXPECT_EQ(current(), before) << "a dry run writes nothing";
    const AreactlResult restored = RunTool({"restore", kFile, generation});
    EXPECT_EQ(restored.code, 0) << restored.err;
    EXPECT_NE(restored.out.find(" restored, "), std::string::npos) << restored.out;
    if (generation.find('#') != std::string::npos) {
      EXPECT_EQ(current(), versions[generation.back() - '1']);
    } else {
      // The restore before was kept as the newest generation: one step back undoes it.
      EXPECT_EQ(RunTool({"diff", "vaskfile.dat@-2", kFile}).code, 0);
    }
  }
  const AreactlResult none = RunTool({"restore", "@-99"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err,
            "areactl: vaskfile.dat: no generation @-99: the history keeps 9; nothing "
            "was changed\n");
}

// "@-1" names another generation after every save, so a restore's record names the
// generation it put back by number and time, in the JSON and in log's words; the next
// save's record, no restore, names none.
TEST_F(AreactlHistory, TheRecordOfARestoreNamesTheGenerationPutBack) {
  WriteFile(kFile, File({List("Files", 0, 3)}));
  ASSERT_EQ(RunTool({"rename", "Files", "F1"}).code, 0);
  ASSERT_EQ(RunTool({"rename", "F1", "F2"}).code, 0);
  const nlohmann::json generations = nlohmann::json::parse(RunTool({"history", "--json"}).out);
  ASSERT_EQ(generations.size(), 2u);
  const std::string replaced = generations[1]["replaced"];
  ASSERT_EQ(RunTool({"restore", "@-2"}).code, 0);
  ASSERT_EQ(RunTool({"rename", "Files", "F3"}).code, 0);
  const nlohmann::json records = nlohmann::json::parse(RunTool({"log", "--json"}).out);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1]["subcommand"], "restore");
  EXPECT_EQ(records[1].value("restored", nlohmann::json()),
            nlohmann::json({{"generation", 1}, {"replaced", replaced}}));
  EXPECT_FALSE(records[0].contains("restored")) << records[0];
  EXPECT_FALSE(records[2].contains("restored")) << records[2];
  const std::string log = RunTool({"log"}).out;
  EXPECT_NE(log.find("  areactl restore @-2\n    restored generation #1 of " + replaced +
                     "\n    the version before is generation #3\n"),
            std::string::npos)
      << log;
}

// restore takes GENERATION [FILE] as every other subcommand takes FILE last, and still
// FILE GENERATION where only that reading names a generation; FILE@GENERATION names both.
TEST_F(AreactlHistory, RestoreTakesTheFileLastFirstOrInTheGenerationsName) {
  std::filesystem::create_directory("b");
  WriteFile("-3", {});  // a file named as a generation could be
  struct WordsCase {
    const char* first;
    const char* second;
    const char* file;        // nullptr: refused as a wrong command line
    const char* generation;  // or the word said not to be one
  };
  const WordsCase cases[] = {
      {"@-1", "", "vaskfile.dat", "@-1"},
      {"-2", "", "vaskfile.dat", "-2"},
      {"b/x.dat@#3", "", "b/x.dat", "#3"},
      {"@-1", "b/x.dat", "b/x.dat", "@-1"},
      {"2026-12-24T10:00", "b/x.dat", "b/x.dat", "2026-12-24T10:00"},
      {"b/x.dat", "@-1", "b/x.dat", "@-1"},
      {"b/x.dat", "#2", "b/x.dat", "#2"},
      {"-1", "-2", "-2", "-1"},
      {"-3", "-1", "-3", "-1"},
      {"-1", "-3", "-3", "-1"},
      {"b/x.dat", "c.dat", nullptr, "b/x.dat"},
      {"b/x.dat@-1", "c.dat", nullptr, "b/x.dat@-1"},
      {"Games", "", nullptr, "Games"},
  };
  for (const WordsCase& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    areactl::RestoreOptions options;
    std::ostringstream err;
    const int code = areactl::TakeRestoreWords(c.first, c.second, options, err);
    if (c.file == nullptr) {
      EXPECT_EQ(code, 64);
      EXPECT_EQ(err.str(), "areactl: restore: " + std::string(c.generation) +
                               ": not a generation (@-1, @#41, or a time such as "
                               "2026-12-24T10:00)\n");
      continue;
    }
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(options.file, c.file);
    EXPECT_EQ(options.generation, c.generation);
  }
  // The file named last, or in the generation's name, is the one restored, not the
  // default file of the current folder.
  const std::vector<uint8_t> first = File({List("Files", 0, 3)});
  const std::vector<uint8_t> second = File({List("Files", 0, 4)});
  WriteFile(kFile, first);
  WriteFile("b/vaskfile.dat", first);
  std::ostringstream err;
  ASSERT_EQ(areactl::WriteStructureFile("b/vaskfile.dat", second, Overwrite::Allowed, err), 0);
  const AreactlResult dry = RunTool({"restore", "--dry-run", "@-1", "b/vaskfile.dat"});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.out.find("b/vaskfile.dat: restoring generation #1"), std::string::npos) << dry.out;
  const AreactlResult restored = RunTool({"restore", "b/vaskfile.dat@-1"});
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(ReadFile("b/vaskfile.dat"), first);
  EXPECT_EQ(RunTool({"restore", "b/vaskfile.dat", "@-1"}).code, 0);
  EXPECT_EQ(ReadFile("b/vaskfile.dat"), second);
  EXPECT_EQ(ReadFile(kFile), first);
  EXPECT_FALSE(std::filesystem::exists(".vaskfile.history"));
}

// The log, newest first, one heading a save and its changes under it; filtered by
// user and time; a line torn by a crash is skipped with a warning.
TEST_F(AreactlHistory, TheLogSaysWhoChangedWhatNewestFirstAndSkipsATornLine) {
  WriteFile(kFile, File({List("Files", 0, 3)}));
  ASSERT_EQ(RunTool({"add", "Games", "--directory"}).code, 0);
  ASSERT_EQ(RunTool({"rename", "Games", "Spiele und mehr"}).code, 0);
  {
    std::ofstream log(".vaskfile.history/changes.jsonl", std::ios::app);
    log << "{\"time\":\"2026-";
  }
  const AreactlResult log = RunTool({"log"});
  EXPECT_EQ(log.code, 0);
  EXPECT_EQ(log.err,
            "areactl: warning: vaskfile.dat: changes.jsonl line 3 is not a whole record (a save "
            "cut short?); skipped\n");
  const size_t rename = log.out.find("areactl rename Games 'Spiele und mehr'\n");
  const size_t add = log.out.find("areactl add Games --directory\n");
  ASSERT_NE(rename, std::string::npos) << log.out;
  ASSERT_NE(add, std::string::npos) << log.out;
  EXPECT_LT(rename, add) << "newest first";
  EXPECT_NE(log.out.find("    renamed slot 2 from \"Games\" to \"Spiele und mehr\"\n"),
            std::string::npos);
  EXPECT_NE(log.out.find("    added Games  [slot 2, directory]\n"), std::string::npos);
  // The saves are the running user's, whoever runs the tests; another user made none.
  const std::string me = getpwuid(geteuid())->pw_name;
  const std::string other = me == "root" ? "nobody" : "root";
  EXPECT_NE(log.out.find("  " + me + " on "), std::string::npos);

  EXPECT_EQ(RunTool({"log", "--user", other}).out, "");
  EXPECT_EQ(RunTool({"log", "--since", "2100-01-01"}).out, "");
  const nlohmann::json records =
      nlohmann::json::parse(RunTool({"log", "--json", "--user", me}).out);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["subcommand"], "rename");
  EXPECT_EQ(records[0]["generation"], 2);
  EXPECT_EQ(records[1]["changes"][0]["change"], "added");

  const AreactlResult history = RunTool({"history"});
  EXPECT_EQ(history.code, 0);
  EXPECT_NE(history.out.find("@-1  #2  "), std::string::npos) << history.out;
  EXPECT_NE(history.out.find("  2 entries  replaced by " + me + ": areactl rename Games"),
            std::string::npos)
      << history.out;
  EXPECT_NE(history.out.find("@-2  #1  "), std::string::npos);
  EXPECT_EQ(RunTool({"diff", "vaskfile.dat@-1", kFile}).out,
            "renamed slot 2 from \"Games\" to \"Spiele und mehr\"\n");
}

// A log that is a link (planted by whoever may write the history folder) is neither
// written through nor read: the save says why its change was not logged, log refuses
// rather than show no changes, and history lists the generations with a warning.
TEST_F(AreactlHistory, ALogThatIsALinkIsNeitherWrittenNorReadAndEachCommandSaysSo) {
  WriteFile(kFile, File({List("Files", 0, 3)}));
  ASSERT_EQ(RunTool({"add", "Games", "--directory"}).code, 0);
  ASSERT_EQ(std::remove(".vaskfile.history/changes.jsonl"), 0);
  ASSERT_EQ(symlink("outside", ".vaskfile.history/changes.jsonl"), 0);
  const std::string link =
      ".vaskfile.history/changes.jsonl is a symbolic link, which is not followed";
  const AreactlResult saved = RunTool({"rename", "Games", "Spiele"});
  EXPECT_EQ(saved.code, 0);
  EXPECT_EQ(saved.err,
            "areactl: warning: vaskfile.dat: the change could not be logged: " + link + "\n");
  EXPECT_FALSE(Exists("outside"));
  const AreactlResult log = RunTool({"log"});
  EXPECT_EQ(log.code, 1);
  EXPECT_EQ(log.out, "");
  EXPECT_EQ(log.err, "areactl: vaskfile.dat: " + link + "; it is not read\n");
  const AreactlResult history = RunTool({"history"});
  EXPECT_EQ(history.code, 0);
  EXPECT_EQ(history.err, "areactl: warning: vaskfile.dat: " + link + "; it is not read\n");
  EXPECT_NE(history.out.find("@-2  #1  "), std::string::npos) << history.out;
}

// The log is only what its writers wrote, and the file's owner may write it: a planted
// record with escape sequences in every field shown, and records whose fields are
// missing or of the wrong kind, reach neither the terminal raw nor a crash. --json
// gives the planted text back exactly, every control character as a \u escape.
TEST_F(AreactlHistory, APlantedRecordSendsTheTerminalNoControlByte) {
  WriteFile(kFile, File({List("Files", 0, 3)}));
  ASSERT_EQ(RunTool({"rename", "Files", "Dateien"}).code, 0);
  const std::string attack = R"(\u001b]0;PWN\u0007\u001b[2J\u009b31m\u007f\u202e)";
  {
    // In place of the true record, so that history shows it as what replaced #1.
    std::ofstream log(".vaskfile.history/changes.jsonl");
    log << R"({"time":"2026-12-25T18:50:00Z","uid":0,"user":"r)" << attack
        << R"(","euid":0,"sudoUser":")" << attack << R"(","host":"h)" << attack
        << R"(","program":"areaedit","subcommand":"s)" << attack << R"(","arguments":["a)" << attack
        << R"("],"generation":1,"changes":[{"text":"renamed)" << attack << "\"}]}\n"
        << R"({"time":"2026-12-25T18:51:00Z","euid":"x","arguments":"a","changes":[5,[]],)"
        << R"("generation":1e300})"
        << "\n"
        << R"({"time":"2026-12-25T18:52:00Z","changes":[]})"
        << "\n";
  }
  for (const std::string subcommand : {"log", "history"}) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(subcommand + (json ? " --json" : ""));
      const AreactlResult run = json ? RunTool({subcommand, "--json"}) : RunTool({subcommand});
      EXPECT_EQ(run.code, 0) << run.err;
      const std::string said = run.out + run.err;
      for (size_t k = 0; k < said.size(); ++k) {
        const auto byte = static_cast<uint8_t>(said[k]);
        EXPECT_TRUE((byte >= 0x20 && byte != 0x7F) || byte == '\n') << "byte " << k << ": " << said;
      }
      for (const std::string mark : {"\xc2\x9b", "\xe2\x80\xae"}) {
        EXPECT_EQ(said.find(mark), std::string::npos) << said;
      }
      if (!json) continue;
      const nlohmann::json shown = nlohmann::json::parse(run.out);
      const nlohmann::json planted = subcommand == "log" ? shown[2] : shown[0]["replacedBy"];
      EXPECT_EQ(planted["host"],
                "h\x1b]0;PWN\x07\x1b[2J\xc2\x9b"
                "31m\x7f\xe2\x80\xae");
    }
  }
  // Each control character as '?', the rest as it stands.
  const std::string seen = std::string("?]0;PWN?") + "?[2J?31m?" + "?";
  const AreactlResult log = RunTool({"log"});
  EXPECT_NE(log.out.find("r" + seen + " (sudo from " + seen + ") on h" + seen + "  areaedit s" +
                         seen + " 'a" + seen + "'\n"),
            std::string::npos)
      << log.out;
  EXPECT_NE(log.out.find("\n    renamed" + seen + "\n"), std::string::npos) << log.out;
}

// A generation that whoever may write the history folder replaced by a link or a pipe
// is neither followed nor opened to block, and every reader says what stands there.
TEST_F(AreactlHistory, AGenerationReplacedByALinkOrAPipeIsRefusedAndSaidToBeOne) {
  WriteFile(kFile, File({List("Files", 0, 3)}));
  ASSERT_EQ(RunTool({"rename", "Files", "F1"}).code, 0);
  ASSERT_EQ(RunTool({"rename", "F1", "F2"}).code, 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".vaskfile.history")) {
    if (entry.path().extension() == ".dat") names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  WriteFile("secret.dat", File({List("Secret", 0, 9)}));
  ASSERT_EQ(std::remove(names[0].c_str()), 0);
  ASSERT_EQ(symlink("../secret.dat", names[0].c_str()), 0);
  ASSERT_EQ(std::remove(names[1].c_str()), 0);
  ASSERT_EQ(mkfifo(names[1].c_str(), 0600), 0);
  const std::string link = "generation #1 is a symbolic link, which is not followed";
  const std::string fifo = "generation #2 is not a regular file (a FIFO)";
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"tree", "vaskfile.dat@#1"}, "areactl: vaskfile.dat@#1: " + link + "\n"},
      {{"diff", "vaskfile.dat@-1", kFile}, "areactl: vaskfile.dat@-1: " + fifo + "\n"},
      {{"restore", "@#1"}, "areactl: vaskfile.dat: " + link + "; nothing was changed\n"},
      {{"restore", "@-1"}, "areactl: vaskfile.dat: " + fifo + "; nothing was changed\n"},
  };
  const std::vector<uint8_t> current = ReadFile(kFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const AreactlResult run = RunTool(c.arguments);
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out.find("Secret"), std::string::npos) << run.out;
  }
  EXPECT_EQ(ReadFile(kFile), current);
  const AreactlResult history = RunTool({"history"});
  EXPECT_EQ(history.code, 0) << history.err;
  EXPECT_NE(history.out.find("@-1  #2  "), std::string::npos) << history.out;
  EXPECT_NE(history.out.find("  is not a regular file (a FIFO)  replaced by "), std::string::npos)
      << history.out;
  EXPECT_NE(history.out.find("  is a symbolic link, which is not followed  replaced by "),
            std::string::npos)
      << history.out;
  const nlohmann::json listed = nlohmann::json::parse(RunTool({"history", "--json"}).out);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1]["unread"], "is a symbolic link, which is not followed");
  EXPECT_TRUE(listed[1]["entries"].is_null());
}

// log and history name FILE as every reader does: a missing file or a folder is refused
// as tree refuses it, and no history is spoken of; a file gone while its history stays
// still shows that history.
TEST_F(AreactlHistory, AMissingFileOrAFolderIsRefusedAsEveryReaderRefusesIt) {
  std::filesystem::create_directory("folder");
  for (const std::string name : {"missing.dat", "folder"}) {
    const AreactlResult tree = RunTool({"tree", name});
    EXPECT_EQ(tree.code, areactl::kExitUnreadable) << name;
    for (const std::string subcommand : {"log", "history"}) {
      SCOPED_TRACE(subcommand + " " + name);
      const AreactlResult run = RunTool({subcommand, name});
      EXPECT_EQ(run.code, tree.code);
      EXPECT_EQ(run.err, tree.err);
      EXPECT_EQ(run.out, "");
    }
  }
  WriteFile(kFile, File({List("Files", 0, 3)}));
  EXPECT_EQ(RunTool({"log"}).err,
            "areactl: vaskfile.dat: no history yet (.vaskfile.history is made by the first "
            "save)\n");
  ASSERT_EQ(RunTool({"rename", "Files", "Dateien"}).code, 0);
  std::filesystem::remove(kFile);
  const AreactlResult gone = RunTool({"log"});
  EXPECT_EQ(gone.code, 0) << gone.err;
  EXPECT_NE(gone.out.find("areactl rename Files Dateien\n"), std::string::npos) << gone.out;
}

}  // namespace
}  // namespace areaedit::testing
