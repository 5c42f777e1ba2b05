// The search across the articles on the headless backend: the order in
// which it walks the articles, where it continues in the shown article, what
// it reloads and focuses, "Not Found!", and the title banner to the pixel.
// Patterns are words taken from the volume itself, chosen where they occur
// and where they do not, and the hits expected are found with the plain
// reference matcher; the table that steps through every hit of the volume
// names words of the sample volume.
//
// Sections: words and hits; the walk through the articles; where the search
// goes on; the title banner; the search dialog.
#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "content/records.h"
#include "matcher_reference.h"
#include "pane_fixture.h"
#include "platform/accessible.h"
#include "platform/shell.h"
#include "platform/window_records.h"
#include "reader_fixture.h"
#include "resources/ids.h"
#include "search/matcher.h"
#include "search/search.h"

namespace {

constexpr bool kSampleVolume = QUENZIL_SAMPLE_VOLUME;

using Word = std::string;

// --- Words and hits ----------------------------------------------------------------------

void SetPattern(const Word& word) {
  ASSERT_LT(word.size(), sizeof Reader.SearchString);
  std::memset(Reader.SearchString, 0, sizeof Reader.SearchString);
  std::memcpy(Reader.SearchString, word.data(), word.size());
}

bool Occurs(const Word& word, int32_t article) {
  SetPattern(word);
  const ArticleBuffer a = LoadArticle(article, nullptr);
  uint16_t length = 0;
  return a && FindInArticle(a, 0, &length) != 0;
}

// A word of article `in` (four bytes or more, as stored) that also stands in
// every article of `also` and in none of `not`.
std::optional<Word> WordOf(int32_t in, std::initializer_list<int32_t> also, std::initializer_list<int32_t> absent) {
  const ArticleBuffer a = LoadArticle(in, nullptr);
  TextRecord record;
  for (size_t at = 0; ReadRecord(a.records(), at, &record); at = NextRecordOffset(record)) {
    const auto* text = reinterpret_cast<const char*>(&a.bytes[record.text]);
    const std::string line(text, record.textLength);
    size_t start = 0;
    while (start < line.size()) {
      size_t end = line.find(' ', start);
      if (end == std::string::npos) end = line.size();
      const Word word = line.substr(start, end - start);
      start = end + 1;
      if (word.size() < 4 || word.size() > 12) continue;
      bool fits = true;
      for (int32_t n : also) fits = fits && Occurs(word, n);
      for (int32_t n : absent) fits = fits && !Occurs(word, n);
      if (fits) return word;
    }
  }
  return std::nullopt;
}

std::initializer_list<int32_t> None() { return {}; }

// Where a hit stands: its article and its bytes, first to one past the last.
struct Place {
  int32_t article;
  int32_t first;
  int32_t end;
  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& p) {
  return out << "article " << p.article << " bytes " << p.first << ".." << p.end;
}

// Every hit of the pattern in article n in the order the reader meets them:
// the records in article order, each from its last stored byte down, every
// hit wholly below the one before it. Written with the plain matcher.
std::vector<Place> HitsOf(int32_t n, const Word& pattern) {
  // The volume is unpacked once for all the tests.
  static const std::vector<ArticleBuffer> volume = [] {
    std::vector<ArticleBuffer> all;
    for (int32_t i = 1; i <= kArticleCount; ++i) all.push_back(LoadArticle(i, nullptr));
    return all;
  }();
  std::vector<Place> hits;
  const ArticleBuffer& a = volume[static_cast<size_t>(n - 1)];
  if (!a) return hits;
  const auto* key = reinterpret_cast<const uint8_t*>(pattern.data());
  TextRecord r;
  for (size_t at = 0; ReadRecord(a.records(), at, &r); at = NextRecordOffset(r)) {
    const int32_t text = r.text;
    for (int32_t s = text + r.textLength - 1; s >= text;) {
      int32_t length = 0;
      const int32_t p =
          reference::MatchBackward(a.bytes.get(), text, key, static_cast<int32_t>(pattern.size()), s, &length);
      if (p < 0) break;
      hits.push_back({n, p - length + 1, p + 1});
      s = p - length;
    }
  }
  return hits;
}

// The hits of the volume in the order Search Again meets them from page
// `from` (its view at the top, no hit yet), with the commentary shown: that
// page, its commentary, the next page and so on, wrapping after the last.
std::vector<Place> HitsFrom(int32_t from, const Word& pattern) {
  std::vector<Place> hits;
  for (int32_t i = 0; i < kArticleCount; ++i) {
    const std::vector<Place> more = HitsOf((from - 1 + i) % kArticleCount + 1, pattern);
    hits.insert(hits.end(), more.begin(), more.end());
  }
  return hits;
}

// A word of article `in` (four bytes or more, as stored) whose hits in the
// articles of the volume, article by article, suit `fits`.
std::optional<Word> WordWhere(int32_t in, const std::function<bool(const std::vector<size_t>&)>& fits) {
  const ArticleBuffer a = LoadArticle(in, nullptr);
  TextRecord record;
  for (size_t at = 0; ReadRecord(a.records(), at, &record); at = NextRecordOffset(record)) {
    const std::string line(reinterpret_cast<const char*>(&a.bytes[record.text]), record.textLength);
    for (size_t start = 0, end = 0; start < line.size(); start = end + 1) {
      end = std::min(line.find(' ', start), line.size());
      const Word word = line.substr(start, end - start);
      if (word.size() < 4 || word.size() > 12) continue;
      std::vector<size_t> counts(kArticleCount + 1);  // by article number; [0] stays 0
      for (int32_t n = 1; n <= kArticleCount; ++n) counts[static_cast<size_t>(n)] = HitsOf(n, word).size();
      if (fits(counts)) return word;
    }
  }
  return std::nullopt;
}

// How many articles hold a hit, from WordWhere's counts.
int64_t ArticlesHolding(const std::vector<size_t>& counts) {
  return std::count_if(counts.begin(), counts.end(), [](size_t c) { return c > 0; });
}

// The hit the reader shows: the article of the focused pane and its highlight.
Place Shown() {
  const TextPane* pane = ActingPane();
  return {pane == Reader.BottomPane ? Reader.Lesson + 1 : Reader.Lesson, pane->highlightStart, pane->highlightEnd};
}

// How the shown hit stands in its pane, for the cases that decide where the
// next search starts.
struct HitView {
  bool atRecordStart = false;  // the hit begins at its record's first text byte
  bool clamped = false;        // the view is at its last top line and the hit's line is not at the top
  bool spansTwoLines = false;  // its first and last bytes lie on different lines
  bool endLineOnTop = false;   // the line of its last byte is the top line
  bool oneLineRecord = false;  // its record makes one line only
};

HitView ViewOfShownHit() {
  const TextPane* pane = ActingPane();
  HitView view;
  TextRecord r;
  const std::span<const uint8_t> bytes = pane->article.records();
  for (size_t at = 0; ReadRecord(bytes, at, &r); at = NextRecordOffset(r)) {
    if (pane->highlightStart >= r.text && pane->highlightStart < r.text + r.textLength) break;
  }
  view.atRecordStart = pane->highlightStart == r.text;
  // The rows, their first units, and the rows that hold the hit's ends.
  int32_t top = -1, firstRow = -1, lastRow = -1, recordRows = 0;
  uint32_t unit = 0;
  for (int32_t i = 0; i < pane->lineCount; ++i) {
    const LineEntry& line = pane->lines[static_cast<size_t>(i)];
    if (top < 0 && unit >= pane->topLine) top = i;
    unit += (line.flags & kFlagBlankAfter) ? 2u : 1u;
    const auto holds = [&](int32_t b) { return line.offset <= b && b < line.offset + line.length; };
    if (holds(pane->highlightStart)) firstRow = i;
    if (holds(pane->highlightEnd - 1)) lastRow = i;
    if (line.offset >= r.text && line.offset <= r.text + r.textLength) ++recordRows;
  }
  view.clamped = pane->topLine == pane->maxTopLine && lastRow != top;
  view.spansTwoLines = firstRow != lastRow;
  view.endLineOnTop = lastRow == top;
  view.oneLineRecord = recordRows == 1;
  return view;
}

// --- The walk through the articles -------------------------------------------------------

class Search : public ReaderTest {
 protected:
  void StartOn(uint16_t lesson, int32_t bottomSection = kDefaultBottomSection) {
    StoreNumber(u"Lesson", lesson);
    StoreNumber(u"BottomSection", static_cast<uint32_t>(bottomSection));
    ASSERT_NE(Start(), nullptr);
  }
  // The pattern is stored after the start: the start reads the stored one.
  int Again(const Word& word) {
    SetPattern(word);
    return SearchAgain(window_);
  }
};

TEST_F(Search, FromAPageTheCommentaryComesNextWhenShownElseTheNextPage) {
  const std::optional<Word> word = WordOf(6, {7}, {5});
  ASSERT_TRUE(word);
  StartOn(5);
  EXPECT_EQ(Again(*word), 1);
  EXPECT_EQ(Reader.Lesson, 5);
  EXPECT_EQ(Reader.FocusedPane, Reader.BottomPane);
  EXPECT_EQ(Reader.ActiveScrollBar, Reader.BottomScrollBar);
  EXPECT_NE(Reader.BottomPane->highlightEnd, 0);

  TearDown();
  SetUp();
  StartOn(5, 1);  // the commentary hidden
  EXPECT_EQ(Again(*word), 1);
  EXPECT_EQ(Reader.Lesson, 7);
  EXPECT_EQ(Reader.FocusedPane, Reader.TopPane);
  EXPECT_NE(Reader.TopPane->highlightEnd, 0);
}

TEST_F(Search, AHitInALaterCommentaryBringsItsPageAlong) {
  const std::optional<Word> word = WordOf(10, None(), {3, 4, 5, 6, 7, 8, 9});
  ASSERT_TRUE(word);
  StartOn(3);
  EXPECT_EQ(Again(*word), 1);
  EXPECT_EQ(Reader.Lesson, 9);
  EXPECT_EQ(Reader.FocusedPane, Reader.BottomPane);
  // Both panes show the new page: 9 above, 10 below.
  const ArticleBuffer nine = LoadArticle(9, nullptr);
  const ArticleBuffer ten = LoadArticle(10, nullptr);
  ASSERT_EQ(Reader.TopPane->article.size, nine.size);
  EXPECT_EQ(std::memcmp(Reader.TopPane->article.bytes.get(), nine.bytes.get(), nine.size), 0);
  ASSERT_EQ(Reader.BottomPane->article.size, ten.size);
  EXPECT_EQ(std::memcmp(Reader.BottomPane->article.bytes.get(), ten.bytes.get(), ten.size), 0);
  const uint16_t start = Reader.BottomPane->highlightStart;
  const uint16_t end = Reader.BottomPane->highlightEnd;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Reader.BottomPane->article.bytes[start]), end - start), *word);
}

