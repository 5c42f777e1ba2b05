// The single instance on Qt, on the real file system: where the socket a
// later start looks for is made, that folders another user controls are
// never used, and that a socket of another user gets no hand-over and is
// left alone; the lines a later start may send, and the activation token a
// later start carries to the raise. Another user is played by uid 65534:
// making a file or a process of theirs needs root, and the cases that do are
// skipped without it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/window_qt.h"
#include "platform/window.h"
#include "resources/ids.h"

namespace {

constexpr uid_t kOtherUser = 65534;
constexpr char16_t kTitle[] = u"QuenzilInstanceTest";

intptr_t Plain(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  return DefaultProcedure(window, notice, wParam, lParam);
}

std::string SocketName() { return "QuenzilInstanceTest-" + std::to_string(getuid()) + ".instance"; }
std::string OwnFolderName() { return "quenzil-" + std::to_string(getuid()); }

// An environment variable set for one test, put back afterwards.
class EnvironmentVariable {
 public:
  explicit EnvironmentVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~EnvironmentVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Each test has a temporary folder of its own as the temporary folder and
// no runtime folder unless it sets one.
class QtSingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWindowClass({kTitle, Plain, 0, kWhiteBrush, true});
    runtime_.Set(std::nullopt);
    outside_ = QDir::tempPath();
    NewFolder();
  }

  // A fresh temporary folder, for the test or one of its cases.
  void NewFolder() {
    root_.reset();
    root_.emplace(outside_ + QStringLiteral("/instance-test-XXXXXX"));
    ASSERT_TRUE(root_->isValid());
    base_ = root_->path().toStdString();
    temporary_.Set(base_);
  }

  std::string At(const std::string& relative) const { return base_ + '/' + relative; }

  // The sockets anywhere under the test's folder, relative to it.
  std::vector<std::string> Sockets() const {
    std::vector<std::string> found;
    QDirIterator it(root_->path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const std::string path = it.next().toStdString();
      struct stat status;
      if (lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) found.push_back(path.substr(base_.size() + 1));
    }
    return found;
  }

  QString outside_;  // the temporary folder the tests' own folders are made in
  std::optional<QTemporaryDir> root_;
  std::string base_;
  EnvironmentVariable temporary_{"TMPDIR"};
  EnvironmentVariable runtime_{"XDG_RUNTIME_DIR"};
};

// Whether a later start, in a process of its own, finds the running reader
// while this one keeps answering.
bool LaterStartFindsTheReader() {
  const pid_t child = fork();
  if (child == 0) _exit(FindRunningInstance(kTitle) != nullptr ? 0 : 1);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class Place { kRuntime, kOwnFolder, kNowhere };

struct FolderCase {
  const char* name;
  bool runtimeSet;                         // XDG_RUNTIME_DIR names <test folder>/run
  void (*prepare)(const std::string& at);  // makes folders in the test's folder
  bool needsRoot;
  Place socket;  // where the reader's socket goes
};

void MakeFolder(const std::string& path, mode_t mode) {
  ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;  // whatever the umask
}
void MakeLink(const std::string& target, const std::string& path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}
void GiveAway(const std::string& path) { ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0) << path; }

