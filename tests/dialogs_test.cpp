// The font dialog, the About box and the update check on the headless
// backend: what the dialogs show at their opening, what the user's choices
// do to the FontSpec, the face pool's blocks, the link button's font, size
// and drawing, and the addresses handed to the shell.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "platform/accessible.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/rect.h"
#include "platform/resources.h"
#include "platform/window_records.h"
#include "reader_fixture.h"
#include "resources/ids.h"

namespace {

// Rects compared and printed as their four edges.
std::vector<int32_t> Edges(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

FontSpec Fonts(std::u16string_view face, int32_t size, int32_t base) {
  FontSpec fonts{};
  std::copy(face.begin(), face.end(), fonts.FontName);
  fonts.FontSize = size;
  fonts.FontAsciiBase = base;
  return fonts;
}

// The preview's letters, the last first. Characters are 16 bits, so a base
// near either end of its 32 wraps, and a letter that wraps to 0 ends the
// text there.
std::u16string Letters(int32_t base) {
  std::u16string text;
  for (uint32_t i = 27; i-- > 0;) text += static_cast<char16_t>(static_cast<uint32_t>(base) + i);
  return text.substr(0, text.find(u'\0'));
}

std::u16string DecimalText(int32_t n) {
  const std::string digits = std::to_string(n);
  return {digits.begin(), digits.end()};
}

// The entries of a list.
std::vector<std::u16string> Entries(WindowHandle dialog, uint16_t id) {
  return HeadlessWindowOf(GetDialogItem(dialog, id)).items;
}

// The text of the selected entry; empty for none.
std::u16string Selected(WindowHandle dialog, uint16_t id) {
  const WindowHandle list = GetDialogItem(dialog, id);
  const int32_t index = ListBoxGetSelection(list);
  return index < 0 ? u"" : ListBoxGetText(list, index);
}

class FontDialogTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    ASSERT_NE(Start(), nullptr);
  }
  // Runs the dialog over the main window on fonts; what the user does is the script.
  intptr_t Run(FontSpec* fonts, const std::function<void(WindowHandle)>& script) {
    Headless().dialogScript = script;
    return FontDialog(window_, fonts);
  }
  static int32_t IndexOf(WindowHandle dialog, uint16_t id, std::u16string_view text) {
    const std::vector<std::u16string> entries = Entries(dialog, id);
    return static_cast<int32_t>(std::find(entries.begin(), entries.end(), text) - entries.begin());
  }
};

TEST_F(FontDialogTest, TheSizeListSelectsTheSizeInForce) {
  struct Case {
    int32_t size;
    std::u16string first;     // the list's first entry
    std::u16string selected;  // empty: none
  };
  // A size below 0 (a character height) is listed first with its sign and
  // read back with it.
  // No size (0) selects the reading height, one of the choices here (16).
  const Case cases[] = {
      {14, u"10", u"14"}, {8, u"8", u"8"}, {13, u"10", u""}, {0, u"10", u"16"}, {-22, u"-22", u"-22"}};
  for (const Case& c : cases) {
    FontSpec fonts = Fonts(u"David CLM", c.size, kUnicodeLetterBase);
    Run(&fonts, [&](WindowHandle dialog) {
      EXPECT_EQ(Entries(dialog, kControlSizeList).front(), c.first) << c.size;
      EXPECT_EQ(Entries(dialog, kControlSizeList).size(), c.first == u"10" ? 14u : 15u) << c.size;
      EXPECT_EQ(Selected(dialog, kControlSizeList), c.selected) << c.size;
      EXPECT_EQ(Selected(dialog, kControlFaceList), u"David CLM");
      SendNotice(dialog, kNoticeCommand, kIdOk, 0);
    });
    EXPECT_EQ(fonts.FontSize, c.size == 0 ? kHeadlessReadingHeight : c.size) << "OK without a choice keeps the size";
  }
}

