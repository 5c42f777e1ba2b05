// The controls of dialog templates on Qt, made on the dialog's client area
// before it is initialised: static texts and pictures, edits, lists, and
// push, radio and owner-drawn buttons. What the user does with them reaches
// the dialog as command notices; what the program does with them does not.
//
// The edit is drawn by us rather than by QLineEdit: it shows its characters
// in stored order from left to right, one by one, so that right-to-left
// letters are never reordered and a position in the text is always the same
// place on the screen. The search pattern is typed that way: each letter
// goes in to the left of the one before.
//
// Sections: the edit; the owner-drawn button; making the controls; focus, text,
// edits, fonts and pictures; lists; buttons.
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/qt/surface_qt.h"
#include "platform/qt/window_qt.h"
#include "platform/resources.h"
#include "platform/utf.h"

namespace {

constexpr int32_t kDefaultEditLimit = 30000;
constexpr int kEditMargin = 3;  // pixels between the frame and the text

// --- The edit ----------------------------------------------------------------------------

// An edit of one line or several: text, caret and selection, a limit and an
// undo step.
class EditWidget : public QWidget {
 public:
  EditWidget(PlatformWindow* window, uint32_t style, QWidget* parent)
      : QWidget(parent), window_(window), style_(style) {
    setFocusPolicy((style & kStyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
  }

  const QString& Text() const { return text_; }
  int Caret() const { return caret_; }
  int Anchor() const { return anchor_; }
  bool MultiLine() const { return (style_ & kEditMultiLine) != 0; }
  int SelectionStart() const { return std::min(anchor_, caret_); }
  int SelectionEnd() const { return std::max(anchor_, caret_); }

  void SetText(const QString& text) {
    const QString before = text_;
    text_ = text.left(limit_);
    caret_ = anchor_ = 0;
    undo_.reset();
    update();
    EditChangedForAccessibility(this, before);
  }

  // Replaces the selection with text, cut to the limit, as one step that
  // Ctrl+Z undoes; the caret ends after what went in.
  void ReplaceSelection(const QString& text) {
    const int start = SelectionStart();
    const int end = SelectionEnd();
    const qsizetype room = limit_ - (text_.size() - (end - start));
    const QString in = text.left(std::max<qsizetype>(room, 0));
    undo_ = Snapshot{text_, caret_, anchor_};
    const QString before = text_;
    text_.replace(start, end - start, in);
    caret_ = anchor_ = start + static_cast<int>(in.size());
    update();
    EditChangedForAccessibility(this, before);
  }

  void SetSelection(int start, int end) {
    const int size = static_cast<int>(text_.size());
    if (end < 0) end = size;
    anchor_ = std::clamp(start, 0, size);
    caret_ = std::clamp(end, 0, size);
    update();
    EditCaretMovedForAccessibility(this);
  }

  void SetLimit(int32_t characters) {
    limit_ = characters > 0 ? characters : kDefaultEditLimit;
    if (text_.size() > limit_) text_.truncate(limit_);
    SetSelection(anchor_, caret_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(isEnabled() ? QPalette::Base : QPalette::Window));
    if (style_ & kStyleBorder) {
      painter.setPen(colours.color(QPalette::Mid));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const std::vector<QPoint> places = Layout();
    const QFontMetrics metrics(font());
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));
    const int first = SelectionStart();
    const int last = SelectionEnd();
    for (int i = 0; i < text_.size(); ++i) {
      const QPoint at = places[static_cast<size_t>(i)];
      const bool selected = i >= first && i < last;
      if (selected) {
        painter.fillRect(QRect(at.x(), at.y(), metrics.horizontalAdvance(text_[i]), metrics.height()),
                         colours.color(QPalette::Highlight));
      }
      painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), QString(text_[i]));
    }
    if (hasFocus()) {
      const QPoint at = places[static_cast<size_t>(caret_)];
      painter.fillRect(QRect(at.x(), at.y(), 1, metrics.height()), colours.color(QPalette::Text));
    }
  }

