// The dialogs under the desktop's light and dark palettes, offscreen: each
// dialog is opened by the program's own code, rendered with grab(), and every
// text in it is read back from the pixels against the background it sits on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

#include "chooser/chooser.h"
#include "dialogs/dialogs.h"
#include "pane/pane.h"
#include "platform/qt/window_qt.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/resources.h"
#include "reader/main_window.h"
#include "reader/panes.h"
#include "reader/settings.h"
#include "reader/state.h"
#include "search/search.h"

namespace {

// A desktop palette: light (the application's own) or dark, with light text
// on dark windows and fields.
QPalette DesktopPalette(bool dark) {
  if (!dark) return QApplication::style()->standardPalette();
  QPalette palette;
  const QColor light(0xE8, 0xE8, 0xE8);
  for (const auto& [role, colour] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
           {QPalette::Window, QColor(0x30, 0x30, 0x30)},
           {QPalette::WindowText, light},
           {QPalette::Base, QColor(0x1E, 0x1E, 0x1E)},
           {QPalette::AlternateBase, QColor(0x28, 0x28, 0x28)},
           {QPalette::Text, light},
           {QPalette::Button, QColor(0x3A, 0x3A, 0x3A)},
           {QPalette::ButtonText, light},
           {QPalette::Light, QColor(0x50, 0x50, 0x50)},
           {QPalette::Midlight, QColor(0x44, 0x44, 0x44)},
           {QPalette::Mid, QColor(0x28, 0x28, 0x28)},
           {QPalette::Dark, QColor(0x18, 0x18, 0x18)},
           {QPalette::Shadow, QColor(0x00, 0x00, 0x00)},
           {QPalette::Highlight, QColor(0x2A, 0x82, 0xDA)},
           {QPalette::HighlightedText, QColor(Qt::white)},
       }) {
    palette.setColor(role, colour);
  }
  return palette;
}

// Relative luminance of a colour, 0 (black) to 1 (white).
double Luminance(QRgb rgb) {
  auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double ContrastRatio(QRgb a, QRgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a region of the rendered dialog shows: the colour most of it has (the
// background the text sits on) and the strongest contrast of any pixel
// against it (the core of the text's strokes).
struct Reading {
  QRgb background = 0;
  double contrast = 0;
};

Reading Read(const QImage& image, const QRect& region) {
  std::map<QRgb, int> counts;
  const QRect inside = region.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  Reading reading;
  if (counts.empty()) return reading;
  reading.background =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  for (const auto& [colour, count] : counts) {
    reading.contrast = std::max(reading.contrast, ContrastRatio(colour, reading.background));
  }
  return reading;
}

// A text shown in the dialog and where it stands in the frame.
struct ShownText {
  std::string text;
  QRect region;
};

// Where the text of each control that shows one stands: a label's whole
// area, a radio button's or push button's text beside its mark or inside its
// bevel, a list's items, and the client area the dialog draws itself.
std::vector<ShownText> TextsOf(QDialog* frame, PlatformWindow* client) {
  std::vector<ShownText> texts;
  auto place = [frame](QWidget* widget, QRect r) { return QRect(widget->mapTo(frame, r.topLeft()), r.size()); };
  texts.push_back({"client area", place(client->widget, client->widget->rect())});
  for (QWidget* widget : frame->findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
      texts.push_back({label->text().toStdString(), place(label, label->rect())});
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty()) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
      const QRect r = button->style()->subElementRect(
          radio ? QStyle::SE_RadioButtonContents : QStyle::SE_PushButtonContents, &option, button);
      texts.push_back({button->text().toStdString(), place(button, r)});
    } else if (auto* list = qobject_cast<QListWidget*>(widget); list && list->count() > 0) {
      texts.push_back({"list", place(list->viewport(), list->viewport()->rect())});
    }
  }
  return texts;
}

struct DialogCase {
  const char* name;
  std::function<void()> open;         // runs the dialog until it is cancelled
  std::vector<std::string> mustShow;  // texts that must be among those read
};

struct PaletteCase {
  const char* name;
  bool dark;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const PaletteCase& c, std::ostream* out) { *out << c.name; }

class QtDialogPalette : public testing::TestWithParam<std::tuple<DialogCase, PaletteCase>> {
 protected:
  void SetUp() override { saved_ = QApplication::palette(); }
  void TearDown() override { QApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

FontSpec TestFonts() {
  FontSpec fonts{};
  fonts.FontSize = 16;
  fonts.FontAsciiBase = 0x5D0;
  return fonts;
}

const DialogCase kDialogs[] = {
    {"Search", [] { SearchDialog(nullptr, 0); }, {"Search"}},
    {"ChooseFont",
     [] {
       FontSpec fonts = TestFonts();
       FontDialog(nullptr, &fonts);
     },
     {"224", "5D0", "list", "OK"}},
    {"About", [] { AboutBox(nullptr, 0); }, {"Quenzil", "Version 1.84a", "OK"}},
    {"Chooser",
     [] {
       const FontSpec fonts = TestFonts();
       ChooseSection(nullptr, nullptr, 1, &fonts);
     },
     {"client area", "OK"}},
};

const PaletteCase kPalettes[] = {{"light", false}, {"dark", true}};

// A clear margin: the contrast asked of text for reading at ordinary sizes.
constexpr double kReadable = 4.5;

TEST_P(QtDialogPalette, EveryTextStandsOutFromWhatItSitsOn) {
  const auto& [dialog, palette] = GetParam();
  QApplication::setPalette(DesktopPalette(palette.dark));

  QImage shown;
  std::vector<ShownText> texts;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* frame = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!frame || !frame->isVisible()) return;
    PlatformWindow* client = nullptr;
    for (QWidget* widget : frame->findChildren<QWidget*>()) {
      if (PlatformWindow* w = WindowOfWidget(widget); w && w->frame == frame) client = w;
    }
    if (!client) return;
    poll.stop();
    shown = frame->grab().toImage();
    texts = TextsOf(frame, client);
    frame->reject();
  });
  poll.start();
  dialog.open();
  poll.stop();
  ASSERT_FALSE(shown.isNull()) << "the dialog was shown";

  std::vector<std::string> read;
  for (const ShownText& text : texts) {
    const Reading reading = Read(shown, text.region);
    read.push_back(text.text);
    EXPECT_GE(reading.contrast, kReadable) << '"' << text.text << "\" on " << std::hex << reading.background;
    if (text.text == "client area" && std::string(dialog.name) == "Chooser") {
      EXPECT_EQ(reading.background, qRgb(255, 255, 255)) << "the chooser's view stays white";
    }
  }
  for (const std::string& text : dialog.mustShow) {
    EXPECT_NE(std::find(read.begin(), read.end(), text), read.end()) << "no \"" << text << "\" was read";
  }
}

