// The bars on Qt: the command bar along the top of the window or the menu
// bar along its bottom, each a strip of buttons: one per popup of the menu,
// which opens it, then the tool buttons, with check marks kept by the
// program. Plain buttons in a row cost the start-up less than a menu bar
// and a tool bar would.
//
// The program owns every check mark: Qt's own toggling of a checkable item
// on a click is undone before the command goes out, and the command then
// sets the marks it wants. The shortcut texts after a tab in the item texts
// are shown right-aligned by the menus and are registered with the window,
// which matches them on every key press (platform/qt/window_qt.cpp).
//
// By keyboard the bar works as a menu bar does: F10 opens the first popup,
// Alt and the letter a caption marks with '&' opens that popup, Left and
// Right in an open popup go to the popup beside it, Escape closes it.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/qt/window_qt.h"
#include "platform/resources.h"

// A bar: its menus and check marks (BarMenus), and its strip of buttons.
struct PlatformBar : BarMenus {
  PlatformWindow* window = nullptr;
  bool atBottom = false;
  int32_t height = 0;
  QPointer<QWidget> strip;                          // the bar's widget, a child of the window's
  QHBoxLayout* row = nullptr;                       // the strip's buttons, then a stretch
  std::map<uint16_t, std::vector<QAction*>> items;  // the actions of each item id
  std::vector<std::u16string> tooltips;             // the menu's; the strip shows none for it
  QImage images;                                    // the button strip
  QImage imagesTwice;                               // the strip at twice the size; null when there is none
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  bool destroyed = false;
};

namespace {

std::vector<std::unique_ptr<PlatformBar>>& Bars() {
  static std::vector<std::unique_ptr<PlatformBar>> bars;
  return bars;
}

PlatformBar* LiveBar(BarHandle bar) {
  PlatformBar* b = FindRecord(Bars(), bar);
  return b && !b->destroyed ? b : nullptr;
}

PlatformMenu* LiveMenu(MenuHandle menu) {
  return FindMenuRecord(Bars(), menu, [](const PlatformBar& b) { return b.destroyed; });
}

// The bar of a menu of this backend.
PlatformBar* BarOf(const PlatformMenu* menu) { return static_cast<PlatformBar*>(menu->bar); }

// Shows the check marks the program set, whatever a click did to them.
void ShowChecks(PlatformBar* bar, uint16_t id) {
  const bool checked = bar->checked.contains(id);
  for (QAction* action : bar->items[id]) {
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

void SendCommand(PlatformBar* bar, uint16_t id) {
  for (const auto& [item, actions] : bar->items) {
    if (!actions.empty() && actions.front()->isCheckable()) ShowChecks(bar, item);
  }
  SendNotice(bar->window, kNoticeCommand, id, 0);
}

// The buttons that open the bar's popups, in the row's order.
std::vector<QToolButton*> PopupButtons(const PlatformBar* bar) {
  std::vector<QToolButton*> buttons;
  for (int i = 0; bar->row && i < bar->row->count(); ++i) {
    auto* button = qobject_cast<QToolButton*>(bar->row->itemAt(i)->widget());
    if (button && button->menu()) buttons.push_back(button);
  }
  return buttons;
}

// Opens the popup of a button by keyboard, beside the bar (below the top
// bar, above the bottom one), its first item active; it does not wait for
// the popup to close.
void OpenPopup(const PlatformBar* bar, QToolButton* button) {
  QMenu* menu = button->menu();
  const QSize size = menu->sizeHint();
  const QPoint at =
      bar->atBottom ? button->mapToGlobal(QPoint(0, -size.height())) : button->mapToGlobal(QPoint(0, button->height()));
  menu->popup(at);
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator() && action->isEnabled()) {
      menu->setActiveAction(action);
      break;
    }
  }
}

// Left and Right in an open popup close it and open the popup beside it,
// round from either end.
class PopupKeys : public QObject {
 public:
  PopupKeys(PlatformBar* bar, QMenu* menu) : QObject(menu), bar_(bar) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
    const std::vector<QToolButton*> buttons = PopupButtons(bar_);
    const auto count = static_cast<int>(buttons.size());
    int at = 0;
    while (at < count && buttons[static_cast<size_t>(at)]->menu() != watched) ++at;
    if (at == count || count < 2) return false;
    const int next = (at + (key == Qt::Key_Right ? 1 : count - 1)) % count;
    static_cast<QMenu*>(watched)->hide();
    OpenPopup(bar_, buttons[static_cast<size_t>(next)]);
    return true;
  }

