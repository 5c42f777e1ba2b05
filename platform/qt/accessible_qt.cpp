// The Qt backend's side of assistive technology: the program's parts of a
// window as Qt accessibility objects, their changes as Qt's accessibility
// events, the keyboard's place as a focus frame, and the names and roles
// the program gives controls.
//
// A window whose record has a source of parts (the main window, a dialog's
// client area) gets an interface that keeps its real children (scroll bars,
// the bar, a dialog's controls) and adds one child per part after them:
//   - a text part is a read-only document (AT-SPI: a document frame with a
//     text interface), read by characters, words and '\n' lines, with its
//     highlighted range as its selection and a caret kept here per part;
//   - a tree part is a tree (AT-SPI: tree) of tree items;
//   - a keys part is a grouping (AT-SPI: panel) of push buttons.
// Text and items are asked of the program only when an interface asks, and
// kept until the program tells a change of that part. Qt builds none of it
// while no assistive technology listens.
//
// The controls the backend draws itself get interfaces here too: the edit
// (a text interface, reversed for an edit whose text reads backwards), the
// owner-drawn button (a push button, or a link when the program says so),
// and the items of the bar's popups (named without the shortcut that their
// text carries after a tab).
//
// Events go to Qt's bridge (AT-SPI), or to a test's listener in its place.
//
// Sections: records; items; parts; the window's interface; the edit; the
// owner-drawn button; the bar's menu items; the factory; the calls of
// platform/accessible.h.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/accessible.h"
#include "platform/qt/window_qt.h"

namespace {

AccessibleListener& Listener() {
  static AccessibleListener listener = nullptr;
  return listener;
}

bool Listening() { return Listener() || QAccessible::isActive(); }

// Tells listeners of an event: the test's listener, or Qt's bridge.
void Send(QAccessibleEvent* event) {
  if (AccessibleListener listener = Listener()) {
    listener(event);
  } else {
    QAccessible::updateAccessibility(event);
  }
}

// --- Records ---------------------------------------------------------------------------

// The live record of a window whose widget is widget and that has a source
// of parts; nothing else.
PlatformWindow* SourceWindowOf(const QWidget* widget) {
  PlatformWindow* w = WindowOfWidget(widget);
  return w && w->surface && w->accessibleSource ? w : nullptr;
}

QRect GlobalRect(const QWidget* widget, const Rect& rect) {
  if (!widget || RectIsEmpty(rect)) return {};
  return {widget->mapToGlobal(QPoint(rect.left, rect.top)), QSize(RectWidth(rect), RectHeight(rect))};
}

// The action names of items besides Qt's own press and set-focus.
const QString& ExpandAction() {
  static const QString name = QStringLiteral("expand");
  return name;
}
const QString& CollapseAction() {
  static const QString name = QStringLiteral("collapse");
  return name;
}

// The interfaces a parent makes for its children, kept by their ids: Qt's
// cache owns them, and at the application's end may delete a child before
// its parent.
template <typename Child>
class Children {
 public:
  Children() = default;
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;
  ~Children() {
    for (const QAccessible::Id id : ids_) {
      if (id) QAccessible::deleteAccessibleInterface(id);
    }
  }

  // The child at index, made by make when there is none yet.
  template <typename Make>
  Child* At(size_t index, Make make) {
    if (ids_.size() <= index) ids_.resize(index + 1, 0);
    if (QAccessibleInterface* kept = ids_[index] ? QAccessible::accessibleInterface(ids_[index]) : nullptr) {
      return static_cast<Child*>(kept);
    }
    Child* made = make();
    ids_[index] = QAccessible::registerAccessibleInterface(made);
    return made;
  }

  int IndexOf(const QAccessibleInterface* child) const {
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == child) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  std::vector<QAccessible::Id> ids_;
};

class PartInterface;

// --- Items -----------------------------------------------------------------------------

// One item of a tree or keys part: a tree item or a push button. It asks its
// part for what it is each time, so that an interface kept across a change
// of the items stands for the item now at its place.
class ItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ItemInterface(PartInterface* part, int index) : part_(part), index_(index) {}

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override;
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  std::optional<AccessibleItem> Item() const;

  PartInterface* part_;
  int index_;
};

// --- Parts -----------------------------------------------------------------------------