INSTANTIATE_TEST_SUITE_P(DialogsByPalettes, QtDialogPalette,
                         testing::Combine(testing::ValuesIn(kDialogs), testing::ValuesIn(kPalettes)),
                         [](const testing::TestParamInfo<QtDialogPalette::ParamType>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

// A dialog that ends (and may release its fonts) is asked to draw its
// owner-drawn button no more, even when the button is painted before the
// dialog goes.
int DrawsAfterEnd = 0;
bool Ended = false;

intptr_t EndsAtCancel(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t) {
  if (notice == kNoticeDrawItem && Ended) ++DrawsAfterEnd;
  if (notice == kNoticeCommand && (wParam & 0xFFFF) == kIdCancel) {
    EndDialog(dialog, kIdCancel);
    Ended = true;
  }
  return notice == kNoticeDrawItem ? 1 : 0;
}

TEST(QtDialogEnd, AnEndedDialogIsNotAskedToDrawItsButtons) {
  DrawsAfterEnd = 0;
  Ended = false;
  bool painted = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* frame = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!frame || !frame->isVisible()) return;
    poll.stop();
    frame->reject();
    // Painted after the end, before the frame goes, as an exposure would.
    for (QWidget* widget : frame->findChildren<QWidget*>()) {
      if (widget->cursor().shape() == Qt::PointingHandCursor) {
        widget->grab();
        painted = true;
      }
    }
  });
  poll.start();
  EXPECT_EQ(DialogBox(kTemplateAbout, nullptr, EndsAtCancel, 0), kIdCancel);
  poll.stop();
  EXPECT_TRUE(painted) << "the link button was painted after the end";
  EXPECT_EQ(DrawsAfterEnd, 0);
}

// The reader's panes under the light palette and then the dark one: the
// panes draw in the colours the reader gives them, so not a pixel of them
// changes, while a dialog's palette of its own reaches no other window.
TEST(QtReaderPalette, ThePanesKeepTheirColoursUnderEitherPalette) {
  const QPalette saved = QApplication::palette();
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
    ASSERT_TRUE(SetRegistryValue(key, u"FontName", kRegistryString, face));
    const std::vector<uint8_t> size = {16, 0, 0, 0};
    ASSERT_TRUE(SetRegistryValue(key, u"FontSize", kRegistryNumber, size));
    ASSERT_TRUE(CloseRegistryKey(key));
  }

  QApplication::setPalette(DesktopPalette(false));
  const WindowHandle main = StartReader(nullptr, kShowNormal);
  ASSERT_NE(main, nullptr);
  QImage light;
  QImage dark;
  std::vector<QRect> panes;
  QTimer::singleShot(0, [&] {
    QWidget* widget = LiveWindow(main)->widget;
    for (const TextPane* pane : {Reader.TopPane, Reader.BottomPane}) {
      if (pane) panes.emplace_back(pane->x, pane->y, pane->width, pane->height);
    }
    light = widget->grab().toImage();
    // The change of palette reaches the widgets as events: the dark one is
    // read once they have been handled.
    QApplication::setPalette(DesktopPalette(true));
    QTimer::singleShot(0, [&, widget] {
      dark = widget->grab().toImage();
      SendNotice(main, kNoticeClose, 0, 0);
    });
  });
  RunMessageLoop();
  QApplication::setPalette(saved);
  SetRegistryPath("");
  if (runtime) {
    setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }

  ASSERT_EQ(panes.size(), 2u);
  ASSERT_EQ(light.size(), dark.size());
  for (const QRect& pane : panes) {
    ASSERT_FALSE(pane.isEmpty());
    const Reading reading = Read(light, pane);
    EXPECT_GE(reading.contrast, kReadable) << "the pane shows its text";
    EXPECT_TRUE(light.copy(pane) == dark.copy(pane)) << "the pane at " << pane.y() << " changed with the palette";
  }
  // The page stands on white, the commentary on its own pale colour.
  EXPECT_EQ(Read(light, panes[0]).background, qRgb(255, 255, 255));
  const Colour pale = kCommentaryBackground;
  EXPECT_EQ(Read(light, panes[1]).background, qRgb(pale & 0xFF, pale >> 8 & 0xFF, pale >> 16 & 0xFF));
}

}  // namespace
