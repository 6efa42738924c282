#pragma once
// The change log in the history folder ("changes.jsonl"): one JSON object a line for
// every save, appended and flushed before the save is reported, and the same summary
// as one line to the system log (facility user, level notice).
//
// A record's fields: "time" (UTC, "2026-12-25T17:01:51Z"), "file" (the structure
// file's name), "uid", "user", "euid", "euser" (the real and effective user and their
// names), "loginuid" and "loginUser" (from /proc/self/loginuid, where set), "sudoUser"
// (SUDO_USER as given), "host", "program", "subcommand" and "arguments" (printable),
// "restored" (for a restore: the "generation" it put back and when that was
// "replaced"), "generation" (the number under which the replaced version is kept, or null),
// "noGeneration" (why none was kept, where a file was replaced), "entries" (in use
// after the save) and "changes" (as areactl diff --json gives them, with each line's
// "text"), and "changesLeftOut" where the record would otherwise pass kLongestRecord.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/tree_diff.hpp"
#include "storage/file_errors.hpp"
#include "storage/history_folder.hpp"

namespace areaedit {

inline constexpr const char* kChangeLogName = "changes.jsonl";

// Which program saves, and how it was called: set once at the start of each program,
// so that every save's record says so. argv[first] on are the arguments; for areactl
// argv[1] is the subcommand.
void SetSaveInvocation(const char* program, int argc, const char* const* argv, bool hasSubcommand);

// For the save a restore makes: the generation it puts back (number, and when it was
// replaced), named in that save's record as "restored", since the restore's own
// argument ("@-1") names another generation after the next save. 0 for none; every
// SetSaveInvocation clears it.
void SetRestoredGeneration(uint64_t number, int64_t replacedAt);

// "restored generation #41 of 2026-12-25T17:01:51Z" for a restore's record, printable;
// "" for any other.
std::string RestoredOf(const nlohmann::ordered_json& record);

// The changes as areactl diff --json lists them; withText adds each one's line.
nlohmann::ordered_json ChangesJson(const std::vector<TreeChange>& changes, bool withText);

// Everything a record says but the changes, as of time now.
nlohmann::ordered_json NewRecord(const std::string& file, int64_t now);

// The log as messages name it: ".vaskfile.history/changes.jsonl".
std::string ChangeLogPath(const HistoryFolder& history);

// Appends record as one line to the log and flushes it. A log whose last line was cut
// short by a crash gets its line ended first, so that the new record stands whole on
// its own line. "" when done, else why not, in a message's words (".vaskfile.history/
// changes.jsonl is a symbolic link, which is not followed"). Nothing is appended to a
// log that is not a regular file of the history's owner (or root) with one name; a
// missing log is made only by those, with the file's permissions (HistoryMode).
[[nodiscard]] std::string AppendRecord(const HistoryFolder& history,
                                       const nlohmann::ordered_json& record);

// Why what stands under the log's name, which open refused with errno code, is not
// used, after the log's path: the writer's and the reader's words alike.
std::string ChangeLogRefusal(int code, const char* doing);

// A field of a record read back from the log, which whoever may write the history
// folder can have written: the value, or null where value is no object or has no
// such field. Never throws, whatever the log holds.
const nlohmann::ordered_json& FieldOf(const nlohmann::ordered_json& value, const char* name);
// A string field as text for the terminal (Printable): "" where it is missing or no
// string.
std::string TextOf(const nlohmann::ordered_json& value, const char* name);

// Who saved, as a record names them, printable: "root", "alice as root (sudo from
// alice)".
std::string SaverOf(const nlohmann::ordered_json& record);

// The record's summary, one line, to the system log, naming the file by path.
void LogToSystem(const nlohmann::ordered_json& record, const std::string& path);

struct ChangeLog {
  std::vector<nlohmann::ordered_json> Records;  // oldest first
  std::vector<std::string> Warnings;            // one for each line that is not a record
  // Where what stands under the log's name is not read at all: why, after the log's
  // path ("is a symbolic link, which is not followed"); "" where it was read.
  std::string NotRead;
};

// The longest line of the log, newline included, that is read as a record. A record
// is about half a kilobyte, one that names every entry of a full table a few levels
// deep a few hundred kilobytes; the writer leaves out the last changes of a longer one
// ("changesLeftOut", as a save over a tree a thousand levels deep would make), so only
// a planted line is longer. A reader holds no more of a line than this, however long
// the line.
inline constexpr size_t kLongestRecord = 1 << 20;

// Every record of the log, oldest first, each handed to take as it is read, the log
// read a block at a time, so that memory does not grow with the log. A line that is
// not one whole JSON object (a crash mid-write) or is longer than kLongestRecord is
// skipped with a warning. A missing log has no records; a link or anything but a
// regular file is not read (NotRead). Records stays empty.
ChangeLog VisitChangeLog(int historyFd, const std::function<void(nlohmann::ordered_json&&)>& take);
// The same, with every record in Records.
ChangeLog ReadChangeLog(int historyFd);

// "2026-12-25T17:01:51Z" for time, and back (false for any other text).
std::string UtcText(int64_t time);
bool ParseUtcText(const std::string& text, int64_t& time);

}  // namespace areaedit
