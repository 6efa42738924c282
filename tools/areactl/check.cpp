/*
 * Judges the start of a structure file held in memory and turns the verdict into text or JSON.
 * CheckStructure compares the record count with the file's length, then inspects each record's
 * flag bytes while unpacking it into a table, and hands that table to JudgeTree for the tree
 * itself. All findings end up in one CheckReport, which CheckText and CheckJson only read.
 * RecordsByLength decides when the length is believed over the count, and BytesAfterRecordsText
 * words what is left over.
 */
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "areactl.hpp"
#include "base/error_numbers.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

namespace {

void CheckLength(FindingList& out, const CheckReport& report) {
  const StructureLayout& layout = report.layout;
  const std::string stops = Format("; the editor stops with run-time error %d", error::ReadPastEnd);
  // Without a count there is nothing to compare the length with, so this finding stands alone.
  if (!layout.HasCount) {
    out.Add("short-file", -1,
            Format("the file is %llu %s long, too short to hold the 2-byte record count",
                   static_cast<unsigned long long>(report.length),
                   report.length == 1 ? "byte" : "bytes") +
                stops);
    return;
  }
  // The editor refuses such a file before it reads a record, so what the length would
  // do to a load does not arise.
  const bool refused = layout.Count > kSlotCount;
  // No return here: the length is still compared below, only without saying what a load would do.
  if (refused) {
    out.Add("count-too-large", -1,
            Format("the record count %d is above %d; the editor refuses the file with a "
                   "message and exit code %d",
                   layout.Count, kSlotCount, kTooManyRecordsExitCode));
  } else if (layout.Count < 0) {
    out.Add(
        "count-negative", -1,
        Format("the record count %d is negative; the editor loads no entry from it", layout.Count));
  }
  // With 31-byte records a count of 3 needs 2 + 3 * 31 = 95 bytes, so a file of 161 gives "66
  // bytes after the last record".
  const uint64_t expected = layout.ExpectedLength;
  if (report.length > expected) {
    out.Add(
        "extra-bytes", -1,
        Format("%s after the last record (the file is %llu bytes, a count of %d needs %llu)",
               Plural(static_cast<long long>(report.length - expected), "byte", "bytes").c_str(),
               static_cast<unsigned long long>(report.length), layout.Count,
               static_cast<unsigned long long>(expected)) +
            (refused ? ""
                     : "; the editor does not load them, and keeps the file as it was "
                       "found beside it before its next save replaces it"));
  } else if (report.length < expected) {
    // A file of 80 bytes with a count of 3 holds 2 complete records, so it ends inside record 3.
    out.Add("short-file", -1,
            Format("the file ends inside record %d (the file is %llu bytes, a count of %d "
                   "needs %llu)",
                   layout.CompleteRecords + 1, static_cast<unsigned long long>(report.length),
                   layout.Count, static_cast<unsigned long long>(expected)) +
                (refused ? "" : stops));
  }
  // report.length leaves the tail out, so the tail never shows up as extra bytes above, and the
  // whole size is the sum of the two.
  if (report.unfinishedTail > 0) {
    out.Add("unfinished-save", -1,
            Format("%s after the file's own are the tail of a save in place that was stopped "
                   "before it was finished (the file is %llu bytes in all); the file before "
                   "them is whole, and the editor's next save drops them, as 'areactl fix' does",
                   Plural(static_cast<long long>(report.unfinishedTail), "byte", "bytes").c_str(),
                   static_cast<unsigned long long>(report.length + report.unfinishedTail)));
  }
  // This can come on top of extra-bytes: 161 bytes with a count of 3 give both, here as 5 whole
  // records and 4 bytes.
  if (const int byLength = RecordsByLength(layout, report.length)) {
    out.Add("count-damaged", -1,
            Format("the file's length is 2 + %s%s, though the record count says %d; 'areactl "
                   "fix' takes all %d by the length",
                   Plural(byLength, "whole record", "whole records").c_str(),
                   BytesAfterRecordsText(report.length, byLength).c_str(), layout.Count, byLength));
  }
}

void CheckFlags(FindingList& out, const RecordBytes& record, int slot) {
  for (const FlagByte& flag : OddFlagBytes(record)) {
    out.Add("flag-byte", slot,
            Format("the %s byte is 0x%02X, neither \"Y\" nor \"N\"; the editor reads it as "
                   "\"N\" and writes \"N\"",
                   flag.field, flag.value));
  }
}

}  // namespace

