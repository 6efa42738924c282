#pragma once
// areactl run in this process, as a script would run it, with what it printed.

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "areactl.hpp"

namespace areaedit::testing {

struct AreactlResult {
  int code = -1;
  std::string out;
  std::string err;
};

inline AreactlResult RunTool(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"areactl"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out;
  std::ostringstream err;
  AreactlResult result;
  result.code = areactl::RunAreactl(static_cast<int>(argv.size()), argv.data(), out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

inline AreactlResult RunTool(std::initializer_list<std::string> arguments) {
  return RunTool(std::vector<std::string>(arguments));
}

}  // namespace areaedit::testing