// One part of a window: a text part, a tree or a group of keys.
class PartInterface : public QAccessibleInterface, public QAccessibleTextInterface {
 public:
  PartInterface(QWidget* widget, WindowHandle window, int part) : widget_(widget), window_(window), part_(part) {}

  // The window's record while the part is there.
  PlatformWindow* Record() const {
    PlatformWindow* w = LiveWindow(window_);
    if (!w || !widget_ || w->widget != widget_ || !w->accessibleSource) return nullptr;
    const AccessibleSource* source = w->accessibleSource;
    if (!source->partCount || part_ >= source->partCount(w)) return nullptr;
    return w;
  }

  std::optional<AccessiblePart> Describe() const {
    PlatformWindow* w = Record();
    AccessiblePart part;
    if (!w || !w->accessibleSource->describePart || !w->accessibleSource->describePart(w, part_, &part)) return {};
    return part;
  }

  // The part's text, asked once per change.
  const AccessibleText& Text() const {
    DropIfOld();
    if (!text_) {
      text_.emplace();
      PlatformWindow* w = Record();
      if (!w || !w->accessibleSource->describeText || !w->accessibleSource->describeText(w, part_, &*text_)) {
        text_.emplace();
      }
    }
    return *text_;
  }

  // The part's items, asked once per change.
  const std::vector<AccessibleItem>& Items() const {
    DropIfOld();
    if (!itemList_) {
      itemList_.emplace();
      PlatformWindow* w = Record();
      if (!w || !w->accessibleSource->describeItems || !w->accessibleSource->describeItems(w, part_, &*itemList_)) {
        itemList_->clear();
      }
    }
    return *itemList_;
  }

  uint8_t Kind() const {
    const std::optional<AccessiblePart> part = Describe();
    return part ? part->kind : 0;
  }

  bool Act(int index, uint8_t action) {
    PlatformWindow* w = Record();
    if (!w || !w->accessibleSource->act) return false;
    const bool done = w->accessibleSource->act(w, part_, index, action);
    // What the program did may have changed the items; it tells, but what
    // was kept is not trusted past an action.
    itemList_.reset();
    return done;
  }

  ItemInterface* Item(int index) const {
    if (index < 0 || index >= static_cast<int>(Items().size())) return nullptr;
    auto* self = const_cast<PartInterface*>(this);
    return items_.At(static_cast<size_t>(index), [self, index] { return new ItemInterface(self, index); });
  }

  QWidget* Widget() const { return widget_; }
  bool WidgetHasFocus() const { return widget_ && widget_->hasFocus(); }

