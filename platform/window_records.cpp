// The window manager's rules that both backends keep alike; see
// platform/window_records.h.
//
// Sections: classes; window records; marks, painting and sizes; dialog
// units; menus and check marks.
#include "platform/window_records.h"

#include <algorithm>
#include <optional>

#include "platform/surface_state.h"

namespace {

// Function-local static, so the registry is built on first use. FindWindowClass hands out pointers
// into this vector. A later push_back that reallocates, or a clear, leaves those pointers
// dangling.
std::vector<RegisteredClass>& Classes() {
  static std::vector<RegisteredClass> classes;
  return classes;
}

}  // namespace

// --- Classes ------------------------------------------------------------------------

bool RegisterWindowClass(const WindowClass& windowClass) {
  // The first registration of a name is kept and later ones are refused. The comparison is exact
  // on UTF-16 code units, so names that differ only in case are distinct.
  if (FindWindowClass(windowClass.name)) return false;
  Classes().push_back({std::u16string(windowClass.name), windowClass.procedure, windowClass.iconId,
                       windowClass.backgroundBrush, windowClass.redrawOnResize});
  return true;
}

const RegisteredClass* FindWindowClass(std::u16string_view name) {
  // Linear search in registration order; at most one entry can match because duplicates are
  // refused.
  for (const RegisteredClass& c : Classes()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void ForgetWindowClasses() { Classes().clear(); }

// --- Window records ----------------------------------------------------------------

void DestroyInOrder(WindowHandle window, void (*release)(WindowHandle)) {
  WindowRecord* r = LiveRecord(window);
  // The destroying flag stops re-entry: a DestroyWindow reached again while this one runs returns
  // here instead of sending kNoticeDestroy twice.
  if (!r || r->destroying) return;
  r->destroying = true;
  // Sent before any child is touched, so the procedure still sees its children and its record.
  SendNotice(window, kNoticeDestroy, 0, 0);
  // Iterating the live vector while entries are erased from it would skip or overrun elements.
  const std::vector<WindowHandle> children = r->children;  // each child leaves the list as it goes
  for (WindowHandle child : children) DestroyWindow(child);
  // Runs only after every child has gone; r is not read again after the loop.
  release(window);
}

void ForgetRecord(WindowHandle window, WindowRecord& record, WindowRecord* parent) {
  // The record is flagged rather than erased, so LiveRecord can still refuse the stale handle.
  // std::erase removes every occurrence from the parent's list.
  record.destroyed = true;
  if (parent) std::erase(parent->children, window);
}

// --- Marks, painting and sizes ---------------------------------------------------------

bool MarkForPaint(WindowRecord& record, const Rect& client, const Rect* rect, bool erase) {
  // With rect null the whole client area is marked. Otherwise rect is clipped first:
  // {-10,-10,20,20} over client {0,0,100,50} adds {0,0,20,20}.
  const Rect r = rect ? RectIntersection(*rect, client) : client;
  // An empty clip leaves both the mark and its erase flag untouched.
  if (RectIsEmpty(r)) return false;
  // The mark is one rect covering both: marking {0,0,10,10} and then {90,90,100,100} leaves
  // {0,0,100,100} dirty.
  record.dirty = RectUnion(record.dirty, r);
  // Erase is sticky: once any mark asks for it, it stays until TakePaintMark clears it.
  record.erase = record.erase || erase;
  return true;
}

void MarkNewSize(WindowRecord& record, const Rect& client, int32_t oldWidth, int32_t oldHeight) {
  // The old mark is clipped to the new client area. When nothing remains, it is reset to {} so
  // later unions start from nothing.
  record.dirty = RectIntersection(record.dirty, client);
  if (RectIsEmpty(record.dirty)) record.dirty = {};
  if (record.redrawOnResize) {
    MarkForPaint(record, client, nullptr, true);
    return;
  }
  // Only the newly exposed strips are marked. From 80x40 to 100x50 this marks {80,0,100,50} and
  // {0,40,100,50}. On shrinking, the strips start past the client edge, clip to empty and add
  // nothing.
  const Rect right{oldWidth, 0, client.right, client.bottom};
  const Rect below{0, oldHeight, client.right, client.bottom};
  MarkForPaint(record, client, &right, true);
  MarkForPaint(record, client, &below, true);
}

intptr_t SizeParameter(int32_t width, int32_t height) {
  // Each side keeps only its low 16 bits. For example, 640x480 gives 0x01E00280, and -1 becomes
  // 0xFFFF.
  const auto w = static_cast<uint32_t>(width) & 0xFFFF;
  const auto h = static_cast<uint32_t>(height) & 0xFFFF;
  return static_cast<intptr_t>(w | h << 16);
}

void PaintIfMarked(WindowHandle window) {
  const WindowRecord* r = LiveRecord(window);
  // If the window is not live, nothing is marked, or the window is hidden, no notice is sent and
  // the mark stays for a later call.
  if (!r || RectIsEmpty(r->dirty) || !IsWindowVisible(window)) return;
  // The mark is not cleared here; BeginPaint clears it when the procedure calls it.
  SendNotice(window, kNoticePaint, 0, 0);
}

SurfaceHandle TakePaintMark(WindowHandle window, Rect* dirty) {
  WindowRecord* r = LiveRecord(window);
  // The erase notice goes out only when the mark asks for it, a surface exists and something is
  // marked.
  if (r && r->surface && r->erase && !RectIsEmpty(r->dirty)) {
    // The procedure erases, or DefaultProcedure fills with the class brush;
    // the mark stays set meanwhile so that either knows the part to erase.
    SendNotice(window, kNoticeEraseBackground, reinterpret_cast<uintptr_t>(r->surface), 0);
    // Looked up again because the procedure may have destroyed the window. A gone window then
    // yields null and an empty dirty.
    r = LiveRecord(window);
  }
  // This also covers a window with no surface: dirty is zeroed and the mark is left as it was.
  if (!r || !r->surface) {
    if (dirty) *dirty = {0, 0, 0, 0};
    return nullptr;
  }
  if (dirty) *dirty = r->dirty;
  // Cleared after the copy, so a second BeginPaint with no new mark gets an empty rect.
  r->dirty = {};
  r->erase = false;
  return r->surface;
}

intptr_t DefaultPaintAnswer(WindowHandle window, uint32_t notice, uintptr_t wParam) {
  if (notice == kNoticePaint) {
    Rect dirty;
    // BeginPaint clears the mark even when nothing is drawn. Without this, the next PaintIfMarked
    // would send kNoticePaint again.
    if (BeginPaint(window, &dirty)) EndPaint(window);
    return 0;
  }
  if (notice != kNoticeEraseBackground) return 0;
  const WindowRecord* r = LiveRecord(window);
  if (!r || !r->surface) return 0;
  // A wParam of 0 falls back to the window's own surface.
  const SurfaceHandle surface = wParam ? reinterpret_cast<SurfaceHandle>(wParam) : r->surface;
  // Only the marked rect is filled; TakePaintMark still holds it at this point. The answer is 1
  // even when nothing was marked.
  if (!RectIsEmpty(r->dirty)) FillRect(surface, r->dirty, r->brush);
  return 1;
}

// --- Dialog units --------------------------------------------------------------------------

int32_t DialogUnitsX(const DialogBaseUnits& units, int32_t x) { return x * units.width / 4; }
// Integer division truncates: with height 13, y=5 gives 65/8=8.
int32_t DialogUnitsY(const DialogBaseUnits& units, int32_t y) { return y * units.height / 8; }

Rect DialogControlRect(const DialogBaseUnits& units, const DialogControlResource& control) {
  // Position and size are converted separately, so a control's size does not depend on where it
  // sits. With base width 6, x=1 and width 1 give left 1 and right 2; converting x+width would
  // give right 3.
  const int32_t left = DialogUnitsX(units, control.x);
  const int32_t top = DialogUnitsY(units, control.y);
  return {left, top, left + DialogUnitsX(units, control.width), top + DialogUnitsY(units, control.height)};
}

Rect CentredOver(const Rect& over, int32_t width, int32_t height) {
  // Odd leftovers round toward zero: over width 101 with width 50 gives offset 25. A rect wider
  // than over gets a negative offset and overhangs both sides, for example 120 over 100 gives -10.
  const int32_t left = over.left + (RectWidth(over) - width) / 2;
  const int32_t top = over.top + (RectHeight(over) - height) / 2;
  return {left, top, left + width, top + height};
}

// --- Menus and check marks -------------------------------------------------------------------

const MenuResource* LoadMenuBarMenus(BarMenus& bar, uint16_t menuBarId) {
  // Any failing lookup or parse returns before bar is touched.
  const ResourceEntry* resource = FindResource(menuBarId, kResourceRcData);
  if (!resource) return nullptr;
  const std::optional<MenuBarResource> menuBar = ParseMenuBar({LoadResource(resource), SizeofResource(resource)});
  if (!menuBar) return nullptr;
  const MenuResource* menu = FindMenu(menuBar->menuId);
  if (!menu) return nullptr;
  // Buttons and menus are replaced together, so menus[i] belongs to buttons[i].
  bar.buttons = menuBar->buttons;
  bar.menus.clear();
  for (const MenuBarButton& button : bar.buttons) {
    std::unique_ptr<PlatformMenu> popup;
    // A button with an out-of-range popup index still gets a slot, left null, so the indices stay
    // aligned.
    if (button.popup < menu->popups.size()) {
      // The popup pointers point into the MenuResource that FindMenu returned.
      popup = std::make_unique<PlatformMenu>(PlatformMenu{&bar, {&menu->popups[button.popup]}});
    }
    bar.menus.push_back(std::move(popup));
  }
  return menu;
}

const MenuResource* InsertMenuPopups(BarMenus& bar, uint16_t menuId) {
  const MenuResource* menu = FindMenu(menuId);
  if (!menu) return nullptr;
  // The one menu is created on first insert and later inserts append to it. Inserting the same
  // menu twice therefore lists its popups twice.
  if (bar.menus.empty()) bar.menus.push_back(std::make_unique<PlatformMenu>(PlatformMenu{&bar, {}}));
  for (const PopupResource& popup : menu->popups) bar.menus.front()->popups.push_back(&popup);
  return menu;
}

MenuHandle MenuOfButton(const BarMenus& bar, bool atBottom, uint16_t buttonId) {
  // Not at the bottom means a command bar: any id gives its one menu, or nothing before the first
  // insert.
  if (!atBottom) return bar.menus.empty() ? nullptr : bar.menus.front().get();
  // Bounded by both sizes; the first matching button wins, and its slot may be null.
  for (size_t i = 0; i < bar.buttons.size() && i < bar.menus.size(); ++i) {
    if (bar.buttons[i].command == buttonId) return bar.menus[i].get();
  }
  return nullptr;
}

bool SetMenuCheck(PlatformMenu* menu, uint16_t command, bool checked) {
  // Marks live in the bar, so a command held by two menus of one bar shows the same mark in both.
  if (!menu || !PopupsHold(menu->popups, command)) return false;
  if (checked) {
    menu->bar->checked.insert(command);
  } else {
    menu->bar->checked.erase(command);
  }
  return true;
}

bool MenuCheck(const PlatformMenu* menu, uint16_t command) {
  return menu && PopupsHold(menu->popups, command) && menu->bar->checked.contains(command);
}

std::vector<uint16_t> RadioCheckMenu(PlatformMenu* menu, uint16_t first, uint16_t last, uint16_t command) {
  std::vector<uint16_t> changed;
  if (!menu || !PopupsHold(menu->popups, command)) return changed;
  for (const PopupResource* popup : menu->popups) {
    for (const MenuItemResource& item : popup->items) {
      // Separators (id 0) and command itself are skipped. With range 10..12, command 11 and items
      // 10..13, ids 10 and 12 are cleared and 13 is left alone.
      if (item.id == 0 || item.id == command || item.id < first || item.id > last) continue;
      menu->bar->checked.erase(item.id);
      // Each id is listed once even when several popups hold it. An id is listed even if it was
      // already unchecked.
      if (std::find(changed.begin(), changed.end(), item.id) == changed.end()) changed.push_back(item.id);
    }
  }
  menu->bar->checked.insert(command);
  // No duplicate can arise, because command was skipped in the loop.
  changed.push_back(command);
  return changed;
}
