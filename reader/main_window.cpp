// The program entry, start-up, the main window's notices and shut-down.
#include "reader/main_window.h"

#include "content/letters.h"
#include "dialogs/dialogs.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "reader/accessible.h"
#include "reader/commands.h"
#include "reader/panes.h"
#include "reader/settings.h"

namespace {

// The system task bar; the desktop has none, so it is never found there.
constexpr std::u16string_view kTaskBarClass = u"HHTaskBar";

// The bar's tool buttons, left to right: the image (from kBitmapToolButtons),
// the command and the tooltip.
constexpr ToolButton kButtons[] = {
    {0, kCommandPreviousArticle, u"Previous Article"},
    {1, kCommandIndex, u"Choose Article"},
    {2, kCommandNextArticle, u"Next Article"},
    {3, kCommandFont, u"Choose Font"},
    {4, kCommandSearch, u"Search"},
    {5, kCommandSearchAgain, u"Search Again"},
};
// The menu's own tooltip: none.
constexpr std::u16string_view kMenuTooltips[] = {u""};

// Whether the task bar was visible at start, to show it again at the end.
bool TaskBarWasVisible = false;

uint16_t High16(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }

}  // namespace

WindowHandle StartReader(InstanceHandle instance, int32_t showMode) {
  ClearReaderState();
  Reader.Instance = instance;
  // Measuring, drawing and export read the letter base and Reverse from the
  // settings as they are at that moment.
  BindLetterSettings(&Reader.FontSpec.FontAsciiBase, &Reader.Flags);
  // The start reads the settings file once: the maker-wide values here, the
  // reader's own in LoadSettings (CreateMainWindow ends the reading). The
  // program's path, written there, is a note for others written again at
  // every start: the start does not wait for it (a quiet batch).
  BeginRegistryBatch(true);
  Reader.IgnoreActivate = ReadSettingNumber(kMakerKey, u"IgnoreActivate", 0);
  Reader.FullScreen = ReadSettingNumber(kMakerKey, u"FullScreen", 0);
  Reader.AllowSipInHebrewSearch = ReadSettingNumber(kMakerKey, u"AllowSipInHebrewSearch", 1);
  if (Reader.FullScreen) Reader.TaskBarWindow = FindWindow(kTaskBarClass, u"");
  TaskBarWasVisible = Reader.TaskBarWindow && IsWindowVisible(Reader.TaskBarWindow);
  Reader.MenuBarOnBottom = ReadSettingNumber(kMakerKey, u"MenuBarOnBottom", 0);
  Reader.SurroundingGutter = ReadSettingNumber(kMakerKey, u"SurroundingGutter", 0);

  return CreateMainWindow(showMode);
}

int ReaderMain(InstanceHandle instance, std::u16string_view, int32_t showMode) {
  if (!StartReader(instance, showMode)) return 0;
  const int code = RunMessageLoop();
  // A stop for lack of memory ends the loop with the main window still
  // there (its settings are saved already): it goes before the program ends.
  DestroyWindow(Reader.MainWindow);
  if (Reader.TaskBarWindow && TaskBarWasVisible) ShowWindow(Reader.TaskBarWindow, kShowNormal);
  return code;
}

WindowHandle CreateMainWindow(int32_t showMode) {
  if (WindowHandle running = FindWindow(kReaderClass, kReaderClass)) {
    WindowHandle foreground = GetForegroundWindow();
    WindowHandle topLevel = foreground ? GetTopLevelWindow(foreground) : nullptr;
    if (foreground == running) SendNotice(running, kNoticeCommand, kCommandIndex, 0);
    if (topLevel != running) SetForegroundWindow(running);
    EndRegistryBatch();
    return nullptr;
  }
  if (Reader.TaskBarWindow) ShowWindow(Reader.TaskBarWindow, kShowHide);
  LoadSettings();
  // The start's reading of the settings file (begun in StartReader) ends
  // here, before anything can ask the user a question.
  EndRegistryBatch();
  SetCurrentArticle(0);

  RegisterWindowClass({kReaderClass, MainWindowProc, kIconProgram, kWhiteBrush, true});
  // The window comes back where the user left it, at the size its saved top
  // lines were taken at, when that place still lies on a screen; else the
  // platform's default place. "FullScreen" keeps the say over the state.
  Rect placement = {kDefaultPosition, kDefaultPosition, kDefaultPosition, kDefaultPosition};
  int32_t shownAs = showMode;
  WindowPlacement stored{};
  if (StoredWindowPlacement(&stored) && PlacementFitsScreens(stored.normal, GetScreenRects())) {
    placement = stored.normal;
    if (showMode == kShowNormal && !Reader.FullScreen) shownAs = stored.state;
  }
  WindowHandle window = CreateWindow(kReaderClass, kReaderClass, kStyleVisible, placement, nullptr, 0);
  if (!window) return nullptr;

  if (Reader.FullScreen) {
    const Rect r = GetWindowRect(window);
    SetFullScreen(window, kFullScreenAll);
    MoveWindow(window, {r.left, 0, r.left + r.right, r.bottom}, false);
  }
  ShowWindow(window, shownAs);
  UpdateWindow(window);
  // A settings file that could not be read, or will not be written, is
  // told of over the window, before anything else is asked.
  TellSettingsTroubles(window);

  if (Reader.FontSpec.FontName[0] == 0) {
    FontDialog(window, &Reader.FontSpec);
    if (Reader.TopPane) SetPaneFont(Reader.TopPane, Reader.FontSpec);
    if (Reader.BottomPane) SetPaneFont(Reader.BottomPane, Reader.FontSpec);
    TellPaneChanges();
  }
  return window;
}