TEST_F(Search, AHitInTheCommentaryShownLeavesThePageAlone) {
  const std::optional<Word> word = WordOf(4, None(), {3});
  ASSERT_TRUE(word);
  StartOn(3);
  const uint8_t* top = Reader.TopPane->article.bytes.get();
  EXPECT_EQ(Again(*word), 1);
  EXPECT_EQ(Reader.Lesson, 3);
  EXPECT_EQ(Reader.TopPane->article.bytes.get(), top);  // not reloaded
  EXPECT_EQ(Reader.FocusedPane, Reader.BottomPane);
}

TEST_F(Search, TheWalkWrapsAfterTheLastArticle) {
  // A word of the last commentary and of page 1, not of page 413: from page
  // 413 the walk meets article 414 before it wraps to 1, and passes it over
  // when the commentary is hidden.
  const std::optional<Word> word =
      WordWhere(414, [](const std::vector<size_t>& n) { return n[1] > 0 && n[413] == 0 && n[414] > 0; });
  ASSERT_TRUE(word);
  const std::vector<Place> last = HitsOf(414, *word);
  StartOn(413);
  SetPattern(*word);
  for (const Place& hit : last) {
    ASSERT_EQ(SearchAgain(window_), 1);
    EXPECT_EQ(Shown(), hit);
    EXPECT_EQ(Reader.FocusedPane, Reader.BottomPane);
  }
  ASSERT_EQ(SearchAgain(window_), 1);
  EXPECT_EQ(Shown(), HitsOf(1, *word)[0]);
  EXPECT_EQ(Reader.FocusedPane, Reader.TopPane);

  TearDown();
  SetUp();
  StartOn(413, 1);  // the commentary hidden
  EXPECT_EQ(Again(*word), 1);
  EXPECT_EQ(Shown(), HitsOf(1, *word)[0]);
}