// With no face and no size stored, the dialog offers a reading setup that OK
// (Enter) takes as it is: the first of the desktop's Hebrew text faces that
// the platform has, and the reading height in its place among the sizes.
TEST_F(FontDialogTest, WithNothingChosenOffersTheReadingFaceAndHeight) {
  const std::vector<FontFamily> culmus = {{u"Aharoni CLM", kHebrewCharset},
                                          {u"Miriam CLM", kHebrewCharset},
                                          {u"Frank Ruehl CLM", kHebrewCharset},
                                          {u"DejaVu Sans", kHebrewCharset}};
  const std::vector<FontFamily> withDavid = {
      {u"Aharoni CLM", kHebrewCharset}, {u"Frank Ruehl CLM", kHebrewCharset}, {u"David CLM", kHebrewCharset}};
  const std::vector<FontFamily> none = {{u"Liberation Mono", kDefaultCharset}, {u"DejaVu Sans", kHebrewCharset}};
  struct Case {
    const char* what;
    std::vector<FontFamily> families;
    std::u16string storedFace;
    int32_t readingHeight;
    std::u16string face;                 // selected and stored by OK
    std::vector<std::u16string> around;  // the sizes before and after the reading height's entry
    size_t entries;
  };
  const Case cases[] = {
      {"culmus without David", culmus, u"", 23, u"Frank Ruehl CLM", {u"22", u"24"}, 15},
      {"David first", withDavid, u"", 20, u"David CLM", {u"18", u"22"}, 14},
      {"no reading face: the list's first", none, u"", 8, u"DejaVu Sans", {u"", u"10"}, 15},
      {"a face stored is kept", culmus, u"Miriam CLM", 100, u"Miriam CLM", {u"72", u""}, 15},
  };
  for (const Case& c : cases) {
    Headless().fontFamilies = c.families;
    Headless().readingHeight = c.readingHeight;
    FontSpec fonts = Fonts(c.storedFace, 0, kUnicodeLetterBase);
    const std::u16string height = DecimalText(c.readingHeight);
    Run(&fonts, [&](WindowHandle dialog) {
      EXPECT_EQ(Selected(dialog, kControlFaceList), c.face) << c.what;
      EXPECT_EQ(Selected(dialog, kControlSizeList), height) << c.what;
      const std::vector<std::u16string> sizes = Entries(dialog, kControlSizeList);
      EXPECT_EQ(sizes.size(), c.entries) << c.what;
      EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end(), [](const std::u16string& a, const std::u16string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
      })) << c.what;
      const int32_t at = IndexOf(dialog, kControlSizeList, height);
      EXPECT_EQ(at == 0 ? u"" : sizes[static_cast<size_t>(at) - 1], c.around[0]) << c.what;
      EXPECT_EQ(static_cast<size_t>(at) + 1 == sizes.size() ? u"" : sizes[static_cast<size_t>(at) + 1], c.around[1])
          << c.what;
      SendNotice(dialog, kNoticeCommand, kIdOk, 0);  // Enter, as the platform sends it
    });
    EXPECT_EQ(std::u16string_view(fonts.FontName), c.face) << c.what;
    EXPECT_EQ(fonts.FontSize, c.readingHeight) << c.what;
    EXPECT_EQ(fonts.FontAsciiBase, kUnicodeLetterBase) << c.what;
  }
}

TEST_F(FontDialogTest, TheFaceListIsSortedWhateverOrderTheFamiliesCome) {
  Headless().fontFamilies = {{u"zeta", kDefaultCharset}, {u"Beta", kHebrewCharset}, {u"alpha", kDefaultCharset}};
  FontSpec fonts = Fonts(u"BE", 12, kUnicodeLetterBase);
  Run(&fonts, [](WindowHandle dialog) {
    EXPECT_EQ(Entries(dialog, kControlFaceList), (std::vector<std::u16string>{u"alpha", u"Beta", u"zeta"}));
    EXPECT_EQ(Selected(dialog, kControlFaceList), u"Beta");  // the face in force, by a prefix with case ignored
    EXPECT_EQ(GetFocus(), GetDialogItem(dialog, kControlFaceList));
  });
}

