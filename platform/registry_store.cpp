// The registry's store: the registry calls over the per-user file.
//
// Sections: the store's file; the store's path; keys.
#include "platform/registry_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <thread>

#include "platform/registry.h"
#include "platform/utf.h"

namespace {

constexpr std::string_view kHive = "HKEY_CURRENT_USER\\";

std::string gPath;
RegistryRenameHook gRenameHook = nullptr;
bool gWriteRefused = false;

// --- The store's file ----------------------------------------------------------------------

// The file's text and what identifies the version read (which file, its size
// and last change), so that a change made meanwhile by another program can be
// seen.
struct FileRead {
  bool exists = false;
  std::string text;
  struct stat st {};
};

bool ReadWholeFile(const std::string& path, FileRead* read) {
  *read = {};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fstat(fd, &read->st) == 0;
  char buffer[8192];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    read->text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  read->exists = ok;
  return ok;
}

bool SameVersion(const FileRead& read, const std::string& path) {
  struct stat now;
  if (stat(path.c_str(), &now) != 0) return !read.exists && errno == ENOENT;
  return read.exists && now.st_ino == read.st.st_ino && now.st_dev == read.st.st_dev &&
         now.st_size == read.st.st_size && now.st_mtim.tv_sec == read.st.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == read.st.st_mtim.tv_nsec;
}

// Moves an unreadable store aside under the first free name.
void KeepAside(const std::string& path) {
  for (int n = 1; n < 1000; ++n) {
    // Built by appending: GCC 12 at -O3 wrongly warns (-Wrestrict) on
    // "-" + std::to_string(n).
    std::string aside = path + ".unreadable";
    if (n != 1) aside.append("-").append(std::to_string(n));
    struct stat st;
    if (stat(aside.c_str(), &st) == 0) continue;
    std::rename(path.c_str(), aside.c_str());
    std::fprintf(stderr, "quenzil: the settings file %s could not be read; it is kept as %s\n", path.c_str(),
                 aside.c_str());
    return;
  }
}

// How the store's file was found.
enum class StoreState {
  kWhole,       // read whole, or there is none
  kCut,         // it ends inside a line: another program is writing it, or stopped halfway
  kUnreadable,  // not the format; it has been moved aside
};

// The store as it is now. A file that ends inside a line is read again for a
// short while, as another program saving it in place (emptied, then written)
// gives it its end soon; when it stays cut, the document holds the lines
// before the cut. A file that cannot be read as the format is moved aside.
StoreState LoadStore(RegistryDocument* document, FileRead* read) {
  *document = {};
  constexpr int kTries = 10;  // half a second
  for (int attempt = 1;; ++attempt) {
    if (!ReadWholeFile(RegistryPath(), read)) return StoreState::kWhole;
    if (std::optional<RegistryDocument> parsed = ParseRegistry(read->text)) {
      *document = std::move(*parsed);
      return StoreState::kWhole;
    }
    const std::optional<size_t> whole = WholePartOfCutFile(read->text);
    if (!whole) break;
    if (attempt == kTries) {
      if (std::optional<RegistryDocument> parsed = ParseRegistry(std::string_view(read->text).substr(0, *whole))) {
        *document = std::move(*parsed);
      }
      return StoreState::kCut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  KeepAside(RegistryPath());
  *read = {};
  return StoreState::kUnreadable;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool MakeFolders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file a write goes to: the store's path, or where it links to (a link
// into a folder of the user's own is kept, and its target written).
std::string WriteTarget(const std::string& path) {
  std::string target = path;
  for (int links = 0; links < 40; ++links) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(target.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<size_t>(n) >= to.size()) return target;
    to.resize(static_cast<size_t>(n));
    target = to.front() == '/' ? to : Folder(target) + '/' + to;
  }
  return target;
}

// Removes the temporary files that writes of earlier runs left beside the
// store (a crash between writing and renaming): "<name>.tmp-<pid>" whose
// process no longer exists. Once a run for each store file.
void RemoveLeftTemporaries() {
  static std::string done;
  if (done == RegistryPath()) return;
  done = RegistryPath();
  const std::string target = WriteTarget(RegistryPath());
  const size_t slash = target.rfind('/');
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp-";
  const std::string folder = Folder(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) unlink((folder + '/' + std::string(name)).c_str());
  }
  closedir(dir);
}

// A value written to a key, waiting for the key's close.
struct PendingValue {
  std::string name;
  uint32_t type;
  std::vector<uint8_t> data;
};

// Puts the values into the store under its lock: the file is read again, so
// what others wrote meanwhile stays, then replaced whole. When the file
// changes between that reading and the rename (another program saving it),
// the write starts over from the new file. A file that stays cut inside a
// line is not replaced: the values are not stored.
bool Commit(const std::string& section, const std::vector<PendingValue>& values) {
  const std::string& path = RegistryPath();
  const std::string folder = Folder(path);
  if (!MakeFolders(folder)) return false;
  const int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  bool ok = flock(lock, LOCK_EX) == 0;
  for (int round = 0; ok; ++round) {
    FileRead before;
    RegistryDocument document;
    if (LoadStore(&document, &before) == StoreState::kCut) {
      std::fprintf(stderr,
                   "quenzil: the settings file %s ends inside a line (another program may be writing it); "
                   "the settings were not saved\n",
                   path.c_str());
      ok = false;
      break;
    }
    for (const PendingValue& v : values) SetRegistryItem(&document, section, v.name, v.type, v.data);
    const std::string after = FormatRegistry(document);
    if (before.exists && after == before.text) {
      // The values are stored as they are (the program's path at every
      // start, as a rule): nothing to write.
      break;
    }
    const std::string target = WriteTarget(path);
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      // The user made the file read-only: their wish that it not be saved.
      gWriteRefused = true;
      ok = false;
      break;
    }
    const std::string temporary = target + ".tmp-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ok = fd >= 0 && WriteAll(fd, after) && fsync(fd) == 0;
    // The file keeps the permissions it had.
    if (ok && exists) ok = fchmod(fd, st.st_mode & 07777) == 0;
    if (fd >= 0) ok = close(fd) == 0 && ok;
    const bool stopped = ok && gRenameHook && !gRenameHook(temporary);
    if (ok && !stopped && !SameVersion(before, path) && round < 10) {
      // Changed meanwhile: what was just written would lose that change.
      unlink(temporary.c_str());
      continue;
    }
    ok = ok && !stopped && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok && !stopped) unlink(temporary.c_str());
    if (ok) {
      gWriteRefused = false;
      // The rename itself must reach the disk for the new file to be the one a crash leaves.
      const int dir = open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        fsync(dir);
        close(dir);
      }
    }
    break;
  }
  close(lock);
  return ok;
}

}  // namespace

