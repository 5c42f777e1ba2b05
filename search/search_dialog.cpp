// The search dialog: an edit holding the pattern in display characters of the
// letter base, and below it the letter keyboard, a picture of three rows of
// nine letter keys and a space bar that the user taps. The edit fills from
// right to left, so that its text, read from its first character, is the
// pattern in stored order. OK stores the pattern and searches at once; the
// dialog stays open, its text selected, when nothing was found.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/letters.h"
#include "platform/accessible.h"
#include "platform/shell.h"
#include "reader/state.h"
#include "resources/ids.h"
#include "search/search.h"

namespace {

// The keyboard's letters by position 1 to 27: alphabet order, each final
// form right after its ordinary form.
constexpr char kKeyboardOrder[] = "abcdefghijlkmonqprsutwvxyz{";
constexpr int32_t kKeyCount = 27;

// The keyboard picture's place in dialog units, and its geometry in pixels.
constexpr int32_t kKeyboardLeftUnits = 7;
constexpr int32_t kKeyboardTopUnits = 71;
constexpr int32_t kKeyboardWidth = 154;
constexpr int32_t kKeyboardHeight = 95;
constexpr int32_t kKeyWidth = 17;
constexpr int32_t kKeyHeight = 25;
constexpr int32_t kKeysPerRow = 9;
constexpr int32_t kLetterRows = 3;
constexpr int32_t kSpaceFirstColumn = 2;
constexpr int32_t kSpaceLastColumn = 6;

constexpr int32_t kPatternLength = kSearchStringSize - 1;  // 33 characters

// Kept for the life of the dialog.
struct SearchDialogState {
  DialogBaseUnits units{};
  FontHandle editFont = nullptr;
} Dialog;

// The character the key of a keyboard position (1 to 27; 0 the space bar)
// types in the letter base.
char16_t KeyCharacter(int32_t position) {
  if (position == 0) return u' ';
  return DisplayCharacter(static_cast<uint8_t>(kKeyboardOrder[position - 1]), CurrentLetterBase());
}

// --- The letter keyboard for assistive technology ------------------------------------------

// Its items are the 27 letter keys in keyboard order, then the space bar.
constexpr int32_t kKeyItems = kKeyCount + 1;
constexpr std::u16string_view kKeyboardName = u"Letter keyboard";
constexpr std::u16string_view kSpaceName = u"Space";

// The keyboard picture in the dialog's client pixels.
Rect KeyboardRect() {
  const int32_t left = kKeyboardLeftUnits * Dialog.units.width / 4;
  const int32_t top = kKeyboardTopUnits * Dialog.units.height / 8;
  return {left, top, left + kKeyboardWidth, top + kKeyboardHeight};
}

// The keyboard position of an item.
int32_t PositionOfItem(int32_t item) { return item == kKeyCount ? 0 : item + 1; }

// Where a tap types the item's key: its cell of the grid, the grid line to
// its right included (the keyboard's right edge line goes with the last
// column); the space bar is the band below the letters from column 2 to 6.
Rect KeyRect(int32_t item) {
  const Rect k = KeyboardRect();
  const int32_t position = PositionOfItem(item);
  if (position == 0) {
    return {k.left + kSpaceFirstColumn * kKeyWidth, k.top + kLetterRows * kKeyHeight,
            k.left + (kSpaceLastColumn + 1) * kKeyWidth, k.bottom};
  }
  const int32_t row = (position - 1) / kKeysPerRow;
  const int32_t column = kKeysPerRow * (row + 1) - position;
  const int32_t right = column == kKeysPerRow - 1 ? kKeyboardWidth : (column + 1) * kKeyWidth;
  return {k.left + column * kKeyWidth, k.top + row * kKeyHeight, k.left + right, k.top + (row + 1) * kKeyHeight};
}

int32_t KeyboardPartCount(WindowHandle) { return 1; }

bool DescribeKeyboard(WindowHandle, int32_t part, AccessiblePart* out) {
  if (part != 0) return false;
  out->kind = kAccessibleKeys;
  out->state = 0;
  out->name = kKeyboardName;
  out->rect = KeyboardRect();
  return true;
}

bool DescribeKeys(WindowHandle, int32_t part, std::vector<AccessibleItem>* out) {
  if (part != 0) return false;
  out->clear();
  for (int32_t item = 0; item < kKeyItems; ++item) {
    const int32_t position = PositionOfItem(item);
    AccessibleItem key;
    key.name = position == 0 ? std::u16string(kSpaceName) : std::u16string(1, KeyCharacter(position));
    key.rect = KeyRect(item);
    out->push_back(std::move(key));
  }
  return true;
}

// Activating a key types it, as a tap on it does.
bool ActOnKey(WindowHandle dialog, int32_t part, int32_t item, uint8_t action) {
  if (part != 0 || item < 0 || item >= kKeyItems || action != kAccessibleActivate) return false;
  TypeKey(dialog, PositionOfItem(item));
  return true;
}

const AccessibleSource kLetterKeyboardSource = {KeyboardPartCount, DescribeKeyboard, nullptr, DescribeKeys, ActOnKey};

void OpenSearchDialog(WindowHandle dialog) {
  // The stored pattern as display characters, reversed under Reverse as
  // every text is shown.
  const auto length =
      static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(Reader.SearchString), sizeof Reader.SearchString));
  const std::unique_ptr<char16_t[]> shown = MapLetters(Reader.SearchString, length);
  Dialog.units = GetDialogBaseUnits();

  // The edit shows the letters in the top pane's face and size.
  FontDescription description;
  const FontSpec& fonts = Reader.TopPane ? Reader.TopPane->fontSpec : Reader.FontSpec;
  description.height = fonts.FontSize;
  std::copy(std::begin(fonts.FontName), std::end(fonts.FontName), description.faceName);
  description.faceName[kFaceNameLength - 1] = 0;
  Dialog.editFont = CreateFont(description);
  const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
  SetControlFont(edit, Dialog.editFont);
  EditLimitText(edit, kPatternLength);
  SetWindowText(edit, shown ? std::u16string_view(shown.get()) : std::u16string_view());
  // The edit holds the pattern in stored order, the reverse of reading
  // order, unless Reverse turned it round when it was shown.
  SetAccessibleReversed(edit, !ReversesRuns(CurrentLetterBase(), CurrentFlags()));
  SetAccessibleSource(dialog, &kLetterKeyboardSource);
}

