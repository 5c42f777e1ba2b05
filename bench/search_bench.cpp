// The speed of the search over the whole volume, on the headless backend.
//
//   build/bench/quenzil_search_bench
//
// Search/nowhere loads every article, searches it from offset 0 for a word
// the volume does not hold (every record is scanned in full) and releases
// it, as a search that finds nothing does; Search/unpack is the same loop
// without the search, the yardstick: nowhere / unpack is what searching adds
// to unpacking. Search/nowhere_over_unpack runs the two in turn and reports
// that ratio as "ratio", steadier on a busy machine. Search/all_hits walks a common word's every hit, article by
// article, as `quenzil-tool grep` does ("hits" counts them).
// Search/scan_only searches articles unpacked beforehand: the matcher alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "content/article.h"
#include "reader/settings.h"
#include "search/matcher.h"

namespace {

// Patterns in stored order, the letter code of the reading form reversed.
// "הלכה", found nowhere; its key (the first letter as read) is one of the
// commonest bytes of the volume, so that many candidates are tried.
constexpr uint8_t kNowhere[] = {0x65, 0x6B, 0x6D, 0x65};
// "של", a common word.
constexpr uint8_t kCommon[] = {0x6D, 0x7A};

void SetPattern(std::initializer_list<uint8_t> pattern) {
  std::memset(Reader.SearchString, 0, sizeof Reader.SearchString);
  std::copy(pattern.begin(), pattern.end(), Reader.SearchString);
}

int64_t VolumeBytes() {
  int64_t total = 0;
  for (int32_t n = 1; n <= kArticleCount; ++n) total += LoadArticle(n, nullptr).size;
  return total;
}

void SearchNowhere(benchmark::State& state) {
  SetPattern({kNowhere[0], kNowhere[1], kNowhere[2], kNowhere[3]});
  for (auto _ : state) {
    for (int32_t n = 1; n <= kArticleCount; ++n) {
      const ArticleBuffer article = LoadArticle(n, nullptr);
      uint16_t length = 0;
      if (FindInArticle(article, 0, &length) != 0) std::abort();
    }
  }
  state.SetBytesProcessed(state.iterations() * VolumeBytes());
}
BENCHMARK(SearchNowhere)->Name("Search/nowhere")->Unit(benchmark::kMillisecond);

void UnpackAlone(benchmark::State& state) {
  for (auto _ : state) {
    for (int32_t n = 1; n <= kArticleCount; ++n) {
      const ArticleBuffer article = LoadArticle(n, nullptr);
      benchmark::DoNotOptimize(article.bytes.get());
    }
  }
  state.SetBytesProcessed(state.iterations() * VolumeBytes());
}
BENCHMARK(UnpackAlone)->Name("Search/unpack")->Unit(benchmark::kMillisecond);

// The two loops above in turn within each iteration, so that a slower or
// faster spell of the machine weighs on both alike: "ratio" is the time of
// the searching loop over that of unpacking alone.
void SearchOverUnpack(benchmark::State& state) {
  SetPattern({kNowhere[0], kNowhere[1], kNowhere[2], kNowhere[3]});
  using Clock = std::chrono::steady_clock;
  Clock::duration unpacking{}, searching{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (int32_t n = 1; n <= kArticleCount; ++n) {
      const ArticleBuffer article = LoadArticle(n, nullptr);
      benchmark::DoNotOptimize(article.bytes.get());
    }
    const Clock::time_point t1 = Clock::now();
    for (int32_t n = 1; n <= kArticleCount; ++n) {
      const ArticleBuffer article = LoadArticle(n, nullptr);
      uint16_t length = 0;
      if (FindInArticle(article, 0, &length) != 0) std::abort();
    }
    const Clock::time_point t2 = Clock::now();
    unpacking += t1 - t0;
    searching += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(searching) / std::chrono::duration<double>(unpacking);
}
BENCHMARK(SearchOverUnpack)->Name("Search/nowhere_over_unpack")->Unit(benchmark::kMillisecond);

void SearchAllHits(benchmark::State& state) {
  SetPattern({kCommon[0], kCommon[1]});
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int32_t n = 1; n <= kArticleCount; ++n) {
      const ArticleBuffer article = LoadArticle(n, nullptr);
      HitWalk walk;
      SearchHit hit;
      while (NextHit(article, &walk, &hit)) ++hits;
    }
  }
  if (hits == 0) std::abort();
  state.counters["hits"] = static_cast<double>(hits);
  state.SetBytesProcessed(state.iterations() * VolumeBytes());
}
BENCHMARK(SearchAllHits)->Name("Search/all_hits")->Unit(benchmark::kMillisecond);

void ScanOnly(benchmark::State& state) {
  std::vector<ArticleBuffer> articles;
  for (int32_t n = 1; n <= kArticleCount; ++n) articles.push_back(LoadArticle(n, nullptr));
  SetPattern({kNowhere[0], kNowhere[1], kNowhere[2], kNowhere[3]});
  for (auto _ : state) {
    for (const ArticleBuffer& article : articles) {
      uint16_t length = 0;
      benchmark::DoNotOptimize(FindInArticle(article, 0, &length));
    }
  }
  state.SetBytesProcessed(state.iterations() * VolumeBytes());
}
BENCHMARK(ScanOnly)->Name("Search/scan_only")->Unit(benchmark::kMicrosecond);

}  // namespace
