#pragma once
// The outline of the volume: records of chapter headings and their entries
// (the index resource, and the bookmarks chapter put in front of it), laid
// out right to left into lines for the width of a view, with headings that
// open and close; and the view's drawing, hit testing and scrolling.
//
// Sections: records; the view's life; layout (outline/outline.cpp); open
// headings; drawing, hit testing and scrolling.
//
// An IndexRecord is, with nothing between records:
//   id     16 bits, low byte first: 0x3FFF the number (an article for an
//          entry, a heading number for a heading), 0x4000 selectable (an
//          entry), 0x8000 a heading
//   flags  8 bits: 0x1F the style key, 0x40 open, 0x80 shown; 0 ends the data
//   level  8 bits: the indent is level x 13 pixels from the right edge
//   text   letter-code bytes stored in reverse reading order, then a 0 byte
// so a record takes length(text) + 5 bytes. Builders end the data with five
// zero bytes.

#include <climits>
#include <cstdint>

#include "content/article.h"
#include "pane/pane.h"
#include "platform/surface.h"

// --- Records ---------------------------------------------------------------------

constexpr uint16_t kIndexNumberMask = 0x3FFF;
constexpr uint16_t kIndexSelectable = 0x4000;
constexpr uint16_t kIndexHeading = 0x8000;
constexpr uint8_t kOutlineStyleMask = 0x1F;
constexpr uint8_t kOutlineOpen = 0x40;
constexpr uint8_t kOutlineShown = 0x80;
constexpr int32_t kOutlineIndentStep = 13;  // pixels per level
constexpr int32_t kIndexArticle = 31767;    // the index's number for LoadArticle (resource 32767)

// The glyph bitmaps beside the lines (a closed heading, an open heading, an
// entry) are 9 by 9 pixels each.
constexpr int32_t kGlyphSize = 9;
constexpr int32_t kGlyphGap = 4;  // between a line's text and its glyph

// One record of outline data, as read.
struct IndexRecord {
  uint16_t id;
  uint8_t flags;
  uint8_t level;
  const uint8_t* text;  // the stored bytes, up to the 0 byte
};

// One laid-out line; the table ends with an entry whose flags is 0.
struct OutlineLine {
  uint16_t offset;  // outline data offset of the first stored byte of the run shown
  uint16_t length;  // bytes in that run
  uint16_t x;       // left edge of the text on the surface
  uint16_t width;   // width of the text
  uint16_t height;  // the character height of the record's font
  uint16_t id;      // the record's id
  uint8_t flags;    // the record's flags, then changed by opening, closing, revealing, restoring
};

// A view of the outline: one per open chooser. The view, its line table and
// the lists of open headings come from CheckedAlloc and go back with
// PlatformFree; the outline data is owned by the view once laid out.
struct OutlineView {
  OutlineLine* lines;     // lineCount lines and a terminator; room for lineCapacity + 1
  SurfaceHandle surface;  // where the view measures and draws; not owned
  ArticleBuffer data;     // the outline data, owned
  int32_t drawnLines;     // lines the last DrawOutline drew: the page for paging
  FontSpec fontSpec;      // the view's copy; only the face and FontSize are used
  FontSlot* fontSlots;    // one font per style key, newest first, owned; from the heap
  // The three glyph bitmaps (closed heading, open heading, entry), set by
  // whoever creates the view; not owned. Read through the pointer at each
  // drawing, so that glyphs their owner deletes and clears meanwhile (as a
  // shut-down does) are no longer drawn. Nothing, or a missing glyph, draws
  // no glyph.
  const BitmapHandle* glyphs;
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint16_t topLine;     // shown lines above the first line drawn
  uint16_t shownCount;  // lines with the shown bit
  uint16_t lineCount;
  uint16_t lineCapacity;
  uint16_t maxTopLine;  // the largest useful topLine
};

// Results of the outline's operations.
enum : int {
  kOutlineOk = 0,
  kOutlineMissing = -1,
  kOutlineNoMemory = -2,
  kOutlineBadData = -4,
  kOutlineNothing = 2,
};

