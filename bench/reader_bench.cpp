// Stepping to the next page in the real reader on the Qt backend, offscreen:
// the article and its commentary loaded, laid out and drawn in both panes,
// and the scroll bars set, at the handheld's size (240 by 320) and a desktop
// window's (1280 by 1024), in "David CLM" at the default size. The scaled
// steps draw the window's surface at a device pixel ratio: 3840 by 2160
// device pixels at 2 and 1920 by 1080 at 1.5 (the third argument is the
// ratio in hundredths).
//
//   build/bench/quenzil_reader_bench
//
// Holding the Right key repeats it about 30 times a second; a step well
// under a frame (16 ms) never lags.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/qt/surface_qt.h"
#include "platform/qt/window_qt.h"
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

void StepArticleBench(benchmark::State& state) {
  WindowHandle window = StartOnce();
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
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
BENCHMARK(StepArticleBench)->Args({240, 320})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);

void StepArticleScaledBench(benchmark::State& state) {
  WindowHandle window = StartOnce();
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  const double scale = static_cast<double>(state.range(2)) / 100;
  MoveWindow(window, {0, 0, width, height}, true);
  ProcessPendingEvents();
  SurfaceHandle surface = LiveWindow(window)->surface;
  SetSurfaceScale(surface, scale, kWhite);
  const Rect client = GetClientRect(window);
  if (client.right != width || client.bottom != height || SurfaceScale(surface) != scale) {
    state.SkipWithError("the window did not take the size and scale");
    return;
  }
  for (auto _ : state) {
    StepArticle(window, 2);
    benchmark::DoNotOptimize(Reader.Lesson);
  }
  state.counters["device_width"] = SurfaceImage(surface).width();
  state.counters["top_rows"] = Reader.TopPane->lineCount;
  SetSurfaceScale(surface, 1, kWhite);
}
BENCHMARK(StepArticleScaledBench)->Args({1920, 1080, 200})->Args({1280, 720, 150})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  StartQtApplication(&argc, argv, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
