#include "screen/background.hpp"

#include <string_view>

#include "base/cp437.hpp"
#include "console/console.hpp"

namespace areaedit {

namespace {

constexpr int kPictureWidth = 80;
constexpr int kPictureHeight = 25;
static_assert(kPictureBytes == 2 * kCellCount);
static_assert(kPictureWidth == kScreenWidth && kPictureHeight == kScreenHeight);

// One run of a row: cells from..to hold glyph in attribute, or, for a worded run, the
// characters of text, letters, digits and blanks in attribute and the rest in
// punctuation.
struct Run {
  int row;
  int from;
  int to;
  uint8_t glyph;
  uint8_t attribute;
  std::string_view text;
  uint8_t punctuation;
};

constexpr Run Fill(int row, int from, int to, uint8_t glyph, uint8_t attribute) {
  return {row, from, to, glyph, attribute, {}, attribute};
}

constexpr Run Words(int row, int from, std::string_view text, uint8_t attribute,
                    uint8_t punctuation) {
  return {row, from, from + static_cast<int>(text.size()) - 1, 0, attribute, text, punctuation};
}

constexpr bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

constexpr bool HasDigit(std::string_view text) {
  for (char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

// The title takes x 3 to 18 of row 1 and the credit line x 3 to 32 of row 2. The title's
// rule colours letters and blanks alike and punctuation apart, and says nothing of
// digits, so it has none.
constexpr std::string_view kTitle = "areaedit for BBS";
constexpr std::string_view kCredit = "(C) 2026 the areaedit authors.";
static_assert(kTitle.size() == 16 && !HasDigit(kTitle));
static_assert(kCredit.size() == 30);

// Shade and block glyphs of code page 437.
constexpr uint8_t kBlank = 0x20;
// Short names, so that the picture's table below reads as rows of the screen.
constexpr uint8_t kLight = kLightShade;
constexpr uint8_t kMedium = kMediumShade;
constexpr uint8_t kDark = kDarkShade;
constexpr uint8_t kFull = kFullBlock;
constexpr uint8_t kLower = kLowerHalfBlock;
constexpr uint8_t kUpper = kUpperHalfBlock;
constexpr uint8_t kBeta = 0xE1;

// The picture row by row, each row's runs from x 0 to x 79. Written as runs rather than
// 4000 literal bytes so that it can be read against the layout it was drawn from;
// Expand checks at compile time that the runs of every row follow one another and cover
// it exactly.
// clang-format off
constexpr Run kRuns[] = {
    Fill(0, 0, 78, kLower, 0x01), Fill(0, 79, 79, kBlank, 0x07),
    Fill(1, 0, 2, kFull, 0x01), Words(1, 3, kTitle, 0x10, 0x18),
    Words(1, 19, ", version 1.0", 0x10, 0x18), Fill(1, 32, 32, kBeta, 0x18),
    Fill(1, 33, 33, kFull, 0x01), Words(1, 34, "- ", 0x18, 0x18),
    Words(1, 36, "directory layout editor", 0x10, 0x10), Fill(1, 59, 76, kLight, 0x12),
    Fill(1, 77, 78, kMedium, 0x12), Fill(1, 79, 79, kBlank, 0x07),
    Fill(2, 0, 2, kFull, 0x11), Words(2, 3, kCredit, 0x10, 0x18),
    Fill(2, 33, 59, kLight, 0x12), Fill(2, 60, 78, kMedium, 0x12), Fill(2, 79, 79, kBlank, 0x07),
    Fill(3, 0, 42, kLight, 0x12), Fill(3, 43, 76, kMedium, 0x12), Fill(3, 77, 78, kDark, 0x12),
    Fill(3, 79, 79, kBlank, 0x07),
    Fill(4, 0, 1, kLight, 0x12), Fill(4, 2, 46, kUpper, 0x01), Fill(4, 47, 60, kMedium, 0x12),
    Fill(4, 61, 78, kDark, 0x12), Fill(4, 79, 79, kBlank, 0x07),
    Fill(5, 0, 1, kMedium, 0x12), Fill(5, 2, 46, kBlank, 0x07), Fill(5, 47, 48, kDark, 0x12),
    Fill(5, 49, 76, kUpper, 0x01), Fill(5, 77, 78, kFull, 0x02), Fill(5, 79, 79, kBlank, 0x07),
    Fill(6, 0, 1, kMedium, 0x12), Fill(6, 2, 46, kBlank, 0x07), Fill(6, 47, 48, kDark, 0x12),
    Fill(6, 49, 76, kBlank, 0x07), Fill(6, 77, 78, kFull, 0x02), Fill(6, 79, 79, kBlank, 0x07),
    Fill(7, 0, 1, kDark, 0x12), Fill(7, 2, 46, kBlank, 0x07), Fill(7, 47, 48, kFull, 0x02),
    Fill(7, 49, 76, kBlank, 0x07), Fill(7, 77, 78, kLight, 0x23), Fill(7, 79, 79, kBlank, 0x07),
    Fill(8, 0, 1, kDark, 0x12), Fill(8, 2, 46, kBlank, 0x07), Fill(8, 47, 48, kFull, 0x02),
    Fill(8, 49, 76, kBlank, 0x07), Fill(8, 77, 78, kLight, 0x23), Fill(8, 79, 79, kBlank, 0x07),
    Fill(9, 0, 1, kFull, 0x02), Fill(9, 2, 46, kBlank, 0x07), Fill(9, 47, 48, kLight, 0x23),
    Fill(9, 49, 76, kBlank, 0x07), Fill(9, 77, 78, kMedium, 0x23), Fill(9, 79, 79, kBlank, 0x07),
    Fill(10, 0, 0, kBlank, 0x23), Fill(10, 1, 1, kFull, 0x02), Fill(10, 2, 46, kBlank, 0x07),
    Fill(10, 47, 48, kLight, 0x23), Fill(10, 49, 76, kBlank, 0x07),
    Fill(10, 77, 78, kMedium, 0x23), Fill(10, 79, 79, kBlank, 0x07),
    Fill(11, 0, 1, kLight, 0x23), Fill(11, 2, 46, kBlank, 0x07), Fill(11, 47, 48, kMedium, 0x23),
    Fill(11, 49, 76, kBlank, 0x07), Fill(11, 77, 78, kDark, 0x23), Fill(11, 79, 79, kBlank, 0x07),
    Fill(12, 0, 1, kLight, 0x23), Fill(12, 2, 46, kBlank, 0x07), Fill(12, 47, 48, kMedium, 0x23),
    Fill(12, 49, 76, kBlank, 0x07), Fill(12, 77, 78, kDark, 0x23), Fill(12, 79, 79, kBlank, 0x07),
    Fill(13, 0, 1, kMedium, 0x23), Fill(13, 2, 46, kBlank, 0x07), Fill(13, 47, 48, kDark, 0x23),
    Fill(13, 49, 76, kBlank, 0x07), Fill(13, 77, 78, kFull, 0x03), Fill(13, 79, 79, kBlank, 0x07),
    Fill(14, 0, 1, kMedium, 0x23), Fill(14, 2, 46, kBlank, 0x07), Fill(14, 47, 48, kDark, 0x23),
    Fill(14, 49, 76, kBlank, 0x07), Fill(14, 77, 78, kFull, 0x03), Fill(14, 79, 79, kBlank, 0x07),
    Fill(15, 0, 1, kDark, 0x23), Fill(15, 2, 46, kBlank, 0x07), Fill(15, 47, 48, kFull, 0x03),
    Fill(15, 49, 76, kBlank, 0x07), Fill(15, 77, 78, kFull, 0x03), Fill(15, 79, 79, kBlank, 0x07),
    Fill(16, 0, 1, kDark, 0x23), Fill(16, 2, 46, kBlank, 0x07), Fill(16, 47, 48, kFull, 0x03),
    Fill(16, 49, 76, kBlank, 0x07), Fill(16, 77, 78, kLight, 0x34), Fill(16, 79, 79, kBlank, 0x04),
    Fill(17, 0, 1, kFull, 0x03), Fill(17, 2, 46, kBlank, 0x07), Fill(17, 47, 48, kLight, 0x34),
    Fill(17, 49, 76, kBlank, 0x07), Fill(17, 77, 78, kMedium, 0x34), Fill(17, 79, 79, kBlank, 0x07),
    Fill(18, 0, 1, kFull, 0x03), Fill(18, 2, 46, kBlank, 0x07), Fill(18, 47, 48, kLight, 0x34),
    Fill(18, 49, 76, kLower, 0x03), Fill(18, 77, 78, kMedium, 0x34), Fill(18, 79, 79, kBlank, 0x07),
    Fill(19, 0, 1, kLight, 0x34), Fill(19, 2, 46, kBlank, 0x07), Fill(19, 47, 78, kMedium, 0x34),
    Fill(19, 79, 79, kBlank, 0x07),
    Fill(20, 0, 1, kLight, 0x34), Fill(20, 2, 46, kBlank, 0x07), Fill(20, 47, 70, kMedium, 0x34),
    Fill(20, 71, 78, kDark, 0x34), Fill(20, 79, 79, kBlank, 0x07),
    Fill(21, 0, 1, kMedium, 0x34), Fill(21, 2, 46, kBlank, 0x07), Fill(21, 47, 48, kDark, 0x34),
    Fill(21, 49, 76, kUpper, 0x04), Fill(21, 77, 78, kDark, 0x34), Fill(21, 79, 79, kBlank, 0x07),
    Fill(22, 0, 1, kMedium, 0x34), Fill(22, 2, 46, kBlank, 0x07), Fill(22, 47, 48, kDark, 0x34),
    Fill(22, 49, 76, kBlank, 0x07), Fill(22, 77, 78, kFull, 0x04), Fill(22, 79, 79, kBlank, 0x07),
    Fill(23, 0, 1, kDark, 0x34), Fill(23, 2, 46, kLower, 0x04), Fill(23, 47, 48, kFull, 0x04),
    Fill(23, 49, 76, kLower, 0x04), Fill(23, 77, 78, kFull, 0x04), Fill(23, 79, 79, kBlank, 0x07),
    Fill(24, 0, 78, kUpper, 0x04), Fill(24, 79, 79, kBlank, 0x07),
};
// clang-format on

// A fault in the runs (a gap, an overlap, a row left short) throws, which stops the
// compile since the picture is a constant.
template <size_t N>
constexpr std::array<uint8_t, kPictureBytes> Expand(const Run (&runs)[N]) {
  std::array<uint8_t, kPictureBytes> picture{};
  int row = 0;
  int next = 0;  // the x the next run of the row must start at
  for (const Run& run : runs) {
    if (run.row != row) {
      if (next != kPictureWidth || run.row != row + 1) throw "a row is not covered exactly";
      row = run.row;
      next = 0;
    }
    if (run.from != next || run.to < run.from || run.to >= kPictureWidth) throw "runs overlap";
    for (int x = run.from; x <= run.to; ++x) {
      const int at = 2 * (row * kPictureWidth + x);
      if (run.text.empty()) {
        picture[at] = run.glyph;
        picture[at + 1] = run.attribute;
      } else {
        const char c = run.text[x - run.from];
        picture[at] = static_cast<uint8_t>(c);
        picture[at + 1] = IsWordCharacter(c) ? run.attribute : run.punctuation;
      }
    }
    next = run.to + 1;
  }
  if (row != kPictureHeight - 1 || next != kPictureWidth) throw "the picture is short";
  return picture;
}

struct PaletteEntry {
  uint8_t index;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// The program's tints, in the order they are written. Colours 1 to 4 draw the frame and
// form a ramp, so the borders shade from top to bottom; registers 0, 61 and 62 (black,
// light magenta, yellow) keep their standard values.
constexpr PaletteEntry kTints[] = {
    {1, 8, 20, 16},    // text colour 1
    {2, 16, 20, 12},   // 2
    {3, 24, 20, 8},    // 3
    {4, 32, 20, 4},    // 4
    {63, 54, 60, 33},  // 15
    {5, 30, 25, 0},    // 5
    {59, 45, 45, 10},  // 11
    {56, 4, 10, 8},    // 8
    {60, 40, 50, 15},  // 12
    {20, 20, 30, 0},   // 6
    {7, 50, 57, 23},   // 7
    {57, 50, 50, 20},  // 9
    {58, 40, 10, 5},   // 10
};

}  // namespace

constexpr std::array<uint8_t, kPictureBytes> BackgroundPicture = Expand(kRuns);

Cell BackgroundCell(int x, int y) {
  const int at = 2 * (y * kScreenWidth + x);
  return {BackgroundPicture[at], BackgroundPicture[at + 1]};
}

void DrawBackground() {
  for (int cell = 0; cell < kCellCount; ++cell) {
    ScreenCells[cell] = {BackgroundPicture[2 * cell], BackgroundPicture[2 * cell + 1]};
  }
}

void DrawBackgroundRow(int y, int fromX, int width) {
  for (int x = fromX; x < fromX + width && x < kScreenWidth; ++x) {
    ScreenCells[y * kScreenWidth + x] = BackgroundCell(x, y);
  }
}

void LoadPalette() {
  for (const PaletteEntry& tint : kTints) {
    SetPaletteEntry(tint.index, tint.red, tint.green, tint.blue);
  }
}

void SetPaletteEntry(uint16_t index, uint16_t red, uint16_t green, uint16_t blue) {
  PortOut(kDacWriteIndexPort, static_cast<uint8_t>(index));
  PortOut(kDacDataPort, static_cast<uint8_t>(red));
  PortOut(kDacDataPort, static_cast<uint8_t>(green));
  PortOut(kDacDataPort, static_cast<uint8_t>(blue));
}

}  // namespace areaedit
