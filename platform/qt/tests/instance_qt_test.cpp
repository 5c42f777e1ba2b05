// The single instance on Qt, on the real file system: where the socket a
// later start looks for is made, that folders another user controls are
// never used, and that a socket of another user gets no hand-over and is
// left alone. Another user is played by uid 65534: making a file or a
// process of theirs needs root, and the cases that do are skipped without it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/window_qt.h"
#include "platform/window.h"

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

// Another start's socket in our own folder, answering as a reader does:
// the file's owner and the listening program's user are chosen.
class FakeReader {
 public:
  FakeReader(const std::string& path, std::optional<uid_t> fileOwner, std::optional<uid_t> peer) {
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
        char bytes[64];
        if (read(connection, bytes, sizeof bytes) > 0) {
          const ssize_t sent = write(connection, "pong\n", 5);
          static_cast<void>(sent);
        }
        close(connection);
      }
    }
    close(ready[1]);
    char byte = 0;
    ready_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~FakeReader() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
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
      FakeReader other(path, c.fileOwner, c.peer);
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

}  // namespace
