// The font dialog, the About box and the update check.
//
// The font dialog edits the reader's FontSpec: the face from the families
// the platform offers, the size from a fixed choice, and the letter base
// from two radio buttons, with a preview of the 27 letters as they would be
// drawn. The About box shows the program's name, logo and version and a link
// to the maker's home page, drawn by the program as an underlined blue text.
//
// Sections: the font dialog; the About box and the update check; calls: the
// font dialog; calls: the About box and the update check.
#include "dialogs/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "chooser/chooser.h"
#include "content/letters.h"
#include "platform/accessible.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "reader/state.h"
#include "resources/ids.h"
#include "resources/version.h"

namespace {

// --- The font dialog ---------------------------------------------------------------

constexpr int32_t kSizeChoices[] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};
constexpr int32_t kSmallestChoice = 10;
// What assistive technology calls the font dialog's lists and preview.
constexpr std::u16string_view kFaceListName = u"Face";
constexpr std::u16string_view kSizeListName = u"Size";
constexpr std::u16string_view kPreviewName = u"Preview";
constexpr uint32_t kFontFullScreenFlags = 30;  // size it, to the full screen, input panel down, no menu bar

// Modes of ReadFontChoice.
constexpr int kApplyChoice = 1;
constexpr int kCheckFaceCharset = 2;

// One face as the platform enumerated it.
struct FaceRecord {
  FaceRecord* next;
  char16_t faceName[kFaceNameLength];
  uint8_t charset;
  uint8_t blockStart;  // 1 in the first record of a block
};
constexpr size_t kFacesPerBlock = 25;

// The faces of the dialog, handed out from blocks of 25 records.
struct FacePool {
  FaceRecord* head = nullptr;
  FaceRecord* tail = nullptr;
  FaceRecord* nextFree = nullptr;
  size_t freeInBlock = 0;
};

struct FontDialogState {
  FontSpec* fonts = nullptr;
  FacePool pool;
  FontDescription preview{};
  FontHandle previewFont = nullptr;
} Fonts;

// A cleared record from the pool; nothing when no block can be had.
FaceRecord* NewFaceRecord() {
  FacePool& pool = Fonts.pool;
  uint8_t blockStart = 0;
  if (pool.freeInBlock == 0) {
    void* block = PlatformAllocate(kFacesPerBlock * sizeof(FaceRecord));
    if (!block) return nullptr;
    std::memset(block, 0, kFacesPerBlock * sizeof(FaceRecord));
    pool.nextFree = static_cast<FaceRecord*>(block);
    pool.freeInBlock = kFacesPerBlock;
    blockStart = 1;
  }
  FaceRecord* record = new (pool.nextFree) FaceRecord{};
  record->blockStart = blockStart;
  ++pool.nextFree;
  --pool.freeInBlock;
  return record;
}

// Releases every block of the pool: a block starts at a record marked as
// its first and runs to the next such record.
void ReleaseFacePool() {
  FaceRecord* record = Fonts.pool.head;
  while (record) {
    FaceRecord* block = record;
    do {
      record = record->next;
    } while (record && !record->blockStart);
    PlatformFree(block);
  }
  Fonts.pool = FacePool{};
}

// Copies a name into a fixed field, cut to fit, terminated.
void CopyName(std::u16string_view name, char16_t (&field)[kFaceNameLength]) {
  // One loop over the field rather than copy_n and fill: GCC 12 at -O3
  // wrongly warns (-Warray-bounds) that copy_n reads past a short literal.
  const size_t n = std::min(name.size(), size_t{kFaceNameLength - 1});
  for (size_t i = 0; i < kFaceNameLength; ++i) field[i] = i < n ? name[i] : u'\0';
}

void DeletePreviewFont() {
  if (Fonts.previewFont) DeleteFont(Fonts.previewFont);
  Fonts.previewFont = nullptr;
}

// The radio button of a letter base; 0 for a base the dialog does not offer.
uint16_t RadioOfBase(int32_t base) {
  switch (base) {
    case kLatinLetterBase: return kControlLatinBase;
    case kCodePageLetterBase: return kControlCodePageBase;
    case kUnicodeLetterBase: return kControlUnicodeBase;
    default: return 0;
  }
}