TEST_F(FontDialogTest, AHebrewFaceChecksTheUnicodeBaseAndShowsItsLetters) {
  FontSpec fonts = Fonts(u"Liberation Mono", 12, kCodePageLetterBase);
  const intptr_t result = Run(&fonts, [](WindowHandle dialog) {
    EXPECT_TRUE(IsButtonChecked(GetDialogItem(dialog, kControlCodePageBase)));
    EXPECT_EQ(GetWindowText(GetDialogItem(dialog, kControlPreview)), Letters(224));
    HeadlessSelect(GetDialogItem(dialog, kControlFaceList), IndexOf(dialog, kControlFaceList, u"David CLM"));
    EXPECT_TRUE(IsButtonChecked(GetDialogItem(dialog, kControlUnicodeBase)));
    EXPECT_FALSE(IsButtonChecked(GetDialogItem(dialog, kControlCodePageBase)));
    EXPECT_EQ(GetWindowText(GetDialogItem(dialog, kControlPreview)), Letters(0x5D0));
    // The preview is drawn in the face and size chosen.
    HeadlessSelect(GetDialogItem(dialog, kControlSizeList), IndexOf(dialog, kControlSizeList, u"26"));
    const FontDescription preview = GetFontDescription(GetControlFont(GetDialogItem(dialog, kControlPreview)));
    EXPECT_EQ(std::u16string(preview.faceName), u"David CLM");
    EXPECT_EQ(preview.height, 26);
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
  EXPECT_EQ(result, kIdOk);
  EXPECT_EQ(std::u16string(fonts.FontName), u"David CLM");
  EXPECT_EQ(fonts.FontSize, 26);
  EXPECT_EQ(fonts.FontAsciiBase, kUnicodeLetterBase);
}

// Before the user touches anything the preview already shows the text as it
// is drawn now: the face and size in force, the letters of the base in force,
// and with a face of the Hebrew character set the "5D0" base checked and its
// letters shown. Opening and cancelling changes nothing.
TEST_F(FontDialogTest, ThePreviewShowsTheFontInForceFromTheStart) {
  struct Case {
    std::u16string face;  // in force
    int32_t size;
    int32_t base;
    std::u16string previewFace;
    int32_t letters;         // the base of the preview's letters
    bool codePage, unicode;  // the radio buttons checked
  };
  const Case cases[] = {
      {u"Liberation Mono", 26, kCodePageLetterBase, u"Liberation Mono", 224, true, false},
      {u"Liberation Mono", 12, kUnicodeLetterBase, u"Liberation Mono", 0x5D0, false, true},
      // A size the list does not offer, a character height, the default size.
      {u"Liberation Mono", 13, kCodePageLetterBase, u"Liberation Mono", 224, true, false},
      {u"Liberation Mono", -22, kCodePageLetterBase, u"Liberation Mono", 224, true, false},
      {u"Liberation Mono", 0, kLatinLetterBase, u"Liberation Mono", 97, false, false},
      // Faces of the Hebrew character set: "5D0" is checked at once.
      {u"David CLM", 14, kCodePageLetterBase, u"David CLM", 0x5D0, false, true},
      {u"David CLM", 20, kLatinLetterBase, u"David CLM", 0x5D0, false, true},
      {u"dejavu", 18, kCodePageLetterBase, u"DejaVu Sans", 0x5D0, false, true},  // the face the list selects
      // A face the platform does not offer: the one in force, as it is named.
      {u"No Such Face", 16, kCodePageLetterBase, u"No Such Face", 224, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face.begin(), c.face.end()) + " " + std::to_string(c.size));
    FontSpec fonts = Fonts(c.face, c.size, c.base);
    const FontSpec before = fonts;
    Run(&fonts, [&](WindowHandle dialog) {
      const WindowHandle preview = GetDialogItem(dialog, kControlPreview);
      const FontDescription font = GetFontDescription(GetControlFont(preview));
      EXPECT_EQ(std::u16string(font.faceName), c.previewFace);
      EXPECT_EQ(font.height, c.size == 0 ? kHeadlessReadingHeight : c.size);  // no size: the reading height
      EXPECT_EQ(GetWindowText(preview), Letters(c.letters));
      EXPECT_EQ(IsButtonChecked(GetDialogItem(dialog, kControlCodePageBase)), c.codePage);
      EXPECT_EQ(IsButtonChecked(GetDialogItem(dialog, kControlUnicodeBase)), c.unicode);
      SendNotice(dialog, kNoticeCommand, kIdCancel, 0);
    });
    EXPECT_EQ(std::u16string(fonts.FontName), std::u16string(before.FontName));
    EXPECT_EQ(fonts.FontSize, before.FontSize);
    EXPECT_EQ(fonts.FontAsciiBase, before.FontAsciiBase);
  }
}

TEST_F(FontDialogTest, TheCodePageRadioShowsItsLettersAndOkTakesIt) {
  FontSpec fonts = Fonts(u"David CLM", 12, kUnicodeLetterBase);
  Run(&fonts, [](WindowHandle dialog) {
    HeadlessClick(GetDialogItem(dialog, kControlCodePageBase));
    EXPECT_FALSE(IsButtonChecked(GetDialogItem(dialog, kControlUnicodeBase)));
    EXPECT_EQ(GetWindowText(GetDialogItem(dialog, kControlPreview)), Letters(224));  // 250 down to 224
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
  EXPECT_EQ(fonts.FontAsciiBase, kCodePageLetterBase);
}

TEST_F(FontDialogTest, LetterBasesTheDialogDoesNotOffer) {
  struct Case {
    int32_t base;
    intptr_t closeWith;
    int32_t after;
  };
  // 0 becomes 1488 at the opening, even when cancelled; 97 has no radio
  // button and stays, and so does any base a settings file may hold, its
  // letters previewed in 16 bits.
  const Case cases[] = {{0, kIdCancel, kUnicodeLetterBase},
                        {kLatinLetterBase, kIdOk, kLatinLetterBase},
                        {INT32_MAX, kIdOk, INT32_MAX},
                        {INT32_MIN, kIdCancel, INT32_MIN},
                        {-1, kIdOk, -1},
                        {0xFFF0, kIdOk, 0xFFF0}};
  for (const Case& c : cases) {
    FontSpec fonts = Fonts(u"Liberation Mono", 12, c.base);
    Run(&fonts, [&](WindowHandle dialog) {
      EXPECT_EQ(GetWindowText(GetDialogItem(dialog, kControlPreview)), Letters(c.base ? c.base : kUnicodeLetterBase))
          << c.base;
      EXPECT_EQ(IsButtonChecked(GetDialogItem(dialog, kControlUnicodeBase)), c.base == 0) << c.base;
      EXPECT_FALSE(IsButtonChecked(GetDialogItem(dialog, kControlCodePageBase))) << c.base;
      SendNotice(dialog, kNoticeCommand, static_cast<uintptr_t>(c.closeWith), 0);
    });
    EXPECT_EQ(fonts.FontAsciiBase, c.after) << c.base;
  }
}

TEST_F(FontDialogTest, CancelChangesNothingAndEverythingIsReleased) {
  FontSpec fonts = Fonts(u"Liberation Mono", 12, kCodePageLetterBase);
  const int64_t blocks = PlatformLiveBlocks();
  const int32_t fontsLive = Headless().fontsLive;
  const intptr_t result = Run(&fonts, [](WindowHandle dialog) {
    HeadlessSelect(GetDialogItem(dialog, kControlFaceList), 0);
    HeadlessSelect(GetDialogItem(dialog, kControlSizeList), 3);
    HeadlessClick(GetDialogItem(dialog, kControlUnicodeBase));
    SendNotice(dialog, kNoticeCommand, kIdCancel, 0);
  });
  EXPECT_EQ(result, kIdCancel);
  EXPECT_EQ(std::u16string(fonts.FontName), u"Liberation Mono");
  EXPECT_EQ(fonts.FontSize, 12);
  EXPECT_EQ(fonts.FontAsciiBase, kCodePageLetterBase);
  EXPECT_EQ(PlatformLiveBlocks(), blocks);
  EXPECT_EQ(Headless().fontsLive, fontsLive);
}

TEST_F(FontDialogTest, FacesComeInBlocksOf25AndAMissingBlockEndsTheList) {
  std::vector<FontFamily> families;
  for (char16_t c = u'A'; c < u'A' + 30; ++c) families.push_back({std::u16string(u"Face ") + c, kDefaultCharset});
  Headless().fontFamilies = families;
  FontSpec fonts = Fonts(u"Face A", 12, kUnicodeLetterBase);
  const int64_t blocks = PlatformLiveBlocks();
  Run(&fonts, [&](WindowHandle dialog) {
    EXPECT_EQ(Entries(dialog, kControlFaceList).size(), 30u);
    EXPECT_EQ(PlatformLiveBlocks(), blocks + 2);
  });
  EXPECT_EQ(PlatformLiveBlocks(), blocks);
  // Room for one block only: the first 25 faces.
  Headless().allocationsLeft = 1;
  Run(&fonts, [](WindowHandle dialog) { EXPECT_EQ(Entries(dialog, kControlFaceList).size(), 25u); });
  Headless().allocationsLeft = -1;
  EXPECT_EQ(PlatformLiveBlocks(), blocks);
}

TEST_F(FontDialogTest, TakesTheMainWindowsAreaAndLaysItsControlsOutForIt) {
  FontSpec fonts = Fonts(u"David CLM", 12, kUnicodeLetterBase);
  Run(&fonts, [&](WindowHandle dialog) {
    const Rect client = GetClientRect(dialog);
    EXPECT_EQ(Edges(client), Edges(GetClientRect(window_)));
    const int32_t w = RectWidth(client);
    const int32_t h = RectHeight(client);
    const int32_t d = 2 * (w - 14) / 3;
    const int32_t f = 2 * (h - 14) / 3;
    EXPECT_EQ(Edges(HeadlessChildRect(GetDialogItem(dialog, kControlFaceList))), Edges({7, 7, d, f}));
    EXPECT_EQ(Edges(HeadlessChildRect(GetDialogItem(dialog, kControlSizeList))), Edges({d + 7, 59, w - 7, f}));
    EXPECT_EQ(Edges(HeadlessChildRect(GetDialogItem(dialog, kControlPreview))), Edges({7, f, w - 7, h - 14}));
    EXPECT_EQ(Edges(HeadlessChildRect(GetDialogItem(dialog, kControlUnicodeBase))), Edges({d + 7, 41, w - 7, 51}));
  });
}

// The lists and the preview, which the dialog shows without a label, have
// names for assistive technology; the radio buttons are read by their texts.
TEST_F(FontDialogTest, TheListsAndThePreviewHaveNames) {
  FontSpec fonts = Fonts(u"David CLM", 14, kUnicodeLetterBase);
  Run(&fonts, [](WindowHandle dialog) {
    const struct {
      uint16_t id;
      std::u16string_view name;
    } controls[] = {{kControlFaceList, u"Face"}, {kControlSizeList, u"Size"}, {kControlPreview, u"Preview"}};
    for (const auto& c : controls) {
      const WindowRecord* control = LiveRecord(GetDialogItem(dialog, c.id));
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->accessibleName, c.name);
      EXPECT_EQ(control->accessibleRole, kAccessibleRoleDefault);
    }
    SendNotice(dialog, kNoticeCommand, kIdCancel, 0);
  });
}

class AboutBoxTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    ASSERT_NE(Start(), nullptr);
  }
  static constexpr std::u16string_view kHome = u"https://www.brantholm.example/";
};