 private:
  PlatformBar* bar_;
};

// The letter a caption marks with '&' as a key, or none.
std::optional<Qt::Key> MnemonicKey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    const QChar c = caption[i + 1].toUpper();
    if (c == QLatin1Char('&')) {
      ++i;
      continue;
    }
    if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
      return static_cast<Qt::Key>(c.unicode());
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// A menu bar button's caption marked as the command bar's popup titles are:
// its first letter is the mnemonic; an '&' of its own stays a character.
std::u16string MnemonicCaption(std::u16string_view caption) {
  size_t at = caption.size();
  for (size_t i = 0; i < caption.size() && at == caption.size(); ++i) {
    if (QChar(caption[i]).isLetterOrNumber()) at = i;
  }
  std::u16string marked;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (i == at) marked += u'&';
    if (caption[i] == u'&') marked += u'&';
    marked += caption[i];
  }
  return marked;
}

// A new button at the end of the bar's row.
QToolButton* AddButton(PlatformBar* bar) {
  auto* button = new QToolButton(bar->strip);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setIconSize(QSize(16, 16));
  bar->row->insertWidget(bar->row->count() - 1, button);  // before the stretch
  return button;
}

// The popup of a menu as a Qt menu under title; its shortcut texts go to the
// window's shortcut table.
QMenu* BuildPopup(PlatformBar* bar, const PopupResource& popup, std::u16string_view title) {
  auto* menu = new QMenu(ToQString(title), bar->strip);
  // Qt names a menu for assistive technology by its window title, which a
  // popup lacks: it is named by its title, without its mnemonic's mark.
  menu->setAccessibleName(ToQString(title).remove(QLatin1Char('&')));
  menu->setProperty(kBarPopupProperty, true);
  for (const MenuItemResource& item : popup.items) {
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(ToQString(item.text));
    const uint16_t id = item.id;
    QObject::connect(action, &QAction::triggered, action, [bar, id] { SendCommand(bar, id); });
    bar->items[id].push_back(action);
    const size_t tab = item.text.find(u'\t');
    if (tab == std::u16string_view::npos) continue;
    const QKeySequence keys =
        QKeySequence::fromString(ToQString(item.text.substr(tab + 1)), QKeySequence::PortableText);
    if (keys.count() == 1) bar->window->shortcuts.emplace_back(keys[0], id);
  }
  menu->installEventFilter(new PopupKeys(bar, menu));
  QToolButton* button = AddButton(bar);
  button->setText(ToQString(title));
  // Read as the popup's title, without its mnemonic's mark.
  button->setAccessibleName(ToQString(title).remove(QLatin1Char('&')));
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return menu;
}

// A bar's widget: a row of buttons, of the height a button with an image
// or with a caption needs, whichever is taller.
PlatformBar* MakeBar(PlatformWindow* window, bool atBottom) {
  auto bar = std::make_unique<PlatformBar>();
  bar->window = window;
  bar->atBottom = atBottom;
  auto* strip = new QWidget(window->widget.data());
  strip->setAutoFillBackground(true);
  strip->setBackgroundRole(QPalette::Button);
  strip->setFocusPolicy(Qt::NoFocus);
  bar->strip = strip;
  bar->row = new QHBoxLayout(strip);
  bar->row->setContentsMargins(2, 1, 2, 1);
  bar->row->setSpacing(0);
  bar->row->addStretch(1);

  QToolButton sample;
  sample.setAutoRaise(true);
  sample.setIconSize(QSize(16, 16));
  sample.setIcon(QIcon(QPixmap(16, 16)));
  const int imageHeight = sample.sizeHint().height();
  sample.setIcon(QIcon());
  sample.setText(QStringLiteral("Go"));
  bar->height = std::max(imageHeight, sample.sizeHint().height()) + 2;
  strip->setFixedHeight(bar->height);
  strip->hide();

  Bars().push_back(std::move(bar));
  PlatformBar* made = Bars().back().get();
  PlaceBars(window);
  return made;
}

}  // namespace

