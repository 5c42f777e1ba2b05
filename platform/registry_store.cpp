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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/utf.h"

namespace {

constexpr std::string_view kHive = "HKEY_CURRENT_USER\\";

// How long a write waits for another program to let go of the store's lock.
constexpr std::chrono::milliseconds kLockWait{3000};
// A quiet batch's write (the start's) only waits a moment: the reader does
// not keep its window from the user for a note of its own path.
constexpr std::chrono::milliseconds kQuietLockWait{300};

std::string StorePath;
RegistryRenameHook RenameHook = nullptr;
bool WriteRefused = false;

// --- Troubles to tell ----------------------------------------------------------------------

enum Trouble : unsigned {
  kTroubleKeptAside = 1,  // a file that could not be read was moved aside
  kTroubleNotRead = 2,    // a file that could not be read stays where it is, and is not written
  kTroubleReadOnly = 4,   // the user made the file read-only: it is not written
  kTroubleNotSaved = 8,   // values could not be stored
};

// What the user is to be told about the store: each kind once per run (and
// store file), the first time it happens.
struct Troubles {
  std::string path;      // the store they are about
  unsigned pending = 0;  // happened, not yet told
  unsigned told = 0;
  std::string aside;           // where the unreadable file went
  std::string notReadReason;   // why the file could not be read or moved aside
  std::string notSavedReason;  // why the values could not be stored
};
Troubles ToTell;

std::string TroubleText(Trouble kind) {
  const std::string& path = ToTell.path;
  switch (kind) {
    case kTroubleKeptAside:
      return "The settings file could not be read, so the reader starts with its default settings. "
             "The file is kept as it was, under the name\n" +
             ToTell.aside;
    case kTroubleNotRead:
      return "The settings file could not be read (" + ToTell.notReadReason +
             "). The reader starts with its default settings and leaves the file as it is, so your settings "
             "will not be saved:\n" +
             path;
    case kTroubleReadOnly:
      return "The settings file is read-only, so the reader leaves it as it is and does not save your "
             "settings:\n" +
             path;
    case kTroubleNotSaved:
      return "Your settings could not be saved (" + ToTell.notSavedReason +
             "). The settings file is as it was before:\n" + path;
  }
  return {};
}

// Notes a trouble to tell, and says it on standard error too (the message
// box may never be shown: a run ended by a signal shows none).
void Record(Trouble kind, std::string detail = {}) {
  if (ToTell.path != RegistryPath()) {
    ToTell = Troubles();
    ToTell.path = RegistryPath();
  }
  if ((ToTell.pending | ToTell.told) & kind) return;
  ToTell.pending |= kind;
  if (kind == kTroubleKeptAside) ToTell.aside = std::move(detail);
  if (kind == kTroubleNotRead) ToTell.notReadReason = std::move(detail);
  if (kind == kTroubleNotSaved) ToTell.notSavedReason = std::move(detail);
  std::string line = TroubleText(kind);
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  std::fprintf(stderr, "quenzil: %s\n", line.c_str());
}

std::string ErrorText(int error) { return std::strerror(error); }

// --- The store's file ----------------------------------------------------------------------

// The file's text and what identifies the version read (which file, its size
// and last change), so that a change made meanwhile by another program can be
// seen.
struct FileRead {
  bool exists = false;
  std::string text;
  struct stat st {};
};

// Reads the whole file; false with errno set when it cannot be opened or read
// (ENOENT: there is none).
bool ReadWholeFile(const std::string& path, FileRead* read) {
  *read = {};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fstat(fd, &read->st) == 0;
  if (ok && S_ISDIR(read->st.st_mode)) {
    errno = EISDIR;
    ok = false;
  }
  // Room for the size the file has (it may grow meanwhile), filled as it is
  // read: a large file's memory is touched once, not cleared first.
  if (ok && read->st.st_size > 0) read->text.reserve(static_cast<size_t>(read->st.st_size) + 1);
  std::vector<char> buffer(size_t{1} << 16);
  while (ok) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    read->text.append(buffer.data(), static_cast<size_t>(n));
  }
  const int error = errno;
  close(fd);
  if (!ok) read->text.clear();
  read->exists = ok;
  errno = error;
  return ok;
}