  void keyPressEvent(QKeyEvent* event) override {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int size = static_cast<int>(text_.size());
    auto moveTo = [&](int at) {
      caret_ = std::clamp(at, 0, size);
      if (!shift) anchor_ = caret_;
      update();
      EditCaretMovedForAccessibility(this);
    };
    if (event->matches(QKeySequence::Undo)) return Undo();
    if (event->matches(QKeySequence::SelectAll)) return SetSelection(0, -1);
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
      if (SelectionStart() == SelectionEnd()) return;
      QApplication::clipboard()->setText(text_.mid(SelectionStart(), SelectionEnd() - SelectionStart()));
      if (event->matches(QKeySequence::Cut)) ReplaceSelection({});
      return;
    }
    if (event->matches(QKeySequence::Paste))
      return ReplaceSelection(QApplication::clipboard()->text().split('\n').value(0));
    switch (event->key()) {
      case Qt::Key_Left: return moveTo(shift || anchor_ == caret_ ? caret_ - 1 : SelectionStart());
      case Qt::Key_Right: return moveTo(shift || anchor_ == caret_ ? caret_ + 1 : SelectionEnd());
      case Qt::Key_Home: return moveTo(0);
      case Qt::Key_End: return moveTo(size);
      case Qt::Key_Delete:
        if (anchor_ == caret_) SetSelection(caret_, caret_ + 1);
        return ReplaceSelection({});
      case Qt::Key_Backspace:
        if (OfferToDialog(8)) return;
        if (anchor_ == caret_) SetSelection(caret_ - 1, caret_);
        return ReplaceSelection({});
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Escape:
      case Qt::Key_Tab:
      case Qt::Key_Backtab: event->ignore(); return;
      default: break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
      event->ignore();  // the window's shortcuts
      return;
    }
    const QString typed = event->text();
    for (const QChar c : typed) {
      if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
      if (!OfferToDialog(c.unicode())) ReplaceSelection(QString(c));
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const int at = PositionAt(event->position().toPoint());
    caret_ = at;
    if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = at;
    update();
    EditCaretMovedForAccessibility(this);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    caret_ = PositionAt(event->position().toPoint());
    update();
    EditCaretMovedForAccessibility(this);
  }

  void mouseDoubleClickEvent(QMouseEvent*) override { SetSelection(0, -1); }

  void focusInEvent(QFocusEvent* event) override {
    // Tabbing in selects the whole text, as a dialog does for its edits.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) SetSelection(0, -1);
    update();
  }
  void focusOutEvent(QFocusEvent*) override { update(); }

 private:
  struct Snapshot {
    QString text;
    int caret;
    int anchor;
  };

  // Hands a typed character to the dialog; true when the dialog dealt with it.
  bool OfferToDialog(char16_t c) {
    PlatformWindow* dialog = LiveWindow(window_->parent);
    return dialog && SendNotice(dialog, kNoticeChar, c, reinterpret_cast<intptr_t>(window_)) != 0;
  }

  void Undo() {
    if (!undo_) return;
    Snapshot before{text_, caret_, anchor_};
    text_ = undo_->text;
    caret_ = undo_->caret;
    anchor_ = undo_->anchor;
    undo_ = std::move(before);  // a second Ctrl+Z takes the undo back
    update();
    EditChangedForAccessibility(this, undo_->text);
  }

