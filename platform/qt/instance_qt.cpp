// The single instance on Qt: the window whose class and title are the same
// answers later starts of the program on a per-user local socket named after
// its title, and SIGTERM, SIGINT and SIGHUP reach it as the request to close.
//
// A later start connects and asks, one line each way:
//   "ping"       -> "pong"   a reader runs
//   "active"     -> "1"/"0"  whether its main window is the active window
//   "command N"  -> "0"      command N is queued for the main window
//   "raise"      -> "0"      the main window is brought to the front
// A socket left behind by a run that was killed answers nothing; the next
// start removes it and listens in its place.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

#include "platform/qt/window_qt.h"

namespace {

constexpr int kAnswerMilliseconds = 2000;

// The write end of the pipe the signal handler writes to; -1 until set.
volatile sig_atomic_t signalPipe = -1;

void OnCloseSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (signalPipe >= 0) [[maybe_unused]] const ssize_t written = write(signalPipe, &byte, 1);
  errno = saved;
}

struct Instance {
  PlatformWindow* window = nullptr;  // the running reader's window, in this start
  std::unique_ptr<QLocalServer> server;
  std::unique_ptr<QSocketNotifier> closeSignals;
  int pipe[2] = {-1, -1};
  // The windows of other starts found, each standing for the socket it answers on.
  std::vector<std::unique_ptr<PlatformWindow>> remotes;
  std::vector<QString> remotePaths;
};

Instance& TheInstance() {
  static Instance instance;
  return instance;
}

// The socket of the single instance of that title for this user: in the
// user's runtime folder, else the temporary folder.
QString SocketPath(std::u16string_view title) {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
  return QStringLiteral("%1/%2-%3.instance").arg(folder, ToQString(title)).arg(getuid());
}

// One request to the running instance at path and its answer; nothing when
// no instance answers.
std::optional<QByteArray> Ask(const QString& path, const QByteArray& request) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kAnswerMilliseconds)) return std::nullopt;
  socket.write(request + '\n');
  if (!socket.waitForBytesWritten(kAnswerMilliseconds)) return std::nullopt;
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kAnswerMilliseconds)) return std::nullopt;
  }
  return socket.readLine().trimmed();
}

std::optional<QByteArray> AskRemote(WindowHandle window, const QByteArray& request) {
  Instance& in = TheInstance();
  for (size_t i = 0; i < in.remotes.size(); ++i) {
    if (in.remotes[i].get() == window) return Ask(in.remotePaths[i], request);
  }
  return std::nullopt;
}

QByteArray Answer(const QByteArray& request) {
  PlatformWindow* window = LiveWindow(TheInstance().window);
  if (request == "ping") return "pong";
  if (!window) return "0";
  if (request == "active") return window->widget && window->widget->isActiveWindow() ? "1" : "0";
  if (request == "raise") {
    SetForegroundWindow(window);
    return "0";
  }
  if (request.startsWith("command ")) {
    bool ok = false;
    const uint command = request.mid(8).toUInt(&ok);
    if (ok && command <= 0xFFFF) PostNotice(window, kNoticeCommand, command, 0);
    return "0";
  }
  return "?";
}

void Serve(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    socket->write(Answer(socket->readLine().trimmed()) + '\n');
    socket->flush();
  }
}

void ListenForSignals(Instance& in) {
  if (in.pipe[0] < 0 && pipe2(in.pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalPipe = in.pipe[1];
  in.closeSignals = std::make_unique<QSocketNotifier>(in.pipe[0], QSocketNotifier::Read);
  QObject::connect(in.closeSignals.get(), &QSocketNotifier::activated, [] {
    Instance& instance = TheInstance();
    char bytes[16];
    while (read(instance.pipe[0], bytes, sizeof bytes) > 0) {
    }
    PostNotice(instance.window, kNoticeCloseReader, 0, 0);
  });
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace

void StartSingleInstance(PlatformWindow* window) {
  Instance& in = TheInstance();
  if (LiveWindow(in.window)) return;
  in.window = window;
  const QString path = SocketPath(window->title);
  in.server = std::make_unique<QLocalServer>();
  in.server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!in.server->listen(path) && !Ask(path, "ping")) {
    QLocalServer::removeServer(path);
    in.server->listen(path);
  }
  QObject::connect(in.server.get(), &QLocalServer::newConnection, [] {
    QLocalServer* server = TheInstance().server.get();
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { Serve(socket); });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  ListenForSignals(in);
}

void StopSingleInstance(PlatformWindow* window) {
  Instance& in = TheInstance();
  if (in.window != window) return;
  in.window = nullptr;
  in.server.reset();  // closes the socket and removes its file
  in.closeSignals.reset();
}

WindowHandle FindRunningInstance(std::u16string_view title) {
  const QString path = SocketPath(title);
  if (Ask(path, "ping") != QByteArray("pong")) return nullptr;
  Instance& in = TheInstance();
  for (size_t i = 0; i < in.remotes.size(); ++i) {
    if (in.remotePaths[i] == path) return in.remotes[i].get();
  }
  auto remote = std::make_unique<PlatformWindow>();
  remote->remote = true;
  remote->className = title;
  remote->title = title;
  in.remotes.push_back(std::move(remote));
  in.remotePaths.push_back(path);
  return in.remotes.back().get();
}

WindowHandle ActiveRunningInstance() {
  for (const auto& remote : TheInstance().remotes) {
    if (AskRemote(remote.get(), "active") == QByteArray("1")) return remote.get();
  }
  return nullptr;
}

bool SendRunningInstanceCommand(WindowHandle window, uint16_t command) {
  return AskRemote(window, "command " + QByteArray::number(command)).has_value();
}

void RaiseRunningInstance(WindowHandle window) { AskRemote(window, "raise"); }