void CloseSearchDialog(WindowHandle dialog, intptr_t result) {
  EndDialog(dialog, result);
  SetInputPanelPreference(Reader.MainWindow, kInputPanelDown);
  SetInputPanel(false);
  SetFullScreen(Reader.MainWindow, kFullScreenHideInputButton);
}

void SearchDialogOk(WindowHandle dialog) {
  const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
  char16_t text[kPatternLength + 1] = {};
  const std::u16string typed = GetWindowText(edit);
  std::copy_n(typed.begin(), std::min<size_t>(typed.size(), kPatternLength), text);
  StorePattern(text);
  if (Reader.SearchString[0] != 0 && SearchAgain(dialog) == 0) {
    // Nothing found: the pattern stays, selected, to be changed and tried again.
    EditSetSelection(edit, 0, -1);
    SetFocus(edit);
    return;
  }
  CloseSearchDialog(dialog, kIdOk);
}

// Types c over the edit's selection and leaves the caret just before it, so
// that the next character goes in to its left.
void TypeLeftward(WindowHandle edit, char16_t c) {
  EditReplaceSelection(edit, std::u16string_view(&c, 1));
  int32_t start = 0;
  int32_t end = 0;
  EditGetSelection(edit, &start, &end);
  const int32_t before = std::max(start - 1, 0);
  EditSetSelection(edit, before, before);
}