// A number as its decimal text ("%d").
std::u16string DecimalText(int32_t n) {
  const std::string digits = std::to_string(n);
  return {digits.begin(), digits.end()};
}

bool Checked(WindowHandle dialog, uint16_t id) { return IsButtonChecked(GetDialogItem(dialog, id)); }

// The face the face list is to select: the one chosen; with none chosen,
// the first of the desktop's reading faces that the platform offers, else
// the empty prefix, the list's first face.
std::u16string_view FirstFaceOffered(const char16_t* chosen) {
  if (chosen[0] != 0) return chosen;
  for (const std::u16string_view face : kReadingFaces) {
    for (const FaceRecord* r = Fonts.pool.head; r; r = r->next) {
      if (face == r->faceName) return face;
    }
  }
  return u"";
}

void OpenFontDialog(WindowHandle dialog, FontSpec* fonts) {
  Fonts.fonts = fonts;
  const WindowHandle owner = Reader.MainWindow;
  SurfaceHandle surface = GetWindowSurface(owner);
  FullScreenDialog(dialog, kFontFullScreenFlags);
  Fonts.pool = FacePool{};
  Fonts.preview = FontDescription{};
  Fonts.previewFont = nullptr;

  if (fonts->FontAsciiBase == 0) fonts->FontAsciiBase = kUnicodeLetterBase;
  ShowPreviewLetters(dialog, fonts->FontAsciiBase);
  if (const uint16_t radio = RadioOfBase(fonts->FontAsciiBase)) CheckButton(GetDialogItem(dialog, radio), true);

  for (const FontFamily& family : EnumerateFontFamilies(surface)) {
    FaceRecord* record = NewFaceRecord();
    if (!record) break;  // the faces found so far stay
    CopyName(family.faceName, record->faceName);
    record->charset = family.charset;
    if (Fonts.pool.tail) {
      Fonts.pool.tail->next = record;
    } else {
      Fonts.pool.head = record;
    }
    Fonts.pool.tail = record;
  }
  ReleaseWindowSurface(owner, surface);

  const WindowHandle faces = GetDialogItem(dialog, kControlFaceList);
  ListBoxReset(faces);
  for (const FaceRecord* r = Fonts.pool.head; r; r = r->next) ListBoxAddString(faces, r->faceName);
  ListBoxSelectPrefix(faces, FirstFaceOffered(fonts->FontName));

  // With no size chosen the list offers the reading height the text is drawn
  // at (in its place among the choices when it is not one), so that OK
  // keeps what the page shows.
  const WindowHandle sizes = GetDialogItem(dialog, kControlSizeList);
  ListBoxReset(sizes);
  const int32_t reading = fonts->FontSize == 0 ? DefaultReadingHeight() : 0;
  if (fonts->FontSize != 0 && fonts->FontSize < kSmallestChoice) ListBoxAddString(sizes, DecimalText(fonts->FontSize));
  const bool readingIsChoice =
      std::find(std::begin(kSizeChoices), std::end(kSizeChoices), reading) != std::end(kSizeChoices);
  bool readingAdded = reading <= 0 || readingIsChoice;
  for (const int32_t size : kSizeChoices) {
    if (!readingAdded && reading < size) {
      ListBoxAddString(sizes, DecimalText(reading));
      readingAdded = true;
    }
    ListBoxAddString(sizes, DecimalText(size));
  }
  if (!readingAdded) ListBoxAddString(sizes, DecimalText(reading));
  // The list runs upwards, so the first entry that begins with the reading
  // height's text is that height's own.
  if (fonts->FontSize != 0) ListBoxSelectPrefix(sizes, DecimalText(fonts->FontSize));
  if (reading > 0) ListBoxSelectPrefix(sizes, DecimalText(reading));

  // The preview starts as the text is drawn now: the face and size in force
  // (those selected, where the lists hold them), and a Hebrew face checks the
  // Unicode base as choosing it would. Since OK takes back only what the
  // description holds, starting it from the FontSpec changes nothing there.
  CopyName(fonts->FontName, Fonts.preview.faceName);
  Fonts.preview.height = fonts->FontSize;
  ReadFontChoice(dialog, kCheckFaceCharset);

  // The lists and the preview have no label in the dialog; assistive
  // technology reads them by what they hold.
  SetAccessibleName(faces, kFaceListName);
  SetAccessibleName(sizes, kSizeListName);
  SetAccessibleName(GetDialogItem(dialog, kControlPreview), kPreviewName);

  SetFocus(faces);
}

