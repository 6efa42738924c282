#include "storage/history_save.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "model/tree_diff.hpp"
#include "storage/change_log.hpp"
#include "storage/file_errors.hpp"
#include "storage/generations.hpp"
#include "storage/input_file.hpp"
#include "storage/paths.hpp"
#include "storage/structure_format.hpp"

namespace areaedit {

namespace {

// What changed from before to after, and the entries in use after. Identical bytes
// (a save with no change) have nothing to compare.
nlohmann::ordered_json ChangesBetween(std::span<const uint8_t> before,
                                      std::span<const uint8_t> after, int& entries) {
  // Two tables are too large for a small stack.
  const auto a = std::make_unique<EntryTable>();
  const auto b = std::make_unique<EntryTable>();
  const int countB = DecodeLeniently(after, *b);
  entries = 0;
  for (int slot = 1; slot <= countB; ++slot) entries += (*b)[slot].InUse != 0 ? 1 : 0;
  if (std::ranges::equal(before, after)) return nlohmann::ordered_json::array();
  const int countA = DecodeLeniently(before, *a);
  return ChangesJson(DiffTrees({*a, countA}, {*b, countB}), true);
}

// The file that folder remembers, opened for reading as fd, and its first bytes. The
// name may have been swapped since the save's check: only the remembered file is taken.
Status OpenReplaced(const StructureFolder& folder, int& fd, std::vector<uint8_t>& bytes,
                    uint64_t& length) {
  fd = openat(folder.Fd(), folder.Name().c_str(),
              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorNumberOnName(errno, FileStep::Open);
  Status failure = IdentityOf(fd) == folder.Remembered() ? Status() : Outcome::NameChanged;
  if (!failure) failure = ReadFileStart(fd, kLargestStructure, bytes, length);
  if (failure) {
    close(fd);
    fd = -1;
  }
  return failure;
}

}  // namespace

HistorySave::~HistorySave() {
  Abandon();
}

void HistorySave::HoldReplaced(const StructureFolder& folder, bool replacing, bool inPlace) {
  owner_ = OwnerOfStructure(folder);
  HistoryState state = history_.Open(folder, owner_, !inPlace);
  if (state == HistoryState::Open && !inPlace) state = history_.CheckWritable();
  outcome_ = {};
  outcome_.Folder = history_.Name();
  if (!replacing) return;
  if (inPlace) outcome_.NotKept = "the file was written in place, as its folder may not be written";
  if (state != HistoryState::Open) {
    if (!inPlace) outcome_.NotKept = history_.Problem();
    return;
  }
  uint64_t length = 0;
  const Status failure = OpenReplaced(folder, oldFd_, old_, length);
  if (failure && !inPlace) {
    outcome_.NotKept = "the version replaced could not be read: " + ErrorWithReason(failure);
  }
  if (inPlace) Abandon();  // read for the record only: its bytes are about to change
}

HistoryOutcome HistorySave::Record(const StructureFolder& folder,
                                   std::span<const uint8_t> newBytes) {
  if (!history_.IsOpen()) {
    outcome_.NotLogged =
        history_.Problem().empty() ? history_.Name() + " is missing" : history_.Problem();
    return outcome_;
  }
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // One listing serves the new number and the pruning.
  std::vector<Generation> kept = ListGenerations(history_.Fd());
  if (oldFd_ >= 0 && !kept.empty() && kept.back().Number >= kHighestGenerationNumber) {
    Abandon();
    outcome_.NotKept = history_.Name() + " has used generation number " +
                       std::to_string(kHighestGenerationNumber) +
                       ", the highest there is, so no further one is kept";
  }
  if (oldFd_ >= 0) {
    const uint64_t number = kept.empty() ? 1 : kept.back().Number + 1;
    const std::string name = GenerationName(number, now);
    const Status failure = CopyToGeneration(history_.Fd(), oldFd_, owner_, name);
    Abandon();
    if (!failure) {
      kept.push_back({number, now, name});
      outcome_.Generation = number;
    } else {
      outcome_.NotKept = "the version replaced could not be kept in " + history_.Name() + ": " +
                         ErrorWithReason(failure);
    }
  }
  // With the lock no other save is running: what pruning removes is no one's.
  if (folder.HoldsLock()) PruneGenerations(history_.Fd(), kept, now);
  nlohmann::ordered_json record = NewRecord(folder.Name(), now);
  record["generation"] = outcome_.Generation != 0 ? nlohmann::ordered_json(outcome_.Generation)
                                                  : nlohmann::ordered_json();
  if (!outcome_.NotKept.empty()) record["noGeneration"] = outcome_.NotKept;
  int entries = 0;
  nlohmann::ordered_json changes = ChangesBetween(old_, newBytes, entries);
  record["entries"] = entries;
  record["changes"] = std::move(changes);
  outcome_.NotLogged = AppendRecord(history_, record);
  // The whole path, for the system log, which outlives the saver's current folder.
  LogToSystem(record, JoinPath(folder.WhereNow(), folder.Name()));
  return outcome_;
}

void HistorySave::Abandon() {
  if (oldFd_ >= 0) close(oldFd_);
  oldFd_ = -1;
}

}  // namespace areaedit
