#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "areactl.hpp"
#include "file_io.hpp"
#include "storage/input_file.hpp"
#include "storage/structure_format.hpp"

namespace areaedit::areactl {

namespace {

using nlohmann::json;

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

int Tree(const std::string& file, std::ostream& out, std::ostream& err) {
  EntryTable table{};
  int count = 0;
  if (int code = LoadStrictly(file, table, count, err)) return code;
  out << TreeText(table, count);
  return kExitOk;
}

int Export(const std::string& file, std::ostream& out, std::ostream& err) {
  EntryTable table{};
  int count = 0;
  if (int code = LoadStrictly(file, table, count, err)) return code;
  out << ExportJson(table, count);
  return kExitOk;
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
  std::string fault;
  if (!ParseJsonText(text, document, fault)) {
    err << "areactl: " << input << ": not valid JSON: " << fault << "\n";
    err << "areactl: " << file << " was not written\n";
    return kExitRefused;
  }
  ImportResult result;
  try {
    result = ImportJson(document, input);
  } catch (const json::exception&) {
    // ImportJson tests every value's type before it reads it; this is the last guard.
    err << "areactl: " << input << ": the JSON cannot be read as a structure\n";
    return kExitRefused;
  }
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
  if (int code = WriteStructureFile(file, bytes, overwrite, err)) return code;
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
  if (int code = WriteStructureFile(file, empty, Overwrite::Refused, err)) return code;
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
  if (argc <= 1) {
    err << app.help();
    return kExitUsage;
  }
  if (argv[1][0] != '-' && !known(argv[1])) {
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