  // The top left of every place between characters, from the one before the
  // first to the one after the last. One line: right-aligned or from the
  // left, and moved sideways so that the caret stays inside when the text is
  // wider than the edit; it stands in the middle of the edit's height.
  // Several lines: rows as wide as the edit allows, each right-aligned or
  // from the left.
  std::vector<QPoint> Layout() const {
    const QFontMetrics metrics(font());
    const int inner = width() - 2 * kEditMargin;
    const auto count = static_cast<size_t>(text_.size());
    std::vector<int> advances(count);
    for (size_t i = 0; i < count; ++i) advances[i] = metrics.horizontalAdvance(text_[static_cast<int>(i)]);

    // Rows: [begin, end) of the characters, and their width.
    struct Row {
      size_t begin;
      size_t end;
      int width;
    };
    std::vector<Row> rows;
    if (style_ & kEditMultiLine) {
      // The text is right-to-left in stored order, so it is broken from its
      // end: the top row holds the last characters, and read from the right,
      // row after row, the text comes in reading order.
      rows.push_back({count, count, 0});
      for (size_t i = count; i-- > 0;) {
        if (rows.back().end > rows.back().begin && rows.back().width + advances[i] > inner) {
          rows.push_back({i + 1, i + 1, 0});
        }
        rows.back().begin = i;
        rows.back().width += advances[i];
      }
    } else {
      rows.push_back({0, count, 0});
      for (const int advance : advances) rows.back().width += advance;
    }
    std::vector<QPoint> places(count + 1);
    const int single = (height() - metrics.height()) / 2;
    for (size_t r = 0; r < rows.size(); ++r) {
      const Row& row = rows[r];
      int x = kEditMargin;
      if (row.width <= inner) {
        if (style_ & kEditRight) x += inner - row.width;
      } else {
        x += inner - row.width;  // one line wider than the edit: keep the caret inside
        int caretX = x;
        for (size_t i = row.begin; i < static_cast<size_t>(caret_) && i < row.end; ++i) caretX += advances[i];
        if (caretX < kEditMargin) x += kEditMargin - caretX;
      }
      const int y = (style_ & kEditMultiLine) ? kEditMargin + static_cast<int>(r) * metrics.height() : single;
      for (size_t i = row.begin; i < row.end; ++i) {
        places[i] = QPoint(x, y);
        x += advances[i];
      }
      if (row.end == count) places[count] = QPoint(x, y);  // a place inside the text is its character's
    }
    return places;
  }

  // The place between characters nearest to a point.
  int PositionAt(QPoint point) const {
    const std::vector<QPoint> places = Layout();
    const int lineHeight = QFontMetrics(font()).height();
    const int h = std::max(lineHeight, 1);
    auto distance = [&](const QPoint& p) {
      const int dy = point.y() - p.y();
      const int rowsAway = dy >= 0 ? dy / h : (h - 1 - dy) / h;
      return rowsAway * 100000 + std::abs(p.x() - point.x());
    };
    size_t best = 0;
    for (size_t i = 1; i < places.size(); ++i) {
      if (distance(places[i]) < distance(places[best])) best = i;
    }
    return static_cast<int>(best);
  }

  PlatformWindow* window_;
  uint32_t style_;
  QString text_;
  int caret_ = 0;
  int anchor_ = 0;
  int32_t limit_ = kDefaultEditLimit;
  std::optional<Snapshot> undo_;
};

// --- The owner-drawn button --------------------------------------------------------------

// Tells the dialog what the user did with one of its controls.
void Report(PlatformWindow* control, uint16_t what) {
  if (PlatformWindow* dialog = LiveWindow(control->parent)) {
    SendNotice(dialog, kNoticeCommand, control->controlId | uintptr_t{what} << 16, reinterpret_cast<intptr_t>(control));
  }
}

