#pragma once
// The rules of the window manager that do not depend on the toolkit, kept
// once for both backends: the class registry, the record behind a window
// handle and the refusal of stale handles, the order of a window's going,
// marking for paint and the size notice's parameter, dialog units, and the
// menus of a bar with their check marks. A backend keeps only its widgets,
// events, pixels and fonts, and gives these rules the one call they need
// back from it, LiveRecord.
//
// Sections: classes; window records; marks, painting and sizes; dialog
// units; menus and check marks.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessible.h"
#include "platform/rect.h"
#include "platform/resources.h"
#include "platform/surface.h"
#include "platform/window.h"

// --- Classes ------------------------------------------------------------------------

// A class as RegisterWindowClass keeps it.
struct RegisteredClass {
  std::u16string name;
  NoticeProcedure procedure;
  uint16_t iconId;
  int32_t backgroundBrush;
  bool redrawOnResize;
};

// The class of that name; nothing when none is registered.
const RegisteredClass* FindWindowClass(std::u16string_view name);
// Forgets every class (the test backend's reset).
void ForgetWindowClasses();

// --- Window records ----------------------------------------------------------------

// What every window has, whatever stands behind it: its class and title, the
// procedure its notices go to, its place among its parent's children, the
// part marked for painting, and how far its going has got.
struct WindowRecord {
  std::u16string className;             // its class; "ScrollBar" for a scroll bar
  std::u16string title;                 // as created; FindWindow matches it
  NoticeProcedure procedure = nullptr;  // the class's; a control's answers 0
  WindowHandle parent = nullptr;        // nothing for a top-level window
  std::vector<WindowHandle> children;   // the live children, in the order created
  Rect dirty{};                         // the part marked for painting; empty when nothing is
  bool erase = false;                   // the mark asks for the background to be erased
  bool destroying = false;              // kNoticeDestroy is on its way; a second DestroyWindow does nothing
  bool destroyed = false;               // gone; the record stays so that a stale handle is refused
  SurfaceHandle surface = nullptr;      // the kept surface of the client size; nothing for a control without one
  BrushHandle brush = nullptr;          // the class's stock background brush
  bool redrawOnResize = false;          // a change of size marks the whole window
  // What assistive technology learns of the window: the program's source of
  // its parts, the keyboard's place, a control's name and role, and whether an
  // edit's text reads backwards (platform/accessible.h).
  const AccessibleSource* accessibleSource = nullptr;
  std::optional<Rect> keyboardFocus;
  std::u16string accessibleName;
  uint8_t accessibleRole = 0;
  bool accessibleReversed = false;
};

// Given by each backend: the record of a live window of this run; nothing
// for a destroyed window, the window of another start, or a handle the
// backend never gave.
WindowRecord* LiveRecord(WindowHandle window);

// The record among records that a handle stands for; nothing for one the
// list does not hold. Handles are compared, never followed, so that a stale
// one is refused rather than read.
template <typename Record>
Record* FindRecord(const std::vector<std::unique_ptr<Record>>& records, const void* handle) {
  if (!handle) return nullptr;
  for (const auto& record : records) {
    if (record.get() == handle) return record.get();
  }
  return nullptr;
}

// The going of a window, in the order both backends keep: kNoticeDestroy
// reaches it while it and its children are still there; then each child
// goes the same way, the first made first; then release takes the window
// away (the backend's part: widgets, bars, surfaces). Nothing for a window
// that is not live or is already going.
void DestroyInOrder(WindowHandle window, void (*release)(WindowHandle));

// Marks the record gone and takes it from its parent's children; parent is
// the parent's record, nothing when there is none.
void ForgetRecord(WindowHandle window, WindowRecord& record, WindowRecord* parent);

// --- Marks, painting and sizes ---------------------------------------------------------

// Adds rect (all of the client area for none), clipped to the client area,
// to the record's mark; false when nothing was added.
bool MarkForPaint(WindowRecord& record, const Rect& client, const Rect* rect, bool erase);

// After a change of client size from (oldWidth, oldHeight) to the client
// area client: the mark keeps what lies inside, and the whole window (a
// class with redrawOnResize) or the new area only is marked with erase.
void MarkNewSize(WindowRecord& record, const Rect& client, int32_t oldWidth, int32_t oldHeight);

