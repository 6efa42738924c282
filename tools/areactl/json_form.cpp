#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "areactl.hpp"
#include "base/cp437.hpp"
#include "names.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

using nlohmann::json;

namespace {

// A JSON whole number as a signed 64-bit value; nothing when it is not one or does not
// fit (an unsigned value beyond INT64_MAX would wrap round if read as signed).
std::optional<int64_t> WholeNumber(const json& value) {
  // JSON has one kind of number: 1.0 and 1e3 are whole numbers as much as 1 and 1000.
  // Beyond 2^53 a double no longer tells whole numbers apart; none that big is valid.
  if (value.is_number_float()) {
    const double number = value.get<double>();
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > kExact) {
      return std::nullopt;
    }
    return static_cast<int64_t>(number);
  }
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned() &&
      value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return std::nullopt;
  }
  return value.get<int64_t>();
}

constexpr size_t kMostErrorsShown = 50;

// Names as UTF-8 with every byte kept: control bytes become the glyphs they show as,
// which map back to the same bytes, and a NUL stays U+0000 ("\u0000" in JSON).
std::string NameToUtf8(const NameText& name) {
  std::string out;
  for (int k = 0; k < name.Length(); ++k) {
    const uint8_t c = name.At(k);
    AppendUtf8(out, c == 0 ? U'\0' : Cp437ToUnicode(c));
  }
  return out;
}

// One entry object of the input and where it sits.
struct Item {
  const json* value;
  std::string where;         // "entries[2].children[0]"
  std::optional<int> under;  // the slot of the entry whose "children" hold it
};

class Importer {
 public:
  Importer(const std::string& source, ImportResult& result) : source_(source), result_(result) {}

  void Run(const json& document);

 private:
  void Notice(const std::string& where, const std::string& message) {
    result_.notices.push_back(source_ + ": " + where + ": " + message);
  }

  void Error(const std::string& where, const std::string& message) {
    if (result_.errors.size() < kMostErrorsShown) {
      result_.errors.push_back(source_ + ": " + where + ": " + message);
    } else {
      ++suppressed_;
    }
  }
  std::optional<int> SlotOf(const Item& item);
  void Read(const Item& item, std::vector<Item>& pending);
  std::optional<int16_t> Word(const Item& item, const char* key, int16_t fallback);
  bool ReadName(const Item& item, Entry& entry);
  void Judge();
  std::string Label(int slot) const {
    return where_[slot] + " (slot " + std::to_string(slot) + ")";
  }

  const std::string& source_;
  ImportResult& result_;
  std::array<bool, kSlotCount + 1> given_{};
  std::array<std::string, kSlotCount + 1> where_{};
  int lastSlot_ = 0;
  int entries_ = 0;
  size_t suppressed_ = 0;
  bool skipped_ = false;  // an entry could not be placed; its children would seem orphans
};

std::optional<int> Importer::SlotOf(const Item& item) {
  const json& value = *item.value;
  int slot = lastSlot_ + 1;
  if (value.contains("slot")) {
    const std::optional<int64_t> given = WholeNumber(value["slot"]);
    if (!given || *given < 1 || *given > kSlotCount) {
      Error(item.where, "\"slot\" must be a whole number from 1 to 1000");
      skipped_ = true;
      return std::nullopt;
    }
    slot = static_cast<int>(*given);
  } else if (slot > kSlotCount) {
    Error(item.where, "numbered in order it would be slot " + std::to_string(slot) +
                          ", beyond the 1000 slots of the table");
    skipped_ = true;
    return std::nullopt;
  }
  lastSlot_ = slot;
  if (given_[slot]) {
    Error(item.where,
          "slot " + std::to_string(slot) + " is given twice (first at " + where_[slot] + ")");
    skipped_ = true;
    return std::nullopt;
  }
  given_[slot] = true;
  where_[slot] = item.where;
  return slot;
}

std::optional<int16_t> Importer::Word(const Item& item, const char* key, int16_t fallback) {
  if (!item.value->contains(key)) return fallback;
  const json& value = (*item.value)[key];
  const std::optional<int64_t> number = WholeNumber(value);
  if (!number || *number < std::numeric_limits<int16_t>::min() ||
      *number > std::numeric_limits<int16_t>::max()) {
    Error(item.where, std::string("\"") + key + "\" must be a whole number from -32768 to 32767");
    return std::nullopt;
  }
  return static_cast<int16_t>(*number);
}

