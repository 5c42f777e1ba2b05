// quenzil-art OUT.cpp OUT.png [--pictures DIR] [--scale N] [--icons DIR]
//
// Draws the program's pictures with plain code and writes them out: OUT.cpp
// holds the button strip, the program icon, the chooser's glyphs, the
// search dialog's letter keyboard and the About box's logo in the raw bitmap
// format of platform/bitmap.h, each picture but the icon also at twice its
// size for screens of more pixels, OUT.png the icon again for the desktop entry.
// With --pictures, the letter keyboard and the logo also go to
// DIR/letter-keyboard.png and DIR/about-logo.png, each pixel N x N (3 by
// default), to look at or to show in the documentation. With --icons, the
// desktop icon goes to DIR/quenzil.svg and DIR/quenzil-N.png, drawn for each
// size N from 16 to 256. Everything is drawn
// the same way on every run, so the build's output never changes unless the
// drawing code does.
//
// Background pixels of the button strip and the icon are the key colour
// magenta, which the backends show as transparent; nothing drawn may have
// that colour. The keyboard and the logo are black on white throughout.
//
// Sections: the button images, each on its own 16 x 16 canvas; the program
// icon; the letter keyboard; the About box's logo; output.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "tools/art/letter_glyphs.h"

namespace {

// Colours are 0x00BBGGRR; Rgb spells them in the usual order.
constexpr Colour Rgb(uint32_t r, uint32_t g, uint32_t b) { return (b << 16) | (g << 8) | r; }

constexpr Colour kKey = Rgb(0xFF, 0x00, 0xFF);
constexpr Colour kInk = Rgb(0x00, 0x00, 0x00);
constexpr Colour kGreen = Rgb(0x20, 0xA8, 0x30);
constexpr Colour kDarkGreen = Rgb(0x00, 0x50, 0x10);
constexpr Colour kPaleGreen = Rgb(0x90, 0xE8, 0x90);
constexpr Colour kLetterBlue = Rgb(0x00, 0x00, 0xFF);
constexpr Colour kNavy = Rgb(0x00, 0x00, 0x80);
constexpr Colour kBarrel = Rgb(0x38, 0x38, 0x40);
constexpr Colour kBarrelLight = Rgb(0x80, 0x80, 0x90);
constexpr Colour kLens = Rgb(0x70, 0xB8, 0xF0);
constexpr Colour kLensShine = Rgb(0xE0, 0xF4, 0xFF);
constexpr Colour kPage = Rgb(0xFF, 0xFF, 0xFF);
constexpr Colour kPageEdge = Rgb(0x40, 0x40, 0x40);
constexpr Colour kFold = Rgb(0xD0, 0xD0, 0xD0);
constexpr Colour kShadow = Rgb(0x70, 0x70, 0x70);
constexpr Colour kText = Rgb(0x30, 0x30, 0x30);
constexpr Colour kCommentText = Rgb(0x50, 0x58, 0x70);
constexpr Colour kRule = Rgb(0xD0, 0x00, 0x00);
constexpr Colour kCommentBackground = 0xFFFFEE;  // the pale blue-white of the commentary

struct Point {
  double x;
  double y;
};
using Polygon = std::vector<Point>;

// A set of pixels, built from shapes and then painted in one go, so that a
// shape made of several pieces gets one outline around all of them. Shapes
// are given in edge coordinates: pixel (x, y) spans [x, x + 1) x [y, y + 1)
// and belongs to a shape when its centre does.
class Mask {
 public:
  Mask(int width, int height) : width_(width), height_(height), bits_(Index(width, height)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Has(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[Index(x, y)]; }

  void Add(const Polygon& polygon) { Scan(polygon); }

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  // Even-odd fill of the polygon, sampled at pixel centres row by row.
  void Scan(const Polygon& polygon) {
    for (int y = 0; y < height_; ++y) {
      const double centre = y + 0.5;
      std::vector<double> crossings;
      for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        if ((a.y <= centre) != (b.y <= centre)) crossings.push_back(a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(crossings.begin(), crossings.end());
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const int from = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
        const int to = std::min(width_, static_cast<int>(std::ceil(crossings[i + 1] - 0.5)));
        for (int x = from; x < to; ++x) bits_[Index(x, y)] = true;
      }
    }
  }

  int width_;
  int height_;
  std::vector<bool> bits_;
};

// Shape helpers, all in edge coordinates.
Polygon Box(double left, double top, double right, double bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

Polygon Ellipse(double cx, double cy, double rx, double ry) {
  Polygon points;
  constexpr int kSteps = 48;
  for (int i = 0; i < kSteps; ++i) {
    const double angle = 2 * std::numbers::pi * i / kSteps;
    points.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
  }
  return points;
}

// A band along an elliptical arc from angle `from` to `to` (radians, y down),
// between the inner and outer radii.
Polygon Arc(Point centre, double inner, double outer, double squash, double from, double to) {
  Polygon points;
  constexpr int kSteps = 24;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = from + (to - from) * i / kSteps;
    points.push_back({centre.x + outer * std::cos(a), centre.y + outer * squash * std::sin(a)});
  }
  for (int i = kSteps; i >= 0; --i) {
    const double a = from + (to - from) * i / kSteps;
    points.push_back({centre.x + inner * std::cos(a), centre.y + inner * squash * std::sin(a)});
  }
  return points;
}

// A curved arrow along that band, its head at the `to` end pointing the way
// the arc runs; `head` is half the head's width.
void AddCurvedArrow(Mask* mask, Point centre, double inner, double outer, double squash, double from, double to,
                    double head) {
  mask->Add(Arc(centre, inner, outer, squash, from, to));
  const double middle = (inner + outer) / 2;
  const Point end = {centre.x + middle * std::cos(to), centre.y + middle * squash * std::sin(to)};
  const double dx = -std::sin(to);
  const double dy = squash * std::cos(to);
  const double length = std::hypot(dx, dy);
  const Point way = {dx / length, dy / length};
  mask->Add({{end.x + way.y * head, end.y - way.x * head},
             {end.x + way.x * head * 1.5, end.y + way.y * head * 1.5},
             {end.x - way.y * head, end.y + way.x * head}});
}

// Moves and scales a polygon drawn on a design grid; mirrored flips it
// left to right within `size` design units.
Polygon Place(const Polygon& design, Point origin, double scale, bool mirrored = false, double size = 16) {
  Polygon placed;
  for (const Point& p : design)
    placed.push_back({origin.x + scale * (mirrored ? size - p.x : p.x), origin.y + scale * p.y});
  return placed;
}

// A picture of width x height colours, all key colour to begin with.
class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), kKey) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<Colour>& Pixels() const { return pixels_; }
  Colour At(int x, int y) const { return pixels_[Index(x, y)]; }

  // Sets one pixel; outside the canvas nothing happens.
  void Set(int x, int y, Colour colour) {
    if (colour == kKey) throw std::logic_error("drawing in the key colour");
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[Index(x, y)] = colour;
  }

  void FillRect(int left, int top, int width, int height, Colour colour) {
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) Set(x, y, colour);
  }

  // A one-pixel line through both end points.
  void Line(int x0, int y0, int x1, int y1, Colour colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Set(x0, y0, colour);
      if (x0 == x1 && y0 == y1) return;
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }

  // Paints a mask: its edge pixels (those with a neighbour outside it) in
  // the outline colour, the rest in fill. An outline equal to fill paints it
  // flat.
  void Paint(const Mask& mask, Colour fill, Colour outline) {
    for (int y = 0; y < mask.Height(); ++y)
      for (int x = 0; x < mask.Width(); ++x) {
        if (!mask.Has(x, y)) continue;
        const bool edge = !mask.Has(x - 1, y) || !mask.Has(x + 1, y) || !mask.Has(x, y - 1) || !mask.Has(x, y + 1);
        Set(x, y, edge ? outline : fill);
      }
  }

  void FillPolygon(const Polygon& polygon, Colour colour) {
    Mask mask(width_, height_);
    mask.Add(polygon);
    Paint(mask, colour, colour);
  }

  // Fills a polygon with its edges smoothed: each pixel is mixed with the
  // colour by the share of 4 x 4 samples inside. Only for drawing over
  // pixels already drawn, never over the key colour.
  void SmoothPolygon(const Polygon& polygon, Colour colour) {
    constexpr int kSamples = 4;
    Mask fine(width_ * kSamples, height_ * kSamples);
    fine.Add(Place(polygon, {0, 0}, kSamples));
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        int inside = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) inside += fine.Has(x * kSamples + sx, y * kSamples + sy) ? 1 : 0;
        if (inside == 0) continue;
        if (At(x, y) == kKey) throw std::logic_error("smoothing over the key colour");
        Set(x, y, Mix(At(x, y), colour, inside, kSamples * kSamples));
      }
  }

  // Copies another canvas in with its top left at (left, top).
  void Paste(const Canvas& source, int left, int top) {
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x)
        if (source.At(x, y) != kKey) Set(left + x, top + y, source.At(x, y));
  }

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  // `under` and `over` mixed in the proportion part / whole of `over`.
  static Colour Mix(Colour under, Colour over, int part, int whole) {
    Colour mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>((under >> shift) & 0xFF);
      const int b = static_cast<int>((over >> shift) & 0xFF);
      const int channel = (a * (whole - part) + b * part + whole / 2) / whole;
      mixed |= static_cast<Colour>(channel) << shift;
    }
    return mixed;
  }

  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

