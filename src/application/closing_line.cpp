#include "application/closing_line.hpp"

#include <cctype>

#include "base/cp437.hpp"
#include "console/runtime_error.hpp"
#include "console/terminal.hpp"
#include "storage/file_errors.hpp"

namespace areaedit {

namespace {

// The closing line's sentence on a change that could not be logged; "" where it was.
std::string NotLoggedLine(const SaveReport& report) {
  if (report.NotLogged.empty()) return "";
  return "The change was not logged: " + Printable(report.NotLogged) + ".\n";
}

// The end of the closing line on the version the save replaced: the sentence it ends
// with where no history is kept, then, on lines of their own, its generation or why
// there is none, and the log where the change is not in it.
std::string WhereThePreviousVersionIs(const SaveReport& report) {
  const std::string version =
      report.OverOtherVersion ? "another program's version" : "the previous version";
  const std::string generation =
      "generation " + std::to_string(report.Generation) + " in " + Printable(report.History);
  const std::string whyNone = Printable(report.NoGeneration);
  if (report.Backup.empty()) {
    if (report.Generation != 0) {
      return "; no backup could be made.\n" + std::string(1, char(std::toupper(version[0]))) +
             version.substr(1) + " is kept as " + generation + ".\n" + NotLoggedLine(report);
    }
    const std::string gone = "; no backup could be made, so " + version + " is gone.\n";
    if (whyNone.empty()) return gone + NotLoggedLine(report);
    return gone + "No generation could be made either: " + whyNone + ".\n" + NotLoggedLine(report);
  }
  const std::string backup = "; " + version + " is kept as " + Printable(report.Backup) + ".\n";
  if (report.Generation != 0) {
    return backup + "It is also kept as " + generation + ".\n" + NotLoggedLine(report);
  }
  if (whyNone.empty()) return backup + NotLoggedLine(report);
  // A history folder that cannot be used keeps neither: one reason serves both.
  if (report.NotLogged == report.NoGeneration) {
    return backup + "It is kept in no generation and the change was not logged: " + whyNone + ".\n";
  }
  return backup + "It is kept in no generation: " + whyNone + ".\n" + NotLoggedLine(report);
}

}  // namespace

std::string WhereTheTreeIs(const BesideCopy& copy) {
  if (!copy.Written()) {
    return "this run's tree could not be saved anywhere (" + std::string(ErrorText(copy.Result)) +
           ") and is lost.\r\n";
  }
  std::string text = "this run's tree is saved as " + Printable(copy.Path);
  if (!copy.NotBeside.empty()) text += " (not beside it: " + copy.NotBeside + ")";
  return text + ".\r\n";
}

std::string DescribeSave(const SaveReport& report) {
  if (report.File.empty()) return std::string(kNothingSavedNote);
  std::string line = "Saved " + std::to_string(report.Entries) +
                     (report.Entries == 1 ? " entry to " : " entries to ") + Printable(report.File);
  line += WhereThePreviousVersionIs(report);
  if (!report.DamagedCopyPath.empty()) {
    line +=
        "The damaged file as it was found is kept as " + Printable(report.DamagedCopyPath) + ".\n";
  }
  // Left in the terminal after the screen: no word is cut by its last column.
  return WrapAtBlanks(line, kScreenWidth);
}

}  // namespace areaedit
