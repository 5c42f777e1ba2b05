// The search matcher: where the stored pattern is found in an article, how
// the wildcards take their bytes, and the walk over every hit of an article.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/article.h"
#include "reader/settings.h"
#include "search/matcher.h"
#include "tests/matcher_reference.h"
#include "tests/pane_fixture.h"

namespace {

class MatcherTest : public testing::Test {
 protected:
  void SetUp() override { Reader = ReaderState{}; }
  void TearDown() override { Reader = ReaderState{}; }

  static void SetPattern(std::string_view pattern) {
    ASSERT_LT(pattern.size(), sizeof Reader.SearchString);
    std::memset(Reader.SearchString, 0, sizeof Reader.SearchString);
    std::memcpy(Reader.SearchString, pattern.data(), pattern.size());
  }
};

// The offset of each record's first text byte in MakeArticle's layout.
std::vector<int32_t> TextOffsets(const std::vector<TestRecord>& records) {
  std::vector<int32_t> offsets;
  int32_t offset = 0;
  for (const TestRecord& r : records) {
    offsets.push_back(offset + 2);
    offset += 2 + static_cast<int32_t>(r.text.size()) + 1;
  }
  return offsets;
}

constexpr int32_t kNone = -1;

struct Case {
  const char* name;
  std::vector<TestRecord> records;
  std::string_view pattern;
  int32_t start;   // the search's start offset
  int32_t record;  // the record of the hit, or kNone
  int32_t first;   // the hit's lowest byte, counted in its record's text
  int32_t length;
};

TEST_F(MatcherTest, FindsTheFirstHitAtOrBelowTheStart) {
  const std::string all33 = "abcdefghijklmnopqrstuvwxyz{abcdef";
  // Records are laid out from offset 0: flags, param, text, 0; the first
  // record's text starts at offset 2.
  const Case cases[] = {
      {"two plain bytes", {{0xB1, 0, "cabd"}}, "ab", 0, 0, 1, 2},
      {"? on a space", {{0xB1, 0, "ab cd"}}, "b?c", 0, 0, 1, 3},
      {"? takes exactly one byte", {{0xB1, 0, "bc bxxc"}}, "b?c", 0, kNone, 0, 0},
      {"* takes the shortest run", {{0xB1, 0, "xaxby"}}, "x*y", 0, 0, 2, 3},
      {"* takes an empty run", {{0xB1, 0, "axy"}}, "x*y", 0, 0, 1, 2},
      {"the length counts every byte of the run", {{0xB1, 0, "x ab? cy"}}, "x*y", 0, 0, 0, 8},
      {"a leading * finds nothing", {{0xB1, 0, "ab ab"}}, "*b", 0, kNone, 0, 0},
      {"a trailing * is a plain byte", {{0xB1, 0, "ab ab"}}, "a*", 0, kNone, 0, 0},
      {"a trailing * matches an asterisk", {{0xB1, 0, "ab a*"}}, "a*", 0, 0, 3, 2},
      {"a trailing ? is a plain byte", {{0xB1, 0, "ab"}}, "a?", 0, kNone, 0, 0},
      {"a trailing ? matches a question mark", {{0xB1, 0, "a?b"}}, "a?", 0, 0, 0, 2},
      {"? before * is the plain key of the run's search", {{0xB1, 0, "axyb"}}, "a?*b", 0, kNone, 0, 0},
      {"? before * matches a question mark", {{0xB1, 0, "a?yb"}}, "a?*b", 0, 0, 0, 4},
      {"an asterisk in the text matches * plainly", {{0xB1, 0, "ax*b"}}, "a?*b", 0, 0, 0, 4},
      // The highest b's run finds no "a?" below it: the search ends there,
      // though the lower b would match through the asterisk.
      {"a failed run ends the search", {{0xB1, 0, "ax*byb"}}, "a?*b", 0, kNone, 0, 0},
      {"asterisks nest", {{0xB1, 0, "aabbcc"}}, "a*b*c", 0, 0, 1, 5},
      {"two hits: the higher first", {{0xB1, 0, "ab ab"}}, "ab", 0, 0, 3, 2},
      {"from just below the higher hit: the lower", {{0xB1, 0, "ab ab"}}, "ab", 4, 0, 0, 2},
      // "ab" ends at offset 5.
      {"a hit ending above the start", {{0xB1, 0, "xxabxx"}}, "ab", 4, kNone, 0, 0},
      {"a hit ending at the start", {{0xB1, 0, "xxabxx"}}, "ab", 5, 0, 2, 2},
      {"a hit ending below the start", {{0xB1, 0, "xxabxx"}}, "ab", 6, 0, 2, 2},
      {"a start on the text's 0", {{0xB1, 0, "ab"}}, "ab", 4, 0, 0, 2},
      // The second record's flags and param are at offsets 5 and 6.
      {"a start on a flags byte searches that record in full", {{0xB1, 0, "ab"}, {0xB1, 0, "abab"}}, "ab", 5, 1, 2, 2},
      {"a start on a param byte searches that record in full", {{0xB1, 0, "ab"}, {0xB1, 0, "abab"}}, "ab", 6, 1, 2, 2},
      {"a later record is searched in full", {{0xB1, 0, "xx"}, {0xB1, 0, "abab"}}, "ab", 0, 1, 2, 2},
      {"a start of 0xFFFF finds nothing", {{0xB1, 0, "ab"}}, "ab", 0xFFFF, kNone, 0, 0},
      {"a start past the article finds nothing", {{0xB1, 0, "ab"}}, "ab", 40, kNone, 0, 0},
      {"no match across records", {{0xB1, 0, "xa"}, {0xB1, 0, "bx"}}, "ab", 0, kNone, 0, 0},
      {"no run across records", {{0xB1, 0, "xa"}, {0xB1, 0, "bx"}}, "a*b", 0, kNone, 0, 0},
      {"no ? across records", {{0xB1, 0, "a"}, {0xB1, 0, "b"}}, "a?b", 0, kNone, 0, 0},
      // The empty record's flags and param spell "ab" at offsets 5 and 6.
      {"an empty record is passed over", {{0xB1, 0, "xa"}, {0x61, 0x62, ""}, {0xB1, 0, "ab"}}, "ab", 5, 2, 0, 2},
      {"a start on an empty record's 0", {{0xB1, 0, "xa"}, {0x61, 0x62, ""}, {0xB1, 0, "ab"}}, "ab", 7, 2, 0, 2},
      {"one byte on a long text's first byte", {{0xB1, 0, "axxxxxxxxxxxxxxxxxxxxxxxx"}}, "a", 0, 0, 0, 1},
      {"two bytes at a long text's start", {{0xB1, 0, "abxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}, "ab", 0, 0, 0, 2},
      {"a pattern of 33 bytes", {{0xB1, 0, "x"}, {0xB1, 0, all33}}, all33, 0, 1, 0, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPattern(c.pattern);
    uint8_t before[kSearchStringSize];
    std::memcpy(before, Reader.SearchString, sizeof before);
    const ArticleBuffer article = MakeArticle(c.records);
    uint16_t length = 0xBEEF;
    const uint16_t end = FindInArticle(article, static_cast<uint16_t>(c.start), &length);
    if (c.record == kNone) {
      EXPECT_EQ(end, 0);
      EXPECT_EQ(length, 0xBEEF);
    } else {
      EXPECT_EQ(end, TextOffsets(c.records)[static_cast<size_t>(c.record)] + c.first + c.length - 1);
      EXPECT_EQ(length, c.length);
    }
    EXPECT_EQ(std::memcmp(before, Reader.SearchString, sizeof before), 0) << "the pattern changed";
  }
}

// The forms that take the pattern search for it, whatever the stored one is.
TEST_F(MatcherTest, TheFormsWithAPatternLeaveTheStoredOneAlone) {
  struct PatternCase {
    const char* name;
    std::string_view pattern;
    std::string_view stored;
    int32_t end;  // offset of the hit's highest byte, or 0
    int32_t length;
  };
  // The text "xaxby" lies at offsets 2 to 6.
  const PatternCase cases[] = {
      {"the pattern is found", "x*y", "ab", 6, 3},
      {"the stored pattern is not", "ab", "by", 0, 0},
      {"an empty pattern finds nothing", "", "by", 0, 0},
  };
  const ArticleBuffer article = MakeArticle({{0xB1, 0, "xaxby"}});
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetPattern(c.stored);
    const std::span<const uint8_t> pattern(reinterpret_cast<const uint8_t*>(c.pattern.data()), c.pattern.size());
    uint16_t length = 0xBEEF;
    EXPECT_EQ(FindInArticle(article, pattern, 0, &length), c.end);
    EXPECT_EQ(length, c.end ? c.length : 0xBEEF);
  }

  // The walk over every hit, with nothing stored.
  SetPattern("");
  const ArticleBuffer twice = MakeArticle({{0xB1, 0, "ab ab"}});
  const uint8_t ab[] = {'a', 'b'};
  HitWalk walk;
  SearchHit hit{};
  std::vector<std::pair<int, int>> hits;
  while (hits.size() < 5 && NextHit(twice, ab, &walk, &hit)) hits.emplace_back(hit.end, hit.length);
  EXPECT_EQ(hits, (std::vector<std::pair<int, int>>{{6, 2}, {3, 2}}));
  HitWalk stored;
  EXPECT_FALSE(NextHit(twice, &stored, &hit));
}

TEST_F(MatcherTest, AnEmptyPatternFindsNothing) {
  SetPattern("");
  const ArticleBuffer article = MakeArticle({{0xB1, 0, "ab"}});
  uint16_t length = 7;
  EXPECT_EQ(FindInArticle(article, 0, &length), 0);
  EXPECT_EQ(length, 7);
  const uint8_t text[] = {'a', 'b'};
  uint32_t n = 0;
  EXPECT_EQ(MatchBackward(text, {}, text + 1, &n), nullptr);
  // A start below the lower limit has no candidates.
  EXPECT_EQ(MatchBackward(text + 1, std::span<const uint8_t>(text, 1), text, &n), nullptr);
}

// Every hit of an article in the walk's order: (end, length, record offset).
std::vector<std::array<int32_t, 3>> WalkHits(const ArticleBuffer& article) {
  std::vector<std::array<int32_t, 3>> hits;
  HitWalk walk;
  SearchHit hit;
  // Bounded, so that a walk that goes round in circles fails instead of hanging.
  while (hits.size() < 20 && NextHit(article, &walk, &hit)) hits.push_back({hit.end, hit.length, hit.record.offset});
  return hits;
}

TEST_F(MatcherTest, TheWalkMeetsEveryHitOnceRecordAfterRecord) {
  SetPattern("ab");
  // Offsets: record 0 at 0 (text 2..3), record 1 at 5 (text 7..12), the rule
  // at 14, record 3 at 17 (text 19..20), record 4 at 22 (text 24..25).
  const ArticleBuffer article =
      MakeArticle({{0xDC, 0, "ab"}, {0xB1, 0, "xab ab"}, {0x87, 3, ""}, {0xB1, 0, "ba"}, {0x82, 0, "ab"}});
  using Hits = std::vector<std::array<int32_t, 3>>;
  EXPECT_EQ(WalkHits(article), (Hits{{3, 2, 0}, {12, 2, 5}, {9, 2, 5}, {25, 2, 22}}));

  // Hits do not overlap: the next search starts below the hit's lowest byte.
  SetPattern("aa");
  EXPECT_EQ(WalkHits(MakeArticle({{0xB1, 0, "aaaaa"}})), (Hits{{6, 2, 0}, {4, 2, 0}}));

  SetPattern("zz");
  EXPECT_TRUE(WalkHits(article).empty());
}

TEST_F(MatcherTest, TheWalkEndsWhenAMalformedRuleBringsAHitBack) {
  // A rule of length code 0 with text: the record walk goes on three bytes
  // after its flags, inside that text, so the record after the hit's record
  // starts below the hit and would find it again.
  const std::vector<uint8_t> bytes = {0x87, 0, 'a', 'b', 0, 'q', 'a', 'b', 0, 0, 0, 0};
  ArticleBuffer article;
  article.size = static_cast<uint16_t>(bytes.size());
  article.bytes = PlatformArray<uint8_t>::Allocate(bytes.size() + 2);
  std::memcpy(article.bytes.get(), bytes.data(), bytes.size());
  SetPattern("ab");
  using Hits = std::vector<std::array<int32_t, 3>>;
  EXPECT_EQ(WalkHits(article), (Hits{{3, 2, 0}}));
}

// The matcher and the reference on random records and patterns over a small
// alphabet, so that hits, wildcards and literal wildcards in the text are common.
TEST_F(MatcherTest, AgreesWithThePlainMatcherOnRandomArticles) {
  std::mt19937 random(20240611);
  const std::string_view alphabet = "abc *?";
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  int hits = 0;
  constexpr int kCases = 4000;
  for (int i = 0; i < kCases; ++i) {
    std::vector<std::string> texts(1 + pick(4));
    for (std::string& t : texts) {
      // Short texts and texts long enough to be scanned many bytes at a time.
      const size_t n = pick(4) == 0 ? 0 : pick(pick(2) == 0 ? 8 : 72);
      for (size_t k = 0; k < n; ++k) t += alphabet[pick(alphabet.size())];
    }
    std::vector<TestRecord> records;
    for (const std::string& t : texts) {
      records.push_back({static_cast<uint8_t>(1 + pick(255)), static_cast<uint8_t>(pick(256)), t});
    }
    const ArticleBuffer article = MakeArticle(records);

    std::string pattern;
    const std::string& source = texts[pick(texts.size())];
    if (pick(2) == 0 && !source.empty()) {
      // A piece of a text, some of its bytes turned into wildcards.
      const size_t from = pick(source.size());
      pattern = source.substr(from, 1 + pick(std::min<size_t>(source.size() - from, kSearchStringSize - 1)));
      for (char& ch : pattern) {
        if (pick(5) == 0) ch = pick(2) == 0 ? '*' : '?';
      }
    } else {
      const size_t n = 1 + pick(6);
      for (size_t k = 0; k < n; ++k) pattern += alphabet[pick(alphabet.size())];
    }
    SetPattern(pattern);

    const int32_t starts[] = {0, static_cast<int32_t>(pick(size_t{article.size} + 4)), 0xFFFF};
    for (const int32_t start : starts) {
      uint16_t length = 0;
      const uint16_t end = FindInArticle(article, static_cast<uint16_t>(start), &length);
      const reference::Hit want = reference::FindInArticle(
          article.records(), {reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size()}, start);
      ASSERT_EQ(end, want.end) << "pattern '" << pattern << "' start " << start << " case " << i;
      if (want.end != 0) {
        ASSERT_EQ(length, want.length) << "pattern '" << pattern << "' start " << start << " case " << i;
        ++hits;
      }
    }
  }
  // The comparison means little unless a fair share of the searches hit.
  EXPECT_GT(hits, kCases / 2);
}

// The same on the volume's own long records, with patterns cut from them.
TEST_F(MatcherTest, AgreesWithThePlainMatcherOnTheVolume) {
  const ArticleBuffer first = LoadArticle(1, nullptr);
  ASSERT_TRUE(first);
  TextRecord r;
  size_t offset = 0;
  while (ReadRecord(first.records(), offset, &r) && r.textLength < 40) offset = NextRecordOffset(r);
  ASSERT_GE(r.textLength, 40);
  const uint8_t* text = first.bytes.get() + r.text;
  std::vector<std::string> patterns;
  for (const size_t at : {size_t{3}, size_t{17}, size_t{30}}) {
    std::string piece(reinterpret_cast<const char*>(text + at), 5);
    patterns.push_back(piece);
    piece[2] = '?';
    patterns.push_back(piece);
    piece[2] = '*';
    patterns.push_back(piece);
  }
  patterns.push_back(std::string(1, static_cast<char>(text[0])) + "*" + std::string(1, static_cast<char>(text[1])));
  for (const std::string& pattern : patterns) {
    SetPattern(pattern);
    for (int32_t n = 1; n <= kArticleCount; n += 5) {
      const ArticleBuffer article = LoadArticle(n, nullptr);
      ASSERT_TRUE(article);
      for (const int32_t start : {0, article.size / 2, article.size - 1}) {
        uint16_t length = 0;
        const uint16_t end = FindInArticle(article, static_cast<uint16_t>(start), &length);
        const reference::Hit want = reference::FindInArticle(
            article.records(), {reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size()}, start);
        ASSERT_EQ(end, want.end) << "article " << n << " start " << start;
        if (want.end != 0) {
          ASSERT_EQ(length, want.length) << "article " << n << " start " << start;
        }
      }
    }
  }
}

}  // namespace