constexpr int kButton = 16;

// --- The button images, each on its own 16 x 16 canvas -------------------------

// A fat arrow pointing left, or right when mirrored, with a light upper edge.
Canvas Arrow(bool right) {
  Canvas canvas(kButton, kButton);
  const Polygon design = {{1, 8}, {8, 1}, {8, 5}, {15, 5}, {15, 11}, {8, 11}, {8, 15}};
  Mask mask(kButton, kButton);
  mask.Add(Place(design, {0, 0}, 1, right));
  canvas.Paint(mask, kGreen, kDarkGreen);
  // The light catches the upper slope of the head and the top of the shaft.
  const auto column = [right](int x) { return right ? kButton - 1 - x : x; };
  for (int i = 0; i < 5; ++i) canvas.Set(column(3 + i), 7 - i, kPaleGreen);
  for (int x = 8; x < 14; ++x) canvas.Set(column(x), 6, kPaleGreen);
  return canvas;
}

// An outline of headings: bullets and lines, the middle two indented.
Canvas List() {
  Canvas canvas(kButton, kButton);
  struct Item {
    int indent;
    int y;
  };
  for (const Item item : {Item{0, 2}, Item{3, 6}, Item{3, 10}, Item{0, 14}}) {
    canvas.FillRect(1 + item.indent, item.y - 1, 3, 3, kNavy);
    canvas.Set(1 + item.indent, item.y - 1, kLetterBlue);
    canvas.Line(6 + item.indent, item.y, 15, item.y, kInk);
  }
  return canvas;
}

// The letter Alef on a 16-unit design grid: the diagonal, the arm that rises
// to the upper right and the leg that drops to the lower left with its foot.
std::vector<Polygon> AlefDesign() {
  return {
      {{1, 1}, {4.5, 1}, {15, 14}, {11.5, 14}},                             // diagonal
      {{11, 1}, {14, 1}, {14, 2.5}, {10.5, 7.5}, {8, 7.5}, {11, 2.5}},      // arm
      {{5, 7.5}, {7.5, 7.5}, {7, 12}, {7, 14}, {2, 14}, {2, 12}, {5, 12}},  // leg and foot
  };
}

// A blue Alef, the letter that stands for choosing the font.
Canvas Letter() {
  Canvas canvas(kButton, kButton);
  Mask letter(kButton, kButton);
  for (const Polygon& piece : AlefDesign()) letter.Add(piece);
  canvas.Paint(letter, kLetterBlue, kLetterBlue);
  return canvas;
}

