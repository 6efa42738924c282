#include "terminal/terminfo.hpp"

#include <unistd.h>

// Last: the database header defines a macro for every capability name.
#include <term.h>

namespace areaedit {

namespace {

bool loaded = false;
std::string loadedTerm;  // the type cur_term describes while loaded

// "$<5>" and "$<2*/>" ask for delays that only matter on slow serial lines; sent as
// they are they would show as text.
std::string WithoutPadding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

}  // namespace

bool LoadTerminfo(const char* term) {
  // Reading and parsing the entry is most of a start's work outside the first frame.
  if (loaded && loadedTerm == term) return true;
  UnloadTerminfo();
  int status = 0;
  // With a status pointer setupterm reports a missing entry instead of exiting.
  loaded = setupterm(term, STDOUT_FILENO, &status) == 0 && status == 1;
  if (loaded) loadedTerm = term;
  return loaded;
}

void UnloadTerminfo() {
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
  loaded = false;
}

std::optional<std::string> TerminfoString(const char* name) {
  if (!loaded) return std::nullopt;
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  return WithoutPadding(value);
}

int TerminfoNumber(const char* name) {
  if (!loaded) return -1;
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

bool TerminfoFlag(const char* name) {
  if (!loaded) return false;
  if (tigetflag(name) > 0) return true;
  if (tigetnum(name) > 0) return true;
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace areaedit