// A character typed on the keyboard into the edit goes in as a letter
// tapped on the letter keyboard does, so that typing a word in reading order
// gives it in stored order. Backspace takes back the character typed last,
// the one after the caret.
intptr_t TypeCharacter(WindowHandle edit, char16_t c) {
  if (c != 8) {
    TypeLeftward(edit, c);
    return 1;
  }
  int32_t start = 0;
  int32_t end = 0;
  EditGetSelection(edit, &start, &end);
  if (start == end) EditSetSelection(edit, start, start + 1);
  EditReplaceSelection(edit, u"");
  return 1;
}

intptr_t SearchDialogProcedure(WindowHandle dialog, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  switch (notice) {
    case kNoticeInitDialog: OpenSearchDialog(dialog); return 1;
    case kNoticeActivate:
      if (Low16(wParam) == 0) return 0;
      if (Reader.AllowSipInHebrewSearch != 0) SetFullScreen(Reader.MainWindow, kFullScreenShowInputButton);
      if (Low16(wParam) == 1 && Reader.TaskBarWindow) ShowWindow(Reader.TaskBarWindow, kShowHide);
      return 0;
    case kNoticeStylusDown: {
      const auto at = static_cast<uintptr_t>(lParam);
      if (KeyboardTap(dialog, Low16(at), Low16(at >> 16)) == 0) return 0;
      return DefaultProcedure(dialog, notice, wParam, lParam);
    }
    case kNoticeChar: return TypeCharacter(reinterpret_cast<WindowHandle>(lParam), static_cast<char16_t>(wParam));
    case kNoticeCommand:
      if (Low16(wParam) == kIdOk) {
        SearchDialogOk(dialog);
        return 1;
      }
      if (Low16(wParam) == kIdCancel) {
        CloseSearchDialog(dialog, kIdCancel);
        return 1;
      }
      return 0;
    case kNoticeDestroy:
      if (Dialog.editFont) DeleteFont(Dialog.editFont);
      Dialog.editFont = nullptr;
      return 0;
    default: return DefaultProcedure(dialog, notice, wParam, lParam);
  }
}

}  // namespace

void SearchDialog(WindowHandle owner, intptr_t startParameter) {
  DialogBox(kTemplateSearch, owner, SearchDialogProcedure, startParameter);
}

int KeyboardTap(WindowHandle dialog, int32_t x, int32_t y) {
  const int32_t dx = x - kKeyboardLeftUnits * Dialog.units.width / 4;
  const int32_t dy = y - kKeyboardTopUnits * Dialog.units.height / 8;
  if (dx < 0 || dy < 0 || dx >= kKeyboardWidth || dy >= kKeyboardHeight) return 1;
  const int32_t row = dy / kKeyHeight;
  // The keyboard's right edge line (x 153) belongs to the keys beside it,
  // not to a tenth column.
  const int32_t column = std::min(dx / kKeyWidth, kKeysPerRow - 1);
  int32_t position = 0;
  if (row < kLetterRows) {
    position = kKeysPerRow * (row + 1) - column;
  } else if (column < kSpaceFirstColumn || column > kSpaceLastColumn) {
    return 1;
  }
  TypeKey(dialog, position);
  return 0;
}

void TypeKey(WindowHandle dialog, int32_t position) {
  const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
  if (!edit || position < 0 || position > kKeyCount) return;
  TypeLeftward(edit, KeyCharacter(position));
}

void StorePattern(const char16_t* text) {
  const int32_t base = CurrentLetterBase();
  size_t n = 0;
  for (size_t i = 0; text[i] != 0 && n < kPatternLength; ++i) {
    const char16_t c = text[i];
    if (c == u' ' && text[i + 1] == u' ') continue;  // a run of spaces is one space
    const bool letter = c >= base && c < base + kLetterCount;
    Reader.SearchString[n++] = static_cast<uint8_t>(letter ? c - base + kFirstLetter : c & 0xFF);
  }
  std::fill(Reader.SearchString + n, std::end(Reader.SearchString), uint8_t{0});
}