// Binoculars seen from the eyepieces: two dark barrels joined by a bridge,
// big lenses at the bottom, in a box from (left, top), `height` rows tall,
// each barrel `barrel` columns wide and `gap` columns between them.
void DrawBinoculars(Canvas* canvas, int left, int top, int barrel, int gap, int height) {
  const double eyepiece = std::round(height * 0.3);
  const double radius = barrel / 2.0;            // the lens rim, across
  const double rise = std::round(barrel * 0.5);  // and down
  const double bottom = top + height;
  Mask body(kButton, kButton);
  Mask shine(kButton, kButton);
  Mask lens(kButton, kButton);
  Mask glint(kButton, kButton);
  for (const int start : {left, left + barrel + gap}) {
    const double x = start;
    body.Add(Box(x + 1, top, x + barrel - 1, top + eyepiece));
    body.Add(Box(x, top + eyepiece - 1, x + barrel, bottom - rise));
    body.Add(Ellipse(x + radius, bottom - rise, radius, rise));
    shine.Add(Box(x + 2, top + 1, x + 3, top + eyepiece - 1));        // light on the eyepiece
    shine.Add(Box(x + 1, top + eyepiece, x + 2, bottom - rise - 1));  // and down the barrel
    lens.Add(Ellipse(x + radius, bottom - rise, radius - 1, rise - 1));
    glint.Add(Box(x + 2, bottom - rise - 1, x + 3, bottom - rise));
  }
  body.Add(Box(left + barrel - 1, top + eyepiece, left + barrel + gap + 1, top + eyepiece + 3));  // bridge
  canvas->Paint(body, kBarrel, kInk);
  canvas->Paint(shine, kBarrelLight, kBarrelLight);
  canvas->Paint(lens, kLens, kLens);
  canvas->Paint(glint, kLensShine, kLensShine);
}

Canvas Binoculars() {
  Canvas canvas(kButton, kButton);
  DrawBinoculars(&canvas, 1, 1, 6, 2, 15);
  return canvas;
}

// Smaller binoculars at the lower left, with an arrow that swings over them
// and comes down on their right: search again.
Canvas BinocularsAgain() {
  Canvas canvas(kButton, kButton);
  DrawBinoculars(&canvas, 0, 6, 5, 1, 10);
  Mask arrow(kButton, kButton);
  AddCurvedArrow(&arrow, {8.5, 6.5}, 3, 6, 1, std::numbers::pi * 1.1, std::numbers::pi * 2, 3.5);
  canvas.Paint(arrow, kGreen, kDarkGreen);
  return canvas;
}

// The strip of button images, left to right in the order the toolbar uses.
Canvas ToolbarStrip() {
  const std::array<Canvas, 6> buttons = {Arrow(false), List(), Arrow(true), Letter(), Binoculars(), BinocularsAgain()};
  Canvas strip(kButton * static_cast<int>(buttons.size()), kButton);
  for (size_t i = 0; i < buttons.size(); ++i) strip.Paste(buttons[i], kButton * static_cast<int>(i), 0);
  return strip;
}

// --- The program icon ------------------------------------------------------------------

// A row of words from `right` leftwards (the text reads right to left), as
// many as fit down to `left`, their lengths taken in turn from a fixed table
// starting at `seed`. The last word is cut to fit, or left out when less
// than a short word would remain.
constexpr std::array<int, 11> kWordLengths = {7, 4, 9, 3, 6, 5, 8, 3, 10, 4, 6};

void Words(Canvas* canvas, int left, int right, int y, int height, int seed, Colour colour) {
  constexpr int kShortest = 3;
  int x = right;
  for (int i = seed; x - left >= kShortest; ++i) {
    const int length = std::min(kWordLengths[static_cast<size_t>(i) % kWordLengths.size()], x - left);
    canvas->FillRect(x - length, y, length, height, colour);
    x -= length + 2;
  }
}

// A page with a folded corner: the text at the top opens with a large blue
// Alef, a thin red rule divides it from the commentary below, set smaller
// in two columns on the pale blue-white ground.
Canvas ProgramIcon() {
  constexpr int kSize = 64;
  Canvas canvas(kSize, kSize);
  const Polygon page = {{17, 2}, {55, 2}, {55, 60}, {7, 60}, {7, 12}};
  canvas.FillPolygon(Place(page, {3, 3}, 1), kShadow);
  Mask sheet(kSize, kSize);
  sheet.Add(page);
  canvas.Paint(sheet, kPage, kPageEdge);
  Mask fold(kSize, kSize);
  fold.Add({{6.5, 12.5}, {17.5, 1.5}, {17.5, 12.5}});
  canvas.Paint(fold, kFold, kPageEdge);

  canvas.FillRect(8, 40, 46, 19, kCommentBackground);

  // Lines beside the opening letter stop short of it, lines beside the
  // folded corner start clear of it, and the paragraph's last line is short.
  for (const Polygon& piece : AlefDesign()) canvas.SmoothPolygon(Place(piece, {37, 5}, 1.05), kLetterBlue);
  for (int line = 0; line < 7; ++line) {
    const int y = 7 + 4 * line;
    const int right = y < 22 ? 35 : 51;
    const int left = y < 14 ? 20 : line == 6 ? 30 : 11;
    Words(&canvas, left, right, y, 2, line * 3, kText);
  }
  canvas.Line(11, 36, 51, 36, kRule);
  for (int line = 0; line < 6; ++line) {
    const int y = 42 + 3 * line;
    Words(&canvas, 32, 51, y, 1, line * 5 + 1, kCommentText);
    if (line < 5) Words(&canvas, line == 4 ? 18 : 11, 29, y, 1, line * 5 + 3, kCommentText);
  }
  return canvas;
}

// --- The desktop icon ----------------------------------------------------------------
// The icon the desktop shows, as shapes: filled polygons painted in order on
// a transparent ground, each with its colour and opacity. The same shapes
// become the scalable SVG and, with their edges smoothed, a PNG at each
// size. There are three designs, each on its own grid: at 16 to 24 pixels a
// bold one (a thick-edged page, a large blue Alef, the red rule and two bars
// of commentary) that still reads as the program's mark, at 32 and 48 the
// page with a few lines of text, and from 64 up the full page of the
// window's icon.

struct Shape {
  Polygon outline;
  Colour colour;
  double opacity = 1;
};

struct IconDesign {
  double grid;  // the design's width and height in its own units
  std::vector<Shape> shapes;
};