bool Importer::ReadName(const Item& item, Entry& entry) {
  entry.Name.Clear();
  if (!item.value->contains("name")) return true;
  const json& value = (*item.value)["name"];
  if (!value.is_string()) {
    Error(item.where, "\"name\" must be a text");
    return false;
  }
  std::string bytes;
  char32_t missing = 0;
  const bool fits = Utf8ToCp437(value.get_ref<const std::string&>(), bytes, missing);
  if (!fits) {
    Error(item.where,
          "the name has " + CodePoint(missing) + ", a character with no code page 437 byte");
  }
  if (bytes.size() > static_cast<size_t>(kNameLength)) {
    Error(item.where,
          "the name is " + std::to_string(bytes.size()) + " bytes in code page 437, more than 25");
    return false;
  }
  entry.Name.Assign(bytes);
  return fits;
}

void Importer::Read(const Item& item, std::vector<Item>& pending) {
  const json& value = *item.value;
  if (!value.is_object()) {
    Error(item.where, "an entry must be an object");
    skipped_ = true;
    return;
  }
  for (const auto& [key, field] : value.items()) {
    static constexpr std::string_view kKnown[] = {"slot",   "inUse",      "kind",    "name",
                                                  "parent", "listNumber", "children"};
    if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown)) {
      Error(item.where, "unknown field \"" + key + "\"");
    }
  }
  const std::optional<int> slot = SlotOf(item);
  if (!slot) return;
  Entry& entry = result_.table[*slot];
  entry.InUse = 1;
  if (value.contains("inUse")) {
    if (value["inUse"].is_boolean()) {
      entry.InUse = value["inUse"].get<bool>() ? 1 : 0;
    } else {
      Error(item.where, "\"inUse\" must be true or false");
    }
  }
  const bool hasChildren = value.contains("children");
  entry.IsDirectory = hasChildren ? 1 : 0;
  if (value.contains("kind")) {
    const json& kind = value["kind"];
    if (kind == "directory" || kind == "list") {
      entry.IsDirectory = kind == "directory" ? 1 : 0;
    } else {
      Error(item.where, "\"kind\" must be \"directory\" or \"list\"");
    }
  }
  ReadName(item, entry);
  const int16_t placed = static_cast<int16_t>(item.under.value_or(MainDirectory));
  if (const auto parent = Word(item, "parent", placed)) {
    entry.Parent = *parent;
    if (item.under && *parent != placed) {
      Error(item.where, "\"parent\" " + std::to_string(*parent) +
                            " contradicts its place among the children of slot " +
                            std::to_string(placed));
    }
  }
  if (const auto number = Word(item, "listNumber", 0)) entry.ListNumber = *number;
  if (!hasChildren) return;
  const json& children = value["children"];
  if (!children.is_array()) {
    Error(item.where, "\"children\" must be a list of entries");
    return;
  }
  // Pushed in reverse, so that children are numbered in the order they are written.
  for (size_t k = children.size(); k-- > 0;) {
    pending.push_back({&children[k], item.where + ".children[" + std::to_string(k) + "]", *slot});
  }
}

// The tree as check judges it: its problems refuse the input, its notices are said.
void Importer::Judge() {
  for (const Finding& finding : JudgeTree(result_.table, result_.count)) {
    const std::string where = finding.slot == MainDirectory ? "MainDirectory" : Label(finding.slot);
    if (finding.severity == Severity::Problem) {
      Error(where, finding.message);
    } else {
      Notice(where, finding.message);
    }
  }
}

void Importer::Run(const json& document) {
  if (!document.is_object() || !document.contains("entries") || !document["entries"].is_array()) {
    Error("top", "expected an object with a list \"entries\"");
    return;
  }
  for (const auto& [key, field] : document.items()) {
    if (key != "entries") Error("top", "unknown field \"" + key + "\"");
  }
  std::vector<Item> pending;
  const json& entries = document["entries"];
  for (size_t k = entries.size(); k-- > 0;) {
    pending.push_back({&entries[k], "entries[" + std::to_string(k) + "]", std::nullopt});
  }
  while (!pending.empty()) {
    const Item item = pending.back();
    pending.pop_back();
    if (++entries_ > kSlotCount) {
      Error(item.where, "more than 1000 entries; the table has 1000 slots");
      skipped_ = true;
      break;
    }
    Read(item, pending);
  }
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (given_[slot]) result_.count = slot;
  }
  if (!skipped_) Judge();
  if (suppressed_ > 0) {
    result_.errors.push_back(source_ + ": and " + std::to_string(suppressed_) + " more");
  }
}

}  // namespace

