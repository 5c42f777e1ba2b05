// The test backend's side of assistive technology: the program's sources,
// names and keyboard places are kept in the window records, where tests read
// them (LiveRecord); whether something listens is the test's to say, and the
// changes told are recorded in order.
#include "platform/accessible.h"
#include "platform/headless/headless.h"

namespace {

bool& Listening() {
  static bool listening = false;
  return listening;
}

}  // namespace

void SetHeadlessAccessibilityActive(bool active) { Listening() = active; }

std::vector<HeadlessAccessibleNotice>& HeadlessAccessibleNotices() {
  static std::vector<HeadlessAccessibleNotice> notices;
  return notices;
}

void SetAccessibleSource(WindowHandle window, const AccessibleSource* source) {
  if (WindowRecord* record = LiveRecord(window)) record->accessibleSource = source;
}

bool AccessibilityActive() { return Listening(); }

void NotifyAccessible(WindowHandle window, int32_t part, uint8_t change, int32_t item) {
  if (LiveRecord(window)) HeadlessAccessibleNotices().push_back({window, part, change, item});
}

void ShowKeyboardFocus(WindowHandle window, const Rect* rect) {
  WindowRecord* record = LiveRecord(window);
  if (!record) return;
  record->keyboardFocus.reset();
  if (rect) record->keyboardFocus = *rect;
}

void SetAccessibleName(WindowHandle control, std::u16string_view name, uint8_t role) {
  WindowRecord* record = LiveRecord(control);
  if (!record) return;
  record->accessibleName = name;
  record->accessibleRole = role;
}

void SetAccessibleReversed(WindowHandle edit, bool reversed) {
  if (WindowRecord* record = LiveRecord(edit)) record->accessibleReversed = reversed;
}