// A page of (left, top)-(right, bottom) with its top left corner folded
// over by `fold`, its edge `edge` wide: the edge, the sheet inside it, and
// the fold with its own edge. The inner outlines keep the edge's width
// along the slanted side too.
void AddPage(std::vector<Shape>* shapes, double left, double top, double right, double bottom, double fold,
             double edge) {
  const double slant = edge * (std::numbers::sqrt2 - 1);  // the slanted side moved in by `edge`
  shapes->push_back(
      {{{left + fold, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top + fold}}, kPageEdge});
  shapes->push_back({{{left + fold + slant, top + edge},
                      {right - edge, top + edge},
                      {right - edge, bottom - edge},
                      {left + edge, bottom - edge},
                      {left + edge, top + fold + slant}},
                     kPage});
  // The fold: a right triangle with its right angle at (left + fold, top +
  // fold); its inside is the triangle shrunk about its incentre.
  const Polygon corner = {{left, top + fold}, {left + fold, top}, {left + fold, top + fold}};
  shapes->push_back({corner, kPageEdge});
  const double inradius = fold * (2 - std::numbers::sqrt2) / 2;
  const Point centre = {left + fold - inradius, top + fold - inradius};
  const double shrink = std::max(0.0, (inradius - edge) / inradius);
  Polygon inside;
  for (const Point& p : corner)
    inside.push_back({centre.x + (p.x - centre.x) * shrink, centre.y + (p.y - centre.y) * shrink});
  shapes->push_back({inside, kFold});
}

// A row of word bars from `right` leftwards, as Words draws them on the
// window's icon: lengths from the same table in `unit`s, `gap` apart.
void AddWords(std::vector<Shape>* shapes, double left, double right, double y, double height, int seed, double gap,
              double unit, Colour colour) {
  double x = right;
  for (int i = seed; x - left >= 3 * unit; ++i) {
    const double length = std::min(kWordLengths[static_cast<size_t>(i) % kWordLengths.size()] * unit, x - left);
    shapes->push_back({Box(x - length, y, x, y + height), colour});
    x -= length + gap;
  }
}

void AddAlef(std::vector<Shape>* shapes, const std::vector<Polygon>& design, Point origin, double scale) {
  for (const Polygon& piece : design) shapes->push_back({Place(piece, origin, scale), kLetterBlue});
}

// The Alef with strokes half as thick again, for the smallest sizes, where
// the plain one thins to a blur.
std::vector<Polygon> BoldAlefDesign() {
  return {
      {{0.5, 1}, {5.5, 1}, {15.5, 14}, {10.5, 14}},                              // diagonal
      {{10, 1}, {15, 1}, {15, 3}, {11.5, 8}, {7.5, 8}, {10.5, 3}},               // arm
      {{3.5, 7.5}, {7.5, 7.5}, {7.5, 14}, {0.5, 14}, {0.5, 10.5}, {3.5, 10.5}},  // leg and foot
  };
}

// 16 units: the mark for the smallest sizes. Whole-unit edges, so that at
// 16 pixels every edge falls on a pixel boundary.
IconDesign SmallIcon() {
  IconDesign design{16, {}};
  std::vector<Shape>& s = design.shapes;
  s.push_back({Box(3, 2, 15, 16), kShadow, 0.5});
  AddPage(&s, 1, 0, 14, 15, 4, 1);
  AddAlef(&s, BoldAlefDesign(), {4.5, 1.5}, 0.5625);
  s.push_back({Box(2, 10, 13, 11), kRule});
  s.push_back({Box(2, 11, 13, 14), kCommentBackground});
  s.push_back({Box(8, 12, 12, 13), kCommentText});
  s.push_back({Box(3, 12, 7, 13), kCommentText});
  return design;
}

// 32 units: the page with three lines of text beside the Alef, the rule and
// two columns of commentary.
IconDesign MediumIcon() {
  IconDesign design{32, {}};
  std::vector<Shape>& s = design.shapes;
  s.push_back({Box(6, 3, 30, 32), kShadow, 0.5});
  AddPage(&s, 3, 1, 28, 30, 7, 1);
  AddAlef(&s, AlefDesign(), {15.5, 3}, 0.7);
  for (int line = 0; line < 4; ++line) {
    const double y = 4 + 3 * line;
    AddWords(&s, y < 10 ? 10 : 5, y < 13 ? 14 : 26, y, 2, line * 3, 1, 0.5, kText);
  }
  s.push_back({Box(4, 18, 27, 19), kRule});
  s.push_back({Box(4, 19, 27, 29), kCommentBackground});
  for (int line = 0; line < 3; ++line) {
    const double y = 21 + 3 * line;
    AddWords(&s, 16.5, 26, y, 1, line * 5 + 1, 1, 0.5, kCommentText);
    AddWords(&s, 5, 14.5, y, 1, line * 5 + 3, 1, 0.5, kCommentText);
  }
  return design;
}

// 64 units: the window's icon as shapes, its shadow, page, fold, Alef, seven
// lines of text, the rule and the commentary in two columns.
IconDesign LargeIcon() {
  IconDesign design{64, {}};
  std::vector<Shape>& s = design.shapes;
  s.push_back({Place({{17, 2}, {55, 2}, {55, 60}, {7, 60}, {7, 12}}, {3, 3}, 1), kShadow, 0.5});
  AddPage(&s, 7, 2, 55, 60, 10, 1);
  s.push_back({Box(8, 40, 54, 59), kCommentBackground});
  AddAlef(&s, AlefDesign(), {37, 5}, 1.05);
  for (int line = 0; line < 7; ++line) {
    const double y = 7 + 4 * line;
    const double right = y < 22 ? 35 : 51;
    const double left = y < 14 ? 20 : line == 6 ? 30 : 11;
    AddWords(&s, left, right, y, 2, line * 3, 2, 1, kText);
  }
  s.push_back({Box(11, 36, 52, 37), kRule});
  for (int line = 0; line < 6; ++line) {
    const double y = 42 + 3 * line;
    AddWords(&s, 32, 51, y, 1, line * 5 + 1, 2, 1, kCommentText);
    if (line < 5) AddWords(&s, line == 4 ? 18 : 11, 29, y, 1, line * 5 + 3, 2, 1, kCommentText);
  }
  return design;
}

