// An empty Qt window, started as the reader starts, for the start-up
// benchmark to compare against: it reports its first painted frame the way
// the reader does when QUENZIL_FIRST_FRAME_EXIT is set, and ends.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

class EmptyWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (!reported_) {
      reported_ = true;
      std::printf("first-frame rss-kb %ld\n", ResidentKilobytes());
      std::fflush(stdout);
      std::_Exit(0);
    }
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  EmptyWindow window;
  window.setWindowTitle(QStringLiteral("Empty"));
  window.resize(640, 900);
  window.show();
  return QApplication::exec();
}
