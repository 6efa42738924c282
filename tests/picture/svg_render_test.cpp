// The picture as real renderers draw it: the editor's first screen on the example,
// written as SVG, rendered to PNG by rsvg-convert and by headless Chromium, and every
// cell of the rendering compared with the headless console's cell and tints. Markup
// that reads back right can still render wrong (a renderer that collapses blanks or
// ignores a list of positions moves the glyphs off their cells); this is where that
// shows. A renderer that is not installed is skipped with a note.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "application/editor.hpp"
#include "console/console.hpp"
#include "picture/block_quarters.hpp"
#include "picture/svg_frame.hpp"
#include "storage/storage_support.hpp"
#include "support/session.hpp"
#include "terminal/virtual_terminal.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

constexpr int kPixelsWide = kScreenWidth * kSvgCellWidth;
constexpr int kPixelsHigh = kScreenHeight * kSvgCellHeight;

struct Rgb {
  int r = 0, g = 0, b = 0;
};
Rgb RgbOf(uint32_t colour) {
  return {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)};
}

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[y * width + x]; }
};

// The PNG at path as 8-bit RGB over black; an empty image when it cannot be read.
Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&png, &black, bytes.data(), 0, nullptr)) return {};
  Image image{int(png.width), int(png.height), {}};
  for (size_t at = 0; at + 2 < bytes.size(); at += 3)
    image.pixels.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});
  return image;
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// How far along from bg to fg a pixel is (0 to 1), or -1 when it is no blend of the two:
// antialiased ink is, anything drawn in another colour or from a neighbouring cell's
// tints is not.
double BlendOf(Rgb pixel, Rgb bg, Rgb fg) {
  const double dr = fg.r - bg.r, dg = fg.g - bg.g, db = fg.b - bg.b;
  const double length = dr * dr + dg * dg + db * db;
  double t = 0;
  if (length > 0)
    t = ((pixel.r - bg.r) * dr + (pixel.g - bg.g) * dg + (pixel.b - bg.b) * db) / length;
  t = std::clamp(t, 0.0, 1.0);
  const Rgb on{int(bg.r + t * dr + 0.5), int(bg.g + t * dg + 0.5), int(bg.b + t * db + 0.5)};
  return Near(pixel, on, 12) ? t : -1;
}

bool IsBlock(uint8_t c) {
  return QuarterIsForeground(c, 0, 0) || QuarterIsForeground(c, 1, 1);
}

// "" when the rendered cell shows the console's cell; else what is wrong. A block must
// fill its quarters in its tints; a blank must show only its background; a glyph must
// put ink in its own cell, in its own foreground over its own background. The cell's
// outermost pixels are left out: antialiasing may bleed one pixel across an edge.
std::string CellDifference(const Image& image, Cell cell, const ColourRegisters& registers, int x,
                           int y) {
  const Rgb fg = RgbOf(ExpectedRgb(registers, cell.Attribute & 0x0F));
  const Rgb bg = RgbOf(ExpectedRgb(registers, (cell.Attribute >> 4) & 0x07));
  const int left = x * kSvgCellWidth, top = y * kSvgCellHeight;
  if (IsBlock(cell.Character)) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int px = left + kSvgCellWidth / 4 + (quarter % 2) * kSvgCellWidth / 2;
      const int py = top + kSvgCellHeight / 4 + (quarter / 2) * kSvgCellHeight / 2;
      const Rgb want = QuarterIsForeground(cell.Character, quarter % 2, quarter / 2) ? fg : bg;
      if (!Near(image.At(px, py), want, 2)) return "block quarter " + std::to_string(quarter);
    }
    return "";
  }
  const bool blank = IsBlankByte(cell.Character);
  double ink = 0;
  for (int py = top + 1; py < top + kSvgCellHeight - 1; ++py) {
    for (int px = left + 1; px < left + kSvgCellWidth - 1; ++px) {
      const Rgb pixel = image.At(px, py);
      if (blank && !Near(pixel, bg, 2)) return "ink on a blank at pixel " + std::to_string(px);
      const double t = BlendOf(pixel, bg, fg);
      if (t < 0) return "a colour of neither tint at pixel " + std::to_string(px);
      ink = std::max(ink, t);
    }
  }
  const bool visible = !Near(fg, bg, 2);
  if (!blank && visible && ink < 0.5) return "no ink for its glyph";
  return "";
}

std::string DifferenceFromFrame(const Image& image, const Frame& frame) {
  if (image.width != kPixelsWide || image.height != kPixelsHigh) {
    return "rendered " + std::to_string(image.width) + "x" + std::to_string(image.height);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Cell cell = frame.cells[y * kScreenWidth + x];
      const std::string wrong = CellDifference(image, cell, frame.registers, x, y);
      if (!wrong.empty()) {
        char where[80];
        std::snprintf(where, sizeof where, "cell x %d y %d (byte %02X, attribute %02X): ", x, y,
                      cell.Character, cell.Attribute);
        return where + wrong;
      }
    }
  }
  return "";
}

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The command that renders in.svg to out.png, 800x500, in the current folder.
std::string RenderCommand(const std::string& renderer) {
  if (renderer == "rsvg-convert") return "rsvg-convert -f png -o out.png in.svg";
  // Headless, offline and with a profile of its own, so that a test run neither reaches
  // the network nor touches anyone's browser profile; root needs --no-sandbox.
  std::string command =
      renderer +
      " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
      " --disable-component-update --disable-sync --user-data-dir=profile --hide-scrollbars"
      " --force-device-scale-factor=1 --window-size=800,500 --screenshot=out.png";
  if (geteuid() == 0) command += " --no-sandbox";
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return "false";
  return command + " file://" + std::string(here) + "/in.svg";
}

std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

struct RenderedPicture : InTemporaryFolder, ::testing::WithParamInterface<const char*> {};

TEST_P(RenderedPicture, ShowsEveryCellOfTheFirstScreenAsTheConsoleHasIt) {
  const std::string renderer = GetParam();
  if (!Installed(renderer)) GTEST_SKIP() << renderer << " is not installed";
  WriteFile("vaskfile.dat", ReadFile(AREAEDIT_EXAMPLE));
  ConsoleSession session;
  EditorState state;
  StartUp(state);
  EXPECT_THROW(RunSelectionLoop(state), KeyScriptExhausted);
  delete state.table;
  delete state.list;
  const Frame frame{session.terminal.shownCells, 1, 1, ColourRegisterValues()};
  std::ofstream("in.svg") << FrameToSvg(frame);

  const std::string command = RenderCommand(renderer) + " >render.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadText("render.log");
  EXPECT_EQ(DifferenceFromFrame(ReadPng("out.png"), frame), "") << renderer;
}

INSTANTIATE_TEST_SUITE_P(Renderers, RenderedPicture, ::testing::Values("rsvg-convert", "chromium"),
                         [](const auto& info) {
                           return std::string(info.param).substr(0, 4) == "rsvg" ? "Rsvg"
                                                                                 : "Chromium";
                         });

}  // namespace
}  // namespace areaedit