// The design drawn at `size` pixels.
IconDesign IconFor(int size) {
  if (size <= 24) return SmallIcon();
  if (size <= 48) return MediumIcon();
  return LargeIcon();
}

// The sizes the desktop icon is drawn at, each its own PNG.
constexpr std::array<int, 8> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// --- The letter keyboard -----------------------------------------------------------------

constexpr Colour kPaper = Rgb(0xFF, 0xFF, 0xFF);

// Three rows of nine keys 17 x 25 pixels, their grid lines shared, and below
// them the space bar from the third key column to the seventh.
constexpr int kKeyWidth = 17;
constexpr int kKeyHeight = 25;
constexpr int kKeyColumns = 9;
constexpr int kKeyRows = 3;
constexpr int kSpaceLeft = 2 * kKeyWidth;
constexpr int kSpaceRight = 7 * kKeyWidth;
constexpr int kKeyboardWidth = kKeyColumns * kKeyWidth + 1;
constexpr int kKeyboardHeight = 95;

// The letters in the order the keys take them, from the right end of the
// top row leftwards and on through the rows: the alphabet with each final
// form right after its ordinary form.
constexpr std::string_view kKeyboardOrder = "abcdefghijlkmonqprsutwvxyz{";

// Draws a letter centred across the cell whose inside starts at `left` and
// is `width` columns wide, its frame's first row at `top`.
void DrawLetter(Canvas* canvas, const LetterGlyph& glyph, int left, int width, int top) {
  const std::vector<std::string> rows = LetterGlyphRows(glyph);
  int first = static_cast<int>(rows.front().size());
  int last = -1;
  for (const std::string& row : rows) {
    const size_t a = row.find('#');
    if (a == std::string::npos) continue;
    first = std::min(first, static_cast<int>(a));
    last = std::max(last, static_cast<int>(row.rfind('#')));
  }
  if (last < 0) throw std::logic_error(std::string(glyph.name) + ": no ink");
  if (last - first + 1 > width - 2) throw std::logic_error(std::string(glyph.name) + ": too wide for its key");
  const int x0 = left + (width - (last - first + 1)) / 2 - first;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') canvas->Set(x0 + static_cast<int>(x), top + glyph.top + static_cast<int>(y), kInk);
}

Canvas LetterKeyboard() {
  Canvas canvas(kKeyboardWidth, kKeyboardHeight);
  canvas.FillRect(0, 0, kKeyboardWidth, kKeyboardHeight, kPaper);
  const int keysBottom = kKeyRows * kKeyHeight;
  for (int column = 0; column <= kKeyColumns; ++column)
    canvas.Line(column * kKeyWidth, 0, column * kKeyWidth, keysBottom, kInk);
  for (int row = 0; row <= kKeyRows; ++row)
    canvas.Line(0, row * kKeyHeight, kKeyboardWidth - 1, row * kKeyHeight, kInk);

  // The body of every letter sits in the middle of its key's inside, so
  // ascender and descenders have the same room.
  const int bodyOffset = 1 + (kKeyHeight - 1 - (kLetterBaseline - kLetterBodyTop)) / 2 - kLetterBodyTop;
  for (int row = 0; row < kKeyRows; ++row)
    for (int column = 0; column < kKeyColumns; ++column) {
      const int position = kKeyColumns * (row + 1) - column;
      const char letter = kKeyboardOrder[static_cast<size_t>(position - 1)];
      DrawLetter(&canvas, kLetterGlyphs[static_cast<size_t>(letter - 'a')], column * kKeyWidth + 1, kKeyWidth - 1,
                 row * kKeyHeight + bodyOffset);
    }

  // The space bar: its frame on the grid's bottom line, and in it the
  // open-box mark of a space.
  const int barBottom = kKeyboardHeight - 1;
  canvas.Line(kSpaceLeft, keysBottom, kSpaceLeft, barBottom, kInk);
  canvas.Line(kSpaceRight, keysBottom, kSpaceRight, barBottom, kInk);
  canvas.Line(kSpaceLeft, barBottom, kSpaceRight, barBottom, kInk);
  constexpr int kMarkWidth = 28;
  constexpr int kMarkHeight = 6;
  const int markLeft = (kSpaceLeft + kSpaceRight + 1 - kMarkWidth) / 2;
  const int markTop = (keysBottom + barBottom + 1 - kMarkHeight) / 2;
  canvas.FillRect(markLeft, markTop + kMarkHeight - 2, kMarkWidth, 2, kInk);
  canvas.FillRect(markLeft, markTop, 2, kMarkHeight, kInk);
  canvas.FillRect(markLeft + kMarkWidth - 2, markTop, 2, kMarkHeight, kInk);
  return canvas;
}

// --- The About box's logo -------------------------------------------------------------

constexpr int kLogoWidth = 63;
constexpr int kLogoHeight = 40;

// Bold capitals, 7 rows high, for the name under the book.
using CapitalArt = std::array<const char*, 7>;
struct Capital {
  char letter;
  CapitalArt art;
};
constexpr std::array<Capital, 7> kCapitals = {{
    {'Q', {".####..", "##..##.", "##..##.", "##..##.", "##.###.", "##..##.", ".###.##"}},
    {'U', {"##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."}},
    {'E', {"######", "##....", "##....", "#####.", "##....", "##....", "######"}},
    {'N', {"##...##", "###..##", "####.##", "##.####", "##..###", "##...##", "##...##"}},
    {'Z', {"######", "....##", "...##.", "..##..", ".##...", "##....", "######"}},
    {'I', {"####", ".##.", ".##.", ".##.", ".##.", ".##.", "####"}},
    {'L', {"##....", "##....", "##....", "##....", "##....", "##....", "######"}},
}};

// Writes `text` in the capitals, centred on the canvas, its top at `top`.
void DrawCapitals(Canvas* canvas, std::string_view text, int top) {
  const auto find = [](char letter) -> const CapitalArt& {
    for (const Capital& capital : kCapitals)
      if (capital.letter == letter) return capital.art;
    throw std::logic_error("no capital for a letter of the name");
  };
  constexpr int kGap = 2;
  int width = -kGap;
  for (char letter : text) width += static_cast<int>(std::string_view(find(letter)[0]).size()) + kGap;
  int x = (canvas->Width() - width) / 2;
  for (char letter : text) {
    const CapitalArt& art = find(letter);
    const int letterWidth = static_cast<int>(std::string_view(art[0]).size());
    for (int y = 0; y < 7; ++y)
      for (int i = 0; i < letterWidth; ++i)
        if (art[static_cast<size_t>(y)][i] == '#') canvas->Set(x + i, top + y, kInk);
    x += letterWidth + kGap;
  }
}

