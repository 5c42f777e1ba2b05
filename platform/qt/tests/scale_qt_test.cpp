// The Qt backend on screens of more than one device pixel to the logical
// pixel. The surface cases give a surface its scale directly (1, 1.25, 1.5
// and 2); the window cases run at the device pixel ratio the whole process
// was started with (QT_SCALE_FACTOR, as a high-resolution desktop gives it)
// and read back what the user would see, in device pixels.
//
// Sections: surfaces at each scale; the reader's page; the letter keyboard;
// the button strip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "chooser/chooser.h"
#include "content/letters.h"
#include "dialogs/dialogs.h"
#include "pane/pane.h"
#include "platform/bitmap.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/surface_qt.h"
#include "platform/qt/window_qt.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/resources.h"
#include "reader/main_window.h"
#include "reader/settings.h"
#include "reader/state.h"
#include "resources/ids.h"
#include "search/search.h"

namespace {

FontDescription Face(std::u16string_view face, int32_t height) {
  FontDescription d;
  d.height = height;
  std::copy_n(face.begin(), std::min<size_t>(face.size(), kFaceNameLength - 1), d.faceName);
  return d;
}

int32_t Length(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

bool IsInk(QRgb p) { return qGray(p) < 160; }

// The smallest rectangle holding every pixel of the image that passes.
template <typename Test>
QRect BoxOf(const QImage& image, Test test) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// Of the 2 x 2 blocks of device pixels (from even coordinates) within area
// that hold any ink, the share whose four pixels are all the same: a plain
// image scaled up twice has nothing but such blocks.
double UniformInkBlocks(const QImage& image, const QRect& area) {
  int ink = 0;
  int uniform = 0;
  for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2) {
    for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
      const QRgb a = image.pixel(x, y);
      const QRgb b = image.pixel(x + 1, y);
      const QRgb c = image.pixel(x, y + 1);
      const QRgb d = image.pixel(x + 1, y + 1);
      if (qGray(a) == 255 && qGray(b) == 255 && qGray(c) == 255 && qGray(d) == 255) continue;
      ++ink;
      if (a == b && a == c && a == d) ++uniform;
    }
  }
  return ink == 0 ? 1.0 : static_cast<double>(uniform) / ink;
}

// The decoded picture of a bitmap resource of that kind as an image.
QImage ResourcePicture(uint16_t id, uint16_t kind) {
  const ResourceEntry* entry = FindResource(id, kind);
  BitmapPixels pixels;
  if (!entry || !DecodeBitmap({LoadResource(entry), SizeofResource(entry)}, &pixels)) return {};
  QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const Colour c = pixels.pixels[static_cast<size_t>(y * pixels.width + x)];
      image.setPixel(x, y,
                     qRgb(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16)));
    }
  }
  return image;
}

