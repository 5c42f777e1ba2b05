// The Qt backend's side of assistive technology: the program's parts of a
// window as Qt accessibility objects, their changes as Qt's accessibility
// events, the keyboard's place as a focus frame, and the names and roles
// the program gives controls.
#include <QAccessible>
#include <QWidget>

#include "platform/accessible.h"
#include "platform/qt/window_qt.h"

void SetAccessibleSource(WindowHandle window, const AccessibleSource* source) {
  if (PlatformWindow* record = LiveWindow(window)) record->accessibleSource = source;
}

bool AccessibilityActive() { return QAccessible::isActive(); }

void NotifyAccessible(WindowHandle window, int32_t, uint8_t, int32_t) {
  if (!QAccessible::isActive() || !LiveWindow(window)) return;
}

void ShowKeyboardFocus(WindowHandle window, const Rect* rect) {
  PlatformWindow* record = LiveWindow(window);
  if (!record) return;
  record->keyboardFocus.reset();
  if (rect) record->keyboardFocus = *rect;
  if (record->widget) record->widget->update();
}

void SetAccessibleName(WindowHandle control, std::u16string_view name, uint8_t role) {
  PlatformWindow* record = LiveWindow(control);
  if (!record) return;
  record->accessibleName = name;
  record->accessibleRole = role;
  if (record->widget) record->widget->setAccessibleName(ToQString(name));
}

void SetAccessibleReversed(WindowHandle edit, bool reversed) {
  if (PlatformWindow* record = LiveWindow(edit)) record->accessibleReversed = reversed;
}