std::string ExportJson(const EntryTable& table, int count) {
  std::string out = "{\"entries\": [\n";
  for (int slot = 1; slot <= count; ++slot) {
    const Entry& entry = table[slot];
    nlohmann::ordered_json item;
    item["slot"] = slot;
    item["inUse"] = entry.InUse != 0;
    item["kind"] = entry.IsDirectory != 0 ? "directory" : "list";
    item["name"] = NameToUtf8(entry.Name);
    item["parent"] = entry.Parent;
    item["listNumber"] = entry.ListNumber;
    out += "  " + item.dump() + (slot < count ? ",\n" : "\n");
  }
  out += "]}\n";
  return out;
}

namespace {

// One entry of the nested form as the start of its JSON object: its "children" are
// left open when it has any, or when it is a directory (which they mark).
std::string OpenEntry(const Entry& entry, bool hasChildren) {
  nlohmann::ordered_json item;
  item["name"] = NameToUtf8(entry.Name);
  if (entry.IsDirectory == 0 && hasChildren) item["kind"] = "list";
  if (entry.IsDirectory == 0 || entry.ListNumber != 0) item["listNumber"] = entry.ListNumber;
  std::string text = item.dump();
  if (entry.IsDirectory == 0 && !hasChildren) return text;
  text.pop_back();
  return text + ", \"children\": [";
}

// A directory, or a list with entries under it, whose "children" are still open.
struct OpenItem {
  int depth;
  bool last;  // the last of its siblings: no comma after its "]}"
};

// Whether position p of order is the last child of its parent: no sibling follows
// before the walk climbs above its depth.
bool LastSibling(const TreeOrder& order, int p) {
  for (int q = p + 1; q < order.Count; ++q) {
    if (order.Depths[q] <= order.Depths[p]) return order.Depths[q] < order.Depths[p];
  }
  return true;
}

}  // namespace

std::string ExportTreeJson(const EntryTable& table, int count, int& leftOut) {
  const TreeShape shape = ShapeOf(table, count);
  leftOut = 0;
  for (int slot = 1; slot <= count; ++slot) {
    if (shape.reach[slot] != Reach::Free && shape.reach[slot] != Reach::Main) ++leftOut;
  }
  // The walk in listing order, each open "children" closed once the walk climbs back
  // to its entry's depth.
  std::string out = "{\"entries\": [\n";
  std::vector<OpenItem> open;
  auto closeDownTo = [&](int depth) {
    while (!open.empty() && open.back().depth >= depth) {
      const OpenItem item = open.back();
      open.pop_back();
      out +=
          std::string(static_cast<size_t>(item.depth) * 2, ' ') + "]}" + (item.last ? "\n" : ",\n");
    }
  };
  for (int p = 0; p < shape.order.Count; ++p) {
    const int depth = shape.order.Depths[p];
    closeDownTo(depth);
    const EntryIndex slot = shape.order.Entries[p];
    const bool last = LastSibling(shape.order, p);
    const char* comma = last ? "\n" : ",\n";
    const Entry& entry = table[slot];
    const bool hasChildren = shape.children[slot] > 0;
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + OpenEntry(entry, hasChildren);
    if (hasChildren) {
      out += "\n";
      open.push_back({depth, last});
    } else {
      out += entry.IsDirectory != 0 ? std::string("]}") + comma : comma;
    }
  }
  closeDownTo(1);
  return out + "]}\n";
}

ImportResult ImportJson(const json& document, const std::string& source) {
  ImportResult result;
  Importer(source, result).Run(document);
  return result;
}

std::string DumpJson(const nlohmann::ordered_json& value) {
  // The library escapes the C0 controls in strings (the line feeds left are the
  // layout's); DEL, C1 and the reordering marks can stand only inside strings, where a
  // \u escape means the same character.
  const std::string text = value.dump(2, ' ', false, json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size() + 1);
  std::string_view rest = text;
  while (!rest.empty()) {
    char32_t u = 0;
    const int length = DecodeUtf8(rest, u);
    if (u >= 0x7F && IsTerminalControl(u)) {
      out += Format("\\u%04x", static_cast<unsigned>(u));
    } else {
      out.append(rest.substr(0, length));
    }
    rest.remove_prefix(length);
  }
  return out + "\n";
}

}  // namespace areaedit::areactl
