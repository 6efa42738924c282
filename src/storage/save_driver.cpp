/*
 * Runs one save from lock to durable file by taking a SafeSave through its steps, with the
 * caller's hooks and the history's two steps between them. The variable step is set before the
 * work it names, so whatever fails is reported under the right step, and the first failure ends
 * the run.
 */
#include "storage/save_driver.hpp"

#include <algorithm>

#include "storage/beside_copy.hpp"
#include "storage/paths.hpp"
#include "storage/structure_format.hpp"

namespace areaedit {

namespace {

// The bytes in blocks: the count, then kRecordsPerBlock records at a time, each block
// announced once written, so that progress shows how far the writing got. Without a
// listener it is one write.
Status WriteInBlocks(SafeSave& save, std::span<const uint8_t> bytes, const SaveSteps& steps,
                     SaveStep& step) {
  // step belongs to RunSave, which reads it after this returns. Without a listener a failure
  // anywhere in the bytes is reported as WriteCount.
  step = SaveStep::WriteCount;
  if (!steps.Written) return save.Write(bytes);
  const size_t head = std::min<size_t>(bytes.size(), kCountBytes);
  if (Status failure = save.Write(bytes.first(head))) return failure;
  steps.Written(0);
  step = SaveStep::WriteRecords;
  int records = 0;
  for (size_t at = head; at < bytes.size();) {
    const size_t block = std::min<size_t>(bytes.size() - at, kRecordsPerBlock * kRecordBytes);
    if (Status failure = save.Write(bytes.subspan(at, block))) return failure;
    at += block;
    // The last block may be shorter: 45 records announce 0, 20, 40 and 45.
    records += static_cast<int>(block / kRecordBytes);
    steps.Written(records);
  }
  return {};
}

}  // namespace

SaveResult RunSave(StructureFolder& folder, std::span<const uint8_t> bytes, Overwrite overwrite,
                   const SaveSteps& steps) {
  SaveResult result;
  SafeSave save(folder, overwrite);
  SaveStep step = SaveStep::Begin;
  // Stores the status and the current step even on success, which is why the end of RunSave sets
  // Step back to None.
  const auto failed = [&](Status status) {
    result.Result = status;
    result.Step = step;
    return static_cast<bool>(status);
  };
  // Built afresh for each hook, since BackupMade changes once the backup step has run.
  const auto context = [&] {
    return SaveContext{folder, bytes, save.BackupMade(), save.InPlace()};
  };
  if (failed(save.Begin(bytes.size()))) {
    result.LockHolders = save.LockHolders();
    return result;
  }
  if (!steps.DamagedAsFound.empty()) {
    step = SaveStep::CopyDamagedAsFound;
    std::string name;
    if (failed(save.Abandoning(CopyDamagedAsFound(folder, steps.DamagedAsFound, name))))
      return result;
    result.DamagedCopyPath = folder.PathOf(name);
  }
  HistorySave history;
  // Begin has made the folder remember the target by now, so Exists tells a replaced file from a
  // new one.
  history.HoldReplaced(folder, folder.Remembered().Exists, save.InPlace());
  if (failed(WriteInBlocks(save, bytes, steps, step))) return result;
  step = SaveStep::Flush;
  if (failed(save.Flush())) return result;
  step = SaveStep::Close;
  if (failed(save.Close())) return result;
  step = SaveStep::MakeBackup;
  if (failed(save.MakeBackup())) return result;
  step = SaveStep::BeforeReplace;
  if (steps.BeforeReplace && failed(save.Abandoning(steps.BeforeReplace(context())))) {
    return result;
  }
  step = SaveStep::Replace;
  if (failed(save.Replace())) return result;
  // MakeBackup skips a save in place, which only happens over an existing file, so that always
  // counts as having no backup.
  result.NoBackup = save.InPlace() || (folder.Remembered().Exists && !save.BackupMade());
  result.InPlace = save.InPlace();
  if (steps.InPlace) steps.InPlace(context());
  step = SaveStep::FlushFolder;
  // The result is held back until the history is recorded, because the new contents are in place
  // even if this flush fails.
  const Status flushed = save.FlushFolder();
  result.History = history.Record(folder, bytes);
  if (failed(flushed)) return result;
  step = SaveStep::AfterDurable;
  if (steps.AfterDurable && failed(steps.AfterDurable(context()))) return result;
  result.Step = SaveStep::None;
  return result;
}

std::string BackupPathFor(const std::string& path) {
  StructureFolder folder;
  // A Status is true on failure: the path is then used as given.
  if (folder.Open(path)) return JoinPath(FolderOf(path), BackupNameFor(BaseOf(path)));
  return folder.PathOf(BackupNameFor(folder.Name()));
}

}  // namespace areaedit