// A button drawn by the dialog: at each paint the dialog draws it on the
// button's kept surface, which then shows. A click reports as any button's.
class OwnerDrawButton : public QWidget {
 public:
  OwnerDrawButton(PlatformWindow* window, uint32_t style, QWidget* parent) : QWidget(parent), window_(window) {
    setFocusPolicy((style & kStyleTabStop) ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    SurfaceHandle surface = window_->surface;
    if (!surface) return;
    // A hidden widget's resizes reach it only when shown: the surface takes
    // its size, and the ratio of the screen it shows on, now.
    SetSurfaceScale(surface, devicePixelRatioF(), 0xFFFFFF);
    if (SurfaceSize(surface) != size()) ResizeWindowSurface(surface, width(), height(), 0xFFFFFF);
    // An ended dialog may have released what it draws with (a font): its
    // button shows what was drawn last until the dialog goes.
    PlatformWindow* dialog = LiveWindow(window_->parent);
    if (dialog && dialog->procedure && !dialog->dialogEnded) {
      DrawItem item{window_->controlId, window_, surface, {0, 0, width(), height()}};
      // Straight to the procedure: what it draws is shown here, now.
      dialog->procedure(dialog, kNoticeDrawItem, window_->controlId, reinterpret_cast<intptr_t>(&item));
    }
    TakeSurfaceTouched(surface);
    QPainter painter(this);
    painter.drawImage(0, 0, SurfaceImage(surface));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = true;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) Report(window_, kButtonClicked);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space) {
      Report(window_, kButtonClicked);
      return;
    }
    event->ignore();
  }

 private:
  PlatformWindow* window_;
  bool pressed_ = false;
};

}  // namespace

bool IsEditWidget(const QWidget* widget) { return dynamic_cast<const EditWidget*>(widget) != nullptr; }

EditState EditStateOf(const PlatformWindow* edit) {
  const auto* widget = dynamic_cast<const EditWidget*>(edit->widget.data());
  if (!widget) return {};
  return {widget->Text(), widget->Caret(), widget->Anchor(), widget->MultiLine(), edit->accessibleReversed};
}

void SetEditSelection(PlatformWindow* edit, int anchor, int caret) {
  if (auto* widget = edit ? dynamic_cast<EditWidget*>(edit->widget.data()) : nullptr)
    widget->SetSelection(anchor, caret);
}

bool IsDrawnButton(const QWidget* widget) { return dynamic_cast<const OwnerDrawButton*>(widget) != nullptr; }

void ClickDrawnButton(PlatformWindow* button) {
  if (LiveWindow(button) && IsDrawnButton(button->widget)) Report(button, kButtonClicked);
}