  // The program told a change of this part: what was kept goes, and
  // listeners hear of it.
  void Changed(uint8_t change, int32_t item) {
    const std::optional<AccessibleText> before = text_;
    text_.reset();
    itemList_.reset();
    if (const PlatformWindow* w = Record()) keptAt_ = w->accessibleChanges;
    switch (change) {
      case kAccessibleTextChanged: {
        const AccessibleText& now = Text();
        caret_ = std::clamp(now.visibleStart, 0, static_cast<int>(now.text.size()));
        QAccessibleTextUpdateEvent update(this, 0, before ? ToQString(before->text) : QString(), ToQString(now.text));
        Send(&update);
        QAccessibleTextCursorEvent cursor(this, caret_);
        Send(&cursor);
        break;
      }
      case kAccessibleScrolled: {
        QAccessibleEvent shown(this, QAccessible::VisibleDataChanged);
        Send(&shown);
        // A caret scrolled out of sight comes to the first character shown,
        // where a reader goes on reading.
        const AccessibleText& now = Text();
        if (Kind() == kAccessibleText && (caret_ < now.visibleStart || caret_ >= now.visibleEnd) &&
            now.visibleEnd > now.visibleStart) {
          caret_ = now.visibleStart;
          QAccessibleTextCursorEvent cursor(this, caret_);
          Send(&cursor);
        }
        break;
      }
      case kAccessibleSelectionChanged: {
        const AccessibleText& now = Text();
        const int count = static_cast<int>(now.text.size());
        const int start = std::clamp(now.selectionStart, 0, count);
        const int end = std::clamp(now.selectionEnd, start, count);
        QAccessibleTextSelectionEvent selection(this, start, end);
        Send(&selection);
        if (end > start) {
          caret_ = start;
          QAccessibleTextCursorEvent cursor(this, caret_);
          Send(&cursor);
        }
        break;
      }
      case kAccessibleFocusChanged: {
        if (item >= 0) {
          if (ItemInterface* focused = Item(item)) {
            QAccessibleEvent focus(focused, QAccessible::Focus);
            Send(&focus);
          }
        } else {
          const std::optional<AccessiblePart> part = Describe();
          if (part && part->state & kAccessibleFocused) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            Send(&focus);
          }
        }
        break;
      }
      case kAccessibleItemsChanged: {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        Send(&reorder);
        break;
      }
      default: break;
    }
  }

  // QAccessibleInterface
  bool isValid() const override { return Record() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
  }
  QAccessibleInterface* child(int index) const override { return Kind() == kAccessibleText ? nullptr : Item(index); }
  int childCount() const override { return Kind() == kAccessibleText ? 0 : static_cast<int>(Items().size()); }
  int indexOfChild(const QAccessibleInterface* child) const override { return items_.IndexOf(child); }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* item = Item(i);
      if (item && item->rect().contains(x, y)) return item;
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const std::vector<AccessibleItem>& items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].state & kAccessibleFocused) return Item(static_cast<int>(i));
    }
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return {};
    const std::optional<AccessiblePart> part = Describe();
    return part ? ToQString(part->name) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const std::optional<AccessiblePart> part = Describe();
    return part ? GlobalRect(widget_, part->rect) : QRect();
  }
  QAccessible::Role role() const override {
    switch (Kind()) {
      case kAccessibleText: return QAccessible::Document;
      case kAccessibleTree: return QAccessible::Tree;
      case kAccessibleKeys: return QAccessible::Grouping;
      default: return QAccessible::NoRole;
    }
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const std::optional<AccessiblePart> part = Describe();
    if (!part) {
      s.invalid = true;
      return s;
    }
    if (RectIsEmpty(part->rect)) s.invisible = s.offscreen = true;
    if (part->kind == kAccessibleText) {
      s.readOnly = true;
      s.multiLine = true;
      s.selectableText = true;
      s.focusable = true;
      s.focused = (part->state & kAccessibleFocused) && WidgetHasFocus();
    } else {
      s.focusable = part->kind == kAccessibleTree;
      s.focused = part->kind == kAccessibleTree && WidgetHasFocus() && !focusChild();
    }
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface && Kind() == kAccessibleText) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return nullptr;
  }

  // QAccessibleTextInterface: the text in reading order, the highlighted
  // range as the one selection, the caret kept here.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || selectionCount() == 0) return;
    const AccessibleText& t = Text();
    *start = std::clamp(t.selectionStart, 0, characterCount());
    *end = std::clamp(t.selectionEnd, *start, characterCount());
  }
  int selectionCount() const override {
    const AccessibleText& t = Text();
    return t.selectionEnd > t.selectionStart && t.selectionStart < characterCount() ? 1 : 0;
  }
  void addSelection(int, int) override {}  // the text is read only; only a search highlights
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return std::clamp(caret_, 0, characterCount()); }
  void setCursorPosition(int position) override {
    caret_ = std::clamp(position, 0, characterCount());
    // The pane brings the character into view, where the reader is.
    Act(caret_, kAccessibleShowCharacter);
  }
  QString text(int start, int end) const override {
    const int count = characterCount();
    start = std::clamp(start, 0, count);
    end = end < 0 ? count : std::clamp(end, start, count);
    return ToQString(
        std::u16string_view(Text().text).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  }
  int characterCount() const override { return static_cast<int>(Text().text.size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int start, int) override {
    Act(std::clamp(start, 0, characterCount()), kAccessibleShowCharacter);
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    (void)offset;
    return {};
  }

 private:
  // Forgets what was kept when the program told a change since: while
  // nothing listened, changes are only counted.
  void DropIfOld() const {
    const PlatformWindow* w = Record();
    const uint32_t changes = w ? w->accessibleChanges : keptAt_;
    if (changes == keptAt_) return;
    keptAt_ = changes;
    text_.reset();
    itemList_.reset();
  }

  QPointer<QWidget> widget_;
  WindowHandle window_;
  int part_;
  int caret_ = 0;
  mutable uint32_t keptAt_ = 0;
  mutable std::optional<AccessibleText> text_;
  mutable std::optional<std::vector<AccessibleItem>> itemList_;
  mutable Children<ItemInterface> items_;
};

bool ItemInterface::isValid() const { return part_->isValid() && index_ < static_cast<int>(part_->Items().size()); }

QWindow* ItemInterface::window() const { return part_->window(); }

QAccessibleInterface* ItemInterface::parent() const { return part_; }

std::optional<AccessibleItem> ItemInterface::Item() const {
  const std::vector<AccessibleItem>& items = part_->Items();
  if (index_ >= static_cast<int>(items.size())) return {};
  return items[static_cast<size_t>(index_)];
}

QString ItemInterface::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return {};
  const std::optional<AccessibleItem> item = Item();
  return item ? ToQString(item->name) : QString();
}