TEST_F(AboutBoxTest, TheLinkTakesABoldUnderlinedDialogFontAndTheSizeOfItsText) {
  struct Case {
    std::u16string face;
    int32_t height;
    std::u16string linkFace;
    int32_t linkHeight;
  };
  const Case cases[] = {
      {u"System", -16, u"System", -16},  // a dialog font with a face and a height keeps both
      {u"", 0, u"Tahoma", -13},          // else Tahoma at 10 points of 96 pixels an inch
  };
  for (const Case& c : cases) {
    FontDescription dialogFont;
    std::copy(c.face.begin(), c.face.end(), dialogFont.faceName);
    dialogFont.height = c.height;
    Headless().dialogFont = dialogFont;
    Headless().dialogScript = [&](WindowHandle dialog) {
      const WindowHandle link = GetDialogItem(dialog, kControlLink);
      const FontDescription font = GetFontDescription(GetControlFont(link));
      EXPECT_EQ(std::u16string(font.faceName), c.linkFace);
      EXPECT_EQ(font.height, c.linkHeight);
      EXPECT_TRUE(font.underline);
      EXPECT_EQ(font.weight, 800);
      // Headless text: every character but the space is half the height wide.
      const int32_t size = -c.linkHeight;
      const int32_t edge = GetSystemMetric(kMetricEdgeWidth);
      const Rect r = HeadlessChildRect(link);
      EXPECT_EQ(RectWidth(r), static_cast<int32_t>(kHome.size()) * (size / 2) + 2 * edge);
      EXPECT_EQ(RectHeight(r), size + 2 * GetSystemMetric(kMetricEdgeHeight));
      EXPECT_EQ(r.left, 7 * 8 / 4);  // not moved
      EXPECT_EQ(r.top, 58 * 16 / 8);
    };
    AboutBox(window_, 0);
  }
}

