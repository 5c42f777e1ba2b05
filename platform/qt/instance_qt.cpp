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
// A later start that was given an activation token by whatever started it
// (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11) puts it in
// front of its request: "token T raise", "token T command N". The reader
// raises its window with it (the compositor or window manager lets a window
// take the focus only with such a token) and ends the start's startup
// notification on X11, so the launcher stops showing it as busy. A token is
// 1 to 512 bytes of visible ASCII; one that is not is dropped and the request
// is carried out without it. A reader older than tokens answers "?" to such a
// line, and the later start then asks again without its token. A line longer
// than a token request can be gets no answer at all.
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
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/window_qt.h"

namespace {

constexpr int kAnswerMilliseconds = 2000;
// The longest activation token carried, and the longest request line: a
// token request with the longest token and the longest command.
constexpr qsizetype kMaxToken = 512;
constexpr qsizetype kMaxRequest = kMaxToken + 32;

// The startup id this start was given, taken before the application is
// made: Qt's X11 connection takes DESKTOP_STARTUP_ID out of the environment
// when it opens.
const QByteArray LaunchStartupId = qgetenv("DESKTOP_STARTUP_ID");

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
  HandOverRecord handOvers;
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
// a timeout, an error, an end before the line did or a line longer than
// kMaxRequest.
std::optional<QByteArray> ReadLine(int fd, int timeout) {
  QByteArray line;
  while (!line.contains('\n')) {
    pollfd waiting = {fd, POLLIN, 0};
    if (poll(&waiting, 1, timeout) <= 0 || line.size() > kMaxRequest) return std::nullopt;
    char bytes[64];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got <= 0) return std::nullopt;
    line.append(bytes, got);
  }
  line.truncate(line.indexOf('\n'));
  if (line.size() > kMaxRequest) return std::nullopt;
  return line.trimmed();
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

// Whether a token may travel in a request: 1 to kMaxToken bytes of visible
// ASCII, so that it is one word of the line and safe in a window property,
// a startup message and the environment.
bool IsCarriableToken(const QByteArray& token) {
  if (token.isEmpty() || token.size() > kMaxToken) return false;
  for (const char c : token) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

// The activation token this start was given: XDG_ACTIVATION_TOKEN when set,
// else DESKTOP_STARTUP_ID; empty when neither is, or the one found cannot
// travel.
QByteArray ActivationTokenOfThisStart() {
  QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
  if (token.isEmpty()) token = qgetenv("DESKTOP_STARTUP_ID");
  if (token.isEmpty()) token = LaunchStartupId;
  return IsCarriableToken(token) ? token : QByteArray();
}

// X11: the atom of that name; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The user time a startup id carries after "_TIME"; the current time when
// it carries none.
uint32_t StartupIdTime(const QByteArray& id) {
  const qsizetype at = id.lastIndexOf("_TIME");
  if (at < 0) return XCB_CURRENT_TIME;
  bool ok = false;
  const uint time = id.mid(at + 5).toUInt(&ok);
  return ok ? time : XCB_CURRENT_TIME;
}

// Ends the startup sequence of a start's id: the "remove" message of the
// startup notification, to the root window in pieces of 20 bytes, the
// first of type _NET_STARTUP_INFO_BEGIN. The value is quoted when it holds
// a quote or a backslash.
void EndStartupSequence(xcb_connection_t* connection, xcb_window_t root, xcb_window_t from, const QByteArray& id) {
  QByteArray value = id;
  if (value.contains('"') || value.contains('\\')) {
    value.replace("\\", "\\\\").replace("\"", "\\\"");
    value = '"' + value + '"';
  }
  QByteArray message("remove: ID=");
  message.append(value);
  message.append('\0');
  const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
  for (qsizetype sent = 0; sent < message.size(); sent += 20) {
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = from;
    event.type = sent == 0 ? begin : more;
    std::memcpy(event.data.data8, message.constData() + sent,
                static_cast<size_t>(qMin<qsizetype>(20, message.size() - sent)));
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
  }
}

// The X11 connection of the application; nothing on another platform.
xcb_connection_t* X11Connection() {
  auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return application ? application->connection() : nullptr;
}

// The root window of an X11 window; XCB_WINDOW_NONE when it is gone.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  const xcb_window_t root = reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
  std::free(reply);
  return root;
}

// X11: activates the top-level window as the start with that startup id
// asked: the id goes on the window (_NET_STARTUP_ID), the window manager is
// asked to activate it at the id's time, which is the time of the user's
// request to start (Qt's own request would carry the time of this reader's
// last event, older than whatever the user did since, and a window manager
// that prevents focus stealing refuses it), and the startup sequence ends.
void ActivateOnX11(xcb_connection_t* connection, QWidget* top, const QByteArray& id) {
  const auto window = static_cast<xcb_window_t>(top->winId());
  const xcb_window_t root = RootOf(connection, window);
  if (root == XCB_WINDOW_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, Atom(connection, "_NET_STARTUP_ID"),
                      Atom(connection, "UTF8_STRING"), 8, static_cast<uint32_t>(id.size()), id.constData());
  xcb_client_message_event_t event = {};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(connection, "_NET_ACTIVE_WINDOW");
  event.data.data32[0] = 1;  // the request comes from an application
  event.data.data32[1] = StartupIdTime(id);
  event.data.data32[2] = XCB_WINDOW_NONE;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
  EndStartupSequence(connection, root, window, id);
  xcb_flush(connection);
}

// Brings the window to the front for a later start, with the activation
// token that start carried (empty for none).
void RaiseForLaterStart(PlatformWindow* window, const QByteArray& token) {
  HandOverRecord& record = TheInstance().handOvers;
  ++record.raises;
  record.raiseToken = token.toStdString();
  if (!window->widget) return;
  QWidget* top = window->widget->window();
  top->show();
  top->raise();
  xcb_connection_t* x11 = token.isEmpty() ? nullptr : X11Connection();
  if (x11) {
    // Qt's own request first: without a window manager it sets the input
    // focus itself.
    top->activateWindow();
    ActivateOnX11(x11, top, token);
  } else if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
    // Qt's Wayland activation takes the token from the environment when it
    // asks the compositor; one it did not take must not reach the programs
    // the reader starts later (the browser).
    qputenv("XDG_ACTIVATION_TOKEN", token);
    top->activateWindow();
    qunsetenv("XDG_ACTIVATION_TOKEN");
  } else {
    top->activateWindow();
  }
}