TEST_F(Search, TheStartArticleComesLastAndNothingFoundSaysSo) {
  // With no highlight and the view at its last top line, page 3 is searched
  // last, from its start: a word of page 3 that other articles hold too is
  // found in the next of those first, and a word that only page 3 holds,
  // twice or more, at its first hit after the walk has been through the rest.
  const std::optional<Word> shared =
      WordWhere(3, [](const std::vector<size_t>& n) { return n[3] > 0 && ArticlesHolding(n) > 1; });
  const std::optional<Word> only =
      WordWhere(3, [](const std::vector<size_t>& n) { return n[3] >= 2 && ArticlesHolding(n) == 1; });
  ASSERT_TRUE(shared);
  ASSERT_TRUE(only);
  const std::vector<Place> after = HitsFrom(4, *shared);
  ASSERT_NE(after[0].article, 3);
  for (const Word& word : {*shared, *only}) {
    TearDown();
    SetUp();
    StartOn(3);
    Reader.TopPane->topLine = Reader.TopPane->maxTopLine;
    ASSERT_GT(Reader.TopPane->maxTopLine, 0);
    EXPECT_EQ(SearchStartOffset(), 0xFFFF);
    EXPECT_EQ(Again(word), 1);
    EXPECT_EQ(Shown(), word == *shared ? after[0] : HitsOf(3, word)[0]) << word;
    EXPECT_TRUE(Headless().messageBoxes.empty());
  }

  EXPECT_EQ(Again("{{{{{{"), 0);  // found nowhere
  ASSERT_EQ(Headless().messageBoxes.size(), 1u);
  EXPECT_EQ(Headless().messageBoxes[0].text, u"Not Found!");
  EXPECT_EQ(Headless().messageBoxes[0].caption, u"Quenzil");
  EXPECT_EQ(Headless().messageBoxes[0].type, kMbOk);
  EXPECT_EQ(Headless().messageBoxes[0].owner, window_);
  EXPECT_EQ(Again(""), 0);  // no pattern: no search, no message
  EXPECT_EQ(Headless().messageBoxes.size(), 1u);
}

// A settings file may name a page the volume lacks: the reader shows no
// page, and a search from there walks every article once, from the first,
// and then ends, found or not.
TEST_F(Search, FromAPageTheVolumeLacksTheWalkTakesEveryArticleOnce) {
  const std::optional<Word> last =
      WordWhere(414, [](const std::vector<size_t>& n) { return n[414] > 0 && ArticlesHolding(n) == 1; });
  ASSERT_TRUE(last);
  const struct {
    uint16_t lesson;
    bool commentaryFocused;  // the start article is then one past the page
  } cases[] = {{415, false}, {34762, false}, {65535, false}, {65535, true}, {414, true}};
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    StartOn(c.lesson);
    if (c.commentaryFocused) Reader.FocusedPane = Reader.BottomPane;
    Headless().messageBoxes.clear();  // "Resource not found" at the start

    EXPECT_EQ(Again("{{{{{{"), 0) << c.lesson;  // found nowhere
    ASSERT_EQ(Headless().messageBoxes.size(), 1u) << c.lesson;
    EXPECT_EQ(Headless().messageBoxes[0].text, u"Not Found!");
    EXPECT_EQ(Reader.Lesson, c.lesson);

    EXPECT_EQ(Again(*last), 1) << c.lesson;  // found in the last article the walk takes
    EXPECT_EQ(Shown(), HitsOf(414, *last)[0]) << c.lesson;
    EXPECT_EQ(Reader.Lesson, 413);
  }
}

TEST_F(Search, SearchAgainStepsDownThroughTheHitsAndRestartsAtTheViewWhenScrolled) {
  // A word four times or more in page 1: Search Again shows its hits one
  // after the other, in reading order, while the view stays.
  const std::optional<Word> word = WordWhere(1, [](const std::vector<size_t>& n) { return n[1] >= 4; });
  ASSERT_TRUE(word);
  const std::vector<Place> hits = HitsOf(1, *word);
  StartOn(1);
  SetPattern(*word);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(SearchAgain(window_), 1);
    ASSERT_EQ(Shown(), hits[i]) << "hit " << i;
  }
  // Scrolled down from the third hit to the line after the fourth's, above
  // the last top line: the search goes on from the last stored byte of the
  // line at the top, and the fourth hit is passed over.
  TextPane* pane = Reader.TopPane;
  ASSERT_EQ(ActingPane(), pane);
  uint16_t units = 0;
  int32_t row = 0;
  for (; row < pane->lineCount; ++row) {
    const LineEntry& line = pane->lines[static_cast<size_t>(row)];
    units = static_cast<uint16_t>(units + ((line.flags & kFlagBlankAfter) ? 2 : 1));
    if (line.offset <= hits[3].end - 1 && hits[3].end - 1 < line.offset + line.length) break;
  }
  ASSERT_LT(row + 1, pane->lineCount);
  ASSERT_GT(units, pane->topLine);
  ASSERT_LT(units, pane->maxTopLine);
  ScrollPane(pane, units - pane->topLine, false);
  ASSERT_EQ(pane->topLine, units);
  const LineEntry& top = pane->lines[static_cast<size_t>(row + 1)];
  const std::span<const uint8_t> pattern(reinterpret_cast<const uint8_t*>(word->data()), word->size());
  const reference::Hit next = reference::FindInArticle(pane->article.records(), pattern, top.offset + top.length - 1);
  const Place expected = next.end != 0 ? Place{1, next.end - next.length + 1, next.end + 1} : HitsFrom(2, *word)[0];
  ASSERT_NE(expected, hits[3]);
  ASSERT_EQ(SearchAgain(window_), 1);
  EXPECT_EQ(Shown(), expected);
}

