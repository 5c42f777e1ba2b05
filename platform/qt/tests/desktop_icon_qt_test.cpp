// The desktop icon the build writes for the icon theme. Each PNG is exactly
// its size, the page on a transparent ground; at the small sizes a panel or
// a menu shows, the icon still reads as the program's mark, a page with the
// blue letter and the red rule standing out, and not as a grey tile. The
// scalable SVG is well-formed XML and draws, at 256 pixels, what the
// 256-pixel PNG shows.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

QString IconPath(const QString& name) { return QString::fromUtf8(QUENZIL_ICONS_DIR) + u'/' + name; }

QImage IconPng(int size) {
  return QImage(IconPath(QStringLiteral("quenzil-%1.png").arg(size))).convertToFormat(QImage::Format_ARGB32);
}

bool IsBlue(QRgb p) { return qAlpha(p) >= 200 && qBlue(p) >= 170 && qRed(p) <= 110 && qGreen(p) <= 110; }
bool IsRed(QRgb p) { return qAlpha(p) >= 200 && qRed(p) >= 170 && qGreen(p) <= 90 && qBlue(p) <= 90; }

class DesktopIconPng : public ::testing::TestWithParam<int> {};

TEST_P(DesktopIconPng, IsItsSizeWithThePageOnATransparentGround) {
  const int size = GetParam();
  const QImage icon = IconPng(size);
  ASSERT_FALSE(icon.isNull()) << "cannot load the " << size << " pixel icon";
  EXPECT_EQ(icon.width(), size);
  EXPECT_EQ(icon.height(), size);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the corner above the fold is not transparent";
  EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << "the page is not opaque";
}

// Counted in pixels that a viewer sees as plainly blue or plainly red: a
// blurred letter or a rule thinner than a pixel mixes with the white page
// into pale tints that are neither.
TEST_P(DesktopIconPng, ShowsTheLetterAndTheRule) {
  const int size = GetParam();
  const QImage icon = IconPng(size);
  ASSERT_FALSE(icon.isNull());
  int blue = 0;
  int longestRed = 0;
  for (int y = 0; y < icon.height(); ++y) {
    int red = 0;
    for (int x = 0; x < icon.width(); ++x) {
      blue += IsBlue(icon.pixel(x, y)) ? 1 : 0;
      red += IsRed(icon.pixel(x, y)) ? 1 : 0;
    }
    longestRed = std::max(longestRed, red);
  }
  // Up to 24 pixels the bold design's letter fills a sixteenth of the icon
  // or more; above that the page has room for lines of text beside it.
  const int share = size <= 24 ? 16 : 64;
  EXPECT_GE(blue, size * size / share) << "the letter is no longer plainly blue at " << size << " pixels";
  EXPECT_GE(longestRed, size / 2) << "the rule is no longer plainly red at " << size << " pixels";
}

INSTANTIATE_TEST_SUITE_P(EverySize, DesktopIconPng, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256),
                         [](const ::testing::TestParamInfo<int>& param) { return std::to_string(param.param); });

// The SVG's shapes drawn with Qt's painter: each path "M x,y x,y ... Z" in
// the viewBox's units, filled even-odd in its colour and opacity. False when
// the document is not XML or not such an SVG.
bool DrawSvg(const QString& path, int size, QImage* image, QString* why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *why = QStringLiteral("cannot open ") + path;
    return false;
  }
  QXmlStreamReader xml(&file);
  *image = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
  image->fill(Qt::transparent);
  QPainter painter(image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  bool root = false;
  while (xml.readNextStartElement()) {
    const QXmlStreamAttributes a = xml.attributes();
    if (!root) {
      if (xml.name() != u"svg" || xml.namespaceUri() != u"http://www.w3.org/2000/svg") {
        *why = QStringLiteral("the root is not an SVG element");
        return false;
      }
      const QStringList box = a.value(QStringLiteral("viewBox")).toString().split(u' ');
      if (box.size() != 4 || box[2].toDouble() <= 0) {
        *why = QStringLiteral("no viewBox");
        return false;
      }
      painter.scale(size / box[2].toDouble(), size / box[3].toDouble());
      root = true;
      continue;
    }
    if (xml.name() != u"path") {
      *why = QStringLiteral("an element other than path: ") + xml.name().toString();
      return false;
    }
    QColor colour(a.value(QStringLiteral("fill")).toString());
    if (a.hasAttribute(QStringLiteral("fill-opacity")))
      colour.setAlphaF(a.value(QStringLiteral("fill-opacity")).toFloat());
    QStringList words = a.value(QStringLiteral("d")).toString().split(u' ', Qt::SkipEmptyParts);
    if (!colour.isValid() || words.size() < 4 || words.front() != u"M" || words.back() != u"Z") {
      *why = QStringLiteral("a path that is not a filled polygon");
      return false;
    }
    QPainterPath shape;
    shape.setFillRule(Qt::OddEvenFill);
    for (qsizetype i = 1; i + 1 < words.size(); ++i) {
      const QStringList xy = words[i].split(u',');
      const QPointF point(xy.value(0).toDouble(), xy.value(1).toDouble());
      if (i == 1) {
        shape.moveTo(point);
      } else {
        shape.lineTo(point);
      }
    }
    shape.closeSubpath();
    painter.fillPath(shape, colour);
    xml.skipCurrentElement();
  }
  if (xml.hasError()) {
    *why = QStringLiteral("not well-formed XML: ") + xml.errorString();
    return false;
  }
  return root;
}

TEST(DesktopIconSvg, DrawsWhatTheLargestPngShows) {
  constexpr int kSize = 256;
  QImage drawn;
  QString why;
  ASSERT_TRUE(DrawSvg(IconPath(QStringLiteral("quenzil.svg")), kSize, &drawn, &why)) << why.toStdString();
  const QImage png = IconPng(kSize).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(png.size(), drawn.size());
  // Edges are smoothed differently, so pixels along them may differ a
  // little; a shape missing, moved or in another colour differs a lot.
  long total = 0;
  int far = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const QRgb a = png.pixel(x, y);
      const QRgb b = drawn.pixel(x, y);
      const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
      total += difference;
      far += difference > 64 ? 1 : 0;
    }
  EXPECT_LT(static_cast<double>(total) / (kSize * kSize), 2.0);
  EXPECT_LT(far, kSize * kSize / 200) << "pixels far from the PNG's";
}

}  // namespace