namespace {

// --- Making the controls -----------------------------------------------------------------

// Tab reaches a dialog's radio buttons at the checked one (the first when
// none is): the others are left to the arrows and the mouse.
void FixRadioTabStops(PlatformWindow* dialog) {
  std::vector<QRadioButton*> radios;
  for (PlatformWindow* child : dialog->children) {
    if (auto* radio = qobject_cast<QRadioButton*>(child->widget.data())) radios.push_back(radio);
  }
  const auto checked = std::find_if(radios.begin(), radios.end(), [](QRadioButton* r) { return r->isChecked(); });
  const QRadioButton* stop = checked != radios.end() ? *checked : radios.empty() ? nullptr : radios.front();
  for (QRadioButton* radio : radios) radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

QWidget* MakeButton(PlatformWindow* w, const DialogControlResource& c, QWidget* client) {
  const uint32_t kind = c.style & kButtonKindMask;
  const Qt::FocusPolicy focus = (c.style & kStyleTabStop) ? Qt::StrongFocus : Qt::NoFocus;
  if (kind == kButtonOwnerDraw) {
    w->surface = CreateWindowSurface(0, 0, 0xFFFFFF);
    return new OwnerDrawButton(w, c.style, client);
  }
  if (kind == kButtonAutoRadio) {
    auto* radio = new QRadioButton(ToQString(c.text), client);
    // One group of the dialog's radio buttons: Tab reaches the group at its
    // checked button, the arrows move within it and check what they reach,
    // and assistive technology is told radio buttons (a button that is not
    // exclusive is a check box to it). The program keeps the checks: a
    // click checks this one and clears the others.
    radio->setFocusPolicy(Qt::StrongFocus);
    radio->setAutoExclusive(true);
    QObject::connect(radio, &QAbstractButton::clicked, radio, [w] {
      PlatformWindow* dialog = LiveWindow(w->parent);
      if (!dialog) return;
      for (PlatformWindow* other : dialog->children) {
        auto* button = qobject_cast<QRadioButton*>(other->widget.data());
        if (button) {
          const QSignalBlocker quiet(button);
          button->setChecked(other == w);
        }
      }
      FixRadioTabStops(dialog);
      Report(w, kButtonClicked);
    });
    return radio;
  }
  auto* push = new QPushButton(ToQString(c.text), client);
  push->setFocusPolicy(focus);
  QObject::connect(push, &QAbstractButton::clicked, push, [w] { Report(w, kButtonClicked); });
  return push;
}

QWidget* MakeList(PlatformWindow* w, const DialogControlResource& c, QWidget* client) {
  auto* list = new QListWidget(client);
  list->setFocusPolicy((c.style & kStyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
  list->setVerticalScrollBarPolicy((c.style & kStyleVerticalScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (!(c.style & kStyleBorder)) list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setProperty("sorted", (c.style & kListSort) != 0);
  if (c.style & kListNotify) {
    // Only the user's changes come here: the program's are made with the
    // list's signals blocked.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [w](int) { Report(w, kListSelectionChange); });
  }
  return list;
}

QListWidget* ListOf(WindowHandle window) {
  PlatformWindow* w = LiveWindow(window);
  return w ? qobject_cast<QListWidget*>(w->widget.data()) : nullptr;
}

EditWidget* EditOf(WindowHandle window) {
  PlatformWindow* w = LiveWindow(window);
  return w ? dynamic_cast<EditWidget*>(w->widget.data()) : nullptr;
}

// The bitmap id a static picture's text names ("#" and the id in decimal); 0 for none.
uint16_t BitmapIdOf(std::u16string_view text) {
  if (text.size() < 2 || text[0] != u'#') return 0;
  uint32_t id = 0;
  for (char16_t c : text.substr(1)) {
    if (c < u'0' || c > u'9' || id > 0xFFFF) return 0;
    id = id * 10 + (c - u'0');
  }
  return id <= 0xFFFF ? static_cast<uint16_t>(id) : 0;
}

// Shows a picture at its logical size, drawn from the bitmap's picture at
// the device pixel ratio of the label's screen.
void ShowBitmap(QLabel* label, BitmapHandle bitmap) {
  const QImage image = BitmapQImageAt(bitmap, label->devicePixelRatioF());
  label->setPixmap(QPixmap::fromImage(image));
  if (!image.isNull()) label->resize(BitmapWidth(bitmap), BitmapHeight(bitmap));
}

}  // namespace

void CreateDialogControls(PlatformWindow* dialog, const DialogResource& resource) {
  const DialogBaseUnits units = GetDialogBaseUnits();
  QWidget* client = dialog->widget.data();
  // The text of the static just before a control, which names it for
  // assistive technology as it names it on the screen.
  QString precedingText;
  for (const DialogControlResource& c : resource.controls) {
    const Rect at = DialogControlRect(units, c);
    QRect place(at.left, at.top, RectWidth(at), RectHeight(at));
    PlatformWindow* w = NewControlRecord(c.className, c.text, dialog);
    w->controlId = c.id;
    w->controlFont = dialog->dialogFont;
    const bool picture = c.className == u"STATIC" && (c.style & kStaticKindMask) == kStaticBitmap;
    if (c.className == u"EDIT") {
      w->widget = new EditWidget(w, c.style, client);
    } else if (c.className == u"BUTTON") {
      w->widget = MakeButton(w, c, client);
    } else if (c.className == u"LISTBOX") {
      w->widget = MakeList(w, c, client);
    } else if (c.className == u"STATIC") {
      auto* label = new QLabel(client);
      // Neither a text nor a picture takes the mouse: taps on them reach the dialog.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      if (!picture) {
        label->setTextFormat(Qt::PlainText);
        label->setText(ToQString(c.text));
        label->setAlignment(((c.style & kStaticKindMask) == kStaticCentre ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
      }
      w->widget = label;
      // The desktop's dialog font is wider than the handheld's: a text that
      // does not fit its place grows to the right rather than being cut.
      if (!picture && (c.style & kStaticKindMask) != kStaticCentre) {
        place.setWidth(std::max(place.width(), label->sizeHint().width()));
      }
    } else {
      w->widget = new QWidget(client);  // a kind this backend does not draw: a place holder
    }
    w->widget->setGeometry(place);
    if (picture) {
      // Sized by its bitmap.
      w->bitmap = LoadBitmap(BitmapIdOf(c.text));
      ShowBitmap(static_cast<QLabel*>(w->widget.data()), w->bitmap);
    }
    w->widget->setVisible((c.style & kStyleVisible) != 0);
    if ((c.className == u"EDIT" || c.className == u"LISTBOX") && !precedingText.isEmpty()) {
      w->widget->setAccessibleName(precedingText);
    }
    precedingText = c.className == u"STATIC" && !picture ? ToQString(c.text).remove(QLatin1Char('&')) : QString();
  }
  FixRadioTabStops(dialog);
  // A dialog with a control that takes the focus keeps it there: a tap on
  // the dialog itself (the letter keyboard) leaves the focus where it is.
  if (FirstTabStop(dialog)) client->setFocusPolicy(Qt::NoFocus);
}

// --- Focus, text, edits, fonts and pictures ----------------------------------------------

FontHandle CreateDialogFont() {
  const QFont font = QApplication::font();
  FontDescription description;
  description.height = -QFontInfo(font).pixelSize();
  const std::u16string face = font.family().toStdU16String().substr(0, kFaceNameLength - 1);
  std::copy(face.begin(), face.end(), description.faceName);
  return CreateFont(description);
}

PlatformWindow* FirstTabStop(PlatformWindow* dialog) {
  for (PlatformWindow* child : dialog->children) {
    if (child->controlId && child->widget && child->widget->focusPolicy() == Qt::StrongFocus) return child;
  }
  return nullptr;
}

void FocusDialogControl(PlatformWindow* control) {
  if (!control || !control->widget) return;
  if (EditWidget* edit = EditOf(control)) edit->SetSelection(0, -1);
  control->widget->setFocus(Qt::OtherFocusReason);
}

std::optional<std::u16string> ControlText(const PlatformWindow* window) {
  const QWidget* widget = window->widget.data();
  if (const auto* edit = dynamic_cast<const EditWidget*>(widget)) return edit->Text().toStdU16String();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdU16String();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text().toStdU16String();
  if (dynamic_cast<const OwnerDrawButton*>(widget)) return window->title;
  return std::nullopt;
}

bool SetControlText(PlatformWindow* window, std::u16string_view text) {
  QWidget* widget = window->widget.data();
  if (auto* edit = dynamic_cast<EditWidget*>(widget)) {
    edit->SetText(ToQString(text));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToQString(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToQString(text));
  } else if (dynamic_cast<OwnerDrawButton*>(widget)) {
    window->title = text;
    widget->update();
  } else {
    return false;
  }
  return true;
}

WindowHandle GetDialogItem(WindowHandle window, uint16_t id) {
  PlatformWindow* dialog = LiveWindow(window);
  if (!dialog || id == 0) return nullptr;
  for (PlatformWindow* child : dialog->children) {
    if (child->controlId == id) return child;
  }
  return nullptr;
}

void EditReplaceSelection(WindowHandle window, std::u16string_view text) {
  if (EditWidget* edit = EditOf(window)) edit->ReplaceSelection(ToQString(text));
}

void EditGetSelection(WindowHandle window, int32_t* start, int32_t* end) {
  const EditWidget* edit = EditOf(window);
  if (start) *start = edit ? edit->SelectionStart() : 0;
  if (end) *end = edit ? edit->SelectionEnd() : 0;
}

void EditSetSelection(WindowHandle window, int32_t start, int32_t end) {
  if (EditWidget* edit = EditOf(window)) edit->SetSelection(start, end);
}

void EditLimitText(WindowHandle window, int32_t characters) {
  if (EditWidget* edit = EditOf(window)) edit->SetLimit(characters);
}

void SetControlFont(WindowHandle window, FontHandle font) {
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget) return;
  w->controlFont = font;
  w->widget->setFont(font ? QtFont(font) : QApplication::font());
  w->widget->update();
}

FontHandle GetControlFont(WindowHandle window) {
  const PlatformWindow* w = LiveWindow(window);
  return w ? w->controlFont : nullptr;
}

void SetStaticBitmap(WindowHandle window, BitmapHandle bitmap) {
  PlatformWindow* w = LiveWindow(window);
  auto* label = w ? qobject_cast<QLabel*>(w->widget.data()) : nullptr;
  if (label) ShowBitmap(label, bitmap);
}

// --- Lists ---------------------------------------------------------------------------------

int32_t ListBoxAddString(WindowHandle window, std::u16string_view text) {
  QListWidget* list = ListOf(window);
  if (!list) return -1;
  const QSignalBlocker quiet(list);
  int index = list->count();
  if (list->property("sorted").toBool()) {
    for (int i = 0; i < list->count(); ++i) {
      if (SortsBefore(text, list->item(i)->text().toStdU16String())) {
        index = i;
        break;
      }
    }
  }
  list->insertItem(index, ToQString(text));
  return index;
}

void ListBoxReset(WindowHandle window) {
  if (QListWidget* list = ListOf(window)) {
    const QSignalBlocker quiet(list);
    list->clear();
  }
}

int32_t ListBoxGetSelection(WindowHandle window) {
  const QListWidget* list = ListOf(window);
  return list && list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
}

void ListBoxSetSelection(WindowHandle window, int32_t index) {
  QListWidget* list = ListOf(window);
  if (!list) return;
  const QSignalBlocker quiet(list);
  if (index < 0 || index >= list->count()) {
    list->setCurrentItem(nullptr);
    list->clearSelection();
    return;
  }
  list->setCurrentRow(index);
  list->scrollToItem(list->item(index));
}

std::u16string ListBoxGetText(WindowHandle window, int32_t index) {
  const QListWidget* list = ListOf(window);
  const QListWidgetItem* item = list ? list->item(index) : nullptr;
  return item ? item->text().toStdU16String() : std::u16string();
}

int32_t ListBoxSelectPrefix(WindowHandle window, std::u16string_view prefix) {
  QListWidget* list = ListOf(window);
  if (!list) return -1;
  for (int i = 0; i < list->count(); ++i) {
    if (BeginsWith(list->item(i)->text().toStdU16String(), prefix)) {
      ListBoxSetSelection(window, i);
      return i;
    }
  }
  return -1;
}

// --- Buttons -------------------------------------------------------------------------------

bool IsButtonChecked(WindowHandle window) {
  PlatformWindow* w = LiveWindow(window);
  const auto* button = w ? qobject_cast<const QAbstractButton*>(w->widget.data()) : nullptr;
  return button && button->isChecked();
}

void CheckButton(WindowHandle window, bool checked) {
  PlatformWindow* w = LiveWindow(window);
  auto* button = w ? qobject_cast<QAbstractButton*>(w->widget.data()) : nullptr;
  if (!button) return;
  const QSignalBlocker quiet(button);
  button->setCheckable(true);
  // An exclusive group refuses to clear its checked button: the program may.
  const bool exclusive = button->autoExclusive();
  button->setAutoExclusive(false);
  button->setChecked(checked);
  button->setAutoExclusive(exclusive);
  if (PlatformWindow* dialog = LiveWindow(w->parent); dialog && qobject_cast<QRadioButton*>(button)) {
    FixRadioTabStops(dialog);
  }
}
