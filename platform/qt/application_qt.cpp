// The Qt application of the run and the surfaces' PNG output.
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <fontconfig/fontconfig.h>

#include <thread>

#include "platform/qt/qt_backend.h"
#include "platform/qt/surface_qt.h"
#include "platform/qt/window_qt.h"

void StartQtApplication(int* argc, char** argv, bool offscreen) {
  if (QCoreApplication::instance()) return;
  if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  // The font configuration (its files parsed, the font caches read) is the
  // largest part of the first text's cost. It is loaded on the side while
  // the application connects to the display, and Qt then finds it ready.
  std::thread fonts([] { FcInit(); });
  // On the heap, not in static storage: destroyed by the exit handlers, the
  // application would outlive Qt's own globals made after it (a message
  // box's), and its clean-up would reach them after they are gone.
  new QApplication(*argc, argv);
  fonts.join();
  // The desktop entry the program's windows belong to (its icon and name).
  QGuiApplication::setDesktopFileName(QStringLiteral("quenzil"));
}

void EndQtApplication() {
  // Windows still there (a stop for lack of memory ends the loop without
  // destroying the main window) go first: their widgets must not outlive
  // the application.
  ReleaseAllWindows();
  delete QCoreApplication::instance();
}

bool SaveSurfacePng(SurfaceHandle surface, const char* path) {
  if (!surface || !path) return false;
  return SurfaceImage(surface).save(QString::fromLocal8Bit(path), "PNG");
}

void ProcessPendingEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}
