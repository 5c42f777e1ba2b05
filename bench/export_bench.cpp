// The speed of Copy, on the headless backend's in-memory clipboard.
//
//   build/bench/quenzil_export_bench
//
// Export/copy_largest runs Copy on the volume's largest article as the
// command does at the Unicode letter base: the export text made, its
// rich-text body and document built, the document and its plain text put
// on the clipboard.
// Export/copy_every does the same for every article in turn, one pass over
// the volume an iteration ("per_article" is the mean time of one Copy).
// Export/text_largest and Export/rich_largest split the first into its two
// halves: the export text alone, and the body, document and plain text
// made from it.
// Articles are unpacked beforehand: unpacking is not timed here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "content/article.h"
#include "content/letters.h"
#include "export/export.h"
#include "pane/pane.h"
#include "platform/clipboard.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "reader/settings.h"

namespace {

int32_t LetterBase = kUnicodeLetterBase;
uint32_t OptionFlags = kDefaultFlags;

// Panes holding every article, and the index of the largest.
struct Volume {
  std::vector<TextPane> panes;
  size_t largest = 0;
};

Volume& TheVolume() {
  static Volume volume = [] {
    Volume v;
    v.panes.resize(kArticleCount);
    for (int32_t n = 1; n <= kArticleCount; ++n) {
      TextPane& pane = v.panes[static_cast<size_t>(n - 1)];
      pane.article = LoadArticle(n, nullptr);
      if (!pane.article) std::abort();
      if (pane.article.size > v.panes[v.largest].article.size) v.largest = static_cast<size_t>(n - 1);
    }
    return v;
  }();
  return volume;
}

void Prepare() {
  ResetHeadless();
  BindLetterSettings(&LetterBase, &OptionFlags);
}

// The clipboard must hold the document and its plain text after each Copy.
void CheckCopied() {
  const auto& formats = Headless().clipboard.formats;
  if (formats.size() != 2 || formats.count(kClipboardUnicodeText) != 1) std::abort();
}

void CopyLargest(benchmark::State& state) {
  Prepare();
  TextPane& pane = TheVolume().panes[TheVolume().largest];
  for (auto _ : state) ExportArticle(&pane, false);
  CheckCopied();
  state.counters["article_bytes"] = pane.article.size;
  state.SetBytesProcessed(state.iterations() * pane.article.size);
}
BENCHMARK(CopyLargest)->Name("Export/copy_largest")->Unit(benchmark::kMicrosecond);

void CopyEvery(benchmark::State& state) {
  Prepare();
  Volume& volume = TheVolume();
  int64_t bytes = 0;
  for (const TextPane& pane : volume.panes) bytes += pane.article.size;
  for (auto _ : state) {
    for (TextPane& pane : volume.panes) ExportArticle(&pane, false);
  }
  CheckCopied();
  state.counters["per_article"] = benchmark::Counter(static_cast<double>(state.iterations()) * kArticleCount,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(CopyEvery)->Name("Export/copy_every")->Unit(benchmark::kMillisecond);

void TextLargest(benchmark::State& state) {
  Prepare();
  const ArticleBuffer& article = TheVolume().panes[TheVolume().largest].article;
  for (auto _ : state) {
    char16_t* text = MakeExportText(article);
    benchmark::DoNotOptimize(text);
    PlatformFree(text);
  }
}
BENCHMARK(TextLargest)->Name("Export/text_largest")->Unit(benchmark::kMicrosecond);

void RichLargest(benchmark::State& state) {
  Prepare();
  char16_t* text = MakeExportText(TheVolume().panes[TheVolume().largest].article);
  if (!text) std::abort();
  for (auto _ : state) PutRichText(text, false);
  CheckCopied();
  PlatformFree(text);
}
BENCHMARK(RichLargest)->Name("Export/rich_largest")->Unit(benchmark::kMicrosecond);

}  // namespace