// length must be at least what the records take, or the unsigned subtraction wraps; a result of
// RecordsByLength for the same length keeps to that.
std::string BytesAfterRecordsText(uint64_t length, int records) {
  const uint64_t after = length - StructureLength(records);
  if (after == 0) return "";
  return " and " + Plural(static_cast<long long>(after), "byte", "bytes");
}

// For 161 bytes and a count of 3, (161 - 2) / 31 gives 5 records, more than 3, so 5 is returned.
// With a count of 5 or more the answer is 0, which callers take as "the count holds".
int RecordsByLength(const StructureLayout& layout, uint64_t length) {
  if (!layout.HasCount || length <= kCountBytes || layout.Count > kSlotCount) return 0;
  // A partial record after the whole ones (a stray byte, a cut transfer) does not make
  // the whole records before it less whole: dropping them for the count would lose
  // entries in use.
  // Past slot 1000 no record can be loaded, whatever the count says.
  const uint64_t records =
      std::min<uint64_t>((length - kCountBytes) / kRecordBytes, static_cast<uint64_t>(kSlotCount));
  // Compared as signed numbers, because a negative count turned unsigned would look larger than
  // any number of records.
  if (static_cast<int64_t>(records) <= layout.Count) return 0;
  return static_cast<int>(records);
}

std::vector<FlagByte> OddFlagBytes(const RecordBytes& record) {
  std::vector<FlagByte> odd;
  const FlagByte flags[] = {{"in-use", record.InUse}, {"directory", record.IsDirectory}};
  for (const FlagByte& flag : flags) {
    if (flag.value != kFlagYes && flag.value != kFlagNo) odd.push_back(flag);
  }
  return odd;
}

// bytes may be only the start of the file, so the length findings rely on length and not on
// bytes.size().
CheckReport CheckStructure(std::string file, std::span<const uint8_t> bytes, uint64_t length,
                           uint64_t unfinishedTail) {
  CheckReport report;
  report.file = std::move(file);
  report.length = length;
  report.unfinishedTail = unfinishedTail;
  report.layout = ScanStructure(bytes);
  // The cap keeps the loop below within the slots of the table even where the count is above 1000.
  report.recordsRead = std::min(report.layout.CompleteRecords, kSlotCount);
  FindingList out;
  CheckLength(out, report);

  EntryTable table{};
  for (int slot = 1; slot <= report.recordsRead; ++slot) {
    // The flags are judged on the raw record, since JudgeTree sees only the unpacked table.
    CheckFlags(out, RecordAt(bytes, slot), slot);
    UnpackRecord(RecordAt(bytes, slot), table[slot]);
  }
  report.findings = std::move(out.items);
  for (Finding& finding : JudgeTree(table, report.recordsRead)) {
    report.findings.push_back(std::move(finding));
  }
  // Counted last, so that the totals include what JudgeTree added.
  for (const Finding& finding : report.findings) {
    ++(finding.severity == Severity::Problem ? report.problems : report.notices);
  }
  return report;
}

// A finding for the whole file (slot -1) gets no slot prefix, and a problem no label. The summary
// line comes even when there are no findings.
std::string CheckText(const CheckReport& report) {
  std::string text;
  for (const Finding& finding : report.findings) {
    text += Printable(report.file) + ": ";
    if (finding.slot == 0) text += "MainDirectory: ";
    if (finding.slot > 0) text += "slot " + std::to_string(finding.slot) + ": ";
    if (finding.severity == Severity::Notice) text += "notice: ";
    text += finding.message + "\n";
  }
  text += Printable(report.file) + ": " + Plural(report.recordsRead, "record", "records") +
          " read, " + Plural(report.problems, "problem", "problems") + ", " +
          Plural(report.notices, "notice", "notices") + "\n";
  return text;
}

nlohmann::ordered_json CheckJson(const CheckReport& report) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const Finding& finding : report.findings) {
    nlohmann::ordered_json item;
    item["severity"] = finding.severity == Severity::Problem ? "problem" : "notice";
    item["kind"] = finding.kind;
    // Slot 0 is the MainDirectory and stays a number; only -1 becomes null.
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
