/*
 * Pure string work that asks the disk nothing and follows no link: FolderOf and BaseOf cut a path
 * at its last slash, and JoinPath puts the parts together again.
 */
#include "storage/paths.hpp"

namespace areaedit {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // Cutting "/a.dat" at 0 would give "", which means the current folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

std::string BackupNameFor(const std::string& name) {
  const size_t dot = name.rfind('.');
  // A leading dot starts no ending: ".dat" becomes ".dat.bak", not ".bak".
  std::string backup = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
  backup += ".bak";
  if (backup == name) backup = name + ".bak";  // "x.bak" itself keeps its backup beside it
  return backup;
}

std::string HistoryNameFor(const std::string& name) {
  const std::string ending = ".dat";
  // A bare ".dat" counts as a name without the ending and gives "..dat.history".
  const bool dat = name.size() > ending.size() && name.ends_with(ending);
  return "." + (dat ? name.substr(0, name.size() - ending.size()) : name) + ".history";
}

}  // namespace areaedit
