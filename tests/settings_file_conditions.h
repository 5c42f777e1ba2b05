#pragma once
// What a settings file meets on a real machine, for the tests of the store:
// a small file system of its own that fills up or is made read-only, as a
// real disk does (mounting needs root with the right to mount; where that is
// refused, the test says so and skips), and another program holding the
// store's lock.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

class SmallFileSystem {
 public:
  // Mounts a file system of `bytes` at folder (created when missing).
  bool Mount(const std::string& folder, size_t bytes) {
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_ = std::string("cannot mount a small file system here: ") + std::strerror(errno);
      return false;
    }
    folder_ = folder;
    return true;
  }

  // Fills it to the last byte: every write after this fails for want of space.
  void Fill() const {
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }

  // Makes it read-only: nothing in it can be created, changed or renamed.
  bool MakeReadOnly() {
    if (mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      why_ = std::string("cannot make the file system read-only: ") + std::strerror(errno);
      return false;
    }
    return true;
  }

  const std::string& why() const { return why_; }

  ~SmallFileSystem() {
    if (!folder_.empty()) umount2(folder_.c_str(), MNT_DETACH);
  }

 private:
  std::string folder_;
  std::string why_;
};

// Another process that takes the lock of lockFile and keeps it until this
// one goes.
class LockHolder {
 public:
  // False when the other process could not take the lock.
  bool Hold(const std::string& lockFile) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
      const char c = 'x';
      if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], &c, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    const bool held = pid_ > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
    return held;
  }

  // The lock let go of.
  void Release() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  ~LockHolder() { Release(); }

 private:
  pid_t pid_ = 0;
};