QRect ItemInterface::rect() const {
  const std::optional<AccessibleItem> item = Item();
  return item ? GlobalRect(part_->Widget(), item->rect) : QRect();
}

QAccessible::Role ItemInterface::role() const {
  return part_->Kind() == kAccessibleTree ? QAccessible::TreeItem : QAccessible::Button;
}

QAccessible::State ItemInterface::state() const {
  QAccessible::State s;
  const std::optional<AccessibleItem> item = Item();
  if (!item) {
    s.invalid = true;
    return s;
  }
  if (RectIsEmpty(item->rect)) s.invisible = s.offscreen = true;
  if (part_->Kind() == kAccessibleTree) {
    s.focusable = true;
    s.focused = (item->state & kAccessibleFocused) && part_->WidgetHasFocus();
    s.expandable = (item->state & kAccessibleExpandable) != 0;
    s.expanded = s.expandable && (item->state & kAccessibleExpanded);
    s.collapsed = s.expandable && !(item->state & kAccessibleExpanded);
    // The entry of the page shown: the one chosen.
    s.selectable = !s.expandable;
    s.selected = (item->state & kAccessibleCurrent) != 0;
  }
  return s;
}

QStringList ItemInterface::actionNames() const {
  if (part_->Kind() != kAccessibleTree) return {pressAction()};
  const std::optional<AccessibleItem> item = Item();
  QStringList names{pressAction()};
  if (item && item->state & kAccessibleExpandable) {
    names << (item->state & kAccessibleExpanded ? CollapseAction() : ExpandAction());
  }
  names << setFocusAction();
  return names;
}

void ItemInterface::doAction(const QString& name) {
  if (!Item()) return;
  if (name == pressAction() || name == toggleAction()) {
    part_->Act(index_, kAccessibleActivate);
  } else if (name == ExpandAction()) {
    part_->Act(index_, kAccessibleExpand);
  } else if (name == CollapseAction()) {
    part_->Act(index_, kAccessibleCollapse);
  } else if (name == setFocusAction()) {
    part_->Act(index_, kAccessibleFocus);
  }
}

// --- The window's interface ------------------------------------------------------------

// A window with parts: its widgets' children first, then one child per part.
class SourceWindowInterface : public QAccessibleWidget {
 public:
  explicit SourceWindowInterface(QWidget* widget)
      : QAccessibleWidget(widget, widget->isWindow() ? QAccessible::Window : QAccessible::Client) {}

  PartInterface* Part(int index) const {
    PlatformWindow* w = SourceWindowOf(widget());
    if (!w || index < 0 || !w->accessibleSource->partCount || index >= w->accessibleSource->partCount(w)) {
      return nullptr;
    }
    QWidget* window = widget();
    return parts_.At(static_cast<size_t>(index), [window, w, index] { return new PartInterface(window, w, index); });
  }

  int PartCount() const {
    PlatformWindow* w = SourceWindowOf(widget());
    return w && w->accessibleSource->partCount ? std::max(w->accessibleSource->partCount(w), 0) : 0;
  }

  int childCount() const override { return QAccessibleWidget::childCount() + PartCount(); }

  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    return index < widgets ? QAccessibleWidget::child(index) : Part(index - widgets);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int part = parts_.IndexOf(child);
    return part >= 0 ? QAccessibleWidget::childCount() + part : QAccessibleWidget::indexOfChild(child);
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    if (QAccessibleInterface* widgetChild = QAccessibleWidget::childAt(x, y)) return widgetChild;
    for (int i = 0; i < PartCount(); ++i) {
      PartInterface* part = Part(i);
      if (part && part->rect().contains(x, y)) return part;
    }
    return nullptr;
  }

  // While the window has the keyboard: the focused part, or the focused
  // item of a tree.
  QAccessibleInterface* focusChild() const override {
    if (!widget()->hasFocus()) return QAccessibleWidget::focusChild();
    for (int i = 0; i < PartCount(); ++i) {
      PartInterface* part = Part(i);
      if (!part) continue;
      if (QAccessibleInterface* item = part->focusChild()) return item;
      if (part->state().focused) return part;
    }
    return nullptr;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->isWindow()) return widget()->windowTitle();
    return QAccessibleWidget::text(t);
  }

 private:
  mutable Children<PartInterface> parts_;
};