// The same image with every pixel made 2 x 2.
QImage Doubled(const QImage& image) {
  return image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// --- Surfaces at each scale ----------------------------------------------------------------

struct ScaleCase {
  const char* name;
  double scale;
};
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class QtScaledSurface : public testing::TestWithParam<ScaleCase> {
 protected:
  // A white surface of width by height logical pixels at the case's scale.
  SurfaceHandle Make(int32_t width, int32_t height) {
    SurfaceHandle s = CreateImageSurface(width, height);
    if (s) SetSurfaceScale(s, GetParam().scale, kWhite);
    surfaces_.push_back(s);
    return s;
  }
  void TearDown() override {
    for (SurfaceHandle s : surfaces_) DestroyImageSurface(s);
  }
  double Scale() const { return GetParam().scale; }

 private:
  std::vector<SurfaceHandle> surfaces_;
};

TEST_P(QtScaledSurface, HoldsTheDevicePixelsOfItsLogicalSize) {
  SurfaceHandle s = Make(101, 67);
  ASSERT_NE(s, nullptr);
  const QImage& image = SurfaceImage(s);
  EXPECT_EQ(image.width(), std::lround(101 * Scale()));
  EXPECT_EQ(image.height(), std::lround(67 * Scale()));
  EXPECT_EQ(image.devicePixelRatio(), Scale());
  EXPECT_EQ(SurfaceSize(s), QSize(101, 67));
  EXPECT_EQ(GetPixel(s, 100, 66), kWhite);
  EXPECT_EQ(GetPixel(s, 101, 0), kNoPixel);
  EXPECT_EQ(GetPixel(s, 0, 67), kNoPixel);

  // A resize keeps what was drawn where it was and fills only the new area.
  FillRect(s, {0, 0, 101, 67}, GetStockBrush(kBlackBrush));
  ResizeWindowSurface(s, 120, 70, kRed);
  EXPECT_EQ(SurfaceImage(s).width(), std::lround(120 * Scale()));
  EXPECT_EQ(GetPixel(s, 100, 66), kBlack);
  EXPECT_EQ(GetPixel(s, 101, 0), kRed);
  EXPECT_EQ(GetPixel(s, 0, 67), kRed);
}

// Text is measured in logical pixels whatever the scale: a page breaks into
// the same lines at every scale.
TEST_P(QtScaledSurface, MeasuresTextAsAtScaleOne) {
  SurfaceHandle plain = CreateImageSurface(10, 10);
  SurfaceHandle s = Make(10, 10);
  ASSERT_TRUE(plain && s);
  const std::u16string_view text = u"The page breaks \u05D0\u05D1\u05D2 into lines";
  for (const int32_t height : {-9, -13, -16, -27, 19}) {
    SCOPED_TRACE(height);
    FontHandle font = CreateFont(Face(u"DejaVu Sans", height));
    ASSERT_NE(font, nullptr);
    const FontHandle before = SelectFont(plain, font);
    const FontHandle beforeScaled = SelectFont(s, font);
    const TextMetrics a = GetTextMetrics(plain);
    const TextMetrics b = GetTextMetrics(s);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.averageCharWidth, b.averageCharWidth);
    EXPECT_EQ(MeasureText(plain, text.data(), Length(text)).width, MeasureText(s, text.data(), Length(text)).width);
    for (const int32_t extent : {0, 40, 97, 150}) {
      EXPECT_EQ(FitText(plain, text.data(), Length(text), extent), FitText(s, text.data(), Length(text), extent));
    }
    SelectFont(plain, before);
    SelectFont(s, beforeScaled);
    DeleteFont(font);
  }
  DestroyImageSurface(plain);
}

