// The settings file under a reader killed while it saves. Each run is a
// reader in a child process on the headless backend: it changes every value
// it writes at exit, as a user would, and closes; the test kills it at a
// random moment before, during or after its save. The file must then parse
// and hold either all of the run's values or exactly what it held before the
// run, never some of each; and the temporary file a killed run leaves must be
// gone once the next run has started.
//
// Sections: the runs' settings; values in the file; files and pipes; the
// fixture; killed saves.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bookmarks/bookmarks.h"
#include "platform/registry_format.h"
#include "resources/ids.h"
#include "tests/reader_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUENZIL_KILL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENZIL_KILL_SANITIZED 1
#endif
#endif

namespace {

using Clock = std::chrono::steady_clock;

// --- The runs' settings ------------------------------------------------------------------

// Killed runs: fewer under the sanitizers, where a run takes several times as
// long, so that the whole test stays within seconds.
#ifdef QUENZIL_KILL_SANITIZED
constexpr int kKilledRuns = 30;
#else
constexpr int kKilledRuns = 60;
#endif

// The delays are drawn from this seed, so that a failing series can be run
// again (QUENZIL_KILL_SEED chooses another).
constexpr unsigned kDefaultSeed = 20261213;

// How long the parent waits for a line from a run before it gives it up.
constexpr auto kRunTimeout = std::chrono::seconds(20);

constexpr std::string_view kSection = "HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil";
constexpr std::string_view kTemporaryPrefix = "registry.reg.tmp-";

// The file before the first run: a face chosen (no font dialog at start),
// page 1 and the defaults, and a value of another program's that every write
// must keep.
constexpr std::string_view kFirstFile =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Brantholm\\Quenzil]\r\n"
    "\"FontName\"=\"David CLM\"\r\n"
    "\"FontSize\"=dword:00000010\r\n"
    "\"FontAsciiBase\"=dword:000005d0\r\n"
    "\"LastPosition\"=dword:00000000\r\n"
    "\"Flags\"=dword:d1140040\r\n"
    "\"Lesson\"=dword:00000001\r\n"
    "\"BottomSection\"=dword:0000000c\r\n"
    "\"BottomSectionLastPosition\"=dword:00000000\r\n"
    "\"Bookmarks\"=hex:00,00\r\n"
    "\"Remark\"=\"kept by every write\"\r\n";

// --- Values in the file ------------------------------------------------------------------

// One value as stored: its name as written, its type and bytes.
struct Value {
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
  bool operator==(const Value& other) const { return type == other.type && data == other.data; }
};

// The values of the program's key by name in lower case (names compare
// without regard to case). "Program Path" is written at every start, not at
// exit, so it is left out.
using Values = std::map<std::string, Value>;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string Hex(const std::vector<uint8_t>& data) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : data) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::vector<uint8_t> FromHex(std::string_view text) {
  std::vector<uint8_t> data;
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    data.push_back(static_cast<uint8_t>(digit(text[i]) << 4 | digit(text[i + 1])));
  }
  return data;
}

std::string Describe(const Value& v) {
  if (v.type == kRegistryNumber && v.data.size() == 4) {
    const uint32_t n =
        uint32_t{v.data[0]} | uint32_t{v.data[1]} << 8 | uint32_t{v.data[2]} << 16 | uint32_t{v.data[3]} << 24;
    return std::to_string(n);
  }
  if (v.type == kRegistryString && v.data.size() % 2 == 0 && v.data.size() >= 2) {
    std::string text = "\"";
    for (size_t i = 0; i + 2 < v.data.size(); i += 2) {
      const unsigned c = v.data[i] | unsigned{v.data[i + 1]} << 8;
      text += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
    }
    return text + "\"";
  }
  return "type " + std::to_string(v.type) + " " + Hex(v.data);
}

void PrintTo(const Value& v, std::ostream* out) { *out << Describe(v); }

// What the file at path holds in the program's key; nothing when the file is
// missing or does not parse.
std::optional<Values> ReadValues(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  const std::optional<RegistryDocument> document = ParseRegistry(s.str());
  if (!document) return std::nullopt;
  Values values;
  for (const RegistrySection& section : document->sections) {
    if (!SameRegistryName(section.path, kSection)) continue;
    for (const RegistryItem& item : RegistryItems(section)) {
      if (item.isValue && !SameRegistryName(item.name, "Program Path")) {
        values[Lower(item.name)] = Value{item.name, item.type, item.data};
      }
    }
  }
  return values;
}

