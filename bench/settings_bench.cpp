// The reader's start-up and exit on the Qt backend, offscreen, with a
// settings file of about 1 KB (the reader's own key alone) and with the same
// key among about 10 MB of other programs' keys, as a file that several
// programs share may grow; and the export format alone: the 10 MB text parsed
// and written back.
//
//   build/bench/quenzil_settings_bench
//   build/bench/quenzil_settings_bench --settings_mb=100   # a 100 MB file besides
//
// StartUp runs StartReader in this process (Qt and its fonts ready already)
// until the window is shown and its waiting events are delivered. Launch
// starts the reader program as a process, up to its first frame drawn: what
// the user waits for, the start of the process and of Qt included. Exit is
// the Exit command after a step to the next page, up to the end of the
// settings' save and the window gone. Each iteration starts from the same
// text, in a file written anew (under a new name) while the timing is paused.
// The larger files' cases report their time against the 1 KB case's as
// vs_1KB; a start with 10 MB is meant to take at most 1.5 times as long.
//
// Sections: other programs' keys; the files; start-up and exit; the program
// started as a process; the format alone.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/registry.h"
#include "platform/registry_format.h"
#include "platform/registry_store.h"
#include "reader/commands.h"
#include "reader/main_window.h"
#include "reader/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// The temporary folder of the run and the store's file in it.
std::string Folder;
std::string StoreFile;
const std::string& StorePath() { return StoreFile; }

// Removes the folder at the end of the run, the early ends included.
void RemoveFolder() {
  if (Folder.empty()) return;
  SetRegistryPath("");
  std::error_code error;
  std::filesystem::remove_all(Folder, error);
  Folder.clear();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Puts the text in a settings file of a name not used before and points the
// store at it: a new process has read no file yet, and a store that keeps
// what it read of a file must not find it here either.
void FreshStore(const std::string& text) {
  static int count = 0;
  if (!StoreFile.empty()) {
    std::error_code error;
    std::filesystem::remove(StoreFile, error);
    std::filesystem::remove(StoreFile + ".lock", error);
  }
  StoreFile = Folder + "/registry-" + std::to_string(++count) + ".reg";
  WriteFile(StoreFile, text);
  SetRegistryPath(StoreFile);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// --- Other programs' keys -----------------------------------------------------------------

// Deterministic, so that every run times the same text.
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  template <size_t N>
  const char* Pick(const char* const (&words)[N]) {
    return words[Below(N)];
  }

  // A maker's name from two parts ("Velmora", "Tasketry").
  std::string Maker() {
    static const char* const kFirst[] = {"Vel",  "Tas",  "Orn", "Qui", "Bram", "Cind", "Dov", "Eld", "Fal",
                                         "Gorm", "Hest", "Ild", "Jun", "Kav",  "Lorn", "Mab", "Nix", "Pell"};
    static const char* const kSecond[] = {"mora",  "ketry", "wick", "ardo", "field", "soft", "lane",
                                          "works", "ivo",   "tek",  "holm", "stead", "ware", "ion"};
    return std::string(Pick(kFirst)) + Pick(kSecond);
  }

  // An export value line: "name"=data, a hex list wrapped at 80 columns as
  // the registry editor writes it, its lines ending in '\'.
  std::string Value() {
    static const char* const kNames[] = {"WindowLeft", "WindowTop",    "Width",       "Height",  "Flags",
                                         "Language",   "LastFile",     "InstallPath", "Version", "Theme",
                                         "Placement",  "ColumnOrder",  "Recent",      "Options", "UserName",
                                         "SplitRatio", "ToolbarState", "FontFace",    "Zoom",    "Counter"};
    static const char* const kWords[] = {"Documents", "Reports", "Archive", "Projects", "Notes",  "Drafts",
                                         "Letters",   "Budget",  "Summer",  "Outline",  "Backup", "Export"};
    std::string name = std::string(Pick(kNames)) + std::to_string(Below(40));
    std::string line = "\"" + name + "\"=";
    const uint32_t kind = Below(100);
    char buffer[32];
    if (kind < 40) {
      std::snprintf(buffer, sizeof buffer, "dword:%08x",
                    Below(4) == 0 ? static_cast<uint32_t>(random_()) : Below(2000));
      return line + buffer;
    }
    if (kind < 70) {
      // Paths with their backslashes escaped, now and then a quote.
      std::string text = "C:\\\\Users\\\\" + std::string(Pick(kWords)) + "\\\\" + Pick(kWords) + " " +
                         std::to_string(Below(500)) + (Below(8) == 0 ? " \\\"final\\\"" : "") + ".dat";
      return line + "\"" + text + "\"";
    }
    if (kind < 75) {
      return line + "\"" + std::to_string(Below(10)) + "." + std::to_string(Below(20)) + "." +
             std::to_string(Below(9000)) + "\"";
    }
    // Hex: a short binary, a long one over several lines, an expandable
    // string, a list of strings, a 64-bit number.
    std::vector<uint8_t> bytes;
    if (kind < 85) {
      line += "hex:";
      bytes.resize(4 + Below(24));
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(Below(256));
    } else if (kind < 93) {
      line += "hex:";
      bytes.resize(40 + Below(600));
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(Below(256));
    } else if (kind < 99) {
      // A path with a variable in it, or a list of paths, as UTF-16 strings.
      const bool list = kind >= 96;
      line += list ? "hex(7):" : "hex(2):";
      for (uint32_t n = list ? 1 + Below(5) : 1; n > 0; --n) {
        const std::string path = std::string("%USERPROFILE%\\") + Pick(kWords) + "\\" + Pick(kWords) + ".txt";
        for (char c : path) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0});
        bytes.insert(bytes.end(), {0, 0});
      }
      if (list) bytes.insert(bytes.end(), {0, 0});
    } else {
      line += "hex(b):";
      bytes.resize(8);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(Below(256));
    }
    const size_t length = bytes.size();
    size_t column = line.size();
    for (size_t i = 0; i < length; ++i) {
      std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
      line += buffer;
      column += 2;
      if (i + 1 == length) break;
      line += ',';
      ++column;
      if (column > 76) {
        line += "\\\n  ";
        column = 2;
      }
    }
    return line;
  }

 private:
  std::mt19937 random_;
};