void PlaceBars(PlatformWindow* window) {
  for (const auto& b : Bars()) {
    if (b->destroyed || b->window != window || !b->strip) continue;
    const int32_t y = b->atBottom ? window->clientHeight - b->height : 0;
    b->strip->setGeometry(0, y, window->clientWidth, b->height);
  }
}

bool OpenBarPopupByKey(PlatformWindow* window, QKeyCombination keys) {
  for (const auto& b : Bars()) {
    if (b->destroyed || b->window != window || !b->strip || b->strip->isHidden()) continue;
    const std::vector<QToolButton*> buttons = PopupButtons(b.get());
    if (buttons.empty()) continue;
    if (keys == QKeyCombination(Qt::Key_F10)) {
      OpenPopup(b.get(), buttons.front());
      return true;
    }
    if (keys.keyboardModifiers() != Qt::AltModifier) continue;
    for (QToolButton* button : buttons) {
      if (MnemonicKey(button->text()) == keys.key()) {
        OpenPopup(b.get(), button);
        return true;
      }
    }
  }
  return false;
}

void DestroyBarsOf(PlatformWindow* window) {
  for (const auto& b : Bars()) {
    if (b->window == window) DestroyBar(b.get());
  }
}

BarHandle CreateMenuBar(WindowHandle window, uint16_t menuBarId) {
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget || w->parent) return nullptr;
  BarMenus menus;
  if (!LoadMenuBarMenus(menus, menuBarId)) return nullptr;
  PlatformBar* bar = MakeBar(w, true);
  bar->buttons = std::move(menus.buttons);
  bar->menus = std::move(menus.menus);
  for (size_t i = 0; i < bar->buttons.size(); ++i) {
    PlatformMenu* popup = bar->menus[i].get();
    if (!popup) continue;
    popup->bar = bar;
    BuildPopup(bar, *popup->popups.front(), MnemonicCaption(LoadString(bar->buttons[i].captionId)));
  }
  return bar;
}

BarHandle CreateCommandBar(WindowHandle window, uint16_t) {
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget || w->parent) return nullptr;
  return MakeBar(w, false);
}

bool InsertBarMenu(BarHandle bar, uint16_t menuId) {
  PlatformBar* b = LiveBar(bar);
  if (!b || b->atBottom) return false;
  const MenuResource* menu = InsertMenuPopups(*b, menuId);
  if (!menu) return false;
  for (const PopupResource& popup : menu->popups) BuildPopup(b, popup, popup.title);
  return true;
}

void AddBarTooltips(BarHandle bar, std::span<const std::u16string_view> tooltips) {
  if (PlatformBar* b = LiveBar(bar)) b->tooltips.insert(b->tooltips.end(), tooltips.begin(), tooltips.end());
}

void AddBarBitmap(BarHandle bar, uint16_t bitmapId, int32_t images, int32_t imageWidth, int32_t imageHeight) {
  PlatformBar* b = LiveBar(bar);
  const ResourceEntry* entry = b ? FindResource(bitmapId, kResourceBitmap) : nullptr;
  BitmapPixels pixels;
  if (!entry || !DecodeBitmap({LoadResource(entry), SizeofResource(entry)}, &pixels)) return;
  if (pixels.width < images * imageWidth || pixels.height < imageHeight) return;
  b->images = BitmapImage(pixels);
  b->imagesTwice = {};
  const ResourceEntry* twice = FindResource(bitmapId, kResourceBitmapTwice);
  BitmapPixels twicePixels;
  if (twice && DecodeBitmap({LoadResource(twice), SizeofResource(twice)}, &twicePixels) &&
      twicePixels.width == 2 * pixels.width && twicePixels.height == 2 * pixels.height) {
    b->imagesTwice = BitmapImage(twicePixels);
  }
  b->imageWidth = imageWidth;
  b->imageHeight = imageHeight;
}

