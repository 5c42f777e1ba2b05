// The shell on Qt: whether the desktop has something to open a web address
// with, and the address refused when it has not. Each case builds a desktop
// of its own from small programs in a folder that PATH then holds alone: the
// desktop's handler query, its address opener (which notes what it was asked
// to open) and, for some, a browser.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <string>

#include "platform/qt/window_qt.h"
#include "platform/shell.h"

namespace {

// Sets an environment variable for the scope, or unsets it; the old value
// comes back at the end.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QByteArray& value, bool set) : name_(name) {
    had_ = qEnvironmentVariableIsSet(name);
    old_ = qgetenv(name);
    if (set) {
      qputenv(name, value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  QByteArray old_;
  bool had_ = false;
};

void WriteProgram(const QString& path, const QByteArray& script) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("#!/bin/sh\n" + script);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

struct ShellCase {
  const char* name;
  QByteArray handler;    // what the handler query names for https; empty: none
  bool browserVariable;  // BROWSER names a browser
  bool fallbackBrowser;  // a browser the opener falls back to is on PATH
  bool opens;
};

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.name; }

class QtShellOpen : public ::testing::TestWithParam<ShellCase> {};

TEST_P(QtShellOpen, FindsWhetherTheDesktopCanOpenAWebAddress) {
  const ShellCase& c = GetParam();
  // One folder for every case.
  static const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString noted = dir.filePath(QStringLiteral("noted"));
  QFile::remove(noted);
  QFile::remove(dir.filePath(QStringLiteral("x-www-browser")));
  const QByteArray note = "echo \"$@\" > '" + noted.toLocal8Bit() + "'\n";
  WriteProgram(dir.filePath(QStringLiteral("xdg-mime")),
               c.handler.isEmpty() ? QByteArray("exit 0\n") : "echo " + c.handler + "\n");
  WriteProgram(dir.filePath(QStringLiteral("xdg-open")), note);
  WriteProgram(dir.filePath(QStringLiteral("browser")), note);
  if (c.fallbackBrowser) WriteProgram(dir.filePath(QStringLiteral("x-www-browser")), note);
  const ScopedVariable path("PATH", QDir::toNativeSeparators(dir.path()).toLocal8Bit(), true);
  const ScopedVariable browser("BROWSER", dir.filePath(QStringLiteral("browser")).toLocal8Bit(), c.browserVariable);
  const ScopedVariable defaultBrowser("DEFAULT_BROWSER", {}, false);

  EXPECT_EQ(WebHandlerPresent(QStringLiteral("https")), c.opens);
  // Without a handler the address is refused before the opener starts. (The
  // offscreen platform opens nothing itself, so an address with a handler
  // is refused by the opening; that side is the platform's.)
  if (!c.opens) {
    EXPECT_FALSE(ShellOpen(u"https://update.brantholm.example/cgi-bin/upgrade?p=arm/Brantholm/Quenzil&v=1.84a"));
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(noted)) << "nothing was started";
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, QtShellOpen,
                         ::testing::Values(ShellCase{"nothing_for_https", "", false, false, false},
                                           ShellCase{"a_handler_for_https", "browser.desktop", false, false, true},
                                           ShellCase{"a_browser_variable", "", true, false, true},
                                           ShellCase{"a_fallback_browser", "", false, true, true}),
                         [](const ::testing::TestParamInfo<ShellCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