// Places the controls for a client area of width by height pixels.
void LayOutFontDialog(WindowHandle dialog, int32_t w, int32_t h) {
  const int32_t d = 2 * (w - 14) / 3;
  const int32_t f = 2 * (h - 14) / 3;
  struct Place {
    uint16_t id;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
  };
  const Place places[] = {
      {kControlFaceList, 7, 7, d - 7, f - 7},
      {kControlSizeList, d + 7, 59, w - 14 - d, f - 59},
      {kControlPreview, 7, f, w - 14, h - 14 - f},
      {kControlLatinBase, d + 7, 7, w - 14 - d, 10},
      {kControlCodePageBase, d + 7, 24, w - 14 - d, 10},
      {kControlUnicodeBase, d + 7, 41, w - 14 - d, 10},
  };
  for (const Place& p : places) {
    MoveWindow(GetDialogItem(dialog, p.id), {p.x, p.y, p.x + p.width, p.y + p.height}, true);
  }
}

void CloseFontDialog(WindowHandle dialog, intptr_t result) {
  ReleaseFacePool();
  EndDialog(dialog, result);
}

intptr_t FontDialogProcedure(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  switch (notice) {
    case kNoticeInitDialog: OpenFontDialog(dialog, reinterpret_cast<FontSpec*>(lParam)); return 0;  // the focus is set
    case kNoticeSize: {
      const auto size = static_cast<uintptr_t>(lParam);
      LayOutFontDialog(dialog, Low16(size), Low16(size >> 16));
      return 0;
    }
    case kNoticeActivate:
      if (Low16(wParam) == 1 && Reader.TaskBarWindow) ShowWindow(Reader.TaskBarWindow, kShowHide);
      return 0;
    case kNoticeCommand:
      switch (Low16(wParam)) {
        case kIdOk:
          ReadFontChoice(dialog, kApplyChoice);
          CloseFontDialog(dialog, kIdOk);
          return 1;
        case kIdCancel: CloseFontDialog(dialog, kIdCancel); return 1;
        case kControlFaceList:
        case kControlSizeList: ReadFontChoice(dialog, kCheckFaceCharset); return 1;
        case kControlLatinBase:
        case kControlCodePageBase:
        case kControlUnicodeBase: {
          const uint16_t id = Low16(wParam);
          ShowPreviewLetters(dialog, id == kControlLatinBase      ? kLatinLetterBase
                                     : id == kControlCodePageBase ? kCodePageLetterBase
                                                                  : kUnicodeLetterBase);
          ReadFontChoice(dialog, 0);
          return 1;
        }
        default: return 0;
      }
    case kNoticeDestroy:
      DeletePreviewFont();
      ReleaseFacePool();  // a dialog destroyed without OK or Cancel
      return 0;
    default: return 0;
  }
}

// --- The About box and the update check ------------------------------------------------

constexpr int32_t kLinkTextLimit = 99;
constexpr int32_t kLinkWeight = 800;
constexpr Colour kLinkBlue = 0xFF0000;
constexpr Colour kWhite = 0xFFFFFF;

constexpr std::u16string_view kHomePage = u"https://www.brantholm.example/";
constexpr std::u16string_view kUpdateBase = u"https://update.brantholm.example";
constexpr std::u16string_view kUpdatePath = u"/cgi-bin/upgrade?p=arm/";
constexpr std::u16string_view kProductId = u"Brantholm/Quenzil";
constexpr std::u16string_view kVersionQuery = u"&v=";  // then the program's version
constexpr size_t kUpdateAddressSize = 200;             // wide characters, the terminator included
// What the update check says when the shell cannot open its address; the
// address follows the text.
constexpr std::u16string_view kUpdateNotOpened =
    u"The update page could not be opened.\n\nOpen this address in a web browser:\n";
constexpr std::u16string_view kUpdateNotOpenedCaption = u"Quenzil";

FontHandle LinkFont = nullptr;

