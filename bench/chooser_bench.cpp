// The chooser's outline on the Qt backend, offscreen: the bookmarks chapter
// (50 bookmarks) joined to the index, laid out, the path to an article
// opened and drawn, as the chooser does before its first frame, at the
// handheld's size (240 by 320) and a desktop window's (1280 by 1024); and
// every heading opened and closed again.
//
//   build/bench/quenzil_chooser_bench
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bookmarks/bookmarks.h"
#include "outline/outline.h"
#include "platform/memory.h"
#include "platform/qt/qt_backend.h"
#include "reader/settings.h"

namespace {

constexpr uint16_t kBookmarks = 50;

// 50 bookmarks: every eighth odd article from 1, in a shuffled order.
void MakeBookmarks() {
  if (Reader.BookmarkList) return;
  auto* list = static_cast<uint16_t*>(PlatformAllocate((kBookmarks + 1) * sizeof(uint16_t)));
  if (!list) std::abort();
  for (uint16_t i = 0; i < kBookmarks; ++i) list[i] = static_cast<uint16_t>(1 + 2 * ((i * 37) % 207));
  list[kBookmarks] = 0;
  Reader.BookmarkList = list;
  Reader.BookmarkCount = kBookmarks;
}

OutlineView* Build(SurfaceHandle surface, const Rect& rect) {
  ArticleBuffer outline = AddBookmarkChapter(LoadArticle(kIndexArticle, nullptr));
  OutlineView* view = CreateOutline(surface, &rect, FontSpec{}, 100);
  if (!view || LayOutOutline(view, &outline, false) != kOutlineOk) std::abort();
  OpenPathTo(view, 207);
  return view;
}

void FirstDraw(benchmark::State& state) {
  MakeBookmarks();
  const Rect rect{0, 0, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))};
  SurfaceHandle surface = CreateImageSurface(rect.right, rect.bottom);
  for (auto _ : state) {
    OutlineView* view = Build(surface, rect);
    ComputeOutlineMaxTop(view);
    DrawOutline(view, true);
    benchmark::DoNotOptimize(view->drawnLines);
    DestroyOutline(view);
  }
  DestroyImageSurface(surface);
}
BENCHMARK(FirstDraw)->Args({240, 320})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);

void ToggleEveryHeading(benchmark::State& state) {
  MakeBookmarks();
  const Rect rect{0, 0, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1))};
  SurfaceHandle surface = CreateImageSurface(rect.right, rect.bottom);
  OutlineView* view = Build(surface, rect);
  for (auto _ : state) {
    for (uint32_t i = 0; i < view->lineCount; ++i) {
      if (view->lines[i].id & kIndexHeading) {
        ToggleHeading(view, i);
        ToggleHeading(view, i);
      }
    }
  }
  DestroyOutline(view);
  DestroyImageSurface(surface);
}
BENCHMARK(ToggleEveryHeading)->Args({240, 320})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  StartQtApplication(&argc, argv, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