// Assistive technology reads the link as a link to the address it shows.
TEST_F(AboutBoxTest, TheLinkIsNamedByItsAddressAndReadAsALink) {
  Headless().dialogScript = [](WindowHandle dialog) {
    const WindowRecord* link = LiveRecord(GetDialogItem(dialog, kControlLink));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->accessibleName, kHome);
    EXPECT_EQ(link->accessibleRole, kAccessibleRoleLink);
  };
  AboutBox(window_, 0);
}

TEST_F(AboutBoxTest, TheLinkIsDrawnBlueOnWhiteAndOpensTheHomePage) {
  Headless().dialogScript = [](WindowHandle dialog) {
    const WindowHandle link = GetDialogItem(dialog, kControlLink);
    SurfaceHandle surface = GetWindowSurface(link);
    ClearDrawnTexts(surface);
    HeadlessDrawControl(link);
    ASSERT_EQ(DrawnTexts(surface).size(), 1u);
    const DrawnText& drawn = DrawnTexts(surface)[0];
    EXPECT_EQ(drawn.text, kHome);
    EXPECT_EQ(drawn.textColour, 0xFF0000u);
    EXPECT_EQ(drawn.x, GetSystemMetric(kMetricEdgeWidth) / 2);
    EXPECT_EQ(drawn.y, 0);
    EXPECT_TRUE(drawn.font.underline);
    ReleaseWindowSurface(link, surface);
    HeadlessClick(link);
  };
  AboutBox(window_, 0);
  ASSERT_EQ(Headless().shellOpened.size(), 1u);
  EXPECT_EQ(Headless().shellOpened[0], kHome);
}

