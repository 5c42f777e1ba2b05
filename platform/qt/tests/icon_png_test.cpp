// The PNG icon written for the desktop entry shows exactly the icon built
// into the program: the same size and colours, transparent where the
// program's icon has the key colour and opaque everywhere else.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdio>
#include <span>

#include "platform/bitmap.h"
#include "resources/art.h"

namespace {

constexpr Colour kKeyColour = 0xFF00FF;

TEST(ProgramIconPng, ShowsTheBuiltInIcon) {
  BitmapPixels icon;
  ASSERT_TRUE(DecodeBitmap(std::span<const uint8_t>(kProgramIcon, kProgramIconSize), &icon));
  const QImage png(QString::fromUtf8(QUENZIL_ICON_PNG));
  ASSERT_FALSE(png.isNull()) << "cannot load " << QUENZIL_ICON_PNG;
  ASSERT_EQ(png.width(), 64);
  ASSERT_EQ(png.height(), 64);
  ASSERT_EQ(icon.width, png.width());
  ASSERT_EQ(icon.height, png.height());

  int wrong = 0;
  char first[96] = "";
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const QRgb shown = png.pixel(x, y);
      const Colour built = icon.pixels[static_cast<size_t>(y * icon.width + x)];
      const bool key = built == kKeyColour;
      const auto colour = static_cast<Colour>(qRed(shown) | qGreen(shown) << 8 | qBlue(shown) << 16);
      if (qAlpha(shown) == (key ? 0 : 255) && (key || colour == built)) continue;
      if (wrong++ == 0)
        std::snprintf(first, sizeof first, "(%d, %d): alpha %d, colour %06X for %06X", x, y, qAlpha(shown), colour,
                      built);
    }
  EXPECT_EQ(wrong, 0) << "first at " << first;
}

}  // namespace