// An open book: two pages whose edges sink towards the spine, the edges of
// the leaves under them showing along the bottom, the cover a little wider
// below them, lines of text on both pages, and the program's name under it.
Canvas AboutLogo() {
  Canvas canvas(kLogoWidth, kLogoHeight);
  canvas.FillRect(0, 0, kLogoWidth, kLogoHeight, kPaper);
  constexpr int kSpine = kLogoWidth / 2;  // the middle column
  constexpr double kPageWidth = 27;       // from the spine outwards
  constexpr double kDip = 4;              // how far the edges sink at the spine
  constexpr double kTop = 1;              // the outer corners' top
  constexpr double kPageHeight = 19;      // from top edge to bottom edge
  constexpr int kLeaves = 2;              // leaves showing under the top one
  constexpr double kCoverOut = 2;         // the cover beyond the pages' sides
  // How far the edges have sunk at distance d from the spine.
  const auto sink = [&](double d) {
    const double t = 1 - std::min(d, kPageWidth) / kPageWidth;
    return kDip * t * t;
  };
  // The x of the point at distance d from the spine on one side (-1 left,
  // 1 right); both pages take in the spine's column, so their inner edges
  // meet in one line there.
  const auto across = [&](int side, double d) { return side < 0 ? kSpine + 1 - d : kSpine + d; };
  // One side's page, `out` columns wider and `down` rows lower than the top
  // page.
  const auto sheet = [&](int side, double out, double down) {
    Polygon page;
    constexpr int kSteps = 32;
    for (int i = 0; i <= kSteps; ++i) {
      const double d = (kPageWidth + out) * i / kSteps;
      page.push_back({across(side, d), kTop + down + sink(d)});
    }
    for (int i = kSteps; i >= 0; --i) {
      const double d = (kPageWidth + out) * i / kSteps;
      page.push_back({across(side, d), kTop + down + kPageHeight + sink(d)});
    }
    return page;
  };

  for (const int side : {-1, 1}) {
    Mask cover(kLogoWidth, kLogoHeight);
    cover.Add(sheet(side, kCoverOut, 2 * kLeaves + 2));
    canvas.Paint(cover, kInk, kInk);
    for (int under = kLeaves; under >= 0; --under) {
      Mask page(kLogoWidth, kLogoHeight);
      page.Add(sheet(side, 0, 2 * under));
      canvas.Paint(page, kPaper, kInk);
    }
    // Lines of text, each broken into words and following the page's
    // sinking. They read from the right, so the paragraph's short last line
    // keeps to the right end: by the spine on the left page, by the outer
    // edge on the right one.
    static constexpr std::array<int, 9> kLengths = {6, 3, 8, 4, 5, 7, 3, 6, 4};
    constexpr int kLines = 5;
    constexpr int kNear = 3;  // the lines' ends, as distances from the spine
    constexpr int kFar = 24;
    for (int line = 0; line < kLines; ++line) {
      const int length = line == kLines - 1 ? 11 : kFar - kNear;
      int r = 0;  // from the line's right end
      for (int word = line * 2 + (side > 0 ? 1 : 0); r < length; ++word) {
        const int letters = std::min(kLengths[static_cast<size_t>(word) % kLengths.size()], length - r);
        for (int i = r; i < r + letters; ++i) {
          const double at = (side < 0 ? kNear + i : kFar - 1 - i) + 0.5;
          canvas.Set(static_cast<int>(std::floor(across(side, at))),
                     static_cast<int>(std::lround(kTop + 4 + 3 * line + sink(at))), kInk);
        }
        r += letters + 2;
      }
    }
  }
  DrawCapitals(&canvas, "QUENZIL", kLogoHeight - 8);
  return canvas;
}

// --- Output ----------------------------------------------------------------------

BitmapPixels ToBitmap(const Canvas& canvas) { return BitmapPixels{canvas.Width(), canvas.Height(), canvas.Pixels()}; }

// The picture at twice the size, for screens of two device pixels to the
// logical one. Each pixel becomes four; a corner of the four takes the
// colour of the two neighbours it touches when they agree with each other
// and not with the pixels across, so that diagonal strokes step in half
// pixels rather than whole ones and straight edges stay straight. Only
// colours of the picture itself are used, so a two-tone picture stays two
// tones and the key colour never mixes into an edge; every pixel keeps its
// place, so what is hit at a logical point is the same at either size.
BitmapPixels Twice(const BitmapPixels& plain) {
  const int width = plain.width;
  const int height = plain.height;
  const auto at = [&](int x, int y) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return plain.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  };
  BitmapPixels doubled{2 * width, 2 * height, std::vector<Colour>(static_cast<size_t>(4) * plain.pixels.size())};
  const auto set = [&](int x, int y, Colour colour) {
    doubled.pixels[static_cast<size_t>(y) * static_cast<size_t>(doubled.width) + static_cast<size_t>(x)] = colour;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Colour centre = at(x, y);
      const Colour up = at(x, y - 1);
      const Colour down = at(x, y + 1);
      const Colour left = at(x - 1, y);
      const Colour right = at(x + 1, y);
      const bool corners = up != down && left != right;
      set(2 * x, 2 * y, corners && left == up ? left : centre);
      set(2 * x + 1, 2 * y, corners && up == right ? right : centre);
      set(2 * x, 2 * y + 1, corners && left == down ? left : centre);
      set(2 * x + 1, 2 * y + 1, corners && down == right ? right : centre);
    }
  return doubled;
}

// A C++ array definition of the bytes, 16 to a line, and its size.
std::string ArraySource(const char* name, const std::vector<uint8_t>& bytes) {
  std::string text = "const uint8_t " + std::string(name) + "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    text += i % 16 == 0 ? "\n   " : "";
    char number[8];
    std::snprintf(number, sizeof number, " %u,", unsigned{bytes[i]});
    text += number;
  }
  text += "\n};\nconst uint32_t " + std::string(name) + "Size = " + std::to_string(bytes.size()) + "u;\n";
  return text;
}