// Rectangles of every small width side by side, in two colours by turns,
// across and down: together they cover their whole span on the device with
// no pixel left out, each as wide as its logical width at the scale within a
// pixel, and none swallowed by its neighbour.
TEST_P(QtScaledSurface, AdjacentRectanglesTileTheDevice) {
  const std::vector<int32_t> widths = {1, 2, 3, 1, 1, 4, 5, 1, 3, 2, 7, 1, 1, 1, 6, 2};
  int32_t span = 1;  // the run starts one logical pixel in
  for (int32_t w : widths) span += w;
  SurfaceHandle s = Make(span + 1, span + 1);
  ASSERT_NE(s, nullptr);
  BrushHandle brushes[] = {CreateSolidBrush(kRed), CreateSolidBrush(kBlue)};
  for (const bool across : {true, false}) {
    SCOPED_TRACE(across ? "across" : "down");
    FillRect(s, {0, 0, span + 1, span + 1}, GetStockBrush(kWhiteBrush));
    int32_t at = 1;
    for (size_t i = 0; i < widths.size(); ++i) {
      const Rect r = across ? Rect{at, 3, at + widths[i], 5} : Rect{3, at, 5, at + widths[i]};
      FillRect(s, r, brushes[i % 2]);
      at += widths[i];
    }
    // One line of device pixels through the middle of the band.
    const QImage& image = SurfaceImage(s);
    const int middle = static_cast<int>(std::floor(4 * Scale()));
    std::vector<QRgb> line;
    const int length = across ? image.width() : image.height();
    for (int d = 0; d < length; ++d) line.push_back(across ? image.pixel(d, middle) : image.pixel(middle, d));
    std::vector<std::pair<QRgb, int>> runs;
    for (const QRgb p : line) {
      if (!runs.empty() && runs.back().first == p) {
        ++runs.back().second;
      } else {
        runs.push_back({p, 1});
      }
    }
    // White, then one run per rectangle, then white.
    ASSERT_EQ(runs.size(), widths.size() + 2);
    EXPECT_EQ(runs.front().first, qRgb(255, 255, 255));
    EXPECT_EQ(runs.back().first, qRgb(255, 255, 255));
    EXPECT_NEAR(runs.front().second, Scale(), 0.5);
    for (size_t i = 0; i < widths.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(runs[i + 1].first, i % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
      EXPECT_LE(std::abs(runs[i + 1].second - widths[i] * Scale()), 1.0);
    }
  }
  for (BrushHandle b : brushes) DeleteBrush(b);
}

// A bitmap covers the device pixels of the logical rectangle it is copied
// to, and a glyph of text lands where it lands at scale 1, scaled.
TEST_P(QtScaledSurface, BitmapsAndTextLandWhereTheLogicalCoordinatesSay) {
  SurfaceHandle s = Make(80, 40);
  ASSERT_NE(s, nullptr);
  // Two columns of red, then three of blue.
  std::vector<Colour> pixels;
  for (int i = 0; i < 5 * 3; ++i) pixels.push_back(i % 5 < 2 ? kRed : kBlue);
  BitmapHandle bitmap = CreateBitmap(5, 3, pixels.data());
  ASSERT_NE(bitmap, nullptr);
  CopyBitmap(s, 7, 9, 5, 3, bitmap, 0, 0);
  const QImage& image = SurfaceImage(s);
  const QRect box = BoxOf(image, [](QRgb p) { return p != qRgb(255, 255, 255); });
  EXPECT_NEAR(box.left(), 7 * Scale(), 0.5);
  EXPECT_NEAR(box.top(), 9 * Scale(), 0.5);
  EXPECT_NEAR(box.right() + 1, 12 * Scale(), 0.5);
  EXPECT_NEAR(box.bottom() + 1, 12 * Scale(), 0.5);
  const int middle = static_cast<int>(10.5 * Scale());
  const QRgb red = image.pixel(static_cast<int>(8 * Scale()), middle);
  const QRgb blue = image.pixel(static_cast<int>(10.5 * Scale()), middle);
  EXPECT_GT(qRed(red), qBlue(red)) << "the red columns show on the left";
  EXPECT_GT(qBlue(blue), qRed(blue)) << "and the blue ones on the right";
  // Copied partly off the surface's left edge: only what lies on it shows.
  CopyBitmap(s, -2, 20, 5, 3, bitmap, 0, 0);
  const Colour shownLeft = GetPixel(s, 1, 21);
  EXPECT_GT(shownLeft >> 16, shownLeft & 0xFF) << "blue, from the bitmap's blue columns";
  EXPECT_EQ(GetPixel(s, 3, 21), kWhite);
  DeleteBitmap(bitmap);

  SurfaceHandle plain = CreateImageSurface(80, 40);
  FontHandle font = CreateFont(Face(u"DejaVu Sans", -14));
  ASSERT_TRUE(plain && font);
  const FontHandle before = SelectFont(plain, font);
  const FontHandle beforeScaled = SelectFont(s, font);
  const std::u16string_view word = u"Hi\u05D0";
  FillRect(s, {0, 0, 80, 40}, GetStockBrush(kWhiteBrush));
  DrawTextFilled(plain, 30, 10, {0, 0, 80, 40}, word.data(), Length(word));
  DrawTextFilled(s, 30, 10, {0, 0, 80, 40}, word.data(), Length(word));
  const QRect at1 = BoxOf(SurfaceImage(plain), IsInk);
  const QRect atScale = BoxOf(SurfaceImage(s), IsInk);
  ASSERT_FALSE(at1.isEmpty());
  const double slack = Scale() + 1;  // hinting at the two sizes may move an edge by a pixel of each
  EXPECT_NEAR(atScale.left(), at1.left() * Scale(), slack);
  EXPECT_NEAR(atScale.top(), at1.top() * Scale(), slack);
  EXPECT_NEAR(atScale.right() + 1, (at1.right() + 1) * Scale(), slack);
  EXPECT_NEAR(atScale.bottom() + 1, (at1.bottom() + 1) * Scale(), slack);
  SelectFont(plain, before);
  SelectFont(s, beforeScaled);
  DeleteFont(font);
  DestroyImageSurface(plain);
}

// At scale 2 glyphs are rasterised at the device size, not drawn at the
// logical size and doubled; and a bitmap loaded from a picture drawn at
// twice the size shows that picture.
TEST(QtScaledSurfaceAtTwo, TextIsRasterisedAtTheDeviceSizeAndPicturesAtTwiceTheSize) {
  SurfaceHandle s = CreateImageSurface(200, 40);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(SetSurfaceScale(s, 2, kWhite));
  FontHandle font = CreateFont(Face(u"DejaVu Sans", -15));
  const FontHandle before = SelectFont(s, font);
  const std::u16string_view text = u"Crisp words \u05D0\u05D1\u05D2\u05D3 at twice";
  DrawTextFilled(s, 4, 4, {0, 0, 200, 40}, text.data(), Length(text));
  EXPECT_LT(UniformInkBlocks(SurfaceImage(s), QRect(0, 0, 400, 80)), 0.6);
  SelectFont(s, before);
  DeleteFont(font);
  DestroyImageSurface(s);

  const QImage plain = ResourcePicture(kBitmapLetterKeyboard, kResourceBitmap);
  const QImage twice = ResourcePicture(kBitmapLetterKeyboard, kResourceBitmapTwice);
  ASSERT_EQ(twice.size(), plain.size() * 2);
  EXPECT_NE(twice, Doubled(plain)) << "the twice-size picture is drawn, not doubled";
  BitmapHandle keyboard = LoadBitmap(kBitmapLetterKeyboard);
  ASSERT_NE(keyboard, nullptr);
  SurfaceHandle board = CreateImageSurface(plain.width() + 10, plain.height() + 10);
  ASSERT_TRUE(SetSurfaceScale(board, 2, kWhite));
  CopyBitmap(board, 5, 5, plain.width(), plain.height(), keyboard, 0, 0);
  EXPECT_EQ(SurfaceImage(board).copy(10, 10, twice.width(), twice.height()).convertToFormat(QImage::Format_RGB32),
            twice);
  DestroyImageSurface(board);
  DeleteBitmap(keyboard);
}

INSTANTIATE_TEST_SUITE_P(Scales, QtScaledSurface,
                         testing::Values(ScaleCase{"one", 1}, ScaleCase{"five_quarters", 1.25},
                                         ScaleCase{"three_halves", 1.5}, ScaleCase{"two", 2}),
                         [](const testing::TestParamInfo<ScaleCase>& c) { return std::string(c.param.name); });

// --- The reader's page -----------------------------------------------------------------

// Of the device rows or columns of the image within area that hold ink, the
// share that repeat the one before them pixel for pixel: what a picture
// scaled up from fewer pixels is made of (every other line at 2, every third
// at 1.5).
double RepeatedLines(const QImage& image, const QRect& area, bool columns) {
  const int first = columns ? area.left() : area.top();
  const int last = columns ? area.right() : area.bottom();
  int inked = 0;
  int repeated = 0;
  for (int line = first + 1; line <= last; ++line) {
    bool ink = false;
    bool same = true;
    const int from = columns ? area.top() : area.left();
    const int to = columns ? area.bottom() : area.right();
    for (int along = from; along <= to; ++along) {
      const QRgb p = columns ? image.pixel(line, along) : image.pixel(along, line);
      const QRgb before = columns ? image.pixel(line - 1, along) : image.pixel(along, line - 1);
      ink = ink || IsInk(p);
      same = same && p == before;
    }
    if (!ink) continue;
    ++inked;
    if (same) ++repeated;
  }
  return inked == 0 ? 1.0 : static_cast<double>(repeated) / inked;
}

// The window cases run at the device pixel ratio of the process.
class QtScreenRatio : public testing::Test {
 protected:
  static double Ratio() { return qApp->devicePixelRatio(); }
};

// The reader's page as the screen shows it, read back in device pixels: the
// text is drawn at the device resolution, so no device row or column of it
// merely repeats its neighbour, and at 2 most 2 x 2 blocks of ink are not
// one colour.
// Runs the reader, with settings of its own in a temporary folder, and
// calls shown once its window is up; the window is closed afterwards.
void RunReader(const std::function<void(WindowHandle)>& shown) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const std::optional<std::string> runtime =
      std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR")) : std::nullopt;
  setenv("XDG_RUNTIME_DIR", root.path().toStdString().c_str(), 1);
  SetRegistryPath(root.filePath("registry.reg").toStdString());
  {
    // A face chosen before, so that the start opens no font dialog.
    RegistryKey key = CreateRegistryKey(kProgramKey);
    const std::vector<uint8_t> face = {'S', 0, 'a', 0, 'n', 0, 's', 0, 0, 0};
    EXPECT_TRUE(SetRegistryValue(key, u"FontName", kRegistryString, face));
    const std::vector<uint8_t> size = {16, 0, 0, 0};
    EXPECT_TRUE(SetRegistryValue(key, u"FontSize", kRegistryNumber, size));
    EXPECT_TRUE(CloseRegistryKey(key));
  }
  const WindowHandle main = StartReader(nullptr, kShowNormal);
  EXPECT_NE(main, nullptr);
  if (main) {
    QTimer::singleShot(0, [&] {
      shown(main);
      SendNotice(main, kNoticeClose, 0, 0);
    });
    RunMessageLoop();
  }
  SetRegistryPath("");
  if (runtime) {
    setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

TEST_F(QtScreenRatio, TheReadersPageShowsTextDrawnAtTheDeviceResolution) {
  QImage shown;
  QSize logical;
  QRect page;
  RunReader([&](WindowHandle main) {
    QWidget* widget = LiveWindow(main)->widget;
    logical = widget->size();
    if (Reader.TopPane)
      page = QRect(Reader.TopPane->x, Reader.TopPane->y, Reader.TopPane->width, Reader.TopPane->height);
    shown = widget->grab().toImage();
  });
  ASSERT_FALSE(page.isEmpty());
  EXPECT_EQ(shown.width(), std::lround(logical.width() * Ratio()));
  EXPECT_EQ(shown.height(), std::lround(logical.height() * Ratio()));
  // The page's text, in device pixels, a little in from its edges.
  const QRect text(static_cast<int>(page.left() * Ratio()) + 4, static_cast<int>(page.top() * Ratio()) + 4,
                   static_cast<int>(page.width() * Ratio()) - 40, static_cast<int>(page.height() * Ratio()) - 8);
  ASSERT_GT(RepeatedLines(shown, text, true) + RepeatedLines(shown, text, false), 0) << "the page shows no text";
  EXPECT_LT(RepeatedLines(shown, text, true), 0.1) << "device columns repeat";
  // Rows of a straight stroke repeat in any text; a picture scaled up from
  // fewer pixels repeats a third of them or more.
  EXPECT_LT(RepeatedLines(shown, text, false), 0.3) << "device rows repeat";
  if (Ratio() == 2) {
    EXPECT_LT(UniformInkBlocks(shown, text), 0.6);
  }
}

// --- The chooser's glyphs --------------------------------------------------------------

// Where the image holds the picture pixel for pixel (its top left); none
// when it does not.
std::optional<QPoint> Find(const QImage& image, const QImage& picture) {
  const QImage in = image.convertToFormat(QImage::Format_RGB32);
  const QImage wanted = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y + wanted.height() <= in.height(); ++y) {
    for (int x = 0; x + wanted.width() <= in.width(); ++x) {
      bool same = true;
      for (int py = 0; same && py < wanted.height(); ++py) {
        for (int px = 0; same && px < wanted.width(); ++px) same = in.pixel(x + px, y + py) == wanted.pixel(px, py);
      }
      if (same) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// Where the image shows a heading's glyph, a square frame as wide as nine
// logical pixels (its top left); none when it shows none.
std::optional<QPoint> FindFrame(const QImage& image, double ratio) {
  const int side = static_cast<int>(std::lround(9 * ratio));
  const int inside = 2 * static_cast<int>(std::ceil(ratio));
  auto dark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 170;
  };
  auto run = [&](int x, int y, int dx, int dy) {
    int n = 0;
    while (dark(x + n * dx, y + n * dy)) ++n;
    return n;
  };
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!dark(x, y) || dark(x - 1, y) || dark(x, y - 1)) continue;
      const int across = run(x, y, 1, 0);
      const int down = run(x, y, 0, 1);
      if (std::abs(across - side) > 1 || std::abs(down - side) > 1) continue;
      if (run(x + across - 1, y, 0, 1) < down - 1 || run(x, y + down - 1, 1, 0) < across - 1) continue;
      if (!dark(x + inside, y + inside)) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// The chooser at the process's ratio: a heading's glyph shows (at 2 the
// closed heading's picture drawn at twice the size, pixel for pixel), and a
// tap at the logical point where it shows opens or closes that heading.
TEST_F(QtScreenRatio, AChooserGlyphShowsAndATapOnItTogglesItsHeading) {
  const QImage picture = ResourcePicture(kBitmapGlyphClosed, kResourceBitmapTwice);
  const QSize glyph = QSize(9, 9) * Ratio();
  std::optional<QPoint> found;
  int before = -1;
  int after = -1;
  RunReader([&](WindowHandle main) {
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* frame = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!frame || !frame->isVisible() || !::Chooser.view) return;
      poll.stop();
      QWidget* client = nullptr;
      for (QWidget* w : frame->findChildren<QWidget*>()) {
        const PlatformWindow* record = WindowOfWidget(w);
        if (record && record->surface && record->surface == ::Chooser.surface) client = w;
      }
      if (client) {
        const QImage shown = client->grab().toImage();
        found = Ratio() == 2 ? Find(shown, picture) : FindFrame(shown, Ratio());
        before = ::Chooser.view->shownCount;
        if (found) {
          const QPointF at = (QPointF(*found) + QPointF(glyph.width(), glyph.height()) / 2) / Ratio();
          QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
          QCoreApplication::sendEvent(client, &press);
        }
        after = ::Chooser.view->shownCount;
      }
      frame->reject();
    });
    poll.start();
    SendNotice(main, kNoticeCommand, kCommandIndex, 0);
  });
  ASSERT_TRUE(found.has_value()) << "no heading's glyph shows";
  EXPECT_NE(after, before) << "the heading tapped did not open or close";
}