// --- The edit ----------------------------------------------------------------------------

// The backend's own edit as an editable text. For an edit whose text reads
// backwards, assistive technology gets the text reversed, so that it reads in
// reading order, and every offset is turned to match.
class EditInterface : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit EditInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.selectableText = true;
    s.multiLine = Edit().multiLine;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Shown();
    return QAccessibleWidget::text(t);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    const EditState e = Edit();
    if (index != 0 || e.anchor == e.caret) return;
    *start = Out(std::max(e.anchor, e.caret), e);
    *end = Out(std::min(e.anchor, e.caret), e);
    if (*start > *end) std::swap(*start, *end);
  }
  int selectionCount() const override {
    const EditState e = Edit();
    return e.anchor != e.caret ? 1 : 0;
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { setCursorPosition(cursorPosition()); }
  void setSelection(int, int start, int end) override {
    const EditState e = Edit();
    SetEditSelection(Record(), In(start, e), In(end, e));
  }
  int cursorPosition() const override {
    const EditState e = Edit();
    return Out(e.caret, e);
  }
  void setCursorPosition(int position) override {
    const EditState e = Edit();
    SetEditSelection(Record(), In(position, e), In(position, e));
  }
  QString text(int start, int end) const override {
    const QString shown = Shown();
    start = std::clamp(start, 0, static_cast<int>(shown.size()));
    end = end < 0 ? static_cast<int>(shown.size()) : std::clamp(end, start, static_cast<int>(shown.size()));
    return shown.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Edit().text.size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  PlatformWindow* Record() const { return WindowOfWidget(widget()); }
  EditState Edit() const {
    const PlatformWindow* w = Record();
    return w ? EditStateOf(w) : EditState{};
  }
  QString Shown() const {
    const EditState e = Edit();
    if (!e.reversed) return e.text;
    QString shown = e.text;
    std::reverse(shown.begin(), shown.end());
    return shown;
  }
  // A place between characters of the stored text as an offset of the text
  // read, and back: the same turn both ways.
  static int Out(int stored, const EditState& e) {
    return e.reversed ? static_cast<int>(e.text.size()) - stored : stored;
  }
  static int In(int read, const EditState& e) {
    read = std::clamp(read, 0, static_cast<int>(e.text.size()));
    return Out(read, e);
  }
};

// --- The owner-drawn button -------------------------------------------------------------

// A button the dialog draws: a push button, or a link when the program
// gave it that role; a press clicks it.
class DrawnButtonInterface : public QAccessibleWidget {
 public:
  explicit DrawnButtonInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

  QAccessible::Role role() const override {
    const PlatformWindow* w = WindowOfWidget(widget());
    return w && w->accessibleRole == kAccessibleRoleLink ? QAccessible::Link : QAccessible::Button;
  }

  QString text(QAccessible::Text t) const override {
    const PlatformWindow* w = WindowOfWidget(widget());
    if (t == QAccessible::Name && w) {
      if (!w->accessibleName.empty()) return ToQString(w->accessibleName);
      return ToQString(w->title).remove(QLatin1Char('&'));
    }
    if (t == QAccessible::Value && w && w->accessibleRole == kAccessibleRoleLink) return ToQString(w->title);
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (role() == QAccessible::Link) s.linked = true;
    return s;
  }

  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

  void doAction(const QString& name) override {
    if (name == pressAction()) {
      if (PlatformWindow* w = WindowOfWidget(widget())) ClickDrawnButton(w);
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

// --- The bar's menu items -----------------------------------------------------------------

// An item of a bar's popup. Its text carries its shortcut after a tab, which
// the menu shows right-aligned: the item is named by what stands before the
// tab, without its mnemonic's mark, and the shortcut is its accelerator.
class MenuItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  MenuItemInterface(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

  bool isValid() const override { return menu_ && action_; }
  QObject* object() const override { return action_; }
  QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!action_) return {};
    const QString whole = action_->text();
    const qsizetype tab = whole.indexOf(QLatin1Char('\t'));
    if (t == QAccessible::Name) return whole.left(tab).remove(QLatin1Char('&'));
    if (t == QAccessible::Accelerator && tab >= 0) return whole.mid(tab + 1);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!menu_ || !action_) return {};
    const QRect place = menu_->actionGeometry(action_);
    return {menu_->mapToGlobal(place.topLeft()), place.size()};
  }
  QAccessible::Role role() const override {
    return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.invisible = !action_->isVisible() || !menu_->isVisible();
    s.disabled = !action_->isEnabled();
    s.focusable = !action_->isSeparator();
    s.focused = s.focusable && menu_->isVisible() && menu_->activeAction() == action_;
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    if (!action_ || action_->isSeparator() || !action_->isEnabled()) return {};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    if (name != pressAction() || actionNames().isEmpty()) return;
    // As a click does: the menu closes, then the command goes.
    if (menu_ && menu_->isVisible()) menu_->hide();
    action_->trigger();
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    const QString keys = text(QAccessible::Accelerator);
    return name == pressAction() && !keys.isEmpty() ? QStringList{keys} : QStringList{};
  }

 private:
  QPointer<QMenu> menu_;
  QPointer<QAction> action_;
};

// --- The factory -------------------------------------------------------------------------

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("QAction")) {
    auto* action = static_cast<QAction*>(object);
    auto* menu = qobject_cast<QMenu*>(action->parent());
    if (menu && menu->property(kBarPopupProperty).toBool()) return new MenuItemInterface(menu, action);
    return nullptr;
  }
  // The backend's own widgets have no meta-object of their own: Qt asks for
  // them as plain widgets.
  if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  PlatformWindow* w = WindowOfWidget(widget);
  if (!w) return nullptr;
  if (w->surface && w->accessibleSource && !w->controlId) return new SourceWindowInterface(widget);
  if (IsEditWidget(widget)) return new EditInterface(widget);
  if (IsDrawnButton(widget)) return new DrawnButtonInterface(widget);
  return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
  // Once the application is there, after Qt's own factory of widgets, so
  // that this one is asked first.
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

