#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "areactl.hpp"
#include "storage/file_access.hpp"
#include "storage/structure_file.hpp"

namespace areaedit::areactl {

namespace {

using nlohmann::json;

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::string Explain(int number) {
  return std::string(ErrorText(number)) + " (error " + std::to_string(number) + ")";
}

// Dumps JSON that may carry a file name given on the command line, which need not be
// UTF-8: such bytes come out as U+FFFD rather than as an exception.
std::string Dump(const nlohmann::ordered_json& value) {
  return value.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

int Check(const std::string& file, bool asJson, std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> bytes;
  uint64_t length = 0;
  if (int failure = ReadFileStart(file, OpenFor::Reading, kLargestStructure, bytes, length)) {
    err << "areactl: " << file << ": " << Explain(failure) << "\n";
    return kExitUnreadable;
  }
  const CheckReport report = CheckStructure(file, bytes, length);
  out << (asJson ? Dump(CheckJson(report)) : CheckText(report));
  return report.problems > 0 ? kExitRefused : kExitOk;
}

// Reads file as the editor loads it; a file the editor would stop on is refused too.
int Load(const std::string& file, EntryTable& table, int& count, std::ostream& err) {
  std::vector<uint8_t> bytes;
  uint64_t length = 0;
  if (int failure = ReadFileStart(file, OpenFor::Reading, kLargestStructure, bytes, length)) {
    err << "areactl: " << file << ": " << Explain(failure) << "\n";
    return kExitUnreadable;
  }
  const DecodeResult result = DecodeStructure(bytes, table);
  if (result.Outcome == DecodeOutcome::EndsEarly && !result.Layout.HasCount) {
    err << "areactl: " << file << ": the file is " << length << (length == 1 ? " byte" : " bytes")
        << " long, too short to hold the 2-byte record count; the editor stops on it with "
        << "run-time error 100\n";
    return kExitUnreadable;
  }
  if (result.Outcome == DecodeOutcome::EndsEarly) {
    err << "areactl: " << file << ": the file ends inside record " << result.SlotsFilled + 1
        << " of " << result.Layout.Count
        << "; the editor stops on it with run-time error 100 ('areactl check' tells more)\n";
    return kExitUnreadable;
  }
  if (result.Outcome == DecodeOutcome::TooManyRecords) {
    err << "areactl: " << file << ": the file holds " << result.Layout.Count
        << " records, more than the 1000 the editor can keep\n";
    return kExitUnreadable;
  }
  count = result.SlotsFilled;
  return kExitOk;
}

int Tree(const std::string& file, std::ostream& out, std::ostream& err) {
  EntryTable table{};
  int count = 0;
  if (int code = Load(file, table, count, err)) return code;
  out << TreeText(table, count);
  return kExitOk;
}

int Export(const std::string& file, std::ostream& out, std::ostream& err) {
  EntryTable table{};
  int count = 0;
  if (int code = Load(file, table, count, err)) return code;
  out << ExportJson(table, count);
  return kExitOk;
}

int Write(const std::string& file, std::span<const uint8_t> bytes, Overwrite overwrite,
          std::ostream& err) {
  const SaveResult result = WriteFileSafely(file, bytes, overwrite);
  if (result.Error == 0) return kExitOk;
  if (result.Step == SaveStep::FlushFolder) {
    err << "areactl: " << file << ": the new contents are in place (the old ones are kept in "
        << BackupPathFor(file) << "), but they may not have reached the disk: "
        << Explain(result.Error) << "; check the file\n";
    return kExitUnreadable;
  }
  err << "areactl: " << file << ": cannot write: " << Explain(result.Error) << "; "
      << (result.Step == SaveStep::Begin ? "nothing was changed" : "the old file is unchanged")
      << "\n";
  return kExitUnreadable;
}

bool ReadText(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
}

int Import(const std::string& input, const std::string& file, bool force, std::ostream& out,
           std::ostream& err) {
  std::string text;
  if (!ReadText(input, text)) {
    err << "areactl: " << input << ": cannot be read\n";
    return kExitUnreadable;
  }
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& error) {
    err << "areactl: " << input << ": not valid JSON: " << error.what() << "\n";
    return kExitRefused;
  }
  const ImportResult result = ImportJson(document, input);
  for (const std::string& notice : result.notices) err << "areactl: note: " << notice << "\n";
  if (!result.errors.empty()) {
    for (const std::string& message : result.errors) err << "areactl: " << message << "\n";
    err << "areactl: " << file << " was not written\n";
    return kExitRefused;
  }
  if (!force && Exists(file)) {
    err << "areactl: " << file << " already exists; add --force to replace it (the old "
        << "contents are kept as " << BackupPathFor(file) << ")\n";
    return kExitRefused;
  }
  const std::vector<uint8_t> bytes = EncodeStructure(result.table, result.count);
  const Overwrite overwrite = force ? Overwrite::Allowed : Overwrite::Refused;
  if (int code = Write(file, bytes, overwrite, err)) return code;
  out << file << ": " << result.count << (result.count == 1 ? " record" : " records")
      << " written\n";
  return kExitOk;
}

int Init(const std::string& file, std::ostream& out, std::ostream& err) {
  if (Exists(file)) {
    err << "areactl: " << file << " already exists; init never replaces a file\n";
    return kExitRefused;
  }
  const std::vector<uint8_t> empty = EncodeStructure(EntryTable{}, 0);
  if (int code = Write(file, empty, Overwrite::Refused, err)) return code;
  out << file << ": empty structure written\n";
  return kExitOk;
}

}  // namespace

int RunAreactl(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Checks, prints, exports and imports the download area's structure file.",
               "areactl"};
  app.set_version_flag("--version", std::string("areactl ") + AREACTL_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit codes: 0 done (check: no problems), 1 problems found or input refused, "
      "2 a file cannot be read or written, 64 a wrong command line.");
  std::string file = kStructureFileName;
  std::string input;
  bool asJson = false;
  bool force = false;
  auto addFile = [&file](CLI::App* command) {
    command->add_option("FILE", file, "the structure file")->capture_default_str();
  };

