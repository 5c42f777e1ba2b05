// Unpacking: the token scheme, the checks on malformed streams, and the
// loader's error codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "content/article.h"
#include "content/stream.h"
#include "platform/headless/headless.h"
#include "platform/resources.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Ref(unsigned distance, unsigned count) {
  const unsigned w = 0x8000u | distance << 3 | (count - 3);
  return {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w & 0xFF)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct UnpackCase {
  const char* name;
  Bytes stream;
  size_t unpacked;
  Bytes expected;  // empty: a buffer error
};

void PrintTo(const UnpackCase& c, std::ostream* os) { *os << c.name; }

class UnCompressTable : public testing::TestWithParam<UnpackCase> {
 protected:
  void SetUp() override { ResetHeadless(); }
};

TEST_P(UnCompressTable, Unpacks) {
  const UnpackCase& c = GetParam();
  int error = -1;
  const ArticleBuffer out =
      UnCompress(c.stream.data(), static_cast<uint16_t>(c.stream.size()), static_cast<uint16_t>(c.unpacked), &error);
  if (c.expected.empty()) {
    EXPECT_FALSE(out);
    EXPECT_EQ(error, kLoadBufferError);
    ASSERT_EQ(Headless().messageBoxes.size(), 1u);
    const RecordedMessageBox& box = Headless().messageBoxes[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, u"UnCompress() buffer error!");
    EXPECT_EQ(box.caption, u"");
    EXPECT_EQ(box.type, kMbOk);
    return;
  }
  ASSERT_TRUE(out);
  EXPECT_EQ(error, -1) << "the error place is left alone on success";
  EXPECT_EQ(out.size, c.unpacked);
  EXPECT_EQ(Bytes(out.bytes.get(), out.bytes.get() + out.size), c.expected);
  EXPECT_EQ(out.bytes[out.size], 0) << "a zero follows the data";
  EXPECT_EQ(out.bytes[out.size + 1u], 0);
  EXPECT_TRUE(Headless().messageBoxes.empty());
}

const UnpackCase kUnpackCases[] = {
    {"ZeroByteIsALiteralZero", {0x00, 'a'}, 2, {0x00, 'a'}},
    {"LiteralRun", {0x03, 0xDC, 0x00, 0xFF}, 3, {0xDC, 0x00, 0xFF}},
    {"LiteralsFrom09To7F", {0x09, 0x41, 0x7F}, 3, {0x09, 0x41, 0x7F}},
    {"SpacePair", {0xE1}, 2, {' ', 'a'}},
    {"SpacePairAtTheLastPlaceDropsItsSecondByte", {'x', 0xE1}, 2, {'x', ' '}},
    {"CountTenDistanceOneRepeatsTheLastByte", Cat({{'a'}, Ref(1, 10)}), 11, Bytes(11, 'a')},
    {"CountBeyondDistanceRepeatsTheLastBytes", Cat({Str("ab"), Ref(2, 7)}), 9, Str("ababababa")},
    {"LongestDistance", Cat({{'q'}, Bytes(2046, 0x20), Ref(2047, 3)}), 2050,
     Cat({{'q'}, Bytes(2046, 0x20), {'q', ' ', ' '}})},
    {"MoreThanUStopsAtUAndSucceeds", Str("abcdef"), 4, Str("abcd")},
    {"RunCutByTheOutputEnd", {0x08, 1, 2, 3}, 2, {1, 2}},
    {"ReferenceCutByTheOutputEnd", Cat({Str("ab"), Ref(2, 10)}), 5, Str("ababa")},
    {"DataEndingInZerosStillGetsItsZero", {0, 0}, 2, {0, 0}},
    // Malformed streams: buffer errors, never reads outside.
    {"StreamTooShort", Str("abc"), 4, {}},
    {"RunPastTheStreamEnd", {0x05, 'a', 'b'}, 5, {}},
    {"ReferenceWithoutItsSecondByte", {'a', 0x80}, 4, {}},
    {"DistanceZero", Cat({Str("abc"), Ref(0, 3)}), 6, {}},
    {"DistanceBeyondTheOutput", Cat({Str("abc"), Ref(4, 3)}), 6, {}},
    {"ReferenceAsTheFirstToken", Ref(1, 3), 3, {}},
};

