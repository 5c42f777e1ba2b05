// quenzil: the reader on the desktop.
#include "platform/qt/qt_backend.h"
#include "reader/main_window.h"

int main(int argc, char** argv) {
  StartQtApplication(&argc, argv, false);
  // The command line is not interpreted.
  const int exitCode = ReaderMain(nullptr, u"", kShowNormal);
  EndQtApplication();
  return exitCode;
}