// About `bytes` of other programs' keys: a key per program with the keys
// under it, each ending in a blank line.
std::string OtherKeys(size_t bytes, uint32_t seed) {
  static const char* const kSubkeys[] = {
      "", "\\Settings", "\\Recent File List", "\\Windows\\Main", "\\Toolbars\\Standard", "\\Options"};
  Generator g(seed);
  std::string text;
  text.reserve(bytes + 4096);
  for (int app = 0; text.size() < bytes; ++app) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\" + g.Maker() + "\\App" + std::to_string(app);
    const uint32_t subkeys = 1 + g.Below(5);
    for (uint32_t s = 0; s < subkeys; ++s) {
      text += key + kSubkeys[s] + "]\n";
      if (g.Below(10) == 0) text += "@=\"default\"\n";
      const uint32_t values = 2 + g.Below(14);
      for (uint32_t v = 0; v < values; ++v) text += g.Value() + '\n';
      text += '\n';
    }
  }
  return text;
}

// --- The files -------------------------------------------------------------------------

// The reader's file as a run leaves it: the face chosen at an earlier start,
// a search and bookmarks made, then one run that steps a page and exits.
std::string ReaderOwnFile() {
  static const std::string text = [] {
    FreshStore("");
    RegistryKey key = CreateRegistryKey(kProgramKey);
    std::vector<uint8_t> face;
    for (char16_t c : std::u16string_view(u"David CLM")) face.insert(face.end(), {static_cast<uint8_t>(c), 0});
    face.insert(face.end(), {0, 0});
    // A pattern searched for (letter code) and 50 bookmarks, ended by a 0.
    const std::vector<uint8_t> pattern = {0x62, 0x79, 0x64, 0x75, 0};
    std::vector<uint8_t> bookmarks;
    for (uint16_t i = 0; i < 50; ++i) {
      const auto lesson = static_cast<uint16_t>(1 + 2 * ((i * 37) % 207));
      bookmarks.insert(bookmarks.end(), {static_cast<uint8_t>(lesson), static_cast<uint8_t>(lesson >> 8)});
    }
    bookmarks.insert(bookmarks.end(), {0, 0});
    const bool set = SetRegistryValue(key, u"FontName", kRegistryString, face) &&
                     SetRegistryValue(key, u"SearchString", kRegistryBinary, pattern) &&
                     SetRegistryValue(key, u"Bookmarks", kRegistryBinary, bookmarks);
    if (!CloseRegistryKey(key) || !set) {
      std::fprintf(stderr, "cannot write the settings file in %s\n", Folder.c_str());
      std::exit(1);
    }
    Reader = ReaderState{};
    WindowHandle window = StartReader(nullptr, kShowNormal);
    if (!window) {
      std::fprintf(stderr, "the reader did not start\n");
      std::exit(1);
    }
    ProcessPendingEvents();
    SendNotice(window, kNoticeCommand, kCommandNextArticle, 0);
    SendNotice(window, kNoticeCommand, kCommandExit, 0);
    if (!Reader.SettingsSaved) {
      std::fprintf(stderr, "the reader did not exit\n");
      std::exit(1);
    }
    RunMessageLoop();
    return ReadFile(StorePath());
  }();
  return text;
}

