#pragma once
// One function per subcommand, called by RunAreactl with what the command line gave.
// Each returns the exit code and writes its output to out, its messages to err.

#include <iosfwd>
#include <string>

#include "storage/structure_format.hpp"

namespace areaedit::areactl {

int CheckCommand(const std::string& file, bool asJson, std::ostream& out, std::ostream& err);
int TreeCommand(const std::string& file, std::ostream& out, std::ostream& err);
int ExportCommand(const std::string& file, bool asTree, std::ostream& out, std::ostream& err);
int ImportCommand(const std::string& input, const std::string& file, bool force, std::ostream& out,
                  std::ostream& err);
int InitCommand(const std::string& file, std::ostream& out, std::ostream& err);

struct AddOptions {
  std::string path;
  bool isDirectory = false;
  std::string listNumber;  // as given, for a list
  std::string file = kStructureFileName;
};
int AddCommand(const AddOptions& options, std::ostream& out, std::ostream& err);

struct RemoveOptions {
  std::string path;
  bool dryRun = false;
  std::string file = kStructureFileName;
};
int RemoveCommand(const RemoveOptions& options, std::ostream& out, std::ostream& err);

struct MoveOptions {
  std::string path;
  std::string target;
  std::string file = kStructureFileName;
};
int MoveCommand(const MoveOptions& options, std::ostream& out, std::ostream& err);

struct RenameOptions {
  std::string path;
  std::string name;
  std::string file = kStructureFileName;
};
int RenameCommand(const RenameOptions& options, std::ostream& out, std::ostream& err);

struct RenumberOptions {
  std::string path;
  std::string number;
  std::string file = kStructureFileName;
};
int RenumberCommand(const RenumberOptions& options, std::ostream& out, std::ostream& err);

int FindCommand(const std::string& text, const std::string& file, bool asJson, std::ostream& out,
                std::ostream& err);
// Refuses (kExitRefused) a file that does not look like a structure file unless force.
int FixCommand(const std::string& file, bool dryRun, bool force, std::ostream& out,
               std::ostream& err);
int DiffCommand(const std::string& before, const std::string& after, bool asJson, std::ostream& out,
                std::ostream& err);

struct LogOptions {
  std::string file = kStructureFileName;
  std::string since;  // a time, UTC
  std::string user;
  bool asJson = false;
};
int LogCommand(const LogOptions& options, std::ostream& out, std::ostream& err);
int HistoryCommand(const std::string& file, bool asJson, std::ostream& out, std::ostream& err);

struct RestoreOptions {
  std::string file = kStructureFileName;
  std::string generation;  // @-N, @#N or a time, with or without the "@"
  bool dryRun = false;
};
// restore's words, GENERATION [FILE], into options: GENERATION may be FILE@GENERATION,
// and FILE GENERATION, the order of old, is taken where only the second word looks like
// a generation, or where both do and only the first is an existing file.
// kExitUsage, said on err, when neither word is a generation.
int TakeRestoreWords(const std::string& first, const std::string& second, RestoreOptions& options,
                     std::ostream& err);
int RestoreCommand(const RestoreOptions& options, std::ostream& out, std::ostream& err);

}  // namespace areaedit::areactl