void BuildBars() {
  const int32_t version = SystemVersion();
  const int32_t major = version / 100;
  const int32_t minor = version % 100;
  if (major > 4 || (major == 4 && minor >= 21)) Reader.MenuBarOnBottom = 1;

  BarHandle bar = nullptr;
  if (Reader.MenuBarOnBottom) {
    bar = CreateMenuBar(Reader.MainWindow, kMenuBarMain);
    if (bar) {
      Reader.BarWindow = bar;
      Reader.BarHeight = BarHeight(bar);
    }
  } else {
    bar = CreateCommandBar(Reader.MainWindow, kCommandBarMain);
    Reader.BarWindow = bar;
    Reader.BarHeight = BarHeight(bar);
    InsertBarMenu(bar, kMenuMain);
  }
  AddBarTooltips(bar, kMenuTooltips);
  AddBarBitmap(bar, kBitmapToolButtons, 6, 16, 16);
  AddBarButtons(bar, kButtons);
  if (Reader.FullScreen && !Reader.MenuBarOnBottom) AddBarCloseButton(bar);
  ShowBar(bar);
}

MenuHandle MainMenu(uint16_t buttonId) { return BarMenu(Reader.BarWindow, buttonId); }

int SetMenuCheck(MenuHandle menu, MenuCheckMode mode, uint16_t id, bool wanted) {
  const bool check = mode == kMenuCheckSet ? wanted : !IsMenuItemChecked(menu, id);
  CheckMenuItem(menu, id, check);
  return check ? 1 : 0;
}

intptr_t MainWindowProc(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  switch (notice) {
    case kNoticeCreate:
      Reader.MainWindow = window;
      BuildBars();
      CreatePanes(window);
      SyncReverseCheck(kMenuCheckSet);
      SyncBookmarkCheck();
      StartPanesAccessible(window);
      return 0;
    case kNoticeDestroy:
      if (TextPane* pane = Reader.TopPane ? Reader.TopPane : Reader.BottomPane) {
        ReleaseWindowSurface(window, pane->surface);
      }
      DestroyBar(Reader.BarWindow);
      Reader.BarWindow = nullptr;
      EndPanesAccessible();
      SaveSettingsAndQuit();
      return 0;
    case kNoticeSize:
      ArrangePanes(window, static_cast<uint32_t>(lParam));
      TellPaneChanges();
      return 0;
    case kNoticeActivate:
      if (Reader.IgnoreActivate) break;
      if (Low16(wParam) != 0) SetFullScreen(window, Reader.FullScreen ? kFullScreenAll : kFullScreenInputOnly);
      return 0;
    case kNoticePaint: PaintPanes(reinterpret_cast<SurfaceHandle>(wParam), window, kPaintEverything); return 0;
    case kNoticeSettingChange: HandleSettingChange(window, wParam, lParam); return 0;
    case kNoticeHelp: AboutBox(window, 0); return 0;
    case kNoticeCloseReader: DestroyWindow(window); return 0;
    // What the user does may change the panes without drawing them (a font
    // drawn by the panes themselves, a pane made the acting one): listeners
    // are told after each.
    case kNoticeCommand: {
      const int handled = HandleCommand(window, Low16(wParam));
      TellPaneChanges();
      if (handled == 0) return 0;
      break;
    }
    case kNoticeKeyDown:
      HandleKey(window, static_cast<uint32_t>(wParam));
      TellPaneChanges();
      return 0;
    case kNoticeVerticalScroll:
      HandleScroll(window, Low16(wParam), static_cast<int16_t>(High16(wParam)), reinterpret_cast<WindowHandle>(lParam));
      TellPaneChanges();
      return 0;
    case kNoticeStylusDown:
      HandleTap(window, Low16(static_cast<uintptr_t>(lParam)), High16(static_cast<uintptr_t>(lParam)));
      TellPaneChanges();
      return 0;
    default: break;
  }
  return DefaultProcedure(window, notice, wParam, lParam);
}