// --- The store's path ------------------------------------------------------------------------------

std::string DefaultRegistryPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && *config) {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && *home ? home : ".") + "/.config";
  }
  return folder + "/Brantholm/registry.reg";
}

void SetRegistryPath(std::string path) { gPath = std::move(path); }

const std::string& RegistryPath() {
  if (gPath.empty()) gPath = DefaultRegistryPath();
  return gPath;
}

void SetRegistryRenameHook(RegistryRenameHook hook) { gRenameHook = hook; }

bool RegistryWriteRefused() { return gWriteRefused; }

// --- Keys ----------------------------------------------------------------------------------------------

struct PlatformRegistryKey {
  std::string section;               // the key's path in the file, the hive in front
  std::vector<RegistryItem> values;  // as the store held them when the key was opened
  bool writable;
  std::vector<PendingValue> pending;
};

namespace {

RegistryKey OpenKey(std::u16string_view path, bool create) {
  std::string section(kHive);
  if (!Utf8FromUtf16(path.data(), path.size(), &section)) return nullptr;
  RemoveLeftTemporaries();
  RegistryDocument document;
  FileRead read;
  LoadStore(&document, &read);
  auto* key = new (std::nothrow) PlatformRegistryKey{section, {}, create, {}};
  if (!key) return nullptr;
  bool found = false;
  for (const RegistrySection& s : document.sections) {
    if (SameRegistryName(s.path, section)) {
      found = true;
      for (const RegistryItem& item : RegistryItems(s)) {
        if (item.isValue) key->values.push_back(item);
      }
    } else if (s.path.size() > section.size() && s.path[section.size()] == '\\' &&
               SameRegistryName(std::string_view(s.path).substr(0, section.size()), section)) {
      found = true;  // a key exists while keys below it do
    }
  }
  if (!found && !create) {
    delete key;
    return nullptr;
  }
  return key;
}

}  // namespace

RegistryKey OpenRegistryKey(std::u16string_view path) { return OpenKey(path, false); }

RegistryKey CreateRegistryKey(std::u16string_view path) { return OpenKey(path, true); }

bool QueryRegistryValue(RegistryKey key, std::u16string_view name, uint32_t* type, std::vector<uint8_t>* data) {
  std::string wanted;
  if (!key || !Utf8FromUtf16(name.data(), name.size(), &wanted)) return false;
  for (auto it = key->pending.rbegin(); it != key->pending.rend(); ++it) {
    if (SameRegistryName(it->name, wanted)) {
      *type = it->type;
      *data = it->data;
      return true;
    }
  }
  for (const RegistryItem& item : key->values) {
    if (SameRegistryName(item.name, wanted)) {
      *type = item.type;
      *data = item.data;
      return true;
    }
  }
  return false;
}

bool SetRegistryValue(RegistryKey key, std::u16string_view name, uint32_t type, std::span<const uint8_t> data) {
  if (!key || !key->writable) return false;
  if (type != kRegistryString && type != kRegistryBinary && type != kRegistryNumber) return false;
  if (type == kRegistryNumber && data.size() != 4) return false;
  std::string utf8;
  if (!Utf8FromUtf16(name.data(), name.size(), &utf8) || utf8.find_first_of("\n\r") != std::string::npos) {
    return false;
  }
  key->pending.push_back({std::move(utf8), type, std::vector<uint8_t>(data.begin(), data.end())});
  return true;
}

bool CloseRegistryKey(RegistryKey key) {
  if (!key) return false;
  const bool ok = key->pending.empty() || Commit(key->section, key->pending);
  delete key;
  return ok;
}