// Enter is Search Again: without a pattern it leaves everything the user
// sees as it was, with one it shows the next hit.
TEST_F(Search, EnterWithoutAPatternDoesNothingAndWithOneShowsTheNextHit) {
  StoreNumber(u"LastPosition", 5);
  StartOn(3);
  HeadlessPaint(window_);
  TextPane* pane = Reader.TopPane;
  ASSERT_EQ(pane->topLine, 5);
  SetPattern("");
  ClearDrawnTexts(pane->surface);
  Key(kKeyReturn);
  EXPECT_TRUE(Headless().messageBoxes.empty());
  EXPECT_TRUE(DrawnTexts(pane->surface).empty()) << "something was drawn";
  EXPECT_EQ(Reader.Lesson, 3);
  EXPECT_EQ(pane->topLine, 5);
  EXPECT_EQ(pane->highlightStart, 0);
  EXPECT_EQ(pane->highlightEnd, 0);
  EXPECT_EQ(Reader.BottomPane->highlightEnd, 0);

  const std::optional<Word> word = WordWhere(3, [](const std::vector<size_t>& n) { return n[3] > 0; });
  ASSERT_TRUE(word);
  Key(kKeyHome);
  ASSERT_EQ(pane->topLine, 0);
  SetPattern(*word);
  Key(kKeyReturn);
  EXPECT_EQ(Shown(), HitsOf(3, *word)[0]);
  EXPECT_FALSE(DrawnTexts(pane->surface).empty());
}

// Search Again pressed over and over from page 1 steps through every hit of
// the volume in reading order, one after the other, and comes back to the
// first, whatever the view around a hit. Each pattern is in the table for a
// view that decides where the next search starts, and the test checks that
// the view did occur.
TEST_F(Search, SearchAgainStepsThroughEveryHitOfTheVolumeInOrder) {
  if (!kSampleVolume) GTEST_SKIP() << "the patterns are words of the sample volume";
  enum Shows { kClampedFromRecordStart, kSpanningFromRecordStart, kOneLineRecordOnTop };
  struct Case {
    const char* what;
    Word pattern;  // in stored order
    Shows shows;
  };
  const Case cases[] = {
      {"a word that ends a heading near the end of commentary 20, shown low in the clamped view", "ejumuz",
       kClampedFromRecordStart},
      {"a word that ends a heading near the end of commentary 228, its other hit in page 227", "fujqb",
       kClampedFromRecordStart},
      {"two words and the stop that end a paragraph, the hit on two lines", "?njebyw mba", kSpanningFromRecordStart},
      {"a word that ends the one-line heading at the top of commentary 116", "csm", kOneLineRecordOnTop},
  };
  // Each case ends at its first fault, and the next case still runs.
  const auto stepThrough = [&](const Case& c) {
    TearDown();
    SetUp();
    StartOn(1);
    const std::vector<Place> hits = HitsFrom(1, c.pattern);
    ASSERT_GE(hits.size(), 2u);
    SetPattern(c.pattern);
    bool seen = false;
    for (size_t i = 0; i <= hits.size(); ++i) {  // and once more: the first again
      ASSERT_EQ(SearchAgain(window_), 1) << "step " << i;
      const Place shown = Shown();
      ASSERT_EQ(shown, hits[i % hits.size()]) << "step " << i;
      const ArticleBuffer article = LoadArticle(shown.article, nullptr);
      ASSERT_EQ(ActingPane()->article.size, article.size);
      ASSERT_EQ(std::memcmp(ActingPane()->article.bytes.get(), article.bytes.get(), article.size), 0);
      const HitView v = ViewOfShownHit();
      switch (c.shows) {
        case kClampedFromRecordStart: seen = seen || (v.atRecordStart && v.clamped); break;
        case kSpanningFromRecordStart: seen = seen || (v.atRecordStart && v.spansTwoLines && v.endLineOnTop); break;
        case kOneLineRecordOnTop: seen = seen || (v.atRecordStart && v.oneLineRecord && v.endLineOnTop); break;
      }
    }
    EXPECT_TRUE(seen) << "no hit of the pattern shows the view it stands in the table for";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stepThrough(c);
  }
}

// --- Where the search goes on ------------------------------------------------------------