// The lParam of kNoticeSize: width | height << 16.
intptr_t SizeParameter(int32_t width, int32_t height);

// UpdateWindow's rule: kNoticePaint, now, when something is marked and the
// window is visible (IsWindowVisible).
void PaintIfMarked(WindowHandle window);

// BeginPaint's rule: when the mark asks for erasing and is not empty,
// kNoticeEraseBackground (wParam: the surface) first, the mark still set;
// then the mark is handed over in dirty and cleared. The window's surface,
// or nothing (dirty empty) for a window without one or one gone meanwhile.
SurfaceHandle TakePaintMark(WindowHandle window, Rect* dirty);

// DefaultProcedure's answer to the painting notices: kNoticePaint runs
// BeginPaint and EndPaint; kNoticeEraseBackground fills the marked part of
// the surface in wParam (the window's when 0) with the class brush and
// answers 1. Any other notice: 0, nothing done.
intptr_t DefaultPaintAnswer(WindowHandle window, uint32_t notice, uintptr_t wParam);

// --- Dialog units --------------------------------------------------------------------------

// Pixels of x and y dialog units by the base units: x * width / 4, y * height / 8.
int32_t DialogUnitsX(const DialogBaseUnits& units, int32_t x);
int32_t DialogUnitsY(const DialogBaseUnits& units, int32_t y);
// A template's control in pixels of the dialog's client area.
Rect DialogControlRect(const DialogBaseUnits& units, const DialogControlResource& control);
// The top left that centres a width by height rect over the rect over.
Rect CentredOver(const Rect& over, int32_t width, int32_t height);

// --- Menus and check marks -------------------------------------------------------------------

// The menus of a bar and their check marks: a menu bar has one popup per
// button (none for a popup its menu lacks), a command bar one menu over all
// the popups inserted. The program owns every check mark: it is kept here
// by item id, for all the bar's menus at once.
struct BarMenus {
  std::vector<MenuBarButton> buttons;                // a menu bar's, from its resource
  std::vector<std::unique_ptr<PlatformMenu>> menus;  // see above
  std::set<uint16_t> checked;                        // the checked item ids
};

struct PlatformMenu {
  BarMenus* bar;
  std::vector<const PopupResource*> popups;  // the items it holds
};

// A menu bar's menus from its resource: the menu it names, or nothing (and
// nothing changed) when the resource or its menu is missing.
const MenuResource* LoadMenuBarMenus(BarMenus& bar, uint16_t menuBarId);
// Inserts the popups of menu menuId into a command bar's one menu; the menu,
// or nothing (and nothing changed) when it is missing.
const MenuResource* InsertMenuPopups(BarMenus& bar, uint16_t menuId);
// BarMenu's rule: a command bar's one menu for any id; a menu bar's popup of
// that button; nothing for none.
MenuHandle MenuOfButton(const BarMenus& bar, bool atBottom, uint16_t buttonId);

// The menu among the bars that a handle stands for, the bars gone (by gone)
// left out; nothing else.
template <typename Bar, typename Gone>
PlatformMenu* FindMenuRecord(const std::vector<std::unique_ptr<Bar>>& bars, MenuHandle menu, Gone gone) {
  if (!menu) return nullptr;
  for (const auto& bar : bars) {
    if (gone(*bar)) continue;
    for (const auto& m : bar->menus) {
      if (m.get() == menu) return m.get();
    }
  }
  return nullptr;
}

// CheckMenuItem's rule; false, nothing changed, for an id the menu lacks.
bool SetMenuCheck(PlatformMenu* menu, uint16_t command, bool checked);
// IsMenuItemChecked's rule.
bool MenuCheck(const PlatformMenu* menu, uint16_t command);
// CheckMenuRadioItem's rule: command checked and the menu's other items with
// ids in first..last cleared. Gives the ids whose marks were set, command
// last; nothing, and nothing changed, when the menu lacks command.
std::vector<uint16_t> RadioCheckMenu(PlatformMenu* menu, uint16_t first, uint16_t last, uint16_t command);
