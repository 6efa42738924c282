// areactl's JSON input against any text: nothing may escape as an exception, and a
// tree that import accepts must be one that check passes and fix leaves alone.
#include <string>
#include <string_view>

#include "areactl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json document;
  std::string error;
  if (!areaedit::areactl::ParseJsonText(text, document, error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const areaedit::areactl::ImportResult result = areaedit::areactl::ImportJson(document, "fuzz");
  if (!result.errors.empty()) return 0;
  const std::vector<uint8_t> bytes = areaedit::EncodeStructure(result.table, result.count);
  const areaedit::areactl::CheckReport report =
      areaedit::areactl::CheckStructure("fuzz", bytes, bytes.size());
  if (report.problems != 0) __builtin_trap();
  if (!areaedit::areactl::FixStructure(bytes, bytes.size()).changes.empty()) __builtin_trap();
  return 0;
}