// SearchStartOffset on a pane of known rows: where the view and the
// highlight stand decides where the search goes on. The pane is 60 pixels
// wide and two rows high; rows are 20 high, letters 10 wide, spaces 5.
TEST(SearchStart, FollowsTheHighlightOrTheTopLine) {
  ResetHeadless();
  Reader = ReaderState{};
  SurfaceHandle surface = CreateHeadlessSurface(60, 40, kWhite);
  const Rect rect{0, 0, 60, 40};
  TextPane* pane = CreatePane(surface, &rect, TestFont(), 100);
  // Offsets: "aaaa" 2..5; "bbbb cccc" 9..17 (the space at 13); "dddd" and
  // "eeee" 21..34 with six spaces between them, of which the line of "eeee"
  // keeps four; "ffffffffff" 38..47; the end's flags at 49.
  ArticleBuffer article =
      MakeArticle({{0x11, 0, "aaaa"}, {0x91, 0, "bbbb cccc"}, {0x11, 0, "dddd      eeee"}, {0x11, 0, "ffffffffff"}});
  ASSERT_EQ(LayOutArticle(pane, &article, true), 0);
  Reader.TopPane = pane;
  // The rows in reading order, each a stored run: units 0, 1, 2 (and the
  // blank unit 3), 4, 5, 6, 7. The last word is broken without a space.
  const std::vector<std::pair<uint16_t, uint16_t>> rows = {{2, 4}, {14, 4}, {9, 4}, {27, 8}, {21, 4}, {42, 6}, {38, 4}};
  ASSERT_EQ(pane->lineCount, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(std::make_pair(pane->lines[i].offset, pane->lines[i].length), rows[i]) << "row " << i;
  }
  ASSERT_EQ(pane->unitCount, 8);
  ASSERT_EQ(pane->maxTopLine, 6);
  struct Case {
    const char* what;
    uint16_t topLine, highlightStart, highlightEnd, expected;
  };
  const Case cases[] = {
      {"no hit, can scroll: the top line's last byte", 1, 0, 0, 17},
      {"no hit, on a blank unit: the line drawn at the top", 3, 0, 0, 34},
      {"no hit, a line after a blank unit", 5, 0, 0, 24},
      {"a hit whose end is inside the top line: just below it", 1, 15, 17, 14},
      {"a hit ending at the top line's end", 1, 16, 18, 15},
      {"a hit ending at the top line's start", 1, 13, 14, 12},
      {"a hit ending one past the top line's end: scrolled away", 1, 17, 19, 17},
      {"a hit ending below the top line's start: scrolled away", 1, 11, 13, 17},
      {"a hit from the top line's first byte: the line after, a space below", 1, 14, 16, 13},
      {"a hit from the top line's first byte: the end of the line after, spaces below", 4, 27, 29, 25},
      {"a hit from the first byte of a line broken inside a word: just below it", 6, 42, 43, 41},
      {"a hit from its record's first byte, shown low in the clamped view: the next record", 6, 38, 41, 49},
      {"a hit from its record's first byte, on two lines: the next record", 1, 9, 16, 19},
      {"a hit from the first byte of a one-line record at the top: the next record", 0, 2, 4, 7},
      {"a hit off the top line, one line above the last top line: scrolled away", 5, 32, 34, 24},
      {"a hit off the top line, at the last top line: just below it", 6, 32, 34, 31},
      {"at the last top line, no hit: the article comes last", 6, 0, 0, 0xFFFF},
      {"past the last line, no hit: the article from its start", 8, 0, 0, 0},
  };
  for (const Case& c : cases) {
    pane->topLine = c.topLine;
    pane->highlightStart = c.highlightStart;
    pane->highlightEnd = c.highlightEnd;
    EXPECT_EQ(SearchStartOffset(), c.expected) << c.what;
  }

  // A last record stored in reading order, "gggggggggg" at 9..18, makes the
  // rows 9..14 and 15..18; a page step leaves the last of them at the top.
  ArticleBuffer stored = MakeArticle({{0x11, 0, "aaaa"}, {0x01, 0, "gggggggggg"}});
  ASSERT_EQ(LayOutArticle(pane, &stored, true), 0);
  ASSERT_EQ(pane->lineCount, 3);
  ASSERT_EQ(std::make_pair(pane->lines[2].offset, pane->lines[2].length), std::make_pair(uint16_t{15}, uint16_t{4}));
  ASSERT_EQ(pane->maxTopLine, 1);
  const Case last[] = {
      {"a hit from the first byte of the last line, inside its record: just below it", 2, 15, 16, 14},
      {"a hit from its record's first byte, stored in reading order: the next record", 1, 9, 11, 20},
  };
  for (const Case& c : last) {
    pane->topLine = c.topLine;
    pane->highlightStart = c.highlightStart;
    pane->highlightEnd = c.highlightEnd;
    EXPECT_EQ(SearchStartOffset(), c.expected) << c.what;
  }
  DestroyPane(pane);
  DestroyImageSurface(surface);
  Reader = ReaderState{};
}

// --- The title banner --------------------------------------------------------------------

// The banner on a headless pane 200 by 100: size 20 makes small text 15
// pixels high (20 * 6 / 8) and letters 7 wide.
class Banner : public PaneTest {};

TEST_F(Banner, FramesTheTitleAndSubtitleAtThePanesFoot) {
  ASSERT_EQ(LayOut(MakeArticle({{kTitleFlags, 0, "abc"}, {kSubtitleFlags, 0, "de"}, {0x11, 0, "f"}}), 200, 100, 10, 20),
            0);
  DrawTitleBanner(pane);
  const int32_t h = 15;
  const int32_t rows = 2;
  const int32_t widest = 3 * 7;
  const int32_t width = widest + 2 * h + 8;
  const int32_t left = pane->x + (pane->width - width) / 2;
  const int32_t top = pane->y + pane->height - rows * h - 12;
  const int32_t bottom = pane->y + pane->height - 2;
  const Colour rings[] = {0x0000FF, 0x0000FF, 0xFFFFFF, 0xFF0000, 0xFF0000};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(GetPixel(surface, left + i, top + 20), rings[i]) << "ring " << i;
    EXPECT_EQ(GetPixel(surface, left + 30, top + i), rings[i]) << "ring " << i;
    EXPECT_EQ(GetPixel(surface, left + width - 1 - i, bottom - 1 - i), rings[i]) << "ring " << i;
  }
  EXPECT_EQ(GetPixel(surface, left - 1, top), kWhite);         // nothing outside the box
  EXPECT_EQ(GetPixel(surface, left + 5, top + 5), 0x00FFFFu);  // the yellow inner box
  EXPECT_EQ(bottom - top, rows * h + 10);
  const std::vector<DrawnText>& texts = DrawnTexts(surface);
  ASSERT_GE(texts.size(), 2u);
  const DrawnText& title = texts[texts.size() - 2];
  const DrawnText& subtitle = texts.back();
  EXPECT_EQ(title.textColour, 0x0000FFu);
  EXPECT_EQ(title.backgroundColour, 0x00FFFFu);
  EXPECT_EQ(title.y, top + 5);
  EXPECT_EQ(subtitle.y, top + 5 + h);
  EXPECT_EQ(title.x, left + 5 + (width - 10 - widest) / 2);
}

TEST_F(Banner, OneRowForOneTextNoneForNeitherAndAWideTitleCutAndCentred) {
  ASSERT_EQ(LayOut(MakeArticle({{0x11, 0, "abc"}}), 200, 100, 10, 20), 0);
  ClearDrawnTexts(surface);
  DrawTitleBanner(pane);
  EXPECT_TRUE(DrawnTexts(surface).empty());

  const std::string long40(40, 'a');
  ASSERT_EQ(LayOut(MakeArticle({{kTitleFlags, 0, long40}, {0x11, 0, "b"}}), 200, 100, 10, 20), 0);
  ClearDrawnTexts(surface);
  DrawTitleBanner(pane);
  ASSERT_EQ(DrawnTexts(surface).size(), 1u);
  const DrawnText& title = DrawnTexts(surface).back();
  const int32_t fit = pane->width / 7;  // the characters that fit the pane's width
  EXPECT_EQ(static_cast<int32_t>(title.text.size()), fit);
  // The box is the pane's width; the text overhangs the inner box equally.
  const int32_t inner = pane->width - 10;
  EXPECT_EQ(title.x, pane->x + 5 + (inner - fit * 7) / 2);
  EXPECT_EQ(title.y, pane->y + pane->height - 15 - 12 + 5);
}

}  // namespace