INSTANTIATE_TEST_SUITE_P(Stream, UnCompressTable, testing::ValuesIn(kUnpackCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The fast path of the unpacker runs while both ends are far off; the same
// malformed tokens must be caught there too.
TEST(UnpackStream, MalformedTokensAreCaughtFarFromTheEnds) {
  const Bytes prefix(64, 'a');
  for (const Bytes& bad : {Ref(0, 5), Ref(65, 3), Ref(2047, 10)}) {
    const Bytes stream = Cat({prefix, bad, Bytes(64, 'b')});
    Bytes out(200);
    const UnpackResult r = UnpackStream(stream.data(), stream.size(), out.data(), out.size());
    EXPECT_TRUE(r.malformed);
    EXPECT_EQ(r.written, 64u);
  }
}

TEST(UnpackStream, ReportsTheBytesConsumed) {
  const Bytes stream = Cat({Str("abcdefgh"), Ref(8, 10), {0xE1}, Str("tail")});
  Bytes out(24);
  const UnpackResult r = UnpackStream(stream.data(), stream.size(), out.data(), out.size());
  EXPECT_FALSE(r.malformed);
  EXPECT_EQ(r.written, 24u);
  EXPECT_EQ(r.consumed, stream.size());
}

// --- The unpacker against a plain one ------------------------------------------------

// The token table applied the plainest way: one token, then one output byte
// at a time, each checked against the output's end. A token that needs bytes
// past the stream, or a back-reference of distance 0 or reaching before the
// first output byte, stops it as malformed.
struct PlainUnpacked {
  Bytes out;
  bool malformed = false;
};

PlainUnpacked PlainUnpack(const Bytes& in, size_t outSize) {
  PlainUnpacked r;
  size_t i = 0;
  while (r.out.size() < outSize && i < in.size()) {
    const uint8_t c = in[i++];
    if (c == 0x00 || (c >= 0x09 && c <= 0x7F)) {
      r.out.push_back(c);
    } else if (c <= 0x08) {
      for (unsigned k = 0; k < c && r.out.size() < outSize; ++k) {
        if (i == in.size()) {
          r.malformed = true;
          return r;
        }
        r.out.push_back(in[i++]);
      }
    } else if (c <= 0xBF) {
      if (i == in.size()) {
        r.malformed = true;
        return r;
      }
      const unsigned w = c * 256u + in[i++];
      const size_t distance = (w >> 3) & 0x7FF;
      const unsigned count = (w & 7) + 3;
      if (distance == 0 || distance > r.out.size()) {
        r.malformed = true;
        return r;
      }
      for (unsigned k = 0; k < count && r.out.size() < outSize; ++k) r.out.push_back(r.out[r.out.size() - distance]);
    } else {
      r.out.push_back(' ');
      if (r.out.size() < outSize) r.out.push_back(static_cast<uint8_t>(c ^ 0x80));
    }
  }
  return r;
}

// Unpacks with UnpackStream into a buffer of exactly outSize bytes and
// checks it against the plain unpacker.
void ExpectSameAsPlain(const Bytes& stream, size_t outSize) {
  Bytes out(outSize);
  const UnpackResult r = UnpackStream(stream.data(), stream.size(), out.data(), out.size());
  const PlainUnpacked plain = PlainUnpack(stream, outSize);
  ASSERT_EQ(r.malformed, plain.malformed);
  ASSERT_EQ(r.written, plain.out.size());
  ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.written)), plain.out);
}

// A random stream of every kind of token; back-references reach 1 to 2,047
// bytes back within what is written. With bad > 0, about one token in bad is
// a back-reference of distance 0 or beyond the output.
Bytes RandomStream(std::mt19937& random, size_t tokens, unsigned bad, size_t* produced) {
  auto pick = [&random](unsigned low, unsigned high) {
    return std::uniform_int_distribution<unsigned>(low, high)(random);
  };
  Bytes stream;
  size_t written = 0;
  for (size_t t = 0; t < tokens; ++t) {
    const unsigned kind = pick(0, 9);
    if (bad != 0 && pick(1, bad) == 1 && t > 0) {
      const size_t beyond = written + 1 + pick(0, 5);
      const unsigned distance = pick(0, 1) ? 0 : static_cast<unsigned>(std::min<size_t>(beyond, 2047));
      const Bytes r = Ref(distance, pick(3, 10));
      stream.insert(stream.end(), r.begin(), r.end());
      continue;
    }
    if (kind <= 3 || written == 0) {  // a literal, 0x00 among them
      stream.push_back(static_cast<uint8_t>(pick(0, 10) == 0 ? 0 : pick(0x09, 0x7F)));
      written += 1;
    } else if (kind == 4) {  // a run of any bytes
      const unsigned n = pick(1, 8);
      stream.push_back(static_cast<uint8_t>(n));
      for (unsigned k = 0; k < n; ++k) stream.push_back(static_cast<uint8_t>(pick(0, 255)));
      written += n;
    } else if (kind == 5) {  // a space pair
      stream.push_back(static_cast<uint8_t>(pick(0xC0, 0xFF)));
      written += 2;
    } else {  // a back-reference, often a near one
      const size_t most = std::min<size_t>(written, 2047);
      const auto near = static_cast<unsigned>(std::min<size_t>(most, 16));
      const unsigned distance = pick(0, 2) == 0 ? pick(1, near) : pick(1, static_cast<unsigned>(most));
      const unsigned count = pick(3, 10);
      const Bytes r = Ref(distance, count);
      stream.insert(stream.end(), r.begin(), r.end());
      written += count;
    }
  }
  *produced = written;
  return stream;
}

