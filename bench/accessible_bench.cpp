// The speed of a pane's text for assistive technology, on the headless
// backend.
//
//   build/bench/quenzil_accessible_bench
//
// Accessible/text_largest builds the reading text of the volume's largest
// article and its maps, reusing the storage of the last call, as the main
// window's source does; Accessible/text_largest_fresh does it into new
// storage each time.
// Accessible/visible_largest finds the characters the pane shows, the
// article laid out 400 x 600 and drawn from the middle; the text is built
// beforehand.
// Accessible/describe_largest is the whole answer to a listener: the text
// built, both ranges found and the text copied into the answer.
// Articles are unpacked beforehand: unpacking is not timed here.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "content/article.h"
#include "content/letters.h"
#include "export/reading_text.h"
#include "pane/pane.h"
#include "platform/headless/headless.h"
#include "reader/state.h"

namespace {

int32_t LetterBase = kUnicodeLetterBase;
uint32_t OptionFlags = kDefaultFlags;

// A pane 400 x 600 showing the volume's largest article from the middle,
// drawn once, with a highlight of a few letters in view.
struct Shown {
  SurfaceHandle surface = nullptr;
  TextPane* pane = nullptr;
  int32_t number = 0;
};

Shown& TheLargest() {
  static Shown shown = [] {
    ResetHeadless();
    BindLetterSettings(&LetterBase, &OptionFlags);
    Shown s;
    uint16_t largest = 0;
    for (int32_t n = 1; n <= kArticleCount; ++n) {
      const ArticleBuffer article = LoadArticle(n, nullptr);
      if (!article) std::abort();
      if (article.size > largest) {
        largest = article.size;
        s.number = n;
      }
    }
    s.surface = CreateImageSurface(400, 600);
    FontSpec fonts{};
    fonts.FontAsciiBase = kUnicodeLetterBase;
    const Rect rect{0, 0, 400, 600};
    s.pane = CreatePane(s.surface, &rect, fonts, 100);
    ArticleBuffer article = LoadArticle(s.number, nullptr);
    if (!s.pane || LayOutArticle(s.pane, &article, true) != kPaneOk) std::abort();
    s.pane->topLine = static_cast<uint16_t>(s.pane->unitCount / 2);
    DrawPane(s.pane, true);
    // Three bytes of the row in the middle of the table, as a search hit.
    const uint16_t row = s.pane->lines[s.pane->lineCount / 2].offset;
    s.pane->highlightStart = row;
    s.pane->highlightEnd = static_cast<uint16_t>(row + 3);
    return s;
  }();
  return shown;
}

void TextLargest(benchmark::State& state) {
  const Shown& s = TheLargest();
  ReadingText reading;
  for (auto _ : state) {
    BuildReadingText(s.pane->article, kUnicodeLetterBase, &reading);
    benchmark::DoNotOptimize(reading.text.data());
  }
  state.counters["article"] = s.number;
  state.counters["bytes"] = s.pane->article.size;
  state.counters["characters"] = static_cast<double>(reading.text.size());
}

void TextLargestFresh(benchmark::State& state) {
  const Shown& s = TheLargest();
  for (auto _ : state) {
    ReadingText reading;
    BuildReadingText(s.pane->article, kUnicodeLetterBase, &reading);
    benchmark::DoNotOptimize(reading.text.data());
  }
}

void VisibleLargest(benchmark::State& state) {
  const Shown& s = TheLargest();
  ReadingText reading;
  BuildReadingText(s.pane->article, kUnicodeLetterBase, &reading);
  CharacterRange visible{};
  for (auto _ : state) {
    visible = VisibleCharacters(*s.pane, reading);
    benchmark::DoNotOptimize(visible);
  }
  state.counters["top_line"] = s.pane->topLine;
  state.counters["drawn_units"] = s.pane->drawnUnits;
  state.counters["visible_characters"] = visible.end - visible.start;
}

void DescribeLargest(benchmark::State& state) {
  const Shown& s = TheLargest();
  ReadingText scratch;
  AccessibleText text;
  for (auto _ : state) {
    DescribePaneText(s.pane, &scratch, &text);
    benchmark::DoNotOptimize(text.text.data());
  }
}

}  // namespace

BENCHMARK(TextLargest)->Name("Accessible/text_largest");
BENCHMARK(TextLargestFresh)->Name("Accessible/text_largest_fresh");
BENCHMARK(VisibleLargest)->Name("Accessible/visible_largest");
BENCHMARK(DescribeLargest)->Name("Accessible/describe_largest");