// The reader's own file (megabytes 0), or that key with about `megabytes`
// MB of other programs' keys, half before it and half after, as an export
// sorted by name puts them.
const std::string& SettingsFile(int megabytes) {
  static std::map<int, std::string> files;
  auto found = files.find(megabytes);
  if (found != files.end()) return found->second;
  const std::string own = ReaderOwnFile();
  std::string text = own;
  if (megabytes > 0) {
    const size_t key = own.find('[');
    if (key == std::string::npos) {
      std::fprintf(stderr, "the reader's file holds no key:\n%s\n", own.c_str());
      std::exit(1);
    }
    const size_t half = static_cast<size_t>(megabytes) * 1000 * 1000 / 2;
    std::string tail = own.substr(key);
    if (tail.size() < 2 || tail.substr(tail.size() - 2) != "\n\n") tail += '\n';
    text = own.substr(0, key) + OtherKeys(half, 1) + tail + OtherKeys(half, 2);
  }
  // The text must read as the format and come back unchanged, or the store
  // would put it aside and every case would time an empty file.
  std::optional<RegistryDocument> document = ParseRegistry(text);
  if (!document || FormatRegistry(*document) != text) {
    std::fprintf(stderr, "the generated settings file of %d MB does not read back as written\n", megabytes);
    std::exit(1);
  }
  return files.emplace(megabytes, std::move(text)).first->second;
}

// Seconds per iteration of the last run of each case, for the comparison.
std::map<std::string, double> Seconds;

void Compare(benchmark::State& state, const std::string& kind, int megabytes, double seconds) {
  Seconds[kind + std::to_string(megabytes)] = seconds;
  auto small = Seconds.find(kind + "0");
  if (megabytes > 0 && small != Seconds.end() && small->second > 0) {
    state.counters["vs_1KB"] = seconds / small->second;
  }
}

// A started reader has read its own key: the face is set from it.
bool ReaderStarted(WindowHandle window) {
  return window && IsWindowVisible(window) && Reader.FontSpec.FontName[0] != 0;
}

// --- Start-up and exit --------------------------------------------------------------------

void StartUp(benchmark::State& state, int megabytes) {
  const std::string& text = SettingsFile(megabytes);
  Clock::duration timed{};
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore(text);
    Reader = ReaderState{};  // as a new process has it
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    WindowHandle window = StartReader(nullptr, kShowNormal);
    ProcessPendingEvents();
    timed += Clock::now() - start;
    state.PauseTiming();
    if (!ReaderStarted(window)) {
      state.SkipWithError("the reader did not start with its settings");
      break;
    }
    // The exit is not timed here: it writes nothing (the next start has a
    // file of its own) instead of spending the pause on writes.
    Reader.SettingsLoaded = false;
    SendNotice(window, kNoticeCommand, kCommandExit, 0);
    if (!Reader.SettingsSaved) {
      state.SkipWithError("the reader did not exit");
      break;
    }
    RunMessageLoop();  // takes the quit that the exit posted
    state.ResumeTiming();
  }
  state.counters["file_bytes"] = static_cast<double>(text.size());
  if (state.iterations() > 0) {
    Compare(state, "start", megabytes,
            std::chrono::duration<double>(timed).count() / static_cast<double>(state.iterations()));
  }
}

void Exit(benchmark::State& state, int megabytes) {
  const std::string& text = SettingsFile(megabytes);
  Clock::duration timed{};
  size_t written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore(text);
    Reader = ReaderState{};  // as a new process has it
    WindowHandle window = StartReader(nullptr, kShowNormal);
    ProcessPendingEvents();
    if (!ReaderStarted(window)) {
      state.SkipWithError("the reader did not start with its settings");
      break;
    }
    // A page further, so that the exit has a value to store.
    SendNotice(window, kNoticeCommand, kCommandNextArticle, 0);
    ProcessPendingEvents();
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    SendNotice(window, kNoticeCommand, kCommandExit, 0);
    timed += Clock::now() - start;
    state.PauseTiming();
    if (!Reader.SettingsSaved) {
      state.SkipWithError("the reader did not exit");
      break;
    }
    RunMessageLoop();  // takes the quit that the exit posted
    std::error_code error;
    written = static_cast<size_t>(std::filesystem::file_size(StorePath(), error));
    if (error || written < text.size()) {
      state.SkipWithError("the exit did not write the settings file back whole");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["file_bytes"] = static_cast<double>(written);
  if (state.iterations() > 0) {
    Compare(state, "exit", megabytes,
            std::chrono::duration<double>(timed).count() / static_cast<double>(state.iterations()));
  }
}

// --- The program started as a process --------------------------------------------------------

extern "C" char** environ;

// Starts the reader program, offscreen, with its settings file in the run's
// folder (its own runtime folder, so that no other reader answers the
// start), until its first frame is drawn; false when it ended otherwise.
bool LaunchToFirstFrame(double* cpuSeconds) {
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) {
    const std::string_view variable(*v);
    bool ours = false;
    for (std::string_view name :
         {"QT_QPA_PLATFORM=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=", "QUENZIL_FIRST_FRAME_EXIT="}) {
      ours = ours || variable.substr(0, name.size()) == name;
    }
    if (!ours) variables.emplace_back(variable);
  }
  variables.push_back("QT_QPA_PLATFORM=offscreen");
  variables.push_back("XDG_CONFIG_HOME=" + Folder + "/config");
  variables.push_back("XDG_RUNTIME_DIR=" + Folder + "/runtime");
  variables.push_back("QUENZIL_FIRST_FRAME_EXIT=1");
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  const std::string output = Folder + "/first-frame.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = QUENZIL_READER_PROGRAM;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage = {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  *cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return ReadFile(output).find("first-frame") != std::string::npos;
}

