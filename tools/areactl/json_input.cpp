// JSON text as areactl takes it: the whole text must be one document, every key once
// per object, every number one that a double holds. Whatever the parser objects to
// comes back as one line in areactl's words, with the line and column, and the
// parser's exceptions never leave this file.

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "areactl.hpp"

namespace areaedit::areactl {

namespace {

using nlohmann::json;

// The parser's id for a number too large for a double (its out_of_range family).
constexpr int kNumberOverflow = 406;
constexpr size_t kLongestTokenShown = 24;

std::string Where(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t lineStart = before.rfind('\n');
  const size_t column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Shows a token as text a terminal can take: printable ASCII as it is, the rest as
// \xNN, cut short when long.
std::string Shown(std::string_view token) {
  std::string out;
  for (const char c : token.substr(0, kLongestTokenShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  if (token.size() > kLongestTokenShown) out += "...";
  return out;
}

// A pass over the text that builds nothing: it finds the first fault and says where.
// The document itself is built by a second, ordinary parse once this one is clean.
class Validator {
 public:
  explicit Validator(std::string_view text) : text_(text) {}

  bool null() { return Value(); }
  bool boolean(bool /*value*/) { return Value(); }
  bool number_integer(json::number_integer_t /*value*/) { return Value(); }
  bool number_unsigned(json::number_unsigned_t /*value*/) { return Value(); }
  bool number_float(json::number_float_t /*value*/, const std::string& /*text*/) { return Value(); }
  bool string(std::string& /*value*/) { return Value(); }
  bool binary(json::binary_t& /*value*/) { return Value(); }
  bool start_object(size_t /*elements*/) { return Open(true); }
  bool start_array(size_t /*elements*/) { return Open(false); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(std::string& name) {
    Frame& frame = frames_.back();
    frame.key = name;
    if (frame.keys.insert(name).second) return true;
    error_ = "the key \"" + Shown(name) + "\" is given twice in " + Path();
    return false;
  }

  // position counts the bytes read, the offending one last; for a number too large,
  // token is the whole number.
  bool parse_error(size_t position, const std::string& token,
                   const nlohmann::detail::exception& ex) {
    const size_t last = position > 0 ? position - 1 : 0;
    if (ex.id == kNumberOverflow) {
      const size_t start = position >= token.size() ? position - token.size() : 0;
      error_ = Where(text_, start) + ": the number " + Shown(token) + " is too large to hold";
    } else if (position > text_.size()) {
      error_ = "the text ends before the document is complete";
    } else if (done_) {
      error_ = Where(text_, last) + ": more text after the end of the document";
    } else {
      error_ = Where(text_, last) + ": unexpected \"" + Shown(text_.substr(last, 1)) + "\"";
    }
    return false;
  }

  const std::string& Error() const { return error_; }

 private:
  struct Frame {
    bool object = false;
    size_t elements = 0;  // for an array: elements begun so far
    std::string key;      // for an object: the key of the value being read
    std::set<std::string> keys;
  };

  // "entries[2].children[0]", as import's own messages name an entry.
  std::string Path() const {
    std::string path;
    for (size_t k = 0; k + 1 < frames_.size(); ++k) {
      const Frame& frame = frames_[k];
      if (frame.object) {
        path += (path.empty() ? "" : ".") + Shown(frame.key);
      } else {
        path += "[" + std::to_string(frame.elements - 1) + "]";
      }
    }
    return path.empty() ? "the top object" : path;
  }

  void Begin() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().elements;
  }
  bool Value() {
    Begin();
    done_ = frames_.empty();
    return true;
  }
  bool Open(bool object) {
    Begin();
    // A structure nests one object and one array for each entry of a branch, and a
    // branch holds at most every slot: anything deeper is refused here, before its
    // frames cost memory (and before the second parse builds it).
    if (frames_.size() >= kDeepestNesting) {
      error_ = "the document nests deeper than " + std::to_string(kDeepestNesting) +
               " levels, more than any structure of " + std::to_string(kSlotCount) +
               " entries needs";
      return false;
    }
    frames_.push_back({object, 0, {}, {}});
    return true;
  }
  static constexpr size_t kDeepestNesting = 2 * kSlotCount + 4;
  bool Close() {
    frames_.pop_back();
    done_ = frames_.empty();
    return true;
  }

  std::string_view text_;
  std::vector<Frame> frames_;
  bool done_ = false;
  std::string error_;
};

}  // namespace

bool ParseJsonText(std::string_view text, json& document, std::string& error) {
  // The parser takes a NUL byte for the end of the text and would ignore what follows;
  // JSON text never holds one, so it is refused wherever it stands.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    error = Where(text, nul) + ": a NUL byte, which JSON text never holds";
    return false;
  }
  try {
    Validator validator(text);
    if (!json::sax_parse(text, &validator)) {
      error = validator.Error().empty() ? "not a JSON document" : validator.Error();
      return false;
    }
    document = json::parse(text);
  } catch (const json::exception&) {
    error = "not a JSON document";
    return false;
  }
  return true;
}

}  // namespace areaedit::areactl
