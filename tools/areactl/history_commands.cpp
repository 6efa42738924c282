// log, history and restore: the structure file's history, as the saves of both
// programs keep it (storage/history_save.hpp).

#include <algorithm>
#include <ostream>
#include <vector>

#include "areactl.hpp"
#include "file_io.hpp"
#include "model/tree_diff.hpp"
#include "storage/change_log.hpp"
#include "storage/history_read.hpp"
#include "subcommands.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

namespace {

using nlohmann::ordered_json;

// The file's history opened for reading; an exit code and a message where there is
// none to read.
int OpenFileHistory(const std::string& file, StructureFolder& folder, HistoryFolder& history,
                    std::ostream& err) {
  if (Status failure = folder.Open(file)) {
    err << "areactl: " << Printable(file) << ": " << Explain(failure) << "\n";
    return kExitUnreadable;
  }
  const HistoryState state = OpenHistoryToRead(folder, history);
  // FILE is refused as every reader refuses it (a folder, a missing name), so that no
  // history is spoken of where there is no file; only a file gone while its history
  // stays still shows that history, as FILE@-1 still reads.
  InputFile structure;
  const Status opened = structure.Open(folder, OpenFor::Reading);
  const bool goneWithHistory = opened == Status(error::FileNotFound) && state == HistoryState::Open;
  if (opened.Is(Outcome::Failed) && !goneWithHistory) {
    err << "areactl: " << Printable(file) << ": " << Explain(opened) << "\n";
    return kExitUnreadable;
  }
  if (state == HistoryState::Open) return kExitOk;
  if (state == HistoryState::Missing) {
    err << "areactl: " << Printable(file) << ": no history yet (" << history.Name()
        << " is made by the first save)\n";
    return kExitOk;
  }
  err << "areactl: " << Printable(file) << ": " << Printable(history.Problem()) << "\n";
  return kExitRefused;
}

// What stands under the log's name and is not read, as a message names it.
std::string LogNotRead(const HistoryFolder& history, const ChangeLog& log) {
  return Printable(ChangeLogPath(history) + " " + log.NotRead) + "; it is not read";
}

void WarnAboutLog(const std::string& file, const HistoryFolder& history, const ChangeLog& log,
                  std::ostream& err) {
  if (!log.NotRead.empty()) {
    err << "areactl: warning: " << Printable(file) << ": " << LogNotRead(history, log) << "\n";
  }
  for (const std::string& warning : log.Warnings) {
    err << "areactl: warning: " << Printable(file) << ": " << warning << "\n";
  }
}

// "areactl rename @17 'Arcade games'": the program and what it was given.
std::string CommandOf(const ordered_json& record) {
  std::string command = TextOf(record, "program");
  // Appended piece by piece: GCC 12 misreads " " + string as overlapping.
  if (!TextOf(record, "subcommand").empty()) {
    command += ' ';
    command += TextOf(record, "subcommand");
  }
  const ordered_json& arguments = FieldOf(record, "arguments");
  if (!arguments.is_array()) return command;
  for (const ordered_json& argument : arguments) {
    command += ' ';
    command += ShellWord(argument.is_string() ? argument.get_ref<const std::string&>() : "");
  }
  return command;
}

bool ByUser(const ordered_json& record, const std::string& user) {
  if (user.empty()) return true;
  for (const char* field : {"user", "euser", "loginUser", "sudoUser"}) {
    if (FieldOf(record, field) == user) return true;
  }
  return false;
}

// The generation a record says its save kept, 0 for none.
uint64_t GenerationOf(const ordered_json& record) {
  const ordered_json& number = FieldOf(record, "generation");
  return number.is_number_unsigned() ? number.get<uint64_t>() : 0;
}

// Every field as text for the terminal: the log holds only what its writers wrote.
void PrintRecord(const ordered_json& record, std::ostream& out) {
  out << TextOf(record, "time") << "  " << SaverOf(record) << " on " << TextOf(record, "host")
      << "  " << CommandOf(record) << "\n";
  if (!RestoredOf(record).empty()) out << "    " << RestoredOf(record) << "\n";
  if (GenerationOf(record) != 0) {
    out << "    the version before is generation #" << GenerationOf(record) << "\n";
  } else if (!TextOf(record, "noGeneration").empty()) {
    out << "    no generation kept: " << TextOf(record, "noGeneration") << "\n";
  }
  const ordered_json& changes = FieldOf(record, "changes");
  for (const ordered_json& change : changes) out << "    " << TextOf(change, "text") << "\n";
  const ordered_json& leftOut = FieldOf(record, "changesLeftOut");
  if (leftOut.is_number_unsigned() && leftOut.get<uint64_t>() > 0) {
    out << "    and " << Plural(leftOut.get<long long>(), "more change", "more changes")
        << ", too many for one record\n";
  } else if (changes.empty()) {
    out << "    (no change)\n";
  }
}

int EntriesOf(const std::vector<uint8_t>& bytes) {
  EntryTable table{};
  const int count = DecodeLeniently(bytes, table);
  int entries = 0;
  for (int slot = 1; slot <= count; ++slot) entries += table[slot].InUse != 0 ? 1 : 0;
  return entries;
}

// The record of the save that replaced generation number, if the log has it.
const ordered_json* ReplacedBy(const ChangeLog& log, uint64_t number) {
  for (const ordered_json& record : log.Records) {
    if (GenerationOf(record) == number) return &record;
  }
  return nullptr;
}

}  // namespace