const FolderCase kFolderCases[] = {
    {"no runtime folder: a folder of our own is made", false, [](const std::string&) {}, false, Place::kOwnFolder},
    {"no runtime folder, our folder already there", false,
     [](const std::string& at) { MakeFolder(at + '/' + OwnFolderName(), 0700); }, false, Place::kOwnFolder},
    {"no runtime folder, its name held by another user", false,
     [](const std::string& at) {
       MakeFolder(at + '/' + OwnFolderName(), 0700);
       GiveAway(at + '/' + OwnFolderName());
     },
     true, Place::kNowhere},
    {"no runtime folder, its name writable by all", false,
     [](const std::string& at) { MakeFolder(at + '/' + OwnFolderName(), 0777); }, false, Place::kNowhere},
    {"no runtime folder, its name writable by the group", false,
     [](const std::string& at) { MakeFolder(at + '/' + OwnFolderName(), 0770); }, false, Place::kNowhere},
    {"no runtime folder, its name a link to a folder of ours", false,
     [](const std::string& at) {
       MakeFolder(at + "/elsewhere", 0700);
       MakeLink(at + "/elsewhere", at + '/' + OwnFolderName());
     },
     false, Place::kNowhere},
    {"no runtime folder, its name a plain file", false,
     [](const std::string& at) {
       FILE* file = fopen((at + '/' + OwnFolderName()).c_str(), "w");
       ASSERT_NE(file, nullptr);
       fclose(file);
     },
     false, Place::kNowhere},
    {"runtime folder of our own", true, [](const std::string& at) { MakeFolder(at + "/run", 0700); }, false,
     Place::kRuntime},
    {"runtime folder missing", true, [](const std::string&) {}, false, Place::kOwnFolder},
    {"runtime folder writable by all", true, [](const std::string& at) { MakeFolder(at + "/run", 0777); }, false,
     Place::kOwnFolder},
    {"runtime folder of another user", true,
     [](const std::string& at) {
       MakeFolder(at + "/run", 0700);
       GiveAway(at + "/run");
     },
     true, Place::kOwnFolder},
    {"runtime folder a link to a folder of ours", true,
     [](const std::string& at) {
       MakeFolder(at + "/elsewhere", 0700);
       MakeLink(at + "/elsewhere", at + "/run");
     },
     false, Place::kOwnFolder},
};

TEST_F(QtSingleInstance, TheSocketGoesOnlyToAFolderOnlyThisUserCanWrite) {
  for (const FolderCase& c : kFolderCases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && getuid() != 0) {
      std::printf("skipped without root: %s\n", c.name);
      continue;
    }
    NewFolder();
    runtime_.Set(c.runtimeSet ? std::optional<std::string>(base_ + "/run") : std::nullopt);
    c.prepare(base_);
    if (HasFatalFailure()) return;

    // The first start finds nobody and opens its window.
    EXPECT_EQ(FindRunningInstance(kTitle), nullptr);
    const WindowHandle window = CreateWindow(kTitle, kTitle, 0, {10, 10, 210, 210}, nullptr, 0);
    ASSERT_NE(window, nullptr);

    std::vector<std::string> expected;
    if (c.socket == Place::kRuntime) expected = {"run/" + SocketName()};
    if (c.socket == Place::kOwnFolder) expected = {OwnFolderName() + '/' + SocketName()};
    EXPECT_EQ(Sockets(), expected);
    if (c.socket == Place::kOwnFolder) {
      struct stat status;
      ASSERT_EQ(lstat(At(OwnFolderName()).c_str(), &status), 0);
      EXPECT_TRUE(S_ISDIR(status.st_mode));
      EXPECT_EQ(status.st_mode & 07777, 0700u);
      EXPECT_EQ(status.st_uid, getuid());
    }
    // A later start hands over where the socket is safe and otherwise opens
    // a window of its own: it never ends without one.
    EXPECT_EQ(LaterStartFindsTheReader(), c.socket != Place::kNowhere);

    DestroyWindow(window);
    EXPECT_EQ(Sockets(), std::vector<std::string>{});
  }
}