  CLI::App* check = app.add_subcommand(
      "check",
      "Report, one line each, what in FILE the editor would trip on; exit 0 when "
      "clean, 1 with problems, 2 when FILE cannot be read");
  addFile(check);
  check->add_flag("--json", asJson, "the same findings as JSON");
  CLI::App* tree = app.add_subcommand(
      "tree", "Print the tree as an indented outline in the editor's name order");
  addFile(tree);
  CLI::App* exportCommand =
      app.add_subcommand("export", "Print every slot up to the count as JSON, free slots included");
  addFile(exportCommand);
  CLI::App* import = app.add_subcommand(
      "import",
      "Write FILE from JSON (as export prints it, or a tree of \"children\" without "
      "slot numbers); refuses to replace FILE without --force");
  import->add_option("JSON", input, "the JSON file, or - for standard input")->required();
  addFile(import);
  import->add_flag("--force", force,
                   "replace an existing FILE (its old contents go to the "
                   "backup file beside it)");
  CLI::App* init =
      app.add_subcommand("init", "Create FILE holding an empty structure; never replaces a file");
  addFile(init);

  // CLI11 answers a misspelt subcommand with "A subcommand is required"; name it.
  const auto known = [&app](const char* name) {
    for (const CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == name) return true;
    }
    return false;
  };
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
    err << "areactl: no subcommand '" << argv[1]
        << "'; use check, tree, export, import or init (--help tells more)\n";
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error, out, err) == 0 ? kExitOk : kExitUsage;
  }
  if (check->parsed()) return Check(file, asJson, out, err);
  if (tree->parsed()) return Tree(file, out, err);
  if (exportCommand->parsed()) return Export(file, out, err);
  if (import->parsed()) return Import(input, file, force, out, err);
  return Init(file, out, err);
}

}  // namespace areaedit::areactl
