// Stepping to the next page in the real reader on the Qt backend, offscreen:
// the article and its commentary loaded, laid out and drawn in both panes,
// and the scroll bars set, at the handheld's size (240 by 320) and a desktop
// window's (1280 by 1024), in "David CLM" at the default size. With --scale=S
// the screen has S device pixels to a logical one, as a high-resolution
// desktop gives it, and the window fills 3840 by 2160 device pixels at 2 and
// 1920 by 1080 at 1.5 (any other scale: both):
//
//   build/bench/quenzil_reader_bench
//   build/bench/quenzil_reader_bench --scale=2
//   build/bench/quenzil_reader_bench --scale=1.5
//
// Holding the Right key repeats it about 30 times a second; a step well
// under a frame (16 ms) never lags.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "reader/commands.h"
#include "reader/main_window.h"
#include "reader/settings.h"

namespace {

WindowHandle StartOnce() {
  static WindowHandle window = [] {
    char folder[] = "/tmp/quenzil-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    SetRegistryPath(std::string(folder) + "/registry.reg");
    RegistryKey key = CreateRegistryKey(kProgramKey);
    const std::u16string_view face = u"David CLM";
    std::vector<uint8_t> name;
    for (char16_t c : face) name.insert(name.end(), {static_cast<uint8_t>(c), 0});
    name.insert(name.end(), {0, 0});
    SetRegistryValue(key, u"FontName", kRegistryString, name);
    CloseRegistryKey(key);
    WindowHandle w = StartReader(nullptr, kShowNormal);
    if (!w) std::abort();
    return w;
  }();
  return window;
}

// The device pixels to a logical pixel, from --scale.
double Scale = 1;

// Args: the window's client size in device pixels.
void StepArticleBench(benchmark::State& state) {
  WindowHandle window = StartOnce();
  const auto width = static_cast<int32_t>(std::lround(static_cast<double>(state.range(0)) / Scale));
  const auto height = static_cast<int32_t>(std::lround(static_cast<double>(state.range(1)) / Scale));
  MoveWindow(window, {0, 0, width, height}, true);
  ProcessPendingEvents();
  const Rect client = GetClientRect(window);
  if (client.right != width || client.bottom != height) {
    state.SkipWithError("the window did not take the size");
    return;
  }
  for (auto _ : state) {
    StepArticle(window, 2);
    benchmark::DoNotOptimize(Reader.Lesson);
  }
  state.counters["top_rows"] = Reader.TopPane->lineCount;
}
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // --scale=S is ours; the rest go to Qt and the benchmark library.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("--scale=")) continue;
    Scale = std::atof(argv[i] + 8);
    if (!(Scale >= 1 && Scale <= 4)) {
      std::fprintf(stderr, "quenzil_reader_bench: --scale takes a factor from 1 to 4\n");
      return 2;
    }
    setenv("QT_SCALE_FACTOR", argv[i] + 8, 1);
    for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  auto* step = benchmark::RegisterBenchmark("StepArticleBench", StepArticleBench)->Unit(benchmark::kMicrosecond);
  if (Scale == 1) step->Args({240, 320})->Args({1280, 1024});
  if (Scale != 1 && Scale != 1.5) step->Args({3840, 2160});
  if (Scale != 1 && Scale != 2) step->Args({1920, 1080});
  StartQtApplication(&argc, argv, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
