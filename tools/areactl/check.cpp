#include <algorithm>
#include <cstdio>
#include <string_view>

#include "areactl.hpp"
#include "model/cp437.hpp"
#include "model/error_numbers.hpp"

namespace areaedit::areactl {

namespace {

std::string Format(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

std::string Plural(long long number, const char* one, const char* many) {
  return std::to_string(number) + " " + (number == 1 ? one : many);
}

std::string Quoted(const NameText& name) {
  std::string quoted = "\"";  // appended: GCC 12 misreads "x" + string as overlapping
  quoted += Cp437ToUtf8(name.View(), true);
  quoted += '"';
  return quoted;
}

struct Collector {
  CheckReport& report;
  void Add(Severity severity, const char* kind, int slot, std::string message) {
    report.findings.push_back({severity, kind, slot, std::move(message)});
    ++(severity == Severity::Problem ? report.problems : report.notices);
  }
  void Problem(const char* kind, int slot, std::string message) {
    Add(Severity::Problem, kind, slot, std::move(message));
  }
};

void CheckLength(Collector& out, const CheckReport& report) {
  const StructureLayout& layout = report.layout;
  const std::string stops = Format("; the editor stops with run-time error %d", error::ReadPastEnd);
  if (!layout.HasCount) {
    out.Problem("short-file", -1,
                Format("the file is %llu %s long, too short to hold the 2-byte record count",
                       static_cast<unsigned long long>(report.length),
                       report.length == 1 ? "byte" : "bytes") +
                    stops);
    return;
  }
  // The editor refuses such a file before it reads a record, so what the length would
  // do to a load does not arise.
  const bool refused = layout.Count > kSlotCount;
  if (refused) {
    out.Problem("count-too-large", -1,
                Format("the record count %d is above %d; the editor refuses the file with a "
                       "message and exit code %d",
                       layout.Count, kSlotCount, kTooManyRecordsExitCode));
  } else if (layout.Count < 0) {
    out.Problem(
        "count-negative", -1,
        Format("the record count %d is negative; the editor loads no entry from it", layout.Count));
  }
  const uint64_t expected = layout.ExpectedLength;
  if (report.length > expected) {
    out.Problem(
        "extra-bytes", -1,
        Format("%s after the last record (the file is %llu bytes, a count of %d needs %llu)",
               Plural(static_cast<long long>(report.length - expected), "byte", "bytes").c_str(),
               static_cast<unsigned long long>(report.length), layout.Count,
               static_cast<unsigned long long>(expected)) +
            (refused ? "" : "; the editor ignores them and its next save drops them"));
  } else if (report.length < expected) {
    out.Problem("short-file", -1,
                Format("the file ends inside record %d (the file is %llu bytes, a count of %d "
                       "needs %llu)",
                       layout.CompleteRecords + 1, static_cast<unsigned long long>(report.length),
                       layout.Count, static_cast<unsigned long long>(expected)) +
                    (refused ? "" : stops));
  }
}

void CheckFlags(Collector& out, const RecordBytes& record, int slot) {
  const struct {
    uint8_t value;
    const char* field;
  } flags[] = {{record.InUse, "in-use"}, {record.IsDirectory, "directory"}};
  for (const auto& flag : flags) {
    if (flag.value == kFlagYes || flag.value == kFlagNo) continue;
    out.Problem("flag-byte", slot,
                Format("the %s byte is 0x%02X, neither \"Y\" nor \"N\"; the editor reads it as "
                       "\"N\" and writes \"N\"",
                       flag.field, flag.value));
  }
}

void CheckName(Collector& out, const Entry& entry, int slot) {
  std::string controls;
  bool nul = false;
  for (int k = 0; k < entry.Name.Length(); ++k) {
    const uint8_t c = entry.Name.At(k);
    if (c == 0) nul = true;
    if ((c > 0 && c < 0x20) || c == 0x7F) {
      controls += Format("%s0x%02X at %d", controls.empty() ? "" : ", ", c, k + 1);
    }
  }
  if (nul) {
    out.Problem("name-nul", slot,
                "the name " + Quoted(entry.Name) +
                    " holds NUL bytes before its end; the editor shows them as blanks");
  }
  if (!controls.empty()) {
    out.Problem("name-control", slot, "the name holds control bytes: " + controls);
  }
}

void CheckParent(Collector& out, const Entry& entry, const TreeShape& shape, int slot) {
  switch (shape.reach[slot]) {
    case Reach::ParentOutside:
      out.Problem("parent-outside", slot,
                  Format("the Parent %d is outside 0 to %d", entry.Parent, kSlotCount));
      break;
    case Reach::ParentFree:
      out.Problem("parent-free", slot, Format("the Parent %d is a free slot", entry.Parent));
      break;
    case Reach::ParentSelf:
      out.Problem("parent-self", slot, "the Parent is the entry itself");
      break;
    case Reach::OnLoop:
      out.Problem("parent-loop", slot,
                  Format("the entry is on a loop of Parent links (Parent %d)", entry.Parent));
      break;
    case Reach::Cut:
      out.Problem("unreachable", slot,
                  Format("cannot be reached from the MainDirectory: its chain of Parents "
                         "passes slot %d",
                         shape.cutAt[slot]));
      break;
    case Reach::Free:
    case Reach::Main:
      break;
  }
}

void CheckChildren(Collector& out, const EntryTable& table, const TreeShape& shape, int slot) {
  const int children = shape.children[slot];
  const bool isList = slot != 0 && table[slot].IsDirectory == 0;
  if (isList && children > 0) {
    out.Problem("list-with-children", slot,
                "the list has " + Plural(children, "entry", "entries") + " under it");
  }
  if (children > kChildListSize) {
    out.Problem("too-many-children", slot,
                Format("%s under it; the editor shows only the first %d",
                       Plural(children, "entry", "entries").c_str(), kChildListSize));
  }
}

void CheckDuplicates(Collector& out, const EntryTable& table, int count, EntryIndex directory) {
  const std::vector<EntryIndex> children = ChildrenInNameOrder(directory, table, count);
  for (size_t k = 1; k < children.size(); ++k) {
    const Entry& entry = table[children[k]];
    if (CompareNameKeys(table[children[k - 1]].Name, entry.Name) != 0) continue;
    out.Add(Severity::Notice, "duplicate-name", children[k],
            "the name " + Quoted(entry.Name) +
                Format(" is also used by slot %d in the same "
                       "directory",
                       children[k - 1]));
  }
}

}  // namespace

CheckReport CheckStructure(std::string file, std::span<const uint8_t> bytes, uint64_t length) {
  CheckReport report;
  report.file = std::move(file);
  report.length = length;
  report.layout = ScanStructure(bytes);
  report.recordsRead = std::min(report.layout.CompleteRecords, kSlotCount);
  Collector out{report};
  CheckLength(out, report);

  EntryTable table{};
  for (int slot = 1; slot <= report.recordsRead; ++slot) {
    UnpackRecord(RecordAt(bytes, slot), table[slot]);
  }
  const int count = report.recordsRead;
  const TreeShape shape = ShapeOf(table, count);
  CheckChildren(out, table, shape, MainDirectory);
  for (int slot = 1; slot <= count; ++slot) {
    CheckFlags(out, RecordAt(bytes, slot), slot);
    if (table[slot].InUse == 0) continue;
    CheckParent(out, table[slot], shape, slot);
    CheckName(out, table[slot], slot);
    CheckChildren(out, table, shape, slot);
  }
  CheckDuplicates(out, table, count, MainDirectory);
  for (int slot = 1; slot <= count; ++slot) {
    if (table[slot].InUse != 0) CheckDuplicates(out, table, count, static_cast<EntryIndex>(slot));
  }
  return report;
}

std::string CheckText(const CheckReport& report) {
  std::string text;
  for (const Finding& finding : report.findings) {
    text += report.file + ": ";
    if (finding.slot == 0) text += "MainDirectory: ";
    if (finding.slot > 0) text += "slot " + std::to_string(finding.slot) + ": ";
    if (finding.severity == Severity::Notice) text += "notice: ";
    text += finding.message + "\n";
  }
  text += report.file + ": " + Plural(report.recordsRead, "record", "records") + " read, " +
          Plural(report.problems, "problem", "problems") + ", " +
          Plural(report.notices, "notice", "notices") + "\n";
  return text;
}

nlohmann::ordered_json CheckJson(const CheckReport& report) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const Finding& finding : report.findings) {
    nlohmann::ordered_json item;
    item["severity"] = finding.severity == Severity::Problem ? "problem" : "notice";
    item["kind"] = finding.kind;
    item["slot"] = finding.slot >= 0 ? nlohmann::ordered_json(finding.slot) : nullptr;
    item["message"] = finding.message;
    findings.push_back(std::move(item));
  }
  nlohmann::ordered_json out;
  out["file"] = report.file;
  out["length"] = report.length;
  out["count"] = report.layout.HasCount ? nlohmann::ordered_json(report.layout.Count) : nullptr;
  out["recordsRead"] = report.recordsRead;
  out["problems"] = report.problems;
  out["notices"] = report.notices;
  out["findings"] = std::move(findings);
  return out;
}

}  // namespace areaedit::areactl