// The About box's link, an owner-drawn button with a kept surface of its
// own: at the process's ratio it shows the button's device pixels, and at 2
// its text is drawn at the device resolution, not doubled.
TEST_F(QtScreenRatio, TheAboutLinkIsDrawnAtTheDeviceResolution) {
  QImage shown;
  QSize logical;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* frame = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!frame || !frame->isVisible()) return;
    poll.stop();
    for (QWidget* widget : frame->findChildren<QWidget*>()) {
      if (widget->cursor().shape() != Qt::PointingHandCursor) continue;
      logical = widget->size();
      shown = widget->grab().toImage();
    }
    frame->reject();
  });
  poll.start();
  AboutBox(nullptr, 0);
  poll.stop();
  ASSERT_FALSE(shown.isNull()) << "no link";
  EXPECT_EQ(shown.width(), std::lround(logical.width() * Ratio()));
  EXPECT_EQ(shown.height(), std::lround(logical.height() * Ratio()));
  ASSERT_FALSE(BoxOf(shown, IsInk).isEmpty()) << "the link shows no text";
  if (Ratio() == 2) {
    EXPECT_LT(UniformInkBlocks(shown, shown.rect()), 0.6);
  }
}

// --- The letter keyboard ---------------------------------------------------------------

// The search dialog's keyboard at the process's ratio: the picture sits at
// the keyboard's place at its logical size, its grid lines fall where the
// keys' logical edges are, at 2 it is the picture drawn at twice the size,
// and a tap at the middle of a key types that key's letter.
TEST_F(QtScreenRatio, TheLetterKeyboardTypesTheKeyTappedWhereItShows) {
  struct Key {
    int row;
    int column;
    char byte;  // of the keyboard order; ' ' for the space bar
  };
  const Key keys[] = {{0, 8, 'a'}, {0, 0, 'i'}, {1, 8, 'j'}, {1, 7, 'l'}, {1, 0, 'r'},
                      {2, 4, 'v'}, {2, 0, '{'}, {3, 4, ' '}, {3, 2, ' '}};
  const DialogBaseUnits units = GetDialogBaseUnits();
  std::vector<std::string> failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  bool looked = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* frame = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!frame || !frame->isVisible()) return;
    poll.stop();
    looked = true;
    QLabel* picture = nullptr;
    for (QLabel* label : frame->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) picture = label;
    }
    if (!picture) {
      check(false, "no picture");
      frame->reject();
      return;
    }
    QWidget* client = picture->parentWidget();
    const WindowHandle dialog = WindowOfWidget(client);
    const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
    const QPoint corner(7 * units.width / 4, 71 * units.height / 8);
    check(picture->geometry() == QRect(corner, QSize(154, 95)), "the picture's place");

    const QImage shown = picture->grab().toImage();
    check(shown.width() == std::lround(154 * Ratio()), "the picture's device width");
    const int rowMiddle = static_cast<int>(12 * Ratio());
    for (int k = 0; k <= 9; ++k) {
      const int at = static_cast<int>(std::lround(17 * k * Ratio()));
      int darkest = 255;
      for (int x = std::max(0, at - 1); x <= std::min(shown.width() - 1, at + 1); ++x) {
        darkest = std::min(darkest, qGray(shown.pixel(x, rowMiddle)));
      }
      check(darkest < 100, "grid line " + std::to_string(k) + " at device column " + std::to_string(at));
    }
    if (Ratio() == 2) {
      QImage twice = ResourcePicture(kBitmapLetterKeyboard, kResourceBitmapTwice);
      check(shown.convertToFormat(QImage::Format_RGB32) == twice, "the twice-size picture shows");
    }

    for (const Key& key : keys) {
      SetWindowText(edit, u"");
      const int y = key.row < 3 ? key.row * 25 + 12 : 85;
      const QPointF at = QPointF(corner) + QPointF(key.column * 17 + 8, y);
      QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(client, &press);
      const char16_t expected = key.byte == ' ' ? u' ' : static_cast<char16_t>(CurrentLetterBase() + (key.byte - 'a'));
      check(GetWindowText(edit) == std::u16string(1, expected),
            "row " + std::to_string(key.row) + " column " + std::to_string(key.column));
    }
    frame->reject();
  });
  poll.start();
  SearchDialog(nullptr, 0);
  poll.stop();
  EXPECT_TRUE(looked);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

