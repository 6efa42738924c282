#pragma once
// areactl: the structure file from the command line. It reads and writes the file
// through the editor's own storage code, so both always agree on every byte.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/entry_table.hpp"
#include "model/tree_shape.hpp"
#include "storage/structure_format.hpp"

namespace areaedit::areactl {

// Exit codes shared by the subcommands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;     // check found problems; input or target refused
inline constexpr int kExitUnreadable = 2;  // a file cannot be read or written
inline constexpr int kExitUsage = 64;      // the command line itself is wrong

// Indented JSON for output, with a line feed. It may carry a file name given on the
// command line, which need not be UTF-8: such bytes come out as U+FFFD rather than as
// an exception. Every character a terminal would act on (controls, DEL, C1, the marks
// that reorder text) is written as a \u escape, so that the output shown on a terminal
// shows only text, and reads back as the same value.
std::string DumpJson(const nlohmann::ordered_json& value);

// --- check -------------------------------------------------------------------------

enum class Severity { Problem, Notice };

struct Finding {
  Severity severity = Severity::Problem;
  std::string kind;  // a stable identifier, e.g. "parent-free"
  int slot = -1;     // -1 for the file as a whole, 0 for the MainDirectory
  std::string message;
};

// The severity that every finding of this kind has, whoever reports it.
Severity SeverityOf(std::string_view kind);

// Findings as they are made, each with its kind's severity.
struct FindingList {
  void Add(std::string_view kind, int slot, std::string message);
  std::vector<Finding> items;
};

// What is wrong with the tree in slots 1 to count, or worth knowing about it: its
// Parent links, names and children. check adds what only the file's bytes show;
// import refuses a tree with problems; fix repairs them.
std::vector<Finding> JudgeTree(const EntryTable& table, int count);

struct CheckReport {
  std::string file;
  uint64_t length = 0;
  uint64_t unfinishedTail = 0;  // bytes after length that a stopped save in place left
  StructureLayout layout;
  int recordsRead = 0;
  std::vector<Finding> findings;
  int problems = 0;
  int notices = 0;
};

// A flag byte of a record, named as messages name it.
struct FlagByte {
  const char* field;  // "in-use" or "directory"
  uint8_t value;
};
// The flag bytes of record that are neither "Y" nor "N".
std::vector<FlagByte> OddFlagBytes(const RecordBytes& record);

// bytes: the start of the file (at least its first 31002 bytes, when it has them);
// length: the whole file's length; unfinishedTail: the bytes after it that a save in
// place stopped before its trailer was whole left (ReadVersion), which the read skipped.
CheckReport CheckStructure(std::string file, std::span<const uint8_t> bytes, uint64_t length,
                           uint64_t unfinishedTail = 0);

// The records that a file of length bytes holds by its length where its count is
// damaged: the whole records after the count bytes (the first 1000 where there are more),
// where the count (negative, 0, or smaller) would load fewer. 0 where the count holds.
int RecordsByLength(const StructureLayout& layout, uint64_t length);
// " and N bytes" for what follows those records in the file; "" when nothing does.
std::string BytesAfterRecordsText(uint64_t length, int records);
std::string CheckText(const CheckReport& report);
nlohmann::ordered_json CheckJson(const CheckReport& report);

// --- tree, export, import ----------------------------------------------------------

// The indented outline of the tree below the MainDirectory, then the entries that
// cannot be reached from it. Names in UTF-8, control bytes as their screen glyphs.
std::string TreeText(const EntryTable& table, int count);

// Slots 1 to count as JSON, free slots and leftover fields included, one entry a line.
std::string ExportJson(const EntryTable& table, int count);

// The tree below the MainDirectory in the nested "children" form that import takes,
// in the editor's name order, without slots or free slots. Entries that cannot be
// reached from the MainDirectory have no place in it: leftOut says how many.
std::string ExportTreeJson(const EntryTable& table, int count, int& leftOut);

struct ImportResult {
  std::vector<std::string> errors;   // empty when the table may be written
  std::vector<std::string> notices;  // worth knowing, no reason to refuse
  EntryTable table{};
  int count = 0;  // the highest slot the JSON gives
};

// Parses text as one JSON document into document. On any fault (bad syntax, bytes
// after the document, a NUL byte, a number a double cannot hold, a key given twice in
// one object) it returns false with error saying what and where, in areactl's words.
bool ParseJsonText(std::string_view text, nlohmann::json& document, std::string& error);

// Validates and numbers a JSON structure: the flat form export writes, or a tree of
// "children" without slot numbers. source names the input in messages.
ImportResult ImportJson(const nlohmann::json& document, const std::string& source);

// --- fix ---------------------------------------------------------------------------

struct FixResult {
  std::vector<std::string> changes;     // one line each, what was repaired and how
  std::vector<std::string> unrepaired;  // problems with no sound repair
  std::vector<uint8_t> bytes;           // the repaired file
};

// Repairs what CheckStructure reports as problems in a file of length bytes whose start
// is bytes, dropping no entry in use.
FixResult FixStructure(std::span<const uint8_t> bytes, uint64_t length);

// The whole program: parses arguments, runs one subcommand, returns the exit code.
int RunAreactl(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace areaedit::areactl
