#pragma once
// The 27 letters as the search dialog's letter keyboard shows them, drawn
// pixel by pixel: '#' ink, '.' paper. Each letter stands in a frame of 20
// rows: rows 0 to 3 are above the letters' tops (only lamed rises into
// them), rows 4 to 15 the body that every letter fills from top to baseline
// (yod only its upper part), rows 16 to 19 below the baseline, where qof and
// the final kaf, nun, pe and tsadi descend. Horizontal strokes are two rows
// thick and the main stems two columns, so the letters stay legible at 1:1.
//
// quenzil-art draws the keyboard from this table; the tests read it to find
// each key's letter in the picture.
//
// Sections: the frame; the letters; reading a letter's art.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// --- The frame ---------------------------------------------------------------------------

constexpr int kLetterFrameRows = 20;
constexpr int kLetterBodyTop = 4;    // the first row of the body
constexpr int kLetterBaseline = 16;  // the first row below the body

struct LetterGlyph {
  const char* name;
  int top;               // the frame row of the art's first line
  std::string_view art;  // lines of equal length, each ended by a newline
};

// --- The letters -------------------------------------------------------------------------

// In letter-code order: byte 0x61 + i is kLetterGlyphs[i].
constexpr std::array<LetterGlyph, 27> kLetterGlyphs = {{
    {"alef", kLetterBodyTop,
     "##......##\n"
     "###.....##\n"
     ".###....##\n"
     "..###..##.\n"
     "...#####..\n"
     "....###...\n"
     "...####...\n"
     "..##.###..\n"
     "..##..###.\n"
     ".##....###\n"
     "####....##\n"
     "####....##\n"},
    {"bet", kLetterBodyTop,
     "########..\n"
     "########..\n"
     "#.....##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "##########\n"
     "##########\n"},
    {"gimel", kLetterBodyTop,
     "#####.\n"
     "#####.\n"
     "...##.\n"
     "...##.\n"
     "...##.\n"
     "...##.\n"
     "...##.\n"
     "...###\n"
     "..####\n"
     ".##.##\n"
     "##..##\n"
     "#...##\n"},
    {"dalet", kLetterBodyTop,
     "##########\n"
     "##########\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"
     "......##..\n"},
    {"he", kLetterBodyTop,
     "##########\n"
     "##########\n"
     "........##\n"
     "........##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"},
    {"vav", kLetterBodyTop,
     "####\n"
     "####\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"},
    {"zayin", kLetterBodyTop,
     "######\n"
     "######\n"
     "..##..\n"
     "..##..\n"
     "..##..\n"
     "..##..\n"
     "..##..\n"
     "..##..\n"
     "..##..\n"
     "..##..\n"
     "..##..\n"
     "..##..\n"},
    {"het", kLetterBodyTop,
     "##########\n"
     "##########\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"},
    {"tet", kLetterBodyTop,
     "##...####.\n"
     "##..######\n"
     "##..##..##\n"
     "##...#..##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "###....###\n"
     ".########.\n"
     "..######..\n"},
    {"yod", kLetterBodyTop,
     "####\n"
     "####\n"
     "..##\n"
     "..##\n"
     ".##.\n"},
    {"final kaf", kLetterBodyTop,
     "#######..\n"
     "########.\n"
     "......###\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"},
    {"kaf", kLetterBodyTop,
     "#######..\n"
     "########.\n"
     "......###\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     "......###\n"
     "########.\n"
     "#######..\n"},
    {"lamed", 0,
     "##......\n"
     "##......\n"
     "##......\n"
     "##......\n"
     "##......\n"
     "##......\n"
     "##......\n"
     "########\n"
     "########\n"
     "......##\n"
     "......##\n"
     "......##\n"
     ".....##.\n"
     "....##..\n"
     "..###...\n"
     ".##.....\n"},
    {"final mem", kLetterBodyTop,
     "##########\n"
     "##########\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##########\n"
     "##########\n"},
    {"mem", kLetterBodyTop,
     "##..#####.\n"
     "##.#######\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     "##......##\n"
     "##......##\n"
     "##..######\n"
     "##..######\n"},
    {"final nun", kLetterBodyTop,
     "####\n"
     "####\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"
     "..##\n"},
    {"nun", kLetterBodyTop,
     "####.\n"
     "####.\n"
     "..##.\n"
     "..##.\n"
     "..##.\n"
     "..##.\n"
     "..##.\n"
     "..##.\n"
     "..##.\n"
     "..##.\n"
     "#####\n"
     "#####\n"},
    {"samekh", kLetterBodyTop,
     "#########.\n"
     "##########\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     ".##.....##\n"
     ".###...###\n"
     "..#######.\n"
     "...#####..\n"},
    {"ayin", kLetterBodyTop,
     "##......##\n"
     "##......##\n"
     ".##.....##\n"
     ".##.....##\n"
     "..##....##\n"
     "..##....##\n"
     "...##..##.\n"
     "....####..\n"
     "....###...\n"
     "...###....\n"
     "#######...\n"
     "######....\n"},
    {"final pe", kLetterBodyTop,
     "#######..\n"
     "########.\n"
     "##....###\n"
     "##.....##\n"
     "##.....##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"},
    {"pe", kLetterBodyTop,
     "#######..\n"
     "########.\n"
     "##....###\n"
     "##.....##\n"
     "##.....##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     ".......##\n"
     "......###\n"
     "########.\n"
     "#######..\n"},
    {"final tsadi", kLetterBodyTop,
     "##.....##\n"
     "##.....##\n"
     ".##....##\n"
     ".##....##\n"
     "..##...##\n"
     "...##.##.\n"
     "....####.\n"
     ".....##..\n"
     ".....##..\n"
     ".....##..\n"
     ".....##..\n"
     ".....##..\n"
     ".....##..\n"
     ".....##..\n"
     ".....##..\n"
     ".....##..\n"},
    {"tsadi", kLetterBodyTop,
     "##.....##\n"
     "##.....##\n"
     ".##....##\n"
     ".##...##.\n"
     "..##.##..\n"
     "..####...\n"
     "...##....\n"
     "....##...\n"
     ".....##..\n"
     "......##.\n"
     "#########\n"
     "#########\n"},
    {"qof", kLetterBodyTop,
     "##########\n"
     "##########\n"
     "........##\n"
     "........##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##......##\n"
     "##.....###\n"
     "##..#####.\n"
     "##..####..\n"
     "##........\n"
     "##........\n"
     "##........\n"
     "##........\n"
     "##........\n"},
    {"resh", kLetterBodyTop,
     "#######.\n"
     "########\n"
     ".....###\n"
     "......##\n"
     "......##\n"
     "......##\n"
     "......##\n"
     "......##\n"
     "......##\n"
     "......##\n"
     "......##\n"
     "......##\n"},
    {"shin", kLetterBodyTop,
     "##...##..##\n"
     "##...##..##\n"
     "##...##..##\n"
     "##..##...##\n"
     "##..##...##\n"
     "##.##....##\n"
     "####.....##\n"
     "###......##\n"
     "##.......##\n"
     "##......###\n"
     "##########.\n"
     "#########..\n"},
    {"tav", kLetterBodyTop,
     ".#########\n"
     ".#########\n"
     "..##....##\n"
     "..##....##\n"
     "..##....##\n"
     "..##....##\n"
     "..##....##\n"
     "..##....##\n"
     "..##....##\n"
     "..##....##\n"
     "####....##\n"
     "####....##\n"},
}};

// --- Reading a letter's art --------------------------------------------------------------

// A letter's art as rows of equal length; throws std::logic_error when the
// art is malformed (uneven lines, a character other than '#' and '.', or
// lines outside the frame).
inline std::vector<std::string> LetterGlyphRows(const LetterGlyph& glyph) {
  std::vector<std::string> rows;
  std::string_view rest = glyph.art;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) throw std::logic_error(std::string(glyph.name) + ": a line without its newline");
    rows.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (rows.empty() || glyph.top < 0 || glyph.top + static_cast<int>(rows.size()) > kLetterFrameRows)
    throw std::logic_error(std::string(glyph.name) + ": art outside the frame");
  for (const std::string& row : rows) {
    if (row.size() != rows.front().size() || row.find_first_not_of("#.") != std::string::npos)
      throw std::logic_error(std::string(glyph.name) + ": uneven line or stray character");
  }
  return rows;
}