TEST_F(AboutBoxTest, OkAndCancelBothReleaseTheLinkFont) {
  for (const intptr_t close : {kIdOk, kIdCancel}) {
    const int32_t fonts = Headless().fontsLive;
    Headless().dialogScript = [&](WindowHandle dialog) {
      EXPECT_EQ(Headless().fontsLive, fonts + 2);  // the dialog's and the link's
      SendNotice(dialog, kNoticeCommand, static_cast<uintptr_t>(close), 0);
      EXPECT_EQ(Headless().fontsLive, fonts + 1);
    };
    AboutBox(window_, 0);
    EXPECT_EQ(Headless().dialogRuns.back().result, close);
    EXPECT_EQ(Headless().fontsLive, fonts);
  }
}

// The box's static texts as its template holds them: the program's name and
// its version line, whole.
TEST(AboutBoxTemplate, NamesTheProgramAndItsVersion) {
  const DialogResource* about = FindDialog(kTemplateAbout);
  ASSERT_NE(about, nullptr);
  std::vector<std::u16string> texts;
  for (const DialogControlResource& control : about->controls) {
    if (control.className == u"STATIC") texts.emplace_back(control.text);
  }
  for (const std::u16string want : {u"Quenzil", u"Version 1.84a"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << std::string(want.begin(), want.end());
  }
}

TEST(UpdateCheck, EncodesTheProductIdAndOpensTheRequest) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  const Case cases[] = {
      {u"Brantholm/Quenzil", u"Brantholm/Quenzil"},
      {u"a b", u"a+b"},
      {u"x-1.2", u"x%2D1.2"},
      {u"\u05D0&", u"%5D0%26"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeQueryValue(c.in), c.out);

  ResetHeadless();
  CheckForUpdates(nullptr);
  ASSERT_EQ(Headless().shellOpened.size(), 1u);
  EXPECT_EQ(Headless().shellOpened[0],
            u"https://update.brantholm.example/cgi-bin/upgrade?p=arm/Brantholm/Quenzil&v=1.84a");
  ResetHeadless();
}

// "Check For Updates" from the menu, with the shell opening the address or
// refusing it (no browser, nothing to open web addresses): a refusal is told
// over the main window, with the address to open by hand; an address opened
// shows nothing.
TEST_F(AboutBoxTest, CheckForUpdatesTellsWhenTheShellCannotOpenTheAddress) {
  const std::u16string address = u"https://update.brantholm.example/cgi-bin/upgrade?p=arm/Brantholm/Quenzil&v=1.84a";
  struct Case {
    bool shellOpens;
    bool told;
  };
  const Case cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shellOpens ? "the shell opens it" : "the shell refuses it");
    Headless().shellOpened.clear();
    Headless().messageBoxes.clear();
    Headless().shellOpenResult = c.shellOpens;
    Command(kCommandCheckForUpdates);
    ASSERT_EQ(Headless().shellOpened.size(), 1u);
    EXPECT_EQ(Headless().shellOpened[0], address);
    if (!c.told) {
      EXPECT_TRUE(Headless().messageBoxes.empty());
      continue;
    }
    ASSERT_EQ(Headless().messageBoxes.size(), 1u);
    const RecordedMessageBox& box = Headless().messageBoxes[0];
    EXPECT_EQ(box.owner, window_);
    EXPECT_EQ(box.caption, u"Quenzil");
    EXPECT_EQ(box.type, uint32_t{kMbIconExclamation});
    EXPECT_NE(box.text.find(u"could not be opened"), std::u16string::npos) << "the box says what went wrong";
    EXPECT_NE(box.text.find(address), std::u16string::npos) << "the box gives the address";
  }
  Headless().shellOpenResult = true;
}

}  // namespace
