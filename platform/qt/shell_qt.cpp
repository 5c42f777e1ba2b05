// The shell and memory on the desktop: addresses open in the user's browser,
// full screen is the window's full-screen state, and there is no task bar,
// input panel or start icon to hide.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/memory.h"
#include "platform/qt/window_qt.h"
#include "platform/shell.h"

bool ShellOpen(std::u16string_view address) { return QDesktopServices::openUrl(QUrl(ToQString(address))); }

void SetFullScreen(WindowHandle window, uint32_t flags) {
  PlatformWindow* w = LiveWindow(window);
  if (!w || !w->widget || w->parent) return;
  if ((flags & kFullScreenHideTaskBar) && !w->widget->isFullScreen()) {
    w->widget->showFullScreen();
    // Without a window manager to do it, the window takes the screen itself.
    if (const QScreen* screen = w->widget->screen()) w->widget->setGeometry(screen->geometry());
  }
  if ((flags & kFullScreenShowTaskBar) && w->widget->isFullScreen()) w->widget->showNormal();
}

void SetInputPanel(bool) {}

void SetInputPanelPreference(WindowHandle, int32_t) {}

void HandleSettingChange(WindowHandle, uintptr_t, intptr_t) {}

// Below 4.21: the maker-wide "MenuBarOnBottom" chooses the bar.
int32_t SystemVersion() { return 400; }

std::u16string ProgramPath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdU16String();
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::u16string() : path.u16string();
}

void* PlatformAllocate(std::size_t size) { return std::malloc(size ? size : 1); }

void PlatformFree(void* block) { std::free(block); }