// Another start's socket, answered by a child process: each line it gets
// has the answer answer(line). The socket file's owner and the listening
// program's user may be chosen; nothing keeps ours.
class ForkedReader {
 public:
  ForkedReader(const std::string& path, std::optional<uid_t> fileOwner, std::optional<uid_t> peer,
               const std::function<std::string(const std::string&)>& answer) {
    int ready[2];
    if (pipe(ready) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(2);
      if (fileOwner && chown(path.c_str(), *fileOwner, *fileOwner) != 0) _exit(3);
      if (peer && (setgid(*peer) != 0 || setuid(*peer) != 0)) _exit(4);
      if (listen(fd, 8) != 0) _exit(5);
      if (write(ready[1], "1", 1) != 1) _exit(6);
      for (;;) {
        const int connection = accept(fd, nullptr, nullptr);
        if (connection < 0) continue;
        std::string line;
        char byte;
        while (read(connection, &byte, 1) == 1 && byte != '\n') line += byte;
        const std::string reply = answer(line);
        const ssize_t sent = write(connection, reply.data(), reply.size());
        static_cast<void>(sent);
        close(connection);
      }
    }
    close(ready[1]);
    char byte = 0;
    ready_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~ForkedReader() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  ForkedReader(const ForkedReader&) = delete;
  ForkedReader& operator=(const ForkedReader&) = delete;
  bool Ready() const { return ready_; }

 private:
  pid_t child_ = -1;
  bool ready_ = false;
};

struct OwnerCase {
  const char* name;
  std::optional<uid_t> fileOwner;  // nothing: ours
  std::optional<uid_t> peer;       // nothing: ours
  bool handsOver;
};

const OwnerCase kOwnerCases[] = {
    {"our socket, our reader", std::nullopt, std::nullopt, true},
    {"socket file of another user", kOtherUser, std::nullopt, false},
    {"our socket file, listened on by another user", std::nullopt, kOtherUser, false},
};

TEST_F(QtSingleInstance, HandsOverOnlyToThisUsersReader) {
  for (const OwnerCase& c : kOwnerCases) {
    SCOPED_TRACE(c.name);
    if ((c.fileOwner || c.peer) && getuid() != 0) {
      std::printf("skipped without root: %s\n", c.name);
      continue;
    }
    const std::string folder = At(OwnFolderName());
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + '/' + SocketName();
    {
      // Another start's socket in our own folder, answering as a reader does.
      ForkedReader other(path, c.fileOwner, c.peer, [](const std::string&) { return std::string("pong\n"); });
      ASSERT_TRUE(other.Ready());

      EXPECT_EQ(FindRunningInstance(kTitle) != nullptr, c.handsOver);
      if (!c.handsOver) {
        // The start goes on with a window of its own.
        const WindowHandle window = CreateWindow(kTitle, kTitle, 0, {10, 10, 210, 210}, nullptr, 0);
        EXPECT_NE(window, nullptr);
        DestroyWindow(window);
        // Another user's file stays where it is.
        struct stat status;
        if (c.fileOwner) {
          ASSERT_EQ(lstat(path.c_str(), &status), 0);
          EXPECT_EQ(status.st_uid, *c.fileOwner);
        }
      }
    }
    unlink(path.c_str());
  }
}

// What a program sending these bytes to the socket at path gets back: the
// bytes answered up to the end of the connection; nothing when the reader
// closed it without a word. The bytes go from a thread of their own while
// this one runs the reader's events; the writing side is shut after them.
std::optional<std::string> Exchange(const std::string& path, const std::string& bytes) {
  std::atomic<bool> done = false;
  std::optional<std::string> answer;
  std::thread client([&] {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
      shutdown(fd, SHUT_WR);
      std::string got;
      for (;;) {
        pollfd waiting = {fd, POLLIN, 0};
        if (poll(&waiting, 1, 5000) <= 0) break;
        char chunk[256];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, static_cast<size_t>(n));
      }
      if (!got.empty()) answer = got;
    }
    if (fd >= 0) close(fd);
    done = true;
  });
  while (!done) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  client.join();
  QCoreApplication::processEvents();  // the commands posted
  return answer;
}

struct LineCase {
  const char* name;
  std::string bytes;                  // what the later start sends
  std::optional<std::string> answer;  // nothing: the connection closes unanswered
  int raises;                         // raises done for it
  int commands;                       // commands taken for it
  std::string token;                  // the token the raise or the command got
};

const std::string kLongest(512, 'x');
const std::string kTooLongToken(513, 'x');