// A control's text, at most limit characters.
std::u16string ControlText(WindowHandle control, int32_t limit) {
  std::u16string text = GetWindowText(control);
  if (text.size() > static_cast<size_t>(limit)) text.resize(static_cast<size_t>(limit));
  return text;
}

// The link button gets an underlined bold face of the dialog's font, and
// exactly the size of its text within two window edges.
void OpenAboutBox(WindowHandle dialog) {
  const WindowHandle link = GetDialogItem(dialog, kControlLink);
  // Read as a link to the address it shows, not as a push button.
  SetAccessibleName(link, ControlText(link, kLinkTextLimit), kAccessibleRoleLink);
  SurfaceHandle surface = GetWindowSurface(link);
  FontDescription description = GetFontDescription(GetControlFont(link));
  description.underline = true;
  if (description.faceName[0] == 0) CopyName(u"Tahoma", description.faceName);
  if (description.height == 0) description.height = -(10 * LogicalPixelsPerInchY()) / 72;
  description.weight = kLinkWeight;
  LinkFont = CreateFont(description);
  if (LinkFont) {
    const FontHandle before = SelectFont(surface, LinkFont);
    const std::u16string text = ControlText(link, kLinkTextLimit);
    SetControlFont(link, LinkFont);
    const TextExtent extent = MeasureText(surface, text.data(), static_cast<int32_t>(text.size()));
    SelectFont(surface, before);
    SetWindowSize(link, extent.width + 2 * GetSystemMetric(kMetricEdgeWidth),
                  extent.height + 2 * GetSystemMetric(kMetricEdgeHeight));
    ShowWindow(link, kShowNormal);
  }
  ReleaseWindowSurface(link, surface);
}

// The link as a text: blue on white, no frame, focus mark or pressed state.
void DrawLink(const DrawItem& item) {
  SurfaceHandle surface = item.surface;
  const FontHandle before = SelectFont(surface, GetControlFont(item.control));
  SetTextColour(surface, kLinkBlue);
  SetBackgroundMode(surface, kTransparent);
  SetBackgroundColour(surface, kWhite);
  const std::u16string text = ControlText(item.control, kLinkTextLimit);
  DrawTextFilled(surface, GetSystemMetric(kMetricEdgeWidth) / 2, item.rect.top, item.rect, text.data(),
                 static_cast<int32_t>(text.size()));
  SelectFont(surface, before);
}

void CloseAboutBox(WindowHandle dialog, intptr_t result) {
  EndDialog(dialog, result);
  if (LinkFont) DeleteFont(LinkFont);
  LinkFont = nullptr;
}

intptr_t AboutProcedure(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  switch (notice) {
    case kNoticeInitDialog: OpenAboutBox(dialog); return 1;
    case kNoticeDrawItem: {
      const auto* item = reinterpret_cast<const DrawItem*>(lParam);
      if (!item || item->controlId != kControlLink) return 0;
      DrawLink(*item);
      return 1;
    }
    case kNoticeCommand:
      switch (Low16(wParam)) {
        case kIdOk:
        case kIdCancel: CloseAboutBox(dialog, Low16(wParam)); return 1;
        // The home page that cannot be opened leaves the box as it is.
        case kControlLink: OpenAddress(GetDialogItem(dialog, kControlLink), kHomePage); return 1;
        default: return 0;
      }
    case kNoticeDestroy:
      // Closed some other way (its owner went): the link font still goes.
      if (LinkFont) {
        SetControlFont(GetDialogItem(dialog, kControlLink), nullptr);
        DeleteFont(LinkFont);
      }
      LinkFont = nullptr;
      return 0;
    default: return 0;
  }
}

}  // namespace

// --- Calls: the font dialog --------------------------------------------------------------

intptr_t FontDialog(WindowHandle owner, FontSpec* fonts) {
  return DialogBox(kTemplateFont, owner, FontDialogProcedure, reinterpret_cast<intptr_t>(fonts));
}

void ShowPreviewLetters(WindowHandle dialog, int32_t base) {
  char16_t letters[kLetterCount + 1] = {};
  // The letters as the panes draw them, so in 16 bits: a stored base near
  // the ends of its range wraps instead of overflowing.
  for (int i = 0; i < kLetterCount; ++i) letters[i] = DisplayCharacter(static_cast<uint8_t>(kLastLetter - i), base);
  SetWindowText(GetDialogItem(dialog, kControlPreview), letters);
}