int LogCommand(const LogOptions& options, std::ostream& out, std::ostream& err) {
  int64_t since = 0;
  if (!options.since.empty() && !ParseUtcText(options.since, since)) {
    err << "areactl: log: --since " << Printable(options.since)
        << ": not a time (2026-12-24, 2026-12-24T10:00, 2026-12-24T10:00:00Z; UTC)\n";
    return kExitUsage;
  }
  StructureFolder folder;
  HistoryFolder history;
  if (int code = OpenFileHistory(options.file, folder, history, err)) return code;
  // Only the records shown are kept: the log is read a line at a time.
  std::vector<ordered_json> shownRecords;
  const auto keep = [&](ordered_json&& record) {
    int64_t time = 0;
    const ordered_json& when = FieldOf(record, "time");
    if (!when.is_string() || !ParseUtcText(when.get<std::string>(), time) || time < since) return;
    if (ByUser(record, options.user)) shownRecords.push_back(std::move(record));
  };
  ChangeLog log = history.IsOpen() ? VisitChangeLog(history.Fd(), keep) : ChangeLog{};
  log.Records = std::move(shownRecords);
  // Without the log there is nothing to show, which must not pass for no change.
  if (!log.NotRead.empty()) {
    err << "areactl: " << Printable(options.file) << ": " << LogNotRead(history, log) << "\n";
    return kExitRefused;
  }
  WarnAboutLog(options.file, history, log, err);
  ordered_json shown = ordered_json::array();
  bool first = true;
  for (auto record = log.Records.rbegin(); record != log.Records.rend(); ++record) {
    if (options.asJson) {
      shown.push_back(*record);
      continue;
    }
    if (!first) out << "\n";
    first = false;
    PrintRecord(*record, out);
  }
  if (options.asJson) out << DumpJson(shown);
  return kExitOk;
}

int HistoryCommand(const std::string& file, bool asJson, std::ostream& out, std::ostream& err) {
  StructureFolder folder;
  HistoryFolder history;
  if (int code = OpenFileHistory(file, folder, history, err)) return code;
  if (!history.IsOpen()) {
    if (asJson) out << DumpJson(ordered_json::array());
    return kExitOk;
  }
  const std::vector<Generation> generations = ListGenerations(history.Fd());
  // Only the records of the saves that replaced a generation listed are kept: the log
  // is read a line at a time.
  std::vector<ordered_json> replacing;
  ChangeLog log = VisitChangeLog(history.Fd(), [&](ordered_json&& record) {
    const uint64_t number = GenerationOf(record);
    const auto listed = std::ranges::lower_bound(generations, number, {}, &Generation::Number);
    if (listed != generations.end() && listed->Number == number) {
      replacing.push_back(std::move(record));
    }
  });
  log.Records = std::move(replacing);
  WarnAboutLog(file, history, log, err);
  ordered_json list = ordered_json::array();
  const int kept = static_cast<int>(generations.size());
  for (int back = 1; back <= kept; ++back) {
    const Generation& generation = generations[kept - back];
    std::vector<uint8_t> bytes;
    uint64_t length = 0;
    const Status failure =
        ReadGeneration(history.Fd(), generation.Name, kLargestStructure, bytes, length);
    const bool read = !failure;
    const std::string unread = read ? "" : WhyGenerationUnread(history.Fd(), generation, failure);
    const ordered_json* record = ReplacedBy(log, generation.Number);
    if (asJson) {
      ordered_json item;
      item["back"] = -back;
      item["generation"] = generation.Number;
      item["replaced"] = UtcText(generation.ReplacedAt);
      item["entries"] = read ? ordered_json(EntriesOf(bytes)) : ordered_json();
      if (!read) item["unread"] = unread;
      item["name"] = generation.Name;
      item["replacedBy"] = record != nullptr ? *record : ordered_json();
      list.push_back(std::move(item));
      continue;
    }
    out << "@-" << back << "  #" << generation.Number << "  " << UtcText(generation.ReplacedAt)
        << "  " << (read ? Plural(EntriesOf(bytes), "entry", "entries") : Printable(unread))
        << "  ";
    if (record != nullptr) {
      out << "replaced by " << SaverOf(*record) << ": " << CommandOf(*record) << "\n";
    } else {
      out << "(no log record)\n";
    }
  }
  if (asJson) out << DumpJson(list);
  return kExitOk;
}