TEST(UnpackStream, AgreesWithAPlainUnpackerOnRandomStreams) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    size_t produced = 0;
    const size_t tokens = std::uniform_int_distribution<size_t>(8, 1500)(random);
    const unsigned bad = round % 3 == 0 ? 200 : 0;
    const Bytes stream = RandomStream(random, tokens, bad, &produced);
    // Exactly what it makes, less (the output fills first) and more (the
    // stream runs out first).
    const size_t less = produced - std::min<size_t>(produced, std::uniform_int_distribution<size_t>(1, 40)(random));
    for (size_t outSize : {produced, less, produced + 7}) {
      if (outSize == 0) continue;
      ExpectSameAsPlain(stream, outSize);
    }
    // The stream cut short, so that a token may be left without its bytes.
    const size_t cut = std::uniform_int_distribution<size_t>(0, stream.size() - 1)(random);
    ExpectSameAsPlain(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)), produced);
  }
}

TEST(UnpackStream, AgreesWithAPlainUnpackerOnTheVolumesStreams) {
  ResetHeadless();
  std::vector<int32_t> numbers;
  for (int32_t n = 1; n <= kArticleCount; ++n) numbers.push_back(n);
  numbers.push_back(kIndexNumber);
  for (const int32_t n : numbers) {
    SCOPED_TRACE(n);
    const ResourceEntry* r = FindResource(static_cast<uint16_t>(n + kArticleResourceBase), kResourceRcData);
    ASSERT_NE(r, nullptr);
    const uint8_t* c = LoadResource(r);
    const size_t packed = size_t{c[6]} << 8 | c[7];
    const size_t unpacked = size_t{c[8]} << 8 | c[9];
    const Bytes stream(c + 10, c + 10 + packed);
    ASSERT_GE(stream.size(), 17u) << "long enough for the fast path";
    ExpectSameAsPlain(stream, unpacked);
    const PlainUnpacked plain = PlainUnpack(stream, unpacked);
    EXPECT_EQ(plain.out.size(), unpacked);
    // Cut at either end.
    ExpectSameAsPlain(stream, unpacked / 2);
    ExpectSameAsPlain(Bytes(stream.begin(), stream.end() - 5), unpacked);
  }
}

TEST(UnCompress, NothingToUnpack) {
  const uint8_t stream[] = {'a'};
  int error = 0;
  EXPECT_FALSE(UnCompress(stream, 1, 0, &error));
  EXPECT_EQ(error, kLoadNothing);
  error = 0;
  EXPECT_FALSE(UnCompress(nullptr, 1, 5, &error));
  EXPECT_EQ(error, kLoadNothing);
  EXPECT_FALSE(UnCompress(nullptr, 1, 5, nullptr)) << "the error place is optional";
}

// A container around a stream, as the packer writes it.
Bytes Container(const Bytes& stream, size_t unpacked, size_t lengthField = 0) {
  const size_t length = lengthField ? lengthField : stream.size() + 8;
  Bytes c = {static_cast<uint8_t>(length >> 8),
             static_cast<uint8_t>(length),
             0,
             21,
             0,
             21,
             static_cast<uint8_t>(stream.size() >> 8),
             static_cast<uint8_t>(stream.size()),
             static_cast<uint8_t>(unpacked >> 8),
             static_cast<uint8_t>(unpacked)};
  c.insert(c.end(), stream.begin(), stream.end());
  c.insert(c.end(), {0, 0, 0, 0});
  return c;
}

class LoadArticleTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetHeadless();
    good_ = Container({0x01, 0xDC, 0x00, 'a', 0x00, 0x00, 0x00, 0x00}, 7);
    lengthFour_ = Container({'a'}, 1, 4);
    packedZero_ = Container({}, 1);
    unpackedZero_ = Container({'a'}, 0);
    truncated_ = Container(Str("abcdefgh"), 8);
    truncated_.resize(12);  // the stream said to be 8 bytes, but only 2 there
    lengthOnly_ = {0x00, 0x09, 0x00};
    index_ = Container(Str("index"), 5);
    resources_ = {
        {kResourceRcData, 1001, static_cast<uint32_t>(good_.size()), good_.data()},
        {kResourceRcData, 1002, 0, nullptr},
        {kResourceRcData, 1003, static_cast<uint32_t>(lengthFour_.size()), lengthFour_.data()},
        {kResourceRcData, 1004, static_cast<uint32_t>(packedZero_.size()), packedZero_.data()},
        {kResourceRcData, 1005, static_cast<uint32_t>(unpackedZero_.size()), unpackedZero_.data()},
        {kResourceRcData, 1006, static_cast<uint32_t>(truncated_.size()), truncated_.data()},
        {kResourceRcData, 1007, static_cast<uint32_t>(lengthOnly_.size()), lengthOnly_.data()},
        {kResourceRcData, 32767, static_cast<uint32_t>(index_.size()), index_.data()},
    };
    Headless().resources = resources_;
  }
  void TearDown() override { ResetHeadless(); }

  Bytes good_, lengthFour_, packedZero_, unpackedZero_, truncated_, lengthOnly_, index_;
  std::vector<ResourceEntry> resources_;
};

TEST_F(LoadArticleTest, ErrorCodes) {
  struct Case {
    int32_t number;
    int code;  // 0: loads
  };
  // clang-format off
  const Case cases[] = {
      {1, 0}, {2, kLoadNoBuffer}, {3, kLoadBadContainer}, {4, kLoadBadContainer}, {5, kLoadNothing},
      {6, kLoadBufferError}, {7, kLoadBadContainer}, {499, kLoadNoResource}, {kIndexNumber, 0},
      // Ids are 16-bit: beyond them no resource exists, nor does the id wrap
      // round onto article 1's.
      {64535, kLoadNoResource}, {64536, kLoadNoResource}, {65537, kLoadNoResource},
      {INT32_MAX - 999, kLoadNoResource}, {INT32_MAX, kLoadNoResource},
  };
  // clang-format on
  for (const Case& c : cases) {
    int error = 0;
    const ArticleBuffer a = LoadArticle(c.number, &error);
    EXPECT_EQ(static_cast<bool>(a), c.code == 0) << c.number;
    EXPECT_EQ(error, c.code) << c.number;
  }
}

TEST_F(LoadArticleTest, LoadsTheArticleAndTheIndex) {
  const ArticleBuffer a = LoadArticle(1, nullptr);
  ASSERT_TRUE(a);
  EXPECT_EQ(Bytes(a.bytes.get(), a.bytes.get() + a.size), Bytes({0xDC, 0x00, 'a', 0x00, 0x00, 0x00, 0x00}));
  const ArticleBuffer index = LoadArticle(kIndexNumber, nullptr);
  ASSERT_TRUE(index);
  EXPECT_EQ(Bytes(index.bytes.get(), index.bytes.get() + index.size), Str("index"));
}

TEST_F(LoadArticleTest, NumbersBelowOneYieldNothingAndNoCode) {
  for (const int32_t number : {0, -1, -1000}) {
    int error = 42;
    EXPECT_FALSE(LoadArticle(number, &error));
    EXPECT_EQ(error, 42);
  }
  EXPECT_TRUE(Headless().messageBoxes.empty());
}

TEST_F(LoadArticleTest, NoMemoryForTheUnpackedBufferIsCode2AndSilent) {
  const int64_t blocks = PlatformLiveBlocks();
  Headless().allocationsLeft = 0;
  int error = 0;
  EXPECT_FALSE(LoadArticle(1, &error));
  EXPECT_EQ(error, kLoadNoBuffer);
  const uint8_t stream[] = {'a', 'b'};
  error = 0;
  EXPECT_FALSE(UnCompress(stream, 2, 2, &error));
  EXPECT_EQ(error, kLoadNoBuffer);
  Headless().allocationsLeft = -1;
  EXPECT_TRUE(Headless().messageBoxes.empty());
  EXPECT_EQ(PlatformLiveBlocks(), blocks);
  // The buffer a load gives is the caller's block, given back with it.
  {
    const ArticleBuffer a = LoadArticle(1, nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(PlatformLiveBlocks(), blocks + 1);
  }
  EXPECT_EQ(PlatformLiveBlocks(), blocks);
}

TEST_F(LoadArticleTest, OnlyTheBufferErrorShowsAMessage) {
  for (int32_t n = 2; n <= 7; ++n) LoadArticle(n, nullptr);
  LoadArticle(499, nullptr);
  ASSERT_EQ(Headless().messageBoxes.size(), 1u) << "only article 6, the truncated stream";
  EXPECT_EQ(Headless().messageBoxes[0].text, u"UnCompress() buffer error!");
}

}  // namespace