void ReadFontChoice(WindowHandle dialog, int mode) {
  FontDescription& preview = Fonts.preview;
  const WindowHandle faces = GetDialogItem(dialog, kControlFaceList);
  if (const int32_t face = ListBoxGetSelection(faces); face >= 0)
    CopyName(ListBoxGetText(faces, face), preview.faceName);
  const WindowHandle sizes = GetDialogItem(dialog, kControlSizeList);
  if (const int32_t size = ListBoxGetSelection(sizes); size >= 0) {
    // The entry's digits; a size in force below 0 (a character height) is
    // listed with its minus sign, which gives the number its sign rather
    // than a digit's worth of its own.
    const std::u16string text = ListBoxGetText(sizes, size).substr(0, 7);
    const bool negative = !text.empty() && text[0] == u'-';
    int32_t height = 0;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) height = height * 10 + (static_cast<int32_t>(text[i]) - 48);
    preview.height = negative ? -height : height;
  }
  DeletePreviewFont();

  if ((mode & kCheckFaceCharset) && preview.faceName[0] != 0) {
    const FaceRecord* record = Fonts.pool.head;
    while (record && std::u16string_view(record->faceName) != std::u16string_view(preview.faceName)) {
      record = record->next;
    }
    if (record && record->charset == kHebrewCharset && !Checked(dialog, kControlUnicodeBase)) {
      CheckButton(GetDialogItem(dialog, kControlCodePageBase), false);
      CheckButton(GetDialogItem(dialog, kControlLatinBase), false);
      CheckButton(GetDialogItem(dialog, kControlUnicodeBase), true);
      if (!(mode & kApplyChoice)) ShowPreviewLetters(dialog, kUnicodeLetterBase);
    }
  }

  if (mode & kApplyChoice) {
    FontSpec& fonts = *Fonts.fonts;
    if (preview.height != 0) fonts.FontSize = preview.height;
    if (Checked(dialog, kControlCodePageBase)) {
      fonts.FontAsciiBase = kCodePageLetterBase;
    } else if (Checked(dialog, kControlLatinBase)) {
      fonts.FontAsciiBase = kLatinLetterBase;
    } else if (Checked(dialog, kControlUnicodeBase)) {
      fonts.FontAsciiBase = kUnicodeLetterBase;
    }
    if (preview.faceName[0] != 0) CopyName(preview.faceName, fonts.FontName);
    return;
  }
  Fonts.previewFont = CreateFont(preview);
  SetControlFont(GetDialogItem(dialog, kControlPreview), Fonts.previewFont);
}

// --- Calls: the About box and the update check -------------------------------------------

void AboutBox(WindowHandle owner, intptr_t startParameter) {
  DialogBox(kTemplateAbout, owner, AboutProcedure, startParameter);
}

std::u16string EncodeQueryValue(std::u16string_view value) {
  std::u16string encoded;
  for (const char16_t c : value) {
    const bool plain =
        (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'.' || c == u'/';
    if (c == u' ') {
      encoded += u'+';
    } else if (plain) {
      encoded += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%%%.2X", static_cast<unsigned>(c));
      encoded.append(hex, hex + std::strlen(hex));
    }
  }
  return encoded;
}

std::u16string UpdateAddress() {
  std::u16string address(kUpdateBase);
  address += kUpdatePath;
  address += EncodeQueryValue(kProductId);
  address += kVersionQuery;
  for (const char c : kProgramVersion) address += static_cast<char16_t>(c);
  if (address.size() > kUpdateAddressSize - 1) address.resize(kUpdateAddressSize - 1);
  return address;
}

void CheckForUpdates(WindowHandle owner) {
  const std::u16string address = UpdateAddress();
  if (OpenAddress(owner, address)) return;
  // A desktop with nothing to open web addresses would otherwise leave the
  // command without a trace: the user is told, and given the address to
  // open by hand.
  std::u16string message(kUpdateNotOpened);
  message += address;
  MessageBox(owner, message, kUpdateNotOpenedCaption, kMbIconExclamation);
}

bool OpenAddress(WindowHandle, std::u16string_view address) { return ShellOpen(address); }