// clang-format off
const LineCase kLineCases[] = {
    {"ping", "ping\n", "pong\n", 0, 0, ""},
    {"raise, as an older start sends it", "raise\n", "0\n", 1, 0, ""},
    {"raise with CR LF", "raise\r\n", "0\n", 1, 0, ""},
    {"raise with a token", "token launcher-42_TIME1234 raise\n", "0\n", 1, 0, "launcher-42_TIME1234"},
    {"raise with every visible character", "token !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~ raise\n", "0\n", 1, 0,
     "!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~"},
    {"raise with the longest token", "token " + kLongest + " raise\n", "0\n", 1, 0, kLongest},
    {"a token one byte too long is dropped", "token " + kTooLongToken + " raise\n", "0\n", 1, 0, ""},
    {"the longest request", "token " + kLongest + " command 119\n", "0\n", 0, 1, kLongest},
    {"a line just longer than any request", "token " + std::string(539, 'x') + " raise\n", std::nullopt, 0, 0, ""},
    {"a line longer than any request", "token " + std::string(600, 'x') + " raise\n", std::nullopt, 0, 0, ""},
    {"a line without end, longer than any request", std::string(4000, 'x'), std::nullopt, 0, 0, ""},
    {"a token with a control byte is dropped", std::string("token ab\x01" "cd raise\n"), "0\n", 1, 0, ""},
    {"a token with a tab is dropped", "token ab\tcd raise\n", "0\n", 1, 0, ""},
    {"a token with a byte above ASCII is dropped", "token ab\xC3\xA9 raise\n", "0\n", 1, 0, ""},
    {"a token with a NUL is dropped", std::string("token ab\0cd raise\n", 18), "0\n", 1, 0, ""},
    {"an empty token", "token  raise\n", "0\n", 1, 0, ""},
    {"a token and no request", "token abc\n", "?\n", 0, 0, ""},
    {"a token and an unknown request", "token abc shout\n", "?\n", 0, 0, ""},
    {"an unknown request", "shout\n", "?\n", 0, 0, ""},
    {"raise cut before its line end", "raise", std::nullopt, 0, 0, ""},
    {"a token request cut short", "token abc rai", std::nullopt, 0, 0, ""},
    {"nothing at all", "", std::nullopt, 0, 0, ""},
    {"command, as an older start sends it", "command 119\n", "0\n", 0, 1, ""},
    {"command with a token", "token id_TIME7 command 119\n", "0\n", 0, 1, "id_TIME7"},
    {"command out of range", "token id command 70000\n", "0\n", 0, 0, ""},
    {"command not a number", "command 1x9\n", "0\n", 0, 0, ""},
};
// clang-format on

std::vector<uint16_t> CommandsSeen;
intptr_t Recording(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam) {
  if (notice == kNoticeCommand) CommandsSeen.push_back(static_cast<uint16_t>(wParam & 0xFFFF));
  return DefaultProcedure(window, notice, wParam, lParam);
}

TEST_F(QtSingleInstance, AnswersEachLineALaterStartMaySend) {
  constexpr char16_t kRecordingTitle[] = u"QuenzilInstanceLines";
  RegisterWindowClass({kRecordingTitle, Recording, 0, kWhiteBrush, true});
  runtime_.Set(base_ + "/run");
  MakeFolder(base_ + "/run", 0700);
  const WindowHandle window = CreateWindow(kRecordingTitle, kRecordingTitle, 0, {10, 10, 210, 210}, nullptr, 0);
  ASSERT_NE(window, nullptr);
  const std::string path = base_ + "/run/QuenzilInstanceLines-" + std::to_string(getuid()) + ".instance";
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    const HandOverRecord before = HandOversReceived();
    CommandsSeen.clear();
    EXPECT_EQ(Exchange(path, c.bytes), c.answer);
    const HandOverRecord after = HandOversReceived();
    EXPECT_EQ(after.raises - before.raises, c.raises);
    EXPECT_EQ(after.commands - before.commands, c.commands);
    if (c.raises) {
      EXPECT_EQ(after.raiseToken, c.token);
    }
    if (c.commands) {
      EXPECT_EQ(after.commandToken, c.token);
      EXPECT_EQ(CommandsSeen, std::vector<uint16_t>{119});
    } else {
      EXPECT_EQ(CommandsSeen, std::vector<uint16_t>{});
    }
    // The reader still answers the next start.
    EXPECT_EQ(Exchange(path, "ping\n"), std::optional<std::string>("pong\n"));
  }
  DestroyWindow(window);
}