// HitTestOutline's answer for a tap below the last line that fits.
constexpr int32_t kOutlineBelowLines = INT32_MIN;

// One record as found in outline data, with where its text lies.
struct OutlineRecord {
  IndexRecord fields;
  uint16_t textAt;      // data offset of the first text byte
  uint16_t textLength;  // bytes before the text's 0 byte
};

// Reads the record at byte offset at of data. False at the end of the data:
// a flags byte of 0, or a record whose header or text would run past it.
// The next record starts at textAt + textLength + 1.
bool ReadOutlineRecord(const ArticleBuffer& data, size_t at, OutlineRecord* found);

// --- The view's life -----------------------------------------------------------------

// A zeroed view (without glyphs until its creator sets them) on surface,
// over rect when given, with a copy of fonts and, for a capacity above 0, a
// line table of that many lines. Nothing without a surface or without memory.
OutlineView* CreateOutline(SurfaceHandle surface, const Rect* rect, const FontSpec& fonts, int32_t capacity);

// Releases the data, the line table, the fonts and the view.
void DestroyOutline(OutlineView* view);

// --- Layout ------------------------------------------------------------------------------

// Lays data out for the view's width and adopts it (it is moved from when the
// layout starts); &view->data lays the view's own data out again. Every
// answer but -1 first clears shownCount and maxTopLine. 0; 2 when data is
// nothing or empty (replace then releases the view's own data); -4 for a
// first record without flags or text (nothing adopted, the lines as they
// were); -2 no memory (the view keeps the data and the lines made so far);
// -1 no view.
int LayOutOutline(OutlineView* view, ArticleBuffer* data, bool replace);

// Sets the view's size and lays its own data out again: the layout's status,
// or -1 for no view.
int ResizeOutline(OutlineView* view, int32_t width, int32_t height);

// The largest useful topLine, stored in the view; -1 when there is no line
// table, no shown line or no line (with a table, maxTopLine is then 0).
int32_t ComputeOutlineMaxTop(OutlineView* view);

// Selects the font of style's key from the shared cache (made on first use,
// sized as the panes' fonts are), and with colour the text colour (blue for
// large bold, else black). The font selected before.
FontHandle SelectOutlineStyle(OutlineView* view, uint8_t style, bool withColour);

// Grows the line table by 128 lines: 0, or -2 (the old table is then ended
// at index).
int GrowOutlineLines(OutlineView* view, uint32_t index);

// --- Open headings ------------------------------------------------------------------------

// Opens or closes the heading of line, draws the view, and answers minus the
// heading's number.
int32_t ToggleHeading(OutlineView* view, uint32_t line);

// The shown records' ids and open bits as pairs, then a 0; nothing when there
// is nothing to keep. The caller frees it with PlatformFree.
uint16_t* SaveOpenHeadings(const OutlineView* view);

// Shows the records of the pairs again with their open bits: 0, or -1 without
// data, line table or list.
int RestoreOpenHeadings(OutlineView* view, const uint16_t* list);

// Reveals the entry of article, the entry after it and the headings above it.
void OpenPathTo(OutlineView* view, uint16_t article);

// Shows the lines of line's record from line on, by direction +1 or -1;
// a heading revealed is closed.
void RevealRecord(OutlineView* view, uint32_t line, int32_t direction);

// --- Drawing, hit testing and scrolling ---------------------------------------------------

// Draws the shown lines from topLine that fit, with their glyphs; erase fills
// the view white first. 0, or -1 without view, data or line table.
int DrawOutline(OutlineView* view, bool erase);

// The glyph of line's record at the line's y: open, closed or entry.
void DrawGlyph(OutlineView* view, uint32_t line, int32_t y);

// What a tap at (x, y) does: above 0 the article chosen; 0 nothing; below 0
// a heading opened or closed (minus its number), or kOutlineBelowLines.
int32_t HitTestOutline(OutlineView* view, int32_t x, int32_t y);

// Moves topLine by delta within 0..maxTopLine and draws with erase: 0 when it
// moved, 1 when it stayed, -1 with no view.
int ScrollOutline(OutlineView* view, int32_t delta);
