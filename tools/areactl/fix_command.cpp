// fix: what check reports as problems, repaired where there is a sound repair, with
// every change said. Nothing in use is dropped: an entry that cannot be reached moves
// to the MainDirectory, and a file cut short keeps every record it still holds.

#include <ostream>
#include <vector>

#include "areactl.hpp"
#include "file_io.hpp"
#include "storage/input_file.hpp"
#include "storage/safe_save.hpp"
#include "storage/structure_format.hpp"
#include "subcommands.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

namespace {

void DescribeLength(const StructureLayout& layout, uint64_t length, int kept,
                    std::vector<std::string>& changes) {
  if (!layout.HasCount) {
    changes.push_back(
        Format("the file is %llu %s long, too short for the record count: "
               "written as an empty structure",
               static_cast<unsigned long long>(length), length == 1 ? "byte" : "bytes"));
    return;
  }
  if (layout.Count > kSlotCount) {
    changes.push_back(
        Format("the record count %d is above %d: the %s there are kept; slots "
               "above %d cannot be",
               layout.Count, kSlotCount, Plural(kept, "record", "records").c_str(), kSlotCount));
  } else if (layout.Count < 0) {
    changes.push_back(
        Format("the record count %d is negative: written as 0, as the editor "
               "loads it",
               layout.Count));
  } else if (kept < layout.Count) {
    changes.push_back(Format("the file ends inside record %d of %d: the %s before it are kept",
                             kept + 1, layout.Count, Plural(kept, "record", "records").c_str()));
  }
  const uint64_t written = StructureLength(kept);
  const uint64_t expected = StructureLength(layout.Count);
  if (length > written && length > expected && layout.Count <= kSlotCount) {
    changes.push_back(Plural(static_cast<long long>(length - written), "byte", "bytes") +
                      " after the last record dropped, as the editor's next save drops them");
  }
}

void DescribeFlags(std::span<const uint8_t> bytes, int kept, std::vector<std::string>& changes) {
  for (int slot = 1; slot <= kept; ++slot) {
    const RecordBytes record = RecordAt(bytes, slot);
    for (const FlagByte& flag : OddFlagBytes(record)) {
      changes.push_back(
          Format("slot %d: the %s byte 0x%02X written as \"N\", as the editor reads it", slot,
                 flag.field, flag.value));
    }
  }
}

bool Detached(const std::string& kind) {
  return kind == "parent-outside" || kind == "parent-free" || kind == "parent-self";
}

void MoveToTop(EntryTable& table, const Finding& finding, const char* why,
               std::vector<std::string>& changes) {
  table[finding.slot].Parent = MainDirectory;
  changes.push_back(Format("slot %d %s: ", finding.slot, Quoted(table[finding.slot].Name).c_str()) +
                    finding.message + ": moved to the MainDirectory" + why);
}

// Entries whose own Parent is broken move to the MainDirectory, and of each loop of
// Parents the lowest slot, which makes the rest of the loop reachable through it.
// Neither move makes or ends another loop, so one judgement serves for all.
void ReattachEntries(EntryTable& table, int count, std::vector<std::string>& changes) {
  const std::vector<Finding> findings = JudgeTree(table, count);
  for (const Finding& finding : findings) {
    if (Detached(finding.kind)) MoveToTop(table, finding, "", changes);
  }
  std::vector<bool> ended(static_cast<size_t>(count) + 1, false);
  for (const Finding& finding : findings) {
    if (finding.kind != "parent-loop" || ended[finding.slot]) continue;
    // The findings come in slot order: this is the loop's lowest slot. Its members
    // are found along the Parents before the loop is cut open.
    for (int at = table[finding.slot].Parent; at != finding.slot; at = table[at].Parent) {
      ended[at] = true;
    }
    MoveToTop(table, finding, ", which ends the loop", changes);
  }
}

// What makes a file look like no structure file, damaged or not; "" where it may be one:
// no more than a count, a count the format can hold, or records most of which have both
// flag bytes "Y" or "N". A text's first two letters read as a count of 8224 or more (or
// below 0), and its letters are no flags; a fix would write it as records.
std::string NotAStructureFile(std::span<const uint8_t> bytes, uint64_t length) {
  const StructureLayout layout = ScanStructure(bytes);
  if (length <= kCountBytes || (layout.Count >= 0 && layout.Count <= kSlotCount)) return "";
  const int records =
      std::min(static_cast<int>((bytes.size() - kCountBytes) / kRecordBytes), kSlotCount);
  int flagged = 0;
  for (int slot = 1; slot <= records; ++slot) {
    if (OddFlagBytes(RecordAt(bytes, slot)).empty()) ++flagged;
  }
  if (flagged * 2 > records) return "";
  return Format(
      "the record count %d is outside 0 to 1000, and %d of its %s %s \"Y\" or \"N\" "
      "in both flag bytes",
      layout.Count, flagged, Plural(records, "whole record", "whole records").c_str(),
      flagged == 1 ? "has" : "have");
}

}  // namespace