// --- The search dialog -------------------------------------------------------------------

// The search dialog, run through the headless backend's dialog script: the
// letter keyboard, typing, storing the pattern, and what OK and Cancel do.
class SearchDialogTest : public Search {
 protected:
  // The keyboard's top left in the headless dialog's pixels (units 8 by 16).
  static constexpr int32_t kLeft = 7 * 8 / 4;
  static constexpr int32_t kTop = 71 * 16 / 8;

  // Runs the dialog with the script and returns its run.
  HeadlessDialogRun Run(const std::function<void(WindowHandle)>& script) {
    Headless().dialogScript = script;
    const size_t before = Headless().dialogRuns.size();
    SearchDialog(window_, 0);
    EXPECT_EQ(Headless().dialogRuns.size(), before + 1);
    return Headless().dialogRuns.back();
  }
  // Taps the middle of the key at position p (1 to 27).
  static int TapKey(WindowHandle dialog, int32_t p) {
    const int32_t row = (p - 1) / 9;
    const int32_t column = 9 * (row + 1) - p;
    return KeyboardTap(dialog, kLeft + column * 17 + 8, kTop + row * 25 + 12);
  }
  static std::u16string EditText(WindowHandle dialog) { return GetWindowText(GetDialogItem(dialog, kControlPattern)); }
  static std::pair<int32_t, int32_t> Selection(WindowHandle dialog) {
    int32_t start = -1;
    int32_t end = -1;
    EditGetSelection(GetDialogItem(dialog, kControlPattern), &start, &end);
    return {start, end};
  }
  static char16_t Letter(char code) { return static_cast<char16_t>(CurrentLetterBase() + (code - 'a')); }
};

TEST_F(SearchDialogTest, KeysFillTheEditFromRightToLeftInStoredOrder) {
  StartOn(1);
  Run([](WindowHandle dialog) {
    // The keyboard order begins "abc": positions 1, 2, 3 are the top row's three right-most keys.
    for (int32_t p : {1, 2, 3}) EXPECT_EQ(TapKey(dialog, p), 0);
    EXPECT_EQ(EditText(dialog), std::u16string({Letter('c'), Letter('b'), Letter('a')}));
    EXPECT_EQ(Selection(dialog), std::make_pair(0, 0));  // the caret before the last one typed
  });
}

TEST_F(SearchDialogTest, WhatATapTypes) {
  StartOn(1);
  struct Case {
    int32_t dx;
    int32_t dy;
    std::optional<char16_t> typed;  // nothing: the tap is not for the keyboard
  };
  const Case cases[] = {
      {152, 0, Letter('a')},      // the right-most key of the top row: position 1
      {0, 50, Letter('{')},       // the left-most key of the bottom row: position 27
      {8 * 17, 30, Letter('j')},  // the middle row's right-most key: position 10
      {153, 60, Letter('s')},     // the right edge line, with the key beside it: position 19
      {0, 24, Letter('i')},
      {0, 25, Letter('r')},  // the first row's last line, the second's first: 9, 18
      {16, 0, Letter('i')},
      {17, 0, Letter('h')},  // a column's last pixel, the next one's first: 9, 8
      {34, 75, u' '},
      {118, 94, u' '},  // the space bar's band
      {33, 80, std::nullopt},
      {119, 80, std::nullopt},  // beside the space bar
      {-1, 10, std::nullopt},
      {10, -1, std::nullopt},
      {154, 10, std::nullopt},
      {10, 95, std::nullopt},
  };
  for (const Case& c : cases) {
    Run([&](WindowHandle dialog) {
      const int answer = KeyboardTap(dialog, kLeft + c.dx, kTop + c.dy);
      EXPECT_EQ(answer, c.typed ? 0 : 1) << c.dx << "," << c.dy;
      EXPECT_EQ(EditText(dialog), c.typed ? std::u16string(1, *c.typed) : u"") << c.dx << "," << c.dy;
    });
    Headless().dialogRuns.clear();
  }
}

// The letter keyboard as assistive technology finds it: 28 keys, the 27
// letters in keyboard order named by what they type, then the space bar.
// Every pixel of the keyboard lies in the rect of the key a tap there types,
// or, where a tap types nothing, in none; activating a key types it.
TEST_F(SearchDialogTest, TheLetterKeyboardIsItsKeysWhereTapsTypeThem) {
  StartOn(1);
  const std::string order = "abcdefghijlkmonqprsutwvxyz{";
  for (const int32_t base : {0x5D0, 224, 97}) {
    SCOPED_TRACE(base);
    Reader.FontSpec.FontAsciiBase = base;
    Run([&](WindowHandle dialog) {
      const AccessibleSource* source = LiveRecord(dialog)->accessibleSource;
      ASSERT_NE(source, nullptr);
      ASSERT_EQ(source->partCount(dialog), 1);
      AccessiblePart part;
      ASSERT_TRUE(source->describePart(dialog, 0, &part));
      EXPECT_EQ(part.kind, kAccessibleKeys);
      EXPECT_EQ(part.name, u"Letter keyboard");
      EXPECT_EQ(std::vector<int32_t>({part.rect.left, part.rect.top, part.rect.right, part.rect.bottom}),
                std::vector<int32_t>({kLeft, kTop, kLeft + 154, kTop + 95}));
      std::vector<AccessibleItem> keys;
      ASSERT_TRUE(source->describeItems(dialog, 0, &keys));
      ASSERT_EQ(keys.size(), 28u);
      std::vector<char16_t> types;  // what each key types
      for (const char c : order) types.push_back(Letter(c));
      types.push_back(u' ');
      for (size_t i = 0; i < 27; ++i) EXPECT_EQ(keys[i].name, std::u16string(1, types[i])) << i;
      EXPECT_EQ(keys[27].name, u"Space");

      const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
      for (int32_t y = kTop - 1; y <= kTop + 95; ++y) {
        for (int32_t x = kLeft - 1; x <= kLeft + 154; ++x) {
          std::optional<size_t> in;
          for (size_t i = 0; i < keys.size(); ++i) {
            const Rect& r = keys[i].rect;
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
              ASSERT_FALSE(in.has_value()) << "keys overlap at " << x << "," << y;
              in = i;
            }
          }
          SetWindowText(edit, u"");
          KeyboardTap(dialog, x, y);
          const std::u16string typed = EditText(dialog);
          ASSERT_EQ(typed, in ? std::u16string(1, types[*in]) : u"") << x << "," << y;
        }
      }

      SetWindowText(edit, u"");
      EXPECT_TRUE(source->act(dialog, 0, 0, kAccessibleActivate));
      EXPECT_TRUE(source->act(dialog, 0, 27, kAccessibleActivate));
      EXPECT_TRUE(source->act(dialog, 0, 26, kAccessibleActivate));
      EXPECT_EQ(EditText(dialog), std::u16string({types[26], u' ', types[0]}));  // typed leftwards, as taps
      EXPECT_FALSE(source->act(dialog, 0, 28, kAccessibleActivate));
      EXPECT_FALSE(source->act(dialog, 0, 0, kAccessibleFocus));
      EXPECT_EQ(EditText(dialog).size(), 3u);
    });
    Headless().dialogRuns.clear();
  }
}

