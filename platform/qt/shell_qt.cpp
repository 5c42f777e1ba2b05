// The shell and memory on the desktop: addresses open in the user's browser,
// full screen is the window's full-screen state, there is no task bar,
// input panel or start icon to hide, and blocks come from malloc.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/memory.h"
#include "platform/qt/window_qt.h"
#include "platform/shell.h"

// The desktop's address opener starts whenever it is there and says nothing
// when it then finds no browser, so the question is asked before: the
// handler the desktop names for the scheme, the browser named by BROWSER, or
// one of the browsers the opener falls back to. Without the desktop's tools
// to ask, the answer is left to the opening itself.
bool WebHandlerPresent(const QString& scheme) {
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (query.isEmpty()) return true;
  if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
  QProcess process;
  process.start(query,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
  if (process.waitForFinished(3000) && process.exitStatus() == QProcess::NormalExit &&
      !process.readAllStandardOutput().trimmed().isEmpty()) {
    return true;
  }
  if (process.state() != QProcess::NotRunning) {
    // An answer that does not come is not taken as "none".
    process.kill();
    process.waitForFinished(1000);
    return true;
  }
  for (const char* browser : {"x-www-browser", "www-browser", "firefox", "chromium", "google-chrome", "epiphany",
                              "konqueror", "links2", "elinks", "links", "lynx", "w3m"}) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(browser)).isEmpty()) return true;
  }
  return false;
}

bool ShellOpen(std::u16string_view address) {
  const QUrl url(ToQString(address));
  const QString scheme = url.scheme().toLower();
  if ((scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !WebHandlerPresent(scheme)) {
    return false;
  }
  return QDesktopServices::openUrl(url);
}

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

namespace {

// QUENZIL_REFUSE_ALLOCATION=N makes the Nth block asked for here in the run
// (counting from 1) come back as nothing, as if memory had run out at that
// moment, so that the end-to-end tests can reach the program's stops for
// lack of memory. Unset, 0 or not a number: every block is given, as in
// normal use. Read once, at the first block.
int64_t RefusedAllocation() {
  static const int64_t refused = [] {
    bool ok = false;
    const qlonglong n = qEnvironmentVariable("QUENZIL_REFUSE_ALLOCATION").toLongLong(&ok);
    return ok && n > 0 ? static_cast<int64_t>(n) : int64_t{0};
  }();
  return refused;
}

int64_t LiveAllocations = 0;

}  // namespace

void* PlatformAllocate(std::size_t size) {
  if (++LiveAllocations == RefusedAllocation()) return nullptr;
  return std::malloc(size ? size : 1);
}

void PlatformFree(void* block) { std::free(block); }