// The arrays of a picture at its own size and at twice it: name, and name
// with "Twice" before "Bitmap".
std::string PictureSources(const std::string& name, const BitmapPixels& plain) {
  const std::string stem = name.substr(0, name.size() - std::string_view("Bitmap").size());
  std::string text = ArraySource(name.c_str(), EncodeBitmap(plain));
  text += "\n";
  text += ArraySource((stem + "TwiceBitmap").c_str(), EncodeBitmap(Twice(plain)));
  return text;
}

void AppendBig32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t Crc32(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// One PNG chunk: length, type, data and the CRC of type and data.
void AppendChunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  AppendBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  AppendBig32(out, Crc32(out->data() + start, out->size() - start));
}

// A PNG of `raw` (filtered rows) with the given header: the image data is a
// zlib stream of stored deflate blocks; the pictures are small, so leaving
// them uncompressed keeps the writer short.
std::vector<uint8_t> PngFile(int width, int height, uint8_t bitDepth, uint8_t colourType,
                             const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> zlib = {0x78, 0x01};
  constexpr size_t kMaxStored = 65535;
  size_t at = 0;
  do {
    const size_t size = std::min(kMaxStored, raw.size() - at);
    const bool last = at + size == raw.size();
    const auto length = static_cast<uint16_t>(size);
    const auto complement = static_cast<uint16_t>(~length);
    zlib.insert(zlib.end(),
                {static_cast<uint8_t>(last ? 1 : 0), static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                 static_cast<uint8_t>(complement), static_cast<uint8_t>(complement >> 8)});
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < raw.size());
  uint32_t a = 1;
  uint32_t b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  AppendBig32(&zlib, (b << 16) | a);

  std::vector<uint8_t> header;
  AppendBig32(&header, static_cast<uint32_t>(width));
  AppendBig32(&header, static_cast<uint32_t>(height));
  header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});  // deflate, filter method 0, not interlaced

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendChunk(&png, "IHDR", header);
  AppendChunk(&png, "IDAT", zlib);
  AppendChunk(&png, "IEND", {});
  return png;
}

// The canvas as an RGBA PNG, the key colour fully transparent.
std::vector<uint8_t> Png(const Canvas& canvas) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < canvas.Height(); ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < canvas.Width(); ++x) {
      const Colour c = canvas.At(x, y);
      for (int shift = 0; shift < 24; shift += 8) raw.push_back(static_cast<uint8_t>(c >> shift));
      raw.push_back(c == kKey ? 0 : 255);
    }
  }
  return PngFile(canvas.Width(), canvas.Height(), 8, 6, raw);  // 8 bits a channel, RGBA
}

// A black-and-white canvas as a one-bit grey PNG, each pixel `scale` x
// `scale` pixels, for looking at the picture closely.
std::vector<uint8_t> TwoTonePng(const Canvas& canvas, int scale) {
  const int width = canvas.Width() * scale;
  const int height = canvas.Height() * scale;
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    const size_t start = raw.size();
    raw.resize(start + rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      const Colour c = canvas.At(x / scale, y / scale);
      if (c != kInk && c != kPaper) throw std::logic_error("a colour other than black and white in a two-tone picture");
      const auto column = static_cast<size_t>(x);
      if (c == kPaper) raw[start + column / 8] |= static_cast<uint8_t>(0x80u >> (column % 8));
    }
  }
  return PngFile(width, height, 1, 0, raw);  // one bit a pixel, grey
}

// An RGBA picture: each pixel's colour premultiplied by its opacity, in 0 to 1.
struct RgbaPicture {
  int size;
  std::vector<std::array<double, 4>> pixels;
};

// Paints the design at size x size pixels: each shape's share of every
// pixel is counted on an 8 x 8 grid of samples at the pixel's sample
// centres (even-odd, as the SVG fills), and the shape is laid over what is
// there by that share times its opacity.
RgbaPicture DrawIcon(const IconDesign& design, int size) {
  constexpr int kSamples = 8;
  RgbaPicture picture{size, std::vector<std::array<double, 4>>(static_cast<size_t>(size) * static_cast<size_t>(size))};
  const double scale = size * kSamples / design.grid;
  const int fine = size * kSamples;
  std::vector<int> share(picture.pixels.size());
  for (const Shape& shape : design.shapes) {
    std::fill(share.begin(), share.end(), 0);
    const Polygon outline = Place(shape.outline, {0, 0}, scale);
    for (int y = 0; y < fine; ++y) {
      const double centre = y + 0.5;
      std::vector<double> crossings;
      for (size_t i = 0; i < outline.size(); ++i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % outline.size()];
        if ((a.y <= centre) != (b.y <= centre)) crossings.push_back(a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(crossings.begin(), crossings.end());
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const int from = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
        const int to = std::min(fine, static_cast<int>(std::ceil(crossings[i + 1] - 0.5)));
        for (int x = from; x < to; ++x) ++share[static_cast<size_t>((y / kSamples) * size + x / kSamples)];
      }
    }
    const std::array<double, 3> colour = {(shape.colour & 0xFF) / 255.0, ((shape.colour >> 8) & 0xFF) / 255.0,
                                          ((shape.colour >> 16) & 0xFF) / 255.0};
    for (size_t i = 0; i < share.size(); ++i) {
      const double alpha = shape.opacity * share[i] / (kSamples * kSamples);
      if (alpha == 0) continue;
      std::array<double, 4>& p = picture.pixels[i];
      for (size_t c = 0; c < 3; ++c) p[c] = colour[c] * alpha + p[c] * (1 - alpha);
      p[3] = alpha + p[3] * (1 - alpha);
    }
  }
  return picture;
}

// The picture as an RGBA PNG, its colours no longer premultiplied.
std::vector<uint8_t> RgbaPng(const RgbaPicture& picture) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < picture.size; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < picture.size; ++x) {
      const std::array<double, 4>& p = picture.pixels[static_cast<size_t>(y * picture.size + x)];
      for (size_t c = 0; c < 3; ++c)
        raw.push_back(p[3] == 0 ? 0 : static_cast<uint8_t>(std::lround(std::clamp(p[c] / p[3], 0.0, 1.0) * 255)));
      raw.push_back(static_cast<uint8_t>(std::lround(p[3] * 255)));
    }
  }
  return PngFile(picture.size, picture.size, 8, 6, raw);  // 8 bits a channel, RGBA
}