// A command for the window from a later start: the startup sequence of the
// start's id ends on X11 (the window is active already, so nothing is raised).
void CommandForLaterStart(PlatformWindow* window, uint16_t command, const QByteArray& token) {
  HandOverRecord& record = TheInstance().handOvers;
  ++record.commands;
  record.commandToken = token.toStdString();
  PostNotice(window, kNoticeCommand, command, 0);
  xcb_connection_t* x11 = token.isEmpty() || !window->widget ? nullptr : X11Connection();
  if (!x11) return;
  const auto from = static_cast<xcb_window_t>(window->widget->window()->winId());
  if (const xcb_window_t root = RootOf(x11, from); root != XCB_WINDOW_NONE) {
    EndStartupSequence(x11, root, from, token);
    xcb_flush(x11);
  }
}

QByteArray Answer(const QByteArray& line) {
  PlatformWindow* window = LiveWindow(TheInstance().window);
  if (line == "ping") return "pong";
  if (!window) return "0";
  // "token T request": the token is taken off; a token that cannot travel
  // is dropped and the request is carried out without it.
  QByteArray request = line;
  QByteArray token;
  if (request.startsWith("token ")) {
    const qsizetype end = request.indexOf(' ', 6);
    if (end < 0) return "?";
    token = request.mid(6, end - 6);
    request = request.mid(end + 1);
    if (!IsCarriableToken(token)) token.clear();
  }
  if (request == "active") return window->widget && window->widget->isActiveWindow() ? "1" : "0";
  if (request == "raise") {
    RaiseForLaterStart(window, token);
    return "0";
  }
  if (request.startsWith("command ")) {
    bool ok = false;
    const uint command = request.mid(8).toUInt(&ok);
    if (ok && command <= 0xFFFF) CommandForLaterStart(window, static_cast<uint16_t>(command), token);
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

namespace {

// A hand-over request to another start's window, with this start's
// activation token in front when it has one; asked again without the token
// when the reader there is older than tokens.
std::optional<QByteArray> HandOver(WindowHandle window, const QByteArray& request) {
  const QByteArray token = ActivationTokenOfThisStart();
  if (token.isEmpty()) return AskRemote(window, request);
  QByteArray withToken("token ");
  withToken.append(token).append(' ').append(request);
  std::optional<QByteArray> answer = AskRemote(window, withToken);
  if (answer == QByteArray("?")) answer = AskRemote(window, request);
  return answer;
}

}  // namespace

bool SendRunningInstanceCommand(WindowHandle window, uint16_t command) {
  return HandOver(window, "command " + QByteArray::number(command)).has_value();
}

void RaiseRunningInstance(WindowHandle window) { HandOver(window, "raise"); }

HandOverRecord HandOversReceived() { return TheInstance().handOvers; }
