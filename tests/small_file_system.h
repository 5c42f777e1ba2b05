#pragma once
// A small file system of its own for a test's folder: one that fills up, or
// one made read-only, as a real disk does. Mounting needs root (with the
// right to mount); where that is refused, the test says so and skips.

#include <sys/mount.h>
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
