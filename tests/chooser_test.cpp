// The "Choose Section" dialog run from the reader's "&Index" command on the
// headless backend: what the reader does with OK, Cancel, a tap on an entry
// and a tap on a heading. Under the headless metrics the dialog takes the
// main window's 240 by 320 pixels; headings are 20 pixels high and entries
// 16, and an entry's glyph stands from 30 to 21 pixels left of the right edge.
#include <functional>
#include <vector>

#include "chooser/chooser.h"
#include "reader_fixture.h"

namespace {

class Chooser : public ReaderTest {
 protected:
  // Runs "&Index" with the user's doings in the dialog.
  void Index(std::function<void(WindowHandle)> user) {
    Headless().dialogScript = std::move(user);
    Command(kCommandIndex);
    Headless().dialogScript = nullptr;
  }
  static void TapIn(WindowHandle dialog, int32_t x, int32_t y) {
    SendNotice(dialog, kNoticeStylusDown, 0, static_cast<intptr_t>(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16));
  }
  static constexpr int32_t kEntryGlyphX = 240 - 26 + 6;  // on an entry's glyph
  static constexpr int32_t kHeadingIndentX = 238;        // right of a heading's glyph
};

TEST_F(Chooser, OkKeepsThePageCancelKeepsItToo) {
  StoreNumber(u"Lesson", 3);
  ASSERT_NE(Start(), nullptr);
  uint16_t seen = 0;
  Index([&](WindowHandle dialog) {
    seen = ::Chooser.current;
    SendNotice(dialog, kNoticeCommand, kIdOk, 0);
  });
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(Headless().dialogRuns.back().result, kIdOk);
  EXPECT_EQ(Reader.Lesson, 3);
  EXPECT_EQ(ChooseSection(nullptr, window_, 3, &Reader.FontSpec), 0);  // no script: cancelled
  EXPECT_EQ(Reader.Lesson, 3);
  EXPECT_EQ(::Chooser.view, nullptr);  // released with the dialog
}

TEST_F(Chooser, ATapOnAnEntryShowsItsPage) {
  StoreNumber(u"Lesson", 3);
  ASSERT_NE(Start(), nullptr);
  // Page 3 is current: the first heading, then pages 3 and 5 below it.
  Index([](WindowHandle dialog) { TapIn(dialog, kEntryGlyphX, 20 + 16 + 8); });
  EXPECT_EQ(Reader.Lesson, 5);
  EXPECT_EQ(Reader.TopPane->topLine, 0);
}

TEST_F(Chooser, ATapOnAHeadingOpensItAndTheDialogStays) {
  ASSERT_NE(Start(), nullptr);
  // Page 1: the first heading with pages 1 and 3, the second heading at 52..72.
  Index([](WindowHandle dialog) {
    const uint16_t shown = ::Chooser.view->shownCount;
    TapIn(dialog, kHeadingIndentX, 60);
    EXPECT_EQ(::Chooser.view->shownCount, shown + 20);
    EXPECT_FALSE(Headless().dialogRuns.back().ended);
    TapIn(dialog, kEntryGlyphX, 72 + 8);  // its first page, 33
  });
  EXPECT_EQ(Reader.Lesson, 33);
}

TEST_F(Chooser, KeysAndTheScrollBarMoveTheOutline) {
  ASSERT_NE(Start(), nullptr);
  Index([](WindowHandle dialog) {
    OutlineView* view = ::Chooser.view;
    // Open every heading, so that the outline is longer than the dialog.
    for (uint32_t i = view->lineCount; i-- > 0;) {
      if ((view->lines[i].id & kIndexHeading) && !(view->lines[i].flags & kOutlineOpen) &&
          (view->lines[i].flags & kOutlineShown)) {
        ToggleHeading(view, i);
      }
    }
    ComputeOutlineMaxTop(view);
    UpdateChooserScrollBar();
    ASSERT_GT(view->maxTopLine, 0);
    EXPECT_EQ(HeadlessScrollBarOf(dialog).maximum, view->maxTopLine);
    SendNotice(dialog, kNoticeKeyDown, kKeyPageDown, 0);  // one line, as Down
    EXPECT_EQ(view->topLine, 1);
    SendNotice(dialog, kNoticeVerticalScroll, kScrollBottom, 0);  // "bottom" moves one line
    EXPECT_EQ(view->topLine, 2);
    SendNotice(dialog, kNoticeVerticalScroll, kScrollThumbTrack | 5u << 16, 0);
    EXPECT_EQ(view->topLine, 5);
    EXPECT_EQ(HeadlessScrollBarOf(dialog).position, 5);
    SendNotice(dialog, kNoticeVerticalScroll, kScrollTop, 0);
    SendNotice(dialog, kNoticeKeyDown, kKeyUp, 0);  // at the top: stays
    EXPECT_EQ(view->topLine, 0);
    SendNotice(dialog, kNoticeCommand, kIdCancel, 0);
  });
  EXPECT_EQ(Reader.Lesson, 1);
}

}  // namespace