// --- The button strip ------------------------------------------------------------------

intptr_t Quiet(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  return DefaultProcedure(window, notice, wParam, lParam);
}

// Each button's icon holds its plain picture and the picture drawn at twice
// the size, and shows the one that fits the screen.
TEST(QtBarIcons, ButtonsShowThePictureOfTheScreensSize) {
  RegisterWindowClass({u"QtScaleBar", Quiet, 0, kWhiteBrush, true});
  const WindowHandle window = CreateWindow(u"QtScaleBar", u"Bar", 0, {10, 10, 310, 210}, nullptr, 0);
  ASSERT_NE(window, nullptr);
  BarHandle bar = CreateCommandBar(window, kCommandBarMain);
  const ToolButton buttons[] = {{0, kCommandPreviousArticle, u"Previous"}, {4, kCommandSearch, u"Search"}};
  AddBarBitmap(bar, kBitmapToolButtons, 6, 16, 16);
  AddBarButtons(bar, buttons);
  QList<QToolButton*> tools;
  for (QToolButton* button : LiveWindow(window)->widget->findChildren<QToolButton*>()) {
    if (!button->menu()) tools.append(button);
  }
  ASSERT_EQ(tools.size(), 2);

  auto decoded = [](uint16_t kind) {
    const ResourceEntry* entry = FindResource(kBitmapToolButtons, kind);
    BitmapPixels pixels;
    if (entry) DecodeBitmap({LoadResource(entry), SizeofResource(entry)}, &pixels);
    return BitmapImage(pixels);
  };
  const QImage plain = decoded(kResourceBitmap);
  const QImage twice = decoded(kResourceBitmapTwice);
  ASSERT_EQ(twice.size(), plain.size() * 2);
  EXPECT_NE(twice.convertToFormat(QImage::Format_ARGB32), Doubled(plain).convertToFormat(QImage::Format_ARGB32));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const int image = buttons[i].image;
    const QImage atOne = tools[i]->icon().pixmap(QSize(16, 16), 1.0).toImage();
    const QImage atTwo = tools[i]->icon().pixmap(QSize(16, 16), 2.0).toImage();
    EXPECT_EQ(atOne.convertToFormat(QImage::Format_ARGB32), plain.copy(16 * image, 0, 16, 16));
    ASSERT_EQ(atTwo.size(), QSize(32, 32));
    EXPECT_EQ(atTwo.convertToFormat(QImage::Format_ARGB32), twice.copy(32 * image, 0, 32, 32));
  }
  DestroyWindow(window);
}

}  // namespace

// The tests run inside one offscreen Qt application; --screen-ratio=R starts
// it at the device pixel ratio R, as a desktop scaled to R gives it.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::string_view option = "--screen-ratio=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, option.size()) == option) qputenv("QT_SCALE_FACTOR", QByteArray(argv[i] + option.size()));
  }
  StartQtApplication(&argc, argv, true);
  return RUN_ALL_TESTS();
}