// The values in which two sets differ, each as name: first -> second.
std::string Differences(const Values& a, const Values& b) {
  std::string text;
  std::map<std::string, std::pair<const Value*, const Value*>> both;
  for (const auto& [name, v] : a) both[name].first = &v;
  for (const auto& [name, v] : b) both[name].second = &v;
  for (const auto& [name, pair] : both) {
    if (pair.first && pair.second && *pair.first == *pair.second) continue;
    text += "  " + name + ": " + (pair.first ? Describe(*pair.first) : "(none)") + " -> " +
            (pair.second ? Describe(*pair.second) : "(none)") + "\n";
  }
  return text;
}

// --- Files and pipes ---------------------------------------------------------------------

// The temporary files beside the store.
std::vector<std::string> TemporaryFiles(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kTemporaryPrefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// Writes all of text to a pipe.
void Send(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(5);
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Lines read from a run's pipe.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}
  // The next line without its end; nothing when the pipe ends first or no
  // line comes by the deadline. The last millisecond is spent polling
  // without a sleep, so that a deadline a fraction of a millisecond away is
  // kept as it was drawn.
  std::optional<std::string> Next(Clock::time_point deadline) {
    for (;;) {
      if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return std::nullopt;
      const auto sleep =
          std::max(std::chrono::nanoseconds(left - std::chrono::milliseconds(1)), std::chrono::nanoseconds(0));
      const timespec wait{static_cast<time_t>(sleep.count() / 1000000000),
                          static_cast<long>(sleep.count() % 1000000000)};
      pollfd p{fd_, POLLIN, 0};
      const int ready = ppoll(&p, 1, &wait, nullptr);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return std::nullopt;
      if (ready == 0) continue;
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  std::optional<std::string> Next() { return Next(Clock::now() + kRunTimeout); }

 private:
  int fd_;
  std::string buffer_;
};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string MillisecondsText(Clock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", Milliseconds(d));
  return text;
}

// --- The fixture -------------------------------------------------------------------------

class SettingsKill : public ReaderTest {
 protected:
  // A run in a child process: its process, its pipe, and the values it means
  // to write at exit. The child stands just before its save when Begin returns.
  struct Run {
    pid_t pid = -1;
    int fd = -1;
    Values written;
    Clock::time_point saving;  // when the child said it was about to save
  };

  std::string StorePath() const { return directory_ + "/registry.reg"; }

  // Forks run number n; false (with a failure recorded) when it did not reach
  // its save.
  bool Begin(int n, Run* run) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
      ADD_FAILURE() << "fork: " << std::strerror(errno);
      close(fds[0]);
      close(fds[1]);
      return false;
    }
    if (pid == 0) {
      close(fds[0]);
      RunReader(fds[1], n);  // never returns into the test
    }
    close(fds[1]);
    run->pid = pid;
    run->fd = fds[0];
    lines_.emplace(run->fd);
    for (;;) {
      const std::optional<std::string> line = lines_->Next();
      if (!line) {
        kill(run->pid, SIGKILL);
        const int status = Reap(run);
        ADD_FAILURE() << "run " << n << " ended or stalled before its save; wait status " << status;
        return false;
      }
      if (*line == "save") break;
      // name, type and bytes, separated by tabs
      const size_t a = line->find('\t');
      const size_t b = line->find('\t', a + 1);
      Value v{line->substr(0, a), static_cast<uint32_t>(std::stoul(line->substr(a + 1, b - a - 1))),
              FromHex(std::string_view(*line).substr(b + 1))};
      run->written[Lower(v.name)] = v;
    }
    run->saving = Clock::now();
    return true;
  }

  // Waits for a run that is not killed to finish its save; how long that took
  // from its word that it was about to save.
  std::optional<Clock::duration> Finish(Run* run) {
    const std::optional<std::string> saved = lines_->Next();
    const Clock::time_point end = Clock::now();
    if (!saved) kill(run->pid, SIGKILL);  // stalled
    const int status = Reap(run);
    if (!saved || *saved != "saved" || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ADD_FAILURE() << "an uncut run did not finish its save; status " << status;
      return std::nullopt;
    }
    return end - run->saving;
  }

  // Reaps the child; its wait status.
  static int Reap(Run* run) {
    int status = 0;
    while (waitpid(run->pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(run->fd);
    return status;
  }

  // The child: a reader started on the headless backend over the test's file,
  // every value it writes at exit changed, the values sent to the parent,
  // then an Exit as the user chooses it. It never returns into the test.
  [[noreturn]] void RunReader(int fd, int n) {
    ResetHeadless();
    Reader = ReaderState{};
    SetRegistryPath(StorePath());
    if (!Start() || !Reader.TopPane || !Reader.BottomPane) _exit(3);
    HeadlessPaint(window_);
    const std::optional<uint32_t> storedTop = ReadStoredNumber(u"LastPosition");
    const std::optional<uint32_t> storedBottom = ReadStoredNumber(u"BottomSectionLastPosition");

    // Another page: one to three pages on.
    for (int i = 0; i <= n % 3; ++i) Key(kKeyRight);

    // Another face, letter base and size in the font dialog.
    const FontSpec loaded = Reader.FontSpec;
    static constexpr std::u16string_view kFaces[] = {u"David CLM", u"DejaVu Sans", u"Liberation Mono"};
    std::u16string_view face = kFaces[static_cast<size_t>(n) % 3];
    if (face == loaded.FontName) face = kFaces[static_cast<size_t>(n + 1) % 3];
    static constexpr int32_t kSizes[] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32};
    const auto pick = static_cast<size_t>(n) * 5;
    int32_t size = kSizes[pick % std::size(kSizes)];
    if (size == loaded.FontSize) size = kSizes[(pick + 1) % std::size(kSizes)];
    Headless().dialogScript = [&](WindowHandle dialog) {
      auto choose = [dialog](uint16_t id, std::u16string_view text) {
        const std::vector<std::u16string>& items = HeadlessWindowOf(GetDialogItem(dialog, id)).items;
        const auto at = std::find(items.begin(), items.end(), text);
        if (at == items.end()) _exit(6);
        HeadlessSelect(GetDialogItem(dialog, id), static_cast<int32_t>(at - items.begin()));
      };
      choose(kControlFaceList, face);
      const std::string digits = std::to_string(size);
      choose(kControlSizeList, std::u16string(digits.begin(), digits.end()));
      // The other letter base, chosen last: a Hebrew face chosen checks 5D0.
      HeadlessClick(GetDialogItem(
          dialog, loaded.FontAsciiBase == kUnicodeLetterBase ? kControlCodePageBase : kControlUnicodeBase));
      SendNotice(dialog, kNoticeCommand, kIdOk, 0);
    };
    Command(kCommandFont);
    Headless().dialogScript = nullptr;

    // Another share of the window for the commentary.
    static constexpr int32_t kShares[] = {12, 13, 14, 23, 34};
    int32_t share = kShares[n % 5];
    if (share == Reader.BottomSection) share = kShares[(n + 1) % 5];
    Command(static_cast<uint16_t>(kCommandShareBase + share));

    // Reverse on or off, and the page bookmarked or its bookmark taken away.
    Command(kCommandReverse);
    if (IsBookmarked()) Headless().messageBoxAnswers.push_back(kIdYes);
    Command(kCommandBookmark);
    HeadlessPaint(window_);

    // Both panes scrolled, to a line other than the stored one.
    for (int i = 0; i <= n % 5; ++i) Key(kKeyDown);
    if (storedTop && Reader.TopPane->topLine == *storedTop) Key(Reader.TopPane->topLine > 0 ? kKeyUp : kKeyDown);
    auto bottomLine = [this](uint32_t request) {
      SendNotice(window_, kNoticeVerticalScroll, request, reinterpret_cast<intptr_t>(Reader.BottomScrollBar));
    };
    for (int i = 0; i <= n % 4; ++i) bottomLine(kScrollLineDown);
    if (storedBottom && Reader.BottomPane->topLine == *storedBottom) {
      bottomLine(Reader.BottomPane->topLine > 0 ? kScrollLineUp : kScrollLineDown);
    }
    HeadlessPaint(window_);

    // What the save at exit writes: each value as it stands now, the
    // conditional ones only when they hold something.
    std::string text;
    auto put = [&text](std::string_view name, uint32_t type, const std::vector<uint8_t>& data) {
      text += std::string(name) + '\t' + std::to_string(type) + '\t' + Hex(data) + '\n';
    };
    auto number = [&put](std::string_view name, uint32_t v) {
      put(name, kRegistryNumber,
          {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
           static_cast<uint8_t>(v >> 24)});
    };
    if (Reader.SearchString[0] != 0) {
      std::vector<uint8_t> pattern;
      for (const uint8_t* c = Reader.SearchString; *c; ++c) pattern.push_back(*c);
      pattern.push_back(0);
      put("SearchString", kRegistryBinary, pattern);
    }
    if (Reader.FontSpec.FontName[0] != 0) put("FontName", kRegistryString, Wide(Reader.FontSpec.FontName));
    if (Reader.FontSpec.FontSize != 0) number("FontSize", static_cast<uint32_t>(Reader.FontSpec.FontSize));
    if (Reader.FontSpec.FontAsciiBase != 0) {
      number("FontAsciiBase", static_cast<uint32_t>(Reader.FontSpec.FontAsciiBase));
    }
    number("LastPosition", Reader.TopPane->topLine);
    number("Flags", Reader.Flags);
    if (Reader.Lesson != 0) number("Lesson", Reader.Lesson);
    number("BottomSection", static_cast<uint32_t>(Reader.BottomSection));
    number("BottomSectionLastPosition", Reader.BottomPane->topLine);
    std::vector<uint8_t> bookmarks;
    for (uint16_t i = 0; Reader.BookmarkList && i < Reader.BookmarkCount; ++i) {
      bookmarks.insert(bookmarks.end(), {static_cast<uint8_t>(Reader.BookmarkList[i]),
                                         static_cast<uint8_t>(Reader.BookmarkList[i] >> 8)});
    }
    bookmarks.insert(bookmarks.end(), {0, 0});
    WindowPlacement placement{};
    if (GetWindowPlacement(window_, &placement)) {
      put("WindowPlacement", kRegistryString, Wide(FormatWindowPlacement(placement)));
    }
    put("Bookmarks", kRegistryBinary, bookmarks);

    Send(fd, text + "save\n");
    const int code = Exit();
    Send(fd, "saved\n");
    _exit(code == 0 ? 0 : 4);
  }

  std::optional<Lines> lines_;  // the pipe of the run under way
};

// --- Killed saves ------------------------------------------------------------------------

// The values a run leaves when its save is whole: what the file held, with
// the run's values put in.
Values After(const Values& before, const Values& written) {
  Values after = before;
  for (const auto& [name, v] : written) after[name] = v;
  return after;
}

TEST_F(SettingsKill, AKilledSaveLeavesAllOfTheRunsValuesOrNone) {
  unsigned seed = kDefaultSeed;
  if (const char* chosen = std::getenv("QUENZIL_KILL_SEED"); chosen && *chosen) {
    seed = static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
  }
  std::printf("kill delays drawn with seed %u (QUENZIL_KILL_SEED repeats a series)\n", seed);
  std::mt19937 random(seed);

  { std::ofstream(StorePath(), std::ios::binary) << kFirstFile; }
  std::optional<Values> before = ReadValues(StorePath());
  ASSERT_TRUE(before && before->size() == 10) << "the first file reads";

  // Runs left to finish: the whole save comes out as each run meant it, and
  // their lengths set the range of the delays. Three come first and one more
  // before every tenth killed run: the disk's speed changes while the test
  // runs, and the range follows it.
  Run run;
  std::optional<Values> now;
  std::vector<Clock::duration> saves;
  auto uncut = [&](int n) -> bool {
    if (!Begin(n, &run)) return false;
    const std::optional<Clock::duration> took = Finish(&run);
    now = ReadValues(StorePath());
    if (!took || !now) return false;
    const Values after = After(*before, run.written);
    EXPECT_NE(after, *before) << "run " << n << " changes nothing";
    EXPECT_EQ(*now, after) << "the values of uncut run " << n << ":\n" << Differences(*now, after);
    before = now;
    saves.push_back(*took);
    return true;
  };
  // The middle one of the last three saves measured.
  auto typicalSave = [&saves] {
    std::vector<Clock::duration> last(saves.end() - std::min<ptrdiff_t>(3, std::ssize(saves)), saves.end());
    std::nth_element(last.begin(), last.begin() + std::ssize(last) / 2, last.end());
    return last[last.size() / 2];
  };
  constexpr int kUncutRuns = 3;
  for (int n = 0; n < kUncutRuns; ++n) ASSERT_TRUE(uncut(n)) << "uncut run " << n;
  ASSERT_FALSE(HasFailure());
  std::printf("uncut saves took %.3f, %.3f and %.3f ms\n", Milliseconds(saves[0]), Milliseconds(saves[1]),
              Milliseconds(saves[2]));

  int endedFirst = 0, killedOld = 0, killedNew = 0, killedMixed = 0, temporariesLeft = 0, everyValueChanged = 0;
  Clock::duration shortestRange = Clock::duration::max(), longestRange = Clock::duration::zero();
  int n = kUncutRuns;
  for (int killed = 0; killed < kKilledRuns; ++killed, ++n) {
    if (killed > 0 && killed % 10 == 0) {
      ASSERT_TRUE(uncut(n)) << "uncut run " << n;
      ++n;
    }
    SCOPED_TRACE("run " + std::to_string(n));
    ASSERT_TRUE(Begin(n, &run));
    const Values after = After(*before, run.written);
    // The values the run writes differ from what the file holds, so that
    // any value of one side beside any of the other shows. The two scroll
    // positions differ as far as the panes can scroll; the others always.
    size_t changed = 0;
    for (const auto& [name, v] : run.written) changed += before->count(name) == 0 || before->at(name) != v;
    everyValueChanged += changed == run.written.size();
    for (const char* name :
         {"fontname", "fontsize", "fontasciibase", "flags", "lesson", "bottomsection", "bookmarks"}) {
      EXPECT_NE(after.at(name), before->count(name) ? before->at(name) : Value{})
          << name << " is not changed by the run";
    }

    // Killed 0 to 1.5 times a save's length after its word to save; when
    // the save ends first, at once (a save that ends early says little of
    // the save's length: only uncut runs measure it).
    const Clock::duration range = typicalSave() * 3 / 2;
    shortestRange = std::min(shortestRange, range);
    longestRange = std::max(longestRange, range);
    const auto delay = std::chrono::nanoseconds(std::uniform_int_distribution<int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(range).count())(random));
    lines_->Next(run.saving + delay);
    int status = 0;
    bool ended = waitpid(run.pid, &status, WNOHANG) == run.pid;
    if (!ended) {
      kill(run.pid, SIGKILL);
      status = Reap(&run);
    } else {
      close(run.fd);
    }
    ended = WIFEXITED(status);
    if (ended ? WEXITSTATUS(status) != 0 : !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      ADD_FAILURE() << "the run failed on its own: wait status " << status;
    }

    // A killed run may leave its own temporary file, never one of an
    // earlier run: this run's start removed those.
    for (const std::string& name : TemporaryFiles(directory_)) {
      if (name == std::string(kTemporaryPrefix) + std::to_string(run.pid)) {
        ++temporariesLeft;
      } else {
        ADD_FAILURE() << name << " of an ended run is still there after the start of run " << n;
      }
    }

    now = ReadValues(StorePath());
    ASSERT_TRUE(now) << "the file does not read after a kill " << MillisecondsText(delay) << " after the word to save";
    if (ended) {
      ++endedFirst;
      EXPECT_EQ(*now, after) << "a run that ended before the kill:\n" << Differences(*before, *now);
    } else if (*now == *before) {
      ++killedOld;
    } else if (*now == after) {
      ++killedNew;
    } else {
      ++killedMixed;
      std::string kept, stored;
      for (const auto& [name, v] : run.written) {
        if (before->count(name) && before->at(name) == v) continue;
        (now->count(name) && now->at(name) == v ? stored : kept) += " " + v.name;
      }
      ADD_FAILURE() << "killed " << MillisecondsText(delay)
                    << " after the word to save, the file holds some of the run's values:" << stored
                    << "; and the earlier ones of:" << kept << "\nbefore -> now:\n"
                    << Differences(*before, *now) << "now -> what the run meant:\n"
                    << Differences(*now, after);
    }
    before = now;
  }

  // One more run left to finish: its start clears what the last kill left,
  // and its values are all stored.
  ASSERT_TRUE(uncut(n));
  EXPECT_EQ(TemporaryFiles(directory_), std::vector<std::string>{});

  std::printf("the delays were drawn from 0 to between %.3f and %.3f ms\n", Milliseconds(shortestRange),
              Milliseconds(longestRange));
  std::printf(
      "%d runs killed at random: %d had ended before their kill; of the runs killed, %d left the earlier values, "
      "%d all of the new ones and %d a mix, and %d left their temporary file (killed between writing and renaming "
      "it); every value written changed in %d of the runs\n",
      kKilledRuns, endedFirst, killedOld, killedNew, killedMixed, temporariesLeft, everyValueChanged);
  RecordProperty("killed_keeping_earlier_values", killedOld);
  RecordProperty("killed_with_new_values", killedNew);
  RecordProperty("killed_with_a_mix", killedMixed);
  RecordProperty("ended_before_the_kill", endedFirst);
  RecordProperty("temporary_files_left_by_kills", temporariesLeft);
}

}  // namespace
