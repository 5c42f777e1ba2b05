// The single instance on Qt: the window whose class and title are the same
// answers later starts of the program on a per-user Unix socket named after
// its title, and SIGTERM, SIGINT and SIGHUP reach it as the request to close
// (once the dialogs and message boxes open over it have ended).
//
// A later start connects and asks, one line each way:
//   "ping"       -> "pong"   a reader runs
//   "active"     -> "1"/"0"  whether its main window is the active window
//   "command N"  -> "0"      command N is queued for the main window
//   "raise"      -> "0"      the main window is brought to the front
// The socket lies in a folder only this user can write to, and a later
// start talks only to a socket this user owns, answered by a program of this
// user's: a socket of another user's is neither handed anything nor removed,
// and the start goes on with a window of its own.
// A socket left behind by a run that was killed refuses connections; the
// next start removes it and listens in its place. Plain sockets and a
// notifier keep Qt's network library out of the program's start-up.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/window_qt.h"

namespace {

constexpr int kAnswerMilliseconds = 2000;

// The write end of the pipe the signal handler writes to; -1 until set.
volatile sig_atomic_t SignalPipe = -1;

void OnCloseSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (SignalPipe >= 0) {
    const ssize_t written = write(SignalPipe, &byte, 1);
    static_cast<void>(written);  // a full pipe already holds a close request
  }
  errno = saved;
}

struct Instance {
  PlatformWindow* window = nullptr;  // the running reader's window, in this start
  int listening = -1;                // the socket later starts connect to
  std::string listeningPath;
  std::unique_ptr<QSocketNotifier> connections;
  std::unique_ptr<QSocketNotifier> closeSignals;
  int pipe[2] = {-1, -1};
  // The windows of other starts found, each standing for the socket it answers on.
  std::vector<std::unique_ptr<PlatformWindow>> remotes;
  std::vector<std::string> remotePaths;
};

Instance& TheInstance() {
  static Instance instance;
  return instance;
}

// Whether path is a folder only this user can write to: a real folder, not
// a link to one, owned by this user, with no write permission for the group
// or others. Another user could otherwise put a socket of theirs where this
// user's later starts look for the running reader.
bool IsOwnFolder(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) && status.st_uid == getuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether path is a socket this user owns.
bool IsOwnSocket(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == getuid();
}

// The socket of the single instance of that title for this user: in the
// user's runtime folder, else in a folder of the user's own in the temporary
// folder, made when missing. Nothing when neither is a folder only this user
// can write to (or the name would be too long): the reader then runs without
// a single instance rather than trust a place another user controls.
std::optional<std::string> SocketPath(std::u16string_view title) {
  const QString name = QStringLiteral("%1-%2.instance").arg(ToQString(title)).arg(getuid());
  std::vector<std::string> folders;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) folders.push_back(QDir::cleanPath(runtime).toStdString());
  const std::string own = QDir(QDir::tempPath()).filePath(QStringLiteral("quenzil-%1").arg(getuid())).toStdString();
  mkdir(own.c_str(), S_IRWXU);  // fails harmlessly when it is there already
  folders.push_back(own);
  for (const std::string& folder : folders) {
    const std::string path = folder + '/' + name.toStdString();
    if (path.size() < sizeof(sockaddr_un::sun_path) && IsOwnFolder(folder)) return path;
  }
  return std::nullopt;
}

bool AddressOf(const std::string& path, sockaddr_un* address) {
  if (path.size() >= sizeof address->sun_path) return false;
  *address = {};
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads one line from a socket, waiting at most timeout in all; nothing on
// a timeout, an error or an end before the line did.
std::optional<QByteArray> ReadLine(int fd, int timeout) {
  QByteArray line;
  while (!line.contains('\n')) {
    pollfd waiting = {fd, POLLIN, 0};
    if (poll(&waiting, 1, timeout) <= 0 || line.size() > 256) return std::nullopt;
    char bytes[64];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return std::nullopt;
    line.append(bytes, got);
  }
  return line.left(line.indexOf('\n')).trimmed();
}

bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
    if (wrote <= 0) return false;
    done += wrote;
  }
  return true;
}

// Whether the other end of a connected socket runs as this user.
bool PeerIsThisUser(int fd) {
  ucred peer = {};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == getuid();
}

// One request to the running instance at path and its answer; nothing when
// no instance answers, or when the socket or the program listening on it
// belongs to another user (commands go only to this user's own reader).
std::optional<QByteArray> Ask(const std::string& path, const QByteArray& request) {
  sockaddr_un address;
  if (!AddressOf(path, &address) || !IsOwnSocket(path)) return std::nullopt;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> answer;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && PeerIsThisUser(fd) &&
      WriteAll(fd, request + '\n')) {
    answer = ReadLine(fd, kAnswerMilliseconds);
  }
  close(fd);
  return answer;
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

// Answers the later starts waiting to be heard, one line each.
void AnswerConnections() {
  Instance& in = TheInstance();
  for (;;) {
    const int fd = accept4(in.listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (const std::optional<QByteArray> request = ReadLine(fd, kAnswerMilliseconds / 4)) {
      WriteAll(fd, Answer(*request) + '\n');
    }
    close(fd);
  }
}

// Listens at path, taking over a socket of this user's that nobody answers
// any more; another user's file stays where it is.
int Listen(const std::string& path) {
  sockaddr_un address;
  if (!AddressOf(path, &address)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const auto* at = reinterpret_cast<const sockaddr*>(&address);
  bool bound = bind(fd, at, sizeof address) == 0;
  if (!bound && errno == EADDRINUSE && IsOwnSocket(path) && !Ask(path, "ping")) {
    unlink(path.c_str());
    bound = bind(fd, at, sizeof address) == 0;
  }
  if (!bound || chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void ListenForSignals(Instance& in) {
  if (in.pipe[0] < 0 && pipe2(in.pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  SignalPipe = in.pipe[1];
  in.closeSignals = std::make_unique<QSocketNotifier>(in.pipe[0], QSocketNotifier::Read);
  QObject::connect(in.closeSignals.get(), &QSocketNotifier::activated, [] {
    Instance& instance = TheInstance();
    char bytes[16];
    while (read(instance.pipe[0], bytes, sizeof bytes) > 0) {
    }
    PostCloseRequest(instance.window);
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
  const std::optional<std::string> path = SocketPath(window->title);
  in.listeningPath = path.value_or(std::string());
  in.listening = path ? Listen(*path) : -1;
  if (in.listening >= 0) {
    in.connections = std::make_unique<QSocketNotifier>(in.listening, QSocketNotifier::Read);
    QObject::connect(in.connections.get(), &QSocketNotifier::activated, [] { AnswerConnections(); });
  }
  ListenForSignals(in);
}

void StopSingleInstance(PlatformWindow* window) {
  Instance& in = TheInstance();
  if (in.window != window) return;
  in.window = nullptr;
  in.connections.reset();
  in.closeSignals.reset();
  if (in.listening >= 0) {
    close(in.listening);
    unlink(in.listeningPath.c_str());
    in.listening = -1;
  }
}

WindowHandle FindRunningInstance(std::u16string_view title) {
  const std::optional<std::string> found = SocketPath(title);
  if (!found || Ask(*found, "ping") != QByteArray("pong")) return nullptr;
  const std::string& path = *found;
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