// The edit shows the pattern in stored order, which reads backwards, except
// when Reverse turned it round as it was shown (with any letter base but
// 97, which Reverse leaves alone).
TEST_F(SearchDialogTest, TheEditReadsBackwardsUnlessReverseTurnedItRound) {
  StartOn(1);
  const struct {
    int32_t base;
    bool reverse;
    bool backwards;
  } cases[] = {{0x5D0, false, true}, {224, false, true}, {97, false, true},
               {0x5D0, true, false}, {224, true, false}, {97, true, true}};
  for (const auto& c : cases) {
    Reader.FontSpec.FontAsciiBase = c.base;
    Reader.Flags = c.reverse ? Reader.Flags | kFlagReverse : Reader.Flags & ~kFlagReverse;
    Run([&](WindowHandle dialog) {
      EXPECT_EQ(LiveRecord(GetDialogItem(dialog, kControlPattern))->accessibleReversed, c.backwards)
          << c.base << (c.reverse ? " reversed" : "");
    });
  }
}

TEST_F(SearchDialogTest, StorePatternTurnsDisplayCharactersIntoLetterCode) {
  StartOn(1);
  struct Case {
    int32_t base;
    std::u16string text;
    std::string stored;
  };
  const Case cases[] = {
      {0x5D0, u"\u05D0\u05D1\u05EA", "ab{"},
      {0x5D0, u"\u05D0  \u05D1   \u05D2 ", "a b c "},  // runs of spaces become one
      {0x5D0, u"*\u05D0?", "*a?"},                     // wildcards stay
      {0x5D0, u"a\u05EB\u0141", "a\xEB\x41"},          // not one of the 27 letters: its low byte
      {224, u"\u00E0\u00FA", "a{"},
      {97, u"abz{", "abz{"},
      {0x5D0, u"", ""},
      // Bases a settings file may hold: letters from base up to base + 26
      // counted as numbers, without overflow; the rest their low bytes.
      {INT32_MAX, u"\uFFFF\u0001a", "\xFF\x01\x61"},
      {INT32_MIN, u"\u05D0", "\xD0"},
      {-5, u"\u0001\u0015\u0016b",
       "g{\x16"
       "b"},
      {0xFFF0, u"\uFFF0\uFFFF\u0001", "ap\x01"},
  };
  for (const Case& c : cases) {
    Reader.FontSpec.FontAsciiBase = c.base;
    std::memset(Reader.SearchString, 'x', sizeof Reader.SearchString);
    StorePattern(c.text.c_str());
    EXPECT_EQ(reinterpret_cast<const char*>(Reader.SearchString), c.stored) << c.base;
    EXPECT_EQ(Reader.SearchString[sizeof Reader.SearchString - 1], 0);
  }
}

TEST_F(SearchDialogTest, TypedLettersOfEveryBaseComeBackAsTheirBytes) {
  StartOn(1);
  for (int32_t base : {97, 224, 0x5D0, 0xFFE0}) {
    Reader.FontSpec.FontAsciiBase = base;
    Run([&](WindowHandle dialog) {
      for (int32_t p = 1; p <= 27; ++p) TypeKey(dialog, p);
      const std::u16string text = EditText(dialog);
      ASSERT_EQ(text.size(), 27u);
      StorePattern(text.c_str());
    });
    // Read from the first character the edit holds the keys backwards: position 27 first.
    const std::string order = "abcdefghijlkmonqprsutwvxyz{";
    EXPECT_EQ(reinterpret_cast<const char*>(Reader.SearchString), std::string(order.rbegin(), order.rend())) << base;
    Headless().dialogRuns.clear();
  }
}

// A key types its letter in 16 bits, as the panes draw it, whatever base a
// settings file holds: the last letter of a base near the top of its range
// wraps round to the bottom of the character range.
TEST_F(SearchDialogTest, AKeyTypesItsLetterIn16BitsWhateverTheBase) {
  StartOn(1);
  const struct {
    int32_t base;
    char16_t first;  // key 1, the letter a
    char16_t last;   // key 27, the letter {
  } cases[] = {{INT32_MAX, 0xFFFF, 0x0019},
               {-1, 0xFFFF, 0x0019},
               {INT32_MIN + 0x5D0, 0x05D0, 0x05EA},
               {0x105D0, 0x05D0, 0x05EA}};
  for (const auto& c : cases) {
    Reader.FontSpec.FontAsciiBase = c.base;
    Run([&](WindowHandle dialog) {
      TypeKey(dialog, 1);
      TypeKey(dialog, 27);
      EXPECT_EQ(EditText(dialog), std::u16string({c.last, c.first})) << c.base;  // typed leftwards
    });
    Headless().dialogRuns.clear();
  }
}