FixResult FixStructure(std::span<const uint8_t> bytes, uint64_t length) {
  FixResult result;
  std::string warning;
  EntryTable table{};
  const StructureLayout layout = ScanStructure(bytes);
  int kept = RecordsByLength(layout, length);
  if (kept > 0) {
    // The length proves the records whole; dropping them for the count would lose
    // every entry a flipped bit in the count hides.
    for (int slot = 1; slot <= kept; ++slot) UnpackRecord(RecordAt(bytes, slot), table[slot]);
    result.changes.push_back(
        Format("the record count %d is damaged: the file's length is 2 + %s%s, all taken "
               "by the length",
               layout.Count, Plural(kept, "whole record", "whole records").c_str(),
               BytesAfterRecordsText(length, kept).c_str()));
    if (length > StructureLength(kept)) {
      result.changes.push_back(Format(
          "the %s after them dropped",
          Plural(static_cast<long long>(length - StructureLength(kept)), "byte", "bytes").c_str()));
    }
  } else {
    kept = ReadWhatIsThere(bytes, length, table, warning);
    DescribeLength(layout, length, kept, result.changes);
  }
  DescribeFlags(bytes, kept, result.changes);
  ReattachEntries(table, kept, result.changes);
  result.bytes = EncodeStructure(table, kept);
  const CheckReport after = CheckStructure("", result.bytes, result.bytes.size());
  for (const Finding& finding : after.findings) {
    if (finding.severity == Severity::Problem) result.unrepaired.push_back(finding.message);
  }
  return result;
}

int FixCommand(const std::string& file, bool dryRun, bool force, std::ostream& out,
               std::ostream& err) {
  StructureFolder folder;
  std::vector<uint8_t> bytes;
  uint64_t length = 0;
  if (dryRun) {
    Status failure = folder.Open(file);
    if (!failure)
      failure = ReadFileStart(folder, OpenFor::Reading, kLargestStructure, bytes, length);
    if (failure) {
      err << "areactl: " << Printable(file) << ": " << Explain(failure) << "\n";
      return kExitUnreadable;
    }
  } else {
    if (int code = HoldForChange(file, folder, err)) return code;
    if (int code = ReadHeld(file, folder, bytes, length, err)) return code;
    if (folder.FinishedSave()) {
      out << Printable(file) << ": a save that was stopped before it was finished is finished\n";
    }
  }
  if (const std::string why = NotAStructureFile(bytes, length); !why.empty() && !force) {
    err << "areactl: " << Printable(file) << ": not repaired: it does not look like a structure "
        << "file (" << why << "); fix --force repairs it all the same\n";
    return kExitRefused;
  }
  FixResult result = FixStructure(bytes, length);
  // Opened for a change, the file had such a tail cut off already; a dry run only
  // skipped it, and counts cutting it as a change it would make.
  if (const uint64_t tail = folder.UnfinishedTail()) {
    const std::string dropped =
        "the " + Plural(static_cast<long long>(tail), "byte", "bytes") +
        " of a save in place that was stopped before it was finished dropped; the file before "
        "them was whole";
    if (dryRun) {
      result.changes.insert(result.changes.begin(), dropped);
    } else {
      out << Printable(file) << ": " << dropped << "\n";
    }
  }
  for (const std::string& change : result.changes) out << Printable(file) << ": " << change << "\n";
  for (const std::string& left : result.unrepaired) {
    err << "areactl: " << Printable(file) << ": no sound repair for: " << left << "\n";
  }
  if (result.changes.empty()) {
    out << Printable(file) << ": nothing to repair\n";
  } else if (dryRun) {
    out << Printable(file) << ": "
        << Plural(static_cast<long long>(result.changes.size()), "change", "changes")
        << "; nothing written (--dry-run)\n";
  } else {
    bool backupKept = false;
    if (int code = SaveHeld(file, folder, result.bytes, Overwrite::Allowed, err, &backupKept)) {
      return code;
    }
    out << Printable(file) << ": "
        << Plural(static_cast<long long>(result.changes.size()), "change", "changes") << " written";
    if (backupKept) out << "; the old file is kept as " << Printable(BackupPathFor(file));
    out << "\n";
  }
  return result.unrepaired.empty() ? kExitOk : kExitRefused;
}

}  // namespace areaedit::areactl