// The design as an SVG document: one path per shape, in its grid's units,
// shown 256 pixels square by default.
std::string IconSvg(const IconDesign& design) {
  char number[64];
  const auto format = [&number](double value) {
    std::snprintf(number, sizeof number, "%.3f", value);
    std::string text = number;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  };
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 ";
  svg += format(design.grid);
  svg += ' ';
  svg += format(design.grid);
  svg += "\">\n";
  for (const Shape& shape : design.shapes) {
    std::snprintf(number, sizeof number, "#%02x%02x%02x", shape.colour & 0xFF, (shape.colour >> 8) & 0xFF,
                  (shape.colour >> 16) & 0xFF);
    svg += "  <path fill=\"";
    svg += number;
    svg += '"';
    if (shape.opacity != 1) {
      svg += " fill-opacity=\"";
      svg += format(shape.opacity);
      svg += '"';
    }
    svg += " fill-rule=\"evenodd\" d=\"M";
    for (const Point& p : shape.outline) {
      svg += ' ';
      svg += format(p.x);
      svg += ',';
      svg += format(p.y);
    }
    svg += " Z\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

// The chooser's glyphs, 9 by 9 in two colours: '#' ink, '.' white. A
// closed heading is a frame with a plus, an open one a frame with a minus,
// and an entry a page with its top right corner folded.
using GlyphArt = std::array<const char*, 9>;
constexpr GlyphArt kClosedArt = {
    "#########", "#.......#", "#...#...#", "#...#...#", "#.#####.#", "#...#...#", "#...#...#", "#.......#", "#########",
};
constexpr GlyphArt kOpenArt = {
    "#########", "#.......#", "#.......#", "#.......#", "#.#####.#", "#.......#", "#.......#", "#.......#", "#########",
};
constexpr GlyphArt kEntryArt = {
    "#####....", "#...##...", "#...#.#..", "#...####.", "#......#.", "#......#.", "#......#.", "#......#.", "########.",
};

BitmapPixels Glyph(const GlyphArt& art) {
  BitmapPixels glyph{9, 9, {}};
  for (const char* row : art) {
    for (int x = 0; x < 9; ++x) glyph.pixels.push_back(row[x] == '#' ? kInk : kPage);
  }
  return glyph;
}

// Writes the bytes to path; false, with a message, when that fails.
bool WriteFile(const char* path, const void* bytes, size_t size) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "quenzil-art: cannot create %s\n", path);
    return false;
  }
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "quenzil-art: cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: quenzil-art OUT.cpp OUT.png [--pictures DIR] [--scale N] [--icons DIR]\n";
  if (argc < 3) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::string picturesDir;
  std::string iconsDir;
  int scale = 3;
  for (int i = 3; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc || (option != "--pictures" && option != "--scale" && option != "--icons")) {
      std::fputs(usage, stderr);
      return 2;
    }
    if (option == "--pictures") {
      picturesDir = argv[i + 1];
    } else if (option == "--icons") {
      iconsDir = argv[i + 1];
    } else {
      char* end = nullptr;
      const long value = std::strtol(argv[i + 1], &end, 10);
      if (*end != '\0' || value < 1 || value > 16) {
        std::fprintf(stderr, "quenzil-art: --scale takes 1 to 16\n");
        return 2;
      }
      scale = static_cast<int>(value);
    }
  }

  std::string source =
      "// Generated by quenzil-art; do not edit.\n"
      "#include \"resources/art.h\"\n\n";
  std::vector<uint8_t> png;
  std::vector<uint8_t> keyboardPng;
  std::vector<uint8_t> logoPng;
  try {
    const Canvas icon = ProgramIcon();
    const Canvas keyboard = LetterKeyboard();
    const Canvas logo = AboutLogo();
    source += PictureSources("kToolbarBitmap", ToBitmap(ToolbarStrip()));
    source += "\n";
    source += ArraySource("kProgramIcon", EncodeBitmap(ToBitmap(icon)));
    source += "\n";
    source += PictureSources("kGlyphClosedBitmap", Glyph(kClosedArt));
    source += "\n";
    source += PictureSources("kGlyphOpenBitmap", Glyph(kOpenArt));
    source += "\n";
    source += PictureSources("kGlyphEntryBitmap", Glyph(kEntryArt));
    source += "\n";
    source += PictureSources("kLetterKeyboardBitmap", ToBitmap(keyboard));
    source += "\n";
    source += PictureSources("kAboutLogoBitmap", ToBitmap(logo));
    png = Png(icon);
    // Checked on every run, so that a stray colour fails the build.
    keyboardPng = TwoTonePng(keyboard, scale);
    logoPng = TwoTonePng(logo, scale);
  } catch (const std::logic_error& error) {
    std::fprintf(stderr, "quenzil-art: %s\n", error.what());
    return 1;
  }
  if (!WriteFile(argv[1], source.data(), source.size())) return 1;
  if (!WriteFile(argv[2], png.data(), png.size())) return 1;
  if (!picturesDir.empty()) {
    if (!WriteFile((picturesDir + "/letter-keyboard.png").c_str(), keyboardPng.data(), keyboardPng.size())) return 1;
    if (!WriteFile((picturesDir + "/about-logo.png").c_str(), logoPng.data(), logoPng.size())) return 1;
  }
  if (!iconsDir.empty()) {
    const std::string svg = IconSvg(IconFor(kIconSizes.back()));
    if (!WriteFile((iconsDir + "/quenzil.svg").c_str(), svg.data(), svg.size())) return 1;
    for (const int size : kIconSizes) {
      const std::vector<uint8_t> iconPng = RgbaPng(DrawIcon(IconFor(size), size));
      const std::string path = iconsDir + "/quenzil-" + std::to_string(size) + ".png";
      if (!WriteFile(path.c_str(), iconPng.data(), iconPng.size())) return 1;
    }
  }
  return 0;
}
