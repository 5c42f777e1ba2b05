#pragma once
// The application record: ReaderState, the one record of the whole run that
// every part of the reader reads and writes; the Flags option word; the pane
// that keys, copy and search act on; and the allocation that stops the
// program cleanly when memory runs out. The subsystems include this header
// and, of the rest of the reader, only its calls (reader/calls.h), which
// search and the dialogs may make. The settings store that fills the record
// at start and saves it at the end is reader/settings.h, where CheckedAlloc's
// shut-down lives.

#include <cstddef>
#include <cstdint>

#include "pane/pane.h"
#include "platform/resources.h"
#include "platform/window.h"

// The Flags option word.
constexpr uint32_t kDefaultFlags = 0xD1140040;
constexpr uint32_t kFlagScrollBars = 0xC0;         // either bit: the scroll bars follow the panes
constexpr uint32_t kFlagKeyPageShift = 20;         // bits 20 to 22: the key page size
constexpr uint32_t kFlagTapPageShift = 24;         // bits 24 to 26: the tap page size
constexpr uint32_t kFlagTapVertical = 0x10000000;  // taps compare y with the pane's middle, else x
constexpr uint32_t kFlagTapScrolling = 0x80000000;

constexpr int32_t kDefaultBottomSection = 12;  // half the window for the commentary
constexpr int32_t kSearchStringSize = 34;      // 33 pattern bytes and the terminator

// The fields cleared to zero as the first step of the program.
struct ReaderClearedFields {
  InstanceHandle Instance;
  ::FontSpec FontSpec;                      // face, size and letter base; every pane and the chooser get a copy
  uint16_t LastPosition;                    // top line of the top pane to restore at start
  uint32_t Flags;                           // option word (constants above)
  uint16_t Lesson;                          // current article: the page; its commentary is Lesson + 1
  uint8_t SearchString[kSearchStringSize];  // pattern in letter code, zero-terminated
  TextPane* TopPane;
  int32_t MenuBarOnBottom;  // non-zero: the menu bar at the bottom; 0: the command bar at the top
  int32_t BarHeight;
  int32_t SurroundingGutter;  // the gutter around the panes, in pixels
  BarHandle BarWindow;
  WindowHandle MainWindow;
  BitmapHandle TreeGlyphs[3];  // the chooser's glyphs: kBitmapGlyphClosed, kBitmapGlyphOpen, kBitmapGlyphEntry
  uint16_t BookmarkCount;
  uint16_t* BookmarkList;  // article numbers in the order added, then a 0; from CheckedAlloc
  uint16_t BookmarkNoAsk;  // bit 0: remove bookmarks without asking, for this run only
};

// The application state. The second group keeps its initial values when the
// first is cleared.
struct ReaderState : ReaderClearedFields {
  int32_t FullScreen = 0;
  int32_t IgnoreActivate = 0;
  int32_t AllowSipInHebrewSearch = 1;
  WindowHandle TaskBarWindow = nullptr;
  TextPane* BottomPane = nullptr;
  TextPane* FocusedPane = nullptr;  // the pane keys, copy and search act on; none: TopPane
  WindowHandle TopScrollBar = nullptr;
  WindowHandle BottomScrollBar = nullptr;
  WindowHandle ActiveScrollBar = nullptr;  // refreshed after key scrolling and taps
  Rect CommentaryRect = {0, 0, 0, 0};
  int32_t BottomSection = kDefaultBottomSection;  // 10 x numerator + denominator of the commentary share
  uint16_t BottomSectionLastPosition = 0;
  int32_t LastClientSize[2] = {0, 0};  // width and height of the last size notice

  // The settings are written at most once per run, and only when they were
  // all read: a stop while loading would write values never loaded.
  bool SettingsLoaded = false;
  bool SettingsSaved = false;
};

// The one state of the run.
extern ReaderState Reader;

// The pane keys, copy and search act on: the focused one, or else the top one.
inline TextPane* ActingPane() { return Reader.FocusedPane ? Reader.FocusedPane : Reader.TopPane; }

// Clears the first group of the state (the program entry's first step).
void ClearReaderState();

// A block of size bytes, or nothing after telling the user memory ran out
// and starting the shut-down. Free it with PlatformFree.
void* CheckedAlloc(std::size_t size);