void SetAccessibleListener(AccessibleListener listener) { Listener() = listener; }

void EditChangedForAccessibility(QWidget* edit, const QString& before) {
  if (!Listening()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
  auto* text = iface ? iface->textInterface() : nullptr;
  if (!text) return;
  const PlatformWindow* w = WindowOfWidget(edit);
  QString old = before;
  if (w && w->accessibleReversed) std::reverse(old.begin(), old.end());
  QAccessibleTextUpdateEvent update(iface, 0, old, text->text(0, text->characterCount()));
  Send(&update);
  QAccessibleTextCursorEvent cursor(iface, text->cursorPosition());
  Send(&cursor);
}

void EditCaretMovedForAccessibility(QWidget* edit) {
  if (!Listening()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
  auto* text = iface ? iface->textInterface() : nullptr;
  if (!text) return;
  QAccessibleTextCursorEvent cursor(iface, text->cursorPosition());
  Send(&cursor);
}

// --- The calls of platform/accessible.h ---------------------------------------------------

void SetAccessibleSource(WindowHandle window, const AccessibleSource* source) {
  if (PlatformWindow* record = LiveWindow(window)) record->accessibleSource = source;
}

bool AccessibilityActive() { return Listening(); }

void NotifyAccessible(WindowHandle window, int32_t part, uint8_t change, int32_t item) {
  PlatformWindow* w = LiveWindow(window);
  if (!w) return;
  ++w->accessibleChanges;
  if (!Listening() || !w->widget || !SourceWindowOf(w->widget)) return;
  auto* iface = dynamic_cast<SourceWindowInterface*>(QAccessible::queryAccessibleInterface(w->widget.data()));
  PartInterface* p = iface ? iface->Part(part) : nullptr;
  if (p) p->Changed(change, item);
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
  // Qt tells listeners of the new name.
  if (record->widget) record->widget->setAccessibleName(ToQString(name));
}

void SetAccessibleReversed(WindowHandle edit, bool reversed) {
  if (PlatformWindow* record = LiveWindow(edit)) record->accessibleReversed = reversed;
}