TEST_F(SearchDialogTest, OpensWithThePatternInTheTopPanesFontAndHoldsAtMost33Characters) {
  StoreNumber(u"FontSize", static_cast<uint32_t>(-22));
  StartOn(1);
  SetPattern("abc");
  const int32_t fontsBefore = Headless().fontsLive;
  Run([&](WindowHandle dialog) {
    const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
    EXPECT_EQ(EditText(dialog), std::u16string({Letter('a'), Letter('b'), Letter('c')}));
    EXPECT_EQ(Selection(dialog), std::make_pair(0, 3));  // focused, its text selected
    EXPECT_EQ(GetFocus(), edit);
    const FontDescription font = GetFontDescription(GetControlFont(edit));
    EXPECT_EQ(font.height, Reader.TopPane->fontSpec.FontSize);
    EXPECT_EQ(std::u16string(font.faceName), std::u16string(Reader.TopPane->fontSpec.FontName));
    EXPECT_EQ(Headless().fontsLive, fontsBefore + 2);  // the dialog's and the edit's
    for (int32_t i = 0; i < 40; ++i) TypeKey(dialog, 1);
    EXPECT_EQ(EditText(dialog).size(), 33u);
  });
  EXPECT_EQ(Headless().fontsLive, fontsBefore);  // the edit's font went with the dialog
  EXPECT_EQ(Headless().dialogRuns.back().result, kIdCancel);
  EXPECT_STREQ(reinterpret_cast<const char*>(Reader.SearchString), "abc");  // Cancel stores nothing
}

TEST_F(SearchDialogTest, UnderReverseTheEditShowsThePatternReversedAndOkStoresItSo) {
  StartOn(1);
  Reader.Flags |= kFlagReverse;
  SetPattern("ab(");
  Run([&](WindowHandle dialog) {
    EXPECT_EQ(EditText(dialog), std::u16string({u')', Letter('b'), Letter('a')}));
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
  EXPECT_STREQ(reinterpret_cast<const char*>(Reader.SearchString), ")ba");
}

TEST_F(SearchDialogTest, OkWithAnEmptyEditClosesWithoutSearching) {
  StoreNumber(u"LastPosition", 5);
  StartOn(1);
  SetPattern("abc");
  const HeadlessDialogRun run = Run([](WindowHandle dialog) {
    SetWindowText(GetDialogItem(dialog, kControlPattern), u"");
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
    EXPECT_EQ(Headless().dialogRuns.back().ended, std::optional<intptr_t>(kIdOk));  // closed by the OK itself
  });
  EXPECT_EQ(run.result, kIdOk);
  EXPECT_EQ(Reader.SearchString[0], 0);
  EXPECT_TRUE(Headless().messageBoxes.empty());
  // No search: the page, its view and the panes' highlights stay.
  EXPECT_EQ(Reader.Lesson, 1);
  EXPECT_EQ(Reader.TopPane->topLine, 5);
  EXPECT_EQ(Reader.TopPane->highlightEnd, 0);
  EXPECT_EQ(Reader.BottomPane->highlightEnd, 0);
}

TEST_F(SearchDialogTest, OkWithAHitShowsItAndCloses) {
  const std::optional<Word> word = WordOf(7, None(), {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(word);
  StartOn(1);
  std::u16string typed;
  for (char c : *word) typed += DisplayCharacter(static_cast<uint8_t>(c), CurrentLetterBase());
  const HeadlessDialogRun run = Run([&](WindowHandle dialog) {
    SetWindowText(GetDialogItem(dialog, kControlPattern), typed);
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
  EXPECT_EQ(run.result, kIdOk);
  EXPECT_EQ(Reader.Lesson, 7);
  EXPECT_NE(Reader.TopPane->highlightEnd, 0);
  EXPECT_EQ(reinterpret_cast<const char*>(Reader.SearchString), *word);
  // Closing puts the input panel away.
  ASSERT_FALSE(Headless().inputPanelPreferences.empty());
  EXPECT_EQ(Headless().inputPanelPreferences.back(), std::make_pair(window_, int32_t{kInputPanelDown}));
  EXPECT_EQ(Headless().inputPanel.back(), false);
  EXPECT_EQ(Headless().fullScreenFlags.back(), kFullScreenHideInputButton);
}

TEST_F(SearchDialogTest, NotFoundKeepsTheDialogOpenWithItsTextSelected) {
  StartOn(1);
  const HeadlessDialogRun run = Run([&](WindowHandle dialog) {
    for (int32_t i = 0; i < 6; ++i) TypeKey(dialog, 27);
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
    ASSERT_EQ(Headless().messageBoxes.size(), 1u);
    EXPECT_EQ(Headless().messageBoxes[0].text, u"Not Found!");
    EXPECT_EQ(Headless().messageBoxes[0].owner, dialog);
    EXPECT_FALSE(Headless().dialogRuns.back().ended);
    EXPECT_EQ(Selection(dialog), std::make_pair(0, 6));
  });
  EXPECT_STREQ(reinterpret_cast<const char*>(Reader.SearchString), "{{{{{{");  // stored all the same
  EXPECT_EQ(run.result, kIdCancel);                                            // the script's end cancels it
  EXPECT_EQ(Reader.Lesson, 1);
}

TEST_F(SearchDialogTest, KeyboardTypingGoesInAsTheLetterKeysDo) {
  StartOn(1);
  Run([&](WindowHandle dialog) {
    const WindowHandle edit = GetDialogItem(dialog, kControlPattern);
    for (char16_t c : {Letter('a'), Letter('b'), u'*', Letter('c')}) HeadlessTypeChar(edit, c);
    EXPECT_EQ(EditText(dialog), std::u16string({Letter('c'), u'*', Letter('b'), Letter('a')}));
    HeadlessTypeChar(edit, 8);  // Backspace takes back the last one typed
    EXPECT_EQ(EditText(dialog), std::u16string({u'*', Letter('b'), Letter('a')}));
    EXPECT_EQ(Selection(dialog), std::make_pair(0, 0));
  });
}

TEST_F(SearchDialogTest, ActivationAsksForTheInputButtonUnlessForbidden) {
  StartOn(1);
  for (int32_t allow : {1, 0}) {
    Reader.AllowSipInHebrewSearch = allow;
    Headless().fullScreenFlags.clear();
    Run([](WindowHandle dialog) { SendNotice(dialog, kNoticeActivate, 1, 0); });
    const auto& flags = Headless().fullScreenFlags;
    EXPECT_EQ(std::count(flags.begin(), flags.end(), kFullScreenShowInputButton), allow) << allow;
    Headless().dialogRuns.clear();
  }
}