void AddBarButtons(BarHandle bar, std::span<const ToolButton> buttons) {
  PlatformBar* b = LiveBar(bar);
  if (!b) return;
  for (const ToolButton& button : buttons) {
    // The plain picture and, for screens of two device pixels to the logical
    // one, the twice-size picture: the icon shows the one that fits.
    QIcon icon;
    if (!b->images.isNull() && (button.image + 1) * b->imageWidth <= b->images.width()) {
      icon.addPixmap(
          QPixmap::fromImage(b->images.copy(button.image * b->imageWidth, 0, b->imageWidth, b->imageHeight)));
      if (!b->imagesTwice.isNull()) {
        QPixmap twice = QPixmap::fromImage(
            b->imagesTwice.copy(2 * button.image * b->imageWidth, 0, 2 * b->imageWidth, 2 * b->imageHeight));
        twice.setDevicePixelRatio(2);
        icon.addPixmap(twice);
      }
    }
    QToolButton* tool = AddButton(b);
    tool->setIcon(icon);
    tool->setToolTip(ToQString(button.tooltip));
    tool->setAccessibleName(tool->toolTip());  // a picture alone: its tooltip names it
    const uint16_t command = button.command;
    QObject::connect(tool, &QToolButton::clicked, tool, [b, command] { SendCommand(b, command); });
  }
}

void AddBarCloseButton(BarHandle bar) {
  PlatformBar* b = LiveBar(bar);
  if (!b) return;
  const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton);
  QToolButton* close = AddButton(b);
  close->setIcon(icon);
  close->setToolTip(QStringLiteral("Close"));
  close->setAccessibleName(close->toolTip());
  QObject::connect(close, &QToolButton::clicked, close, [b] { SendNotice(b->window, kNoticeClose, 0, 0); });
}

void ShowBar(BarHandle bar) {
  PlatformBar* b = LiveBar(bar);
  if (!b || !b->strip) return;
  b->strip->show();
  // The window is kept wide enough for the bar's buttons to stand side by
  // side, as its size hint lays them out, and high enough for the bar and
  // two bars' height of page below it.
  if (QWidget* window = b->window->widget) {
    const QSize needed(b->strip->sizeHint().width(), 3 * b->height);
    window->setMinimumSize(window->minimumSize().expandedTo(needed));
  }
}

void DestroyBar(BarHandle bar) {
  PlatformBar* b = LiveBar(bar);
  if (!b) return;
  b->destroyed = true;
  b->items.clear();
  b->window->shortcuts.clear();
  // A command may destroy the bar from inside one of its own actions.
  if (b->strip) b->strip->deleteLater();
}

int32_t BarHeight(BarHandle bar) {
  const PlatformBar* b = LiveBar(bar);
  return b ? b->height : 0;
}

MenuHandle BarMenu(BarHandle bar, uint16_t buttonId) {
  const PlatformBar* b = LiveBar(bar);
  return b ? MenuOfButton(*b, b->atBottom, buttonId) : nullptr;
}

void CheckMenuItem(MenuHandle menu, uint16_t command, bool checked) {
  PlatformMenu* m = LiveMenu(menu);
  if (SetMenuCheck(m, command, checked)) ShowChecks(BarOf(m), command);
}

bool IsMenuItemChecked(MenuHandle menu, uint16_t command) { return MenuCheck(LiveMenu(menu), command); }

void CheckMenuRadioItem(MenuHandle menu, uint16_t first, uint16_t last, uint16_t command) {
  PlatformMenu* m = LiveMenu(menu);
  const std::vector<uint16_t> changed = RadioCheckMenu(m, first, last, command);
  if (changed.empty()) return;
  PlatformBar* bar = BarOf(m);
  // The items of the range show radio marks: one group, which the program
  // checks; it may leave none checked.
  QActionGroup* group = nullptr;
  for (const uint16_t id : changed) {
    for (QAction* action : bar->items[id]) {
      if (id < first || id > last || action->actionGroup()) continue;
      if (!group) {
        group = new QActionGroup(action->parent());
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
      }
      group->addAction(action);
    }
    ShowChecks(bar, id);
  }
}