namespace {

// @-N, -N, @#N, #N or a time, of the file given apart.
bool NamesGeneration(const std::string& word, VersionName& name) {
  const std::string version = word.starts_with('@') ? word.substr(1) : word;
  return version.find('@') == std::string::npos &&
         SplitVersionName(kStructureFileName + ("@" + version), name);
}

int NotAGeneration(const std::string& word, std::ostream& err) {
  err << "areactl: restore: " << Printable(word)
      << ": not a generation (@-1, @#41, or a time such as 2026-12-24T10:00)\n";
  return kExitUsage;
}

}  // namespace

int TakeRestoreWords(const std::string& first, const std::string& second, RestoreOptions& options,
                     std::ostream& err) {
  VersionName name;
  if (second.empty()) {
    // One word: a generation of the default file, or FILE@GENERATION.
    if (NamesGeneration(first, name)) {
      options.generation = first;
    } else if (SplitVersionName(first, name) && !name.File.empty()) {
      options.file = name.File;
      options.generation = first.substr(name.File.size() + 1);
    } else {
      return NotAGeneration(first, err);
    }
    return kExitOk;
  }
  const bool firstIsOne = NamesGeneration(first, name);
  const bool secondIsOne = NamesGeneration(second, name);
  if (!firstIsOne && !secondIsOne) return NotAGeneration(Exists(first) ? second : first, err);
  // A file named like a generation (a file called "-1") is taken as the file only where
  // the other word names none.
  const bool oldOrder = secondIsOne && (!firstIsOne || (Exists(first) && !Exists(second)));
  options.file = oldOrder ? first : second;
  options.generation = oldOrder ? second : first;
  return kExitOk;
}

int RestoreCommand(const RestoreOptions& options, std::ostream& out, std::ostream& err) {
  VersionName name;
  std::string spec = options.generation;
  if (!spec.starts_with('@')) spec = "@" + spec;
  if (!SplitVersionName(options.file + spec, name)) return NotAGeneration(options.generation, err);
  StructureFolder folder;
  if (int code = HoldForChange(options.file, folder, err)) return code;
  std::vector<uint8_t> current;
  uint64_t length = 0;
  if (int code = ReadHeld(options.file, folder, current, length, err)) return code;
  HistoryFolder history;
  if (OpenHistoryToRead(folder, history) != HistoryState::Open) {
    err << "areactl: " << Printable(options.file) << ": "
        << (history.Problem().empty() ? "no history yet, so nothing to restore"
                                      : Printable(history.Problem()))
        << "; nothing was changed\n";
    return kExitRefused;
  }
  const std::vector<Generation> generations = ListGenerations(history.Fd());
  std::string problem;
  const int chosen = ChooseGeneration(history.Fd(), generations, name, problem);
  if (chosen < 0) {
    err << "areactl: " << Printable(options.file) << ": "
        << (chosen == -1 ? "that is the current version" : problem) << "; nothing was changed\n";
    return kExitRefused;
  }
  const Generation& generation = generations[chosen];
  std::vector<uint8_t> bytes;
  uint64_t generationLength = 0;
  if (Status failure =
          ReadGeneration(history.Fd(), generation.Name, SIZE_MAX, bytes, generationLength)) {
    err << "areactl: " << Printable(options.file) << ": generation #" << generation.Number << " "
        << Printable(WhyGenerationUnread(history.Fd(), generation, failure))
        << "; nothing was changed\n";
    return kExitUnreadable;
  }
  EntryTable before{};
  EntryTable after{};
  const int countBefore = DecodeLeniently(current, before);
  const int countAfter = DecodeLeniently(bytes, after);
  const std::vector<TreeChange> changes = DiffTrees({before, countBefore}, {after, countAfter});
  for (const TreeChange& change : changes)
    out << Printable(options.file) << ": " << change.Text << "\n";
  const std::string what =
      "generation #" + std::to_string(generation.Number) + " of " + UtcText(generation.ReplacedAt);
  if (options.dryRun) {
    out << Printable(options.file) << ": restoring " << what << " would make "
        << Plural(static_cast<long long>(changes.size()), "change", "changes") << "\n";
    return kExitOk;
  }
  SetRestoredGeneration(generation.Number, generation.ReplacedAt);
  const int saved = SaveHeld(options.file, folder, bytes, Overwrite::Allowed, err);
  SetRestoredGeneration(0, 0);
  if (saved != kExitOk) return saved;
  out << Printable(options.file) << ": " << what << " restored, "
      << Plural(static_cast<long long>(changes.size()), "change", "changes") << " written\n";
  return kExitOk;
}

}  // namespace areaedit::areactl
