/*
 * Turns a name such as "vaskfile.dat@-1" into bytes, taken either from the structure file itself
 * or from a generation in its history folder. ReadVersion drives the rest: the text is split into
 * a file and a version, the history is opened without being made, its generations are listed, and
 * the version is matched to an index in that list. The index -1 leads back to the current file and
 * -2 ends the read with a reason in problem.
 */
#include "storage/history_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>

#include "storage/change_log.hpp"
#include "storage/input_file.hpp"
#include "storage/structure_format.hpp"

namespace areaedit {

namespace {

// from_chars takes no sign for an unsigned type and reports overflow, and the end check turns down
// trailing characters: "41" passes, "41x", "+4" and "" do not.
bool WholeNumber(std::string_view text, uint64_t& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && failure == std::errc() && end == text.data() + text.size();
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

Status ReadCurrent(StructureFolder& folder, size_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& length, uint64_t* unfinishedTail) {
  const Status read = ReadFileStart(folder, OpenFor::Reading, limit, bytes, length);
  // Asked after the read, because opening the file is what notes an interrupted save in folder.
  if (unfinishedTail != nullptr) *unfinishedTail = folder.UnfinishedTail();
  return read;
}

}  // namespace

bool SplitVersionName(const std::string& text, VersionName& name) {
  const size_t at = text.rfind('@');
  if (at == std::string::npos) return false;
  // Clears what an earlier call left: ChooseGeneration takes the first of Back and Number that is
  // above 0, and the time otherwise.
  name = {};
  name.File = at == 0 ? kStructureFileName : text.substr(0, at);
  const std::string version = text.substr(at + 1);
  uint64_t number = 0;
  // The upper bound keeps the cast to int from overflowing.
  if (version.starts_with('-') && WholeNumber(std::string_view(version).substr(1), number) &&
      number >= 1 && number <= 1000000) {
    name.Back = static_cast<int>(number);
    return true;
  }
  if (version.starts_with('#') && WholeNumber(std::string_view(version).substr(1), number) &&
      number >= 1) {
    name.Number = number;
    return true;
  }
  name.ByTime = ParseUtcText(version, name.Time);
  return name.ByTime;
}

int ChooseGeneration(int historyFd, const std::vector<Generation>& generations,
                     const VersionName& name, std::string& problem) {
  const int kept = static_cast<int>(generations.size());
  if (name.Back > 0) {
    // The list runs oldest first: with 5 kept, @-1 gives index 4 and @-5 index 0.
    if (name.Back <= kept) return kept - name.Back;
    problem = "no generation @-" + std::to_string(name.Back) + ": the history keeps " +
              std::to_string(kept);
    return -2;
  }
  if (name.Number > 0) {
    for (int k = 0; k < kept; ++k) {
      if (generations[k].Number == name.Number) return k;
    }
    problem = "no generation #" + std::to_string(name.Number) + " is kept";
    return -2;
  }
  // The version in force at the time is the first replaced after it, or the current
  // file when none was. The oldest kept came into force when its contents were written.
  int chosen = -1;
  // With versions replaced at 100, 200 and 300, time 200 gives index 2, as a version replaced in
  // that very second no longer counts; time 300 gives -1.
  for (int k = kept - 1; k >= 0 && generations[k].ReplacedAt > name.Time; --k) chosen = k;
  // A later index needs no such check, since the generation before it was replaced at or before
  // the time asked for.
  if (chosen == 0) {
    struct stat status {};
    if (fstatat(historyFd, generations[0].Name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        status.st_mtim.tv_sec > name.Time) {
      problem = "no version in force at " + UtcText(name.Time) + " is kept; the oldest is from " +
                UtcText(status.st_mtim.tv_sec);
      return -2;
    }
  }
  return chosen;
}

HistoryState OpenHistoryToRead(const StructureFolder& folder, HistoryFolder& history) {
  return history.Open(folder, OwnerOfStructure(folder), false);
}

Status ReadVersion(const std::string& text, size_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& length, std::string& problem, uint64_t* unfinishedTail) {
  if (unfinishedTail != nullptr) *unfinishedTail = 0;
  VersionName name;
  StructureFolder folder;
  if (Exists(text) || !SplitVersionName(text, name)) {
    if (Status failure = folder.Open(text)) return failure;
    return ReadCurrent(folder, limit, bytes, length, unfinishedTail);
  }
  if (Status failure = folder.Open(name.File)) return failure;
  HistoryFolder history;
  const HistoryState state = OpenHistoryToRead(folder, history);
  if (state != HistoryState::Open) {
    problem = state == HistoryState::Missing
                  ? history.Name() + " does not exist: no version is kept"
                  : history.Problem();
    return error::FileNotFound;
  }
  const std::vector<Generation> generations = ListGenerations(history.Fd());
  const int chosen = ChooseGeneration(history.Fd(), generations, name, problem);
  if (chosen == -2) return error::FileNotFound;
  if (chosen == -1) return ReadCurrent(folder, limit, bytes, length, unfinishedTail);
  const Generation& generation = generations[chosen];
  const Status failure = ReadGeneration(history.Fd(), generation.Name, limit, bytes, length);
  if (failure) {
    problem = "generation #" + std::to_string(generation.Number) + " " +
              WhyGenerationUnread(history.Fd(), generation, failure);
  }
  return failure;
}

}  // namespace areaedit