bool SameVersion(const FileRead& read, const std::string& path) {
  struct stat now;
  if (stat(path.c_str(), &now) != 0) return !read.exists && errno == ENOENT;
  return read.exists && now.st_ino == read.st.st_ino && now.st_dev == read.st.st_dev &&
         now.st_size == read.st.st_size && now.st_mtim.tv_sec == read.st.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == read.st.st_mtim.tv_nsec;
}

// Moves an unreadable store aside under the first free name, never over
// another file (an earlier one kept aside stays as it is). False, with errno
// set, when it cannot be moved.
bool KeepAside(const std::string& path, std::string* aside) {
  for (int n = 1; n <= 100000; ++n) {
    // Built by appending: GCC 12 at -O3 wrongly warns (-Wrestrict) on
    // "-" + std::to_string(n).
    *aside = path + ".unreadable";
    if (n != 1) aside->append("-").append(std::to_string(n));
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside->c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a second link, which
    // also fails when the name is taken, then the old name goes.
    if (link(path.c_str(), aside->c_str()) == 0) {
      if (unlink(path.c_str()) == 0) return true;
      const int error = errno;
      unlink(aside->c_str());
      errno = error;
      return false;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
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

// Whether the user made the file read-only (no write permission for anyone):
// their wish that it not be saved.
bool ReadOnlyFile(const std::string& target, struct stat* st) {
  return stat(target.c_str(), st) == 0 && (st->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// How the store's file was found.
enum class StoreState {
  kWhole,      // read whole, or there is none
  kCut,        // it ends inside a line: another program is writing it, or stopped halfway
  kKeptAside,  // not the format; it has been moved aside, and a new one may be written
  kNotRead,    // not the format or not readable, and still there: it is not written
};

// The store as last read: its parse, which version of the file it is, and
// what became of the file.
struct Store {
  std::string path;
  bool parsed = false;  // document is the file as read (read.st says which version of it)
  StoreState state = StoreState::kWhole;
  FileRead read;
  RegistryDocument document;
};
Store LastRead;

// The places in the file of the sections of the key at path, in order.
std::vector<size_t> SectionsOf(const Store& store, std::string_view path) {
  std::vector<size_t> found;
  for (size_t i = 0; i < store.document.sections.size(); ++i) {
    if (SameRegistryName(store.document.sections[i].path, path)) found.push_back(i);
  }
  return found;
}

// Whether there are keys below the key at path.
bool KeysBelow(const Store& store, std::string_view path) {
  for (const RegistrySection& section : store.document.sections) {
    if (section.path.size() > path.size() && section.path[path.size()] == '\\' &&
        SameRegistryName(std::string_view(section.path).substr(0, path.size()), path)) {
      return true;
    }
  }
  return false;
}

// Moves the store's file aside, as it cannot be read; when that fails, it is
// left as it is and not written.
void SetAside(Store& store) {
  store.document = {};
  store.read = {};
  store.parsed = false;
  std::string aside;
  if (KeepAside(store.path, &aside)) {
    Record(kTroubleKeptAside, aside);
    store.state = StoreState::kKeptAside;
  } else {
    Record(kTroubleNotRead, "it could not be moved aside: " + ErrorText(errno));
    store.state = StoreState::kNotRead;
  }
}

// Whether the text ends with a line end, in UTF-8 or in UTF-16 (or is empty).
bool EndsWithLineEnd(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE") return text.size() % 2 == 0 && text.ends_with(std::string_view("\n\0", 2));
  return text.empty() || text.back() == '\n';
}

// Reads the store's file. A file that ends inside a line is read again for a
// short while, as another program saving it in place (emptied, then written)
// gives it its end soon; when it stays cut, the document holds the lines
// before the cut. A file that cannot be read as the format is moved aside; one
// that cannot be opened, or moved, is left alone.
Store& LoadStore() {
  Store& store = LastRead;
  const std::string& path = RegistryPath();
  if (store.path != path) {
    store = Store();
    store.path = path;
  }
  constexpr int kTries = 10;  // half a second
  bool cutSeen = false;
  for (int attempt = 1;; ++attempt) {
    FileRead read;
    const bool readable = ReadWholeFile(path, &read);
    // A file found cut and then empty is being written again in place
    // (emptied, then written): it is waited for, and stays cut, as a cut one
    // does; it is never taken for a file without values.
    if (readable && cutSeen && read.text.empty()) {
      if (attempt < kTries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      store.parsed = false;
      store.document = {};
      store.read = std::move(read);
      store.state = StoreState::kCut;
      return store;
    }
    if (!readable) {
      if (errno != ENOENT) {
        Record(kTroubleNotRead, ErrorText(errno));
        store.state = StoreState::kNotRead;
        store.parsed = false;
        store.document = {};
        return store;
      }
      const bool same = store.parsed && !store.read.exists;
      store.read = std::move(read);
      store.state = StoreState::kWhole;
      if (!same) store.document = {};
      store.parsed = true;
      return store;
    }
    // A file the user made read-only is told of as soon as it is read: the
    // settings of the run will not be saved.
    struct stat st;
    if (ReadOnlyFile(WriteTarget(path), &st)) Record(kTroubleReadOnly);
    store.parsed = false;
    std::optional<RegistryDocument> parsed;
    if (EndsWithLineEnd(read.text)) {
      // A whole file: the keys are checked as they are read, and the text
      // goes to the document as it is, not copied.
      parsed = ParseRegistry(std::move(read.text), RegistryCheck::kKeysWhenRead);
      if (!parsed) break;
    } else {
      // Another program saving the file in place leaves it ending inside a
      // line while it writes: every line is checked, so that the cut is seen.
      parsed = ParseRegistry(std::string_view(read.text));
    }
    if (parsed) {
      store.document = std::move(*parsed);
      read.text.clear();
      store.read = std::move(read);
      store.state = StoreState::kWhole;
      store.parsed = true;
      return store;
    }
    const std::optional<size_t> whole = WholePartOfCutFile(read.text);
    if (!whole) break;
    cutSeen = true;
    if (attempt == kTries) {
      parsed = ParseRegistry(std::string_view(read.text).substr(0, *whole));
      store.document = parsed ? std::move(*parsed) : RegistryDocument{};
      store.read = std::move(read);
      store.state = StoreState::kCut;
      return store;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  SetAside(store);
  return store;
}

// Whether the lines of the key at path (every section of that path) are in
// the format. Only the keys the program reads or writes are checked.
bool KeyReads(const Store& store, std::string_view path) {
  for (const size_t i : SectionsOf(store, path)) {
    if (!RegistrySectionReads(store.document.sections[i])) return false;
  }
  return true;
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
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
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

// --- Writing ------------------------------------------------------------------------------

// A value written to a key, waiting to be stored.
struct PendingValue {
  std::string section;  // the key's path in the file
  std::string name;
  uint32_t type;
  std::vector<uint8_t> data;
};

// Whether the document holds every one of the values as it is.
bool HoldsAll(const Store& store, const std::vector<PendingValue>& values) {
  for (const PendingValue& v : values) {
    bool held = false;
    for (const size_t i : SectionsOf(store, v.section)) {
      // The first of a name is the one read and the one set.
      const std::vector<RegistryItem>& items = RegistryItems(store.document.sections[i]);
      const auto item = std::find_if(items.begin(), items.end(), [&](const RegistryItem& stored) {
        return stored.isValue && SameRegistryName(stored.name, v.name);
      });
      if (item != items.end()) held = item->type == v.type && item->data == v.data;
      break;
    }
    if (!held) return false;
  }
  return true;
}

// Takes the store's lock, waiting at most `wait` for another holder.
bool LockWithin(int fd, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Puts the values into the store, all in one write, under its lock: the file
// is read again, so what others wrote meanwhile stays, then replaced whole.
// When the file changes between that reading and the rename (another program
// saving it), the write starts over from the new file. Nothing is written
// when the store holds the values already. A file that stays cut inside a
// line, one that could not be read and is still there, and one the user made
// read-only are not replaced: the values are not stored. A quiet write waits
// for the lock only a moment and tells the user nothing when it fails.
constexpr const char* kCutShort = "another program was writing the settings file and left it cut short";

bool Commit(const std::vector<PendingValue>& values, bool quiet) {
  const std::string& path = RegistryPath();
  const auto fail = [&](std::string reason) {
    // The document may hold values that never reached the file.
    LastRead.parsed = false;
    if (!quiet && !reason.empty()) Record(kTroubleNotSaved, std::move(reason));
    return false;
  };
  {
    // The file as last read, when it has not changed since (a batch's end).
    const bool unchanged = LastRead.parsed && LastRead.path == path && SameVersion(LastRead.read, path);
    const Store& store = unchanged ? LastRead : LoadStore();
    // A file that could not be read stays as it is; the user has been told.
    if (store.state == StoreState::kNotRead) return fail({});
    // Read again for a while already, and still cut.
    if (store.state == StoreState::kCut) return fail(kCutShort);
    if (store.state == StoreState::kWhole && HoldsAll(store, values)) return true;
  }
  struct stat st;
  if (ReadOnlyFile(WriteTarget(path), &st)) {
    // The user made the file read-only: told as it was read.
    WriteRefused = true;
    return fail({});
  }
  if (!MakeFolders(Folder(path))) return fail(ErrorText(errno));
  const int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return fail(ErrorText(errno));
  if (!LockWithin(lock, quiet ? kQuietLockWait : kLockWait)) {
    const int error = errno;
    close(lock);
    return fail(error == EWOULDBLOCK || error == EINTR ? "another program kept the settings file locked"
                                                       : ErrorText(error));
  }
  bool ok = false;
  for (int round = 0;; ++round) {
    Store& store = LoadStore();
    if (store.state == StoreState::kCut) {
      fail(kCutShort);
      break;
    }
    if (store.state == StoreState::kNotRead) {
      fail({});  // told already, as the file was read
      break;
    }
    bool whole = true;
    for (const PendingValue& v : values) whole = KeyReads(store, v.section) && whole;
    if (!whole) {
      SetAside(store);
      if (store.state == StoreState::kNotRead) {
        fail({});  // told as it was found
        break;
      }
    }
    bool changed = false;
    for (const PendingValue& v : values) {
      changed = SetRegistryItem(&store.document, v.section, v.name, v.type, v.data) || changed;
    }
    if (store.read.exists && !changed) {
      // The values are stored as they are: nothing to write.
      ok = true;
      break;
    }
    std::string after = FormatRegistry(store.document);
    const std::string target = WriteTarget(path);
    const bool exists = stat(target.c_str(), &st) == 0;
    const std::string temporary = target + ".tmp-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && WriteAll(fd, after) && fsync(fd) == 0;
    // The file keeps the permissions it had.
    if (written && exists) written = fchmod(fd, st.st_mode & 07777) == 0;
    int error = errno;
    if (fd >= 0 && close(fd) != 0 && written) {
      written = false;
      error = errno;
    }
    const bool stopped = written && RenameHook && !RenameHook(temporary);
    if (written && !stopped && !SameVersion(store.read, path) && round < 10) {
      // Changed meanwhile: what was just written would lose that change.
      unlink(temporary.c_str());
      store.parsed = false;
      continue;
    }
    if (written && !stopped && std::rename(temporary.c_str(), target.c_str()) != 0) {
      written = false;
      error = errno;
    }
    if (!written || stopped) {
      if (!stopped) unlink(temporary.c_str());
      fail(stopped ? std::string() : ErrorText(error));
      break;
    }
    WriteRefused = false;
    // The rename itself must reach the disk for the new file to be the one a crash leaves.
    const int dir = open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    // What was written is the store now: a write that finds the file as
    // written need not read it again.
    store.read.exists = stat(path.c_str(), &store.read.st) == 0;
    store.parsed = store.read.exists;
    ok = true;
    break;
  }
  close(lock);
  return ok;
}

// --- Batches ------------------------------------------------------------------------------

struct Batch {
  int depth = 0;
  bool quiet = false;
  bool read = false;  // the store has been read in this batch
  std::vector<PendingValue> values;
};
Batch OpenBatch;

}  // namespace

void BeginRegistryBatch(bool quiet) {
  if (OpenBatch.depth++ == 0) OpenBatch = {1, quiet, false, {}};
}

bool EndRegistryBatch() {
  if (OpenBatch.depth == 0 || --OpenBatch.depth > 0) return true;
  const std::vector<PendingValue> values = std::move(OpenBatch.values);
  const bool quiet = OpenBatch.quiet;
  OpenBatch = {};
  return values.empty() || Commit(values, quiet);
}

std::u16string TakeRegistryMessage() {
  if (ToTell.path != RegistryPath()) return {};
  std::string text;
  for (const Trouble kind : {kTroubleKeptAside, kTroubleNotRead, kTroubleReadOnly, kTroubleNotSaved}) {
    if (!(ToTell.pending & kind)) continue;
    if (!text.empty()) text += "\n\n";
    text += TroubleText(kind);
  }
  ToTell.told |= ToTell.pending;
  ToTell.pending = 0;
  std::u16string wide;
  if (!Utf16FromUtf8(text, &wide)) {
    // A path that is not UTF-8: its bytes as Latin-1, readable enough.
    for (const char c : text) wide.push_back(static_cast<unsigned char>(c));
  }
  return wide;
}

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

void SetRegistryPath(std::string path) { StorePath = std::move(path); }

const std::string& RegistryPath() {
  if (StorePath.empty()) StorePath = DefaultRegistryPath();
  return StorePath;
}

void SetRegistryRenameHook(RegistryRenameHook hook) { RenameHook = hook; }

bool RegistryWriteRefused() { return WriteRefused; }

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
  // In a batch the store is read at its first open only.
  Store& store = OpenBatch.depth > 0 && OpenBatch.read ? LastRead : LoadStore();
  if (OpenBatch.depth > 0) OpenBatch.read = true;
  if (!KeyReads(store, section)) SetAside(store);
  auto* key = new (std::nothrow) PlatformRegistryKey{section, {}, create, {}};
  if (!key) return nullptr;
  const std::vector<size_t> sections = SectionsOf(store, section);
  for (const size_t i : sections) {
    for (const RegistryItem& item : RegistryItems(store.document.sections[i])) {
      if (item.isValue) key->values.push_back(item);
    }
  }
  // A key exists while keys below it do.
  bool found = !sections.empty() || KeysBelow(store, section);
  // What this batch wrote to the key is read back as written.
  for (const PendingValue& v : OpenBatch.values) {
    if (!SameRegistryName(v.section, section)) continue;
    found = true;
    RegistryItem item;
    item.isValue = true;
    item.name = v.name;
    item.type = v.type;
    item.data = v.data;
    auto same = std::find_if(key->values.begin(), key->values.end(),
                             [&](const RegistryItem& held) { return SameRegistryName(held.name, v.name); });
    if (same != key->values.end()) {
      *same = std::move(item);
    } else {
      key->values.push_back(std::move(item));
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
  key->pending.push_back({key->section, std::move(utf8), type, std::vector<uint8_t>(data.begin(), data.end())});
  return true;
}

bool CloseRegistryKey(RegistryKey key) {
  if (!key) return false;
  bool ok = true;
  if (OpenBatch.depth > 0) {
    // Stored with the rest of the batch at its end.
    for (PendingValue& v : key->pending) OpenBatch.values.push_back(std::move(v));
  } else if (!key->pending.empty()) {
    ok = Commit(key->pending, false);
  }
  delete key;
  return ok;
}