void Launch(benchmark::State& state, int megabytes) {
  const std::string store = Folder + "/config/Brantholm/registry.reg";
  std::filesystem::create_directories(Folder + "/config/Brantholm");
  std::filesystem::create_directories(Folder + "/runtime");
  std::filesystem::permissions(Folder + "/runtime", std::filesystem::perms::owner_all);
  Clock::duration timed{};
  double cpuSeconds = 0;
  // The file as the program leaves it at its start: it notes its own path
  // there, which a start after the first finds stored already and does not
  // write again.
  WriteFile(store, SettingsFile(megabytes));
  if (!LaunchToFirstFrame(&cpuSeconds)) {
    state.SkipWithError("the reader program did not reach its first frame");
    return;
  }
  cpuSeconds = 0;
  const std::string text = ReadFile(store);
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(store, text);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    const bool shown = LaunchToFirstFrame(&cpuSeconds);
    timed += Clock::now() - start;
    if (!shown) {
      state.SkipWithError("the reader program did not reach its first frame");
      break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(text.size());
  // The CPU column is this process's; the program's own is here, per start.
  if (state.iterations() > 0) {
    state.counters["program_cpu_ms"] = 1000 * cpuSeconds / static_cast<double>(state.iterations());
    Compare(state, "launch", megabytes,
            std::chrono::duration<double>(timed).count() / static_cast<double>(state.iterations()));
  }
}

// --- The format alone ---------------------------------------------------------------------

void Parse(benchmark::State& state, int megabytes) {
  const std::string& text = SettingsFile(megabytes);
  size_t sections = 0;
  for (auto _ : state) {
    std::optional<RegistryDocument> document = ParseRegistry(text);
    if (!document) {
      state.SkipWithError("the text did not parse");
      break;
    }
    sections = document->sections.size();
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["sections"] = static_cast<double>(sections);
}

void Format(benchmark::State& state, int megabytes) {
  const std::string& text = SettingsFile(megabytes);
  const RegistryDocument document = *ParseRegistry(text);
  for (auto _ : state) {
    std::string out = FormatRegistry(document);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

std::string SizeName(int megabytes) { return megabytes == 0 ? "1KB" : std::to_string(megabytes) + "MB"; }

// The reader's cases run for half a second of wall-clock time measured (the
// pauses between are not counted), or once when one iteration takes longer;
// the smallest file first, for vs_1KB.
void Register(const std::vector<int>& sizes) {
  for (int megabytes : sizes) {
    benchmark::RegisterBenchmark(("StartUp/" + SizeName(megabytes)).c_str(), StartUp, megabytes)
        ->MinTime(0.5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (int megabytes : sizes) {
    benchmark::RegisterBenchmark(("Launch/" + SizeName(megabytes)).c_str(), Launch, megabytes)
        ->MinTime(0.5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (int megabytes : sizes) {
    benchmark::RegisterBenchmark(("Exit/" + SizeName(megabytes)).c_str(), Exit, megabytes)
        ->MinTime(0.5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (const char* name : {"ParseRegistry/", "FormatRegistry/"}) {
    for (int megabytes : sizes) {
      if (megabytes == 0) continue;
      benchmark::RegisterBenchmark((name + SizeName(megabytes)).c_str(), name[0] == 'P' ? Parse : Format, megabytes)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --settings_mb=N adds the cases of an N MB file to those of 1 KB and 10 MB.
  int extra = 0;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--settings_mb=", 14) == 0) {
      extra = std::atoi(argv[i] + 14);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  StartQtApplication(&count, args.data(), true);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quenzil-settings-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  Folder = pattern;
  std::atexit(RemoveFolder);

  std::vector<int> sizes = {0, 10};
  if (extra > 0 && extra != 10) sizes.push_back(extra);
  Register(sizes);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveFolder();
  return 0;
}