struct TokenCase {
  const char* name;
  std::optional<std::string> wayland;  // XDG_ACTIVATION_TOKEN of the later start
  std::optional<std::string> x11;      // DESKTOP_STARTUP_ID of the later start
  std::string carried;                 // the token the raise and the command get
};

const TokenCase kTokenCases[] = {
    {"no token", std::nullopt, std::nullopt, ""},
    {"a Wayland token", "wl:4f2a-9", std::nullopt, "wl:4f2a-9"},
    {"an X11 startup id", std::nullopt, "xterm-1234-host-quenzil-0_TIME987654", "xterm-1234-host-quenzil-0_TIME987654"},
    {"both: the Wayland token", "wl:1", "x11-1_TIME5", "wl:1"},
    {"an empty Wayland token: the startup id", "", "x11-2_TIME6", "x11-2_TIME6"},
    {"a token with a space is not carried", "wl with space", std::nullopt, ""},
    {"a token too long is not carried", std::string(513, 'w'), std::nullopt, ""},
};

// A later start, in a process of its own with that environment, finds the
// reader and asks it to raise its window, then hands it command 119.
bool LaterStartHandsOver(const TokenCase& c) {
  const pid_t child = fork();
  if (child == 0) {
    if (c.wayland)
      setenv("XDG_ACTIVATION_TOKEN", c.wayland->c_str(), 1);
    else
      unsetenv("XDG_ACTIVATION_TOKEN");
    if (c.x11)
      setenv("DESKTOP_STARTUP_ID", c.x11->c_str(), 1);
    else
      unsetenv("DESKTOP_STARTUP_ID");
    const WindowHandle running = FindRunningInstance(kTitle);
    if (!running) _exit(1);
    SetForegroundWindow(running);
    _exit(SendNotice(running, kNoticeCommand, kCommandIndex, 0) == 0 ? 0 : 2);
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  QCoreApplication::processEvents();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(QtSingleInstance, ALaterStartCarriesItsActivationTokenToTheRaise) {
  const WindowHandle window = CreateWindow(kTitle, kTitle, 0, {10, 10, 210, 210}, nullptr, 0);
  ASSERT_NE(window, nullptr);
  for (const TokenCase& c : kTokenCases) {
    SCOPED_TRACE(c.name);
    const HandOverRecord before = HandOversReceived();
    EXPECT_TRUE(LaterStartHandsOver(c));
    const HandOverRecord after = HandOversReceived();
    EXPECT_EQ(after.raises, before.raises + 1);
    EXPECT_EQ(after.raiseToken, c.carried);
    EXPECT_EQ(after.commands, before.commands + 1);
    EXPECT_EQ(after.commandToken, c.carried);
  }
  DestroyWindow(window);
}

TEST_F(QtSingleInstance, AReaderOlderThanTokensIsAskedAgainWithoutOne) {
  const std::string folder = At(OwnFolderName());
  mkdir(folder.c_str(), 0700);
  const std::string log = At("lines");
  // A reader older than tokens: "?" to a line with a token, "0" to the rest;
  // the lines it got go to a file, one a line.
  ForkedReader older(folder + '/' + SocketName(), std::nullopt, std::nullopt, [log](const std::string& line) {
    std::ofstream(log, std::ios::app) << line << '\n';
    return std::string(line == "ping" ? "pong\n" : line.rfind("token ", 0) == 0 ? "?\n" : "0\n");
  });
  ASSERT_TRUE(older.Ready());
  EnvironmentVariable token("XDG_ACTIVATION_TOKEN");
  token.Set("wl-77");
  const WindowHandle running = FindRunningInstance(kTitle);
  ASSERT_NE(running, nullptr);
  SetForegroundWindow(running);
  EXPECT_EQ(SendNotice(running, kNoticeCommand, kCommandIndex, 0), 0);
  std::stringstream lines;
  lines << std::ifstream(log).rdbuf();
  EXPECT_EQ(lines.str(), "ping\ntoken wl-77 raise\nraise\ntoken wl-77 command 119\ncommand 119\n");
}

}  // namespace
